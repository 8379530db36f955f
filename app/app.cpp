#include "app/app.h"
#include "app/stop_timer.h"

namespace tallowmere {
namespace {

// A closure that calls the member on the object while it lives, and does nothing after.
template <class T, class... Args>
std::function<void(Args...)> calling(const std::shared_ptr<T>& object, void (T::*member)(Args...)) {
  return [weak = std::weak_ptr<T>(object), member](Args... args) {
    if (const auto self = weak.lock()) (self.get()->*member)(args...);
  };
}

} // namespace

std::shared_ptr<App> App::create(const AppPlatform& platform) {
  auto app = std::make_shared<App>(Key(), platform);
  app->connect();
  return app;
}

App::App(Key, const AppPlatform& platform)
    : platform_(platform), statusMenu_(StatusMenu::create(platform.statusBar)),
      cascade_(Cascade::create(platform.loop, platform.desktop, platform.panels, platform.fs)),
      filer_(Filer::create(platform.loop, platform.fs, platform.services)),
      probe_(FinderProbe::create(platform.loop, platform.desktop, platform.tree, platform.fs)),
      setup_(SetupPanel::create(platform.loop, platform.services, platform.windows)),
      notices_(NoticePanel::create(platform.services, platform.windows)),
      loginStart_(LoginStart::create(platform.services)) {}

App::~App() {
  stopTimer(trustTimer_);
  probe_->stop();
}

void App::connect() {
  const auto self = shared_from_this();
  const std::weak_ptr<App> weak = self;

  // Without the filer nothing can be filed: the cascade refuses as while busy.
  cascade_->busy = [weak = std::weak_ptr(filer_)] {
    const auto filer = weak.lock();
    return !filer || filer->busy();
  };
  cascade_->offer = [weak](DragInfo& info) {
    const auto app = weak.lock();
    return app ? app->offer(info) : DragOperation::none;
  };
  cascade_->file = calling(filer_, &Filer::transfer);
  cascade_->note = calling(statusMenu_, &StatusMenu::note);

  filer_->note = calling(statusMenu_, &StatusMenu::note);
  filer_->alert = calling(self, &App::alert);
  filer_->returned = calling(cascade_, &Cascade::transferReturned);
  filer_->failed = calling(cascade_, &Cascade::closeTree);
  filer_->filed = calling(self, &App::filed);

  statusMenu_->actions = {.toggleCopy = calling(self, &App::toggleCopy),
                          .reveal = calling(filer_, &Filer::reveal),
                          .undo = calling(filer_, &Filer::undo),
                          .permissions = calling(self, &App::showSetup),
                          .togglePause = calling(self, &App::togglePause),
                          .toggleLogin = calling(loginStart_, &LoginStart::toggle),
                          .quit = calling(self, &App::quit)};
  statusMenu_->standing = [weak] {
    using Undoable = StatusMenu::Undoable;
    const auto app = weak.lock();
    if (!app) return StatusMenu::Standing{};
    const Filer& filer = *app->filer_;
    const auto& receipt = filer.receipt();
    return StatusMenu::Standing{.alwaysCopy = app->copyOnly_,
                                .busy = filer.busy(),
                                .revealable = filer.lastResult().has_value(),
                                .undoable = !receipt           ? Undoable::nothing
                                            : receipt->moved() ? Undoable::move
                                                               : Undoable::copy,
                                .startsAtLogin = app->loginStart_->on()};
  };

  loginStart_->changed = [weak](bool on) {
    const auto app = weak.lock();
    if (!app) return;
    app->statusMenu_->showLogin(on);
    app->setup_->flow->startAtLogin = on;
  };
  loginStart_->note = calling(statusMenu_, &StatusMenu::note);
}

} // namespace tallowmere

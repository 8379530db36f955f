#include "app/app.h"
#include "app/stop_timer.h"

namespace tallowmere {
namespace {

// A closure that calls the member on the object while it lives, and does nothing after; what
// the member returns is dropped.
template <class T, class R, class... Args>
std::function<void(Args...)> calling(const std::shared_ptr<T>& object, R (T::*member)(Args...)) {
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
      requests_(Requests::create()), loginStart_(LoginStart::create(platform.services)),
      destinations_(std::make_shared<DestinationFolders>(platform.services)),
      zone_(EdgeZone::create(platform.desktop, platform.panels)) {}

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
  cascade_->alert = calling(self, &App::alert);
  cascade_->panelEventsOnly = !watchesHeldDrags();

  filer_->note = calling(statusMenu_, &StatusMenu::note);
  filer_->alert = calling(self, &App::alert);
  filer_->returned = calling(cascade_, &Cascade::transferReturned);
  filer_->failed = calling(cascade_, &Cascade::closeTree);
  filer_->filed = calling(self, &App::filed);

  statusMenu_->actions = {.toggleCopy = calling(self, &App::toggleCopy),
                          .reveal = calling(filer_, &Filer::reveal),
                          .undo =
                              [weak = std::weak_ptr(filer_)] {
                                if (const auto filer = weak.lock()) filer->undo();
                              },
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

  requests_->standing = [weak] {
    const auto app = weak.lock();
    if (!app) return Requests::Standing{};
    const Filer& filer = *app->filer_;
    const auto& last = filer.lastResult();
    return Requests::Standing{.trusted = app->reachable(),
                              .routeless = app->platform_.session == DisplaySession::waylandNoRoute,
                              .paused = app->paused_,
                              .busy = filer.busy(),
                              .undoable = filer.receipt().has_value(),
                              .lastDrop = last ? std::optional(last->path()) : std::nullopt,
                              .status = app->statusMenu_->diagnostics()};
  };
  requests_->undo = [weak = std::weak_ptr(filer_)](Requests::UndoDone done) {
    if (const auto filer = weak.lock()) filer->undo(std::move(done));
  };
  requests_->reveal = [weak = std::weak_ptr(filer_)] {
    const auto filer = weak.lock();
    return filer && filer->reveal();
  };
  requests_->togglePause = calling(self, &App::togglePause);
  requests_->quit = calling(self, &App::quit);
  requests_->bringUpWindow = [weak] {
    const auto app = weak.lock();
    return app && app->bringUpWindow();
  };
  requests_->menu = [weak = std::weak_ptr(statusMenu_)]() -> std::shared_ptr<const Menu> {
    const auto menu = weak.lock();
    return menu ? menu->current() : nullptr;
  };
  loginStart_->changed = [weak](bool on) {
    const auto app = weak.lock();
    if (!app) return;
    app->statusMenu_->showLogin(on);
    app->setup_->flow->startAtLogin = on;
  };
  loginStart_->note = calling(statusMenu_, &StatusMenu::note);
  connectDestinations();
  connectZone();
}

} // namespace tallowmere

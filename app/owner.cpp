#include "app/app.h"
#include "app/stop_timer.h"

namespace tallowmere {

// The cards' view of the controller, holding it weakly: a card that outlives the App asks
// nothing of it.
class App::Owner final : public CardOwner {
public:
  std::weak_ptr<App> app;

  DragOperationMask operation(DragInfo& info) override {
    const auto self = app.lock();
    return self ? self->operation(info) : DragOperation::none;
  }
  void hover(Destination& card, std::optional<Destination::Hit> hit) override {
    if (const auto self = app.lock()) self->hover(card, hit);
  }
  void exit(Destination& card) override {
    if (const auto self = app.lock()) self->exit(card);
  }
  bool accept(const Url& item, const Url& destination, DragOperationMask operation) override {
    const auto self = app.lock();
    return self && self->accept(item, destination, operation);
  }
  void closeTree() override {
    if (const auto self = app.lock()) self->closeTree();
  }
  bool completed() const override {
    const auto self = app.lock();
    return self && self->completed;
  }
  void truncate(int keep) override {
    if (const auto self = app.lock()) self->truncate(keep);
  }
};

std::shared_ptr<App> App::create(const AppPlatform& platform) {
  auto app = std::make_shared<App>(Key(), platform);
  app->owner_->app = app;
  return app;
}

App::App(Key, const AppPlatform& platform)
    : probe(FinderProbe::create(platform.loop, platform.desktop, platform.tree, platform.fs)),
      setup(SetupPanel::create(platform.loop, platform.services, platform.windows)),
      notices(NoticePanel::create(platform.services, platform.windows)), platform_(platform),
      owner_(std::make_shared<Owner>()) {}

std::shared_ptr<CardOwner> App::owner() const {
  return owner_;
}

App::~App() {
  for (const auto& timer : {dwell, dismiss, watcher, trustTimer})
    stopTimer(timer);
  probe->stop();
}

} // namespace tallowmere

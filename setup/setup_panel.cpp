#include "setup/setup_panel.h"

#include "setup/messages.h"
#include "setup/reconnect_content.h"
#include "setup/setup_content.h"

namespace tallowmere {

std::shared_ptr<SetupPanel> SetupPanel::create(Loop& loop, Services& services, Windows& windows) {
  return std::make_shared<SetupPanel>(Key(), loop, services, windows);
}

SetupPanel::SetupPanel(Key, Loop& loop, Services& services, Windows& windows)
    : flow(SetupFlow::create(loop, services)), loop_(loop), services_(services), windows_(windows) {
}

void SetupPanel::show(bool reconnect) {
  if (flow->active) {
    if (const auto focus = flow->focus) focus();
    return;
  }
  if (window && reconnect != flow->reconnecting()) {
    window->hide();
    window->setDelegate({});
    window.reset();
  }
  if (!window) {
    std::shared_ptr<WindowContent> content;
    WindowStyle style;
    style.fullSizeContent = true;
    style.titleHidden = true;
    style.transparentTitleBar = true;
    style.movableByBackground = true;
    std::unique_ptr<Window> made;
    if (reconnect) {
      content = ReconnectContent::create(loop_, flow);
      made = windows_.makeWindow(reconnectSize, style);
      made->setTitle(message::reconnectWindow);
    } else {
      content = SetupContent::create(loop_, flow, firstName(services_.fullUserName()),
                                     services_.reduceMotion());
      made = windows_.makeWindow(setupSize, style);
      made->setTitle(message::setUpWindow);
    }
    made->setDelegate([weak = weak_from_this()] {
      if (const auto self = weak.lock()) self->windowWillClose();
    });
    made->setContent(std::move(content));
    made->center();
    window = std::move(made);
  }
  flow->focus = [weak = weak_from_this(), &services = services_] {
    services.activate();
    const auto self = weak.lock();
    if (self && self->window) self->window->showAndFocus();
  };
  flow->begin(reconnect);
}

void SetupPanel::dismiss() {
  flow->stop();
  if (window) window->hide();
}

void SetupPanel::windowWillClose() {
  const auto granted = flow->granted;
  if (flow->step() == SetupStep::ready && granted && granted())
    flow->finish();
  else
    flow->stop();
}

} // namespace tallowmere

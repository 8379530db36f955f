#include "notices/notice_panel.h"

#include "platform/messages.h"

#include <exception>

namespace tallowmere {

std::shared_ptr<NoticePanel> NoticePanel::create(Services& services, Windows& windows) {
  return std::make_shared<NoticePanel>(Key(), services, windows);
}

std::shared_ptr<Menu> NoticePanel::menu() {
  auto menu = std::make_shared<Menu>();
  for (const Notice notice : Notice::allCases()) {
    menu->add(std::string(notice.title()),
              [weak = weak_from_this(), represented = std::string(notice.rawValue())] {
                if (const auto self = weak.lock()) self->openNotice(represented);
              });
  }
  return menu;
}

void NoticePanel::openNotice(std::string_view represented) {
  if (const auto notice = Notice::fromRawValue(represented)) show(*notice);
}

void NoticePanel::show(Notice notice) {
  std::vector<std::string> paragraphs;
  try {
    paragraphs = notice.paragraphs(services_);
  } catch (const std::exception& failure) {
    services_.activate();
    services_.alert(message::productName, failure.what());
    return;
  }
  if (!window) {
    WindowStyle style;
    style.resizable = true;
    style.minimumSize = minimumSize;
    window = windows_.makeWindow(windowSize, style);
    window->center();
  }
  // The window system adds the program's name itself.
  window->setTitle(std::string(notice.title()));
  window->setContent(std::make_shared<FixedContent>(noticeScreen(notice, paragraphs)));
  services_.activate();
  window->showAndFocus();
}

NoticeScreen noticeScreen(Notice notice, const std::vector<std::string>& paragraphs) {
  NoticeScreen screen{std::string(notice.title()), {}};
  for (const auto& paragraph : paragraphs) {
    if (const auto heading = sectionHeading(paragraph))
      screen.paragraphs.push_back({std::string(*heading), true});
    else
      screen.paragraphs.push_back({paragraph, false});
  }
  return screen;
}

} // namespace tallowmere

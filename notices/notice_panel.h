#pragma once

#include "notices/notice.h"
#include "platform/services.h"
#include "platform/status_item.h"
#include "platform/windows.h"

#include <memory>
#include <string_view>

namespace tallowmere {

// The window controller of the notices and the builder of their submenu. One window, made
// on the first notice shown and reused, unmoved, for every later one. Main thread only.
// Owned through a shared_ptr, so that its menu items can hold it weakly. The services and
// windows must outlive it.
class NoticePanel : public std::enable_shared_from_this<NoticePanel> {
  struct Key {
    explicit Key() = default;
  };

public:
  static constexpr Size windowSize{540, 550};
  static constexpr Size minimumSize{340, 280};

  static std::shared_ptr<NoticePanel> create(Services& services, Windows& windows);
  NoticePanel(Key, Services& services, Windows& windows) : services_(services), windows_(windows) {}
  NoticePanel(const NoticePanel&) = delete;
  NoticePanel& operator=(const NoticePanel&) = delete;

  // A new menu with one item per notice, each showing its notice.
  std::shared_ptr<Menu> menu();
  // Shows the notice in the window; when its text cannot be read, an alert with the reason
  // instead, the window left as it was.
  void show(Notice notice);
  // The action of a menu item that stands for the notice with this raw value; nothing for
  // any other value.
  void openNotice(std::string_view represented);

  std::unique_ptr<Window> window;

private:
  Services& services_;
  Windows& windows_;
};

// The view of a notice: its title, then its paragraphs, headings told from body text.
NoticeScreen noticeScreen(Notice notice, const std::vector<std::string>& paragraphs);

} // namespace tallowmere

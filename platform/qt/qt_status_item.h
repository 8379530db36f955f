#pragma once

#include "platform/status_item.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <memory>
#include <string>

namespace tallowmere {

// The status item as a tray icon with its menu, rebuilt from the model each time it is about
// to open. Symbols come from the icon theme, else from the icons built into the program.
// Without a tray on the desktop it says so once on standard error and keeps running; the icon
// shows when a tray appears. Needs a QApplication.
class QtStatusItem final : public StatusItem {
public:
  QtStatusItem();
  ~QtStatusItem() override;

  bool hasButton() const override { return true; }
  bool setSymbol(const std::string& name, const std::string& description) override;
  void setTooltip(const std::string& text) override;
  void setMenu(std::shared_ptr<Menu> menu) override;
  void performClick() override;

  QSystemTrayIcon& icon() { return icon_; }
  QMenu& menu() { return menu_; }

private:
  void rebuild();
  void watchForTray();

  QSystemTrayIcon icon_;
  QMenu menu_;
  std::shared_ptr<Menu> model_;
  std::unique_ptr<QTimer> trayWatch_;
};

class QtStatusBar final : public StatusBar {
public:
  std::unique_ptr<StatusItem> makeStatusItem() override;
};

} // namespace tallowmere

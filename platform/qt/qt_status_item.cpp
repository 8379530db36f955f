#include "platform/qt/qt_status_item.h"

#include "platform/qt/icons.h"

#include <QCursor>
#include <QIcon>
#include <QKeySequence>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace tallowmere {
namespace {

// How often a desktop without a tray is looked at again.
constexpr int trayPoll = 2000; // milliseconds

} // namespace

QtStatusItem::QtStatusItem() {
  icon_.setContextMenu(&menu_);
  QObject::connect(&menu_, &QMenu::aboutToShow, &menu_, [this] {
    if (model_ && model_->willOpen) {
      const auto willOpen = model_->willOpen;
      willOpen();
    }
    rebuild();
  });
  // A left click opens the menu too, as the status item's button does.
  QObject::connect(&icon_, &QSystemTrayIcon::activated, &menu_,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Trigger) performClick();
                   });
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    std::fprintf(stderr, "Tallowmere: this desktop has no system tray yet; the icon shows "
                         "once one starts.\n");
    watchForTray();
  }
}

QtStatusItem::~QtStatusItem() {
  icon_.setContextMenu(nullptr);
}

void QtStatusItem::watchForTray() {
  trayWatch_ = std::make_unique<QTimer>();
  trayWatch_->setInterval(trayPoll);
  QObject::connect(trayWatch_.get(), &QTimer::timeout, &menu_, [this] {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    trayWatch_->stop();
    // Shown again, so that the icon docks into the tray that has just appeared.
    if (!icon_.icon().isNull()) {
      icon_.hide();
      icon_.show();
    }
  });
  trayWatch_->start();
}

bool QtStatusItem::setSymbol(const std::string& name, const std::string& description) {
  const QIcon symbol = symbolIcon(name);
  if (symbol.isNull()) return false;
  icon_.setIcon(symbol);
  (void)description; // the tooltip is all a tray shows of an icon's description
  icon_.show();
  return true;
}

void QtStatusItem::setTooltip(const std::string& text) {
  icon_.setToolTip(QString::fromStdString(text));
}

void QtStatusItem::setMenu(std::shared_ptr<Menu> menu) {
  model_ = std::move(menu);
  rebuild();
}

void QtStatusItem::performClick() {
  menu_.popup(QCursor::pos());
}

namespace {

void fill(QMenu& menu, const std::shared_ptr<Menu>& model) {
  for (QMenu* submenu : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
    submenu->deleteLater();
  menu.clear();
  if (!model) return;
  for (const auto& item : model->items) {
    if (item->separator) {
      menu.addSeparator();
      continue;
    }
    // A menu reads "&" as the mark of a shortcut letter; our titles mean the character.
    QAction* action =
        menu.addAction(QString::fromStdString(item->title).replace(u'&', QStringLiteral("&&")));
    action->setEnabled(item->enabled);
    action->setCheckable(item->checked);
    action->setChecked(item->checked);
    if (!item->keyEquivalent.empty())
      action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") +
                                       QString::fromStdString(item->keyEquivalent).toUpper()));
    if (item->submenu) {
      auto* submenu = new QMenu(&menu);
      fill(*submenu, item->submenu);
      action->setMenu(submenu);
    }
    const std::weak_ptr<MenuItem> weak = item;
    // Run once the menu has closed: the action may rebuild this very menu.
    QObject::connect(action, &QAction::triggered, &menu, [weak, &menu] {
      const auto chosen = weak.lock();
      if (!chosen || !chosen->action) return;
      QMetaObject::invokeMethod(
          &menu, [act = chosen->action] { act(); }, Qt::QueuedConnection);
    });
  }
}

} // namespace

void QtStatusItem::rebuild() {
  fill(menu_, model_);
}

std::unique_ptr<StatusItem> QtStatusBar::makeStatusItem() {
  return std::make_unique<QtStatusItem>();
}

} // namespace tallowmere

#include "app/status_menu.h"

#include "app/messages.h"
#include "setup/messages.h"

namespace tallowmere {

std::shared_ptr<StatusMenu> StatusMenu::create(StatusBar& bar) {
  return std::make_shared<StatusMenu>(Key(), bar);
}

void StatusMenu::install() {
  item_ = bar_.makeStatusItem();
}

void StatusMenu::note(const std::string& text) {
  diagnostics_ = text;
  if (item_ && item_->hasButton())
    item_->setTooltip(std::string(message::productName) + " \u00B7 " + text);
}

void StatusMenu::rebuild(bool trusted, bool paused, std::shared_ptr<Menu> notices) {
  if (!item_) return;
  auto menu = std::make_shared<Menu>();
  menu->willOpen = [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->update();
  };

  if (item_->hasButton()) {
    const char* symbol = !trusted ? "folder.badge.questionmark"
                         : paused ? "pause.circle"
                                  : "folder.badge.plus";
    if (!item_->setSymbol(symbol, message::productName))
      item_->setSymbol("folder", message::productName);
  }

  diagnosticItem_ = menu->add(diagnostics_);
  diagnosticItem_->enabled = false;
  menu->addSeparator();
  copyItem_ = menu->add("Always Copy", actions.toggleCopy);
  revealItem_ = menu->add("Reveal Last Drop", actions.reveal);
  receiptItem_ = menu->add("Undo Last Drop", actions.undo, "z");
  menu->addSeparator();
  menu->add("Permissions…", actions.permissions);
  if (trusted)
    menu->add(paused ? "Resume Finder Hover" : "Pause Finder Hover", actions.togglePause);
  loginItem_ = menu->add(message::startAtLogin, actions.toggleLogin);
  menu->addSeparator();
  menu->add("Privacy & Terms")->submenu = std::move(notices);
  menu->add("Quit Tallowmere", actions.quit, "q");

  item_->setMenu(menu);
  update();
}

void StatusMenu::update() {
  if (diagnosticItem_) diagnosticItem_->title = diagnostics_;
  const Standing now = standing ? standing() : Standing{};
  if (receiptItem_) {
    receiptItem_->title = now.undoable == Undoable::nothing ? "Undo Last Move or Copy"
                          : now.undoable == Undoable::move  ? "Undo Last Move"
                                                            : "Undo Last Copy";
    receiptItem_->enabled = now.undoable != Undoable::nothing && !now.busy;
  }
  if (revealItem_) revealItem_->enabled = now.revealable && !now.busy;
  if (copyItem_) copyItem_->checked = now.alwaysCopy;
  if (loginItem_) loginItem_->checked = now.startsAtLogin;
}

void StatusMenu::showCopy(bool on) {
  if (copyItem_) copyItem_->checked = on;
}

void StatusMenu::showLogin(bool on) {
  if (loginItem_) loginItem_->checked = on;
}

void StatusMenu::click() {
  if (item_) item_->performClick();
}

} // namespace tallowmere

#include "app/status_menu.h"

#include "app/messages.h"
#include "platform/symbols.h"
#include "setup/messages.h"

namespace tallowmere {
namespace {

std::shared_ptr<Menu> dropsMenu(const StatusMenu::Standing& now,
                                const StatusMenu::Actions& actions) {
  auto menu = std::make_shared<Menu>();
  if (now.drops.empty()) menu->add(message::noRecentDrops)->enabled = false;
  for (const auto& drop : now.drops) {
    auto own = std::make_shared<Menu>();
    if (!drop.standing.empty()) own->add(drop.standing)->enabled = false;
    const auto id = drop.id;
    own->add(message::revealDrop,
             [call = actions.revealDrop, id] {
               if (call) call(id);
             })
        ->enabled = drop.revealable && !now.busy;
    own->add(message::undoDrop,
             [call = actions.undoDrop, id] {
               if (call) call(id);
             })
        ->enabled = drop.undoable && !now.busy;
    menu->add(drop.title)->submenu = std::move(own);
  }
  return menu;
}

std::shared_ptr<Menu> pinnedMenu(const StatusMenu::Standing& now,
                                 const StatusMenu::Actions& actions) {
  auto menu = std::make_shared<Menu>();
  if (now.pinned.empty()) menu->add(message::noPinnedFolders)->enabled = false;
  for (std::size_t i = 0; i < now.pinned.size(); ++i) {
    const auto calling = [i](const std::function<void(std::size_t)>& call) {
      return [call, i] {
        if (call) call(i);
      };
    };
    auto own = std::make_shared<Menu>();
    own->add(message::moveUp, calling(actions.movePinnedUp))->enabled = i > 0;
    own->add(message::moveDown, calling(actions.movePinnedDown))->enabled =
        i + 1 < now.pinned.size();
    own->add(message::unpin, calling(actions.unpin));
    menu->add(now.pinned[i])->submenu = std::move(own);
  }
  return menu;
}

std::shared_ptr<Menu> hoverMenu(const StatusMenu::Standing& now,
                                const StatusMenu::Actions& actions) {
  auto menu = std::make_shared<Menu>();
  const std::pair<HoverDelay, const char*> choices[] = {
      {HoverDelay::quick, message::hoverQuick},
      {HoverDelay::normal, message::hoverNormal},
      {HoverDelay::relaxed, message::hoverRelaxed}};
  for (const auto& [delay, title] : choices) {
    menu->add(title,
              [call = actions.setHoverDelay, chosen = delay] {
                if (call) call(chosen);
              })
        ->checked = now.hoverDelay == delay;
  }
  return menu;
}

} // namespace

std::shared_ptr<StatusMenu> StatusMenu::create(StatusBar& bar) {
  return std::make_shared<StatusMenu>(Key(), bar);
}

void StatusMenu::install() {
  item_ = bar_.makeStatusItem();
}

void StatusMenu::note(const std::string& text) {
  diagnostics_ = text;
  if (item_ && item_->hasButton()) item_->setTooltip(message::tooltip(text));
}

void StatusMenu::rebuild(bool trusted, bool paused, std::shared_ptr<Menu> notices) {
  if (!item_) return;
  auto menu = std::make_shared<Menu>();
  menu->willOpen = [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->update();
  };

  if (item_->hasButton()) {
    const char* symbol = !trusted ? Symbol::folderQuestion
                         : paused ? Symbol::pauseCircle
                                  : Symbol::folderPlus;
    if (!item_->setSymbol(symbol, message::productName))
      item_->setSymbol(Symbol::folder, message::productName);
  }

  diagnosticItem_ = menu->add(diagnostics_);
  diagnosticItem_->enabled = false;
  menu->addSeparator();
  copyItem_ = menu->add(message::alwaysCopy, actions.toggleCopy);
  revealItem_ = menu->add(message::revealLastDrop, actions.reveal);
  receiptItem_ = menu->add(message::undoLastDrop, actions.undo, "z");
  dropsItem_ = menu->add(message::recentDrops);
  menu->addSeparator();
  menu->add(message::pinFolder, actions.pinFolder);
  pinnedItem_ = menu->add(message::pinnedFolders);
  menu->addSeparator();
  menu->add(message::permissions, actions.permissions);
  if (trusted) menu->add(paused ? message::resumeHover : message::pauseHover, actions.togglePause);
  hoverItem_ = menu->add(message::hoverDelay);
  loginItem_ = menu->add(message::startAtLogin, actions.toggleLogin);
  if (edgeZone) menu->add(message::edgeZone)->submenu = edgeZone;
  menu->addSeparator();
  menu->add(message::privacyAndTerms)->submenu = std::move(notices);
  menu->add(message::quit, actions.quit, "q");

  item_->setMenu(menu);
  menu_ = menu;
  update();
}

void StatusMenu::update() {
  if (diagnosticItem_) diagnosticItem_->title = diagnostics_;
  const Standing now = standing ? standing() : Standing{};
  if (receiptItem_) {
    receiptItem_->title = now.undoable == Undoable::nothing ? message::undoMoveOrCopy
                          : now.undoable == Undoable::move  ? message::undoMove
                                                            : message::undoCopy;
    receiptItem_->enabled = now.undoable != Undoable::nothing && !now.busy;
  }
  if (revealItem_) revealItem_->enabled = now.revealable && !now.busy;
  if (copyItem_) copyItem_->checked = now.alwaysCopy;
  if (loginItem_) loginItem_->checked = now.startsAtLogin;
  if (dropsItem_) dropsItem_->submenu = dropsMenu(now, actions);
  if (pinnedItem_) pinnedItem_->submenu = pinnedMenu(now, actions);
  if (hoverItem_) hoverItem_->submenu = hoverMenu(now, actions);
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

std::shared_ptr<const Menu> StatusMenu::current() {
  if (!menu_) return nullptr;
  update();
  return menu_;
}

} // namespace tallowmere

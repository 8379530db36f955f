#pragma once

#include "platform/status_item.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tallowmere {

// A status item that a test inspects and clicks through.
class SimStatusItem final : public StatusItem {
public:
  explicit SimStatusItem(bool button, std::set<std::string> symbols)
      : button_(button), symbols_(std::move(symbols)) {}

  bool hasButton() const override { return button_; }
  bool setSymbol(const std::string& name, const std::string& description) override;
  void setTooltip(const std::string& text) override {
    tooltip_ = text;
    tooltips_.push_back(text);
  }
  void setMenu(std::shared_ptr<Menu> menu) override { menu_ = std::move(menu); }
  void performClick() override { open(); }

  // The user opens the menu: it is brought up to date first.
  const Menu& open();
  // The user opens the menu and chooses the item with this title; false when it is not
  // there, is disabled or does nothing.
  bool choose(const std::string& title);
  // The item of the current menu with this title, as the menu stands; null when none.
  std::shared_ptr<MenuItem> item(const std::string& title) const;

  const std::optional<std::string>& symbol() const { return symbol_; }
  const std::string& description() const { return description_; }
  const std::string& tooltip() const { return tooltip_; }
  // Every tooltip set, in order.
  const std::vector<std::string>& tooltips() const { return tooltips_; }
  const std::shared_ptr<Menu>& menu() const { return menu_; }
  std::size_t opened() const { return opened_; }

private:
  bool button_;
  std::set<std::string> symbols_;
  std::optional<std::string> symbol_;
  std::string description_;
  std::string tooltip_;
  std::vector<std::string> tooltips_;
  std::shared_ptr<Menu> menu_;
  std::size_t opened_ = 0;
};

// A status area whose items a test reaches; the symbols it knows can be set.
class SimStatusBar final : public StatusBar {
public:
  std::unique_ptr<StatusItem> makeStatusItem() override;

  // The item made last; null before any.
  SimStatusItem* item() const { return last_; }
  std::size_t made() const { return made_; }
  // Items made from now on have no button.
  void setButtons(bool buttons) { buttons_ = buttons; }
  void setSymbols(std::set<std::string> symbols) { symbols_ = std::move(symbols); }

private:
  SimStatusItem* last_ = nullptr;
  std::size_t made_ = 0;
  bool buttons_ = true;
  std::set<std::string> symbols_{"folder", "folder.badge.questionmark", "folder.badge.plus",
                                 "pause.circle"};
};

} // namespace tallowmere

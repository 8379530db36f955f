#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tallowmere {

// What the views of the ordinary windows show, computed by their owners so that the views
// only lay it out: every text, every button with its enablement and its action.

struct ViewButton {
  std::string title;
  bool enabled = true;
  bool prominent = false; // drawn prominent and bound to the default key (Return)
  std::function<void()> action;
};

// One place in a row of controls.
struct ViewControl {
  enum class Kind { button, spacer, progress };
  Kind kind = Kind::spacer;
  ViewButton button; // for a button

  static ViewControl spacer() { return {}; }
  static ViewControl progress() { return {Kind::progress, {}}; }
  static ViewControl of(ViewButton button) { return {Kind::button, std::move(button)}; }
};

// A modal question over the window, with a cancel and a destructive answer.
struct Confirmation {
  std::string title;
  std::string message;
  ViewButton cancel;
  ViewButton destructive;
};

// One row of the setup window's permission list.
struct PermissionRow {
  enum class Position { before, current, after };
  enum class Status { none, skipped, allowed, absent, text };
  std::string symbol;
  std::string title;
  Position position = Position::after;
  Status status = Status::none;
  std::string
      statusText; // "Skipped", "No folder", "Needs access"…; the label "Allowed" for allowed
};

struct SetupScreen {
  int step = 0; // changes of it are animated
  bool ready = false;
  bool reduceMotion = false;
  std::string product; // beside the icon in the header
  std::string header;
  std::string title;
  std::string body;
  // On every step but ready: the permission list and the privacy line, its note and its link.
  std::vector<PermissionRow> permissions;
  std::string privacyNote;
  std::optional<ViewButton> privacy;
  // On ready: the Always Copy switch, its label and the card's note.
  std::string alwaysCopyLabel;
  bool alwaysCopy = false;
  std::function<void(bool)> setAlwaysCopy;
  // On ready: the Start at Login switch, its label, its standing and what turns it.
  std::string startAtLoginTitle;
  bool startAtLogin = false;
  std::function<void(bool)> setStartAtLogin;
  std::string readyNote;
  std::vector<ViewControl> actions;
  std::optional<Confirmation> confirmation;
};

struct ReconnectScreen {
  std::string title;
  std::string body;
  std::vector<ViewControl> actions;
  std::optional<Confirmation> confirmation;
};

struct NoticeParagraph {
  std::string text;
  bool heading = false; // a section heading, its mark removed
  bool operator==(const NoticeParagraph&) const = default;
};

struct NoticeScreen {
  std::string title;
  std::vector<NoticeParagraph> paragraphs;
};

// The content of a window: one of the views, read anew after each change it announces.
// Main thread only.
class WindowContent {
public:
  using Screen = std::variant<SetupScreen, ReconnectScreen, NoticeScreen>;

  WindowContent() = default;
  WindowContent(const WindowContent&) = delete;
  WindowContent& operator=(const WindowContent&) = delete;
  virtual ~WindowContent() = default;

  // What the view shows now; never fails.
  virtual Screen screen() = 0;
  // Calls changed soon after every change of what screen() returns, on the main thread,
  // until the handle is dropped; never fails.
  [[nodiscard]] virtual std::shared_ptr<void> observe(std::function<void()> changed) = 0;
};

// Content that never changes.
class FixedContent final : public WindowContent {
public:
  explicit FixedContent(Screen screen) : screen_(std::move(screen)) {}
  Screen screen() override { return screen_; }
  std::shared_ptr<void> observe(std::function<void()>) override { return std::make_shared<int>(0); }

private:
  Screen screen_;
};

} // namespace tallowmere

#pragma once

#include "platform/windows.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// Ordinary windows that a test inspects, moves, resizes and closes as a user would. Windows
// are centred on one screen of 1440 × 900 points; frames are in screen coordinates. Must
// outlive the windows it makes.
class SimWindows final : public Windows {
public:
  static constexpr Rect screen{{0, 0}, {1440, 900}};

  class SimWindow final : public Window {
  public:
    SimWindow(SimWindows& owner, Size size, WindowStyle style);
    ~SimWindow() override;

    void setTitle(const std::string& title) override { title_ = title; }
    void setContent(std::shared_ptr<WindowContent> content) override;
    void setDelegate(std::function<void()> windowWillClose) override {
      delegate_ = std::move(windowWillClose);
    }
    void center() override;
    void hide() override { visible_ = false; }
    void showAndFocus() override;

    // The user closes it with its close button: the delegate hears of it, then it hides.
    void close();
    // The user drags it or its edges.
    void setFrame(const Rect& frame) { frame_ = frame; }

    const std::string& title() const { return title_; }
    const WindowStyle& style() const { return style_; }
    const Rect& frame() const { return frame_; }
    bool visible() const { return visible_; }
    bool hasDelegate() const { return static_cast<bool>(delegate_); }
    const std::shared_ptr<WindowContent>& content() const { return content_; }
    // How often the content was set, the window centred and brought to the front.
    std::size_t contents() const { return contents_; }
    std::size_t centred() const { return centred_; }
    std::size_t fronted() const { return fronted_; }

  private:
    SimWindows& owner_;
    WindowStyle style_;
    Rect frame_;
    std::string title_;
    std::shared_ptr<WindowContent> content_;
    std::function<void()> delegate_;
    bool visible_ = false;
    std::size_t contents_ = 0;
    std::size_t centred_ = 0;
    std::size_t fronted_ = 0;
  };

  SimWindows() = default;
  ~SimWindows() override;

  std::unique_ptr<Window> makeWindow(Size contentSize, const WindowStyle& style) override;

  void chooseFolder(const std::string& title,
                    std::function<void(std::optional<std::string>)> chosen) override;
  // Whether a folder chooser is up, and its title.
  bool choosing() const { return static_cast<bool>(chosen_); }
  const std::string& chooserTitle() const { return chooserTitle_; }
  // The user picks this folder in the chooser that is up, or cancels it (none).
  void answerChooser(std::optional<std::string> folder);

  // Live windows, in the order they were made.
  const std::vector<SimWindow*>& windows() const { return live_; }
  std::size_t made() const { return made_; }
  // The window in front and key; null when none is shown.
  SimWindow* key() const;
  // Runs as each window is made, before it is handed out.
  std::function<void()> onMake;

private:
  friend class SimWindow;
  std::vector<SimWindow*> live_;
  SimWindow* key_ = nullptr;
  std::size_t made_ = 0;
  std::function<void(std::optional<std::string>)> chosen_;
  std::string chooserTitle_;
};

} // namespace tallowmere

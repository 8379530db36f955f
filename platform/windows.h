#pragma once

#include "platform/geometry.h"
#include "platform/window_content.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tallowmere {

// How an ordinary window is to look and behave; each field is a request the backend honours
// as far as the windowing system lets it.
struct WindowStyle {
  bool titled = true;
  bool closable = true;
  bool resizable = false;
  bool fullSizeContent = false;     // the content reaches under the title bar
  bool titleHidden = false;         // the title is not drawn
  bool transparentTitleBar = false; // the title bar shows the content behind it
  bool movableByBackground = false; // dragging the content's background moves the window
  std::optional<Size> minimumSize;
  bool operator==(const WindowStyle&) const = default;
};

// An ordinary window hosting one view. Created hidden; closing it by the user only hides
// it; destroying it removes it. Main thread only.
class Window {
public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window() = default;

  virtual void setTitle(const std::string& title) = 0;
  // Replaces what the window shows; never fails.
  virtual void setContent(std::shared_ptr<WindowContent> content) = 0;
  // Called when the user closes the window, before it hides; empty: nobody is told.
  virtual void setDelegate(std::function<void()> windowWillClose) = 0;
  // Centres it on the screen; never fails.
  virtual void center() = 0;
  // Takes it off the screen; never fails.
  virtual void hide() = 0;
  // Shows it in front of the program's windows and gives it the keyboard; never fails.
  virtual void showAndFocus() = 0;
};

// Makes ordinary windows. Main thread only.
class Windows {
public:
  Windows() = default;
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;
  virtual ~Windows() = default;

  // A hidden window whose content is this size; throws std::system_error when the
  // windowing system refuses.
  virtual std::unique_ptr<Window> makeWindow(Size contentSize, const WindowStyle& style) = 0;
  // Asks the user for a folder in the desktop's folder chooser with this title, without
  // waiting: `chosen` hears the folder's absolute path, or none when the user cancelled or no
  // chooser could be shown. One at a time: asking again while one is up brings it to the front
  // and the new request is dropped (its `chosen` hears none).
  virtual void chooseFolder(const std::string& title,
                            std::function<void(std::optional<std::string>)> chosen) = 0;
};

} // namespace tallowmere

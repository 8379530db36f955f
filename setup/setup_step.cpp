#include "setup/setup_step.h"

#include "platform/symbols.h"

namespace tallowmere {

std::string_view SetupStep::title() const {
  switch (value_) {
  case accessibility:
    return "Accessibility";
  case desktop:
    return "Desktop";
  case documents:
    return "Documents";
  case downloads:
    return "Downloads";
  case ready:
    return "Ready";
  }
  return "";
}

std::string_view SetupStep::symbol() const {
  switch (value_) {
  case accessibility:
    return Symbol::accessibility;
  case desktop:
    return Symbol::desktopComputer;
  case documents:
    return Symbol::docOnDoc;
  case downloads:
    return Symbol::arrowDownCircle;
  case ready:
    return Symbol::checkmarkCircle;
  }
  return "";
}

std::optional<UserFolder> SetupStep::directory() const {
  switch (value_) {
  case desktop:
    return UserFolder::desktop;
  case documents:
    return UserFolder::documents;
  case downloads:
    return UserFolder::downloads;
  case accessibility:
  case ready:
    break;
  }
  return std::nullopt;
}

std::string_view SetupStep::explanation() const {
  switch (value_) {
  case accessibility:
    return "Turn on Tallowmere in Accessibility so it can identify the Finder folder under "
           "your pointer while you drag.";
  case desktop:
    return "Allow Desktop access to file screenshots and other items in folders on your "
           "desktop.";
  case documents:
    return "Allow Documents access to browse project folders and drop files into them.";
  case downloads:
    return "Allow Downloads access to sort files as soon as you download them.";
  case ready:
    return "Drag a file or folder over a Finder folder. Pause, slide into the menu, then "
           "release on a subfolder or the blank strip at the top.";
  }
  return "";
}

} // namespace tallowmere

#include "setup/setup_step.h"

#include "platform/symbols.h"
#include "setup/messages.h"

namespace tallowmere {

std::string_view SetupStep::title() const {
  switch (value_) {
  case accessibility:
    return message::accessibilityTitle;
  case desktop:
    return message::desktopTitle;
  case documents:
    return message::documentsTitle;
  case downloads:
    return message::downloadsTitle;
  case ready:
    return message::readyTitle;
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
    return message::accessibilityExplanation;
  case desktop:
    return message::desktopExplanation;
  case documents:
    return message::documentsExplanation;
  case downloads:
    return message::downloadsExplanation;
  case ready:
    return message::readyExplanation;
  }
  return "";
}

} // namespace tallowmere

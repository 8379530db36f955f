#pragma once

#include "platform/window_content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallowmere::testing {

// A row of controls as one line: "~" a spacer, "…" a progress indicator, "*" before a
// prominent button, " (off)" after a disabled one, " | " between them.
inline std::string controls(const std::vector<ViewControl>& row) {
  std::string text;
  for (const auto& control : row) {
    if (!text.empty()) text += " | ";
    switch (control.kind) {
    case ViewControl::Kind::spacer:
      text += "~";
      break;
    case ViewControl::Kind::progress:
      text += "\u2026";
      break;
    case ViewControl::Kind::button:
      text += (control.button.prominent ? "*" : "") + control.button.title +
              (control.button.enabled ? "" : " (off)");
      break;
    }
  }
  return text;
}

// Presses the enabled button with this title, as the user would; fails the test when there
// is none.
inline void press(const std::vector<ViewControl>& row, const std::string& title) {
  for (const auto& control : row) {
    if (control.kind != ViewControl::Kind::button || control.button.title != title) continue;
    ASSERT_TRUE(control.button.enabled) << title << " is disabled";
    const auto action = control.button.action;
    action();
    return;
  }
  ADD_FAILURE() << "no button " << title << " in " << controls(row);
}

} // namespace tallowmere::testing

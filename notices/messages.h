#pragma once

#include <string>
#include <string_view>

namespace tallowmere::message {

// The notices' titles, as their menu items, windows and the setup's privacy line show them.
inline constexpr const char* privacyPolicy = "Privacy Policy";
inline constexpr const char* termsOfUse = "Terms of Use";

inline std::string missingNotice(std::string_view title) {
  return "This copy of Tallowmere is missing its " + std::string(title) + ".";
}

} // namespace tallowmere::message

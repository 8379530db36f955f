#pragma once

#include "platform/issue.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

namespace tallowmere::testing {

// Runs the call and tells what it raised: the Issue's sentence, "errno N" for a platform
// error, or "no error".
template <typename Call> std::string outcome(Call&& call) {
  try {
    call();
  } catch (const Issue& issue) {
    return issue.errorDescription.value_or("<an Issue without text>");
  } catch (const std::system_error& error) {
    return "errno " + std::to_string(error.code().value());
  }
  return "no error";
}

inline std::string errnoText(int code) {
  return "errno " + std::to_string(code);
}

} // namespace tallowmere::testing

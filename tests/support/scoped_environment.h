#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tallowmere::testing {

// One environment variable set (or unset) for the life of the object; its earlier value, or its
// absence, comes back at the end.
class ScopedEnvironment {
public:
  // None: unset while the object lives.
  ScopedEnvironment(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)) {
    if (const char* earlier = std::getenv(name_.c_str())) earlier_ = earlier;
    set(value);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() { set(earlier_); }

private:
  void set(const std::optional<std::string>& value) const {
    if (value)
      ::setenv(name_.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

  std::string name_;
  std::optional<std::string> earlier_;
};

} // namespace tallowmere::testing

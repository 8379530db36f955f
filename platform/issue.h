#pragma once

#include <exception>
#include <optional>
#include <string>

namespace tallowmere {

// A refusal by the program's own rules: one sentence for the user.
class Issue : public std::exception {
public:
  explicit Issue(std::string description) : errorDescription(std::move(description)) {}

  const char* what() const noexcept override {
    return errorDescription ? errorDescription->c_str() : "";
  }

  std::optional<std::string> errorDescription;
};

} // namespace tallowmere

#pragma once

#include "platform/services.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

// One of the program's two notices, whose text ships as a resource file named by its raw
// value: privacy.txt and terms.txt. Compares and switches as its Value.
class Notice {
public:
  enum Value { privacy, terms };

  constexpr Notice(Value value) : value_(value) {}
  // Exactly "privacy" or "terms", case and all; none for anything else.
  static std::optional<Notice> fromRawValue(std::string_view raw);
  static constexpr std::array<Notice, 2> allCases() { return {privacy, terms}; }

  constexpr operator Value() const { return value_; }
  explicit operator bool() const = delete;

  std::string_view rawValue() const;
  std::string_view title() const;

  // The paragraphs of the notice's text: the UTF-8 text of its resource file, white space
  // trimmed from both ends, split at every two consecutive line feeds, each piece kept as it
  // is. Throws Issue "This copy of Tallowmere is missing its {title}." when the program has
  // no such resource, and std::system_error when it cannot be read or is not UTF-8 (EILSEQ).
  std::vector<std::string> paragraphs(Services& services) const;

private:
  Value value_;
};

// The heading that a paragraph beginning with "## " stands for, without that mark; none for
// a paragraph of body text.
std::optional<std::string_view> sectionHeading(std::string_view paragraph);

} // namespace tallowmere

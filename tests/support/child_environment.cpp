#include "tests/support/child_environment.h"

extern char** environ;

namespace tallowmere::testing {

std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> all;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& added : extra)
      replaced = replaced || added.substr(0, added.find('=')) == name;
    if (!replaced) all.push_back(text);
  }
  for (const auto& added : extra)
    if (added.find('=') != std::string::npos) all.push_back(added);
  return all;
}

} // namespace tallowmere::testing

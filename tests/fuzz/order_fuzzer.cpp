// The browser's order of names of ASCII alone, made from the table of plain keys, against the
// order of the collator's own keys, under locales that order ASCII differently.
#include "platform/text.h"
#include "tests/support/collator_order.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const locales[] = {"", "en_US", "sv_SE", "lt_LT", "tr_TR", "cs_CZ", "da_DK"};
  if (size == 0) return 0;
  const std::string locale = locales[data[0] % std::size(locales)];
  ::setenv("LC_ALL", locale.empty() ? "C" : (locale + ".UTF-8").c_str(), 1);
  std::vector<std::string> names(1);
  for (std::size_t i = 1; i < size && names.size() <= 64; ++i) {
    const auto byte = static_cast<char>(data[i] & 0x7F);
    if (byte == '\n') {
      names.emplace_back();
    } else {
      names.back() += byte == 0 ? '0' : byte;
    }
  }
  const std::vector<std::string_view> views(names.begin(), names.end());
  if (tallowmere::browserOrder(views) != tallowmere::testing::collatorOrder(names, locale))
    std::abort();
  return 0;
}

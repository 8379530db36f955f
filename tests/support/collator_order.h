#pragma once

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace tallowmere::testing {

// The file browser's order of the names as ICU's own sort keys give it, for the ICU locale
// ("" for the root): what the program's faster ways of ordering must agree with.
inline std::vector<std::size_t> collatorOrder(const std::vector<std::string>& names,
                                              const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UCollator, decltype(&ucol_close)> collator(
      ucol_open(locale.c_str(), &status), &ucol_close);
  ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
  ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
  if (U_FAILURE(status)) throw std::runtime_error("no collator for " + locale);
  std::vector<std::string> keys;
  for (const auto& name : names) {
    std::vector<UChar> wide(name.size() + 1);
    int32_t length = 0;
    UErrorCode converted = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &length, name.data(),
                         static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &converted);
    std::string key(name.size() * 8 + 64, '\0');
    const int32_t needed = ucol_getSortKey(collator.get(), wide.data(), length,
                                           reinterpret_cast<std::uint8_t*>(key.data()),
                                           static_cast<int32_t>(key.size()));
    key.resize(static_cast<std::size_t>(std::max(needed - 1, 0)));
    keys.push_back(std::move(key));
  }
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

} // namespace tallowmere::testing

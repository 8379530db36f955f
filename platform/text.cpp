#include "platform/text.h"

#include <unicode/normalizer2.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>

namespace tallowmere {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Strict: a name with bytes that are not UTF-8 has no normal form to compare.
bool toUtf16(std::string_view text, icu::UnicodeString& out) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  status = U_ZERO_ERROR;
  UChar* buffer = out.getBuffer(length);
  u_strFromUTF8(buffer, length, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  out.releaseBuffer(U_SUCCESS(status) ? length : 0);
  return U_SUCCESS(status);
}

// The ICU locale for the collation environment: "de_DE.UTF-8@euro" gives "de_DE"; C and
// POSIX give the root collation.
std::string collationLocale() {
  for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string locale(value);
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return "";
    return locale;
  }
  return "";
}

struct CollatorClose {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};

// One collator per thread: ICU collators are not shareable for writing, and opening one
// costs far more than a listing of a small folder.
UCollator* browserCollator() {
  thread_local std::string openedFor;
  thread_local std::unique_ptr<UCollator, CollatorClose> collator;
  const std::string locale = collationLocale();
  if (collator && openedFor == locale) return collator.get();
  UErrorCode status = U_ZERO_ERROR;
  collator.reset(ucol_open(locale.c_str(), &status));
  if (U_FAILURE(status) || !collator) {
    status = U_ZERO_ERROR;
    collator.reset(ucol_open("", &status));
  }
  ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
  openedFor = locale;
  return collator.get();
}

} // namespace

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (isAscii(a) && isAscii(b)) return false;
  icu::UnicodeString left;
  icu::UnicodeString right;
  if (!toUtf16(a, left) || !toUtf16(b, right)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return false;
  const auto normalLeft = nfc->normalize(left, status);
  const auto normalRight = nfc->normalize(right, status);
  return U_SUCCESS(status) && normalLeft == normalRight;
}

std::vector<std::size_t> browserOrder(const std::vector<std::string_view>& names) {
  UCollator* collator = browserCollator();
  // Sort keys once per name, then compare bytes: far cheaper than collating every pair.
  std::vector<std::uint8_t> keys;
  std::vector<std::size_t> offsets(names.size());
  std::vector<std::uint64_t> prefixes(names.size());
  std::vector<UChar> wide;
  keys.reserve(names.size() * 24);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto name = names[i];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    wide.resize(name.size() + 1);
    u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &length, name.data(),
                         static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) length = 0;
    offsets[i] = keys.size();
    std::size_t room = name.size() * 4 + 16;
    for (;;) {
      keys.resize(offsets[i] + room);
      const int32_t needed = ucol_getSortKey(collator, wide.data(), length,
                                             keys.data() + offsets[i], static_cast<int32_t>(room));
      if (needed <= static_cast<int32_t>(room)) {
        keys.resize(offsets[i] + static_cast<std::size_t>(needed));
        break;
      }
      room = static_cast<std::size_t>(needed);
    }
    std::uint64_t prefix = 0;
    for (std::size_t b = 0; b < 8; ++b) {
      const std::size_t at = offsets[i] + b;
      prefix = (prefix << 8) | (at < keys.size() && b < keys.size() - offsets[i] ? keys[at] : 0);
    }
    prefixes[i] = prefix;
  }
  // Keys end in a zero byte and hold no other, so strcmp orders them.
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (prefixes[a] != prefixes[b]) return prefixes[a] < prefixes[b];
    return std::strcmp(reinterpret_cast<const char*>(keys.data() + offsets[a]),
                       reinterpret_cast<const char*>(keys.data() + offsets[b])) < 0;
  });
  return order;
}

std::string newUuid() {
  uuid_t value;
  uuid_generate_random(value);
  char text[37];
  uuid_unparse_upper(value, text);
  return text;
}

} // namespace tallowmere

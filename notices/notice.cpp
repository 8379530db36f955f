#include "notices/notice.h"

#include "notices/messages.h"
#include "platform/issue.h"
#include "platform/system_error.h"

#include <cstdio>
#include <memory>

namespace tallowmere {
namespace {

bool continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of text, 0 when there is none:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t sequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!continuation(byte(i))) return 0;
  }
  return length;
}

bool isUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = sequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

char32_t decode(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return lead;
  char32_t value = lead & (0x7F >> sequence.size());
  for (std::size_t i = 1; i < sequence.size(); ++i)
    value = (value << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
  return value;
}

// White space and line breaks: the separators of Unicode (Zs, Zl, Zp), the tab, the line
// breaks U+000A to U+000D and NEXT LINE.
bool isSpace(char32_t c) {
  return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Valid UTF-8 without white space at either end.
std::string_view trimmed(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = sequenceLength(text);
    if (!isSpace(decode(text.substr(0, length)))) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && continuation(static_cast<unsigned char>(text[start])))
      --start;
    if (!isSpace(decode(text.substr(start)))) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

std::string readWhole(const std::string& path) {
  const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                                std::fclose);
  if (!file) throwErrno();
  std::string text;
  char buffer[16384];
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    text.append(buffer, got);
    if (got == sizeof buffer) continue;
    if (std::ferror(file.get())) throwErrno(errno != 0 ? errno : EIO);
    return text;
  }
}

} // namespace

std::optional<Notice> Notice::fromRawValue(std::string_view raw) {
  for (const Notice notice : allCases()) {
    if (notice.rawValue() == raw) return notice;
  }
  return std::nullopt;
}

std::string_view Notice::rawValue() const {
  return value_ == privacy ? "privacy" : "terms";
}

std::string_view Notice::title() const {
  return value_ == privacy ? message::privacyPolicy : message::termsOfUse;
}

std::vector<std::string> Notice::paragraphs(Services& services) const {
  const auto path = services.resource(std::string(rawValue()), "txt");
  if (!path) throw Issue(message::missingNotice(title()));
  const std::string whole = readWhole(*path);
  std::string_view text(whole);
  if (!isUtf8(text)) throwErrno(EILSEQ);
  // A byte order mark is no part of the text.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  text = trimmed(text);

  std::vector<std::string> pieces;
  for (;;) {
    const auto split = text.find("\n\n");
    pieces.emplace_back(text.substr(0, split));
    if (split == std::string_view::npos) return pieces;
    text.remove_prefix(split + 2);
  }
}

std::optional<std::string_view> sectionHeading(std::string_view paragraph) {
  if (!paragraph.starts_with("## ")) return std::nullopt;
  return paragraph.substr(3);
}

} // namespace tallowmere

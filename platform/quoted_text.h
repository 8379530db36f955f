#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallowmere {

// Any bytes as one line of text in double quotes, so that a file of such lines reads back
// exactly: the backslash, the quote and every control byte escaped (\\ \" \n \t \r, else
// \xHH), other bytes as they are.
std::string quotedText(std::string_view text);

// The bytes of a quoted text again; none when the text is not one: no quotes around it, a
// raw control byte, an unknown or short escape, anything after the closing quote.
std::optional<std::string> unquotedText(std::string_view text);

} // namespace tallowmere

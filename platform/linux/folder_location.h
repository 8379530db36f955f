#pragma once

#include "platform/url.h"

#include <optional>
#include <string_view>

namespace tallowmere {

// The local folder that a file manager's location text names: an absolute path, a "file:" URL
// of this machine, or "~" and "~/…" under `home`. None for other schemes ("trash:///"), for
// relative or empty text, and for text that holds a NUL or a line break (half-typed or pasted
// text is not a location).
std::optional<Url> folderFromLocation(std::string_view text, std::string_view home);

// The location of the item that a view shows under this name in `folder`; none when the name
// could not be one file's name ("", ".", "..", a slash, a NUL).
std::optional<Url> itemLocation(const Url& folder, std::string_view name);

} // namespace tallowmere

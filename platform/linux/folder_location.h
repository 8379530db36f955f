#pragma once

#include "platform/url.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

// The local folder that a file manager's location text names: an absolute path, a "file:" URL
// of this machine (read as a dragged address is), or "~" and "~/…" under `home`. None for other
// schemes ("trash:///"), for relative or empty text, and for text that holds a NUL or a line
// break (half-typed or pasted text is not a location).
std::optional<Url> folderFromLocation(std::string_view text, std::string_view home);

// Whether an entry's text is a location at all, local or not: a path, "~" or a URL; a search
// field's words are not.
bool namesLocation(std::string_view text);

// The folder that a window shows of those its file manager lists for it, one for each of its
// tabs in the order of the tabs: the only one, else the only one named as the window's title
// (the folder of the tab in front); none when that does not tell them apart.
std::optional<Url> shownFolder(const std::vector<std::string>& locations, std::string_view title);

// The location of the item that a view shows under this name in `folder`; none when the name
// could not be one file's name ("", ".", "..", a slash, a NUL).
std::optional<Url> itemLocation(const Url& folder, std::string_view name);

} // namespace tallowmere

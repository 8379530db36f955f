#pragma once

#include <string>

namespace tallowmere::bench {

// The fresh folder, under $TMPDIR or /tmp, that holds every fixture: made on first use and
// removed with all it holds when the program ends. Its path is canonical, as the engine's
// root checks require.
const std::string& scratchFolder();

} // namespace tallowmere::bench

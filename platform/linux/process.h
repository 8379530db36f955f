#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// Runs the program at this absolute path with these arguments through posix_spawn (no shell,
// no search of PATH), with no blocked signals and SIGPIPE at its default, and waits for it to
// end. Its exit status; none when it could not be started or did not exit by itself.
std::optional<int> runTool(const std::string& tool, const std::vector<std::string>& arguments);

// Starts the program at this absolute path with these arguments (no shell, no search of PATH)
// and returns without waiting for it, which goes on after this process and leaves no child
// behind; false when it could not be started.
bool startTool(const std::string& tool, const std::vector<std::string>& arguments);

// The path of the running executable (/proc/self/exe); empty when it cannot be read.
std::string runningExecutable();

// The program's resource file "{name}.{extension}", looked for in its resources folder:
// "resources" beside the executable at `program`, else "../share/tallowmere" from the
// executable's folder, as installed. None when the first folder found lacks it, or there is
// none.
std::optional<std::string> resourceBeside(const std::string& program, const std::string& name,
                                          const std::string& extension);

} // namespace tallowmere

#include "platform/linux/process.h"

#include "platform/linux/glib_ptr.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

extern char** environ;

namespace tallowmere {
namespace {

bool isFolder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::optional<int> runTool(const std::string& tool, const std::vector<std::string>& arguments) {
  if (!tool.starts_with('/')) return std::nullopt;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(tool.c_str()));
  for (const auto& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The tool starts with no blocked signals and SIGPIPE at its default, whatever this
  // process does with them.
  posix_spawnattr_t attributes;
  if (::posix_spawnattr_init(&attributes) != 0) return std::nullopt;
  sigset_t none;
  sigset_t defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int started = ::posix_spawn(&pid, tool.c_str(), nullptr, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  if (started != 0) return std::nullopt;

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

bool startTool(const std::string& tool, const std::vector<std::string>& arguments) {
  if (!tool.starts_with('/')) return false;
  std::vector<gchar*> argv;
  argv.push_back(const_cast<gchar*>(tool.c_str()));
  for (const auto& argument : arguments)
    argv.push_back(const_cast<gchar*>(argument.c_str()));
  argv.push_back(nullptr);
  // Without G_SPAWN_DO_NOT_REAP_CHILD, GLib starts it through an intermediate child that it
  // reaps itself, so the program is nobody's child here.
  GlibPtr<GError> error;
  return g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr,
                       nullptr, out(error));
}

std::string runningExecutable() {
  std::string path(PATH_MAX, '\0');
  const auto length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0) return "";
  path.resize(static_cast<std::size_t>(length));
  return path;
}

std::optional<std::string> resourceBeside(const std::string& program, const std::string& name,
                                          const std::string& extension) {
  if (!program.starts_with('/')) return std::nullopt;
  const std::string beside = program.substr(0, program.rfind('/'));
  for (const auto& folder : {beside + "/resources", beside + "/../share/tallowmere"}) {
    if (!isFolder(folder)) continue;
    // The first resources folder found is the program's; a file missing from it is missing.
    const std::string path = folder + "/" + name + "." + extension;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return path;
  }
  return std::nullopt;
}

} // namespace tallowmere

#include "platform/linux/linux_services.h"

#include "platform/posix/file_contents.h"
#include "platform/posix/file_descriptor.h"

#include <gio/gio.h>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string_view>
#include <system_error>

extern char** environ;

namespace tallowmere {
namespace {

std::optional<std::string> processVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The name that user-dirs.dirs gives the folder, between "XDG_" and "_DIR".
std::string_view xdgName(UserFolder folder) {
  switch (folder) {
  case UserFolder::desktop:
    return "DESKTOP";
  case UserFolder::documents:
    return "DOCUMENTS";
  case UserFolder::downloads:
    return "DOWNLOAD";
  }
  return "";
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// The value of one shell assignment as xdg-user-dirs-update writes them: a double-quoted or
// bare word in which $HOME and ${HOME} are expanded and a backslash escapes as the shell's
// does. None when the value needs more of the shell than that, or is not absolute.
std::optional<std::string> assignedPath(std::string_view value,
                                        const std::optional<std::string>& home) {
  const bool quoted = value.starts_with('"');
  if (quoted) value.remove_prefix(1);
  std::string path;
  bool closed = !quoted;
  std::size_t i = 0;
  for (; i < value.size(); ++i) {
    const char c = value[i];
    if (quoted && c == '"') {
      closed = true;
      ++i;
      break;
    }
    if (!quoted && (c == ' ' || c == '\t' || c == '#')) break;
    if (c == '\\' && i + 1 < value.size() &&
        (!quoted || std::string_view("$`\"\\").find(value[i + 1]) != std::string_view::npos)) {
      path += value[++i];
    } else if (c == '$') {
      const std::string_view rest = value.substr(i + 1);
      const std::size_t length = rest.starts_with("HOME")     ? 4
                                 : rest.starts_with("{HOME}") ? 6
                                                              : std::string_view::npos;
      if (length == std::string_view::npos || !home) return std::nullopt;
      path += *home;
      i += length;
    } else if (c == '\'' || c == '`') {
      return std::nullopt;
    } else {
      path += c;
    }
  }
  if (!closed) return std::nullopt;
  const std::string_view after = value.substr(i);
  const auto trailing = after.find_first_not_of(" \t");
  if (trailing != std::string_view::npos && after[trailing] != '#') return std::nullopt;
  if (!path.starts_with('/')) return std::nullopt;
  return withoutTrailingSlashes(std::move(path));
}

// Configuration files are read on the main thread before the tray icon shows: anything larger
// is not one of ours.
constexpr std::size_t configurationLimit = 64 * 1024;

// The whole text of a small regular file; none when it is absent. A file that cannot be read,
// or a FIFO, a device or anything over the limit in its place, counts as absent too, and the
// first such refusal is told on standard error.
std::optional<std::string> smallFile(const std::string& path, std::atomic<bool>& told) {
  const auto refuse = [&](const char* why) -> std::optional<std::string> {
    if (!told.exchange(true))
      std::fprintf(stderr, "tallowmere: %s is ignored: %s\n", path.c_str(), why);
    return std::nullopt;
  };
  // Not blocking, so that a FIFO's open returns for fstat to refuse it.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    return refuse(std::strerror(errno));
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return refuse(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return refuse("not a regular file");
  if (status.st_size < 0 || static_cast<std::size_t>(status.st_size) > configurationLimit)
    return refuse("larger than 64 KiB");
  std::string text;
  try {
    // The file may grow while it is read: one byte beyond the limit tells.
    text = readUpTo(file.get(), configurationLimit + 1);
  } catch (const std::system_error& error) {
    return refuse(error.code().message().c_str());
  }
  if (text.size() > configurationLimit) return refuse("larger than 64 KiB");
  return text;
}

// The folder that the text assigns to XDG_{name}_DIR, the last assignment winning as when
// the shell reads it; none when it does not set it or sets it to nothing usable.
std::optional<std::string> configuredFolder(const std::string& text, std::string_view name,
                                            const std::optional<std::string>& home) {
  std::istringstream in(text);
  const std::string key = "XDG_" + std::string(name) + "_DIR=";
  std::optional<std::string> found;
  for (std::string line; std::getline(in, line);) {
    std::string_view view(line);
    view.remove_prefix(std::min(view.find_first_not_of(" \t"), view.size()));
    if (!view.starts_with(key)) continue;
    found = assignedPath(view.substr(key.size()), home);
  }
  return found;
}

std::system_error platformError(const std::string& what) {
  return std::system_error(errno, std::generic_category(), what);
}

// GLib's shared session connection raises SIGTERM when the bus goes away, as it does at logout,
// and that would cut short whatever the program is doing then. GSettings reads through dconf,
// which takes that connection on its own thread, and reading the user's dconf database any other
// way would mean parsing its files; so the connection is taken here first, told to stay, and
// held for good, as GLib keeps it only while someone holds it.
void holdSessionBusWithoutExitOnClose() {
  static std::mutex mutex;
  static GDBusConnection* held = nullptr;
  const std::lock_guard lock(mutex);
  if (held != nullptr && !g_dbus_connection_is_closed(held)) return;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return;
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  if (held != nullptr) g_object_unref(held);
  held = bus;
}

bool isFolder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

LinuxServices::LinuxServices() : LinuxServices(processVariable, "") {}

LinuxServices::LinuxServices(Environment environment, std::string executable)
    : environment_(std::move(environment)), executable_(std::move(executable)) {}

std::optional<std::string> LinuxServices::variable(const std::string& name) const {
  auto value = environment_ ? environment_(name) : std::nullopt;
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::optional<std::string> LinuxServices::home() const {
  if (auto value = variable("HOME"); value && value->starts_with('/'))
    return withoutTrailingSlashes(std::move(*value));
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 ||
      result == nullptr || result->pw_dir == nullptr || result->pw_dir[0] != '/')
    return std::nullopt;
  return withoutTrailingSlashes(result->pw_dir);
}

std::optional<std::string> LinuxServices::userFolder(UserFolder folder) {
  const auto homeFolder = home();
  auto configHome = variable("XDG_CONFIG_HOME");
  if (configHome && !configHome->starts_with('/')) configHome.reset();
  if (!configHome && homeFolder) configHome = *homeFolder + "/.config";
  const auto name = xdgName(folder);
  if (configHome) {
    const auto text = smallFile(*configHome + "/user-dirs.dirs", userDirsRefused_);
    if (auto path = text ? configuredFolder(*text, name, homeFolder) : std::nullopt) return path;
  }
  if (!homeFolder) return std::nullopt;
  return folder == UserFolder::desktop ? *homeFolder + "/Desktop" : *homeFolder;
}

bool LinuxServices::readable(const std::string& folder) {
  DIR* stream = ::opendir(folder.c_str());
  if (stream == nullptr) return false;
  errno = 0;
  const bool read = ::readdir(stream) != nullptr || errno == 0;
  ::closedir(stream);
  return read;
}

std::optional<int> LinuxServices::run(const std::string& tool,
                                      const std::vector<std::string>& arguments) {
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

bool LinuxServices::open(const std::string& address) {
  holdSessionBusWithoutExitOnClose(); // the launch may activate the handler through it
  GError* error = nullptr;
  const bool opened = g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error);
  if (error != nullptr) g_error_free(error);
  return opened;
}

std::string LinuxServices::executable() const {
  if (!executable_.empty()) return executable_;
  std::string path(PATH_MAX, '\0');
  const auto length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0) return "";
  path.resize(static_cast<std::size_t>(length));
  return path;
}

std::optional<std::string> LinuxServices::resource(const std::string& name,
                                                   const std::string& extension) {
  const std::string program = executable();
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

void LinuxServices::alert(const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

std::optional<std::string> LinuxServices::settingsFile() const {
  std::string config;
  if (const auto set = variable("XDG_CONFIG_HOME"); set && !set->empty() && set->front() == '/') {
    config = *set;
  } else if (const auto homeFolder = home()) {
    config = *homeFolder + "/.config";
  } else {
    return std::nullopt;
  }
  return config + "/tallowmere/settings";
}

std::map<std::string, bool> LinuxServices::readDefaults() const {
  std::map<std::string, bool> values;
  if (const auto file = settingsFile()) {
    std::istringstream in(smallFile(*file, settingsRefused_).value_or(""));
    std::string line;
    while (std::getline(in, line)) {
      const auto equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string value = line.substr(equals + 1);
      if (value == "true" || value == "false") values[line.substr(0, equals)] = value == "true";
    }
  }
  // What could not be stored still holds for this run.
  for (const auto& [key, value] : unsaved_) {
    if (value)
      values[key] = *value;
    else
      values.erase(key);
  }
  return values;
}

void LinuxServices::writeDefaults(const std::map<std::string, bool>& values) const {
  const auto file = settingsFile();
  if (!file) throw std::system_error(ENOENT, std::generic_category(), "no home folder");
  const std::string folder = file->substr(0, file->rfind('/'));
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) throw std::system_error(made, folder);
  std::string text;
  for (const auto& [key, value] : values)
    text += key + '=' + (value ? "true" : "false") + '\n';

  // Written whole beside the old file, made durable and renamed over it, so that neither a
  // crash nor a power cut ever leaves half of it.
  std::string temporary = *file + ".XXXXXX";
  {
    const FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!out) throw platformError(folder);
    try {
      writeAll(out.get(), text);
      if (::fsync(out.get()) != 0) throw platformError(temporary);
    } catch (...) {
      ::unlink(temporary.c_str());
      throw;
    }
  }
  if (::rename(temporary.c_str(), file->c_str()) != 0) {
    const auto error = platformError(*file);
    ::unlink(temporary.c_str());
    throw error;
  }
  // The rename lasts once the folder's entry is on the disk too.
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
}

bool LinuxServices::boolDefault(const std::string& key) {
  const auto values = readDefaults();
  const auto found = values.find(key);
  return found != values.end() && found->second;
}

void LinuxServices::store(const std::string& key, std::optional<bool> value) {
  unsaved_[key] = value;
  writeDefaults(readDefaults());
  unsaved_.clear();
}

void LinuxServices::setBoolDefault(const std::string& key, bool value) {
  // A key with a line break or "=" could not be read back as itself.
  if (key.find_first_of("=\n") != std::string::npos)
    throw std::system_error(EINVAL, std::generic_category(), key);
  store(key, value);
}

void LinuxServices::removeDefault(const std::string& key) {
  if (!readDefaults().contains(key)) return;
  store(key, std::nullopt);
}

std::optional<bool> LinuxServices::readOnlyVolume(const std::string& path) {
  struct statvfs volume {};
  if (::statvfs(path.c_str(), &volume) != 0) return std::nullopt;
  return (volume.f_flag & ST_RDONLY) != 0;
}

void LinuxServices::terminate() {
  std::exit(0);
}

bool LinuxServices::reveal(const std::vector<std::string>& paths) {
  if (paths.empty()) return false;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus != nullptr) {
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (const auto& path : paths) {
      gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
      if (uri != nullptr) g_variant_builder_add(&uris, "s", uri);
      g_free(uri);
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    g_object_unref(bus);
    if (reply != nullptr) {
      g_variant_unref(reply);
      return true;
    }
  }
  if (error != nullptr) g_error_free(error);
  const std::string& first = paths.front();
  const auto slash = first.rfind('/');
  const std::string folder = slash == 0 ? "/" : first.substr(0, slash);
  gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
  if (uri == nullptr) return false;
  const bool opened = open(uri);
  g_free(uri);
  return opened;
}

std::string LinuxServices::fullUserName() {
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 ||
      result == nullptr || result->pw_gecos == nullptr)
    return "";
  const std::string_view gecos(result->pw_gecos);
  return std::string(gecos.substr(0, gecos.find(',')));
}

bool LinuxServices::reduceMotion() {
  static constexpr const char* schema = "org.gnome.desktop.interface";
  static constexpr const char* key = "enable-animations";
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return false;
  // Asking GSettings for a schema or key it does not have aborts the process.
  GSettingsSchema* found = g_settings_schema_source_lookup(source, schema, TRUE);
  if (found == nullptr) return false;
  const bool known = g_settings_schema_has_key(found, key);
  g_settings_schema_unref(found);
  if (!known) return false;
  holdSessionBusWithoutExitOnClose();
  GSettings* settings = g_settings_new(schema);
  const bool animations = g_settings_get_boolean(settings, key);
  g_object_unref(settings);
  return !animations;
}

std::string LinuxServices::temporaryFolder() {
  if (const auto set = variable("TMPDIR"); set && !set->empty() && set->front() == '/') return *set;
  return "/tmp";
}

} // namespace tallowmere

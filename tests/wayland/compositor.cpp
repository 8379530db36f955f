#include "tests/wayland/compositor.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tallowmere::testing {
namespace {

namespace fs = std::filesystem;

constexpr int startTimeoutMs = 30000;
constexpr const char* socketName = "wayland-tallowmere";

std::string onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  for (const char* folder : {"/usr/sbin", "/usr/bin"}) {
    const std::string candidate = std::string(folder) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A script that the compositor starts once it can take clients: it writes the environment that
// the compositor gives its clients, and stays, so that the session does too. Its path.
std::string announcer(const std::string& folder, const std::string& file) {
  const std::string script = folder + "/announce";
  std::ofstream(script) << "#!/bin/sh\n"
                        << "echo $$ > " << file << ".pid\n"
                        << "printf 'DISPLAY=%s\\nXAUTHORITY=%s\\nDBUS_SESSION_BUS_ADDRESS=%s\\n' "
                        << "\"$DISPLAY\" \"$XAUTHORITY\" \"$DBUS_SESSION_BUS_ADDRESS\" > " << file
                        << ".part\n"
                        << "mv " << file << ".part " << file << "\n"
                        << "exec sleep 100000\n";
  ::chmod(script.c_str(), 0755);
  return script;
}

} // namespace

const char* name(CompositorKind kind) {
  switch (kind) {
  case CompositorKind::sway:
    return "sway";
  case CompositorKind::kwin:
    return "kwin_wayland";
  case CompositorKind::mutter:
    return "mutter";
  }
  return "";
}

std::unique_ptr<Compositor> Compositor::start(CompositorKind kind, const std::string& folder,
                                              std::string& whyNot) {
  const std::string program = onPath(name(kind));
  if (program.empty()) {
    whyNot = std::string(name(kind)) + " is not installed";
    return nullptr;
  }
  if (kind == CompositorKind::sway && ::geteuid() == 0) {
    whyNot = "sway refuses to run as root";
    return nullptr;
  }
  std::unique_ptr<Compositor> session(new Compositor());
  session->kind_ = kind;
  session->runtime_ = folder + "/runtime";
  session->log_ = folder + "/" + name(kind) + ".log";
  fs::create_directories(session->runtime_);
  ::chmod(session->runtime_.c_str(), 0700);
  const std::string announced = folder + "/announced";
  session->announced_ = announced;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);

  std::vector<std::string> argv;
  std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + session->runtime_};
  switch (kind) {
  case CompositorKind::sway: {
    const std::string config = folder + "/sway.config";
    std::ofstream(config) << "output * resolution " << size << " position 0 0\n"
                          << "xwayland enable\n"
                          << "default_border none\n"
                          << "exec " << announcer(folder, announced) << "\n";
    argv = {onPath("dbus-run-session"), "--", program, "-c", config};
    environment.insert(environment.end(), {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                                           "WLR_RENDERER=pixman"});
    break;
  }
  case CompositorKind::kwin: {
    // Its file capability may be refused here; a copy carries none.
    const std::string copy = folder + "/bin/kwin_wayland";
    fs::create_directories(folder + "/bin");
    std::error_code error;
    fs::copy_file(program, copy, error);
    if (error) {
      whyNot = "kwin_wayland cannot be copied: " + error.message();
      return nullptr;
    }
    argv = {onPath("dbus-run-session"),
            "--",
            copy,
            "--virtual",
            "--xwayland",
            "--socket",
            socketName,
            "--width",
            std::to_string(width),
            "--height",
            std::to_string(height),
            announcer(folder, announced)};
    environment.insert(environment.end(),
                       {"KWIN_WAYLAND_NO_PERMISSION_CHECKS=1",
                        "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1", "QT_QPA_PLATFORM=wayland"});
    break;
  }
  case CompositorKind::mutter:
    argv = {onPath("dbus-run-session"),
            "--",
            program,
            "--headless",
            "--wayland",
            "--wayland-display",
            socketName,
            "--virtual-monitor",
            size,
            "--",
            announcer(folder, announced)};
    break;
  }
  if (argv.front().empty()) {
    whyNot = "dbus-run-session is not installed";
    return nullptr;
  }
  session->process_ = Process::start(argv, environment, session->log_);
  if (!session->process_) {
    whyNot = std::string(name(kind)) + " cannot be started";
    return nullptr;
  }
  const bool came = waitUntil([&] { return fs::exists(announced) || session->process_->ended(); },
                              startTimeoutMs);
  if (!came || !fs::exists(announced)) {
    whyNot = std::string(name(kind)) + (came ? " ended at start" : " did not start in time") +
             "; its log:\n" + readAll(session->log_);
    return nullptr;
  }
  std::string display = socketName;
  if (kind == CompositorKind::sway) {
    // sway names its socket itself.
    display.clear();
    for (const auto& entry : fs::directory_iterator(session->runtime_)) {
      const std::string file = entry.path().filename();
      if (file.rfind("wayland-", 0) == 0 && file.find('.') == std::string::npos) display = file;
    }
  }
  session->environment_ = {"XDG_RUNTIME_DIR=" + session->runtime_, "WAYLAND_DISPLAY=" + display,
                           "XDG_SESSION_TYPE=wayland", "DISPLAY"};
  std::istringstream lines(readAll(announced));
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos || equals + 1 == line.size()) continue;
    session->environment_.push_back(line);
    if (line.rfind("DISPLAY=", 0) == 0) session->xDisplay_ = line.substr(equals + 1);
  }
  return session;
}

Compositor::~Compositor() {
  // The compositor may have started it in a session of its own, out of the group's reach.
  const std::string pid = readAll(announced_ + ".pid");
  const long number = std::strtol(pid.c_str(), nullptr, 10);
  if (number > 0) ::kill(static_cast<pid_t>(number), SIGTERM);
}

std::vector<std::string> Compositor::pointerArguments() const {
  switch (kind_) {
  case CompositorKind::sway:
    return {"wlr", std::to_string(width), std::to_string(height)};
  case CompositorKind::kwin:
    return {"kde"};
  case CompositorKind::mutter:
    return {"mutter"};
  }
  return {};
}

} // namespace tallowmere::testing

#pragma once

#include "tests/wayland/process.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tallowmere::testing {

enum class CompositorKind { sway, kwin, mutter };

// A Wayland compositor started headless for one test, with one 1280x800 screen, in a runtime
// folder of its own; stopped, with all it started, at the end.
class Compositor {
public:
  static constexpr int width = 1280;
  static constexpr int height = 800;

  // Null with the reason when it cannot start here. `folder` is the test's own, for the
  // runtime folder and the logs.
  static std::unique_ptr<Compositor> start(CompositorKind kind, const std::string& folder,
                                           std::string& whyNot);
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;
  ~Compositor();

  CompositorKind kind() const { return kind_; }
  // The entries a client of this session needs in its environment.
  const std::vector<std::string>& environment() const { return environment_; }
  // The X display of its Xwayland; empty when it has none.
  const std::string& xDisplay() const { return xDisplay_; }
  // The pointer tool's arguments after its path.
  std::vector<std::string> pointerArguments() const;
  const std::string& log() const { return log_; }

private:
  Compositor() = default;
  CompositorKind kind_ = CompositorKind::sway;
  std::string runtime_;
  std::string log_;
  std::string announced_; // the file that the session's first client writes
  std::vector<std::string> environment_;
  std::string xDisplay_;
  std::unique_ptr<Process> process_;
};

const char* name(CompositorKind kind);
// How a test names its compositor in its listing.
inline void PrintTo(CompositorKind kind, std::ostream* out) {
  *out << name(kind);
}

} // namespace tallowmere::testing

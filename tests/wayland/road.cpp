#include "tests/wayland/road.h"

#include <fstream>
#include <sstream>

namespace tallowmere::testing {
namespace {

constexpr int stepTimeoutMs = 5000;

bool startsWith(const std::string& line, const std::string& start) {
  return line.rfind(start, 0) == 0;
}

} // namespace

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WaylandRoad::SetUp() {
  std::string whyNot;
  compositor_ = Compositor::start(GetParam(), folder_.path(), whyNot);
  if (!compositor_) GTEST_SKIP() << whyNot;

  std::vector<std::string> tool{TALLOWMERE_POINTER_TOOL};
  for (auto& argument : compositor_->pointerArguments())
    tool.push_back(argument);
  pointer_ = Process::start(tool, clientEnvironment(), path("pointer.log"));
  ASSERT_TRUE(pointer_);
  std::string said;
  ASSERT_TRUE(pointer_->waitForLine([](const auto&) { return true; }, stepTimeoutMs, &said));
  ASSERT_EQ(said, "ready") << logs();

  makeFolders(path("home"));
  item_ = path("home/Report.txt");
  writeFile(item_, "the quarter's figures");
  auto environment = clientEnvironment();
  environment.push_back("GDK_BACKEND=wayland");
  source_ = Process::start({TALLOWMERE_WAYLAND_DRAG_SOURCE, "file://" + item_}, environment,
                           path("drag_source.log"));
  ASSERT_TRUE(source_);
  // Maximized, it lies under any point of the screen's left half.
  ASSERT_TRUE(source_->waitForLine(
      [](const std::string& line) {
        int width = 0, height = 0;
        return std::sscanf(line.c_str(), "ready %dx%d", &width, &height) == 2 &&
               width >= Compositor::width * 3 / 4;
      },
      20000))
      << logs();
}

void WaylandRoad::TearDown() {
  source_.reset();
  pointer_.reset();
  compositor_.reset();
}

std::vector<std::string> WaylandRoad::clientEnvironment() const {
  return compositor_ ? compositor_->environment() : std::vector<std::string>{};
}

void WaylandRoad::moveTo(int x, int y) {
  pointer_->send("move " + std::to_string(x) + " " + std::to_string(y));
  ASSERT_TRUE(pointer_->waitForLine([](const auto& line) { return line == "ok"; }, stepTimeoutMs))
      << logs();
  x_ = x;
  y_ = y;
}

bool WaylandRoad::glide(int x, int y, int step, const std::function<bool()>& arrived) {
  const int dx = x - x_;
  const int dy = y - y_;
  const int steps = std::max(1, std::max(std::abs(dx), std::abs(dy)) / step);
  const int fromX = x_;
  const int fromY = y_;
  for (int i = 1; i <= steps; ++i) {
    moveTo(fromX + dx * i / steps, fromY + dy * i / steps);
    if (HasFatalFailure()) return false;
    if (arrived && arrived()) return true;
  }
  return false;
}

void WaylandRoad::glideTo(int x, int y, int step) {
  glide(x, y, step, {});
}

bool WaylandRoad::glideUntilSourceSays(int x, int y, const std::string& start, int step) {
  // The source may be slower than the compositor: each step gives it a moment to tell.
  if (glide(x, y, step, [&] { return static_cast<bool>(sourceSays(start, 50)); })) return true;
  if (HasFatalFailure()) return false;
  return static_cast<bool>(sourceSays(start, 2000));
}

void WaylandRoad::startDrag() {
  // Its size comes before the compositor shows it: a press before the pointer is over it
  // would go to nothing.
  bool over = false;
  for (int i = 0; i < 200 && !over; ++i) {
    moveTo(200 + i % 2 * 8, 400);
    if (HasFatalFailure()) return;
    over = static_cast<bool>(sourceSays("pointer", 50));
  }
  ASSERT_TRUE(over) << "the pointer never came over the source\n" << logs();
  press();
  ASSERT_TRUE(glideUntilSourceSays(400, 420, "begin")) << "the drag did not begin\n" << logs();
  // A release before the compositor took the drag would end it at once.
  ASSERT_TRUE(glideUntilSourceSays(500, 440, "over")) << "the compositor took no drag\n" << logs();
}

void WaylandRoad::press() {
  pointer_->send("down");
  ASSERT_TRUE(pointer_->waitForLine([](const auto& line) { return line == "ok"; }, stepTimeoutMs))
      << logs();
}

void WaylandRoad::release() {
  pointer_->send("up");
  ASSERT_TRUE(pointer_->waitForLine([](const auto& line) { return line == "ok"; }, stepTimeoutMs))
      << logs();
}

std::optional<std::string> WaylandRoad::sourceSays(const std::string& start, int timeoutMs) {
  std::string line;
  if (!source_->waitForLine([&](const std::string& each) { return startsWith(each, start); },
                            timeoutMs, &line))
    return std::nullopt;
  return line;
}

std::string WaylandRoad::logs() const {
  std::string text;
  for (const char* name : {"sway.log", "kwin_wayland.log", "mutter.log", "pointer.log",
                           "drag_source.log", "program.log", "screenshot.log"}) {
    const std::string log = readText(path(name));
    if (log.empty()) continue;
    // The end of each says most.
    text += std::string("--- ") + name + "\n" +
            (log.size() > 4000 ? log.substr(log.size() - 4000) : log) + "\n";
  }
  if (pointer_) text += "--- pointer output\n" + pointer_->output();
  if (source_) text += "--- drag source output\n" + source_->output();
  return text;
}

} // namespace tallowmere::testing

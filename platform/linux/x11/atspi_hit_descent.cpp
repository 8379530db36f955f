#include "platform/linux/x11/atspi_hit_descent.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace tallowmere::atspi {
namespace {

// AtspiStateType and AtspiCoordType values, fixed by the protocol.
constexpr unsigned showingState = 25;
constexpr unsigned visibleState = 30;
constexpr std::uint32_t screenCoordinates = 0;
constexpr std::uint32_t windowCoordinates = 1;

constexpr int descentLimit = 48;
constexpr std::int32_t innerScanLimit = 8;
constexpr std::size_t scanCandidates = 3;

// GTK 4 places its elements only in window coordinates.
bool windowPlaced(const Call& c, const Ref& app) {
  const Variant toolkit = property(c, app, "org.a11y.atspi.Application", "ToolkitName");
  const Variant version = property(c, app, "org.a11y.atspi.Application", "Version");
  if (!toolkit || !version || !g_variant_is_of_type(toolkit.get(), G_VARIANT_TYPE_STRING) ||
      !g_variant_is_of_type(version.get(), G_VARIANT_TYPE_STRING))
    return false;
  const std::string_view name = g_variant_get_string(toolkit.get(), nullptr);
  const std::string_view number = g_variant_get_string(version.get(), nullptr);
  return name == "GTK" && number.starts_with("4");
}

// The application's frame that stands for the X window: the one placed and sized as it is.
std::optional<std::pair<Ref, Box>> frameOf(const Call& c, const Ref& app, const XWindow& window,
                                           std::uint32_t coordinates) {
  std::optional<std::pair<Ref, Box>> best;
  long bestScore = LONG_MAX;
  for (const auto& frame : children(c, app, scanLimit)) {
    if (!has(states(c, frame), showingState)) continue;
    const auto box = extents(c, frame, coordinates);
    if (!box) continue;
    long score = std::labs(box->width - window.width) + std::labs(box->height - window.height);
    if (coordinates == screenCoordinates)
      score += std::labs(box->x - window.x) + std::labs(box->y - window.y);
    if (!window.title.empty() && name(c, frame) != window.title) score += 100000;
    if (score < bestScore) {
      bestScore = score;
      best = std::pair{frame, *box};
    }
  }
  return best;
}

// Shown on the screen: GTK 4 marks only its windows as showing, and their parts as visible.
bool shown(const Call& c, const Ref& ref, bool windowPlaced) {
  const std::uint64_t bits = states(c, ref);
  return has(bits, showingState) || (windowPlaced && has(bits, visibleState));
}

// The children, or children of an unplaced child, shown at the point; a few at most.
std::vector<Ref> scan(const Call& c, const Ref& ref, int x, int y, std::uint32_t coordinates,
                      bool windowPlaced) {
  std::vector<Ref> found;
  const auto take = [&](const Ref& candidate, const std::optional<Box>& box) {
    if (box && box->contains(x, y) && shown(c, candidate, windowPlaced)) found.push_back(candidate);
    return found.size() == scanCandidates;
  };
  for (const auto& child : children(c, ref, scanLimit)) {
    if (c.expired()) break;
    // A page of a stack (GTK 4) has no place of its own; a notebook's (GTK 2 and 3) an
    // empty one.
    const auto box = extents(c, child, coordinates);
    if (box && box->placed()) {
      if (take(child, box)) break;
      continue;
    }
    for (const auto& inner : children(c, child, innerScanLimit))
      if (take(inner, extents(c, inner, coordinates))) return found;
  }
  return found;
}

struct Reached {
  Ref ref;
  int depth = 0;
};

// The toolkit's hit tests of the last descent, answered ahead for this point: what each
// element asked gives, while the descent goes the same way.
struct Ahead {
  std::map<Ref, std::optional<Ref>> answers;
  std::vector<Ref> asked; // this descent's, for the next one
};

// The deepest element that the toolkit's own hit test, or the scan where it stops, reaches.
// A stack's hidden pages may keep their old places (GTK 4), so every candidate of a scan is
// followed and the one that leads deepest wins.
Reached deepest(const Call& c, const Ref& from, int depth, int x, int y, std::uint32_t coordinates,
                bool windowPlaced, std::set<std::string>& seen, Ahead& ahead) {
  if (depth >= descentLimit || c.expired()) return {from, depth};
  std::optional<Ref> next;
  if (const auto known = ahead.answers.find(from); known != ahead.answers.end()) {
    next = known->second;
    ahead.answers.erase(known);
  } else {
    next = atPoint(c, from, x, y, coordinates);
  }
  if (!c.expired()) ahead.asked.push_back(from);
  if (next && next->bus == from.bus && !seen.contains(next->path)) {
    seen.insert(next->path);
    return deepest(c, *next, depth + 1, x, y, coordinates, windowPlaced, seen, ahead);
  }
  Reached best{from, depth};
  for (const auto& candidate : scan(c, from, x, y, coordinates, windowPlaced)) {
    if (!seen.insert(candidate.path).second) continue;
    Reached reached =
        deepest(c, candidate, depth + 1, x, y, coordinates, windowPlaced, seen, ahead);
    if (reached.depth > best.depth) best = std::move(reached);
  }
  return best;
}

} // namespace

std::optional<Ref> application(const Call& c, BusPids& pids, std::int32_t pid, bool& failed,
                               Learnt& learnt) {
  if (const auto known = learnt.applications.find(pid); known != learnt.applications.end())
    return known->second;
  const auto apps = children(c, Ref{registry, rootPath}, 4096);
  if (apps.empty()) {
    failed = true;
    return std::nullopt;
  }
  for (const auto& app : apps) {
    if (busPid(c, pids, app.bus) == pid) {
      Ref found{app.bus, rootPath};
      learnt.applications[pid] = found;
      return found;
    }
  }
  return std::nullopt;
}

std::optional<Descent> descend(const Call& c, const Ref& application, const XWindow& window, int px,
                               int py, Learnt& learnt) {
  constexpr std::size_t framesKept = 64;
  auto knownPlacement = learnt.windowPlaced.find(application.bus);
  if (knownPlacement == learnt.windowPlaced.end()) {
    const bool answer = windowPlaced(c, application);
    if (c.expired()) return std::nullopt; // unanswered is not "no"
    knownPlacement = learnt.windowPlaced.emplace(application.bus, answer).first;
  }
  const bool placed = knownPlacement->second;
  const std::uint32_t coordinates = placed ? windowCoordinates : screenCoordinates;
  const Learnt::Shape shape{window.client, window.x,     window.y,       window.width,
                            window.height, window.title, application.bus};
  auto known = learnt.frames.find(shape);
  const bool learntFrame = known != learnt.frames.end();
  if (!learntFrame) {
    const auto found = frameOf(c, application, window, coordinates);
    if (!found) {
      // Gone from the bus, or started again under the same process: asked anew next time.
      learnt.applications.erase(window.pid);
      return std::nullopt;
    }
    if (learnt.frames.size() >= framesKept) learnt.frames.clear();
    known = learnt.frames.emplace(shape, *found).first;
  }
  const auto [frame, box] = known->second;
  int ax = px, ay = py;
  if (placed) {
    // The window's own coordinates start inside the border that the toolkit draws around it
    // (its shadow, or a solid border without a compositor).
    const auto [left, top] =
        window.margin.value_or(std::pair{std::max(0, (window.width - box.width) / 2),
                                         std::max(0, (window.height - box.height) / 2)});
    ax = px - window.x - left;
    ay = py - window.y - top;
  }
  std::set<std::string> seen{frame.path};
  Ahead ahead;
  if (const auto chain = learnt.chains.find(frame); chain != learnt.chains.end()) {
    const auto answers = atPoints(c, chain->second, ax, ay, coordinates);
    for (std::size_t i = 0; i < answers.size(); ++i)
      ahead.answers.emplace(chain->second[i], answers[i]);
  }
  Reached reached = deepest(c, frame, 0, ax, ay, coordinates, placed, seen, ahead);
  constexpr std::size_t chainsKept = 64;
  if (!c.expired()) {
    if (learnt.chains.size() >= chainsKept) learnt.chains.clear();
    learnt.chains[frame] = std::move(ahead.asked);
  }
  // A learnt frame that answers nothing at all may be gone with its application: both are
  // looked for again.
  if (reached.depth == 0 && !c.expired() && learntFrame) {
    learnt.frames.erase(shape);
    learnt.chains.erase(frame);
    learnt.applications.erase(window.pid);
    return std::nullopt;
  }
  return Descent{frame, std::move(reached.ref)};
}

} // namespace tallowmere::atspi

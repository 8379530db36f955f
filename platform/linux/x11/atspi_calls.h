#pragma once

#include <gio/gio.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

// The calls of the accessibility bus (AT-SPI) that the element tree makes, each bounded by one
// request's time-out and deadline. libatspi is not used: its calls share one process-wide
// time-out and one unguarded connection, while each request here needs its element's own
// time-out and may come from any thread.
namespace tallowmere::atspi {

inline constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
inline constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
inline constexpr const char* registry = "org.a11y.atspi.Registry";

// Before the hit resolution sets its own; as long as an answer is still worth waiting for.
inline constexpr int defaultTimeoutMs = 2000;
// The most children of one element that a request reads.
inline constexpr std::int32_t scanLimit = 64;

struct Unref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, Unref>;

// An object on the accessibility bus.
struct Ref {
  std::string bus;
  std::string path;
  bool operator==(const Ref&) const = default;
  bool operator<(const Ref& other) const {
    return std::tie(bus, path) < std::tie(other.bus, other.path);
  }
};

// The object of a "(so)" pair; none for the null object.
std::optional<Ref> refFrom(GVariant* pair);

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  // Hidden widgets report INT_MIN and unplaced ones -1.
  bool placed() const { return width > 0 && height > 0 && x != INT_MIN && y != INT_MIN; }
  bool contains(int px, int py) const {
    return placed() && px >= x && py >= y && px - x < width && py - y < height;
  }
};

using Clock = std::chrono::steady_clock;

// The clock's time at a deadline in its seconds; none beyond what it can hold.
Clock::time_point until(double deadline);

// The bounds of one request, which every call of it keeps: each waits no longer than the
// time-out and than what the deadline leaves, and none is made once the deadline has passed.
struct Call {
  GDBusConnection* bus = nullptr; // the accessibility bus, once reached
  Clock::time_point deadline = Clock::time_point::max();
  int timeoutMs = defaultTimeoutMs;

  bool expired() const { return Clock::now() >= deadline; }
  // The reply of a method; null on any failure. Takes the parameters' floating reference.
  Variant invoke(GDBusConnection* connection, const std::string& destination,
                 const std::string& path, const char* interface, const char* method,
                 GVariant* parameters, const char* replyType) const;
  // The same of an object on the accessibility bus.
  Variant invoke(const Ref& ref, const char* interface, const char* method, GVariant* parameters,
                 const char* replyType) const;
};

// Told of each call made, its interface, method and seconds waited, on the calling thread; for
// measurements, none by default. Set before any request.
using CallObserver = void (*)(const char* interface, const char* method, double seconds);
void observeCalls(CallObserver observer);

// A property's value, unwrapped from its variant.
Variant property(const Call& c, const Ref& ref, const char* interface, const char* name);
// The role's protocol name (see atspiRoleName); empty for one that nothing here reads.
std::optional<std::string> atspiRole(const Call& c, const Ref& ref);
std::string name(const Call& c, const Ref& ref);
std::optional<Ref> parent(const Call& c, const Ref& ref);
// The first `limit` children at most.
std::vector<Ref> children(const Call& c, const Ref& ref, std::int32_t limit);
// AtspiStateType bits.
std::uint64_t states(const Call& c, const Ref& ref);
inline bool has(std::uint64_t states, unsigned state) {
  return (states >> state) & 1u;
}
std::optional<Box> extents(const Call& c, const Ref& ref, std::uint32_t coordinates);
std::optional<Ref> atPoint(const Call& c, const Ref& ref, int x, int y, std::uint32_t coordinates);
// The same of each element, asked all at once: one wait for all the replies, where one after
// the other waits for each. An entry is none where its call failed or gave the null object.
std::vector<std::optional<Ref>> atPoints(const Call& c, const std::vector<Ref>& refs, int x, int y,
                                         std::uint32_t coordinates);
std::optional<std::string> text(const Call& c, const Ref& ref);
// A method's reply of one integer.
std::optional<std::int32_t> integer(const Call& c, const Ref& ref, const char* interface,
                                    const char* method, GVariant* parameters);
std::optional<Ref> cellAt(const Call& c, const Ref& table, std::int32_t row, std::int32_t column);
// The targets of the element's relations of this AtspiRelationType.
std::vector<Ref> related(const Call& c, const Ref& ref, std::uint32_t relation);

// The bus daemon's word, which the process cannot forge.
std::optional<std::int32_t> ownerPid(const Call& c, GDBusConnection* connection,
                                     const std::string& name);
// The process of each name on the accessibility bus, as its daemon told it.
using BusPids = std::map<std::string, std::int32_t>;
std::optional<std::int32_t> busPid(const Call& c, BusPids& known, const std::string& name);

} // namespace tallowmere::atspi

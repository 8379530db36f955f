#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

namespace tallowmere::testing {

// A connection of the test's own to the message bus at this address; null when it cannot be
// made.
GDBusConnection* connectTo(const std::string& address);
// Whether the connection became the name's primary owner.
bool ownName(GDBusConnection* connection, const char* name);

// Objects served on a bus from a GLib loop on a thread of its own, so that the blocking calls
// of the code under test find them answering. `setUp` runs first on that thread, with the
// thread's context as its default, and registers what is served; the loop runs only when it
// returns true. `tearDown` runs on the thread after the loop.
class ServingThread {
public:
  ServingThread(std::function<bool()> setUp, std::function<void()> tearDown);
  ServingThread(const ServingThread&) = delete;
  ServingThread& operator=(const ServingThread&) = delete;
  // Quits the loop and waits for the thread.
  ~ServingThread();
  // Whether the loop serves.
  bool ok() const { return ok_; }

  struct Loop;

private:
  std::unique_ptr<Loop> loop_;
  bool ok_ = false;
};

} // namespace tallowmere::testing

#pragma once

#include "tests/x/x_session.h"

#include <memory>
#include <string>
#include <vector>

namespace tallowmere::testing {

// A session message bus of the test's own, stopped with it.
class PrivateBus {
public:
  enum class Services { none, activated };
  // In the folder; with `activated`, the bus starts the session services that are installed
  // (the accessibility bus among them) with the test's environment plus `environment`.
  explicit PrivateBus(const std::string& folder, Services services = Services::none,
                      const std::vector<std::string>& environment = {});
  // Empty when the bus could not start.
  const std::string& address() const { return address_; }

private:
  std::unique_ptr<Child> daemon_;
  std::string address_;
};

} // namespace tallowmere::testing

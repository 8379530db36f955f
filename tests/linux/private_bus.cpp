#include "tests/linux/private_bus.h"

#include "tests/x/x_session.h"

#include <filesystem>
#include <fstream>

namespace tallowmere::testing {

PrivateBus::PrivateBus(const std::string& folder, Services services,
                       const std::vector<std::string>& environment) {
  const auto daemon = which("dbus-daemon");
  if (!daemon) return;
  const std::string socket = folder + "/bus";
  const std::string config = folder + "/bus.conf";
  std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << socket
                        << "</listen>"
                        << (services == Services::activated ? "<standard_session_servicedirs/>"
                                                            : "")
                        << "<policy context=\"default\"><allow send_destination=\"*\"/>"
                           "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy>"
                           "</busconfig>\n";
  daemon_ = Child::spawn({*daemon, "--nofork", "--config-file=" + config}, environment);
  if (daemon_ && pollUntil([&] { return std::filesystem::exists(socket); }, 10000))
    address_ = "unix:path=" + socket;
}

} // namespace tallowmere::testing

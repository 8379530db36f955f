#include "platform/linux/bus_launch_channel.h"

#include "tests/linux/private_bus.h"
#include "tests/linux/x_test_session.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <system_error>

namespace tallowmere {
namespace {

using testing::PrivateBus;
using testing::Watches;

// A launch that serves on the bus, its requests heard while the test pumps its watches.
struct Serving {
  explicit Serving(const std::string& address) : channel(address, watches.hook()) {}

  // Sends from another launch, as that launch's own process would, while this one serves.
  std::optional<Answer> ask(BusLaunchChannel& later, Request request) {
    auto asked = std::async(std::launch::async, [&] { return later.send(request); });
    watches.waitUntil(
        [&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return asked.get();
  }

  Watches watches;
  BusLaunchChannel channel;
  std::vector<Request> heard;
};

TEST(BusLaunchChannel, TheFirstLaunchServesAndLaterOnesAreAnswered) {
  testing::TemporaryFolder folder;
  PrivateBus bus(folder.path());
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
  Serving first(bus.address());
  ASSERT_TRUE(first.channel.claim());
  EXPECT_TRUE(first.channel.claim()) << "its own already";
  first.channel.serve([&](Request request, LaunchChannel::Reply reply) {
    first.heard.push_back(request);
    if (request == Request::undo) return reply({.refused = true, .text = "nothing to undo"});
    if (request == Request::status) return reply({.text = "Paused\nLast drop: /tmp/caf\xc3\xa9\n"});
    reply({});
  });

  Watches laterWatches;
  BusLaunchChannel later(bus.address(), laterWatches.hook());
  EXPECT_FALSE(later.claim()) << "taken";
  EXPECT_EQ(first.ask(later, Request::status),
            (Answer{.text = "Paused\nLast drop: /tmp/caf\xc3\xa9\n"}));
  EXPECT_EQ(first.ask(later, Request::undo), (Answer{.refused = true, .text = "nothing to undo"}));
  for (const Request request :
       {Request::open, Request::reveal, Request::pause, Request::resume, Request::quit})
    EXPECT_EQ(first.ask(later, request), Answer{});
  EXPECT_EQ(first.heard,
            (std::vector{Request::status, Request::undo, Request::open, Request::reveal,
                         Request::pause, Request::resume, Request::quit}));
}

TEST(BusLaunchChannel, WithoutAServingLaunchNoneAnswersAndTheNameComesBackWithTheLaunch) {
  testing::TemporaryFolder folder;
  PrivateBus bus(folder.path());
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
  Watches laterWatches;
  BusLaunchChannel later(bus.address(), laterWatches.hook());
  EXPECT_EQ(later.send(Request::status), std::nullopt) << "not running";

  auto first = std::make_unique<Serving>(bus.address());
  ASSERT_TRUE(first->channel.claim());
  EXPECT_FALSE(later.claim());
  first.reset();
  EXPECT_EQ(later.send(Request::status), std::nullopt) << "ended";
  EXPECT_TRUE(later.claim()) << "the name came back";
}

TEST(BusLaunchChannel, ARequestWaitsForTheHandlerAndAnUnansweredOneFails) {
  testing::TemporaryFolder folder;
  PrivateBus bus(folder.path());
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
  Serving first(bus.address());
  ASSERT_TRUE(first.channel.claim());
  BusLaunchChannel later(bus.address());

  // Asked before the launch serves: the request waits for the handler.
  auto asked = std::async(std::launch::async, [&] { return later.send(Request::status); });
  first.watches.pump(200);
  EXPECT_EQ(asked.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  LaunchChannel::Reply kept;
  first.channel.serve([&](Request, LaunchChannel::Reply reply) { kept = std::move(reply); });
  ASSERT_TRUE(first.watches.waitUntil([&] { return static_cast<bool>(kept); }));
  kept({.text = "late"});
  EXPECT_EQ(asked.get(), Answer{.text = "late"});

  // Dropped unanswered: the later launch hears that nothing came.
  first.channel.serve([](Request, LaunchChannel::Reply) {});
  EXPECT_THROW(first.ask(later, Request::status), std::system_error);
}

TEST(BusLaunchChannel, ASentRequestWaitsOnlySoLong) {
  testing::TemporaryFolder folder;
  PrivateBus bus(folder.path());
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
  Serving first(bus.address());
  ASSERT_TRUE(first.channel.claim());
  LaunchChannel::Reply kept;
  first.channel.serve([&](Request, LaunchChannel::Reply reply) { kept = std::move(reply); });
  BusLaunchChannel later(bus.address(), {}, 300);
  try {
    first.ask(later, Request::undo);
    ADD_FAILURE() << "answered";
  } catch (const std::system_error& late) {
    EXPECT_EQ(late.code().value(), ETIMEDOUT) << late.what();
  }
}

TEST(BusLaunchChannel, ANoBusSessionCannotBeClaimedOrAsked) {
  testing::TemporaryFolder folder;
  Watches watches;
  BusLaunchChannel nowhere("unix:path=" + folder.path() + "/nothing", watches.hook());
  EXPECT_THROW(nowhere.claim(), std::system_error);
  EXPECT_THROW(nowhere.send(Request::status), std::system_error);
}

// A bus that admits every user, as a session bus does not: the launch still answers only its
// own user.
TEST(BusLaunchChannel, AnotherUserIsNotServed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to ask as another user";
  const auto daemon = testing::which("dbus-daemon");
  const auto gdbus = testing::which("gdbus");
  const auto runuser = testing::which("runuser");
  if (!daemon || !gdbus || !runuser) GTEST_SKIP() << "dbus-daemon, gdbus or runuser is missing";
  testing::TemporaryFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  const std::string socket = folder / "bus";
  std::ofstream(folder / "bus.conf")
      << "<busconfig><type>session</type><listen>unix:path=" << socket << "</listen>"
      << "<auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
         "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
         "</policy></busconfig>\n";
  const auto bus =
      testing::Child::spawn({*daemon, "--nofork", "--config-file=" + folder / "bus.conf"});
  ASSERT_TRUE(bus &&
              testing::pollUntil([&] { return ::access(socket.c_str(), F_OK) == 0; }, 10000));
  const std::string address = "unix:path=" + socket;

  Serving first(address);
  ASSERT_TRUE(first.channel.claim());
  first.channel.serve([&](Request request, LaunchChannel::Reply reply) {
    first.heard.push_back(request);
    reply({.text = "served"});
  });
  const auto call = [&](const std::string& user) {
    auto child = testing::Child::spawn({*runuser, "-u", user, "--", *gdbus, "call", "--session",
                                        "--dest", BusLaunchChannel::busName, "--object-path",
                                        BusLaunchChannel::objectPath, "--method",
                                        std::string(BusLaunchChannel::interfaceName) + ".Status"},
                                       {"DBUS_SESSION_BUS_ADDRESS=" + address});
    EXPECT_TRUE(child && first.watches.waitUntil([&] { return child->ended(); }));
    return child ? child->status() : -1;
  };
  EXPECT_NE(call("nobody"), 0);
  EXPECT_TRUE(first.heard.empty()) << "not handed on";
  EXPECT_EQ(call("root"), 0) << "its own user, the same way";
  EXPECT_EQ(first.heard, std::vector{Request::status});
}

} // namespace
} // namespace tallowmere

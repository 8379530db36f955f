#include "app/command_line.h"
#include "platform/sim/sim_launch_channel.h"
#include "tests/support/expect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tallowmere::testing {
namespace {

using Asked = Options::Asked;

Options request(Request asked) {
  return {.asked = Asked::request, .request = asked};
}

TEST(CommandLine, EachOptionAndEachCombination) {
  const struct {
    std::vector<std::string> arguments;
    Options options;
  } cases[] = {
      {{}, {}},
      {{"--undo"}, request(Request::undo)},
      {{"--reveal"}, request(Request::reveal)},
      {{"--pause"}, request(Request::pause)},
      {{"--resume"}, request(Request::resume)},
      {{"--quit"}, request(Request::quit)},
      {{"--status"}, request(Request::status)},
      {{"--version"}, {.asked = Asked::version}},
      {{"--help"}, {.asked = Asked::help}},
      {{"-h"}, {.asked = Asked::help}},
      // A request repeated counts once.
      {{"--undo", "--undo"}, request(Request::undo)},
      // The help and the version need no running program and win over a request.
      {{"--status", "--version"}, {.asked = Asked::version}},
      {{"--version", "--help"}, {.asked = Asked::help}},
      {{"--quit", "--help"}, {.asked = Asked::help}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(parseOptions(c.arguments), c.options);
  }
}

TEST(CommandLine, WhatIsNotAnOptionAndTwoRequestsAreRefused) {
  const struct {
    std::vector<std::string> arguments;
    const char* reason;
  } cases[] = {
      {{"--bogus"}, "unknown option \u2018--bogus\u2019"},
      {{"-x"}, "unknown option \u2018-x\u2019"},
      {{"--undo=1"}, "unknown option \u2018--undo=1\u2019"},
      {{"--"}, "unknown option \u2018--\u2019"},
      {{"--UNDO"}, "unknown option \u2018--UNDO\u2019"},
      {{"report.txt"}, "unexpected argument \u2018report.txt\u2019"},
      {{""}, "unexpected argument \u2018\u2019"},
      // A bad argument is bad whatever else the line holds.
      {{"--help", "--bogus"}, "unknown option \u2018--bogus\u2019"},
      {{"--version", "stray"}, "unexpected argument \u2018stray\u2019"},
      {{"--undo", "--reveal"}, "one request at a time: --undo, --reveal"},
      {{"--pause", "--resume"}, "one request at a time: --pause, --resume"},
      {{"--status", "--status", "--quit"}, "one request at a time: --status, --quit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(outcome([&] { parseOptions(c.arguments); }), c.reason);
  }
}

struct Printed {
  CommandLine line;
  std::string out;
  std::string err;
};

Printed read(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const CommandLine line = readCommandLine(arguments, out, err);
  return {line, out.str(), err.str()};
}

TEST(CommandLine, ABadOptionEndsWithStatusTwoAndTheReason) {
  const Printed bad = read({"--bogus"});
  EXPECT_EQ(bad.line.exitStatus, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "tallowmere: unknown option \u2018--bogus\u2019\n"
                     "Try \u2018tallowmere --help\u2019 for the options.\n");
  EXPECT_EQ(read({"--undo", "--quit"}).line.exitStatus, 2);
}

TEST(CommandLine, TheHelpAndTheVersionEndTheLaunchWithoutTheProgram) {
  const Printed help = read({"--help"});
  EXPECT_EQ(help.line.exitStatus, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: tallowmere [OPTION]\n")) << help.out;
  EXPECT_EQ(help.err, "");
  for (const char* option :
       {"--undo", "--reveal", "--pause", "--resume", "--quit", "--status", "--version", "--help"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;

  const Printed version = read({"--version"});
  EXPECT_EQ(version.line.exitStatus, 0);
  EXPECT_EQ(version.out, std::string("tallowmere ") + TALLOWMERE_VERSION + "\n");
}

TEST(CommandLine, ARequestGoesOnAndAPlainLaunchStarts) {
  const Printed undo = read({"--undo"});
  EXPECT_EQ(undo.line.exitStatus, std::nullopt);
  EXPECT_EQ(undo.line.request, Request::undo);
  const Printed plain = read({});
  EXPECT_EQ(plain.line.exitStatus, std::nullopt);
  EXPECT_EQ(plain.line.request, std::nullopt);
  EXPECT_EQ(plain.out + plain.err, "");
}

// The manual page tells every option that the program takes.
TEST(CommandLine, TheManualPageTellsEveryOption) {
  std::ifstream file(TALLOWMERE_MANUAL_PAGE);
  ASSERT_TRUE(file) << TALLOWMERE_MANUAL_PAGE;
  std::stringstream page;
  page << file.rdbuf();
  for (const char* option :
       {"undo", "reveal", "pause", "resume", "quit", "status", "version", "help"})
    EXPECT_NE(page.str().find(std::string("\\-\\-") + option), std::string::npos) << option;
}

// A later launch, the running program served by a handler of the test's own.
class HandOver : public ::testing::Test {
protected:
  HandOver() {
    EXPECT_TRUE(first.claim());
    first.serve([this](Request request, LaunchChannel::Reply reply) {
      asked.push_back(request);
      if (answer) reply(*answer);
    });
  }

  int hand(Request request) {
    out.str("");
    err.str("");
    return handOver(request, second, out, err);
  }

  SimLoop loop;
  SimLaunchChannel first{loop};
  SimLaunchChannel second{loop, first};
  std::vector<Request> asked;
  std::optional<Answer> answer = Answer{};
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(HandOver, TheAnswerIsPrintedAndDecidesTheExitStatus) {
  answer = Answer{.text = "Listening\nLast drop: none\n"};
  EXPECT_EQ(hand(Request::status), 0);
  EXPECT_EQ(out.str(), "Listening\nLast drop: none\n");
  EXPECT_EQ(err.str(), "");

  answer = Answer{.text = "Move undone"};
  EXPECT_EQ(hand(Request::undo), 0);
  EXPECT_EQ(out.str(), "Move undone\n") << "a line ends";

  answer = Answer{};
  EXPECT_EQ(hand(Request::pause), 0);
  EXPECT_EQ(out.str(), "") << "nothing to say";

  answer = Answer{.refused = true, .text = "nothing to undo"};
  EXPECT_EQ(hand(Request::undo), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "tallowmere: nothing to undo\n");
  EXPECT_EQ(asked, (std::vector{Request::status, Request::undo, Request::pause, Request::undo}));
}

TEST_F(HandOver, WithoutARunningProgramARequestSaysSoAndEndsWithOne) {
  SimLoop alone;
  SimLaunchChannel channel{alone};
  std::ostringstream o;
  std::ostringstream e;
  for (const Request request : {Request::undo, Request::reveal, Request::pause, Request::resume,
                                Request::quit, Request::status}) {
    e.str("");
    EXPECT_EQ(handOver(request, channel, o, e), 1);
    EXPECT_EQ(e.str(), "tallowmere: Tallowmere is not running\n");
  }
  EXPECT_EQ(o.str(), "");
  EXPECT_FALSE(channel.claimed()) << "a request never starts the program";
}

TEST_F(HandOver, AnUnansweredRequestOrNoSessionEndsWithOne) {
  answer.reset();
  EXPECT_EQ(hand(Request::undo), 1);
  EXPECT_TRUE(err.str().starts_with("tallowmere: Tallowmere did not answer: ")) << err.str();
  second.setReachable(false);
  EXPECT_EQ(hand(Request::status), 1);
  EXPECT_TRUE(err.str().starts_with("tallowmere: Tallowmere did not answer: ")) << err.str();
}

TEST_F(HandOver, APlainLaunchStartsWhenFirstAndElseHandsItsOpeningOver) {
  answer = Answer{.text = "Tallowmere runs already"};
  EXPECT_EQ(startOrHandOver(second, out, err), 0);
  EXPECT_EQ(out.str(), "Tallowmere runs already\n");
  EXPECT_EQ(asked, std::vector{Request::open});
  EXPECT_FALSE(second.claimed());
}

TEST(CommandLine, APlainLaunchAfterTheProgramEndedOrWithoutASessionStarts) {
  SimLoop loop;
  std::ostringstream out;
  std::ostringstream err;
  auto running = std::make_unique<SimLaunchChannel>(loop);
  ASSERT_TRUE(running->claim());
  SimLaunchChannel next{loop, *running};
  running.reset();
  EXPECT_EQ(startOrHandOver(next, out, err), std::nullopt);
  EXPECT_TRUE(next.claimed());

  SimLaunchChannel alone{loop};
  alone.setReachable(false);
  EXPECT_EQ(startOrHandOver(alone, out, err), std::nullopt) << "it runs alone";
  EXPECT_EQ(out.str() + err.str(), "");
}

} // namespace
} // namespace tallowmere::testing

#include "app/command_line.h"

#include "app/messages.h"
#include "platform/issue.h"

#include <array>
#include <ostream>
#include <string_view>
#include <system_error>
#include <utility>

namespace tallowmere {
namespace {

constexpr std::array<std::pair<std::string_view, Request>, 6> requestOptions{{
    {"--undo", Request::undo},
    {"--reveal", Request::reveal},
    {"--pause", Request::pause},
    {"--resume", Request::resume},
    {"--quit", Request::quit},
    {"--status", Request::status},
}};

std::string quoted(const std::string& argument) {
  return "\u2018" + argument + "\u2019";
}

std::ostream& said(std::ostream& err) {
  return err << message::commandName << ": ";
}

// Prints what the running program answered; the exit status.
int printed(const Answer& answer, std::ostream& out, std::ostream& err) {
  if (answer.refused) {
    said(err) << answer.text << '\n';
    return 1;
  }
  out << answer.text;
  if (!answer.text.empty() && answer.text.back() != '\n') out << '\n';
  return 0;
}

int unanswered(const std::system_error& failure, std::ostream& err) {
  said(err) << message::noAnswer << ": " << failure.what() << '\n';
  return 1;
}

} // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
  bool help = false;
  bool version = false;
  std::optional<std::pair<std::string, Request>> asked;
  for (const auto& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      help = true;
      continue;
    }
    if (argument == "--version") {
      version = true;
      continue;
    }
    const auto* known = [&]() -> const std::pair<std::string_view, Request>* {
      for (const auto& option : requestOptions) {
        if (option.first == argument) return &option;
      }
      return nullptr;
    }();
    if (known == nullptr) {
      throw Issue(std::string(argument.starts_with("-") ? message::unknownOption
                                                        : message::unexpectedArgument) +
                  " " + quoted(argument));
    }
    if (asked && asked->second != known->second) {
      throw Issue(std::string(message::oneRequestAtATime) + " " + asked->first + ", " + argument);
    }
    asked.emplace(argument, known->second);
  }
  if (help) return {.asked = Options::Asked::help};
  if (version) return {.asked = Options::Asked::version};
  if (asked) return {.asked = Options::Asked::request, .request = asked->second};
  return {};
}

CommandLine readCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                            std::ostream& err) {
  Options options;
  try {
    options = parseOptions(arguments);
  } catch (const Issue& bad) {
    said(err) << bad.what() << '\n' << message::tryHelp << '\n';
    return {.exitStatus = 2};
  }
  switch (options.asked) {
  case Options::Asked::help:
    out << message::helpText;
    return {.exitStatus = 0};
  case Options::Asked::version:
    out << message::commandName << ' ' << TALLOWMERE_VERSION << '\n';
    return {.exitStatus = 0};
  case Options::Asked::request:
    return {.request = options.request};
  case Options::Asked::start:
    break;
  }
  return {};
}

int handOver(Request request, LaunchChannel& channel, std::ostream& out, std::ostream& err) {
  try {
    const auto answer = channel.send(request);
    if (!answer) {
      said(err) << message::notRunning << '\n';
      return 1;
    }
    return printed(*answer, out, err);
  } catch (const std::system_error& failure) {
    return unanswered(failure, err);
  }
}

std::optional<int> startOrHandOver(LaunchChannel& channel, std::ostream& out, std::ostream& err) {
  // The running program may end between the claim and the request: then claim again.
  constexpr int attempts = 3;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    try {
      if (channel.claim()) return std::nullopt;
    } catch (const std::system_error&) {
      // Without a channel no other launch can be found or find this one: it runs alone.
      return std::nullopt;
    }
    try {
      if (const auto answer = channel.send(Request::open)) return printed(*answer, out, err);
    } catch (const std::system_error& failure) {
      return unanswered(failure, err);
    }
  }
  said(err) << message::noAnswer << '\n';
  return 1;
}

} // namespace tallowmere

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tallowmere::bench {

// Who a program is: ours, another program that does the same task, or the floor that does only
// what the task cannot do without.
enum class Role { ours, peer, floor };

struct Contender {
  std::string label;
  Role role = Role::peer;
  std::vector<std::string> command;
  // The same program on a tiny fixture, run after the caches were dropped, so that in a cold
  // run only the fixture is cold and not the program and its libraries. Empty: none.
  std::vector<std::string> primer;
  // Untimed, after every run and primer: takes away what the run made.
  std::function<void()> cleanup;
};

// One contender's figures over the rounds of a case.
struct Figure {
  std::string label;
  Role role = Role::peer;
  double seconds = 0;      // the median
  std::int64_t maxRss = 0; // the highest of its runs
};

struct Measured {
  std::string name;  // the benchmark's, as a filter matches it
  std::string title; // in words, for the summary
  bool cold = false;
  int rounds = 0;
  std::vector<Figure> figures;
  double took = 0; // seconds of the whole case: fixture, rounds and cleanups
};

struct Case {
  std::string name;
  std::string title;
  bool cold = false;
  int rounds = 3;
  // A whole untimed round first; where a run takes seconds, the primers alone warm the
  // programs, the fixture being warm from its making.
  bool warmUp = true;
  // Runs for minutes on a busy machine: registered only when the long cases are asked for.
  bool longOnly = false;
  // Builds its fixtures when it first runs, so that a filtered run makes only its own.
  std::function<std::vector<Contender>()> contenders;
  // A path on the file system that the case writes to, settled before every run.
  std::string settled;
};

// Registers the case as one benchmark: every round runs each contender once, the order turned
// by one place each round, so that a burst of other work on the machine falls on all alike.
// The benchmark's time is our median. A cold case is left out where cold runs cannot be had.
void registerCase(Case measured);

// From now on the long cases are registered as well.
void includeLongCases();
// The long cases that were not registered.
const std::vector<std::string>& leftOutCases();

// The cases that ran, in their order.
const std::vector<Measured>& measuredCases();

// The figure of a contender in a case that ran, or none.
const Figure* findFigure(const std::string& caseName, const std::string& label);

// The path of a program built beside the benchmarks.
std::string driverProgram();
std::string floorProgram();

} // namespace tallowmere::bench

// The headless scenario runner: builds the game with recording services, plays the steps
// frame by frame and prints the recorded states as one JSON object.
#pragma once

#include <ostream>
#include <string>

#include "board/load_error.h"
#include "sim/scenario.h"
#include "sim/state_dump.h"

namespace mf::sim {

constexpr int kExitRan = 0;      // the scenario ran, whatever the game did
constexpr int kExitFault = 1;    // the game itself failed while running (a bug, never input)
constexpr int kExitInvalid = 2;  // the scenario or a level it names is invalid

// Runs the scenario file: the output JSON on `out`, or one line naming the file and the fault
// on `err`. Returns one of the exit codes above.
int runScenario(const std::string& path, std::ostream& out, std::ostream& err);
// The same for scenario text already read; `file` names it in faults.
int runScenarioText(const std::string& text, const std::string& file, std::ostream& out,
                    std::ostream& err);

// Runs a parsed scenario; the output object, or the fault that stopped it.
Expected<Json> runParsed(const Scenario& scenario);

}  // namespace mf::sim

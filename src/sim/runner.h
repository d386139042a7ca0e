// The headless scenario runner: builds the game with recording services, plays the steps
// frame by frame and prints the recorded states as one JSON object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "board/load_error.h"
#include "sim/scenario.h"
#include "sim/state_dump.h"

namespace mf {
class Game;
}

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

// Called after every step that ran, with the game as the step left it and the frames run so
// far: how the soak looks at a board between steps.
using StepObserver = std::function<void(const Step& step, Game& game, std::int64_t frames)>;

// Runs a parsed scenario; the output object, or the fault that stopped it.
Expected<Json> runParsed(const Scenario& scenario, const StepObserver& observe = {});

// The shipped build list: $MATCHFIRE_LEVELS (the list or its folder), the source tree this
// runner was built from, beside the executable, then the current folder.
std::filesystem::path defaultBuildList();

}  // namespace mf::sim

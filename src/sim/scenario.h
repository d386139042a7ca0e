// A scenario of the headless runner: the set-up of one run and its steps, read from JSON.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/level_data.h"
#include "board/level_file.h"
#include "board/load_error.h"
#include "engine/input.h"
#include "engine/math.h"

namespace mf::sim {

struct Step {
  enum class Kind {
    Frames,       // n frames without input
    Seconds,      // ceil(s x frameRate) frames without input
    Tap,          // press on a cell in one frame, release there in the next
    Press,        // the first half of a tap
    Release,      // the second half
    PressScreen,  // a press at a screen point
    Key,          // a key down for one frame
    HoldKey,      // a key held for `count` frames
    Click,        // a UI manager button's click actions, then one frame
    Call,         // a public operation offered to scene wiring, then one frame
    Until,        // frames until the board has settled, at most `count`
    Dump,         // records the state under `name`
  };
  Kind kind = Kind::Frames;
  std::string path;  // "steps[3]", for the faults met while the step runs
  int count = 0;     // frames, holdKey frames, until maxFrames
  double seconds = 0;
  int cell = 0;
  eng::Vec2 point{};
  eng::Key key = eng::Key::K;
  std::string name;  // click button, call operation or dump label
};

struct DeviceSetup {
  std::string model = "Pixel 7";
  int width = 1080;
  int height = 1920;
  float safeArea[4] = {0, 0, 1080, 1920};
  bool safeAreaGiven = false;  // absent: the whole screen
  std::string orientation = "portrait";
};

struct Scenario {
  std::string file;  // the scenario's path as given, named in every fault
  std::uint32_t seed = 1;
  double frameRate = 60;
  std::optional<std::string> levels;  // a build list path
  std::optional<LevelFile> level;     // an inline level: scene 2 of a one-level build
  std::optional<LevelDataSO> table;   // an inline level table
  int start = 0;
  std::map<std::string, int> storeInts;
  std::map<std::string, float> storeFloats;
  std::map<std::string, std::string> remoteStrings;
  std::map<std::string, float> remoteFloats;
  DeviceSetup device;
  std::vector<Step> steps;
};

// The buttons a click step can name (UIManager fields) and the operations a call step can name.
const std::vector<std::string>& clickNames();
const std::vector<std::string>& callNames();

// Reads a scenario from its JSON text; `file` names it in the error.
Expected<Scenario> parseScenario(const std::string& text, const std::string& file);

}  // namespace mf::sim

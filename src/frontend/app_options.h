// Command-line options of the game: the window, screenshots, the previewed device, and the
// game's own (data folder, levels, start level, scripted input, seed, debug keys).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/services/device.h"
#include "frontend/colour_vision.h"
#include "frontend/platform.h"

namespace fe {

struct AppOptions {
  WindowOptions window;
  std::string screenshot;  // --screenshot FILE: PNG of the last frame of a --frames run
  int frames = -1;         // --frames N: N fixed 1/60 s frames, then exit; -1 = play
  std::string fontPath;    // --font FILE
  std::string deviceModel = "Desktop";          // --device-model NAME
  int deviceWidth = 1080, deviceHeight = 1920;  // --device-size WxH
  // Without --device-size the device's screen is the window's drawing surface, at whatever
  // size the window has; with it, that screen is shown letterboxed in the window.
  bool deviceFollowsWindow = true;
  // --safe-area x,y,w,h: in device pixels of the --device-size screen, or, when the screen
  // follows the window, in window units of the --width x --height window (kept as insets from
  // its edges when the window changes size).
  std::optional<eng::Rect> safeArea;
  Vision vision = Vision::Normal;  // --vision KIND: how the screenshot is seen
  bool fixedStep() const { return frames >= 0; }
};

// The game's own options.
struct GameOptions {
  std::optional<std::string> dataDir;          // --data-dir DIR
  std::optional<std::string> remoteConfig;     // --remote-config FILE
  std::optional<std::string> levels;           // --levels FILE: another build list
  std::optional<std::int64_t> level;           // --level N: the player's level number, 1 = first
  std::optional<std::int64_t> scene;           // --scene N: a level scene number
  std::map<std::int64_t, int> taps;            // --taps: frame -> cell
  std::map<std::int64_t, std::string> clicks;  // --click: frame -> interface object name
  std::multimap<std::int64_t, eng::Key> keys;  // --keys: frame -> key pressed in it
  std::optional<std::uint32_t> seed;           // --seed N
  bool verbose = false;                        // --verbose: echo the debug log
  bool debug = false;                          // --debug: the debug keys (K, Q, Up) work
};

struct ParsedOptions {
  AppOptions options;
  GameOptions game;
  // Set when the program should end at once: 0 after --help (the text is in `help`), 2 for a
  // refused command line (the one line is in `error`, "matchfire: --width: ...").
  std::optional<int> exitCode;
  std::string help;
  std::string error;
};

// A hidden window that needs no display and is stepped by its caller: tests and benchmarks.
AppOptions hiddenWindowOptions();

// Reads "--name value" and "--name=value" forms; argv[0] is skipped. Every refusal is one line
// naming the option and what was wrong: unknown options, values out of range (whole numbers are
// read as 64-bit decimals and never truncated), files named by options that do not exist, a
// safe area that is not finite or leaves the device screen.
ParsedOptions parseAppOptions(int argc, const char* const* argv);

}  // namespace fe

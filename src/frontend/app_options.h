// Command-line options of the game window: window, screenshots and the previewed device.
#pragma once

#include <optional>
#include <string>
#include <vector>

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
  std::optional<eng::Rect> safeArea;            // --safe-area x,y,w,h
  Vision vision = Vision::Normal;               // --vision KIND: how the screenshot is seen
  bool debug = false;                           // --debug: the debug keys K, Q and Up work
  bool fixedStep() const { return frames >= 0; }
};

struct ParsedOptions {
  AppOptions options;
  std::vector<std::string> rest;  // arguments the window does not know, for the game
  std::string error;              // one line naming the option and the fault; "" when fine
};

// A hidden window that needs no display and is stepped by its caller: tests and benchmarks.
AppOptions hiddenWindowOptions();

// Reads "--name value" and "--name=value" forms; argv[0] is skipped.
ParsedOptions parseAppOptions(int argc, const char* const* argv);
// The options' help text, one per line.
const char* appOptionsHelp();

}  // namespace fe

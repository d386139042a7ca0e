// Parsing of the window's options; everything else is handed back for the game's own options.
#include "frontend/app_options.h"

#include <charconv>
#include <cstring>

#include "engine/float_chars.h"

namespace fe {
namespace {

bool toInt(const std::string& s, int& out, int lo, int hi) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool toFloats(const std::string& s, char sep, std::vector<float>& out) {
  out.clear();
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(sep, start);
    if (end == std::string::npos) end = s.size();
    std::string part = s.substr(start, end - start);
    float v = 0;
    auto [p, ec] = eng::charsToFloat(part.data(), part.data() + part.size(), v);
    if (part.empty() || ec != std::errc() || p != part.data() + part.size()) return false;
    out.push_back(v);
    start = end + 1;
  }
  return true;
}

}  // namespace

const char* appOptionsHelp() {
  return "  --width N --height N     window size (default 540 x 960)\n"
         "  --fullscreen             fill the screen\n"
         "  --frames N               run N frames of 1/60 s, then exit\n"
         "  --screenshot FILE        with --frames: write the last frame as a PNG\n"
         "  --font FILE              font for all text (also $MATCHFIRE_FONT)\n"
         "  --device-model NAME      model name the game reads (default Desktop)\n"
         "  --device-size WxH        device screen in pixels (default 1080x1920)\n"
         "  --safe-area x,y,w,h      safe area in device pixels from the bottom-left\n";
}

ParsedOptions parseAppOptions(int argc, const char* const* argv) {
  ParsedOptions out;
  AppOptions& o = out.options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string name = arg, value;
    bool inlineValue = false;
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    auto takesValue = [&](const char* n) { return name == n; };
    bool known = takesValue("--width") || takesValue("--height") || takesValue("--frames") ||
                 takesValue("--screenshot") || takesValue("--font") ||
                 takesValue("--device-model") || takesValue("--device-size") ||
                 takesValue("--safe-area");
    if (name == "--fullscreen") {
      o.window.fullscreen = true;
      continue;
    }
    if (!known) {
      out.rest.push_back(arg);
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= argc) {
        out.error = "option " + name + " needs a value";
        return out;
      }
      value = argv[++i];
    }
    auto bad = [&](const char* what) {
      out.error = "option " + name + ": \"" + value + "\" is not " + what;
    };
    if (name == "--width" && !toInt(value, o.window.width, 64, 16384)) {
      bad("a window width (64 to 16384)");
    } else if (name == "--height" && !toInt(value, o.window.height, 64, 16384)) {
      bad("a window height (64 to 16384)");
    } else if (name == "--frames" && !toInt(value, o.frames, 0, 100000000)) {
      bad("a frame count (0 or more)");
    } else if (name == "--screenshot") {
      if (value.empty()) bad("a file name");
      o.screenshot = value;
    } else if (name == "--font") {
      o.fontPath = value;
    } else if (name == "--device-model") {
      o.deviceModel = value;
    } else if (name == "--device-size") {
      std::vector<float> v;
      int w = 0, h = 0;
      size_t x = value.find('x');
      if (x == std::string::npos || !toInt(value.substr(0, x), w, 16, 16384) ||
          !toInt(value.substr(x + 1), h, 16, 16384))
        bad("a size WIDTHxHEIGHT");
      else
        o.deviceWidth = w, o.deviceHeight = h;
    } else if (name == "--safe-area") {
      std::vector<float> v;
      if (!toFloats(value, ',', v) || v.size() != 4 || v[2] <= 0 || v[3] <= 0)
        bad("a rectangle x,y,width,height");
      else
        o.safeArea = eng::Rect{v[0], v[1], v[2], v[3]};
    }
    if (!out.error.empty()) return out;
  }
  if (!o.screenshot.empty() && o.frames < 0) o.frames = 1;
  if (o.fixedStep()) {
    // A scripted run draws offscreen happily; nobody is watching the window.
    o.window.hidden = true;
    o.window.requireDisplay = false;
  }
  return out;
}

AppOptions hiddenWindowOptions() {
  AppOptions o;
  o.window.hidden = true;
  o.window.requireDisplay = false;
  o.frames = 0;
  return o;
}

}  // namespace fe

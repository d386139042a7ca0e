// The game's command line, read by CLI11: the window's options and the game's own.
#include "frontend/app_options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "board/level_file.h"
#include "cli/cli.h"

#include "engine/float_chars.h"

namespace fe {
namespace {

// A tap releases the frame after its press, so the last frame is one short of the largest.
constexpr std::int64_t kMaxFrame = std::numeric_limits<std::int64_t>::max() - 1;

// "A@B" with B a frame number from 1 on; the part before the last '@' is handed back.
bool splitAt(const std::string& item, std::string& head, std::int64_t& frame) {
  // Searches from the right so that a name may itself contain '@': "a@b@12" splits into head "a@b"
  // and frame 12. An '@' in first place means an empty head and is refused like a missing one.
  const auto at = item.rfind('@');
  if (at == std::string::npos || at == 0) return false;
  // Both outputs are written only after the number has parsed, so a false return leaves the
  // caller's head and frame as they were.
  std::optional<std::int64_t> f = cli::parseInt(item.substr(at + 1), 1, kMaxFrame);
  if (!f) return false;
  head = item.substr(0, at);
  frame = *f;
  return true;
}

// Throws out of the option callback that found the bad value. Because it never returns, callers
// may dereference their optional on the very next line without an else branch.
[[noreturn]] void refuse(const std::string& option, const std::string& what,
                         const std::string& got) {
  throw CLI::ValidationError(option + ": expected " + what + ", got \"" + got + "\"");
}

// Succeeds only if every part between commas is one complete number. On failure `out` may already
// hold the parts before the bad one, so its contents count only after a true return.
bool toFloats(const std::string& s, std::vector<float>& out) {
  out.clear();
  std::size_t start = 0;
  // The bound is inclusive so that a trailing comma still yields a last, empty part: for "1,2,"
  // start reaches 4, the size, and the empty part is refused. After a good last part start is size
  // + 1, which ends the loop.
  while (start <= s.size()) {
    std::size_t end = s.find(',', start);
    if (end == std::string::npos) end = s.size();
    const std::string part = s.substr(start, end - start);
    float v = 0;
    auto [p, ec] = eng::charsToFloat(part.data(), part.data() + part.size(), v);
    // The end pointer must reach the end of the part, otherwise "3px" would pass as 3. Infinity
    // and NaN are not tested for here; the caller does that.
    if (part.empty() || ec != std::errc() || p != part.data() + part.size()) return false;
    out.push_back(v);
    start = end + 1;
  }
  return true;
}

// A comma-separated list option; `take` reads (or refuses) one item.
void addItems(CLI::App& app, const std::string& name, const std::string& typeName,
              const std::string& description, std::function<void(const std::string&)> take) {
  // The delimiter makes CLI11 cut "3@1,4@2" into two items before the callback sees them, so
  // `take` gets them one at a time, in order. An item that throws stops the ones after it.
  app.add_option_function<std::vector<std::string>>(
         name,
         [take = std::move(take)](const std::vector<std::string>& items) {
           for (const std::string& item : items) take(item);
         },
         description)
      ->type_name(typeName)
      ->delimiter(',');
}

// Registers options that write straight into the arguments, so all of them must outlive the parse.
// The safe area is kept as text because its limits depend on the size options, which may stand
// later on the command line.
void addOptions(CLI::App& app, AppOptions& o, GameOptions& g, std::string& safeArea,
                std::optional<std::string>& font) {
  app.get_formatter()->column_width(30);
  // The window and the previewed device.
  cli::addInt(app, "--width", o.window.width, 64, 16384, "window width (default 540)");
  cli::addInt(app, "--height", o.window.height, 64, 16384, "window height (default 960)");
  app.add_flag("--fullscreen", o.window.fullscreen, "fill the screen");
  cli::addInt(app, "--frames", o.frames, 0, 100000000, "run N frames of 1/60 s, then exit");
  app.add_option("--screenshot", o.screenshot, "with --frames: write the last frame as a PNG")
      ->type_name("FILE")
      ->check([](const std::string& s) { return s.empty() ? "needs a file name" : ""; });
  cli::addFile(app, "--font", font, "font for all text (also $MATCHFIRE_FONT)");
  app.add_option_function<std::string>(
         "--vision",
         [&o](const std::string& s) {
           const std::optional<Vision> v = visionNamed(s);
           if (!v) refuse("--vision", "normal, protanopia, deuteranopia or tritanopia", s);
           o.vision = *v;
         },
         "with --screenshot: the picture as seen with that colour-vision deficiency (simulated)")
      ->type_name("KIND");
  app.add_option("--device-model", o.deviceModel, "model name the game reads (default Desktop)")
      ->type_name("NAME");
  app.add_option_function<std::string>(
         "--device-size",
         [&o](const std::string& s) {
           // Without an 'x' both numbers stay empty and the one refusal below covers it, as it
           // does a side out of range. Nothing is stored until both sides are good.
           const auto x = s.find('x');
           std::optional<std::int64_t> w, h;
           if (x != std::string::npos) {
             w = cli::parseInt(s.substr(0, x), 16, 16384);
             h = cli::parseInt(s.substr(x + 1), 16, 16384);
           }
           if (!w || !h) refuse("--device-size", "a size WIDTHxHEIGHT (16 to 16384 each)", s);
           o.deviceWidth = static_cast<int>(*w);
           o.deviceHeight = static_cast<int>(*h);
           // Besides fixing the screen, this switches the bounds that the safe area is checked
           // against from the window to the device.
           o.deviceFollowsWindow = false;
         },
         "device screen in pixels (default 1080x1920)")
      ->type_name("WxH");
  app.add_option("--safe-area", safeArea,
                 "safe area from the bottom-left: device pixels with --device-size, else window "
                 "units")
      ->type_name("X,Y,W,H");

  // The game.
  app.add_option("--data-dir", g.dataDir, "folder of the stored settings and the analytics log")
      ->type_name("DIR");
  cli::addFile(app, "--remote-config", g.remoteConfig, "remote-configuration values (JSON)");
  cli::addFile(app, "--levels", g.levels, "a build list other than the shipped levels/build.json");
  cli::addInt(app, "--level", g.level, 1, std::numeric_limits<int>::max(),
              "start at the player's level N (1 = the first level)");
  cli::addInt(app, "--scene", g.scene, 2, std::numeric_limits<int>::max(),
              "start at level scene N (2 = the first level's scene)");
  addItems(app, "--taps", "G@F,...", "scripted taps: cell G pressed at frame F, released at F+1",
           [&g](const std::string& item) {
             std::string cell;
             std::int64_t frame = 0;
             std::optional<std::int64_t> c;
             // c stays empty whether the split or the cell number fails, so both end in the same
             // refusal.
             if (splitAt(item, cell, frame))
               c = cli::parseInt(cell, 0, mf::kMaxBoardRows * mf::kBoardColumns - 1);
             if (!c) refuse("--taps", "CELL@FRAME items (cell 0 to 511, frame from 1)", item);
             // One tap is held per frame: in "5@10,7@10" the later item replaces the earlier,
             // leaving cell 7 for frame 10.
             g.taps[frame] = static_cast<int>(*c);
           });
  addItems(app, "--click", "NAME@F,...",
           "scripted clicks on the shown interface object NAME at frame F",
           [&g](const std::string& item) {
             std::string name;
             std::int64_t frame = 0;
             if (!splitAt(item, name, frame)) refuse("--click", "NAME@FRAME items", item);
             g.clicks[frame] = name;
           });
  addItems(app, "--keys", "KEY@F,...",
           "scripted key presses for frame F: Escape, and with --debug K, Q, Up",
           [&g](const std::string& item) {
             static const std::map<std::string, eng::Key> names{{"K", eng::Key::K},
                                                                {"Q", eng::Key::Q},
                                                                {"Up", eng::Key::Up},
                                                                {"Escape", eng::Key::Escape}};
             std::string key;
             std::int64_t frame = 0;
             // Starting at end() lets a failed split and an unknown key name share one refusal.
             // The lookup is exact, so "up" is not "Up".
             auto k = names.end();
             if (splitAt(item, key, frame)) k = names.find(key);
             if (k == names.end()) refuse("--keys", "KEY@FRAME items (K, Q, Up, Escape)", item);
             // Unlike taps and clicks, several keys can share a frame: "K@5,Up@5" keeps both.
             g.keys.emplace(frame, k->second);
           });
  app.add_option_function<std::string>(
         "--seed",
         [&g](const std::string& s) {
           // Parsed as 64 bits and limited to the 32-bit maximum, so the narrowing cast below
           // cannot lose anything.
           std::optional<std::int64_t> v =
               cli::parseInt(s, 0, std::numeric_limits<std::uint32_t>::max());
           if (!v) refuse("--seed", "a whole number from 0 to 4294967295", s);
           g.seed = static_cast<std::uint32_t>(*v);
         },
         "seed of the random generator")
      ->type_name("N");
  app.add_flag("--verbose", g.verbose, "echo the game's debug log");
  app.add_flag("--debug", g.debug, "debug keys: K wins the level, Q counts neighbours, Up refills");
}

}  // namespace

// Parses first, then checks what involves several options at once, then derives settings from the
// result. A refusal returns at once with exitCode and error set, so callers must look at exitCode
// before using the options.
ParsedOptions parseAppOptions(int argc, const char* const* argv) {
  ParsedOptions out;
  AppOptions& o = out.options;
  GameOptions& g = out.game;
  CLI::App app{"Matchfire: turn matches so their ends touch matches of their colour.", "matchfire"};
  std::string safeArea;
  std::optional<std::string> font;
  addOptions(app, o, g, safeArea, font);

  std::ostringstream help, err;
  out.exitCode = cli::parse(app, argc, argv, help, err);
  out.help = help.str();
  out.error = err.str();
  if (!out.error.empty() && out.error.back() == '\n') out.error.pop_back();
  // Tests whether a code is present, not whether it is non-zero: --help sets 0 and must return
  // here too.
  if (out.exitCode) return out;
  if (font) o.fontPath = *font;

  if (!safeArea.empty()) {
    // From the bottom-left of the device screen; a rectangle that is not finite or leaves the
    // screen would push the whole interface out of sight.
    std::vector<float> v;
    // The window's size is final by now, as parsing is over. With the default 540x960 window,
    // "0,40,540,880" fits since 40 + 880 = 920, while "0,100,540,880" reaches 980 and is refused.
    const int sw = o.deviceFollowsWindow ? o.window.width : o.deviceWidth;
    const int sh = o.deviceFollowsWindow ? o.window.height : o.deviceHeight;
    // The order matters: the parse and the count of four must hold before v[0] to v[3] are read.
    // Zero width or height is refused, but touching the screen's edges is allowed.
    const bool inside =
        toFloats(safeArea, v) && v.size() == 4 && std::isfinite(v[0]) && std::isfinite(v[1]) &&
        std::isfinite(v[2]) && std::isfinite(v[3]) && v[0] >= 0 && v[1] >= 0 && v[2] > 0 &&
        v[3] > 0 && v[0] + v[2] <= static_cast<float>(sw) && v[1] + v[3] <= static_cast<float>(sh);
    if (!inside) {
      out.error = "matchfire: --safe-area: expected a rectangle x,y,width,height inside the " +
                  std::to_string(sw) + "x" + std::to_string(sh) +
                  (o.deviceFollowsWindow ? " window" : " device screen") + ", got \"" + safeArea +
                  "\"";
      out.exitCode = cli::kExitUsage;
      return out;
    }
    o.safeArea = eng::Rect{v[0], v[1], v[2], v[3]};
  }
  // Both are optionals, so this asks whether each was given, whatever its number.
  if (g.level && g.scene) {
    out.error = "matchfire: --level and --scene both name where to start; give one";
    out.exitCode = cli::kExitUsage;
    return out;
  }
  // A screenshot needs a last frame, so asking for one without --frames means a run of one frame.
  // This has to come before the fixedStep() test, which it turns true; an explicit --frames 0 is
  // left alone.
  if (!o.screenshot.empty() && o.frames < 0) o.frames = 1;
  if (o.fixedStep()) {
    // A scripted run draws offscreen happily; nobody is watching the window.
    o.window.hidden = true;
    // Lets a scripted run go ahead on a machine with no display.
    o.window.requireDisplay = false;
  }
  return out;
}

// Builds the options directly, without the command line, so the hidden-window settings that
// parsing derives for scripted runs are repeated here.
AppOptions hiddenWindowOptions() {
  AppOptions o;
  // The reference phone screen letterboxed in the small window, whatever its drawing size.
  o.deviceFollowsWindow = false;
  o.window.hidden = true;
  o.window.requireDisplay = false;
  // Zero rather than the default -1 makes fixedStep() true, so steps are a fixed 1/60 s instead of
  // following the clock.
  o.frames = 0;
  return o;
}

}  // namespace fe

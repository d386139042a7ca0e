// The game in a window: stored progress, the shipped levels, SDL2 input and OpenGL drawing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board/grid_controller.h"
#include "board/level_file.h"
#include "engine/services/store.h"
#include "engine/ui.h"
#include "flow/game_manager.h"
#include "flow/ui_manager.h"
#include "frontend/app.h"
#include "frontend/app_options.h"
#include "frontend/ui_hit.h"
#include "scenes/game.h"
#include "scenes/real_services.h"

#ifdef __EMSCRIPTEN__
#include "frontend/web/web_page.h"
#include "web/web_state.h"
#endif

namespace {

const char* kGameHelp =
    "  --data-dir DIR           folder of the stored settings and the analytics log\n"
    "  --remote-config FILE     remote-configuration values (JSON)\n"
    "  --levels FILE            a build list other than the shipped levels/build.json\n"
    "  --level N                start at level scene N instead of the stored level\n"
    "  --taps G@F,...           scripted taps: cell G pressed at frame F, released at F+1\n"
    "  --click NAME@F,...       scripted clicks on the shown interface object NAME at frame F\n"
    "  --keys KEY@F,...         scripted key presses (K, Q, Up, Escape) for frame F\n"
    "  --seed N                 seed of the random generator\n"
    "  --verbose                echo the game's debug log\n";

struct GameArgs {
  std::optional<std::string> dataDir, remoteConfig, levels;
  std::optional<int> level;
  std::map<long long, int> taps;            // frame -> cell
  std::map<long long, std::string> clicks;  // frame -> interface object name
  std::multimap<long long, eng::Key> keys;  // frame -> key pressed in it
  std::optional<unsigned> seed;
  bool verbose = false;
  bool help = false;
  std::string error;
};

bool toInt(const std::string& s, long long& out) {
  try {
    std::size_t used = 0;
    out = std::stoll(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

GameArgs parseGameArgs(const std::vector<std::string>& rest) {
  GameArgs a;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    std::string name = rest[i], value;
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    } else if (name != "--verbose" && name != "--help" && name != "-h") {
      if (i + 1 >= rest.size()) {
        a.error = name + ": needs a value";
        return a;
      }
      value = rest[++i];
    }
    long long n = 0;
    if (name == "--data-dir") {
      a.dataDir = value;
    } else if (name == "--remote-config") {
      a.remoteConfig = value;
    } else if (name == "--levels") {
      a.levels = value;
    } else if (name == "--level") {
      if (!toInt(value, n) || n < 2) a.error = "--level: expected a level scene number (2 or more)";
      a.level = static_cast<int>(n);
    } else if (name == "--seed") {
      if (!toInt(value, n) || n < 0) a.error = "--seed: expected a whole number";
      a.seed = static_cast<unsigned>(n);
    } else if (name == "--taps") {
      std::size_t start = 0;
      while (start <= value.size() && a.error.empty()) {
        std::size_t end = value.find(',', start);
        std::string item = value.substr(start, end == std::string::npos ? end : end - start);
        auto at = item.find('@');
        long long cell = 0, frame = 0;
        if (at == std::string::npos || !toInt(item.substr(0, at), cell) ||
            !toInt(item.substr(at + 1), frame) || cell < 0 || frame < 1)
          a.error = "--taps: expected CELL@FRAME items, got '" + item + "'";
        else
          a.taps[frame] = static_cast<int>(cell);
        if (end == std::string::npos) break;
        start = end + 1;
      }
    } else if (name == "--click") {
      std::size_t start = 0;
      while (start <= value.size() && a.error.empty()) {
        std::size_t end = value.find(',', start);
        std::string item = value.substr(start, end == std::string::npos ? end : end - start);
        auto at = item.rfind('@');
        long long frame = 0;
        if (at == std::string::npos || at == 0 || !toInt(item.substr(at + 1), frame) || frame < 1)
          a.error = "--click: expected NAME@FRAME items, got '" + item + "'";
        else
          a.clicks[frame] = item.substr(0, at);
        if (end == std::string::npos) break;
        start = end + 1;
      }
    } else if (name == "--keys") {
      std::size_t start = 0;
      while (start <= value.size() && a.error.empty()) {
        std::size_t end = value.find(',', start);
        std::string item = value.substr(start, end == std::string::npos ? end : end - start);
        auto at = item.rfind('@');
        std::string key = at == std::string::npos ? item : item.substr(0, at);
        long long frame = 0;
        static const std::map<std::string, eng::Key> names{{"K", eng::Key::K},
                                                           {"Q", eng::Key::Q},
                                                           {"Up", eng::Key::Up},
                                                           {"Escape", eng::Key::Escape}};
        auto k = names.find(key);
        if (at == std::string::npos || k == names.end() || !toInt(item.substr(at + 1), frame) ||
            frame < 1)
          a.error = "--keys: expected KEY@FRAME items (K, Q, Up, Escape), got '" + item + "'";
        else
          a.keys.emplace(frame, k->second);
        if (end == std::string::npos) break;
        start = end + 1;
      }
    } else if (name == "--verbose") {
      a.verbose = true;
    } else if (name == "--help" || name == "-h") {
      a.help = true;
    } else {
      a.error = name + ": unknown option (see --help)";
    }
    if (!a.error.empty()) return a;
  }
  return a;
}

std::filesystem::path shippedBuildList() {
  if (const char* env = std::getenv("MATCHFIRE_LEVELS"); env && *env) return env;
  std::filesystem::path src = std::filesystem::path(MATCHFIRE_SOURCE_DIR) / "levels/build.json";
  if (std::filesystem::exists(src)) return src;
  return "levels/build.json";
}

void warn(const std::string& line) {
  std::fprintf(stderr, "matchfire: %s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  fe::ParsedOptions parsed = fe::parseAppOptions(argc, argv);
  if (!parsed.error.empty()) {
    warn(parsed.error);
    return 2;
  }
  GameArgs args = parseGameArgs(parsed.rest);
  if (args.help) {
    std::printf("usage: matchfire [options]\n%s%s", fe::appOptionsHelp(), kGameHelp);
    return 0;
  }
  if (!args.error.empty()) {
    warn(args.error);
    return 2;
  }

  std::filesystem::path buildPath =
      args.levels ? std::filesystem::path(*args.levels) : shippedBuildList();
  auto build = mf::loadBuildList(buildPath);
  if (!build.ok()) {
    warn(build.error().toString());
    return 2;
  }
  auto tablePath = buildPath.parent_path() / "table.json";
  auto table = mf::loadLevelTable(tablePath);
  if (!table.ok()) {
    warn(table.error().toString());
    return 2;
  }

  fe::App app(parsed.options);
  mf::ServiceOptions so;
  so.dataDir = args.dataDir;
#ifdef __EMSCRIPTEN__
  // The page keeps this folder in the browser's storage; vibration stands in for rumble.
  if (!so.dataDir) so.dataDir = fe::web::kDataDir;
  fe::web::readDevice(app.device());
  fe::web::WebHaptics webHaptics;
  eng::IHaptics* haptics = &webHaptics;
#else
  eng::IHaptics* haptics = &app.haptics();
#endif
  so.remoteConfig = args.remoteConfig;
  // Play draws differ from run to run; scripted screenshot runs are repeatable.
  so.seed = args.seed ? *args.seed : (parsed.options.fixedStep() ? 1u : std::random_device{}());
  auto real = mf::openRealServices(so, warn);
  eng::Services services = real->services(haptics, &app.device());
  // A scripted screenshot run never touches the player's progress unless told where to keep it.
  eng::MemoryStore scratch;
  if (parsed.options.fixedStep() && !args.dataDir) services.store = &scratch;

  mf::Game game(services, build.value().files, table.value());
  if (args.verbose) game.world().setLogEcho([](const std::string& l) { warn("log: " + l); });
  int sceneCount = game.sceneCount();
  if (args.level && *args.level >= sceneCount) {
    warn("--level: the build has level scenes 2 to " + std::to_string(sceneCount - 1));
    return 2;
  }
  game.start(args.level ? *args.level : 0);

  auto commit = [&] {
    real->commit();
#ifdef __EMSCRIPTEN__
    mf::web::persistChanges(*real);
#endif
  };
  app.onPause = commit;
  app.onQuit = commit;
  long long releaseAt = -1;
  int announcedScene = -1;
  app.beforeStep = [&](eng::World& w, std::int64_t frame) {
    commit();  // what the last frame changed lands on disk as one write
    if (w.sceneIndex() != announcedScene && w.sceneIndex() >= 2 && mf::GameManager::instance) {
      announcedScene = w.sceneIndex();
      std::printf("matchfire: level scene %d, LEVEL %d, money %s\n", announcedScene,
                  mf::GameManager::instance->currentLvl,
                  mf::UIManager::AmountText(mf::GameManager::instance->money).c_str());
      std::fflush(stdout);
    }
    auto& in = w.input();
    if (frame == releaseAt) {
      in.released = true;
      in.held = false;
    }
    auto tap = args.taps.find(frame);
    auto* grid = mf::GridController::instance.get();
    if (tap != args.taps.end() && grid && w.mainCamera() && tap->second >= 0 &&
        tap->second < static_cast<int>(grid->gridBoxList.size())) {
      eng::Vec3 p = grid->gridBoxList[static_cast<std::size_t>(tap->second)]->object().position();
      eng::Vec3 s = w.mainCamera()->worldToScreenPoint(p);
      in.pointer = {s.x, s.y};
      in.pressed = true;
      in.held = true;
      releaseAt = frame + 1;
    }
    for (auto [k, end] = args.keys.equal_range(frame); k != end; ++k) {
      in.keysDown.insert(k->second);
      in.keysHeld.insert(k->second);
    }
    // A click goes to the topmost button at the middle of a shown interface object, found by
    // name when it is due, as a real press there would.
    auto click = args.clicks.find(frame);
    if (click != args.clicks.end()) {
      eng::Object* o = w.find(click->second);
      eng::Button* b =
          o && o->activeInHierarchy() ? fe::topButtonAt(w, eng::screenCenterOf(*o)) : nullptr;
      if (b)
        b->click();
      else
        warn("--click: no shown button at '" + click->second + "' at frame " +
             std::to_string(frame));
    }
  };

  std::string error;
  if (!app.open(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
#ifdef __EMSCRIPTEN__
  mf::web::exposeState(app, game.world());
  app.runInBrowser(game.world());  // never returns: the browser runs the frames from here on
#endif
  int rc = app.run(game.world());
  if (rc != 0 && !app.lastError().empty()) warn(app.lastError());
  return rc;
}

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
  if (parsed.exitCode) {
    if (*parsed.exitCode == 0) std::fputs(parsed.help.c_str(), stdout);
    if (!parsed.error.empty()) std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return *parsed.exitCode;
  }
  const fe::GameOptions& args = parsed.game;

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
  // The screen is the canvas at the page's pixel ratio; its insets are read again at each size.
  app.onScreenResized = [&app] { fe::web::readDevice(app.device()); };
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
  services.audio = &app.audio();
  app.input().setDebugKeys(args.debug);
  // A scripted screenshot run, or one started at a chosen level, never touches the player's
  // progress unless told where to keep it.
  eng::MemoryStore scratch;
  if ((parsed.options.fixedStep() || args.level) && !args.dataDir) services.store = &scratch;

  mf::Game game(services, build.value().files, table.value());
  if (args.verbose) game.world().setLogEcho([](const std::string& l) { warn("log: " + l); });
  const int sceneCount = game.sceneCount();
  if (args.scene && *args.scene >= sceneCount) {
    warn("--scene: the build has level scenes 2 to " + std::to_string(sceneCount - 1) + ", got " +
         std::to_string(*args.scene));
    return 2;
  }
  int startScene = args.scene ? static_cast<int>(*args.scene) : 0;
  if (args.level) {
    // The player's level N: its number on the level label and the scene that plays it, with
    // the wrap to the return scene after the last level.
    const int returnLevel = build.value().files.back().returnLevel;
    startScene = mf::SceneOfLevel(*args.level, sceneCount, returnLevel);
    services.store->setInt("LEVEL", static_cast<int>(*args.level));
    services.store->setInt("LevelIndex", startScene);
  }
  game.start(startScene);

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
      // Scripted debug keys need --debug, as pressed ones do.
      if (k->second != eng::Key::Escape && !args.debug) continue;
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
  mf::web::exposeState(app, game.world(), *real);
  app.runInBrowser(game.world());  // never returns: the browser runs the frames from here on
#endif
  int rc = app.run(game.world());
  // The window's errors carry the program's name already.
  if (rc != 0 && !app.lastError().empty()) std::fprintf(stderr, "%s\n", app.lastError().c_str());
  return rc;
}

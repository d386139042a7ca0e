// Runs a scenario: finds the levels, fills the recording services, steps the game with a fixed
// frame duration and records the states; the same scenario gives the same bytes every time.
#include "sim/runner.h"

#include "engine/services/recording.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "board/grid_controller.h"
#include "board/json_read.h"
#include "effects/animation_event.h"
#include "flow/banner_ui.h"
#include "flow/tutorial_manager.h"
#include "flow/ui_manager.h"
#include "input/manager.h"

namespace mf::sim {

namespace fs = std::filesystem;

namespace {

// Asking through an error_code keeps the file system from throwing: a missing path or a folder
// that cannot be read simply counts as no file, and the search goes on to the next place.
bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// symlink_status does not follow links, so a link to nowhere counts as present, and so does a path
// whose status cannot be read. loadBuild then tries to load it and reports the failure instead of
// quietly going on without a table.
bool present(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// A build list the scenario names: as given when absolute, else from the current folder, the
// scenario's folder or the source tree, whichever holds it first.
fs::path namedBuildList(const std::string& given, const std::string& scenarioFile) {
  fs::path p(given);
  if (p.is_absolute()) return p;
  for (const fs::path& base :
       {fs::path("."), fs::path(scenarioFile).parent_path(), fs::path(MATCHFIRE_SOURCE_DIR)}) {
    // The base is empty when the scenario is a bare file name such as run.json, which has no
    // folder part.
    fs::path c = base.empty() ? p : base / p;
    if (isFile(c)) return c;
  }
  // No base holds the list, so the name goes on as written and the loader's fault reaches the user
  // under the levels key.
  return p;
}

LoadError fault(const Scenario& s, const std::string& keyPath, const std::string& message) {
  return LoadError{s.file, keyPath, message};
}

struct Build {
  std::vector<LevelFile> levels;
  LevelDataSO table;
};

// An inline level wins and makes a build of one. Otherwise the levels come from the named list or
// the default one. The table is chosen in the same spirit: the scenario's own first, then
// table.json beside the list, then rows derived from the levels.
Expected<Build> loadBuild(const Scenario& s) {
  Build b;
  if (s.level) {
    b.levels.push_back(*s.level);
    b.table = s.table ? *s.table : tableFromLevel(*s.level);
    return b;
  }
  const fs::path list = s.levels ? namedBuildList(*s.levels, s.file) : defaultBuildList();
  Expected<BuildList> loaded = loadBuildList(list);
  if (!loaded) {
    // The fault is in the build list or a level it names; say which scenario key led there.
    const LoadError& e = loaded.error();
    return fault(s, "levels", e.toString());
  }
  b.levels = loaded.value().files;
  if (s.table) {
    b.table = *s.table;
  } else if (fs::path t = loaded.value().dir / "table.json"; present(t)) {
    // A table.json that is there but no regular file (a folder, a FIFO) is refused, as the game
    // refuses it, rather than played around.
    Expected<LevelDataSO> table = loadLevelTable(t);
    if (!table) return fault(s, "levels", table.error().toString());
    b.table = table.value();
  } else {
    // A build without a table plays each level's first mission.
    for (const auto& l : b.levels) {
      LevelDataSO one = tableFromLevel(l);
      // Rows are joined in the order of the build's levels, so the table follows the same order as
      // the level list.
      b.table.levelDatas.insert(b.table.levelDatas.end(), one.levelDatas.begin(),
                                one.levelDatas.end());
    }
  }
  return b;
}

using RunServices = eng::RecordingServices;

// One play of one scenario. The constructor prepares the services and the game, and play() then
// walks the steps. The log, the frame count and the recordings pile up in the members, so an
// object serves for a single run.
class Run {
 public:
  Run(const Scenario& s, Build build) : s_(s) {
    // The services are filled before the Game is created below, so whatever the game reads from
    // them, even while it is being built, is already the scenario's.
    svc_.random.seed(s.seed);
    for (const auto& [k, v] : s.storeInts) svc_.store.setInt(k, v);
    for (const auto& [k, v] : s.storeFloats) svc_.store.setFloat(k, v);
    svc_.store.writes.clear();  // the run's record starts after the stored settings
    svc_.remote.strings = s.remoteStrings;
    svc_.remote.floats = s.remoteFloats;
    svc_.device.model = s.device.model;
    svc_.device.width = s.device.width;
    svc_.device.height = s.device.height;
    svc_.device.safe = {s.device.safeArea[0], s.device.safeArea[1], s.device.safeArea[2],
                        s.device.safeArea[3]};
    // An orientation given in a scenario file has already passed this same parser in readDevice,
    // so the result is not looked at here.
    eng::parseOrientation(s.device.orientation, svc_.device.orient);
    game_ =
        std::make_unique<Game>(svc_.services(), std::move(build.levels), std::move(build.table));
    // The world keeps only its recent log lines; the dumps list every line of the run.
    game_->world().setLogEcho([this](const std::string& line) { log_.push_back(line); });
    // The scenario reader holds frameRate to 1 to 1000, which keeps this division sound: 50 frames
    // a second gives steps of 0.02 seconds.
    dt_ = 1.0 / s.frameRate;
  }

  // Plays the steps in order. Dump steps only record: they run no frame and are not shown to the
  // observer. A fault in a step ends the run at once, and the dumps taken so far are dropped with
  // it.
  Expected<Json> play(const StepObserver& observe) {
    // The scenario reader cannot know how many scenes the build has, so the upper end of the range
    // is checked here.
    if (s_.start >= game_->sceneCount())
      return fault(s_, "start",
                   "scene " + std::to_string(s_.start) + " is not in the build (scenes 0 to " +
                       std::to_string(game_->sceneCount() - 1) + ")");
    // The first frame loads the scene and runs its creation and start-up.
    game_->start(s_.start);
    frame();
    Json dumps = Json::object();
    for (const Step& st : s_.steps) {
      if (st.kind == Step::Kind::Dump) {
        dumps[st.name] = dump();
        continue;
      }
      if (auto f = runStep(st)) return *f;
      if (observe) observe(st, *game_, frames_);
    }
    // The label cannot collide with a step's dump, because readStep refuses "final" as a name.
    dumps["final"] = dump();
    Json out = Json::object();
    // The loading frame is counted as well, so a scenario without steps reports 1.
    out["frames"] = frames_;
    out["dumps"] = std::move(dumps);
    return out;
  }

 private:
  eng::World& world() { return game_->world(); }
  eng::FrameInput& input() { return world().input(); }

  // Time moves only through here. Steps set the input first and then call this, so the game must
  // step before endFrame() closes that frame's input.
  void frame() {
    game_->step(dt_);
    input().endFrame();
    ++frames_;
  }
  void frames(long n) {
    for (long i = 0; i < n; ++i) frame();
  }

  Json dump() {
    Records r{&svc_.store, &svc_.analytics, &svc_.haptics, &svc_.ads, &log_};
    return dumpState(*game_, r);
  }

  // The screen point of the centre of cell g of the running board.
  std::optional<LoadError> cellPoint(const Step& st, const std::string& key, eng::Vec2& out) {
    const std::string p = jsonread::child(st.path, key);
    GridController* g = GridController::instance.get();
    if (!g)
      return fault(
          s_, p,
          "no board in the running scene (scene " + std::to_string(world().sceneIndex()) + ")");
    const int n = static_cast<int>(g->gridBoxList.size());
    // readStep has already refused negative cells; the upper end depends on the board running now.
    // An empty slot in the list is reported the same way as a number past its end.
    if (st.cell >= n || !g->gridBoxList[static_cast<std::size_t>(st.cell)])
      return fault(s_, p,
                   "cell " + std::to_string(st.cell) + " is outside the board (cells 0 to " +
                       std::to_string(n - 1) + ")");
    eng::Camera* cam = world().mainCamera();
    if (!cam) return fault(s_, p, "the running scene has no main camera");
    eng::Vec3 s3 = cam->worldToScreenPoint(
        g->gridBoxList[static_cast<std::size_t>(st.cell)]->object().position());
    out = {s3.x, s3.y};
    return std::nullopt;
  }

  // Sets the press and runs one frame with it. This class leaves held on until release(), so a
  // press step followed by a frames step plays as a long press.
  void pressAt(eng::Vec2 point) {
    input().pointer = point;
    input().pressed = true;
    input().held = true;
    frame();
  }
  // The pointer is not touched, so the finger lifts where it was last put down.
  void release() {
    input().released = true;
    input().held = false;
    frame();
  }

  void click(const std::string& name) {
    // These names must match clickNames() in scenario.cpp. A name accepted there but absent here
    // would pass the reader and then do nothing.
    static const std::pair<const char*, eng::Ref<eng::Button> UIManager::*> kButtons[] = {
        {"settingsBtn", &UIManager::settingsBtn},
        {"privacyBtn", &UIManager::privacyBtn},
        {"vibrationBtn", &UIManager::vibrationBtn},
        {"soundBtn", &UIManager::soundBtn},
        {"nextBtn", &UIManager::nextBtn},
        {"rtBtn", &UIManager::rtBtn},
        {"resetBtn", &UIManager::resetBtn},
        {"settingsCloseBtn", &UIManager::settingsCloseBtn},
    };
    // A scene without the manager or the button has nothing to click; the frame still passes.
    if (UIManager* ui = UIManager::instance.get())
      for (const auto& [n, field] : kButtons)
        if (name == n)
          if (eng::Button* b = (ui->*field).get()) b->click();
  }

  // Must cover the names in callNames(). As with click(), a target that is not in the scene is
  // passed over without a fault, and the caller still runs a frame.
  void call(const std::string& name) {
    if (name == "Manager.HintActive") {
      if (auto* m = Manager::instance.get()) m->HintActive();
    } else if (name == "UIManager._CallCompleteEvent") {
      if (auto* u = UIManager::instance.get()) u->_CallCompleteEvent();
    } else if (name == "TutorialManager.CloseHand") {
      if (auto* t = TutorialManager::instance.get()) t->CloseHand();
    } else if (name == "AnimationEvent._OnUpdateValue") {
      if (auto* a = world().findComponent<AnimationEvent>()) a->_OnUpdateValue(0);
    } else if (name == "GridController.SettingsButton") {
      if (auto* g = GridController::instance.get()) g->SettingsButton();
    } else if (name == "GridController.PositionControl") {
      if (auto* g = GridController::instance.get()) g->PositionControl();
    } else if (name == "BannerUI.CloseBannerUI") {
      if (auto* b = BannerUI::instance.get()) b->CloseBannerUI();
    }
  }

  std::optional<LoadError> runStep(const Step& st) {
    switch (st.kind) {
      case Step::Kind::Frames:
        frames(st.count);
        break;
      case Step::Kind::Seconds:
        // Part frames round up: 0.5 seconds at 25 frames a second is 12.5, so 13 frames. The small
        // subtraction absorbs floating-point error: 0.07 * 100 comes out just above 7 and would
        // otherwise give 8 frames.
        frames(static_cast<long>(std::ceil(st.seconds * s_.frameRate - 1e-9)));
        break;
      case Step::Kind::Tap:
      case Step::Kind::Press: {
        eng::Vec2 point;
        if (auto f = cellPoint(st, st.kind == Step::Kind::Tap ? "tap" : "press", point)) return f;
        pressAt(point);
        // A tap therefore takes two frames, one with the press and one with the release.
        if (st.kind == Step::Kind::Tap) release();
        break;
      }
      case Step::Kind::Release:
        release();
        break;
      case Step::Kind::PressScreen:
        pressAt(st.point);
        break;
      case Step::Kind::Key:
      case Step::Kind::HoldKey: {
        const int n = st.kind == Step::Kind::Key ? 1 : st.count;
        for (int i = 0; i < n; ++i) {
          // The key goes down once, before the first frame, and is marked held before each one.
          // With a count of 0 no frame runs at all.
          if (i == 0) input().keysDown.insert(st.key);
          input().keysHeld.insert(st.key);
          frame();
        }
        input().keysHeld.erase(st.key);
        break;
      }
      case Step::Kind::Click:
        click(st.name);
        frame();
        break;
      case Step::Kind::Call:
        call(st.name);
        frame();
        break;
      case Step::Kind::Until:
        // The board is checked before each frame, so one already settled costs none. Running out
        // of frames is not a fault: the next step simply starts on an unsettled board.
        for (int i = 0; i < st.count && !game_->settled(); ++i) frame();
        break;
      case Step::Kind::Dump:
        // play() handles dumps itself and does not pass them on; the case only completes the
        // switch.
        break;
    }
    return std::nullopt;
  }

  // Held by reference, so the caller's scenario must outlive the run.
  const Scenario& s_;
  // Declared before game_, so it is destroyed after it; the game works on these services as long
  // as it lives.
  RunServices svc_;
  std::vector<std::string> log_;  // every debug line of the run; outlives the game that writes it
  std::unique_ptr<Game> game_;
  double dt_ = 1.0 / 60;
  long frames_ = 0;
};

}  // namespace

fs::path defaultBuildList() {
  // An empty variable counts as unset. A set one is final: its path is returned without checking
  // that the list exists, so a wrong value surfaces as a load fault rather than falling back to
  // another list.
  if (const char* env = std::getenv("MATCHFIRE_LEVELS"); env && *env) {
    fs::path p(env);
    std::error_code ec;
    return fs::is_directory(p, ec) ? p / "build.json" : p;
  }
  std::vector<fs::path> candidates{fs::path(MATCHFIRE_SOURCE_DIR) / "levels" / "build.json"};
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path dir = exe.parent_path();
    // Looks in the executable's folder and the two above it: for /a/b/bin/run these are /a/b/bin,
    // /a/b and /a.
    for (int up = 0; up < 3; ++up) {
      candidates.push_back(dir / "levels" / "build.json");
      dir = dir.parent_path();
    }
  }
  candidates.push_back(fs::path("levels") / "build.json");
  for (const auto& c : candidates)
    if (isFile(c)) return c;
  // With no list found, the source tree's path is still returned, so the loader has a definite
  // place to complain about.
  return candidates.front();
}

// Load faults come back as values, but exceptions thrown by the game pass through to the caller;
// runScenarioText is where they become an exit code.
Expected<Json> runParsed(const Scenario& scenario, const StepObserver& observe) {
  Expected<Build> build = loadBuild(scenario);
  if (!build) return build.error();
  Run run(scenario, std::move(build.value()));
  return run.play(observe);
}

int runScenarioText(const std::string& text, const std::string& file, std::ostream& out,
                    std::ostream& err) {
  Expected<Scenario> s = parseScenario(text, file);
  if (!s) {
    err << s.error().toString() << "\n";
    return kExitInvalid;
  }
  try {
    Expected<Json> result = runParsed(s.value());
    if (!result) {
      err << result.error().toString() << "\n";
      return kExitInvalid;
    }
    // Output is written only after the whole run has succeeded, so a failed run leaves `out`
    // untouched.
    out << result.value().dump(2) << "\n";
    return kExitRan;
  } catch (const std::exception& e) {
    err << file << ": the run stopped: " << e.what() << "\n";
    return kExitFault;
  }
}

// The path also serves as the scenario's name, which is how a relative build list can be found
// beside the scenario file.
int runScenario(const std::string& path, std::ostream& out, std::ostream& err) {
  Expected<std::string> text = jsonread::readFile(path);
  if (!text) {
    err << text.error().toString() << "\n";
    return kExitInvalid;
  }
  return runScenarioText(text.value(), path, out, err);
}

}  // namespace mf::sim

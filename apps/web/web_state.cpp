// The state the page reads as JSON, and the storage hand-off after saves.
#include "web/web_state.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "board/grid_box.h"
#include "board/grid_controller.h"
#include "flow/game_manager.h"
#include "frontend/ui_hit.h"
#include "frontend/viewport.h"
#include "frontend/web/web_page.h"
#include "pieces/match.h"
#include "scenes/screen_layout.h"

namespace mf::web {
namespace {

fe::App* gApp = nullptr;
eng::World* gWorld = nullptr;
RealServices* gReal = nullptr;
int gSaves = 0, gLines = 0, gRequests = 0;

// clang-format off
EM_JS(char*, pageStorageProblem, (), {
  return allocateUTF8(Module.matchfireStorageProblem || "");
});
// clang-format on

EM_BOOL pageResized(int, const EmscriptenUiEvent*, void*) {
  if (gApp) fe::web::readDevice(gApp->device());
  return EM_FALSE;
}

}  // namespace

std::string storageProblem() {
  char* p = pageStorageProblem();
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

void persistChanges(RealServices& real) {
  real.hostProblem = fe::web::persistFailing() ? "the browser did not keep it" : "";
  // A tab that saves nothing never copies: its folder may lack what the storage holds.
  if (!real.store || !real.store->readOnly().empty()) return;
  int saves = real.store ? real.store->saves() : 0;
  auto* log = dynamic_cast<eng::JsonLinesAnalytics*>(real.analytics.get());
  int lines = log ? log->written() : 0;
  if (saves == gSaves && lines == gLines) return;
  gSaves = saves;
  gLines = lines;
  fe::web::persistData(++gRequests);
}

void exposeState(fe::App& app, eng::World& world, RealServices& real) {
  gApp = &app;
  gWorld = &world;
  gReal = &real;
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, pageResized);
}

}  // namespace mf::web

// The game as the page sees it: frame, scene, level, moves left, stored values, and each cell's
// match with its turn and its centre in page (CSS) pixels.
extern "C" EMSCRIPTEN_KEEPALIVE const char* matchfire_state() {
  using mf::web::gApp;
  using mf::web::gReal;
  using mf::web::gWorld;
  static std::string text;
  nlohmann::json j;
  if (!gApp || !gWorld) return "{}";
  const eng::IDevice& device = gApp->device();
  j["frame"] = gApp->framesRun();
  j["paused"] = gApp->paused();
  j["scene"] = gWorld->sceneIndex();
  j["model"] = device.modelName();
  eng::Rect safe = device.safeArea();
  j["safeArea"] = {safe.x, safe.y, safe.width, safe.height};
  if (auto* gm = mf::GameManager::instance.get()) j["level"] = gm->currentLvl;
  fe::SdlAudio& audio = gApp->audio();
  j["sound"] = {
      {"open", audio.deviceOpen()}, {"on", audio.enabled()}, {"heard", audio.samplesHeard()}};
  // Saved to the data folder, and the copy request that put it in the browser's storage.
  j["unsaved"] = gReal && gReal->store && gReal->store->dirty();
  j["persistRequested"] = mf::web::gRequests;
  j["saveProblem"] = gReal ? gReal->problem() : "";
  j["stored"] = nlohmann::json::object();
  if (const eng::IStore* store = gWorld->services().store)
    for (const auto& [k, v] : store->ints()) j["stored"][k] = v;
  int ww = 0, wh = 0;
  if (gApp->platform()) gApp->platform()->windowSize(ww, wh);
  // The screen in drawing pixels, and the safe area and the board in page (CSS) pixels from
  // the top-left corner, as the screen's layout placed them.
  j["screen"] = {device.screenWidth(), device.screenHeight()};
  auto toPage = [&](const eng::Rect& r) {
    const eng::Vec2 a = fe::deviceToWindow({r.x, r.y + r.height}, ww, wh, device.screenWidth(),
                                           device.screenHeight());
    const eng::Vec2 b = fe::deviceToWindow({r.x + r.width, r.y}, ww, wh, device.screenWidth(),
                                           device.screenHeight());
    return nlohmann::json::array({a.x, a.y, b.x - a.x, b.y - a.y});
  };
  j["safeAreaPage"] = toPage(safe);
  if (auto* fit = mf::ScreenFit::instance.get()) {
    j["arrangement"] = mf::arrangementName(fit->layout().arrangement);
    j["boardPage"] = toPage(fit->layout().board);
  }
  j["cells"] = nlohmann::json::array();
  auto* grid = mf::GridController::instance.get();
  const eng::Camera* camera = gWorld->mainCamera();
  if (grid && camera) {
    j["moves"] = grid->moveCount;
    for (std::size_t g = 0; g < grid->gridBoxList.size(); ++g) {
      mf::GridBox* box = grid->gridBoxList[g].get();
      // The cell's match also while it turns, burns or falls in.
      mf::Match* m = box ? box->match.get() : nullptr;
      if (!m) continue;
      eng::Vec3 s = camera->worldToScreenPoint(m->object().position());
      eng::Vec2 p =
          fe::deviceToWindow({s.x, s.y}, ww, wh, device.screenWidth(), device.screenHeight());
      j["cells"].push_back(
          {{"cell", g}, {"angle", m->object().eulerAngles().y}, {"x", p.x}, {"y", p.y}});
    }
  }
  // The buttons a press would reach now (none hidden under a panel), by name, with their
  // centres in page pixels.
  j["buttons"] = nlohmann::json::array();
  fe::forEachShownElement(*gWorld, [&](const eng::Object& o) {
    auto* button = o.getComponent<eng::Button>();
    const eng::Vec2 centre = eng::screenCenterOf(o);
    if (!button || fe::topButtonAt(*gWorld, centre) != button) return;
    eng::Vec2 p = fe::deviceToWindow(centre, ww, wh, device.screenWidth(), device.screenHeight());
    j["buttons"].push_back({{"name", o.name}, {"x", p.x}, {"y", p.y}});
  });
  text = j.dump();
  return text.c_str();
}

// Called by the page from the player's first tap, click or key: the one moment a browser lets
// audio start. True once the sound is open.
extern "C" EMSCRIPTEN_KEEPALIVE int matchfire_start_sound() {
  return mf::web::gApp && mf::web::gApp->audio().open() ? 1 : 0;
}

// The phone's Back, as the page sees it: the game gets the Escape key, a window's back key.
extern "C" EMSCRIPTEN_KEEPALIVE void matchfire_back() {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
  }
}

// Records the state of a running game for the scenario runner. Reading never changes the
// game: materials are read from the renderer's slots without making its own copy.
#include "sim/state_dump.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "board/grid_controller.h"
#include "effects/effect_manager.h"
#include "engine/float_chars.h"
#include "flow/banner_ui.h"
#include "flow/safe_area_script.h"
#include "flow/tutorial_manager.h"
#include "flow/ui_manager.h"
#include "input/manager.h"
#include "pieces/match.h"
#include "stalemate/stalemate.h"

namespace mf::sim {

// Widening a float directly would print noise: 0.1f as a double is 0.10000000149011612, while
// going through its shortest text gives 0.1. A whole value such as 3.0f becomes the integer 3, and
// negative zero becomes plain 0.
Json floatJson(float f) {
  if (!std::isfinite(f)) return nullptr;
  // The bound keeps the cast well inside the 64-bit range; whole values from 1e15 up take the text
  // path below instead.
  if (f == std::trunc(f) && std::fabs(f) < 1e15f) return static_cast<std::int64_t>(f);
  char buf[64];
  auto r = eng::floatToChars(buf, buf + sizeof buf, f);
  *r.ptr = '\0';
  // The double nearest to the shortest float text prints back as that same text.
  return std::strtod(buf, nullptr);
}

Json timeJson(double seconds) {
  // One frame at 60 per second, 0.0166666..., becomes 16667 microseconds and is returned as
  // 0.016667. Dividing a whole number by 1e6 yields the double nearest to that decimal, so no
  // stray digits follow.
  const double us = std::round(seconds * 1e6);
  // Whole seconds leave no remainder and come out as integers: 2.0 gives 2000000, then 2.
  if (std::fmod(us, 1e6) == 0) return static_cast<std::int64_t>(us / 1e6);
  return us / 1e6;
}

namespace {

Json vec(eng::Vec2 v) {
  return Json::array({floatJson(v.x), floatJson(v.y)});
}
Json vec(eng::Vec3 v) {
  return Json::array({floatJson(v.x), floatJson(v.y), floatJson(v.z)});
}
Json color(const eng::Color& c) {
  return Json::array({floatJson(c.r), floatJson(c.g), floatJson(c.b), floatJson(c.a)});
}

// A null object counts as not shown. Where a missing object must be told apart from a hidden one,
// shownOrNull gives null for the first and false for the second.
bool shown(const eng::Object* o) {
  return o && o->activeInHierarchy();
}
Json shownOrNull(const eng::Object* o) {
  return o ? Json(shown(o)) : Json(nullptr);
}
Json textOrNull(const eng::Text* t) {
  return t ? Json(t->text) : Json(nullptr);
}

// The first slot of the renderer: its own copy once made, else the shared material, whose
// colour the copy would start from.
const eng::Material* firstMaterial(const eng::Renderer* r) {
  // The result is a bare pointer owned by the renderer's slot, so use it at once and don't keep
  // it. Null means there is no renderer or it has no slots.
  if (!r || r->materials.empty()) return nullptr;
  return r->materials[0].get();
}

Json matchJson(const Match* m) {
  if (!m) return nullptr;
  const eng::Object& o = m->object();
  Json j;
  j["name"] = o.name;
  j["gridNumber"] = m->gridNumber;
  j["colorNumber"] = m->colorNumber;
  // The angle comes from the object's current rotation, the next value from the match's own field,
  // so the dump shows both sides.
  j["angle"] = floatJson(o.eulerAngles().y);
  j["rotationYAxis"] = floatJson(m->rotationYAxis);
  j["endingDirection"] = m->endingDirection;
  j["burn"] = m->burn;
  j["clickOn"] = m->clickOn;
  j["controlOn"] = m->controlOn;
  j["rotating"] = m->rotating;
  j["shown"] = shown(&o);
  j["position"] = vec(o.position());
  return j;
}

Json boardJson(const GridController& g) {
  // A board that has not started has no stalemate yet: no reserve and no hint floors.
  const Stalemate* stalemate = Stalemate::Find(g);
  Json b;
  b["moveCount"] = g.moveCount;
  b["maxColorCount"] = g.maxColorCount;
  b["gameEnd"] = g.gameEnd;
  b["rotatingObject"] = g.rotatingObject;
  b["burnControlActive"] = g.burnControlActive;
  b["shuffle"] = g.shuffle;
  b["activeBurnedCount"] = g.activeBurnedCount;
  b["activeDownCount"] = g.activeDownCount;
  b["burnedSpeed"] = floatJson(g.burnedSpeed);
  b["burnedDestroyedTime"] = floatJson(g.burnedDestroyedTime);
  b["colorNumberInLevel"] = g.colorNumberInLevel;
  Json mats = Json::array();
  if (stalemate)
    for (const auto& m : stalemate->matOrijinals) mats.push_back(m ? Json(m->name) : Json(nullptr));
  b["matOrijinals"] = mats;

  // Turns a neighbour pointer into its position in gridBoxList, the same numbering as the cells
  // array. A missing neighbour and one that isn't in the list both give null. The search is linear
  // and runs for every neighbour slot of every cell.
  auto indexOf = [&](const GridBox* box) -> Json {
    if (!box) return nullptr;
    for (std::size_t i = 0; i < g.gridBoxList.size(); ++i)
      if (g.gridBoxList[i].get() == box) return static_cast<int>(i);
    return nullptr;
  };
  // Starts as an explicit array because a default Json is null, which is what an empty list would
  // otherwise print as.
  Json cells = Json::array();
  for (const auto& ref : g.gridBoxList) {
    const GridBox* c = ref.get();
    // A missing cell still takes its place, so entry i stays cell i and the neighbour indexes keep
    // pointing at the right entries.
    if (!c) {
      cells.push_back(nullptr);
      continue;
    }
    Json cj;
    cj["isFull"] = c->isFull;
    Json slots = Json::array();
    // Slot order is kept, nulls included, because position carries meaning: the hint treats the
    // first four slots as the direct neighbours.
    for (const auto& n : c->neighbourGridBox) slots.push_back(indexOf(n.get()));
    cj["neighbourGridBox"] = slots;
    // During a hint pulse this is the colour of the moment, somewhere between the floor's own and
    // the hint colour, not the resting one.
    const eng::Material* floor = firstMaterial(c->rend.get());
    cj["floorColor"] = floor ? color(floor->color) : Json(nullptr);
    cj["activeMatch"] = matchJson(c->activeMatch.get());
    cj["match"] = matchJson(c->match.get());
    cells.push_back(cj);
  }
  b["cells"] = cells;

  Json names = Json::array();
  for (const auto& m : g.sceneMatchList)
    names.push_back(m ? Json(m->object().name) : Json(nullptr));
  b["sceneMatchList"] = names;
  Json reserve = Json::array();
  // An empty list that outlives the call lets the choice below bind a reference on either branch
  // without copying the reserve. Its type must stay that of shuffles2.
  static const std::vector<eng::Ref<Match>> kNoReserve;
  const auto& reserveList = stalemate ? stalemate->shuffles2 : kNoReserve;
  for (const auto& ref : reserveList) {
    const Match* m = ref.get();
    if (!m) {
      reserve.push_back(nullptr);
      continue;
    }
    Json r;
    r["gridNumber"] = m->gridNumber;
    r["colorNumber"] = m->colorNumber;
    r["angle"] = floatJson(m->object().eulerAngles().y);
    r["shown"] = shown(&m->object());
    reserve.push_back(r);
  }
  b["shuffles2"] = reserve;
  return b;
}

Json screenJson(const eng::World& w) {
  Json s;
  // Stays null when the scene has no safe area script, or when neither the script nor its object
  // supplies a rectangle.
  Json safe = nullptr;
  if (const auto* script = w.findComponent<SafeAreaScript>()) {
    // The panel is the script's own rectangle; before scene start it is not taken yet.
    const eng::RectTransform* rt = script->panelSafeArea.get();
    if (!rt) rt = script->object().getComponent<eng::RectTransform>();
    if (rt) {
      safe = Json::object();
      safe["anchorMin"] = vec(rt->anchorMin);
      safe["anchorMax"] = vec(rt->anchorMax);
    }
  }
  s["safeArea"] = safe;
  Json banner = nullptr;
  if (BannerUI* b = BannerUI::instance.get()) {
    banner = Json::object();
    banner["shown"] = shown(&b->object());
    banner["BannerOran"] = floatJson(b->BannerOran);
    // Visibility above is that of the banner component's object, whereas size and position belong
    // to its background, which can be absent on its own.
    const eng::RectTransform* rt =
        b->bannerBackGround ? b->bannerBackGround->object().getComponent<eng::RectTransform>()
                            : nullptr;
    banner["size"] = rt ? vec(rt->sizeDelta) : Json(nullptr);
    banner["anchoredPosition"] = rt ? vec(rt->anchoredPosition) : Json(nullptr);
  }
  s["banner"] = banner;
  return s;
}

Json goalsJson(const GridController& g) {
  Json goals = Json::array();
  for (const auto& ref : g.goalObjectList) {
    const GoalObject* w = ref.get();
    if (!w) {
      goals.push_back(nullptr);
      continue;
    }
    Json j;
    j["shown"] = shown(&w->object());
    j["colorNumber"] = w->colorNumber;
    j["goal"] = w->goal;
    j["isTrue"] = w->isTrue;
    j["text"] = textOrNull(w->goalText.get());
    goals.push_back(j);
  }
  return goals;
}

Json analyticsJson(const eng::RecordingAnalytics* a) {
  Json list = Json::array();
  // Without a recorder the list is empty, the same as a run that sent no events.
  if (!a) return list;
  for (const auto& e : a->events) {
    Json j;
    j["event"] = e.event;
    // The name key exists for custom events only, so a reader of the dump can't count on it.
    if (e.event == "custom") j["name"] = e.name;
    j["level"] = e.level;
    Json params = Json::object();
    // The key also stays where it first appeared: a=1, b=2, a=3 is written as a:3, b:2.
    for (const auto& [k, v] : e.params) params[k] = v;  // a repeated name keeps its last value
    j["params"] = params;
    list.push_back(j);
  }
  return list;
}

}  // namespace

// Only the world comes from `game`; board, managers and interface are read through their static
// instances, so those must belong to the same running game. Keys print in the order they are
// assigned here, so moving a block changes the output text.
Json dumpState(const Game& game, const Records& records) {
  const eng::World& w = game.world();
  Json s;
  s["scene"] = w.sceneIndex();
  s["frame"] = w.frame();
  s["time"] = timeJson(w.time());

  const GridController* g = GridController::instance.get();
  s["board"] = g ? boardJson(*g) : Json(nullptr);

  if (const Manager* m = Manager::instance.get()) {
    Json mj;
    mj["mainMatch"] = m->mainMatch ? Json(m->mainMatch->object().name) : Json(nullptr);
    mj["timer"] = floatJson(m->timer);
    mj["tempTimer"] = floatJson(m->tempTimer);
    s["manager"] = mj;
  } else {
    s["manager"] = nullptr;
  }

  if (const EffectManager* e = EffectManager::instance.get()) {
    Json ej;
    ej["fireEffectCount"] = e->fireEffectCount;
    ej["starEffects"] = e->starEffects();
    s["effects"] = ej;
  } else {
    s["effects"] = nullptr;
  }

  // Without a board the two screen keys are still written, as null, and bannerRequested follows
  // them in both cases, so the shape stays the same.
  Json screen = g ? screenJson(w) : Json::object({{"safeArea", nullptr}, {"banner", nullptr}});
  screen["bannerRequested"] = records.ads ? Json(records.ads->bannerRequested()) : Json(nullptr);
  s["screen"] = screen;

  // No board gives an empty list here, unlike the null under "board".
  s["goals"] = g ? goalsJson(*g) : Json::array();

  const UIManager* ui = UIManager::instance.get();
  Json labels;
  labels["moveCountText"] = g ? textOrNull(g->moveCountText.get()) : Json(nullptr);
  labels["levelText"] = g ? textOrNull(g->levelText.get()) : Json(nullptr);
  labels["lvlTxt"] = ui ? textOrNull(ui->lvlTxt.get()) : Json(nullptr);
  labels["inGameMoneyTxt"] = ui ? textOrNull(ui->inGameMoneyTxt.get()) : Json(nullptr);
  labels["moneyText"] = g ? textOrNull(g->moneyText.get()) : Json(nullptr);
  labels["gainTxt"] = ui ? textOrNull(ui->gainTxt.get()) : Json(nullptr);
  s["labels"] = labels;

  Json sh;
  // In this block null means that the interface or the object is missing, and false that it exists
  // but is hidden.
  sh["winPanel"] = ui ? shownOrNull(ui->winPanel.get()) : Json(nullptr);
  sh["failPanel"] = ui ? shownOrNull(ui->failPanel.get()) : Json(nullptr);
  sh["settingsPanel"] = ui ? shownOrNull(ui->settingsPanel.get()) : Json(nullptr);
  sh["hand"] = ui ? shownOrNull(ui->hand.get()) : Json(nullptr);
  sh["tutorialText"] =
      ui && ui->tutorialText ? Json(shown(&ui->tutorialText->object())) : Json(nullptr);
  sh["matchUI"] = g ? shownOrNull(g->matchUI.get()) : Json(nullptr);
  if (const TutorialManager* t = TutorialManager::instance.get()) {
    Json hands = Json::array();
    for (const auto& h : t->handList) hands.push_back(shownOrNull(h.get()));
    sh["tutorialHands"] = hands;
  } else {
    sh["tutorialHands"] = nullptr;
  }
  s["shown"] = sh;

  Json sliders;
  sliders["vibrationToggle"] =
      ui && ui->vibrationToggle ? floatJson(ui->vibrationToggle->value) : Json(nullptr);
  sliders["soundToggle"] =
      ui && ui->soundToggle ? floatJson(ui->soundToggle->value) : Json(nullptr);
  s["sliders"] = sliders;

  // Used without a null check, so the world must have a haptics service even when records.haptics
  // is null.
  const eng::IHaptics* haptics = w.services().haptics;
  s["hapticsEnabled"] = haptics->enabled();

  Json store;
  // Made as objects up front so that a missing or empty store prints {} for both and not null.
  Json ints = Json::object(), floats = Json::object();
  if (records.store) {
    for (const auto& [k, v] : records.store->ints()) ints[k] = v;
    for (const auto& [k, v] : records.store->floats()) floats[k] = floatJson(v);
  }
  store["int"] = ints;
  store["float"] = floats;
  s["store"] = store;

  s["analytics"] = analyticsJson(records.analytics);

  Json plays = Json::array();
  if (records.haptics)
    for (const auto& p : records.haptics->plays) {
      Json j;
      j["preset"] = eng::presetName(p.preset);
      j["felt"] = p.felt;
      plays.push_back(j);
    }
  s["haptics"] = plays;

  // The log is the one record that must be set, since it is dereferenced unchecked. All of its
  // lines are copied, so a later dump repeats those of an earlier one.
  s["log"] = *records.log;
  return s;
}

}  // namespace mf::sim

// Adds the tutorial manager and the level's extras to a level scene.
#include "scenes/screen_parts.h"

#include <algorithm>

#include "board/grid_controller.h"
#include "flow/screen_setup.h"
#include "flow/tutorial_manager.h"
#include "scenes/level_scene.h"
#include "scenes/resources.h"
#include "scenes/screen_layout.h"
#include "scenes/tutorial_guide.h"

namespace mf {

namespace {
bool hasExtra(const LevelFile& level, const char* name) {
  return std::find(level.extras.begin(), level.extras.end(), name) != level.extras.end();
}

// One hand per tutorial step, pointing at the step's first cell; hidden until it opens.
void buildTutorialManager(eng::World& w, const LevelFile& level, eng::Object* canvas) {
  auto* tm = w.createObject("TutorialManager")->addComponent<TutorialManager>();
  tm->tutorialNumber = level.tutorial->tutorialNumber;
  int step = 0;
  for (const auto& s : level.tutorial->steps) {
    GridMain gm;
    gm.gridNumberList = s.gridNumberList;
    for (int g : s.gridNumberList) {
      const LevelCell& c = level.cells[static_cast<std::size_t>(g)];
      gm.gridDesigns.push_back({c.colorNumber, g, {0, static_cast<float>(c.angle), 0}});
    }
    tm->gridMains.push_back(gm);
    eng::Object* hand = w.createObject("TutorialHand_" + std::to_string(step++), canvas);
    hand->layer = kLayerUI;
    auto* rt = hand->addComponent<eng::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->sizeDelta = {170, 170};
    rt->pivot = {0.2f, 0.9f};
    auto* img = hand->addComponent<eng::Image>();
    img->sprite = spriteNamed(w.resources(), "hand");
    auto* tap = hand->addComponent<HandTap>();
    if (!s.gridNumberList.empty()) tap->follow(cellPosition(s.gridNumberList[0], level.rows), {});
    hand->setActive(false);
    tm->handList.push_back(hand);
  }
  // The hand goes once the player has made the move it teaches; its caption in the strip under
  // the board shows while the hand does.
  const auto& steps = level.tutorial->steps;
  const int n = level.tutorial->tutorialNumber;
  if (n < 0 || n >= static_cast<int>(steps.size()) ||
      tm->handList.size() <= static_cast<std::size_t>(n))
    return;
  auto* closer = w.createObject("TutorialCloser")->addComponent<TutorialCloser>();
  const auto& cells = steps[static_cast<std::size_t>(n)].gridNumberList;
  closer->taughtCell = cells.empty() ? -1 : cells[0];
  closer->hand = tm->handList[static_cast<std::size_t>(n)];
  // The caption is the box of its first line, placed by the screen's layout in the room it
  // keeps under the board; the lines hang from it.
  eng::Object* safe = w.find("SafeArea");
  eng::Object* caption = w.createObject("TutorialCaption", safe ? safe : canvas);
  caption->layer = kLayerUI;
  auto* crt = caption->addComponent<eng::RectTransform>();
  crt->anchorMin = crt->anchorMax = {0.5f, 0};
  crt->sizeDelta = {1000, kCaptionLineHeight};
  crt->anchoredPosition = {0, 372};
  const char* lines[] = {"Fire runs on through every touching",
                         "match of its colour. Dots show a touch."};
  for (int i = 0; i < 2; ++i) {
    eng::Object* line = w.createObject("TutorialCaption_" + std::to_string(i), caption);
    line->layer = kLayerUI;
    auto* rt = line->addComponent<eng::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    rt->anchoredPosition = {0, -kCaptionLineStep * static_cast<float>(i)};
    auto* t = line->addComponent<eng::Text>();
    t->text = lines[i];
    t->fontSize = 46;
    t->color = {0.96f, 0.95f, 0.92f, 1};
  }
  caption->setActive(false);
  closer->caption = caption;
}
}  // namespace

void buildScreenParts(eng::World& w, const LevelFile& level, eng::Object* canvas,
                      eng::Object* safeArea) {
  if (level.tutorial) buildTutorialManager(w, level, canvas);
  ScreenSetup setup;
  setup.canvas = canvas;
  if (hasExtra(level, "SafeAreaScript")) setup.safePanel = safeArea;
  if (hasExtra(level, "BannerUI")) {
    setup.bannerStrip = w.createObject("BannerStrip", canvas);
    setup.bannerStrip->layer = kLayerUI;
  }
  if (hasExtra(level, "C_CoinExplotion")) {
    setup.coinHolder = w.createObject("CoinExplotion", canvas);
    setup.coinHolder->layer = kLayerUI;
    setup.wordElmasParent = w.find("MoneyCoin");
  }
  setup.advertManager = hasExtra(level, "AdManager");
  addScreenComponents(w, setup);
}

}  // namespace mf

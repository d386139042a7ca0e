// What the interface draws over the game's own labels: a tick for a reached goal, centred goal
// icons, the move count's warning colour, "+" on the gain and money that counts up as the
// reward's coins land.
#include "scenes/hud_feedback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "board/goal_object.h"
#include "support/test_board.h"

namespace mf::test {
namespace {

eng::Object* named(TestBoard& g, const std::string& name) {
  eng::Object* o = g.world().find(name);
  EXPECT_NE(o, nullptr) << name;
  return o;
}

TEST(HudFeedback, AReachedGoalShowsATickAndFewMovesShowInTheWarningColour) {
  // Turning 16 burns the three colour-0 matches of row 2; the goal of three is reached.
  TestBoard g({"-- -- -- -- -- -- -- --",  //
               "-- -- -- -- -- -- -- --",  //
               "0v 0h 0v -- -- -- -- --"},
              {.moves = 6, .goals = {{0, 3}, {1, 9}}, .otoControl = false});
  g.start();
  g.frames(1);
  HudFeedback& hud = *g.world().find("HudFeedback")->getComponent<HudFeedback>();
  // Two goals of the three widgets: they sit either side of the strip's middle.
  auto x = [&](int i) {
    return g.grid()
        .goalObjectList[i]
        ->object()
        .getComponent<eng::RectTransform>()
        ->anchoredPosition.x;
  };
  EXPECT_FLOAT_EQ(x(0), -x(1));
  EXPECT_FALSE(hud.goals[0].tick->activeSelf());
  EXPECT_NE(g.grid().moveCountText->color, hud.moveWarning) << "six moves left";
  g.tap(16);
  g.seconds(1.5);
  EXPECT_TRUE(hud.goals[0].tick->activeSelf());
  EXPECT_FALSE(g.grid().goalObjectList[0]->goalText->enabled) << "the tick instead of 0";
  EXPECT_EQ(g.grid().goalObjectList[0]->goalText->text, "0") << "the game's label stays";
  EXPECT_FALSE(hud.goals[1].tick->activeSelf());
  EXPECT_EQ(g.grid().moveCountText->color, hud.moveWarning) << "five moves left";
}

TEST(HudFeedback, TheGainReadsPlusAndMoneyCountsUpAsTheCoinsLand) {
  TestBoard g(stillTwoRowLevel());
  g.start();
  g.frames(1);
  eng::Text* hudMoney = named(g, "InGameMoneyShown")->getComponent<eng::Text>();
  eng::Text* gain = named(g, "GainShown")->getComponent<eng::Text>();
  EXPECT_EQ(hudMoney->text, "0");
  g.key(eng::Key::K);  // win: the reward is paid at once
  const float reward = g.gm().money;
  ASSERT_GT(reward, 0);
  EXPECT_EQ(g.ui().inGameMoneyTxt->text, UIManager::AmountText(reward));
  g.seconds(1);
  EXPECT_EQ(hudMoney->text, "0") << "no coin has flown yet";
  g.seconds(1.05 + 2.4);  // the panel opened 2 s after the win; coins land 2 to 2.95 s later
  EXPECT_NE(hudMoney->text, "0");
  EXPECT_NE(hudMoney->text, UIManager::AmountText(reward)) << "still counting";
  g.seconds(1);
  EXPECT_EQ(hudMoney->text, UIManager::AmountText(reward));
  EXPECT_EQ(gain->text, "+" + UIManager::AmountText(reward));
}

TEST(HudFeedback, TheHintedMatchRocksWhileItsFloorPulsesAndSettlesAfter) {
  TestBoard g({"-- -- -- -- -- -- -- --",  //
               "-- -- -- -- -- -- -- --",  //
               "0v 0h 0v -- -- -- -- --",  //
               "-- -- -- -- -- -- -- --"},
              {.goals = {{0, 3}}, .otoControl = false});
  g.start();
  auto turnedBodies = [&] {
    std::vector<int> cells;
    for (auto& cell : g.grid().gridBoxList)
      if (Match* m = cell->activeMatch.get(); m && m->matchObject)
        if (m->matchObject->localEuler.get().y != 0) cells.push_back(cell->gridNumber);
    return cells;
  };
  g.grid().ControlHint();  // cell 17 passes the move test: its floor and 16's and 18's pulse
  float furthest = 0;
  for (int f = 0; f < 30; ++f) {
    g.frames(1);
    auto turned = turnedBodies();
    ASSERT_LE(turned.size(), 1u) << "only the hinted match rocks";
    if (!turned.empty()) {
      EXPECT_EQ(turned[0], 17);
      Match* m = g.activeAt(turned[0]);
      furthest = std::max(furthest, std::fabs(m->matchObject->localEuler.get().y));
      EXPECT_EQ(m->YAngle(), m->rotationYAxis) << "the match itself keeps its angle";
    }
  }
  EXPECT_GT(furthest, 3.0f);
  g.seconds(2.5);  // both legs of the pulse are over
  EXPECT_TRUE(turnedBodies().empty());
}

}  // namespace
}  // namespace mf::test

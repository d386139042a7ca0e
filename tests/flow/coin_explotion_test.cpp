// The reward coin flight in screen pixels: the ring burst, the staggered flight to the target,
// hiding on arrival only, and the single flights from a board point to the interface.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "flow/coin_explotion.h"
#include "flow/screen_setup.h"
#include "flow/ui_manager.h"
#include "support/test_board.h"

namespace mf {
namespace {

// Plays the reward coin flights on a simulated clock and checks where the coins stand on screen.
// CoinScene puts a camera, a button, a money target and the coin component on a held board; a test
// then starts a burst or a single flight, steps frames at 60 a second and compares screen
// positions. plainCoin gives a coin without a RectTransform, so the burst runs with both kinds of
// coin. The last test plays a whole level instead, where a win starts the burst.
eng::Prefab plainCoin() {
  eng::Prefab p;
  p.name = "PlainCoin";
  p.build = [](eng::World& w) {
    eng::Object* o = w.createObject("PlainCoin");
    o->addComponent<eng::Image>();
    return o;
  };
  return p;
}

struct CoinScene {
  test::TestBoard b{{}, test::kHeld};
  eng::Object* canvas = nullptr;
  eng::Object* button = nullptr;
  eng::Object* target = nullptr;
  C_CoinExplotion* fx = nullptr;

  explicit CoinScene(eng::Prefab coin = coinPicturePrefab()) {
    // The effect is not handed a camera, so it has to find this one, which looks straight down
    // from a height of 100.
    eng::Object* cam = b.world().createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->localPosition = {0, 100, 0};
    cam->localEuler = {90, 0, 0};
    cam->addComponent<eng::Camera>();
    canvas = b.canvas();
    button = rect("NextButton", {0.5f, 0.5f}, {0, -300});
    target = rect("Money", {1, 1}, {-150, -60});
    fx = b.world().createObject("CoinExplotion", canvas)->addComponent<C_CoinExplotion>();
    // Coin prefabs and target are set before awakeNew, so they are in place when the component
    // wakes.
    fx->coinSprite = coin;
    fx->donatObject = coin;
    fx->wordElmasParent = target;
    b.world().awakeNew();
    b.frames(1);
  }
  eng::Object* rect(const std::string& name, eng::Vec2 anchor, eng::Vec2 pos) {
    eng::Object* o = b.world().createObject(name, canvas);
    auto* rt = o->addComponent<eng::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->sizeDelta = {200, 100};
    rt->anchoredPosition = pos;
    return o;
  }
  // Steps frame by frame, noting the frame at which each coin was first seen hidden.
  std::vector<int> hideFrames(int frames) {
    // -1 marks a coin not yet seen hidden; frames count from 1, so a caller can test for a value
    // above 0. The size is taken once: the burst must have filled the list before the call, and
    // the list must not grow during it.
    std::vector<int> at(fx->coList.size(), -1);
    for (int f = 1; f <= frames; ++f) {
      b.frames(1);
      for (std::size_t k = 0; k < fx->coList.size(); ++k)
        if (at[k] < 0 && fx->coList[k] && !fx->coList[k]->activeSelf()) at[k] = f;
    }
    return at;
  }
};

TEST(C_CoinExplotion, BurstRingsTheButtonThenLeavesOneCoinEvery50Milliseconds) {
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "coin without a RectTransform" : "coin with a RectTransform");
    CoinScene s(plain ? plainCoin() : coinPicturePrefab());
    EXPECT_EQ(C_CoinExplotion::Instance.get(), s.fx);
    EXPECT_EQ(s.fx->count, 20);
    EXPECT_EQ(s.fx->radius, 5);
    const auto draws = s.b.s.random.draws();
    s.fx->PlayReward(s.button, s.target);
    ASSERT_EQ(s.fx->coList.size(), 20u);
    EXPECT_EQ(s.b.s.random.draws() - draws, 40u);  // u and v for every coin

    s.b.frames(19);  // 0.3 s: the ring has formed
    const eng::Vec3 p = screenPositionOf(*s.button);
    for (int i = 0; i < 20; ++i) {
      eng::Object* coin = s.fx->coList[static_cast<std::size_t>(i)].get();
      ASSERT_NE(coin, nullptr);
      EXPECT_EQ(coin->parent(), s.button);
      // Coin i stands i/20 of a turn round the button. Coin 5 has the angle pi/2, so sine 1 and
      // cosine 0 put it 5 pixels along x and none along y.
      const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / 20;
      const eng::Vec3 at = screenPositionOf(*coin);
      // A coin may lie up to 25 pixels off its ring place on either axis, so this is a bound and
      // not an exact match; the extra 0.001 absorbs float rounding.
      EXPECT_LE(std::fabs(at.x - (p.x + std::sin(angle) * 5)), 25.001f) << i;
      EXPECT_LE(std::fabs(at.y - (p.y + std::cos(angle) * 5)), 25.001f) << i;
      EXPECT_TRUE(coin->activeSelf());
    }

    // Departures start 1 s after the burst; each flight lasts 1 s and ends hidden.
    const std::vector<int> hidden = s.hideFrames(200);
    for (std::size_t k = 0; k < hidden.size(); ++k) ASSERT_GT(hidden[k], 0) << k;
    EXPECT_GE(hidden[0] + 19, 118);  // about 2 s after the burst (19 frames were run above)
    EXPECT_LE(hidden[0] + 19, 123);
    // Three frames are the 50 ms gap. The last coin trails the first by 19 * 3 = 57 frames, so it
    // is hidden by about frame 180 of the 219 run.
    for (std::size_t k = 1; k < hidden.size(); ++k) EXPECT_EQ(hidden[k] - hidden[k - 1], 3) << k;
    for (auto& c : s.fx->coList) {
      ASSERT_TRUE(c);
      EXPECT_TRUE(eng::approxEqual(screenPositionOf(*c), screenPositionOf(*s.target)));
    }
  }
}

// A coin's destination is fixed when it departs, and on arrival it hides only if the target is
// still there. The first coin left before the move and stays visible; the last left after it and
// hides.
TEST(C_CoinExplotion, ACoinThatArrivesWhereTheTargetNoLongerIsStaysShown) {
  CoinScene s;
  s.fx->PlayReward(s.button, s.target);
  s.b.frames(60 + 15);  // five coins have left for the target's first place
  s.target->getComponent<eng::RectTransform>()->anchoredPosition = {-400, -60};
  s.b.frames(200);
  EXPECT_TRUE(s.fx->coList.front()->activeSelf());
  EXPECT_FALSE(s.fx->coList.back()->activeSelf());
}

TEST(C_CoinExplotion, ZeroCoinsMakeNothingAndDrawNothing) {
  CoinScene s;
  s.fx->count = 0;
  const auto draws = s.b.s.random.draws();
  const auto objects = s.b.world().objects().size();
  s.fx->PlayReward(s.button, s.target);
  // Runs past 2 s, when the first coin of a burst would arrive, so coins made late would be
  // noticed too.
  s.b.frames(130);
  EXPECT_TRUE(s.fx->coList.empty());
  EXPECT_EQ(s.b.s.random.draws(), draws);
  EXPECT_EQ(s.b.world().objects().size(), objects);
}

TEST(C_CoinExplotion, SingleFlightsGoFromTheBoardPointToTheTargetAndAreRemoved) {
  CoinScene s;
  ASSERT_TRUE(s.fx->cam);
  const eng::Vec3 board{3, 0, -2};
  const eng::Vec3 from = s.fx->cam->worldToScreenPoint(board);
  const eng::Vec3 to = screenPositionOf(*s.target);

  s.fx->AddUIObject(board, s.target, 0.5f);
  ASSERT_EQ(s.target->children().size(), 1u);
  eng::Object* flown = s.target->children()[0];
  EXPECT_TRUE(eng::approxEqual(screenPositionOf(*flown), {from.x, from.y, 0}));
  // The raw pointer must not be used once the coin is destroyed; the Ref turns false at that
  // moment.
  eng::Ref<eng::Object> ref(flown);
  s.b.frames(15);  // half way, linear
  const eng::Vec3 mid = screenPositionOf(*flown);
  EXPECT_NEAR(mid.x, (from.x + to.x) / 2, 1.0f);
  EXPECT_NEAR(mid.y, (from.y + to.y) / 2, 1.0f);
  s.b.frames(17);
  EXPECT_FALSE(ref);

  // No target or duration is passed: the coin goes to wordElmasParent, the same label here, and is
  // gone after 62 frames, about 1.03 s.
  s.fx->AddElmasEffectWordToCanvas(board);
  ASSERT_EQ(s.target->children().size(), 1u);
  eng::Ref<eng::Object> coin(s.target->children()[0]);
  s.b.frames(30);  // the default ease is past half way at half time
  EXPECT_TRUE(coin);
  EXPECT_GT(std::fabs(screenPositionOf(*coin).x - from.x), std::fabs(to.x - from.x) / 2);
  s.b.frames(32);
  EXPECT_FALSE(coin);
}

TEST(C_CoinExplotion, TheWinPanelsRewardCoinsFlyToTheMoneyLabel) {
  LevelFile l = test::stillTwoRowLevel();
  test::TestBoard g(l);
  g.start();
  C_CoinExplotion* fx = C_CoinExplotion::Instance.get();
  ASSERT_NE(fx, nullptr);
  g.key(eng::Key::K);  // wins the level; the win panel opens 2 s later
  g.seconds(1.9);
  EXPECT_TRUE(fx->coList.empty());
  g.seconds(0.2);
  ASSERT_TRUE(g.ui().winPanel->activeSelf());
  ASSERT_EQ(fx->coList.size(), 20u);
  eng::Object* gain = &g.ui().gainTxt->object();
  eng::Object* money = &g.ui().inGameMoneyTxt->object();
  for (auto& c : fx->coList) EXPECT_EQ(c->parent(), gain);
  // The last coin leaves 1.95 s after the burst and lands at 2.95 s, so 3.1 s covers all 20.
  g.seconds(3.1);
  for (auto& c : fx->coList) {
    EXPECT_FALSE(c->activeSelf());
    EXPECT_TRUE(eng::approxEqual(screenPositionOf(*c), screenPositionOf(*money)));
  }
}

}  // namespace
}  // namespace mf

// A world handed no services gets stand-ins that do nothing and answer with the caller's
// default, and a whole level plays on them: start-up, a turn, the win and its reward.
#include <gtest/gtest.h>

#include "board/grid_controller.h"
#include "engine/world.h"
#include "flow/game_manager.h"
#include "flow/ui_manager.h"
#include "scenes/game.h"
#include "support/test_board.h"

namespace {

TEST(NullServices, StandInsAnswerWithTheDefaults) {
  eng::World world{eng::Services{}};
  const eng::Services& s = world.services();
  ASSERT_TRUE(s.store && s.remote && s.analytics && s.ads && s.haptics && s.device && s.random);

  s.store->setInt("LEVEL", 7);
  EXPECT_FALSE(s.store->hasKey("LEVEL")) << "a stand-in store keeps nothing";
  EXPECT_EQ(s.store->getInt("LEVEL", 1), 1);
  EXPECT_FLOAT_EQ(s.store->getFloat("Player_Money", 3), 3);
  EXPECT_TRUE(s.store->ints().empty());
  EXPECT_EQ(s.remote->getString("LevelDataSettings", "x"), "x");
  EXPECT_FLOAT_EQ(s.remote->getFloat("HintTime", 10), 10);

  bool called = false;
  s.ads->setOnStarted([&] { called = true; });
  s.ads->start();
  s.ads->loadBanner(true);
  for (int i = 0; i < 120; ++i) world.step(1.0 / 60);
  EXPECT_FALSE(called) << "no advert service ever starts";
  EXPECT_FALSE(s.ads->bannerShown());

  EXPECT_EQ(s.device->screenWidth(), 1080);
  EXPECT_EQ(s.device->screenHeight(), 1920);
  EXPECT_EQ(s.device->safeArea(), (eng::Rect{0, 0, 1080, 1920}));

  // The world's own generator draws as one seeded with 1.
  eng::Random seeded(1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.random->range(0, 1000), seeded.range(0, 1000));
}

TEST(NullServices, GivenServicesAreKept) {
  eng::MemoryStore store;
  eng::World world{eng::Services{.store = &store}};
  EXPECT_EQ(world.services().store, &store);
  world.services().store->setInt("LEVEL", 4);
  EXPECT_EQ(store.getInt("LEVEL", 1), 4);
}

TEST(NullServices, ALevelPlaysWithoutAnyService) {
  std::vector<mf::LevelFile> levels{mf::test::stillTwoRowLevel()};
  mf::LevelDataSO table = mf::test::shippedTable();
  mf::Game game(eng::Services{}, std::move(levels), std::move(table));
  game.start(2);
  game.step(1.0 / 60);
  mf::GridController* gc = mf::GridController::instance.get();
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->gridBoxList.size(), 16u);
  EXPECT_TRUE(gc->burnControlActive) << "the start-up ran to its end";
  EXPECT_FLOAT_EQ(gc->burnedSpeed, 0.001f) << "the remote stand-in serves the defaults";

  // K wins the level: the reward is drawn, stored (nowhere), reported (to nobody), felt (by
  // nobody) and the win panel opens.
  eng::FrameInput& in = game.world().input();
  in.keysDown.insert(eng::Key::K);
  game.step(1.0 / 60);
  in.endFrame();
  for (int i = 0; i < 180; ++i) game.step(1.0 / 60);
  mf::GameManager* gm = mf::GameManager::instance.get();
  ASSERT_NE(gm, nullptr);
  EXPECT_GE(gm->money, 12);
  EXPECT_LE(gm->money, 18);
  ASSERT_TRUE(mf::UIManager::instance && mf::UIManager::instance->winPanel);
  EXPECT_TRUE(mf::UIManager::instance->winPanel->activeSelf());
}

}  // namespace

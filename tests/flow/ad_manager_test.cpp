// The advert manager: one for the whole run, the banner asked for once after the advert
// service has started, and the request reported.
#include <gtest/gtest.h>

#include <algorithm>

#include "flow/ad_manager.h"
#include "flow/screen_setup.h"
#include "support/test_board.h"

namespace mf {
namespace {

int bannerEvents(const test::TestServices& s) {
  return static_cast<int>(std::count_if(
      s.analytics.events.begin(), s.analytics.events.end(), [](const eng::AnalyticsEvent& e) {
        return e.event == "custom" && e.name == "banner_load_called";
      }));
}

// Scenes 0 and 1 each carry an advert manager, as every level scene does.
struct AdRun : test::TestBoard {
  AdRun() : TestBoard({}, test::kHeld) {
    world().setSceneBuilder(
        [](eng::World& w, int) {
          ScreenSetup setup;
          addScreenComponents(w, setup);
        },
        2);
  }
  int liveManagers() {
    int n = 0;
    for (auto& o : world().objects())
      if (!o->destroyed() && o->getComponent<AdManager>()) ++n;
    return n;
  }
};

TEST(AdManager, RequestsTheBannerOnceAfterTheServiceStarted) {
  AdRun r;
  r.s.store.setInt("LEVEL", 7);
  r.world().loadScene(0);
  r.frames(1);
  AdManager* first = AdManager::instance.get();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(r.s.ads.bannerRequested());
  EXPECT_EQ(bannerEvents(r.s), 0);

  r.s.ads.start();
  r.frames(3);
  EXPECT_TRUE(r.s.ads.bannerRequested());
  ASSERT_EQ(bannerEvents(r.s), 1);
  const auto& e = r.s.analytics.events.back();
  EXPECT_EQ(e.level, 7);
  EXPECT_TRUE(e.params.empty());
  ASSERT_TRUE(first->bannerCanvas);
  EXPECT_TRUE(first->bannerCanvas->dontDestroyOnLoad);

  // A later scene's advert manager removes itself; the first one and its canvas stay.
  r.world().loadScene(1);
  r.frames(3);
  EXPECT_EQ(AdManager::instance.get(), first);
  EXPECT_EQ(r.liveManagers(), 1);
  EXPECT_TRUE(first->bannerCanvas);
  EXPECT_EQ(bannerEvents(r.s), 1);
  int loads = 0;
  for (const auto& c : r.s.ads.calls)
    if (c.kind == eng::AdsCall::Kind::LoadBanner) {
      ++loads;
      EXPECT_TRUE(c.autoShow);
      EXPECT_TRUE(c.accepted);
    }
  EXPECT_EQ(loads, 1);
}

TEST(AdManager, LevelDefaultsToOneAndAnAlreadyStartedServiceStillGetsOneRequest) {
  AdRun r;
  r.s.ads.start();
  r.frames(1);  // the service has started before any advert manager exists
  r.world().loadScene(0);
  r.frames(3);
  ASSERT_EQ(bannerEvents(r.s), 1);
  EXPECT_EQ(r.s.analytics.events.back().level, 1);
}

TEST(AdManager, AManagerGoneBeforeTheServiceStartsRequestsNothing) {
  AdRun r;
  r.world().loadScene(0);
  r.frames(1);
  ASSERT_TRUE(AdManager::instance);
  r.world().destroy(&AdManager::instance->object());
  r.frames(1);
  r.s.ads.start();
  r.frames(3);
  EXPECT_FALSE(r.s.ads.bannerRequested());
  EXPECT_EQ(bannerEvents(r.s), 0);
}

}  // namespace
}  // namespace mf

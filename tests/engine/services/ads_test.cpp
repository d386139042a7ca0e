// The advert service: start-up after game time, then a banner that loads and shows.
#include "engine/services/ads.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(LocalAds, StartsAfterItsDelayAndCallsBackOnce) {
  LocalAds ads;  // 0.5 s
  int calls = 0;
  ads.setOnStarted([&] { ++calls; });
  ads.update(kFrame);  // not started yet: time does not count
  ads.start();
  ads.start();  // a second start does not restart the delay
  for (int f = 1; f < 30; ++f) {
    ads.update(kFrame);
    ASSERT_FALSE(ads.started()) << "frame " << f;
  }
  ads.update(kFrame);  // 30 frames = 0.5 s
  EXPECT_TRUE(ads.started());
  for (int f = 0; f < 10; ++f) ads.update(kFrame);
  EXPECT_EQ(calls, 1);

  // Set after start-up: called at once.
  int late = 0;
  ads.setOnStarted([&] { ++late; });
  EXPECT_EQ(late, 1);
}

TEST(LocalAds, BannerIsIgnoredBeforeStartThenLoadsOnTheNextUpdate) {
  LocalAds ads(0.1f);
  ads.loadBanner(true);
  EXPECT_FALSE(ads.bannerRequested());
  ads.start();
  for (int f = 0; f < 6; ++f) ads.update(kFrame);
  ASSERT_TRUE(ads.started());
  EXPECT_FALSE(ads.bannerLoaded());  // the early request was dropped, not queued

  ads.loadBanner(true);
  EXPECT_TRUE(ads.bannerRequested());
  EXPECT_FALSE(ads.bannerLoaded());
  ads.update(kFrame);
  EXPECT_TRUE(ads.bannerLoaded());
  EXPECT_TRUE(ads.bannerShown());
}

TEST(LocalAds, BannerWithoutAutoShowWaitsToBeShown) {
  LocalAds ads(0.0f);
  ads.start();
  ads.update(kFrame);
  ads.loadBanner(false);
  ads.update(kFrame);
  EXPECT_TRUE(ads.bannerLoaded());
  EXPECT_FALSE(ads.bannerShown());
  ads.showBanner();
  EXPECT_TRUE(ads.bannerShown());
  ads.hideBanner();
  EXPECT_FALSE(ads.bannerShown());
}

TEST(LocalAds, ARequestFromTheStartedCallbackLoadsOneFrameLater) {
  LocalAds ads(0.0f);
  ads.setOnStarted([&] { ads.loadBanner(true); });
  ads.start();
  ads.update(kFrame);
  EXPECT_TRUE(ads.started());
  EXPECT_TRUE(ads.bannerRequested());
  EXPECT_FALSE(ads.bannerLoaded());
  ads.update(kFrame);
  EXPECT_TRUE(ads.bannerShown());
}

TEST(RecordingAds, StartsOnTheFirstUpdateAndRecordsCalls) {
  RecordingAds ads;
  ads.loadBanner(true);
  ads.start();
  EXPECT_FALSE(ads.started());
  ads.update(kFrame);
  EXPECT_TRUE(ads.started());
  ads.loadBanner(true);
  ads.update(kFrame);
  EXPECT_TRUE(ads.bannerShown());
  EXPECT_EQ(ads.updates, 2);
  ASSERT_EQ(ads.calls.size(), 3u);
  EXPECT_EQ(ads.calls[0].kind, AdsCall::Kind::LoadBanner);
  EXPECT_FALSE(ads.calls[0].accepted);
  EXPECT_EQ(ads.calls[1].kind, AdsCall::Kind::Start);
  EXPECT_TRUE(ads.calls[2].accepted);

  RecordingAds empty;  // no advert to serve
  empty.seq.loadsBanners = false;
  empty.start();
  empty.update(kFrame);
  empty.loadBanner(true);
  empty.update(kFrame);
  EXPECT_TRUE(empty.bannerRequested());
  EXPECT_FALSE(empty.bannerLoaded());
}

}  // namespace
}  // namespace eng

// Every service as its recording test double, in one bundle: the headless runner, the tests
// and the benchmarks run the game on it.
#pragma once

#include "engine/services/ads.h"
#include "engine/services/analytics.h"
#include "engine/services/audio.h"
#include "engine/services/device.h"
#include "engine/services/haptics.h"
#include "engine/services/random.h"
#include "engine/services/remote_config.h"
#include "engine/services/services.h"
#include "engine/services/store.h"

namespace eng {

struct RecordingServices {
  MemoryStore store;
  MemoryRemoteConfig remote;
  RecordingAnalytics analytics;
  RecordingAds ads;
  RecordingHaptics haptics;
  SimDevice device;
  Random random{1};
  RecordingAudio audio;
  Services services() {
    return {&store, &remote, &analytics, &ads, &haptics, &device, &random, &audio};
  }
};

}  // namespace eng

// The set of services a game is handed; a null pointer means that service is absent.
#pragma once

#include "engine/services/ads.h"
#include "engine/services/analytics.h"
#include "engine/services/audio.h"
#include "engine/services/device.h"
#include "engine/services/haptics.h"
#include "engine/services/random.h"
#include "engine/services/remote_config.h"
#include "engine/services/store.h"

namespace eng {

struct Services {
  IStore* store = nullptr;
  IRemoteConfig* remote = nullptr;
  IAnalytics* analytics = nullptr;
  IAds* ads = nullptr;
  IHaptics* haptics = nullptr;
  IDevice* device = nullptr;
  Random* random = nullptr;
  IAudio* audio = nullptr;  // sound effects
};

}  // namespace eng

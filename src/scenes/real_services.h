// The services of a real run: the stored settings file, the remote-configuration file, the
// analytics log, the local advert service and the random generator, from options and the
// environment.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/ads.h"
#include "engine/services/analytics.h"
#include "engine/services/random.h"
#include "engine/services/remote_config.h"
#include "engine/services/services.h"
#include "engine/services/store.h"

namespace mf {

struct ServiceOptions {
  std::optional<std::string> dataDir;       // --data-dir, else $MATCHFIRE_DATA_DIR, else XDG
  std::optional<std::string> remoteConfig;  // --remote-config, else $MATCHFIRE_REMOTE_CONFIG
  std::uint32_t seed = 1;
};

struct RealServices {
  std::unique_ptr<eng::FileStore> store;
  std::unique_ptr<eng::IRemoteConfig> remote;
  std::unique_ptr<eng::IAnalytics> analytics;
  eng::LocalAds ads;
  eng::Random random;

  eng::Services services(eng::IHaptics* haptics, eng::IDevice* device) {
    return {store.get(), remote.get(), analytics.get(), &ads, haptics, device, &random};
  }
  // Saves the values changed since the last call as one atomic write: everything a frame
  // changes (a win moves four counters) lands together or not at all.
  void commit() {
    if (store && store->dirty()) store->flush();
  }
};

std::unique_ptr<RealServices> openRealServices(const ServiceOptions& options,
                                               std::function<void(const std::string&)> warn);

}  // namespace mf

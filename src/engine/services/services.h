// The set of services a game is handed, and the stand-ins a World puts in for absent ones.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/services/ads.h"
#include "engine/services/analytics.h"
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
};

// The stand-ins for the services a game was not handed. Each does nothing and answers with the
// caller's default, so the game never tests whether a service is there. A World puts them in
// for every service it is given as null.
class NullStore : public IStore {
 public:
  bool hasKey(const std::string&) const override { return false; }
  int getInt(const std::string&, int def) const override { return def; }
  float getFloat(const std::string&, float def) const override { return def; }
  void setInt(const std::string&, int) override {}
  void setFloat(const std::string&, float) override {}
  void deleteKey(const std::string&) override {}
  void flush() override {}
  const std::map<std::string, int>& ints() const override { return ints_; }
  const std::map<std::string, float>& floats() const override { return floats_; }

 private:
  std::map<std::string, int> ints_;
  std::map<std::string, float> floats_;
};

class NullRemoteConfig : public IRemoteConfig {
 public:
  std::string getString(const std::string&, const std::string& def) const override { return def; }
  float getFloat(const std::string&, float def) const override { return def; }
};

class NullAnalytics : public IAnalytics {
 public:
  void levelStarted(int, const AnalyticsParams&) override {}
  void levelCompleted(int, const AnalyticsParams&) override {}
  void levelFailed(int, const AnalyticsParams&) override {}
  void custom(const std::string&, int, const AnalyticsParams&) override {}
  void openPrivacyView() override {}
};

// No advert service: it never starts, so no banner is ever loaded or shown.
class NullAds : public IAds {
 public:
  void start() override {}
  void update(float) override {}
  bool started() const override { return false; }
  void setOnStarted(std::function<void()>) override {}
  void loadBanner(bool) override {}
  bool bannerLoaded() const override { return false; }
  bool bannerShown() const override { return false; }
  bool bannerRequested() const override { return false; }
};

// No device to ask: a 1080 x 1920 portrait screen, all of it safe, without a model name.
class NullDevice : public IDevice {
 public:
  int screenWidth() const override { return 1080; }
  int screenHeight() const override { return 1920; }
  Rect safeArea() const override { return {0, 0, 1080, 1920}; }
  Orientation orientation() const override { return Orientation::Portrait; }
  std::string modelName() const override { return ""; }
  void setKeepAwake(bool) override {}
  bool keepAwake() const override { return false; }
  void setTargetFrameRate(int) override {}
  int targetFrameRate() const override { return -1; }
};

// One stand-in of each kind, and a generator of its own (seed 1) for a world handed none: the
// game always draws from one seeded generator.
struct NullServices {
  NullStore store;
  NullRemoteConfig remote;
  NullAnalytics analytics;
  NullAds ads;
  NullHaptics haptics;
  NullDevice device;
  Random random;
};

// `given`, with every null entry pointing at its stand-in in `nulls`.
inline Services withNulls(Services given, NullServices& nulls) {
  if (!given.store) given.store = &nulls.store;
  if (!given.remote) given.remote = &nulls.remote;
  if (!given.analytics) given.analytics = &nulls.analytics;
  if (!given.ads) given.ads = &nulls.ads;
  if (!given.haptics) given.haptics = &nulls.haptics;
  if (!given.device) given.device = &nulls.device;
  if (!given.random) given.random = &nulls.random;
  return given;
}

}  // namespace eng

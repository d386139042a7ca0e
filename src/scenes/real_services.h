// The services of a real run: the stored settings file, the remote-configuration file, the
// analytics log, the local advert service and the random generator, from options and the
// environment; and what the player is told when progress cannot be saved.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/ads.h"
#include "engine/services/analytics.h"
#include "engine/services/data_lock.h"
#include "engine/services/random.h"
#include "engine/services/remote_config.h"
#include "engine/services/services.h"
#include "engine/services/store.h"

namespace mf {

struct ServiceOptions {
  std::optional<std::string> dataDir;       // --data-dir, else $MATCHFIRE_DATA_DIR, else XDG
  std::optional<std::string> remoteConfig;  // --remote-config, else $MATCHFIRE_REMOTE_CONFIG
  std::uint32_t seed = 1;
  // Settings in memory and no analytics log: the data folder is never opened, read or written
  // (scripted and preview runs).
  bool inMemory = false;
  // Set when the host already knows the folder must not be written (the browser: another tab
  // owns the stored progress, or it could not be read): why, in a few words for the player.
  std::string readOnly;
  // Passed to the store (tests fill the disk through it).
  eng::FileStore::Options storeOptions;
};

// One data folder has one writer: the first process takes the folder's lock and saves; a
// second one started on the same folder reads the progress, says once that it plays without
// saving, and writes nothing there (no settings, no analytics), so it can never put an older
// level over the first one's progress.
struct RealServices {
  using Warn = std::function<void(const std::string&)>;
  // A save that failed is tried again when the values change, or after this many commits
  // without a change (about two seconds of frames), so freed space is noticed.
  static constexpr int kRetryEvery = 120;

  eng::DataLock lock;
  std::unique_ptr<eng::FileStore> store;  // null in memory
  eng::MemoryStore memory;                // the settings of an in-memory run
  std::unique_ptr<eng::IRemoteConfig> remote;
  std::unique_ptr<eng::IAnalytics> analytics;
  eng::LocalAds ads;
  eng::Random random;
  Warn warn;
  // A failure the host met after the store's save (the browser's copy to its storage); shown
  // like a failed save while set.
  std::string hostProblem;

  eng::Services services(eng::IHaptics* haptics, eng::IDevice* device) {
    eng::IStore* s = store ? static_cast<eng::IStore*>(store.get()) : &memory;
    return {s, remote.get(), analytics.get(), &ads, haptics, device, &random};
  }
  // Saves the values changed since the last call as one atomic write: everything a frame
  // changes (a win moves four counters) lands together or not at all. After a failed save it
  // tries again when something changed, or every kRetryEvery calls.
  void commit();
  // Tries to save what is pending now; true when nothing is left unsaved.
  bool retry();
  // Empty while progress is saved (or kept in memory on purpose); else why it is not, in a few
  // words for the player ("the disk is full").
  std::string problem() const;
  // Whether a retry may help (a failed write), as opposed to a store that saves nothing in this
  // run (another process owns the folder, the file cannot be read).
  bool retryable() const;
  // Empty when everything is saved; else one line for the end of the run: what was not saved
  // and why.
  std::string unsavedAtQuit() const;

 private:
  friend std::unique_ptr<RealServices> openRealServices(const ServiceOptions&,
                                                        std::function<void(const std::string&)>);
  bool save();
  std::string notSaving_;  // why this run saves nothing, for the player
  int commitsSinceTry_ = 0;
};

std::unique_ptr<RealServices> openRealServices(const ServiceOptions& options,
                                               std::function<void(const std::string&)> warn);

}  // namespace mf

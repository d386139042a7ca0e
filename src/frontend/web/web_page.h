// The page around the game in a browser: device facts from the browser, the data folder kept in
// IndexedDB, vibration.
#pragma once

#include "engine/services/haptics.h"
#include "frontend/window_device.h"

namespace fe::web {

// The folder of the stored settings and the analytics log: an IndexedDB-backed file system
// that the page mounts and fills from the browser's storage before main runs.
inline constexpr const char* kDataDir = "/data";

// Sets the device's model name from the user agent and its safe area from the page's CSS
// safe-area insets (call again after the page changes size).
void readDevice(WindowDevice& device);

// Starts copying the data folder to the browser's storage; a call while a copy runs makes one
// more copy follow it, so the last change always lands, and a failed copy is tried again.
// `request` numbers the calls: the page reads in Module.matchfirePersistedUpTo the last one
// whose changes are stored.
void persistData(int request);
// True while the last copy to the browser's storage failed (it is being tried again).
bool persistFailing();

// The page's quit screen (the game's progress is saved; close the tab or go back to the game):
// shown by the pause panel's quit, closed by the player.
void showQuitScreen();
bool quitScreenShown();

// Haptic presets as vibrations where the browser has them; silence, never a failure, where it
// does not (or blocks them before the first tap).
class WebHaptics : public eng::IHaptics {
 public:
  void play(eng::HapticPreset preset) override;
  void setEnabled(bool on) override { enabled_ = on; }
  bool enabled() const override { return enabled_; }
  int playCount() const { return plays_; }

 private:
  bool enabled_ = true;
  int plays_ = 0;
};

}  // namespace fe::web

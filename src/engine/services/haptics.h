// Haptics: preset vibration patterns behind a global enable flag.
#pragma once

#include <vector>

namespace eng {

enum class HapticPreset { Success, Failure, HeavyImpact, SoftImpact };
// "success", "failure", "heavy", "soft".
const char* presetName(HapticPreset preset);

struct HapticPlay {
  HapticPreset preset;
  bool felt;  // the flag was on when it played
  bool operator==(const HapticPlay&) const = default;
};

class IHaptics {
 public:
  virtual ~IHaptics() = default;
  virtual void play(HapticPreset preset) = 0;
  virtual void setEnabled(bool on) = 0;
  virtual bool enabled() const = 0;
};

// The test double: every play recorded, felt or not.
class RecordingHaptics : public IHaptics {
 public:
  void play(HapticPreset preset) override { plays.push_back({preset, enabled_}); }
  void setEnabled(bool on) override { enabled_ = on; }
  bool enabled() const override { return enabled_; }

  std::vector<HapticPlay> plays;

 private:
  bool enabled_ = true;
};

// No haptic hardware: nothing is ever felt; the flag is kept so the settings still read back.
class NullHaptics : public IHaptics {
 public:
  void play(HapticPreset) override {}
  void setEnabled(bool on) override { enabled_ = on; }
  bool enabled() const override { return enabled_; }

 private:
  bool enabled_ = true;
};

}  // namespace eng

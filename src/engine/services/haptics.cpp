// Names of the haptic presets, as logs and scenario dumps show them.
#include "engine/services/haptics.h"

namespace eng {

const char* presetName(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::Success:
      return "success";
    case HapticPreset::Failure:
      return "failure";
    case HapticPreset::HeavyImpact:
      return "heavy";
    case HapticPreset::SoftImpact:
      return "soft";
  }
  return "unknown";
}

}  // namespace eng

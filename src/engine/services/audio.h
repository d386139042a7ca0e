// Sound effects: the game names what happened, the platform plays it, behind an enable flag.
#pragma once

#include <vector>

namespace eng {

enum class SoundEffect { Turn, Ignite, BurnAway, Goal, Win, Fail, Button, Star };
constexpr int kSoundEffectCount = 8;

class IAudio {
 public:
  virtual ~IAudio() = default;
  virtual void play(SoundEffect effect) = 0;
  // Off silences at once, also what is already playing.
  virtual void setEnabled(bool on) = 0;
  virtual bool enabled() const = 0;
};

// The test double: every play recorded with whether it was heard.
class RecordingAudio : public IAudio {
 public:
  struct Play {
    SoundEffect effect;
    bool heard;
    bool operator==(const Play&) const = default;
  };
  void play(SoundEffect effect) override { plays.push_back({effect, enabled_}); }
  void setEnabled(bool on) override { enabled_ = on; }
  bool enabled() const override { return enabled_; }

  std::vector<Play> plays;

 private:
  bool enabled_ = true;
};

// No audio output: nothing is ever heard; the flag is kept so the switch still reads back.
class NullAudio : public IAudio {
 public:
  void play(SoundEffect) override {}
  void setEnabled(bool on) override { enabled_ = on; }
  bool enabled() const override { return enabled_; }

 private:
  bool enabled_ = true;
};

}  // namespace eng

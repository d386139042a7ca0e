// The fixed game step: real time between drawn frames turned into whole 1/60 s steps.
#pragma once

namespace fe {

// The window steps the game exactly as the headless runner does, 1/60 s a step, however fast
// or slow it draws: real time is owed to the game and paid in whole steps. A slow machine is
// owed at most a few steps per drawn frame; beyond that the game slows down instead of trying
// to catch up with time it can never win back.
class FrameClock {
 public:
  static constexpr double kStep = 1.0 / 60.0;
  static constexpr int kMaxStepsPerFrame = 4;  // a stall never jumps the game more than 1/15 s
  // A step is paid up to this much early, so a display's 60 Hz beat with its jitter of a
  // fraction of a millisecond gives one step every frame rather than zero, then two.
  static constexpr double kEarly = 0.002;

  // Adds the real seconds since the last call (negative counts as none) and returns how many
  // steps are due now: 0 to kMaxStepsPerFrame.
  int advance(double seconds);
  // Forgets the time owed: after a pause the time away is not game time.
  void reset() { owed_ = 0; }
  double owed() const { return owed_; }

 private:
  double owed_ = 0;
};

}  // namespace fe

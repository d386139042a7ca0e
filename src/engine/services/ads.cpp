// The advert service's start-up and banner sequence, and its recording double.
#include "engine/services/ads.h"

#include <utility>

namespace eng {

void AdsSequence::start() {
  if (starting_ || started_) return;  // a second start changes nothing
  starting_ = true;
  elapsed_ = 0.0;
}

void AdsSequence::update(float dt) {
  // The banner step runs first, so a request made during this update (from the on-started
  // callback) waits for the next one, like every other request.
  if (pending_) {
    pending_ = false;
    if (loadsBanners) {
      loaded_ = true;
      if (pendingAutoShow_) shown_ = true;
    }
  }
  if (starting_ && !started_) {
    elapsed_ += dt > 0.0f ? dt : 0.0f;
    // The tolerance absorbs the rounding of float frame durations, so a start-up of exactly
    // n frames' worth of time completes in frame n, not n + 1.
    if (elapsed_ + 1e-6 >= startDelay_) {
      started_ = true;
      starting_ = false;
      // Moved out first: the callback runs once even if it sets another one.
      auto cb = std::move(onStarted_);
      onStarted_ = nullptr;
      if (cb) cb();
    }
  }
}

void AdsSequence::setOnStarted(std::function<void()> cb) {
  if (started_) {
    if (cb) cb();
    return;
  }
  onStarted_ = std::move(cb);  // a later callback replaces an earlier one
}

bool AdsSequence::loadBanner(bool autoShow) {
  if (!started_) return false;
  requested_ = true;
  pending_ = true;
  pendingAutoShow_ = autoShow;
  return true;
}

void AdsSequence::showBanner() {
  if (loaded_) shown_ = true;
}

void RecordingAds::start() {
  calls.push_back({AdsCall::Kind::Start});
  seq.start();
}

void RecordingAds::update(float dt) {
  ++updates;
  seq.update(dt);
}

void RecordingAds::setOnStarted(std::function<void()> cb) {
  calls.push_back({AdsCall::Kind::SetOnStarted});
  seq.setOnStarted(std::move(cb));
}

void RecordingAds::loadBanner(bool autoShow) {
  bool accepted = seq.loadBanner(autoShow);
  calls.push_back({AdsCall::Kind::LoadBanner, autoShow, accepted});
}

}  // namespace eng

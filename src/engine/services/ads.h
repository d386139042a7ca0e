// The advert service: start-up, then a bottom banner that loads and shows.
#pragma once

#include <functional>
#include <vector>

namespace eng {

class IAds {
 public:
  virtual ~IAds() = default;
  virtual void start() = 0;           // begins the service's start-up
  virtual void update(float dt) = 0;  // once per frame, with the frame duration in seconds
  virtual bool started() const = 0;
  // Called exactly once, from update(), when start-up completes, or at once if it already has.
  virtual void setOnStarted(std::function<void()> cb) = 0;
  virtual void loadBanner(bool autoShow) = 0;  // ignored before the service has started
  virtual bool bannerLoaded() const = 0;
  virtual bool bannerShown() const = 0;
  virtual bool bannerRequested() const = 0;
};

// The start-up and banner sequence both implementations share, driven by game time only.
// A banner requested in frame n loads (and shows, with autoShow) in update() of frame n + 1,
// also when it was requested from the on-started callback inside update().
class AdsSequence {
 public:
  explicit AdsSequence(float startDelay) : startDelay_(startDelay) {}
  void start();
  void update(float dt);
  void setOnStarted(std::function<void()> cb);
  bool loadBanner(bool autoShow);  // false when ignored (not started yet)
  void showBanner();               // shows a loaded banner
  void hideBanner() { shown_ = false; }

  bool starting() const { return starting_; }
  bool started() const { return started_; }
  bool requested() const { return requested_; }
  bool loaded() const { return loaded_; }
  bool shown() const { return shown_; }

  bool loadsBanners = true;  // false: requests never load, as with no advert to serve

 private:
  float startDelay_;
  double elapsed_ = 0.0;  // game time since start(), summed in double so 30 x 1/60 s is 0.5 s
  bool starting_ = false;
  bool started_ = false;
  bool requested_ = false;
  bool pending_ = false;  // a request waiting for the next update
  bool pendingAutoShow_ = false;
  bool loaded_ = false;
  bool shown_ = false;
  std::function<void()> onStarted_;
};

// The real default: no advert network, so a "shown" banner fills nothing (the game's own strip
// stays as it is drawn). Start-up completes once `startDelay`
// seconds of game time have passed since start().
class LocalAds : public IAds {
 public:
  explicit LocalAds(float startDelay = 0.5f) : seq_(startDelay) {}
  void start() override { seq_.start(); }
  void update(float dt) override { seq_.update(dt); }
  bool started() const override { return seq_.started(); }
  void setOnStarted(std::function<void()> cb) override { seq_.setOnStarted(std::move(cb)); }
  void loadBanner(bool autoShow) override { seq_.loadBanner(autoShow); }
  bool bannerLoaded() const override { return seq_.loaded(); }
  bool bannerShown() const override { return seq_.shown(); }
  bool bannerRequested() const override { return seq_.requested(); }
  void showBanner() { seq_.showBanner(); }
  void hideBanner() { seq_.hideBanner(); }

 private:
  AdsSequence seq_;
};

// One call the game made on the advert service (update() is counted, not recorded).
struct AdsCall {
  enum class Kind { Start, SetOnStarted, LoadBanner };
  Kind kind;
  bool autoShow = false;  // LoadBanner
  bool accepted = true;   // LoadBanner: false when it came before start-up completed
};

// The test double: the same sequence, by default completing start-up on the first update
// after start(); every call recorded.
class RecordingAds : public IAds {
 public:
  explicit RecordingAds(float startDelay = 0.0f) : seq(startDelay) {}
  void start() override;
  void update(float dt) override;
  bool started() const override { return seq.started(); }
  void setOnStarted(std::function<void()> cb) override;
  void loadBanner(bool autoShow) override;
  bool bannerLoaded() const override { return seq.loaded(); }
  bool bannerShown() const override { return seq.shown(); }
  bool bannerRequested() const override { return seq.requested(); }

  AdsSequence seq;  // the test may set seq.loadsBanners or show/hide the banner
  std::vector<AdsCall> calls;
  int updates = 0;
};

}  // namespace eng

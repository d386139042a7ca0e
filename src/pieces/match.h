// The match piece: colour, orientation, cell, contact points and rays, readiness to burn,
// contact indicators and the timed burn that spreads through a touching group.
#pragma once

#include <vector>

#include "engine/world.h"

namespace mf {

class GridController;
class EffectManager;
class SoundManager;
class Manager;
class Match;

// The running input component (`Manager::instance`). input/ sits above pieces/ (it turns and
// burns matches), so the pieces read its register through this function, defined there.
eng::Ref<Manager> RunningManager();

// The objects shown at one burn step.
struct MaskedObject {
  std::vector<eng::Ref<eng::Object>> childMaskList;
};
// One burn direction: its burn steps in order.
struct Mask {
  std::vector<MaskedObject> mainMaskList;
};

// A contact point: casts the contact ray and tells the direction a neighbour's fire takes.
class MatchPoint : public eng::Component {
 public:
  eng::Ref<Match> mainMatch;
  int pointNumber = 0;
  bool stoper = false;  // not consulted
  void onPressed() override;
};

class Match : public eng::Component {
 public:
  std::vector<Mask> maskList;
  std::vector<eng::Ref<MatchPoint>> matchPointList;
  eng::Ref<EffectManager> effectManager;
  eng::Vec3 effectPos{};
  bool burn = false;
  eng::Ref<eng::Object> burnObject;
  eng::Ref<eng::Object> matchObject;
  int gridNumber = 0;
  eng::Ref<GridController> gridController;
  bool clickOn = false;
  bool donat = false;
  eng::Ref<SoundManager> soundManager;
  int selectedNumber = -1;
  eng::Ref<Manager> manager;
  bool rotating = false;
  eng::Ref<eng::Renderer> rend;
  int colorNumber = 0;
  bool yatayKibrit = false;
  std::vector<eng::Ref<eng::Renderer>> centerRendList;  // indexed like matchPointList
  bool controlOn = false;
  int endingDirection = 0;
  float rotationYAxis = 0;
  int counter = 0;
  int activeDirection = 0;

  // --- the piece (pieces/match.cpp)
  void start() override;
  void update() override;  // indicator upkeep
  void CenterControl();
  void SetColor(int colour, eng::MaterialPtr sideMaterial, eng::MaterialPtr frontMaterial);
  void SetYatay();
  void SetRotationVeriable();
  std::vector<Match*> MatchHitList();
  bool MinimumCountControl();
  bool DirectionControl(const Match& target) const;
  // The contact ray of contact point i: the contact point it meets, if any.
  MatchPoint* ContactRay(int i) const;
  float YAngle() const;  // the Y Euler angle in [0, 360)
  // centerRendList[i] exists and is shown.
  bool IndicatorShown(std::size_t i) const;

  // --- the burn (pieces/burn.cpp)
  eng::Routine BurnMatch(int direction);
  // maskList has an entry (a step sequence) for the direction number.
  bool HasDirection(int direction) const;
  // Writes the debug line of a burn skipped for want of steps, once per match.
  void LogMissingDirection(int direction);

 private:
  void BurnedSpeed();
  void BurnHitMatch();
  void Removed();
  void ShowIndicator(std::size_t i, bool shown);
  GridController* Board() const;  // gridController, or the running board before start-up
  bool IndicatorAnswer(int i);    // what CenterControl shows at centre point i
  bool missingDirectionLogged_ = false;

  // What the contact ray of each point met, kept while nothing near it changed.
  struct ContactMemo {
    eng::RayMemo ray;
    std::uint64_t readAt = 0;  // ray.casts when `point` was read from the hit
    MatchPoint* point = nullptr;
    // The indicator answer and what it was worked out from; the match's turn moves its
    // contact points, so a turn of either match casts the ray again.
    bool answerKnown = false;
    bool answer = false;
    std::uint64_t answerAt = 0;  // ray.casts
    const Match* with = nullptr;
    int withColour = 0;
    bool withRotating = false;
    int ownColour = 0;
  };
  mutable std::vector<ContactMemo> contactMemos_;
};

}  // namespace mf

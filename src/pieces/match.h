// The match piece: colour, orientation, cell, contact points and rays, readiness to burn,
// contact indicators and the timed burn that spreads through a touching group.
#pragma once

#include <optional>
#include <vector>

#include "board/rules.h"
#include "engine/world.h"

namespace mf {

class GridController;
class EffectManager;
class SoundManager;
class Manager;
class Match;
class ContactReader;

// The contact points' geometry in the match's own units (the match template builds it, and the
// rules' contacts hold for it): the stick lies along local x, its contact spheres face away
// from it.
constexpr float kMatchEndOffset = 1.0f;      // end points 0 and 1 at local x = +1 and -1
constexpr float kMatchCentreOffset = 0.25f;  // centre points 2 and 3 at local z = +0.25, -0.25
constexpr float kMatchPointRadius = 0.25f;   // contact-point spheres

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
  eng::Ref<Match> mainMatch;  // the match this point belongs to; template (scenes/match_template)
  // Direction a neighbour's fire arriving here takes (0, 1 ends; 2, 3 centre); template.
  int pointNumber = 0;
  bool stoper = false;  // not consulted
  void onPressed() override;
};

class Match : public eng::Component {
 public:
  // The names of the calls a burning match schedules on itself: the next burn step, and its
  // removal when it has no timer object.
  static constexpr const char* kBurnedSpeedCall = "BurnedSpeed";
  static constexpr const char* kRemovedCall = "Removed";
  std::vector<Mask> maskList;  // burn steps, one sequence per direction number; template
  // Contact points: 0, 1 the ends, 2, 3 the centre; template.
  std::vector<eng::Ref<MatchPoint>> matchPointList;
  eng::Ref<EffectManager> effectManager;  // the fire effect pool; looked up at start
  eng::Vec3 effectPos{};                  // where the next fire effect plays; BurnedSpeed
  // The match is burning; set by BurnMatch, never cleared (a burnt match is destroyed).
  bool burn = false;
  // Hidden timer object whose scale tween times the removal; template.
  eng::Ref<eng::Object> burnObject;
  // The visible body; its shadow goes off when the burn starts; template.
  eng::Ref<eng::Object> matchObject;
  int gridNumber = 0;  // the cell the match stands in or is headed for; set-up, refill, shuffle
  eng::Ref<GridController> gridController;  // the board controller; looked up at start
  bool clickOn = false;  // the match stands in its cell (placed or landed); set-up, refill, shuffle
  // A match that never counts as a contact nor catches fire; template, nothing sets it.
  bool donat = false;
  eng::Ref<SoundManager> soundManager;  // the feedback component; looked up at start
  int selectedNumber = -1;              // not consulted
  eng::Ref<Manager> manager;            // the input component; looked up at start, read by nothing
  bool rotating = false;  // a turn of this match is under way; Manager (release, turn end), shuffle
  eng::Ref<eng::Renderer> rend;  // the body renderer: material slot 0 front, 1 side; template
  int colorNumber = 0;           // colour number (index into the palette lists); SetColor
  // Yatay kibrit, "horizontal matchstick": the Y angle is exactly 0 or 180; SetYatay, not
  // consulted.
  bool yatayKibrit = false;
  // Contact indicators, indexed like matchPointList; template; CenterControl shows them.
  std::vector<eng::Ref<eng::Renderer>> centerRendList;
  // Locked: its turn or a burn it started is under way; Manager, BurnControl.
  bool controlOn = false;
  int endingDirection = 0;  // direction of a burn this match starts itself; MatchHitList
  // Y angle when the match started (turns leave it); SetRotationVeriable, read by refill.
  float rotationYAxis = 0;
  int counter = 0;          // the burn step shown next; BurnMatch, BurnedSpeed
  int activeDirection = 0;  // direction number of the running burn; BurnMatch

  // --- the piece (pieces/match.cpp)
  void start() override;
  void update() override;  // indicator upkeep
  void CenterControl();
  void SetColor(int colour, eng::MaterialPtr sideMaterial, eng::MaterialPtr frontMaterial);
  // Colour `colour` with `board`'s side and front materials of that number (none for a number
  // outside the board's lists).
  void SetColor(int colour, const GridController& board);
  void SetYatay();
  void SetRotationVeriable();
  // The contacts that count (same colour, not burning, not parallel when met by a centre
  // point) in contact point order; sets endingDirection when one counts.
  std::vector<Match*> MatchHitList();
  std::vector<Match*> MatchHitList(const ContactReader& contacts);
  // Ready to burn: rules::readyToBurn on a board at rest, else the same rule over the rays.
  bool MinimumCountControl();
  bool MinimumCountControl(const ContactReader& contacts);
  bool DirectionControl(const Match& target) const;
  // The contact ray of contact point i: the contact point it meets, if any.
  MatchPoint* ContactRay(int i) const;
  float YAngle() const;  // the Y Euler angle in [0, 360)
  // The four contact points stand as the template builds them (numbered in list order, at
  // their places, facing away from the stick, unscaled spheres under the match's own object).
  bool TemplateContacts() const;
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
  void BurnHitMatch();  // the fire spreads to the contacts of the colour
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

// The match piece on a copied template: on the object itself or on one of its children.
Match* matchPieceOf(eng::Object* o);

// The board of active matches: a cell holds a settled match while it has an active match
// (falling ones included), and the match's colour is all that is read. The move test and the
// colour choice's neighbours read it.
rules::Board ActiveBoard(const GridController& board);

// The board at rest as the rules read it (rules::Board: each cell's colour, quarter turn and
// whether its match plays or burns), or none while anything on it is in between: a match
// turning, falling, dropping in or flying in a shuffle, a match burnt away this frame, or a
// board or contact geometry other than the level scenes' (cells kCellSpacing apart, contact
// rays of length 1). At rest every contact sphere stands where the rules put it, and the
// contact rays' answers have a margin of at least 0.1 units (scenes/README.md), so the rules
// and the rays agree; in between only the rays know where the spheres are.
std::optional<rules::Board> RestingBoard(const GridController& board);

// What the contact points of the board's matches meet, read once for a decision: from the
// rules on a board at rest, else from each contact point's ray.
class ContactReader {
 public:
  explicit ContactReader(const GridController* board);
  // The board at rest, if it is; the match must be the one standing in its cell.
  const rules::Board* RestFor(const Match& m) const;
  // What contact point i of m meets: another match's contact point, or none.
  MatchPoint* Contact(const Match& m, int i) const;
  // The match standing in cell g (burning ones included).
  Match* MatchIn(int g) const;

 private:
  const GridController* board_;
  std::optional<rules::Board> rest_;
};

}  // namespace mf

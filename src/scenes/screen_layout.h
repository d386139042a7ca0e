// Where the board, the interface and the panels go on a screen of any size and safe area:
// a pure layout function over the screen's shape, and the component that applies it to the
// running level scene whenever the screen changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui.h"
#include "engine/world.h"

namespace mf {

// The interface is drawn in units of a 1080 x 1920 portrait screen; a layout's scale turns them
// into pixels.
constexpr float kRefScreenWidth = 1080;
constexpr float kRefScreenHeight = 1920;

// What the layout is made from, all in screen pixels from the bottom-left corner.
struct ScreenShape {
  float width = 1080, height = 1920;  // the whole screen
  eng::Rect safe{0, 0, 1080, 1920};   // the rectangle the interface keeps inside
  eng::Rect banner{};                 // the banner strip (zero height: none)
  int rows = 8;                       // board rows of eight cells
  int captionLines = 0;               // tutorial caption lines that need their own room
};

// Portrait screens take the tall arrangement (two bars above the board, the level label and
// the restart button under it) while it leaves the board most of the width, else the strip
// (one bar above the board); landscape screens put the interface in two columns beside it.
enum class Arrangement { Tall, Strip, Landscape };
const char* arrangementName(Arrangement a);

// One named interface rectangle. Elements are scaled by the layout's scale; their sizes in
// interface units are the rectangle's size divided by it.
struct HudSlot {
  std::string name;  // the scene object it places
  eng::Rect rect;
};

struct ScreenLayout {
  Arrangement arrangement = Arrangement::Tall;
  float scale = 1;             // interface units to pixels
  std::vector<HudSlot> slots;  // every placed element, none overlapping another
  eng::Rect board;             // what the cells cover (their spacing), pixels
  eng::Rect band;              // the opaque band from the board's top edge up to the screen's
  float cameraSize = 18.17f;   // orthographic half height, world units
  eng::Vec2 cameraCentre;      // world x and z at the middle of the screen
  float goalsWidth = 780;      // the goal panel's width, interface units
  // Distance between the centres of two goal icons, interface units, for `goals` shown ones.
  float goalSlotFor(int goals) const;
  const HudSlot* find(std::string_view name) const;
};

// The names the layout places, in the order of `slots` (those an arrangement has no room for
// or no need of are left out: the caption without caption lines).
inline constexpr const char* kSettingsSlot = "SettingsButton";
inline constexpr const char* kPauseSlot = "PauseButton";
inline constexpr const char* kTitleSlot = "LevelTitle";
inline constexpr const char* kMoneySlot = "Money";
inline constexpr const char* kGoalsSlot = "MatchUI";
inline constexpr const char* kMovesSlot = "MoveBox";
inline constexpr const char* kLevelLabelSlot = "LevelLabel";
inline constexpr const char* kResetSlot = "ResetButton";
inline constexpr const char* kCaptionSlot = "Caption";  // the first caption line's box

// Height of one caption line and the distance between two, interface units.
constexpr float kCaptionLineHeight = 60;
constexpr float kCaptionLineStep = 62;

ScreenLayout layoutScreen(const ScreenShape& shape);

// The scale that fits a panel's card of `size` interface units inside the safe area.
float cardScaleFor(const ScreenShape& shape, eng::Vec2 size);

// Applies the layout to the level scene it is part of, at the start and again whenever the
// screen's size, the safe area or the banner strip changes: every named element under the
// interface's safe-area panel, the band, the camera, the goal icons' spacing, the panels'
// cards (scaled and centred in the safe area) and the tutorial caption lines.
class ScreenFit : public eng::Component {
 public:
  static thread_local eng::Ref<ScreenFit> instance;

  eng::Ref<eng::Object> safeArea;     // the panel the elements are placed in
  eng::Ref<eng::Object> bannerStrip;  // may be none
  eng::Ref<eng::Object> band;
  std::vector<eng::Ref<eng::Object>> cards;     // each panel's card, centred on its panel
  std::vector<eng::Ref<eng::Object>> captions;  // first caption lines, placed at kCaptionSlot
  std::vector<eng::Ref<eng::Object>> elements;  // placed by their names
  int rows = 8;
  int captionLines = 0;

  void awake() override;
  void start() override;
  void lateUpdate() override;
  // Lays the scene out again now (the screen changed).
  void apply();
  const ScreenLayout& layout() const { return layout_; }
  // Interface units to pixels, 1 before the first layout.
  float scale() const { return layout_.scale; }

 private:
  ScreenShape shapeNow() const;
  ScreenShape applied_{};
  bool done_ = false;
  ScreenLayout layout_;
};

}  // namespace mf

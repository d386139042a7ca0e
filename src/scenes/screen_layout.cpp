// The layout of a level screen: interface bars or columns from the safe area, the board in the
// room they leave, the camera that shows it there, and the panels' cards fitted to the screen.
#include "scenes/screen_layout.h"

#include <algorithm>
#include <cmath>

#include "board/columns.h"
#include "scenes/level_scene.h"

namespace mf {

namespace {

// Above and below the cells' spacing the board keeps this much room (world units); the floors
// themselves stop 0.05 inside their spacing, so a tenth of a unit parts them from the bars.
constexpr double kBoardMarginZ = 0.05;
// Gaps and margins, interface units.
constexpr float kGap = 16;
// The least width of a column beside the board in landscape, margins included: room for four
// goal icons 126 units apart.
constexpr float kLandscapeColumn = 572;

struct Placer {
  float s;
  std::vector<HudSlot>& out;
  void put(const char* name, float x, float y, float w, float h) {
    out.push_back({name, {x, y, w, h}});
  }
};

float top(const eng::Rect& r) {
  return r.y + r.height;
}
float right(const eng::Rect& r) {
  return r.x + r.width;
}

// The lowest height the interface may use: above the safe area's bottom and above the banner
// strip where the strip lies under the safe area.
float baseOf(const ScreenShape& sh) {
  float base = sh.safe.y;
  const eng::Rect& b = sh.banner;
  if (b.height > 0 && b.width > 0 && b.x < right(sh.safe) && right(b) > sh.safe.x)
    base = std::max(base, top(b));
  return base;
}

// Interface units the caption lines take, with a small gap under and over them.
float captionBlock(int lines) {
  if (lines <= 0) return 0;
  return 4 + static_cast<float>(lines - 1) * kCaptionLineStep + kCaptionLineHeight + 4;
}

// Places the caption's first line (the others hang under it) with its lowest line 4 units
// above `bottom`, across [x0, x1].
void putCaption(Placer& p, int lines, float x0, float x1, float bottom) {
  if (lines <= 0) return;
  const float y = bottom + (4 + static_cast<float>(lines - 1) * kCaptionLineStep) * p.s;
  p.put(kCaptionSlot, x0, y, x1 - x0, kCaptionLineHeight * p.s);
}

// The board in `zone`, as large as the zone allows but never larger than the reference screen
// shows it across the zone's width; centred on `prefer` where it fits there.
void fitBoard(const ScreenShape& sh, const eng::Rect& zone, eng::Vec2 prefer, ScreenLayout& out) {
  const double rows = std::max(sh.rows, 1);
  const double boardW = kBoardColumns * kCellSpacingExact;
  const double boardH = rows * kCellSpacingExact + 2 * kBoardMarginZ;
  // Across: the eight columns and their side margins fill the zone's width as they fill the
  // 1080-pixel reference screen at the reference camera size (worked out in double, so that
  // the reference screen gets exactly that camera size back).
  const double zw = std::max<double>(zone.width, 1), zh = std::max<double>(zone.height, 1);
  const double sizeAcross =
      static_cast<double>(kCameraSize) * (sh.height / kRefScreenHeight) * (kRefScreenWidth / zw);
  const double sizeDown = sh.height * boardH / (2 * zh);
  const double size = std::max(sizeAcross, sizeDown);
  const double unit = sh.height / (2 * size);  // pixels per world unit
  const double halfW = boardW / 2 * unit, halfH = boardH / 2 * unit;
  auto place = [](double want, double lo, double hi) {
    return lo <= hi ? std::clamp(want, lo, hi) : (lo + hi) / 2;
  };
  const double cx = place(prefer.x, zone.x + halfW, zone.x + zone.width - halfW);
  const double cy = place(prefer.y, zone.y + halfH, zone.y + zone.height - halfH);
  out.cameraSize = static_cast<float>(size);
  out.cameraCentre = {static_cast<float>((sh.width / 2 - cx) / unit),
                      static_cast<float>((sh.height / 2 - cy) / unit)};
  const double cellsH = rows * kCellSpacingExact * unit;
  out.board = {static_cast<float>(cx - halfW), static_cast<float>(cy - cellsH / 2),
               static_cast<float>(2 * halfW), static_cast<float>(cellsH)};
}

// Two bars over the board (buttons, title and money; goals and moves), the level label and
// the restart button under it, the caption between them and the board.
ScreenLayout tall(const ScreenShape& sh) {
  ScreenLayout out;
  out.arrangement = Arrangement::Tall;
  const eng::Rect& sa = sh.safe;
  const float s = std::min(sa.width / kRefScreenWidth, sa.height / kRefScreenHeight);
  out.scale = s;
  Placer p{s, out.slots};
  const float t = top(sa), l = sa.x, r = right(sa);
  p.put(kSettingsSlot, l + 36 * s, t - 138 * s, 110 * s, 110 * s);
  p.put(kPauseSlot, l + 166 * s, t - 138 * s, 110 * s, 110 * s);
  p.put(kTitleSlot, l + 296 * s, t - 133 * s, (sa.width / s - 296 - 336) * s, 100 * s);
  p.put(kMoneySlot, r - 316 * s, t - 131 * s, 280 * s, 96 * s);
  const float room = sa.width / s - 60;
  out.goalsWidth = std::min(780.0f, room - 210 - kGap);
  const float group = out.goalsWidth + kGap + 210;
  const float gx = l + sa.width / 2 - group / 2 * s;
  p.put(kGoalsSlot, gx, t - 310 * s, out.goalsWidth * s, 158 * s);
  p.put(kMovesSlot, gx + (out.goalsWidth + kGap) * s, t - 310 * s, 210 * s, 158 * s);
  const float base = baseOf(sh);
  p.put(kLevelLabelSlot, l + 40 * s, base + 20 * s, 320 * s, 80 * s);
  p.put(kResetSlot, r - 156 * s, base + 4 * s, 116 * s, 116 * s);
  const float under = base + 124 * s;
  putCaption(p, sh.captionLines, l + 40 * s, r - 40 * s, under);
  const float zoneBottom = under + captionBlock(sh.captionLines) * s;
  const float zoneTop = t - 318 * s;
  fitBoard(sh, {l, zoneBottom, sa.width, zoneTop - zoneBottom}, {l + sa.width / 2, sh.height / 2},
           out);
  out.band = {0, zoneTop, sh.width, sh.height - zoneTop};
  return out;
}

// One bar over the board with everything in it: for portrait screens too wide for two bars to
// leave the board its width (tablets).
ScreenLayout strip(const ScreenShape& sh) {
  ScreenLayout out;
  out.arrangement = Arrangement::Strip;
  const eng::Rect& sa = sh.safe;
  // What the bar holds at its narrowest: buttons, title, moves, money, restart, gaps, margins
  // and four goals at 120 units apart.
  constexpr float kFixed = 1230, kGoalsLeast = 500;
  const float s = std::min(sa.width / (kFixed + kGoalsLeast), sa.height / kRefScreenHeight);
  out.scale = s;
  Placer p{s, out.slots};
  const float t = top(sa), l = sa.x, r = right(sa);
  const float rowBottom = t - 174 * s;  // a 158-unit row 16 units under the top
  auto mid = [&](float h) { return rowBottom + (158 - h) / 2 * s; };
  float x = l + 24 * s;
  p.put(kSettingsSlot, x, mid(110), 110 * s, 110 * s);
  x += (110 + kGap) * s;
  p.put(kPauseSlot, x, mid(110), 110 * s, 110 * s);
  x += (110 + kGap) * s;
  p.put(kTitleSlot, x, rowBottom + 68 * s, 260 * s, 90 * s);
  p.put(kLevelLabelSlot, x, rowBottom, 260 * s, 68 * s);
  x += (260 + kGap) * s;
  float xr = r - 24 * s - 116 * s;
  p.put(kResetSlot, xr, mid(116), 116 * s, 116 * s);
  xr -= (kGap + 280) * s;
  p.put(kMoneySlot, xr, mid(96), 280 * s, 96 * s);
  xr -= kGap * s;
  // Goals and moves, centred in what is left between the two ends.
  const float room = (xr - x) / s;
  out.goalsWidth = std::clamp(room - 210 - kGap, kGoalsLeast, 780.0f);
  const float group = out.goalsWidth + kGap + 210;
  const float gx = x + (room - group) / 2 * s;
  p.put(kGoalsSlot, gx, rowBottom, out.goalsWidth * s, 158 * s);
  p.put(kMovesSlot, gx + (out.goalsWidth + kGap) * s, rowBottom, 210 * s, 158 * s);
  const float base = baseOf(sh);
  putCaption(p, sh.captionLines, l + 40 * s, r - 40 * s, base);
  const float zoneBottom = base + std::max(captionBlock(sh.captionLines), 8.0f) * s;
  const float zoneTop = t - 190 * s;
  fitBoard(sh, {l, zoneBottom, sa.width, zoneTop - zoneBottom}, {l + sa.width / 2, sh.height / 2},
           out);
  out.band = {0, zoneTop, sh.width, sh.height - zoneTop};
  return out;
}

// The board in the middle, as tall as it may be, the buttons, title, money and level label in a
// column on its left, goals, moves and the restart button in one on its right; the caption
// across the bottom.
ScreenLayout landscape(const ScreenShape& sh, float scale) {
  ScreenLayout out;
  out.arrangement = Arrangement::Landscape;
  const eng::Rect& sa = sh.safe;
  const float s = scale;
  out.scale = s;
  Placer p{s, out.slots};
  const float t = top(sa), l = sa.x, r = right(sa);
  const float base = baseOf(sh);
  putCaption(p, sh.captionLines, l + 40 * s, r - 40 * s, base);
  const float zoneBottom = base + captionBlock(sh.captionLines) * s;
  const eng::Rect zone{l + kLandscapeColumn * s, zoneBottom, sa.width - 2 * kLandscapeColumn * s,
                       t - zoneBottom};
  fitBoard(sh, zone, {l + sa.width / 2, sh.height / 2}, out);
  // The columns take what the board leaves.
  const float x0 = l + 24 * s, w0 = (out.board.x - l) / s - 48;
  const float x1 = right(out.board) + 24 * s, w1 = (r - right(out.board)) / s - 48;
  p.put(kSettingsSlot, x0, t - 134 * s, 110 * s, 110 * s);
  p.put(kPauseSlot, x0 + 126 * s, t - 134 * s, 110 * s, 110 * s);
  p.put(kTitleSlot, x0, t - 250 * s, w0 * s, 100 * s);
  p.put(kMoneySlot, x0, t - 366 * s, 280 * s, 96 * s);
  p.put(kLevelLabelSlot, x0, zoneBottom + 20 * s, w0 * s, 80 * s);
  out.goalsWidth = std::min(780.0f, w1);
  p.put(kGoalsSlot, x1, t - 182 * s, out.goalsWidth * s, 158 * s);
  p.put(kMovesSlot, x1, t - 358 * s, 210 * s, 158 * s);
  p.put(kResetSlot, r - 140 * s, zoneBottom + 4 * s, 116 * s, 116 * s);
  const float boardTop = top(out.board);
  out.band = {out.board.x, boardTop, out.board.width, sh.height - boardTop};
  return out;
}

// The landscape arrangement: the interface at the scale of a 1920 x 1080 screen, or smaller
// where the board, as tall as the screen lets it be, leaves the columns less than their least
// width at that scale.
ScreenLayout landscape(const ScreenShape& sh) {
  const float full = std::min(sh.safe.height / kRefScreenWidth, sh.safe.width / kRefScreenHeight);
  // First the board with columns of 70 % of that least width, then the scale its columns allow.
  const ScreenLayout first = landscape(sh, full * 0.7f);
  const float column = std::min(first.board.x - sh.safe.x, right(sh.safe) - right(first.board));
  return landscape(sh, std::clamp(column / kLandscapeColumn, full * 0.7f, full));
}

}  // namespace

const char* arrangementName(Arrangement a) {
  switch (a) {
    case Arrangement::Tall:
      return "tall";
    case Arrangement::Strip:
      return "strip";
    case Arrangement::Landscape:
      return "landscape";
  }
  return "?";
}

float ScreenLayout::goalSlotFor(int goals) const {
  if (goals <= 0) return 180;
  return std::min(180.0f, (goalsWidth - 20) / static_cast<float>(goals));
}

const HudSlot* ScreenLayout::find(std::string_view name) const {
  for (const HudSlot& slot : slots)
    if (slot.name == name) return &slot;
  return nullptr;
}

ScreenLayout layoutScreen(const ScreenShape& shape) {
  ScreenShape sh = shape;
  // A degenerate safe area lays out on the whole screen.
  if (sh.safe.width <= 0 || sh.safe.height <= 0) sh.safe = {0, 0, sh.width, sh.height};
  if (sh.width <= 0 || sh.height <= 0) return {};
  if (sh.safe.width > sh.safe.height) return landscape(sh);
  ScreenLayout t = tall(sh);
  // The board keeps most of the width in the tall arrangement on phones; a screen too wide
  // for that (a tablet) takes the strip when the strip shows the board larger without
  // making the interface much smaller (on a phone it would).
  if (t.board.width >= 0.85f * sh.safe.width) return t;
  ScreenLayout st = strip(sh);
  return st.board.width > t.board.width && st.scale >= 0.7f * t.scale ? st : t;
}

float cardScaleFor(const ScreenShape& shape, eng::Vec2 size) {
  const eng::Rect& sa = shape.safe.width > 0 && shape.safe.height > 0
                            ? shape.safe
                            : eng::Rect{0, 0, shape.width, shape.height};
  if (size.x <= 0 || size.y <= 0) return 1;
  return std::min(
      {sa.width / kRefScreenWidth, 0.96f * sa.width / size.x, 0.96f * sa.height / size.y});
}

// ---------------------------------------------------------------------------------------------

thread_local eng::Ref<ScreenFit> ScreenFit::instance;

void ScreenFit::awake() {
  instance = this;
}

void ScreenFit::start() {
  apply();
}

void ScreenFit::lateUpdate() {
  const ScreenShape now = shapeNow();
  const bool same = now.width == applied_.width && now.height == applied_.height &&
                    now.safe == applied_.safe && now.banner == applied_.banner;
  if (!same || !done_) apply();
}

ScreenShape ScreenFit::shapeNow() const {
  ScreenShape sh;
  const eng::IDevice* d = world().services().device;
  sh.width = static_cast<float>(d->screenWidth());
  sh.height = static_cast<float>(d->screenHeight());
  sh.safe = safeArea ? eng::screenRectOf(*safeArea) : eng::Rect{0, 0, sh.width, sh.height};
  if (bannerStrip && bannerStrip->activeInHierarchy()) sh.banner = eng::screenRectOf(*bannerStrip);
  sh.rows = rows;
  sh.captionLines = captionLines;
  return sh;
}

namespace {
// Puts an element's rectangle at `rect` (pixels) inside its parent, drawn at `scale` pixels
// per interface unit.
void place(eng::Object& o, const eng::Rect& rect, float scale) {
  auto* rt = o.getComponent<eng::RectTransform>();
  eng::Object* parent = o.parent();
  if (!rt || !parent || scale <= 0) return;
  const eng::ScreenBox pb = eng::screenBoxOf(*parent);
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0, 0};
  const float ux = pb.unit.x != 0 ? pb.unit.x : 1, uy = pb.unit.y != 0 ? pb.unit.y : 1;
  rt->anchoredPosition = {(rect.x - pb.rect.x) / ux, (rect.y - pb.rect.y) / uy};
  const float k = scale / ux;
  o.localScale = {k, scale / uy, 1};
  rt->sizeDelta = {rect.width / scale, rect.height / scale};
}
}  // namespace

void ScreenFit::apply() {
  const ScreenShape sh = shapeNow();
  applied_ = sh;
  done_ = true;
  layout_ = layoutScreen(sh);
  if (layout_.scale <= 0) return;
  for (auto& ref : elements) {
    eng::Object* o = ref.get();
    if (!o) continue;
    if (const HudSlot* slot = layout_.find(o->name)) place(*o, slot->rect, layout_.scale);
  }
  if (const HudSlot* slot = layout_.find(kCaptionSlot))
    for (auto& ref : captions)
      if (eng::Object* o = ref.get()) place(*o, slot->rect, layout_.scale);
  if (eng::Object* b = band.get()) place(*b, layout_.band, 1);
  if (eng::Camera* cam = world().mainCamera()) {
    cam->orthographicSize = layout_.cameraSize;
    eng::Vec3 p = cam->object().localPosition;
    cam->object().localPosition = {layout_.cameraCentre.x, p.y, layout_.cameraCentre.y};
  }
  // Each card in the middle of the safe area, as large as fits.
  for (auto& ref : cards) {
    eng::Object* card = ref.get();
    auto* rt = card ? card->getComponent<eng::RectTransform>() : nullptr;
    if (!rt || !card->parent()) continue;
    const float k = cardScaleFor(sh, rt->sizeDelta);
    const eng::Rect pr = eng::screenRectOf(*card->parent());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {sh.safe.x + sh.safe.width / 2 - (pr.x + pr.width / 2),
                            sh.safe.y + sh.safe.height / 2 - (pr.y + pr.height / 2)};
    card->localScale = {k, k, 1};
  }
}

}  // namespace mf

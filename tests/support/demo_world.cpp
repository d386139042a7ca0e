// The preview scene: alternating tiles, sticks of four colours, a few effects and widgets.
#include "support/demo_world.h"

#include <string>

namespace fe {
namespace {

// Builds a fixed scene in the caller's world: a camera looking straight down, a chequered board
// with sticks on it, then a canvas of widgets. The build is one pass with no random input, so
// equal arguments give the same layout each time. Tiles are placed by the same function that tests
// can call to find a cell, and sticks, indicators and burn marks hang below their tile as
// children. The objects a test needs to reach are handed back as plain pointers in the returned
// struct, while the world creates all of them. The spacing here is the distance between tile
// centres; tiles are scaled to 2.3, which leaves a narrow gap.
constexpr float kSpacing = 2.4f;

// Adds the RectTransform and sets its four layout values in one call. Equal anchors pin the widget
// to a point of its parent, so size is its own size; where the anchors differ, size is added to
// the stretched span.
eng::RectTransform* rect(eng::Object* o, eng::Vec2 aMin, eng::Vec2 aMax, eng::Vec2 size,
                         eng::Vec2 pos) {
  auto* rt = o->addComponent<eng::RectTransform>();
  rt->anchorMin = aMin;
  rt->anchorMax = aMax;
  rt->sizeDelta = size;
  rt->anchoredPosition = pos;
  return rt;
}

// Makes a new sprite on each call with nothing but its name set, so two calls with one name give
// two separate objects.
eng::SpritePtr sprite(const std::string& name) {
  auto s = std::make_shared<eng::Sprite>();
  s->name = name;
  return s;
}

}  // namespace

// Centres the board on the origin. Columns run from x = -8.4 to 8.4; with 8 rows, row 0 lies at z
// = 8.4 and row 7 at z = -8.4, so z falls as the row number grows.
eng::Vec3 demoCellPosition(int row, int col, int rows) {
  return {(static_cast<float>(col) - 3.5f) * kSpacing, 0,
          (static_cast<float>(rows - 1) / 2 - static_cast<float>(row)) * kSpacing};
}

// Some returned pointers depend on the arguments: horizontalStick needs at least 4 rows,
// verticalStick at least 5, and fire needs a full board of at least 3. Otherwise they stay null.
DemoScene buildDemoScene(eng::World& w, int rows, bool fullBoard) {
  DemoScene d;
  d.camera = w.createObject("Main Camera");
  d.camera->tag = "MainCamera";
  d.camera->localPosition = {0, 100, 0};
  d.camera->localEuler = {90, 0, 0};
  auto* cam = d.camera->addComponent<eng::Camera>();
  cam->orthographicSize = 18.17f;
  cam->background = {0.11f, 0.12f, 0.16f, 1};

  auto one = eng::makeMaterial("one", {0.27f, 0.3f, 0.38f, 1});
  auto two = eng::makeMaterial("two", {0.33f, 0.36f, 0.45f, 1});
  const eng::Color fronts[4] = {{0.93f, 0.27f, 0.25f, 1},
                                {0.25f, 0.55f, 0.95f, 1},
                                {0.98f, 0.78f, 0.2f, 1},
                                {0.3f, 0.8f, 0.4f, 1}};
  const eng::Color sides[4] = {{0.7f, 0.16f, 0.15f, 1},
                               {0.15f, 0.36f, 0.7f, 1},
                               {0.78f, 0.55f, 0.1f, 1},
                               {0.18f, 0.56f, 0.26f, 1}};
  // Both lists share one index, the colour number, so a stick picks its front and side with the
  // same value. Entry 0 is handed back because both known sticks use it.
  std::vector<eng::MaterialPtr> frontMats, sideMats;
  for (int i = 0; i < 4; ++i) {
    frontMats.push_back(eng::makeMaterial("front" + std::to_string(i), fronts[i], i));
    sideMats.push_back(eng::makeMaterial("side" + std::to_string(i), sides[i], i));
  }
  d.front = frontMats[0];
  d.side = sideMats[0];

  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < 8; ++col) {
      int g = row * 8 + col;
      eng::Object* cell = w.createObject("Grid_" + std::to_string(g));
      cell->localPosition = demoCellPosition(row, col, rows);
      auto* r = cell->addComponent<eng::Renderer>();
      r->mesh = eng::Mesh::Floor;
      r->shading = eng::Shading::Matte;
      r->pass = eng::DrawPass::Floor;
      r->castShadows = false;
      r->meshScale = {2.3f, 0.2f, 2.3f};
      r->materials = {(row + col) % 2 == 0 ? one : two};
      // Two known sticks at (3, 3) and (4, 4); their other two neighbours stay empty.
      bool key = (row == 3 && col == 3) || (row == 4 && col == 4);
      bool gap = (row == 3 && col == 4) || (row == 4 && col == 3);
      // The gap test comes first, so those two cells stay empty on a full board too. Without
      // fullBoard only the two known sticks are made.
      if (gap || (!fullBoard && !key)) continue;
      eng::Object* m = w.createObject("Match", cell);
      m->localPosition = {0, 0.0f, 0};
      // With g = row * 8 + col this reduces to (row - col) modulo 4, so side-by-side sticks always
      // differ in colour: cell (2, 5) gives 149 % 4 = 1.
      int colour = (g * 7 + row) % 4;
      // The sum equals 40 * row + 6 * col, so only the row decides: rows 0, 3, 6 and so on are
      // vertical.
      bool vertical = ((g * 5 + col) % 3) == 0;
      // The formula would turn this stick vertical and the one at (4, 4) horizontal, so both are
      // set by hand to match the names they are returned under.
      if (row == 3 && col == 3) colour = 0, vertical = false;
      if (row == 4 && col == 4) colour = 0, vertical = true;
      m->localEuler = {0, vertical ? 90.0f : 0.0f, 0};
      eng::Object* body = w.createObject("MatchObject", m);
      auto* sr = body->addComponent<eng::Renderer>();
      sr->mesh = eng::Mesh::Stick;
      sr->meshScale = {2.0f, 0.3f, 0.3f};
      sr->materials = {frontMats[static_cast<size_t>(colour)],
                       sideMats[static_cast<size_t>(colour)]};
      if (row == 3 && col == 3) d.horizontalStick = m;
      if (row == 4 && col == 4) d.verticalStick = m;
      // On 8 rows this picks cells 2, 13, 24, 46 and 57; cell 35 also fits the formula but is one
      // of the gaps.
      if (fullBoard && g % 11 == 2) {
        eng::Object* ind = w.createObject("Indicator", m);
        ind->localPosition = {0, 0.05f, 0.55f};
        auto* ir = ind->addComponent<eng::Renderer>();
        ir->mesh = eng::Mesh::Indicator;
        ir->shading = eng::Shading::Glowing;
        ir->castShadows = false;
        ir->meshScale = {0.35f, 0.1f, 0.35f};
        ir->materials = {sideMats[static_cast<size_t>(colour)]};
      }
      // Cell 21 is row 2, column 5, a horizontal stick, so the segments at x = 0.8, 0.6 and 0.4
      // lie along its length near one end.
      if (fullBoard && g == 21) {
        for (int k = 0; k < 3; ++k) {
          eng::Object* seg = w.createObject("Segment", m);
          seg->localPosition = {0.8f - 0.2f * static_cast<float>(k), 0.02f, 0};
          auto* br = seg->addComponent<eng::Renderer>();
          br->mesh = eng::Mesh::Burn;
          br->shading = eng::Shading::Charred;
          br->castShadows = false;
          br->meshScale = {0.2f, 0.34f, 0.34f};
          br->materials = {eng::makeMaterial("Burn", {0.15f, 0.1f, 0.08f, 1})};
        }
        d.fire = w.createObject("Fire");
        // Fire has no parent, so it takes the stick's position plus an offset; 0.6 along x puts it
        // over the middle burn segment.
        d.fire->localPosition = m->position() + eng::Vec3{0.6f, 0.3f, 0};
        auto* fx = d.fire->addComponent<eng::ParticleEffect>();
        fx->kind = "fire";
        // Long enough that the effect does not run out during a test.
        fx->duration = 1e6f;
        fx->play();
      }
    }

  eng::Object* canvas = w.createObject("Canvas");
  canvas->addComponent<eng::Canvas>();
  eng::Object* top = w.createObject("TopPanel", canvas);
  // Anchored to both top corners, so the width follows the canvas less 40, while the height is a
  // fixed 220.
  rect(top, {0, 1}, {1, 1}, {-40, 220}, {0, -140});
  top->addComponent<eng::Image>()->sprite = sprite("panel");
  top->getComponent<eng::Image>()->color = {0.2f, 0.22f, 0.3f, 0.95f};

  d.label = w.createObject("LevelText", top);
  rect(d.label, {0, 0.5f}, {0, 0.5f}, {360, 90}, {220, 40});
  auto* t = d.label->addComponent<eng::Text>();
  t->text = "LEVEL 1";
  t->fontSize = 60;
  eng::Object* moves = w.createObject("MoveText", top);
  rect(moves, {0, 0.5f}, {0, 0.5f}, {360, 80}, {220, -45});
  auto* mt = moves->addComponent<eng::Text>();
  mt->text = "25 Moves";
  mt->fontSize = 44;
  mt->color = {0.8f, 0.85f, 1, 1};

  for (int i = 0; i < 3; ++i) {
    eng::Object* goal = w.createObject("Goal" + std::to_string(i), top);
    // Centres at x = -20, 130 and 280: a step of 150 for icons 120 wide leaves 30 between them.
    rect(goal, {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 120}, {static_cast<float>(i) * 150 - 20, 10});
    auto* img = goal->addComponent<eng::Image>();
    img->sprite = sprite("goal_" + std::to_string(i));
    img->color = fronts[i];
    if (i == 0) d.icon = goal;
    eng::Object* count = w.createObject("Count", goal);
    rect(count, {0.5f, 0}, {0.5f, 0}, {120, 60}, {0, -20});
    auto* ct = count->addComponent<eng::Text>();
    ct->text = std::to_string(10 + i * 5);
    ct->fontSize = 40;
  }

  eng::Object* money = w.createObject("Money", canvas);
  rect(money, {1, 1}, {1, 1}, {90, 90}, {-250, -320});
  money->addComponent<eng::Image>()->sprite = sprite("coin");
  eng::Object* moneyText = w.createObject("MoneyText", money);
  rect(moneyText, {1, 0.5f}, {1, 0.5f}, {160, 80}, {90, 0});
  auto* mtt = moneyText->addComponent<eng::Text>();
  mtt->text = "120";
  mtt->fontSize = 48;
  mtt->align = eng::Text::Align::Left;

  d.button = w.createObject("RestartButton", canvas);
  rect(d.button, {0, 0}, {0, 0}, {150, 150}, {130, 330});
  d.button->addComponent<eng::Image>()->sprite = sprite("restart");
  d.button->addComponent<eng::Button>();
  eng::Object* settings = w.createObject("SettingsButton", canvas);
  rect(settings, {1, 0}, {1, 0}, {150, 150}, {-130, 330});
  settings->addComponent<eng::Image>()->sprite = sprite("settings");
  settings->addComponent<eng::Button>();
  eng::Object* toggle = w.createObject("Toggle", canvas);
  rect(toggle, {0.5f, 0}, {0.5f, 0}, {170, 80}, {0, 330});
  toggle->addComponent<eng::Slider>()->value = 1;

  eng::Object* strip = w.createObject("BannerStrip", canvas);
  rect(strip, {0.5f, 0}, {0.5f, 0}, {1080, 192}, {0, 96});
  strip->addComponent<eng::Image>()->color = {0.07f, 0.075f, 0.1f, 1};
  eng::Object* ad = w.createObject("Banner", strip);
  rect(ad, {0.5f, 0.5f}, {0.5f, 0.5f}, {960, 150}, {0, 0});
  ad->addComponent<eng::Image>()->sprite = sprite("banner_ad");
  return d;
}

}  // namespace fe

// The materials and sprites of the level scenes, from the palette.
#include "scenes/resources.h"

#include "board/palette.h"

namespace mf {

// Fills the tables from which the scenes fetch materials and sprites by name. Materials are
// assigned outright, so loading again replaces them, while sprites go through spriteNamed(), which
// keeps one that already exists.
static eng::Color toColor(PaletteColor p) {
  return {p.r, p.g, p.b, p.a};
}

eng::SpritePtr spriteNamed(eng::Resources& res, const std::string& name, int width, int height,
                           eng::Color tint) {
  // Size and tint count only for the first request of a name: "goal_0" made at 96 x 96 stays so
  // when asked for later with the default 64 x 64.
  if (auto s = res.sprite(name)) return s;
  auto s = std::make_shared<const eng::Sprite>(eng::Sprite{name, width, height, tint});
  res.sprites[name] = s;
  return s;
}

void loadGameResources(eng::Resources& res) {
  for (int c = 0; c < kPaletteSize; ++c) {
    std::string n = std::to_string(c);
    // Colour 2 gives "Front_2", "Side_2" and "goal_2"; the goal sprite takes the front colour, so
    // it matches its material.
    res.materials["Front_" + n] = eng::makeMaterial("Front_" + n, toColor(paletteFront(c)), c);
    res.materials["Side_" + n] = eng::makeMaterial("Side_" + n, toColor(paletteSide(c)), c);
    spriteNamed(res, "goal_" + n, 96, 96, toColor(paletteFront(c)));
  }
  res.materials["one"] = eng::makeMaterial("one", toColor(floorOne()));
  res.materials["two"] = eng::makeMaterial("two", toColor(floorTwo()));
  res.materials["TempMat"] = eng::makeMaterial("TempMat", toColor(tempMat()));
  // Interface pictures, drawn by the front end from their names.
  for (int i = 0; i < 3; ++i) {
    spriteNamed(res, "wintext_" + std::to_string(i), 720, 200);
    spriteNamed(res, "emoji_" + std::to_string(i), 260, 260);
  }
  spriteNamed(res, "failtext_0", 720, 200);
  spriteNamed(res, "failimg_0", 300, 300);
  for (const char* n : {"panel", "button", "coin", "hand", "shine", "banner", "gear", "restart",
                        "close", "card", "dim", "movebox", "topbar", "tick", "star"})
    spriteNamed(res, n);
}

}  // namespace mf

// Procedural interface pictures: panels, buttons, coins, hands, faces, titles, match icons.
#include "frontend/painter.h"

#include "frontend/marks.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace fe {
namespace {

// Builds interface pictures from simple shapes worked out at draw time, layered back to front in
// the order they reach the batch. sprite() picks a picture by its name, and the shapes go through
// part(), which places them relative to the rectangle's centre and turns them with it; only a
// match icon's mark goes to the batch directly. Offsets have y pointing up, and most sizes are
// fractions of m, taken from the rectangle's smaller side. text() gets a texture from the text
// source and sends it through part() as well.
eng::Color scaled(eng::Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}
eng::Color alpha(eng::Color c, float a) {
  return {c.r, c.g, c.b, c.a * a};
}
bool startsWith(const std::string& s, const char* p) {
  return s.rfind(p, 0) == 0;
}
// White stands for an untinted image: sprites with a colour of their own use it then and take the
// tint otherwise. Alpha is left out, so a fading white image still counts as white.
bool isWhite(eng::Color c) {
  return c.r > 0.99f && c.g > 0.99f && c.b > 0.99f;
}

Quad2D shape(Shape s, float ox, float oy, float hw, float hh, eng::Color c, float radius = 0,
             float soft = 0, float extra = 0, float angle = 0) {
  Quad2D q;
  q.shape = s;
  q.center = {ox, oy};
  q.half = {hw, hh};
  q.color = c;
  q.radius = radius;
  q.soft = soft;
  q.extra = extra;
  q.angle = angle;
  return q;
}

// "wintext_well_done" reads "WELL DONE!".
std::string titleFrom(const std::string& name, const char* prefix) {
  // The name must start with the prefix, as the callers check, because substr throws when the
  // start lies past the end. wintext_well_done leaves _well_done, and the next line drops the
  // underscore.
  std::string s = name.substr(std::string(prefix).size());
  if (!s.empty() && s[0] == '_') s.erase(0, 1);
  bool digits = !s.empty() &&
                std::all_of(s.begin(), s.end(), [](unsigned char ch) { return std::isdigit(ch); });
  if (s.empty() || digits) {
    static const char* kWords[] = {"WELL DONE!", "GREAT!", "AMAZING!", "PERFECT!"};
    int i = digits ? std::atoi(s.c_str()) : 0;
    // The double remainder keeps the index in 0 to 3 even for a negative number. wintext_6 gives 6
    // % 4 = 2, so AMAZING!, and a bare wintext gives 0, so WELL DONE!
    return kWords[((i % 4) + 4) % 4];
  }
  for (char& ch : s) ch = ch == '_' ? ' ' : static_cast<char>(std::toupper(ch));
  if (startsWith(prefix, "win")) s += "!";
  return s;
}

}  // namespace

// Turns the offset about the rectangle's centre, counterclockwise with y pointing up: at 90
// degrees an offset of (10, 0) becomes (0, 10). The shape's own angle grows by the same amount, so
// a picture made of many parts turns as one piece. q is a copy, so a caller can reuse its quad.
void Painter::part(const eng::Rect& r, float angle, Quad2D q) {
  float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  float s = std::sin(angle * eng::kDegToRad), c = std::cos(angle * eng::kDegToRad);
  float ox = q.center.x, oy = q.center.y;
  q.center = {cx + ox * c - oy * s, cy + ox * s + oy * c};
  q.angle += angle;
  batch_.add(q);
}

void Painter::plain(const eng::Rect& r, eng::Color c, float angle) {
  part(r, angle, shape(Shape::RoundRect, 0, 0, r.width / 2, r.height / 2, c));
}

void Painter::matchIcon(const eng::Rect& r, eng::Color c, float angle, int colour) {
  float m = std::min(r.width, r.height);
  float len = m * 0.42f, th = m * 0.085f;
  // A stick leaning to the right with its head at the top.
  part(r, angle,
       shape(Shape::RoundRect, m * 0.03f, -m * 0.05f, len, th, alpha({0, 0, 0, 1}, 0.3f * c.a), th,
             m * 0.05f, 0, 55));
  part(r, angle, shape(Shape::RoundRect, 0, 0, len, th, c, th * 0.8f, 0, 0, 55));
  part(r, angle,
       shape(Shape::RoundRect, 0, th * 0.3f, len * 0.92f, th * 0.35f,
             alpha({1, 1, 1, 1}, 0.35f * c.a), th * 0.3f, 0, 0, 55));
  // The head's centre sits 92% of the way along the stick, which leans 55 degrees: at len = 42
  // that is about (22, 32) from the centre.
  float hx = std::cos(55 * eng::kDegToRad) * len * 0.92f,
        hy = std::sin(55 * eng::kDegToRad) * len * 0.92f;
  part(r, angle, shape(Shape::Ellipse, hx, hy, th * 1.6f, th * 1.8f, scaled(c, 0.6f), 0, 0, 0, 55));
  part(r, angle,
       shape(Shape::Ellipse, hx - th * 0.4f, hy + th * 0.4f, th * 0.6f, th * 0.6f,
             alpha({1, 1, 1, 1}, 0.35f * c.a)));
  // The colour's own mark on the head, as on the board's matches.
  if (colour >= 0) {
    // addMark() takes a finished position instead of an offset, so the head's offset is turned
    // here with the same formula as in part().
    float s = std::sin(angle * eng::kDegToRad), k = std::cos(angle * eng::kDegToRad);
    eng::Vec2 centre{r.x + r.width / 2 + hx * k - hy * s, r.y + r.height / 2 + hx * s + hy * k};
    addMark(batch_, colour, centre, th * 2.6f, angle + 55,
            alpha({1, 0.98f, 0.94f, 1}, 0.95f * c.a));
  }
}

// eyes picks the style: 1 for stars, 2 for arcs, anything else for plain ovals. The colours are
// fixed, so no tint or fade reaches a face.
void Painter::face(const eng::Rect& r, float angle, bool happy, int eyes) {
  float m = std::min(r.width, r.height) / 2;
  eng::Color yellow{1.0f, 0.82f, 0.22f, 1}, dark{0.35f, 0.2f, 0.08f, 1};
  part(r, angle, shape(Shape::Ellipse, 0, -m * 0.04f, m * 0.98f, m * 0.98f, scaled(yellow, 0.8f)));
  part(r, angle, shape(Shape::Ellipse, 0, 0, m * 0.94f, m * 0.94f, yellow));
  part(r, angle,
       shape(Shape::Ellipse, -m * 0.3f, m * 0.42f, m * 0.35f, m * 0.22f,
             alpha({1, 1, 1, 1}, 0.35f)));
  for (float sx : {-1.0f, 1.0f}) {
    if (eyes == 1)
      part(r, angle,
           shape(Shape::Star, sx * m * 0.36f, m * 0.22f, m * 0.24f, m * 0.24f,
                 {0.95f, 0.3f, 0.3f, 1}, 0, 0, 0.45f));
    else if (eyes == 2)
      part(r, angle,
           shape(Shape::Arc, sx * m * 0.36f, m * 0.28f, m * 0.17f, m * 0.17f, dark, 0, 0, m * 0.07f,
                 180));
    else
      part(r, angle, shape(Shape::Ellipse, sx * m * 0.34f, m * 0.22f, m * 0.11f, m * 0.16f, dark));
  }
  // One half ring serves as both mouths: turned by 180 degrees it becomes the frown, and its
  // centre drops from -0.05 to -0.55 of m so that the curve stays in the lower half of the face.
  part(r, angle,
       shape(Shape::Arc, 0, happy ? -m * 0.05f : -m * 0.55f, m * 0.5f, m * 0.5f, dark, 0, 0,
             m * 0.1f, happy ? 0.0f : 180.0f));
}

void Painter::hand(const eng::Rect& r, float angle) {
  float m = std::min(r.width, r.height) / 2;
  eng::Color skin{1.0f, 0.86f, 0.72f, 1}, edge{0.55f, 0.36f, 0.25f, 1};
  auto both = [&](float ox, float oy, float hw, float hh, float rad, float a = 0) {
    float e = m * 0.06f;
    part(r, angle, shape(Shape::RoundRect, ox, oy, hw + e, hh + e, edge, rad + e, 0, 0, a));
    part(r, angle, shape(Shape::RoundRect, ox, oy, hw, hh, skin, rad, 0, 0, a));
  };
  // The index finger points up; the fingertip sits at the top centre of the picture.
  both(-m * 0.1f, m * 0.35f, m * 0.16f, m * 0.5f, m * 0.16f);
  both(m * 0.12f, -m * 0.35f, m * 0.5f, m * 0.42f, m * 0.2f);
  both(-m * 0.45f, -m * 0.25f, m * 0.14f, m * 0.3f, m * 0.14f, 35);
  // The palm was painted after the finger and its outline cuts across it, so the finger's skin is
  // laid on once more without an edge to join the two.
  part(r, angle,
       shape(Shape::RoundRect, -m * 0.1f, m * 0.35f, m * 0.16f, m * 0.5f, skin, m * 0.16f));
}

// The first matching branch returns, and matching is case-sensitive; a new picture needs its
// branch above the fallback at the end. Inside, w and h are half sizes.
void Painter::sprite(const std::string& name, const eng::Rect& r, eng::Color c, float angle) {
  float w = r.width / 2, h = r.height / 2, m = std::min(w, h);
  if (name == "panel" || startsWith(name, "panel_")) {
    part(r, angle,
         shape(Shape::RoundRect, 0, -m * 0.05f, w, h, alpha({0, 0, 0, 1}, 0.45f * c.a), m * 0.12f,
               m * 0.12f));
    part(r, angle, shape(Shape::RoundRect, 0, 0, w, h, scaled(c, 0.72f), m * 0.1f));
    part(r, angle, shape(Shape::RoundRect, 0, 0, w - m * 0.035f, h - m * 0.035f, c, m * 0.08f));
    return;
  }
  if (startsWith(name, "button") || startsWith(name, "btn")) {
    // With h = 50 and a wide button the lip is 6: the dark base covers -50 to 38 and the face -44
    // to 50, so 6 pixels of base show along the bottom as the button's thickness.
    float rad = std::min(h, w) * 0.6f, lip = h * 0.12f;
    part(r, angle, shape(Shape::RoundRect, 0, -lip, w, h - lip, scaled(c, 0.62f), rad));
    part(r, angle, shape(Shape::RoundRect, 0, lip * 0.5f, w, h - lip * 0.5f, c, rad));
    part(r, angle,
         shape(Shape::RoundRect, 0, h * 0.38f, w * 0.86f, h * 0.22f,
               alpha({1, 1, 1, 1}, 0.22f * c.a), rad * 0.5f));
    return;
  }
  if (startsWith(name, "coin")) {
    eng::Color gold = isWhite(c) ? eng::Color{1.0f, 0.78f, 0.18f, c.a} : c;
    part(r, angle, shape(Shape::Ellipse, 0, -m * 0.06f, w, h, scaled(gold, 0.62f)));
    part(r, angle, shape(Shape::Ellipse, 0, 0, w * 0.94f, h * 0.94f, gold));
    part(r, angle,
         shape(Shape::Ring, 0, 0, m * 0.7f, m * 0.7f, scaled(gold, 0.78f), 0, 0, m * 0.1f));
    part(r, angle, shape(Shape::Star, 0, 0, m * 0.36f, m * 0.36f, scaled(gold, 0.8f), 0, 0, 0.5f));
    part(r, angle,
         shape(Shape::Ellipse, -m * 0.35f, m * 0.4f, m * 0.2f, m * 0.12f,
               alpha({1, 1, 1, 1}, 0.45f * c.a), 0, 0, 0, 35));
    return;
  }
  if (startsWith(name, "hand")) return hand(r, angle);
  if (startsWith(name, "emoji")) {
    unsigned n = 0;
    // A small hash of the name picks the eyes, so the same emoji name has the same face on each
    // draw. Unsigned arithmetic wraps on overflow, which is well defined.
    for (unsigned char ch : name) n = n * 31 + ch;
    return face(r, angle, true, static_cast<int>(n % 3));
  }
  if (name == "dim") return plain(r, c, angle);
  if (name == "card" || name == "movebox" || name == "topbar") {
    float rad = m * (name == "movebox" ? 0.35f : 0.18f);
    part(r, angle,
         shape(Shape::RoundRect, 0, -m * 0.06f, w, h, alpha({0, 0, 0, 1}, 0.35f * c.a), rad,
               m * 0.1f));
    part(r, angle, shape(Shape::RoundRect, 0, 0, w, h, c, rad));
    part(r, angle,
         shape(Shape::RoundRect, 0, h * 0.78f, w - m * 0.08f, h * 0.18f,
               alpha({1, 1, 1, 1}, 0.05f * c.a), std::min(rad * 0.8f, h * 0.18f)));
    return;
  }
  if (startsWith(name, "fail")) {
    if (name.find("text") != std::string::npos) {
      std::string title = "LEVEL FAILED";
      // A numbered name keeps LEVEL FAILED, because titleFrom() would turn the number into words
      // of praise. The prefix test comes first and guarantees the nine characters before name[9].
      if (startsWith(name, "failtext_") && !std::isdigit(static_cast<unsigned char>(name[9])))
        title = titleFrom(name, "failtext");
      text(title, r, r.height * 0.6f, {1.0f, 0.42f, 0.38f, c.a}, TextAlign::Center, angle, true);
      return;
    }
    return face(r, angle, false, 0);
  }
  if (startsWith(name, "wintext")) {
    text(titleFrom(name, "wintext"), r, r.height * 0.62f, {1.0f, 0.84f, 0.3f, c.a},
         TextAlign::Center, angle, true);
    return;
  }
  if (startsWith(name, "goal")) return matchIcon(r, c, angle, colourNumberIn(name));
  if (name == "shine") {
    eng::Color g = c;
    part(r, angle, shape(Shape::Rays, 0, 0, w, h, alpha(g, 0.8f), 0, 0, 12));
    return;
  }
  if (startsWith(name, "banner")) {
    // The banner strip, the game's own with no advert service to fill it: a plain dark band
    // unless the scene tints it (white means "not tinted").
    eng::Color band = isWhite(c) ? eng::Color{0.09f, 0.1f, 0.14f, c.a} : c;
    part(r, angle, shape(Shape::RoundRect, 0, 0, w, h, band));
    return;
  }
  if (startsWith(name, "star")) {
    part(r, angle, shape(Shape::Star, 0, -m * 0.05f, m, m, scaled(c, 0.6f), 0, 0, 0.5f));
    part(r, angle, shape(Shape::Star, 0, 0, m * 0.92f, m * 0.92f, c, 0, 0, 0.5f));
    return;
  }
  if (name == "circle" || name == "dot" || startsWith(name, "knob")) {
    part(r, angle, shape(Shape::Ellipse, 0, 0, w, h, c));
    return;
  }
  if (name == "tick") {  // a reached goal: a white check on a green disc
    eng::Color green = isWhite(c) ? eng::Color{0.25f, 0.72f, 0.42f, c.a} : c;
    part(r, angle, shape(Shape::Ellipse, 0, -m * 0.07f, m, m, scaled(green, 0.6f)));
    part(r, angle, shape(Shape::Ellipse, 0, 0, m * 0.94f, m * 0.94f, green));
    part(r, angle,
         shape(Shape::RoundRect, -m * 0.2f, -m * 0.08f, m * 0.26f, m * 0.1f, {1, 1, 1, c.a},
               m * 0.1f, 0, 0, -45));
    part(r, angle,
         shape(Shape::RoundRect, m * 0.14f, m * 0.06f, m * 0.44f, m * 0.1f, {1, 1, 1, c.a},
               m * 0.1f, 0, 0, 50));
    return;
  }
  if (startsWith(name, "close") || name == "x" || name == "cross") {
    eng::Color red = isWhite(c) ? eng::Color{0.92f, 0.3f, 0.3f, c.a} : c;
    part(r, angle, shape(Shape::Ellipse, 0, -m * 0.07f, m, m, scaled(red, 0.6f)));
    part(r, angle, shape(Shape::Ellipse, 0, 0, m * 0.94f, m * 0.94f, red));
    for (float a : {45.0f, -45.0f})
      part(r, angle,
           shape(Shape::RoundRect, 0, 0, m * 0.5f, m * 0.11f, {1, 1, 1, c.a}, m * 0.1f, 0, 0, a));
    return;
  }
  if (startsWith(name, "settings") || startsWith(name, "gear")) {
    eng::Color g = isWhite(c) ? eng::Color{0.85f, 0.87f, 0.92f, c.a} : c;
    // Each bar runs through the centre and makes two teeth, so 8 bars in steps of 22.5 degrees
    // give 16 teeth over the full circle.
    for (int i = 0; i < 8; ++i)
      part(r, angle,
           shape(Shape::RoundRect, 0, 0, m * 0.95f, m * 0.16f, g, m * 0.06f, 0, 0,
                 static_cast<float>(i) * 22.5f));
    // Covers the bars out to 0.74 of m and leaves their tips as teeth. The hole that follows is a
    // dark disc, not a real opening.
    part(r, angle, shape(Shape::Ellipse, 0, 0, m * 0.74f, m * 0.74f, g));
    part(r, angle, shape(Shape::Ellipse, 0, 0, m * 0.3f, m * 0.3f, {0.2f, 0.22f, 0.28f, c.a}));
    return;
  }
  if (startsWith(name, "pause")) {
    // A round button with two upright bars, in the gear's grey.
    eng::Color g = isWhite(c) ? eng::Color{0.85f, 0.87f, 0.92f, c.a} : c;
    part(r, angle, shape(Shape::Ellipse, 0, -m * 0.07f, m, m, scaled(g, 0.6f)));
    part(r, angle, shape(Shape::Ellipse, 0, 0, m * 0.94f, m * 0.94f, g));
    for (float x : {-0.2f, 0.2f})
      part(r, angle,
           shape(Shape::RoundRect, m * x, 0, m * 0.11f, m * 0.42f, {0.2f, 0.22f, 0.28f, c.a},
                 m * 0.05f));
    return;
  }
  if (startsWith(name, "restart") || startsWith(name, "retry") || startsWith(name, "reset")) {
    eng::Color g = isWhite(c) ? eng::Color{0.3f, 0.75f, 0.45f, c.a} : c;
    eng::Color white{1, 1, 1, c.a};
    part(r, angle, shape(Shape::Ellipse, 0, -m * 0.07f, m, m, scaled(g, 0.65f)));
    part(r, angle, shape(Shape::Ellipse, 0, 0, m * 0.94f, m * 0.94f, g));
    // Three quarters of a ring (two overlapping half rings) and an arrowhead at its open end.
    float ring = m * 0.55f, th = m * 0.15f;
    part(r, angle, shape(Shape::Arc, 0, 0, ring, ring, white, 0, 0, th, 0));
    part(r, angle, shape(Shape::Arc, 0, 0, ring, ring, white, 0, 0, th, -90));
    part(r, angle,
         shape(Shape::Star, ring - th * 0.5f, th * 0.6f, th * 1.5f, th * 1.5f, white, 0, 0, 0.22f,
               180));
    return;
  }
  if (startsWith(name, "tutorial") || startsWith(name, "caption")) {
    part(r, angle,
         shape(Shape::RoundRect, 0, 0, w, h, alpha({0.08f, 0.09f, 0.12f, 1}, 0.75f * c.a),
               m * 0.4f));
    return;
  }
  // Unknown names: a rounded rectangle in the image's colour.
  part(r, angle, shape(Shape::RoundRect, 0, 0, w, h, c, m * 0.25f));
}

bool Painter::text(const std::string& s, const eng::Rect& r, float fontSize, eng::Color c,
                   TextAlign align, float angle, bool fit) {
  if (!text_ || s.empty() || c.a <= 0) return false;
  // The source is asked for window pixels while the layout is in device pixels: size 40 at a scale
  // of 1.5 asks for 60, and k = 1 / 1.5 brings a 300 pixel wide texture back to 200.
  int px = static_cast<int>(std::lround(fontSize * textScale_));
  TextTexture t = text_->get(s, px, true);
  if (!t.texture) return false;
  float k = textScale_ > 0 ? 1.0f / textScale_ : 1.0f;
  float room = r.width * 0.94f;
  if (fit && static_cast<float>(t.width) * k > room && room > 0) {
    // Text 376 wide in a 200 wide rectangle has room for 188, so size 40 becomes 20. fontSize
    // itself changes because the shadow's offset below depends on it.
    fontSize *= room / (static_cast<float>(t.width) * k);
    // Rounds down, not to nearest, to keep the smaller text from coming out too wide again.
    t = text_->get(s, static_cast<int>(std::floor(fontSize * textScale_)), true);
    if (!t.texture) return false;
  }
  float tw = static_cast<float>(t.width) * k, th = static_cast<float>(t.height) * k;
  float cx = r.x + r.width / 2;
  if (align == TextAlign::Left) cx = r.x + tw / 2;
  if (align == TextAlign::Right) cx = r.x + r.width - tw / 2;
  float ox = cx - (r.x + r.width / 2);
  Quad2D q;
  q.shape = Shape::Texture;
  q.texture = t.texture;
  q.u0 = t.u0;
  q.v0 = t.v0;
  q.u1 = t.u1;
  q.v1 = t.v1;
  q.half = {tw / 2, th / 2};
  // A soft shadow under the letters keeps light text readable on any background.
  q.center = {ox + fontSize * 0.04f, -fontSize * 0.06f};
  q.color = {0, 0, 0, 0.35f * c.a};
  part(r, angle, q);
  q.center = {ox, 0};
  q.color = c;
  part(r, angle, q);
  // Counts strings, not quads: shadow and letters together are one.
  ++texts_;
  return true;
}

void Painter::toggle(const eng::Rect& r, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // The half height is at most a quarter of the width, so the track is at least twice as long as
  // it is high: 100 by 80 gives h = 25 and w = 50.
  float h = std::min(r.height, r.width * 0.5f) / 2, w = r.width / 2;
  eng::Color off{0.36f, 0.38f, 0.44f, 1}, on{0.3f, 0.78f, 0.44f, 1};
  part(r, 0, shape(Shape::RoundRect, 0, -h * 0.08f, w, h, {0, 0, 0, 0.3f}, h, h * 0.2f));
  part(r, 0, shape(Shape::RoundRect, 0, 0, w, h, eng::lerp(off, on, t), h));
  float knob = h * 0.84f;
  // Moves between the centres of the track's round ends: with w = 50 and h = 25, t = 0 gives -25,
  // 0.5 gives 0 and 1 gives 25. t was clamped above, so the knob can't leave the track.
  float x = -w + h + (2 * w - 2 * h) * t;
  part(r, 0, shape(Shape::Ellipse, x, -h * 0.08f, knob, knob, {0, 0, 0, 0.25f}, 0, h * 0.1f));
  part(r, 0, shape(Shape::Ellipse, x, 0, knob, knob, {0.98f, 0.98f, 1, 1}));
}

}  // namespace fe

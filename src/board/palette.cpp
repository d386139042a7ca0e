// Palette values: six hues that colour-vision deficiencies keep apart, calm floor tones and a
// bright hint tint.
#include "board/palette.h"

namespace mf {

namespace {

struct Entry {
  const char* name;
  PaletteColor front;
};

// Six hues that stay apart for everyone: as the window draws a stick's top face (its colour a
// little brighter, plus the gloss), every pair differs by ΔE 29 or more (CIE76) under simulated
// protanopia, deuteranopia and tritanopia, and by 35 with normal vision. Lightness carries much
// of that (dark indigo, mid green, purple and amber, light turquoise and yellow), because it
// survives every colour-vision deficiency. The channels stay below 0.84 so that the gloss does
// not clip them to white.
constexpr Entry kColours[kPaletteSize] = {
    {"Orange", {0.731f, 0.487f, 0.098f, 1.0f}},     // #BA7C19
    {"Turquoise", {0.331f, 0.834f, 0.840f, 1.0f}},  // #54D5D6
    {"Green", {0.000f, 0.524f, 0.350f, 1.0f}},      // #008659
    {"Yellow", {0.839f, 0.833f, 0.117f, 1.0f}},     // #D6D41E
    {"Indigo", {0.154f, 0.222f, 0.589f, 1.0f}},     // #273996
    {"Purple", {0.527f, 0.358f, 0.566f, 1.0f}},     // #875B90
};

constexpr float kSideShade = 0.68f;  // the side of a match is its front colour in shadow

int clampColour(int c) {
  return c >= 0 && c < kPaletteSize ? c : 0;
}

}  // namespace

PaletteColor paletteFront(int c) {
  return kColours[clampColour(c)].front;
}

PaletteColor paletteSide(int c) {
  const PaletteColor f = kColours[clampColour(c)].front;
  return {f.r * kSideShade, f.g * kSideShade, f.b * kSideShade, f.a};
}

const char* paletteName(int c) {
  return kColours[clampColour(c)].name;
}

// Two close warm greys: the checkerboard reads as one calm surface behind the matches.
PaletteColor floorOne() {
  return {0.871f, 0.847f, 0.800f, 1.0f};
}
PaletteColor floorTwo() {
  return {0.792f, 0.765f, 0.714f, 1.0f};
}

// Vermillion (#D55E00) stands out against both light floors.
PaletteColor tempMat() {
  return {0.835f, 0.369f, 0.000f, 1.0f};
}

}  // namespace mf

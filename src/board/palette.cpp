// Palette values: six colour-blind-safe hues after Okabe and Ito, calm floor tones and a
// bright hint tint.
#include "board/palette.h"

namespace mf {

namespace {

struct Entry {
  const char* name;
  PaletteColor front;
};

// Okabe–Ito hues; they stay apart under the common colour-vision deficiencies.
constexpr Entry kColours[kPaletteSize] = {
    {"Orange", {0.902f, 0.624f, 0.000f, 1.0f}},          // #E69F00
    {"Sky blue", {0.337f, 0.706f, 0.914f, 1.0f}},        // #56B4E9
    {"Bluish green", {0.000f, 0.620f, 0.451f, 1.0f}},    // #009E73
    {"Yellow", {0.941f, 0.894f, 0.259f, 1.0f}},          // #F0E442
    {"Blue", {0.000f, 0.447f, 0.698f, 1.0f}},            // #0072B2
    {"Reddish purple", {0.800f, 0.475f, 0.655f, 1.0f}},  // #CC79A7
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

// Vermillion (#D55E00), the one Okabe–Ito hue left out of the match colours, stands out
// against both light floors.
PaletteColor tempMat() {
  return {0.835f, 0.369f, 0.000f, 1.0f};
}

}  // namespace mf

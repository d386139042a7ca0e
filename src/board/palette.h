// The match colours of the level scenes (front and side materials, names), the two floor
// tones of the checkerboard and the hint tint; colour numbers index it.
#pragma once

namespace mf {

constexpr int kPaletteSize = 6;

struct PaletteColor {
  float r, g, b, a;
};

// Colour c in 0 .. kPaletteSize - 1; any other number yields the colour 0 entry, so a caller
// that was handed a bad number still draws something.
PaletteColor paletteFront(int c);  // front material (matListFront): the match head's face
PaletteColor paletteSide(int c);   // side material (matList): a darker shade of the front
const char* paletteName(int c);    // display name, "Orange"

PaletteColor floorOne();  // material `one`, floors of even cells
PaletteColor floorTwo();  // material `two`, floors of odd cells
PaletteColor tempMat();   // the "TempMat" hint tint, visible on both floors

}  // namespace mf

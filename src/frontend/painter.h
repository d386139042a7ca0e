// Draws the interface's pictures procedurally by sprite name, its text and its switches.
#pragma once

#include <string>

#include "engine/services/device.h"
#include "frontend/batch2d.h"
#include "frontend/text_source.h"

namespace fe {

enum class TextAlign { Left, Center, Right };

class Painter {
 public:
  // textScale: drawn pixels per device pixel, so strings are rendered sharp at the window's size.
  Painter(Batch2D& batch, TextSource* text, float textScale)
      : batch_(batch), text_(text), textScale_(textScale) {}

  // A sprite by name in a rectangle (device pixels), tinted, turned about its centre. Names the
  // game uses get their own picture; any other name is a rounded rectangle in the colour.
  void sprite(const std::string& name, const eng::Rect& r, eng::Color c, float angle);
  // An image without a sprite: a plain rectangle in its colour.
  void plain(const eng::Rect& r, eng::Color c, float angle);
  // A line of text in a rectangle, vertically centred; returns false when nothing was drawn.
  // With fit, a string wider than the rectangle is drawn smaller so that it fits.
  bool text(const std::string& s, const eng::Rect& r, float fontSize, eng::Color c, TextAlign align,
            float angle = 0, bool fit = false);
  // A switch: track and knob, the knob at t in [0, 1] from left to right.
  void toggle(const eng::Rect& r, float t);

  int textsDrawn() const { return texts_; }

 private:
  // A part of a picture at an offset (pixels) from the picture's centre, turned with it.
  void part(const eng::Rect& r, float angle, Quad2D q);
  void matchIcon(const eng::Rect& r, eng::Color c, float angle, int colour);  // colour -1: no mark
  void face(const eng::Rect& r, float angle, bool happy, int eyes);
  void hand(const eng::Rect& r, float angle);
  Batch2D& batch_;
  TextSource* text_;
  float textScale_;
  int texts_ = 0;
};

}  // namespace fe

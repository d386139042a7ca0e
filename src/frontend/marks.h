// The shape marks that tell match colours apart without colour: one per colour number, drawn on
// every match head and on every goal icon.
#pragma once

#include <string>

#include "engine/camera.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render.h"
#include "frontend/batch2d.h"

namespace fe {

enum class Mark { Dot, Ring, Square, Star, Bar, Cross };

constexpr int kMarkCount = 6;

// The mark of colour number c; numbers past the six marks take them round again.
Mark markOf(int colour);

// The colour number at the end of a sprite name ("goal_3" -> 3), or -1 when the name ends in
// no number.
int colourNumberIn(const std::string& name);

// Adds colour c's mark centred at `centre` (device pixels), `size` pixels across, turned by
// `angle` degrees (the match's own direction, so a bar always lies across its stick).
void addMark(Batch2D& batch, int colour, eng::Vec2 centre, float size, float angle, eng::Color ink);

// How wide a head's mark is, in the stick's local units, for a stick of that thickness
// (its renderer's meshScale z): nearly the head's whole width.
float headMarkSize(float stickThickness);

// Adds the mark of a shown match stick (a renderer of eng::Mesh::Stick, whose front material
// has a colour number) on the top of its head, as `cam` shows it; nothing for any other.
void addHeadMark(Batch2D& batch, const eng::Object& o, const eng::Renderer& r,
                 const eng::Camera& cam);

}  // namespace fe

// The match template: the stick, its picking box, four contact points, two indicators and
// the burn segments of every direction a burn can take.
#pragma once

#include "board/grid_controller.h"
#include "engine/world.h"
#include "pieces/match.h"

namespace mf {

// Geometry of the template in the match's own units; the stick lies along local x. The contact
// points' geometry (kMatchEndOffset, kMatchCentreOffset, kMatchPointRadius) is the piece's
// (pieces/match.h).
constexpr float kMatchStickLength = 2.0f;
// Across and up: thick enough that the head's colour mark reads on a phone.
constexpr float kMatchStickThickness = 0.4f;
// Burn segments along the stick, from -x to +x.
constexpr int kMatchSegments = 5;

// Direction numbers of the template (positions in maskList and the points' pointNumbers).
// 0: fire runs from the +x end to the -x end; 1: from -x to +x; 2 and 3: from the centre
// side at +z (2) or -z (3) out to both ends.
constexpr int kMatchDirections = 4;

eng::Prefab makeMatchTemplate(int pointLayer = kLayerPoint, int matchLayer = kLayerMatch);

}  // namespace mf

// Procedural particle effects: fire sparks, a star burst and confetti, as screen-space shapes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/quad2d.h"

namespace fe {

struct ParticleFrame {
  std::string kind;        // "fire", "star", "confetti"
  float age = 0;           // seconds since the effect was played
  float duration = 0;      // the effect's duration
  eng::Color color;        // the effect's colour
  eng::Vec2 origin;        // screen point of the effect object, device pixels
  float unit = 1;          // device pixels per world unit
  eng::Vec2 screen;        // device screen size (confetti falls across all of it)
  std::uint32_t seed = 0;  // from the effect's play count: a replay looks different
};

// The shapes of one effect at one moment. A pure function of its input: the same world time
// draws the same particles, whatever the frame rate or the machine. Outside [0, duration)
// nothing is drawn. Blending: star is additive; fire and confetti are drawn normally.
std::vector<Quad2D> particleQuads(const ParticleFrame& f);
bool particlesAdditive(const std::string& kind);

// A small integer hash mapped to [0, 1): the particles' only source of variety.
float hash01(std::uint32_t a, std::uint32_t b);

}  // namespace fe

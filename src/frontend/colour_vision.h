// Colour-vision deficiency simulation and colour distance: how far apart two screen colours
// look with normal vision and with each of the three dichromacies.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/math.h"
#include "frontend/screenshot.h"

namespace fe {

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };

constexpr std::array<Vision, 4> kVisions{Vision::Normal, Vision::Protanopia, Vision::Deuteranopia,
                                         Vision::Tritanopia};

const char* visionName(Vision v);  // "normal", "protanopia", ...
std::optional<Vision> visionNamed(const std::string& name);

// An sRGB colour as a viewer with the given vision sees it, in sRGB (the physiological model
// of Machado, Oliveira and Fernandes 2009 at full severity, applied in linear light).
eng::Color simulateVision(eng::Color srgb, Vision v);
// The same for every pixel of an image.
void simulateVision(PixelImage& image, Vision v);

// CIE76 colour difference of two sRGB colours (D65 white): the distance in CIELAB.
float deltaE76(eng::Color a, eng::Color b);

}  // namespace fe

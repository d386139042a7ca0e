// The game's sound effects, synthesised: short mono clips made from tones, noise and envelopes,
// so the game ships no sample files. Pure functions, no audio device.
#pragma once

#include <vector>

#include "engine/services/audio.h"

namespace fe {

// The clip of an effect at the given sample rate, samples in [-1, 1]. The same effect and rate
// always give the same samples.
std::vector<float> synthesize(eng::SoundEffect effect, int sampleRate);

}  // namespace fe

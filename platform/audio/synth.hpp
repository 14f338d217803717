#pragma once
// The game's sounds, synthesised at start-up so no sound files ship: "click",
// "ring", "complete", "failed", and the loops "engine" and "music".
#include <string>
#include <vector>

namespace tillmark::Synth {

// Mono samples in -1..1 at `sampleRate`; empty for an unknown name.
std::vector<float> clip(const std::string& name, int sampleRate);
// Clips meant to repeat without a seam.
bool loops(const std::string& name);
const std::vector<std::string>& names();

}  // namespace tillmark::Synth

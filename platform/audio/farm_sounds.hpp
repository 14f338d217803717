#pragma once
// The loops of the farm that the game makes at start-up: the tools at work
// ("tool_blade", "tool_plough", "tool_seeder", "tool_water", "tool_sprayer",
// "harvester_drum") and the yard's air ("ambient_farm": wind in the grass and
// birds now and then). Every one repeats without a seam.
#include <string>
#include <vector>

namespace tillmark::FarmSounds {

// Mono samples in -1..1; empty for a name that is not one of these.
std::vector<float> clip(const std::string& name, int rate);
const std::vector<std::string>& names();

}  // namespace tillmark::FarmSounds

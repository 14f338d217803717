#pragma once
// The menu's pictures, drawn in code like every other texture of the game:
// the six crops ("crop_wheat" ... "crop_corn"), "lock", "speaker", "gear",
// "coin" and "star", each a few shapes laid over each other with soft edges
// on a transparent ground, 128 pixels square. Textures::named gives them.
#include <string>
#include <vector>

namespace tillmark::MenuPictures {

const std::vector<std::string>& names();

}  // namespace tillmark::MenuPictures

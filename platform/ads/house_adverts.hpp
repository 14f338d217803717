#pragma once
// The game's own adverts, which both simulated networks serve: each one
// promotes a game mode or the vehicles. A scene may carry a HouseAdverts
// component to set how long the adverts keep the player.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ad_types.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/texture.hpp"

namespace tillmark {

struct HouseAdvert {
    std::string title;  // "Cotton mode"
    std::string line;   // one sentence under it
    Color32 sky, crop;  // the poster's colours
    std::int64_t valueMicros = 0;  // what one showing earns, in millionths of a dollar
};

namespace HouseAds {
const std::vector<HouseAdvert>& catalogue();
// The poster behind an advert's text: sky, sun and the crop in rows.
std::shared_ptr<Texture2D> paintPoster(const HouseAdvert& advert, ScreenOrientation orientation);
}  // namespace HouseAds

// Timings of the house adverts, set with the scene; without one the defaults hold.
class HouseAdverts : public Component {
public:
    float videoSeconds = 15;      // a rewarded video's length
    float closeAfterSeconds = 5;  // how long a picture advert waits before its close button shows
    static void describe(ClassBuilder<HouseAdverts>& c);
};

}  // namespace tillmark

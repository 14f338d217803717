/*
 * Holds the fixed list of adverts and paints a poster for one of them pixel by pixel from its two
 * colours, so no image files are needed. The component's two timings are registered by name at the
 * end.
 */
#include "platform/ads/house_adverts.hpp"

#include <algorithm>
#include <cmath>

namespace tillmark {

// Built on the first call and shared from then on. Adverts are referred to by their position here,
// so inserting or reordering entries changes what an existing number means.
const std::vector<HouseAdvert>& HouseAds::catalogue() {
    static const std::vector<HouseAdvert> adverts{
        {"Wheat mode", "Clear, plough and sow the field, then take the harvest to market.", {120, 180, 235, 255}, {214, 178, 77, 255}, 2400},
        {"Cotton mode", "Eight missions from a bare field to a full trolley of cotton.", {135, 190, 240, 255}, {242, 240, 232, 255}, 2100},
        {"Rice mode", "Water the paddies and beat the clock on every level.", {110, 170, 225, 255}, {120, 190, 90, 255}, 1900},
        {"Soyabean mode", "Spray the crop, harvest it and fill the trolley.", {125, 185, 230, 255}, {150, 165, 75, 255}, 1700},
        {"Sunflower mode", "Grow a whole field of sunflowers, cell by cell.", {100, 165, 235, 255}, {250, 205, 30, 255}, 2600},
        {"Corn mode", "Harvest the corn and drive the full trolley to market.", {115, 175, 230, 255}, {230, 190, 50, 255}, 2200},
        {"Twenty tractors", "Buy them with your cash, or drive one free for 30 minutes.", {140, 195, 245, 255}, {200, 40, 35, 255}, 3100},
        {"The harvester", "Take the big harvester into the field and bring in the crop.", {130, 185, 235, 255}, {60, 150, 70, 255}, 2900},
    };
    return adverts;
}

std::shared_ptr<Texture2D> HouseAds::paintPoster(const HouseAdvert& advert, ScreenOrientation orientation) {
    bool portrait = orientation == ScreenOrientation::Portrait;
    int w = portrait ? 180 : 320, h = portrait ? 320 : 180;
    auto poster = std::make_shared<Texture2D>(w, h, false);
    // Two fifths of the height is field: 128 of 320 rows in portrait, 72 of 180 in landscape.
    int horizon = h * 2 / 5;  // rows run bottom-up: the field below, the sky above
    float sunX = static_cast<float>(w) * 0.78f, sunY = static_cast<float>(h) * 0.8f, sunR = static_cast<float>(h) * 0.09f;
    auto shade = [](Color32 c, float k) {
        // The clamp matters for the sky, which is brightened by up to nearly 1.1: a channel of 245
        // would come to about 269, more than a byte holds.
        auto ch = [k](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * k, 0.0f, 255.0f)); };
        return Color32{ch(c.r), ch(c.g), ch(c.b), 255};
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Color32 c;
            if (y < horizon) {
                // Rows of the crop narrowing towards the horizon, with soil between them.
                float depth = static_cast<float>(y) / static_cast<float>(horizon);
                // One crop row with its soil is 24 pixels wide at the bottom edge and narrows to
                // about 6 at the horizon. Adding 100 keeps the value positive left of the centre,
                // where fmod would otherwise return negative fractions. On the bottom line, 18
                // pixels right of centre gives 18 / 24 = 0.75, past the 0.6 share of crop, so it
                // is soil.
                float row = std::fmod(static_cast<float>(x - w / 2) / (6.0f + 18.0f * (1 - depth)) + 100.0f, 1.0f);
                c = row < 0.6f ? shade(advert.crop, 0.75f + 0.25f * depth) : Color32{110, 80, 50, 255};
            } else {
                float up = static_cast<float>(y - horizon) / static_cast<float>(h - horizon);
                c = shade(advert.sky, 0.85f + 0.25f * up);
                float dx = static_cast<float>(x) - sunX, dy = static_cast<float>(y) - sunY;
                // Comparing squared distances avoids a square root. The sun replaces the sky
                // colour just computed and lies wholly above the horizon.
                if (dx * dx + dy * dy < sunR * sunR) c = {255, 236, 150, 255};
            }
            poster->setPixel(x, y, c);
        }
    }
    poster->apply();
    return poster;
}

void HouseAdverts::describe(ClassBuilder<HouseAdverts>& c) {
    c.field("videoSeconds", &HouseAdverts::videoSeconds).field("closeAfterSeconds", &HouseAdverts::closeAfterSeconds);
}

TILLMARK_REGISTER(HouseAdverts);

}  // namespace tillmark

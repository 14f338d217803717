// Checks the screenshots of the adverts: the start-up banners over the menu,
// an interstitial and a rewarded video over the whole screen, and the fortune
// wheel's coloured sectors, pointer and labels, turned between the picture
// taken while it spins and the one at rest.
#define STB_IMAGE_IMPLEMENTATION
#include <cstdlib>
#include <utility>

#include "picture.hpp"

namespace {

// A pixel can pass at most one of these four tests: red needs r above 180 where the others cap it
// at 100 or less, green and blue split on b (below 120, above 160), and a dark panel stays under
// both the green and blue floors.
bool red(int r, int g, int b) { return r > 180 && g < 90 && b < 90; }
bool green(int r, int g, int b) { return g > 120 && r < 100 && b < 120; }
bool blue(int r, int g, int b) { return b > 160 && r < 90 && g < 150; }
bool darkPanel(int r, int g, int b) { return r < 90 && g < 90 && b < 110; }

// Mean difference of the red, green and blue values over a region.
double meanDifference(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    // Both pictures must cover the region, since their sizes are not compared here; main calls
    // this only after each has passed whole().
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            for (int c = 0; c < 3; ++c) sum += std::abs(a.at(x, y)[c] - b.at(x, y)[c]);
    // The sum holds three channels a pixel, hence 3n, which keeps the result on the 0 to 255
    // scale; an empty region gives 0 instead of dividing by zero.
    return n ? sum / (3.0 * static_cast<double>(n)) : 0;
}

void checkWheel(Checks& check, const Picture& p, const std::string& name) {
    using Test = bool (*)(int, int, int);
    const std::pair<Test, const char*> colours[] = {{red, "red"}, {yellow, "yellow"}, {green, "green"}, {blue, "blue"}};
    for (auto [test, colour] : colours) {
        // Each colour must pass by itself: the box is 440 by 460, so 5% is 10120 pixels.
        double s = p.share(420, 120, 860, 580, test);
        check(s > 0.05, name + ": " + colour + " sectors", s);
    }
    // The upper limit rejects a box washed out in white, which a lower limit alone would accept.
    double w = p.share(480, 160, 800, 540, white);
    check(w > 0.005 && w < 0.2, name + ": white labels on the sectors", w);
    // The box is only 20 by 18, so more than 108 of its 360 pixels must be white.
    double ptr = p.share(630, 100, 650, 118, white);
    check(ptr > 0.3, name + ": the white pointer at the top", ptr);
    // The medium banner is hidden: the wheel's meadow shows at the bottom left.
    double g = p.share(0, 600, 400, 720, grass);
    check(g > 0.5, name + ": no medium banner over the bottom left", g);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: ads_screenshot_check BANNERS INTERSTITIAL REWARDED SPINNING LANDED\n");
        return 2;
    }
    Checks check;

    Picture banners(argv[1]);
    if (check.whole(banners, "the banners")) {
        // Here the banner is proved by the lack of sky, while the poster further down is itself
        // sky-coloured and must show plenty of it.
        double top = banners.share(640, 0, 1280, 100, sky);
        check(top < 0.05, "the top-right banner covers the sky there", top);
        double text = banners.share(650, 25, 1100, 70, white);
        check(text > 0.02 && text < 0.5, "the top-right banner's text", text);
        double poster = banners.share(0, 225, 600, 400, sky);
        check(poster > 0.6, "the medium rectangle's poster at the bottom left", poster);
        double menu = banners.share(20, 74, 280, 138, yellow);
        check(menu > 0.6, "the menu's buttons outside the banners", menu);
        double panel = banners.share(630, 200, 930, 350, darkPanel);
        check(panel > 0.4, "the garage slot's panel", panel);
    }

    for (int i : {2, 3}) {
        Picture full(argv[i]);
        const std::string name = i == 2 ? "the interstitial" : "the rewarded video";
        // A house advert's poster is painted in few colours.
        if (!check.whole(full, name, 120)) continue;
        double s = full.share(0, 80, 900, 400, sky);
        check(s > 0.7, name + ": its poster over the whole screen", s);
        // The same box as the menu check on the banners, with the limit reversed.
        double menu = full.share(20, 74, 280, 138, yellow);
        check(menu < 0.05, name + ": nothing of the menu shows through", menu);
        double badge = full.share(16, 16, 160, 56, darkPanel);
        check(badge > 0.6, name + ": the Ad badge", badge);
        double title = full.share(400, 455, 880, 505, white);
        check(title > 0.05 && title < 0.6, name + ": its white title", title);
        if (i == 3) {
            double countdown = full.share(172, 22, 320, 46, white);
            check(countdown > 0.05 && countdown < 0.6, name + ": the countdown", countdown);
            double skip = full.share(1060, 620, 1244, 684, darkPanel);
            check(skip > 0.5, name + ": the skip button", skip);
        }
    }

    Picture spinning(argv[4]), landed(argv[5]);
    bool both = check.whole(spinning, "the wheel spinning");
    // whole() stands first so that the landed picture is examined even when the spinning one has
    // failed.
    both = check.whole(landed, "the wheel at rest") && both;
    if (both) {
        checkWheel(check, spinning, "spinning");
        checkWheel(check, landed, "at rest");
        // The region starts at y 140, below the pointer's box, which ends at 118.
        double moved = meanDifference(spinning, landed, 420, 140, 860, 580);
        check(moved > 15, "the wheel has turned between the two", moved);
    }
    return check.failures() ? 1 : 0;
}

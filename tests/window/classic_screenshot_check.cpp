// Checks the screenshots of the classic scenes: the menu shows its title over
// the farm with its column of buttons; a level shows sky, grass, the tractor
// in the middle with its dark tyres and yellow canopy, and the steering wheel.
#define STB_IMAGE_IMPLEMENTATION
#include "picture.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: classic_screenshot_check MENU.png LEVEL.png\n");
        return 2;
    }
    Checks check;

    Picture menu(argv[1]);
    if (check.whole(menu, "the menu")) {
        double s = menu.share(0, 0, 1280, 25, sky);
        check(s > 0.5, "sky above the title banner", s);
        double t = menu.share(420, 50, 860, 140, white);
        check(t > 0.08 && t < 0.6, "the white title", t);
        double b = menu.share(110, 250, 370, 550, yellow);
        check(b > 0.6, "the column of yellow buttons", b);
        double g = menu.share(0, 560, 1280, 610, grass);
        check(g > 0.5, "the meadow under the farm", g);
    }

    Picture level(argv[2]);
    if (check.whole(level, "the level")) {
        double s = level.share(400, 0, 1080, 25, sky);
        check(s > 0.5, "sky above the horizon", s);
        double g = level.share(300, 480, 980, 720, grass);
        check(g > 0.5, "grass below the tractor", g);
        double t = level.share(540, 250, 740, 470, dark);
        check(t > 0.08, "the tractor's dark tyres in the middle", t);
        double c = level.share(570, 250, 710, 290, yellow);
        check(c > 0.3, "its yellow canopy", c);
        auto grey = [](int r, int g, int b) { return r < 100 && g < 100 && b < 100; };
        double w = level.share(40, 440, 280, 680, grey);
        check(w > 0.2, "the grey steering wheel", w);
    }
    return check.failures() ? 1 : 0;
}

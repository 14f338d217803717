// Checks the driving screen of each control scheme and the controls hint:
//   hint.png          the wheel's scheme with the hint over the bottom middle:
//                     its dark green panel, gold title and white lines
//   hud_wheel.png     the steering wheel at the bottom left, the pedals at the
//                     bottom right, the grey CRUISE key, no hint
//   hud_buttons.png   the two gold steering buttons where the wheel was, the pedals
//   hud_keyboard.png  neither wheel, buttons nor pedals: the farm shows there
// Arguments: the four files in that order.
#define STB_IMAGE_IMPLEMENTATION
#include "picture.hpp"

namespace {

struct Box {
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1), top-left origin, the 1280x720 canvas
};

constexpr Box kWheelTop{60, 445, 260, 520};   // the wheel's rim and spokes above the buttons
constexpr Box kLeftButton{50, 540, 150, 670};
constexpr Box kRightButton{185, 540, 285, 670};
constexpr Box kAccelerator{1140, 500, 1230, 680};
constexpr Box kCruise{866, 496, 964, 568};
constexpr Box kHintBody{310, 520, 835, 700};
constexpr Box kHintTitle{480, 478, 665, 510};

bool wheelDark(int r, int g, int b) { return r < 100 && g < 100 && b < 100 && std::abs(r - b) < 20; }
bool gold(int r, int g, int b) { return r > 200 && g > 150 && b < 120; }
bool grey(int r, int g, int b) { return std::abs(r - g) < 14 && std::abs(g - b) < 14 && r < 200; }
bool hintGreen(int r, int g, int b) { return r < 60 && g < 90 && b < 60 && g > r; }

template <class F>
double share(const Picture& p, Box b, F test) {
    return p.share(b.x0, b.y0, b.x1, b.y1, test);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::printf("usage: %s hint.png hud_wheel.png hud_buttons.png hud_keyboard.png\n", argv[0]);
        return 2;
    }
    Picture hint(argv[1]), wheel(argv[2]), buttons(argv[3]), keyboard(argv[4]);
    Checks check;
    if (!check.whole(hint, "hint") || !check.whole(wheel, "wheel") || !check.whole(buttons, "buttons") ||
        !check.whole(keyboard, "keyboard"))
        return 1;

    double v = share(wheel, kWheelTop, wheelDark);
    check(v > 0.25, "the wheel scheme shows the steering wheel", v);
    v = share(buttons, kWheelTop, wheelDark);
    check(v < 0.05, "the buttons scheme hides the wheel", v);
    v = share(keyboard, kWheelTop, wheelDark);
    check(v < 0.05, "the keyboard scheme hides the wheel", v);

    for (Box b : {kLeftButton, kRightButton}) {
        v = share(buttons, b, gold);
        check(v > 0.6, "the buttons scheme shows a gold steering button", v);
        v = share(wheel, b, gold);
        check(v < 0.1, "the wheel scheme shows no steering button", v);
        v = share(keyboard, b, gold);
        check(v < 0.1, "the keyboard scheme shows no steering button", v);
    }

    v = share(wheel, kAccelerator, grey);
    check(v > 0.6, "the wheel scheme shows the pedals", v);
    v = share(buttons, kAccelerator, grey);
    check(v > 0.6, "the buttons scheme shows the pedals", v);
    v = share(keyboard, kAccelerator, grey);
    check(v < 0.2, "the keyboard scheme hides the pedals", v);

    for (const Picture* p : {&wheel, &buttons, &keyboard}) {
        v = share(*p, kCruise, grey);
        check(v > 0.5, "the grey CRUISE key is on every scheme's screen", v);
        v = share(*p, kCruise, white);
        check(v > 0.03, "the CRUISE key has its white label", v);
    }

    v = share(hint, kHintBody, hintGreen);
    check(v > 0.6, "the hint's dark green panel", v);
    v = share(hint, kHintBody, white);
    check(v > 0.015, "the hint's white lines", v);
    v = share(hint, kHintTitle, gold);
    check(v > 0.08, "the hint's gold title", v);
    v = share(wheel, kHintBody, hintGreen);
    check(v < 0.2, "the hint has gone from the later screens", v);
    return check.failures() ? 1 : 0;
}

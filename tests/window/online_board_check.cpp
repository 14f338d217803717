// Checks a screenshot of the score board with five entries: the yellow title
// and five rows of a name and a score in the board's area on its dark
// backdrop, nothing under the fifth row, the gold cup, and the screen's box
// with its name field and buttons beside it. Over the menu ("menu") the box
// stands on the menu's green; on a level's complete panel ("result") it sits
// under the panel's title and buttons, none of which the board covers, and the
// medium banner has made way for the board.
#define STB_IMAGE_IMPLEMENTATION
#include <cstring>

#include "picture.hpp"

namespace {

struct Box {
    int x, y;  // the box's top-left corner; its field and buttons lie where the prefab puts them
};

void checkBox(const Picture& p, Checks& check, Box box) {
    double field = p.share(box.x + 30, box.y + 55, box.x + 390, box.y + 93, white);
    check(field > 0.5, "the white name field", field);
    double buttons = p.share(box.x + 20, box.y + 116, box.x + 400, box.y + 206, yellow);
    check(buttons > 0.5, "the screen's yellow buttons", buttons);
}

}  // namespace

int main(int argc, char** argv) {
    bool menu = argc == 3 && std::strcmp(argv[1], "menu") == 0;
    bool result = argc == 3 && std::strcmp(argv[1], "result") == 0;
    if (!menu && !result) {
        std::fprintf(stderr, "usage: online_board_check menu|result BOARD.png\n");
        return 2;
    }
    Picture p(argv[2]);
    Checks check;
    // A screen of flat panels: the size, not the colour count, says it is the window's picture.
    bool sized = p.px && p.w == 1280 && p.h == 720;
    check(sized, "the score board is 1280x720: " + std::to_string(p.w) + "x" + std::to_string(p.h), 0);
    if (!sized) return 1;

    // At 1280x720 the board starts at x 40, y 137, 704 wide; its labels are
    // 45 px, a line 56.25 px; the name is the row's left half, the score the right.
    const int left = 40, middle = 392, top = 137;
    const double line = 56.25;
    double title = p.share(left, top, left + 600, top + 56, yellow);
    check(title > 0.05 && title < 0.6, "the yellow title", title);
    for (int row = 1; row <= 5; ++row) {
        int y0 = static_cast<int>(top + row * line), y1 = static_cast<int>(top + (row + 1) * line);
        double name = p.share(left, y0, middle, y1, yellow);
        check(name > 0.01 && name < 0.5, "the name of row " + std::to_string(row), name);
        double score = p.share(middle, y0, middle + 200, y1, yellow);
        check(score > 0.01 && score < 0.5, "the score of row " + std::to_string(row), score);
    }
    double below = p.share(left, static_cast<int>(top + 6 * line), 744, 660, yellow);
    check(below < 0.002, "no sixth row", below);

    // Down the backdrop's left edge, which the medium banner would cover.
    auto backdrop = [](int r, int g, int b) { return g > r && g > b && g < 90; };
    double d = p.share(26, 480, 38, 670, backdrop);
    check(d > 0.9, "the board's dark backdrop", d);
    auto gold = [](int r, int g, int b) { return r > 180 && g > 120 && g < 215 && b < 90; };
    double cup = p.share(660, 135, 735, 230, gold);
    check(cup > 0.2, "the gold cup", cup);

    if (menu) {
        auto green = [](int r, int g, int b) { return g > r + 40 && g > b + 60 && g > 100; };
        double m = p.share(800, 420, 1280, 720, green);
        check(m > 0.9, "the menu's green under the screen's box", m);
        checkBox(p, check, {830, 150});
    } else {
        // The panel's column right of the board: its title, then Next and
        // Restart side by side and Menu under them, each whole.
        double heading = p.share(780, 115, 1260, 170, white);
        check(heading > 0.05 && heading < 0.5, "the panel's white title", heading);
        const struct {
            const char* name;
            int x, y;
        } buttons[] = {{"Next", 800, 190}, {"Restart", 1040, 190}, {"Menu", 920, 270}};
        for (const auto& b : buttons) {
            // The button's face, round its label.
            double face = p.share(b.x + 4, b.y + 4, b.x + 196, b.y + 56, yellow);
            check(face > 0.7, std::string("the panel's ") + b.name + " button", face);
        }
        checkBox(p, check, {810, 360});
    }
    return check.failures() ? 1 : 0;
}

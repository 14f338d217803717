// Checks the screenshot of the score board over the menu: the yellow title
// and five rows of a name and a score in the board's area on its dark
// backdrop, nothing under the fifth row, the gold cup, and the screen's box
// with its name field and buttons beside it over the menu's green.
#define STB_IMAGE_IMPLEMENTATION
#include "picture.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: online_board_check BOARD.png\n");
        return 2;
    }
    Picture p(argv[1]);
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

    auto backdrop = [](int r, int g, int b) { return g > r && g > b && g < 90; };
    double d = p.share(26, 480, 38, 670, backdrop);
    check(d > 0.9, "the board's dark backdrop", d);
    auto gold = [](int r, int g, int b) { return r > 180 && g > 120 && g < 215 && b < 90; };
    double cup = p.share(660, 135, 735, 230, gold);
    check(cup > 0.2, "the gold cup", cup);

    auto menu = [](int r, int g, int b) { return g > r + 40 && g > b + 60 && g > 100; };
    double m = p.share(800, 420, 1280, 720, menu);
    check(m > 0.9, "the menu's green under the screen's box", m);
    double field = p.share(860, 205, 1220, 243, white);
    check(field > 0.5, "the white name field", field);
    double buttons = p.share(850, 266, 1230, 356, yellow);
    check(buttons > 0.5, "the screen's yellow buttons", buttons);
    return check.failures() ? 1 : 0;
}

// Checks that screenshots of the GamePlay scene are real pictures of what they
// were taken of. Each argument is KIND=FILE:
//   tractor  the chase camera at the start: sky at the top, grass below, the red
//            tractor and its dark tyres in the middle, the white countdown text
//   cab      from the cab: sky over the horizon and the red hood below it
//   fieldL   the high field view after one pass of level L's tool along the
//            field's third and fourth columns: that strip looks as the level's
//            work leaves it, and unlike the columns still to do
//   crop     the chase view over a ripe crop; the crops of several pictures
//            (one a mode) look different from each other
// Every picture must be 1280x720 and neither blank nor one flat colour.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "picture.hpp"

namespace {

struct Box {
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1), top-left origin
};

// Share of the pixels in the box that pass `test`.
template <class F>
double share(const Picture& p, Box b, F test) {
    return p.share(b.x0, b.y0, b.x1, b.y1, test);
}

struct Mean {
    double r = 0, g = 0, b = 0;
    double light() const { return (r + g + b) / 3; }
    double distance(const Mean& o) const { return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b)); }
};

Mean mean(const Picture& p, Box b) {
    Mean m;
    long n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x, ++n) {
            const unsigned char* c = p.at(x, y);
            m.r += c[0];
            m.g += c[1];
            m.b += c[2];
        }
    if (n) m = {m.r / static_cast<double>(n), m.g / static_cast<double>(n), m.b / static_cast<double>(n)};
    return m;
}

Checks check;

bool red(int r, int g, int b) { return r > 110 && r > g + 60 && r > b + 60; }

void tractor(const Picture& p) {
    check(share(p, {700, 95, 1040, 130}, sky) > 0.5, "sky above the horizon", share(p, {700, 95, 1040, 130}, sky));
    check(share(p, {300, 420, 980, 720}, grass) > 0.5, "grass below the vehicle", share(p, {300, 420, 980, 720}, grass));
    check(share(p, {540, 200, 740, 400}, red) > 0.08, "the red tractor in the middle", share(p, {540, 200, 740, 400}, red));
    check(share(p, {540, 200, 740, 400}, dark) > 0.05, "its dark tyres", share(p, {540, 200, 740, 400}, dark));
    // Text is strokes: some white in the timer's box, far from all of it.
    double w = share(p, {500, 20, 780, 70}, white);
    check(w > 0.04 && w < 0.6, "the white countdown text", w);
}

void cab(const Picture& p) {
    check(share(p, {300, 180, 980, 230}, sky) > 0.4, "sky over the horizon", share(p, {300, 180, 980, 230}, sky));
    // From the seat: the red bonnet ahead, over the steering wheel's dark rim.
    check(share(p, {590, 430, 690, 470}, red) > 0.6, "the red bonnet ahead", share(p, {590, 430, 690, 470}, red));
    check(share(p, {500, 480, 780, 560}, dark) > 0.2, "the steering wheel", share(p, {500, 480, 780, 560}, dark));
}

// The strip of the pass and the columns beside it, as the field camera sees them.
const Box kWorked{572, 300, 600, 480};
const Box kToDo{684, 300, 712, 480};

void field(const Picture& p, int level) {
    Mean w = mean(p, kWorked), u = mean(p, kToDo);
    std::printf("     worked %.0f %.0f %.0f, still to do %.0f %.0f %.0f\n", w.r, w.g, w.b, u.r, u.g, u.b);
    check(share(p, {0, 300, 300, 500}, grass) > 0.5, "grass round the field", share(p, {0, 300, 300, 500}, grass));
    switch (level) {
        case 1:
            check((w.r - w.g) > (u.r - u.g) + 10 && w.light() > u.light() + 10, "cleared soil where the growth was", w.r - w.g);
            break;
        case 2: check(w.light() < u.light() - 20, "dark furrows beside the cleared soil", u.light() - w.light()); break;
        case 3: check((w.g - w.r) > (u.g - u.r) + 5, "green seedlings on the sown furrows", (w.g - w.r) - (u.g - u.r)); break;
        case 4: check(w.light() < u.light() - 25, "dark wet soil beside the dry", u.light() - w.light()); break;
        case 5: check((w.b - w.r) > (u.b - u.r) + 15, "the sprayed plants' blue sheen", (w.b - w.r) - (u.b - u.r)); break;
        case 6: check((w.b - w.r) > (u.b - u.r) + 15, "grey stubble where the golden crop was", (w.b - w.r) - (u.b - u.r)); break;
    }
}

// Where the crop stands in the chase view over the field.
const Box kCrop{330, 200, 560, 260};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot_check KIND=FILE.png ...\n");
        return 2;
    }
    std::vector<std::pair<std::string, Mean>> crops;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "screenshot_check: %s is not KIND=FILE\n", argv[i]);
            return 2;
        }
        std::string kind = arg.substr(0, eq), file = arg.substr(eq + 1);
        std::printf("%s (%s)\n", file.c_str(), kind.c_str());
        Picture p(file.c_str());
        if (!check.whole(p, file)) continue;
        if (kind == "tractor") tractor(p);
        else if (kind == "cab") cab(p);
        else if (kind.rfind("field", 0) == 0 && kind.size() == 6 && kind[5] >= '1' && kind[5] <= '6') field(p, kind[5] - '0');
        else if (kind == "crop") crops.push_back({file, mean(p, kCrop)});
        else {
            std::fprintf(stderr, "screenshot_check: no kind %s\n", kind.c_str());
            return 2;
        }
    }
    for (std::size_t i = 0; i < crops.size(); ++i)
        for (std::size_t j = i + 1; j < crops.size(); ++j) {
            double d = crops[i].second.distance(crops[j].second);
            check(d > 12, "the crops of " + crops[i].first + " and " + crops[j].first + " look different", d);
        }
    return check.failures() ? 1 : 0;
}

/*
 * Turns a disc that start paints once by changing its object's Z rotation, and draws labels, lamps
 * and pointer over it in immediate mode. Spin fixes the landing sector and final angle up front,
 * update plays the eased path from from_ to to_, and land ends it and fires the sector's binding.
 * They share angle_, in clockwise degrees, negated when written to the transform. Fill
 * sectorLabels and sectorColors before start, since the disc is not repainted later.
 */
#include "platform/ui/fortune_wheel.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/screen.hpp"
#include "platform/services/random.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/gui.hpp"

namespace tillmark {

namespace {

constexpr int kDiscPixels = 512;
constexpr float kRim = 0.47f, kHub = 0.07f;  // radii, as shares of the picture's side
constexpr Color kDefaultColors[] = {
    {0.86f, 0.2f, 0.18f, 1}, {0.98f, 0.75f, 0.16f, 1}, {0.2f, 0.6f, 0.3f, 1}, {0.17f, 0.45f, 0.8f, 1}};
constexpr double kCelebrateSeconds = 2;  // the lamps blink this long after a landing

// Clamps first, then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to
// 255.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
Color32 color32(Color c) { return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}; }

// fmod keeps the sign of its input, so a negative remainder is lifted by a whole turn: -450
// becomes -90, then 270.
double wrap360(double degrees) {
    double a = std::fmod(degrees, 360.0);
    return a < 0 ? a + 360.0 : a;
}

Color sectorColor(const std::vector<Color>& colors, std::size_t i) {
    if (colors.empty()) return kDefaultColors[i % std::size(kDefaultColors)];
    return colors[i % colors.size()];
}

// A pointer pointing down, its tip at the bottom of the picture.
std::shared_ptr<Texture2D> paintPointer() {
    constexpr int size = 64;
    auto t = std::make_shared<Texture2D>(size, size);
    t->setName("fortune wheel pointer");
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / size, v = (static_cast<float>(y) + 0.5f) / size;
            float half = 0.5f * v;  // the triangle widens upwards from its tip
            // Horizontal distance to the nearer slanted side, negative outside: at v = 0.5 the
            // half width is 0.25, so u = 0.2 gives -0.05 and stays transparent.
            float edge = half - std::fabs(u - 0.5f);
            if (edge < 0) {
                t->setPixel(x, y, {0, 0, 0, 0});
                continue;
            }
            bool border = edge < 0.06f || v > 0.92f;
            t->setPixel(x, y, border ? Color32{90, 20, 10, 255} : Color32{250, 250, 245, 255});
        }
    t->apply(true);
    return t;
}

}  // namespace

// The cubic covers 0.875 of the way in half the time. The clamp makes a last frame that overshoots
// the end return exactly 1.
double wheelEaseOut(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

void FortuneWheel::start() {
    paintDisc();
    pointer_ = paintPointer();
    std::string error;
    lamp_ = Textures::named("circle", error);
    if (Image* image = gameObject().getComponent<Image>()) image->texture = disc_;
    gameObject().transform().setLocalEulerAngles({0, 0, static_cast<float>(-angle_)});
}

void FortuneWheel::paintDisc() {
    disc_ = std::make_shared<Texture2D>(kDiscPixels, kDiscPixels);
    disc_->setName("fortune wheel");
    // Counts at least one sector, so a wheel without labels is painted in one colour instead of
    // dividing by zero.
    const std::size_t n = std::max<std::size_t>(sectorCount(), 1);
    const double width = 360.0 / static_cast<double>(n);
    for (int y = 0; y < kDiscPixels; ++y)
        for (int x = 0; x < kDiscPixels; ++x) {
            // Rows run bottom-up; angles clockwise from the top.
            float dx = (static_cast<float>(x) + 0.5f) / kDiscPixels - 0.5f;
            float dy = (static_cast<float>(y) + 0.5f) / kDiscPixels - 0.5f;
            float r = std::sqrt(dx * dx + dy * dy);
            Color c{0, 0, 0, 0};
            if (r < kHub) {
                c = r < kHub * 0.6f ? Color{0.55f, 0.35f, 0.08f, 1} : Color{0.95f, 0.78f, 0.3f, 1};
            } else if (r < kRim) {
                // With dx first, atan2 is zero at the top and grows clockwise: a pixel straight to
                // the right gives 90, which on a four-sector wheel is sector 1.
                double phi = wrap360(std::atan2(dx, dy) * 180.0 / kPi);
                auto sector = static_cast<std::size_t>(phi / width) % n;
                // A thin white spoke between neighbours, as wide at the rim as near the hub.
                double fromEdge =
                    std::min(phi - static_cast<double>(sector) * width, static_cast<double>(sector + 1) * width - phi);
                // Angle times radius is the arc length to the nearer sector edge. A lone sector
                // has no neighbour, so it gets no spoke.
                bool spoke = n > 1 && fromEdge * kPi / 180.0 * r < 0.004;
                c = spoke ? Color{1, 1, 1, 1} : sectorColor(sectorColors, sector);
            } else if (r < 0.5f) {
                c = {0.45f, 0.08f, 0.06f, std::clamp((0.5f - r) * kDiscPixels, 0.0f, 1.0f)};
            }
            disc_->setPixel(x, y, color32(c));
        }
    disc_->apply(true);
}

// A sector's middle lies (sector + 0.5) widths clockwise of the top, so the wheel must turn back
// by that much: sector 0 of four gives -45, wrapped to 315.
double FortuneWheel::sectorCentre(int sector) const {
    double width = 360.0 / static_cast<double>(std::max<std::size_t>(sectorCount(), 1));
    return wrap360(-(static_cast<double>(sector) + 0.5) * width);
}

// Inverse of sectorCentre: at 315 degrees with four sectors, wrap360(-315) is 45, and 45 / 90 cuts
// to sector 0. An empty wheel gives -1.
int FortuneWheel::sectorUnderPointer() const {
    if (sectorCount() == 0) return -1;
    double width = 360.0 / static_cast<double>(sectorCount());
    // Turning the wheel clockwise by a brings the sector at -a round to the top.
    return static_cast<int>(wrap360(-angle_) / width) % static_cast<int>(sectorCount());
}

void FortuneWheel::Spin() {
    if (spinning_ || sectorCount() == 0) return;
    const int n = static_cast<int>(sectorCount());
    landing_ = Random::range(0, n);
    // Somewhere inside the sector, never on a spoke.
    double width = 360.0 / n;
    // The offset stays within 0.35 of a width from the middle, which leaves 0.15 of a width before
    // either edge.
    double target = sectorCentre(landing_) + Random::range(-0.35f, 0.35f) * width;
    from_ = angle_;
    // Wrapping the remainder keeps the turn clockwise. From 300 to a target of 30 with four turns:
    // 300 + 1440 + 90 = 1830, which wraps to 30. Negative turns count as none.
    to_ = angle_ + std::max(turns, 0) * 360.0 + wrap360(target - angle_);
    elapsed_ = 0;
    spinning_ = true;
}

void FortuneWheel::update() {
    if (!spinning_) return;
    elapsed_ += Time::deltaTime();
    // A spin time of zero or less lands on the first update.
    double t = spinSeconds > 0 ? elapsed_ / spinSeconds : 1;
    angle_ = from_ + (to_ - from_) * wheelEaseOut(t);
    if (t >= 1) land();
    gameObject().transform().setLocalEulerAngles({0, 0, static_cast<float>(-angle_)});
}

void FortuneWheel::land() {
    angle_ = wrap360(to_);
    // Cleared before the binding runs, so a handler that calls Spin is not turned away.
    spinning_ = false;
    landedAt_ = Time::realtimeSinceStartup();
    if (landing_ >= 0 && static_cast<std::size_t>(landing_) < sectorHits.size()) {
        // Invoked through a copy, which stays valid if the handler changes sectorHits. A sector
        // beyond the end of that list lands without a notification.
        MethodBinding hit = sectorHits[static_cast<std::size_t>(landing_)];
        hit.invoke();
    }
}

void FortuneWheel::onGui() {
    if (!gameObject().activeInHierarchy() || sectorCount() == 0) return;
    ScreenRect r = Canvas::screenRect(gameObject());
    const float screenHeight = static_cast<float>(Screen::height());
    const float radius = std::min(r.size().x, r.size().y) * 0.5f;
    const float cx = r.center().x, cy = screenHeight - r.center().y;  // top-left origin
    // Maps a clockwise angle and a distance to a point with y down: 0 degrees is straight above
    // the centre, 90 to its right.
    auto at = [&](double clockwiseDegrees, float distance) {
        double a = clockwiseDegrees * kPi / 180.0;
        return Vec2{cx + distance * static_cast<float>(std::sin(a)), cy - distance * static_cast<float>(std::cos(a))};
    };

    const double width = 360.0 / static_cast<double>(sectorCount());
    GuiStyle label;
    label.fontSize = radius * 0.1f;
    label.alignment = "middle center";
    GuiStyle shadow = label;
    shadow.textColor = {0, 0, 0, 0.8f};
    for (std::size_t i = 0; i < sectorCount(); ++i) {
        // Adding angle_ carries the label round with its sector, while its box, and so its text,
        // stays upright.
        Vec2 p = at((static_cast<double>(i) + 0.5) * width + angle_, radius * 0.66f);
        GuiRect box{p.x - radius * 0.3f, p.y - radius * 0.08f, radius * 0.6f, radius * 0.16f};
        Gui::label({box.x + 2, box.y + 2, box.width, box.height}, sectorLabels[i], shadow);
        Gui::label(box, sectorLabels[i], label);
    }

    // The lamps chase while the wheel turns, blink after it lands, and
    // otherwise light every other one in turn.
    const double now = Time::realtimeSinceStartup();
    // The landing_ test keeps the initial landedAt_ of 0 from passing for a landing early in the
    // run.
    const bool celebrating = landing_ >= 0 && now - landedAt_ < kCelebrateSeconds;
    const auto step = static_cast<long long>(now / (spinning_ ? 0.08 : celebrating ? 0.125 : 0.5));
    const float lampSize = radius * 0.07f;
    for (int i = 0; i < lampCount; ++i) {
        // While spinning, every third lamp is lit, and as step grows the lit index falls, so the
        // light runs anticlockwise. Celebrating ignores i, so all lamps blink together.
        bool lit = spinning_ ? (i + step) % 3 == 0 : celebrating ? step % 2 == 0 : (i + step) % 2 == 0;
        Vec2 p = at(360.0 * i / lampCount, radius * 0.965f);
        Color tint = lit ? Color{1, 0.95f, 0.55f, 1} : Color{0.55f, 0.35f, 0.2f, 1};
        Gui::drawTexture({p.x - lampSize / 2, p.y - lampSize / 2, lampSize, lampSize}, lamp_, tint);
    }

    const float pointerWidth = radius * 0.2f, pointerHeight = radius * 0.22f;
    // The picture starts 0.35 of its height above the rim, so the tip reaches into the disc. Drawn
    // last, it covers the lamp at the top.
    Gui::drawTexture({cx - pointerWidth / 2, cy - radius - pointerHeight * 0.35f, pointerWidth, pointerHeight},
                     pointer_);
}

void FortuneWheel::describe(ClassBuilder<FortuneWheel>& c) {
    c.field("sectorLabels", &FortuneWheel::sectorLabels)
        .field("sectorColors", &FortuneWheel::sectorColors)
        .field("sectorHits", &FortuneWheel::sectorHits)
        .field("spinSeconds", &FortuneWheel::spinSeconds)
        .field("turns", &FortuneWheel::turns)
        .field("lampCount", &FortuneWheel::lampCount)
        .field("spinning", &FortuneWheel::spinning_)
        .field("landing", &FortuneWheel::landing_)
        .method("Spin", &FortuneWheel::Spin);
}

TILLMARK_REGISTER(FortuneWheel);

}  // namespace tillmark

/*
 * Runs one full-screen advert at a time and draws it and the banners. All of its progress sits in
 * show_: open fills it, step counts time until the advert is watched, and leave is the one place
 * that empties it. Pointer input and the finish, skip, close and dismiss calls go through the same
 * few methods, so they obey the same conditions. Drawing and hit-testing both read state() and the
 * button rectangles, so what is shown is what can be pressed.
 */
#include "platform/ads/ad_overlay.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ads/house_adverts.hpp"
#include "platform/engine/screen.hpp"
#include "platform/input/input.hpp"

namespace tillmark {

namespace {

constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kButton{0.1f, 0.1f, 0.1f, 0.75f};

// The factor k darkens the colour and leaves it opaque: a channel of 200 with k = 0.55 becomes
// about 0.43.
Color colorOf(Color32 c, float k = 1) {
    return {static_cast<float>(c.r) / 255 * k, static_cast<float>(c.g) / 255 * k, static_cast<float>(c.b) / 255 * k, 1};
}

GuiStyle style(float size, const char* alignment, bool wrap = false) {
    GuiStyle s;
    s.fontSize = size;
    s.alignment = alignment;
    s.wordWrap = wrap;
    return s;
}

bool inside(GuiRect r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height; }

// Negative, infinite and not-a-number settings count as no wait; an infinite one would otherwise
// never let the advert end.
double secondsSetting(float value) { return std::isfinite(value) && value > 0 ? value : 0; }

}  // namespace

float adDensity() { return static_cast<float>(std::min(Screen::width(), Screen::height())) / 360.0f; }

bool AdOverlay::open(FullScreenShow show) {
    if (show_) return false;
    HouseAdverts defaults;
    const HouseAdverts* settings = engine_.findFirst<HouseAdverts>();
    if (!settings) settings = &defaults;
    // Read before the show is moved away below. A video takes its playing length, a picture the
    // wait before its close button.
    double length = secondsSetting(show.video ? settings->videoSeconds : settings->closeAfterSeconds);
    // Even a zero wait ends at the first step, so the opening is told first.
    show_ = Showing{std::move(show), length, 0, false};
    pressed_.clear();
    // Keeps input from the game until leave lifts the hold again.
    Input::holdForOverlay(true);
    return true;
}

void AdOverlay::step(double realSeconds) {
    // Once watched, time stops counting, so the end is not reported a second time.
    if (!show_ || show_->watched) return;
    show_->elapsed += realSeconds;
    if (show_->elapsed >= show_->length) watch();
}

void AdOverlay::watch() {
    // When finish ends a video early, this lifts the elapsed time to the full length, so no
    // seconds are left on the countdown.
    show_->elapsed = std::max(show_->elapsed, show_->length);
    show_->watched = true;
    if (show_->show.video && show_->show.videoEnded) show_->show.videoEnded();
}

void AdOverlay::leave(AdExit exit) {
    // The show is moved out and the overlay emptied before the callback runs, so the callback
    // finds no advert up and can open the next one at once. Needs an advert on screen; the callers
    // check that.
    Showing gone = std::move(*show_);
    show_.reset();
    pressed_.clear();
    Input::holdForOverlay(false);
    if (gone.show.left) gone.show.left(exit, gone.watched);
}

std::optional<std::string> AdOverlay::finish() {
    if (!show_) return "no advert on screen";
    if (!show_->watched) watch();
    return std::nullopt;
}

std::optional<std::string> AdOverlay::skip() {
    if (!show_) return "no advert on screen";
    if (!state().skipShown) return "the advert on screen has no skip button now";
    leave(AdExit::Skipped);
    return std::nullopt;
}

std::optional<std::string> AdOverlay::close() {
    if (!show_) return "no advert on screen";
    if (!state().closeShown) return "the advert's close button is not shown yet";
    leave(AdExit::Closed);
    return std::nullopt;
}

void AdOverlay::dismiss() {
    if (show_) leave(AdExit::Dismissed);
}

OverlayState AdOverlay::state() const {
    OverlayState s;
    if (!show_) return s;
    s.showing = true;
    s.video = show_->show.video;
    s.title = HouseAds::catalogue().at(show_->show.advert).title;
    s.watched = show_->watched;
    s.closeShown = show_->watched;
    if (s.video) {
        s.secondsLeft = std::max(0.0, show_->length - show_->elapsed);
        // Rounded up: 4.2 seconds left shows 5, and 0 appears only when the time is over.
        s.countdown = static_cast<int>(std::ceil(s.secondsLeft));
        s.skipShown = !show_->watched;
    }
    return s;
}

GuiRect AdOverlay::closeButton() const {
    float u = adDensity();
    // At 1280x720 a unit is 2 pixels: x = 1280 - 88 = 1192, y = 16 and 72 pixels square, which
    // leaves 16 to the right edge.
    return {static_cast<float>(Screen::width()) - 44 * u, 8 * u, 36 * u, 36 * u};
}

GuiRect AdOverlay::skipButton() const {
    float u = adDensity();
    return {static_cast<float>(Screen::width()) - 112 * u, static_cast<float>(Screen::height()) - 52 * u, 96 * u, 36 * u};
}

AdOverlay::Target AdOverlay::targetAt(Vec2 p) const {
    if (!show_) return Target::None;
    OverlayState s = state();
    // The buttons are tested first, because the advert counts as everything else on the screen.
    if (s.closeShown && inside(closeButton(), p)) return Target::Close;
    if (s.skipShown && inside(skipButton(), p)) return Target::Skip;
    return Target::Advert;
}

void AdOverlay::handleInput() {
    float height = static_cast<float>(Screen::height());
    for (const PointerChange& ch : Input::pointerChanges()) {
        // Checked for each change, since an earlier one may have closed the advert; the rest of
        // the frame's changes are then dropped.
        if (!show_) break;
        // Pointers count up from the bottom and the rectangles down from the top: on a height of
        // 720, 700 becomes 20.
        Vec2 p{ch.position.x, height - ch.position.y};
        if (ch.action == PointerAction::Down) {
            pressed_[ch.fingerId] = targetAt(p);
        } else if (ch.action == PointerAction::Up) {
            auto it = pressed_.find(ch.fingerId);
            if (it == pressed_.end()) continue;
            Target target = it->second;
            // Erased before acting, because close and skip clear the whole map and the iterator
            // with it.
            pressed_.erase(it);
            // Press and release must meet the same target. A finger that went down on the advert
            // and lifts where the close button has since appeared does nothing.
            if (target != targetAt(p)) continue;
            if (target == Target::Close) close();
            else if (target == Target::Skip) skip();
            else if (target == Target::Advert && show_->show.clicked) show_->show.clicked();
        }
    }
    // The Back key as pressed: backPressed() is held back from the game while an advert is up.
    if (show_ && Input::getKeyDown("escape")) dismiss();
}

std::shared_ptr<Texture2D> AdOverlay::poster(std::size_t advert, ScreenOrientation orientation) {
    // Painted at first use and kept for each advert and orientation, so drawing each frame does
    // not paint again.
    auto& slot = posters_[{advert, orientation}];
    if (!slot) slot = HouseAds::paintPoster(HouseAds::catalogue().at(advert), orientation);
    return slot;
}

void AdOverlay::fill(GuiRect rect, Color color) {
    std::string error;
    Gui::drawTexture(rect, Textures::named("white", error), color);
}

void AdOverlay::drawBanner(GuiRect r, std::size_t advert, bool testAdvert) {
    const HouseAdvert& a = HouseAds::catalogue().at(advert);
    float u = adDensity(), pad = 6 * u;
    fill(r, colorOf(a.crop, 0.55f));
    GuiRect text = r;
    // A 300x250 banner passes, 250 against 150, and gets a poster 168.75 high with 81.25 left for
    // text. A 320x50 one is text only.
    if (r.height >= r.width / 2) {
        // A medium rectangle has room for the poster above its text.
        float posterHeight = r.width * 9 / 16;
        Gui::drawTexture({r.x, r.y, r.width, posterHeight}, poster(advert, ScreenOrientation::Landscape));
        text = {r.x, r.y + posterHeight, r.width, r.height - posterHeight};
    }
    Gui::label({text.x + pad, text.y, text.width - 2 * pad, text.height}, a.title + " - play now",
               style(std::min(text.height * 0.32f, 16 * u), "middle left", true));
    Gui::label({r.x + pad, r.y + u, r.width - 2 * pad, 12 * u}, testAdvert ? "Test ad" : "Ad", style(9 * u, "upper right"));
}

void AdOverlay::drawFullScreen() {
    if (!show_) return;
    const FullScreenShow& show = show_->show;
    const HouseAdvert& a = HouseAds::catalogue().at(show.advert);
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height()), u = adDensity();
    fill({0, 0, w, h}, kBlack);
    GuiRect picture{0, 0, w, h};
    // A portrait poster on a wider screen keeps its 9:16 shape: at 1280x720 it is 405 wide and
    // starts at 437.5, with the black fill on both sides.
    if (show.orientation == ScreenOrientation::Portrait && w > h * 9 / 16) {
        picture.width = h * 9 / 16;
        picture.x = (w - picture.width) / 2;
    }
    Gui::drawTexture(picture, poster(show.advert, show.orientation));
    // Text is placed from the picture, not the screen, so it stays on a narrowed poster.
    float textTop = picture.y + picture.height * 0.62f;
    Gui::label({picture.x, textTop, picture.width, 40 * u}, a.title, style(28 * u, "middle center"));
    Gui::label({picture.x + picture.width * 0.1f, textTop + 40 * u, picture.width * 0.8f, 40 * u}, a.line,
               style(12 * u, "upper center", true));

    fill({8 * u, 8 * u, 72 * u, 20 * u}, kButton);
    Gui::label({8 * u, 8 * u, 72 * u, 20 * u}, show.testAdvert ? "Test ad" : "Ad", style(11 * u, "middle center"));
    OverlayState s = state();
    if (s.video) {
        std::string text = s.watched ? "Reward earned" : "Reward in " + std::to_string(s.countdown);
        Gui::label({88 * u, 8 * u, 200 * u, 20 * u}, text, style(12 * u, "middle left"));
    }
    if (s.skipShown) {
        fill(skipButton(), kButton);
        Gui::label(skipButton(), "Skip", style(14 * u, "middle center"));
    }
    if (s.closeShown) {
        fill(closeButton(), kButton);
        Gui::label(closeButton(), "X", style(18 * u, "middle center"));
    }
}

}  // namespace tillmark

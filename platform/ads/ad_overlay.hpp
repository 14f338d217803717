#pragma once
// What the adverts draw over the game: the banners at their places and one
// full-screen advert at a time above everything else. A picture advert shows
// its close button after a wait; a rewarded video plays for its length with
// a countdown and a skip button, and shows its close button once it has
// ended. The player acts through the pointer and the Back key, or a test
// through finish, skip and close.
//
// The overlay only shows: what the player did goes back to the advert's
// network through the show's callbacks, and the network tells the game.
// Main thread only. Headless runs record the same drawing without showing it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/ad_types.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/texture.hpp"
#include "platform/ui/gui.hpp"

namespace tillmark {

// How a full-screen advert left the screen.
enum class AdExit {
    Closed,    // its close button
    Skipped,   // the skip button of a video
    Dismissed  // the Back key, whatever the advert was doing
};

struct FullScreenShow {
    std::size_t advert = 0;  // in the house catalogue
    bool video = false;      // a rewarded video rather than a picture
    ScreenOrientation orientation = ScreenOrientation::Landscape;
    bool testAdvert = false;
    std::function<void()> videoEnded;  // once, when a video has played to its end
    std::function<void()> clicked;     // the player pressed the advert itself
    // Once, after the advert is off screen; `watched` tells whether the
    // video had ended, or the picture's wait was over, by then.
    std::function<void(AdExit, bool watched)> left;
};

struct OverlayState {
    bool showing = false;
    bool video = false;
    std::string title;       // of the advert on screen
    double secondsLeft = 0;  // of a video
    int countdown = 0;       // the whole seconds the countdown shows
    bool watched = false;
    bool closeShown = false;
    bool skipShown = false;
};

class AdOverlay {
public:
    explicit AdOverlay(const Engine& engine) : engine_(engine) {}

    bool showing() const { return show_.has_value(); }
    // Puts the advert up; false, changing nothing, while another one is up.
    bool open(FullScreenShow show);
    // Time on screen passes on the real clock: a paused game does not stop an advert.
    void step(double realSeconds);
    // The pointer on the close or skip button or on the advert, and the Back key.
    void handleInput();

    // What a viewer can do. A text says why it cannot be done now.
    std::optional<std::string> finish();  // watch a video to its end, or wait out a picture's wait
    std::optional<std::string> skip();
    std::optional<std::string> close();
    void dismiss();

    OverlayState state() const;

    // Immediate drawing, called after the scripts' own.
    void drawBanner(GuiRect rect, std::size_t advert, bool testAdvert);
    void drawFullScreen();

    // Buttons in screen pixels from the top-left, as drawn.
    GuiRect closeButton() const;
    GuiRect skipButton() const;

private:
    struct Showing {
        FullScreenShow show;
        double length = 0;  // video: its length; picture: the wait before its close button
        double elapsed = 0;
        bool watched = false;
    };
    enum class Target { None, Close, Skip, Advert };

    void watch();  // marks the advert watched, with the video's notice
    void leave(AdExit exit);
    Target targetAt(Vec2 screenPoint) const;
    std::shared_ptr<Texture2D> poster(std::size_t advert, ScreenOrientation orientation);
    void fill(GuiRect rect, Color color);

    const Engine& engine_;
    std::optional<Showing> show_;
    std::map<int, Target> pressed_;  // finger -> what it went down on
    std::map<std::pair<std::size_t, ScreenOrientation>, std::shared_ptr<Texture2D>> posters_;
};

// Screen pixels per density-independent unit: a phone's short side is about
// 360 units, so 720 pixels make 2 pixels a unit.
float adDensity();

}  // namespace tillmark

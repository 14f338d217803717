#pragma once
// The game and the world outside it: sharing a text about the game, writing
// screenshots of a camera's view, the privacy-policy panel, and the pages of
// the publisher's other titles (one script with a picture carousel). Every
// address is a scene field; only web addresses reach the browser.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

// On a phone the share sheet takes the focus and the share is over when it
// comes back. The desktop has no share sheet: the game shows its own dialog
// with the same subject and text, a Copy button that puts the text on the
// clipboard, and closing it gives the focus back.
class SHAREIT : public Script {
public:
    static constexpr const char* kSubject = "Tillmark";
    static constexpr const char* kChooserTitle = "Share your high score";

    Handle<Button> shareButton;
    bool isFocus = true;
    bool isProcessing = false;
    std::string storePage = "https://play.google.com/store/apps/details?id=com.velmora.tillmark";
    Handle<GameObject> shareDialog;
    Handle<Text> titleLabel, subjectLabel, textLabel;

    void start() override;
    void onDisable() override;
    void onApplicationFocus(bool focus) override { isFocus = focus; }
    void ShareText();
    void copyShareText();
    void closeShare();
    std::string shareText() const { return std::string(kSubject) + "\n\n" + storePage; }
    static void describe(ClassBuilder<SHAREIT>& c);

private:
    Sequence share();
};

// Screenshots of the camera on this object: on a call, on the key k, and on
// every frame while v is held. Files go to the data folder's "screenshots",
// numbered after the ones already there, and are written on threads of their
// own.
class ScreenCapture : public Script {
public:
    enum Format { RAW = 0, JPG = 1, PNG = 2, PPM = 3 };

    int captureWidth = 1920;
    int captureHeight = 1080;
    Handle<GameObject> hideObject;
    bool optimizeForManyScreenshots = true;
    int format = PPM;
    std::string folder;
    Vec4 rect{};  // x, y, width, height
    std::shared_ptr<RenderTexture> renderTexture;
    std::shared_ptr<Texture2D> screenShot;
    int counter = 0;
    bool captureScreenshot = false;
    bool captureVideo = false;

    void CaptureScreenshot() { captureScreenshot = true; }
    void lateUpdate() override;
    // "{folder}/screen_{w}x{h}_{counter}.{ext}", counting the files there at first use.
    std::string uniqueFilename(int width, int height);
    static void describe(ClassBuilder<ScreenCapture>& c);

private:
    bool counted_ = false;
};

class PPOLICY : public Script {
public:
    Handle<GameObject> ppgamobject;
    std::string privacyPage = "https://velmora.games/tillmark/privacy";

    void acceptedpp();
    void ppolicyonly();
    void hidebannerz();
    static void describe(ClassBuilder<PPOLICY>& c);
};

// The store pages of the publisher's other titles, one button each.
class adslinks : public Script {
public:
    std::vector<std::string> pages;  // four
    void game1() { open(0); }
    void game2() { open(1); }
    void game3() { open(2); }
    void game4() { open(3); }
    static void describe(ClassBuilder<adslinks>& c);

private:
    void open(std::size_t i);
};

// Five promoted titles, and a carousel of their pictures, 3 s each.
class ADSAlternate : public Script {
public:
    static constexpr double kPictureSeconds = 3;

    std::vector<std::string> pages;  // five
    std::vector<Handle<GameObject>> adspromo;
    Handle<GameObject> blackbg;

    void start() override;
    void game1() { open(0); }
    void game2() { open(1); }
    void game3() { open(2); }
    void game4() { open(3); }
    void game5() { open(4); }
    void one() { showPicture(1, &ADSAlternate::two); }
    void two() { showPicture(2, &ADSAlternate::three); }
    void three() { showPicture(3, &ADSAlternate::four); }
    void four() { showPicture(4, &ADSAlternate::five); }
    void five() { showPicture(0, &ADSAlternate::one); }
    static void describe(ClassBuilder<ADSAlternate>& c);

private:
    void open(std::size_t i);
    void showPicture(std::size_t i, void (ADSAlternate::*next)());
};

}  // namespace tillmark

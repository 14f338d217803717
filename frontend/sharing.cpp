/*
 * Covers sharing a text, taking screenshots, accepting the privacy page and showing promotional
 * pictures that lead to other pages. A share runs as a sequence that fills and opens a dialog,
 * then waits over frames until the focus returns, and isProcessing keeps a second share out
 * meanwhile. A screenshot is rendered off screen in the late update, copied to a job and handed to
 * the image writer. The promotional pictures keep themselves going through timed calls, each
 * setting up the next. Buttons reach the methods by name, so the names in the describe functions
 * matter.
 */
#include "frontend/sharing.hpp"

#include <filesystem>

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/image_writer.hpp"
#include "platform/services/data_folder.hpp"
#include "platform/services/system_services.hpp"

namespace tillmark {

namespace {

void openPage(const std::vector<std::string>& pages, std::size_t i) {
    // An index past the end of the list does nothing, so a button without a page is harmless.
    if (i < pages.size()) SystemServices::of(Engine::current()).openLink(pages[i]);
}

void setText(const Handle<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

}  // namespace

// --- sharing

void SHAREIT::start() {
    // Hooks the button up at run time. The class and method are given as text, so they must match
    // the registered class and the name in describe; renaming one side alone would cut the link
    // without a compile error.
    if (Button* b = shareButton.get()) {
        MethodBinding press;
        press.target = &gameObject();
        press.className = "SHAREIT";
        press.methodName = "ShareText";
        b->onClick.push_back(press);
    }
}

void SHAREIT::ShareText() {
    // One share at a time: a second press while the dialog is open is ignored.
    if (isProcessing) return;
    startSequence(share());
}

Sequence SHAREIT::share() {
    isProcessing = true;
    // The labels are filled before the dialog opens, so it comes up with the current text.
    setText(titleLabel, kChooserTitle);
    setText(subjectLabel, kSubject);
    setText(textLabel, shareText());
    setActive(shareDialog, true);
    // The sheet has the focus now; the share is over when it comes back.
    isFocus = false;
    while (!isFocus) co_await nextFrame();
    isProcessing = false;
}

void SHAREIT::copyShareText() { SystemServices::of(gameObject().engine()).setClipboard(shareText()); }

void SHAREIT::closeShare() {
    setActive(shareDialog, false);
    // Hiding the dialog is not enough to end the share: share() is waiting for the focus, so its
    // return is reported here by hand.
    onApplicationFocus(true);
}

// The sequence that waits for the focus stops with the object: a share left
// open then must not block every later one.
void SHAREIT::onDisable() {
    // With no share open there is nothing to undo, and the focus flag is left as it is.
    if (!isProcessing) return;
    setActive(shareDialog, false);
    isProcessing = false;
    isFocus = true;
}

void SHAREIT::describe(ClassBuilder<SHAREIT>& c) {
    c.field("shareButton", &SHAREIT::shareButton)
        .field("isFocus", &SHAREIT::isFocus)
        .field("isProcessing", &SHAREIT::isProcessing)
        .field("storePage", &SHAREIT::storePage)
        .field("shareDialog", &SHAREIT::shareDialog)
        .field("titleLabel", &SHAREIT::titleLabel)
        .field("subjectLabel", &SHAREIT::subjectLabel)
        .field("textLabel", &SHAREIT::textLabel);
    c.method("ShareText", &SHAREIT::ShareText)
        .method("copyShareText", &SHAREIT::copyShareText)
        .method("closeShare", &SHAREIT::closeShare);
}

// --- screenshots

std::string ScreenCapture::uniqueFilename(int width, int height) {
    namespace fs = std::filesystem;
    // The cast does no checking; lateUpdate has already turned away formats outside RAW to PPM.
    const ImageFormat f = static_cast<ImageFormat>(format);
    const std::string ext = extensionOf(f);
    const std::string stem = "screen_" + std::to_string(width) + "x" + std::to_string(height);
    // The default folder is worked out once and kept in the field for later calls. Without a data
    // folder the empty result tells the caller to give up.
    if (folder.empty()) {
        const std::string& data = DataFolder::of(gameObject().engine());
        if (data.empty()) return "";
        folder = data + "/screenshots";
    }
    // Errors go to ec instead of being thrown. If the folder cannot be opened, the scan below
    // finds no files and numbering starts at 0.
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The folder is scanned once per component; after that the counter is carried in memory.
    if (!counted_) {
        counted_ = true;
        counter = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
            if (!e.is_regular_file(ec)) continue;
            const std::string name = e.path().filename().string();
            // The length test comes first so that the subtraction below cannot go under zero and
            // stem and extension cannot overlap. With a 640x480 picture and the extension png,
            // "screen_640x480_3.png" counts and "screen_640x480_3.jpg" does not.
            if (name.size() >= stem.size() + ext.size() + 1 && name.compare(0, stem.size(), stem) == 0 &&
                name.compare(name.size() - ext.size() - 1, std::string::npos, "." + ext) == 0)
                ++counter;
        }
    }
    // The count is the next number only while no earlier file is missing: a
    // name that is taken (on disk or still being written) is never written
    // over, the next free number is used instead.
    auto nameFor = [&](int n) { return folder + "/" + stem + "_" + std::to_string(n) + "." + ext; };
    ImageWriter& writer = ImageWriter::of(gameObject().engine());
    while (fs::exists(nameFor(counter), ec) || writer.pending(nameFor(counter))) ++counter;
    // Hands out the free number and steps past it, so the next call starts at the following one.
    return nameFor(counter++);
}

void ScreenCapture::lateUpdate() {
    // Joins the key press to a request already made through the field, so neither is lost. The
    // video key is read as held down and therefore captures on each frame.
    captureScreenshot = captureScreenshot || Input::getKeyDown("k");
    captureVideo = Input::getKey("v");
    if (!captureScreenshot && !captureVideo) return;
    // Cleared before the checks below, so a request that cannot be met is dropped and not tried
    // again each frame.
    captureScreenshot = false;
    Camera* camera = gameObject().getComponent<Camera>();
    if (!camera || format < RAW || format > PPM || captureWidth < 1 || captureHeight < 1) return;
    // Hidden just for the render. From here on there is no early return, so the object comes back
    // on below even when no path is found.
    setActive(hideObject, false);
    if (!renderTexture) {
        rect = {0, 0, static_cast<float>(captureWidth), static_cast<float>(captureHeight)};
        renderTexture = std::make_shared<RenderTexture>(captureWidth, captureHeight, 24);
        screenShot = std::make_shared<Texture2D>(captureWidth, captureHeight, false);
    }
    // The camera draws into the texture for this one render, and goes back to its normal target
    // once the pixels have been read.
    camera->targetTexture = renderTexture;
    camera->render();
    // The size is taken from rect, which was set together with the buffers, so it fits them even
    // if the capture fields have changed since.
    const int w = static_cast<int>(rect.z), h = static_cast<int>(rect.w);
    renderTexture->readPixels(*screenShot, static_cast<int>(rect.x), static_cast<int>(rect.y), w, h, 0, 0);
    camera->targetTexture = nullptr;

    const std::string path = uniqueFilename(w, h);
    if (path.empty()) {
        Log::error("No screenshot: the run has no data folder");
    } else {
        // The worker gets its own copy of the pixels: the buffer is reused by the next capture.
        ImageJob job{path, static_cast<ImageFormat>(format), w, h, {}};
        // Three bytes a pixel: 640 by 480 needs 921,600. Widening before multiplying keeps a large
        // picture from overflowing an int.
        job.rgb.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
        const std::vector<Color32> pixels = screenShot->getPixels32();
        // Picture files start at the top row; a raw file keeps the buffer's order, bottom row first.
        const bool topFirst = job.format != ImageFormat::Raw;
        for (int row = 0; row < h; ++row) {
            // The buffer starts at the bottom row. With h = 3, a picture file reads rows 2, 1, 0
            // and a raw file 0, 1, 2.
            const int y = topFirst ? h - 1 - row : row;
            for (int x = 0; x < w; ++x) {
                const Color32 p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(screenShot->width()) +
                                         static_cast<std::size_t>(x)];
                job.rgb.insert(job.rgb.end(), {p.r, p.g, p.b});
            }
        }
        // The callback captures nothing, so it does not depend on this component still being there
        // when the write ends.
        ImageWriter::of(gameObject().engine()).write(std::move(job), [](const std::string& file, std::size_t bytes,
                                                                          const std::string& error) {
            if (error.empty())
                Log::info("Wrote screenshot " + file + " of size " + std::to_string(bytes));
            else
                Log::error("Screenshot " + file + " not written: " + error);
        });
    }
    setActive(hideObject, true);
    // Unless many captures are expected the buffers are let go, and the next capture builds them
    // again at the size then set.
    if (!optimizeForManyScreenshots) {
        renderTexture.reset();
        screenShot.reset();
    }
}

void ScreenCapture::describe(ClassBuilder<ScreenCapture>& c) {
    c.field("captureWidth", &ScreenCapture::captureWidth)
        .field("captureHeight", &ScreenCapture::captureHeight)
        .field("hideObject", &ScreenCapture::hideObject)
        .field("optimizeForManyScreenshots", &ScreenCapture::optimizeForManyScreenshots)
        .field("format", &ScreenCapture::format)
        .field("folder", &ScreenCapture::folder)
        .field("counter", &ScreenCapture::counter)
        .field("captureScreenshot", &ScreenCapture::captureScreenshot)
        .field("captureVideo", &ScreenCapture::captureVideo);
    c.method("CaptureScreenshot", &ScreenCapture::CaptureScreenshot);
}

// --- privacy and the other titles

void PPOLICY::acceptedpp() {
    Prefs::setString(keys::pppoliciy, "donee");
    setActive(ppgamobject, false);
}

void PPOLICY::ppolicyonly() { SystemServices::of(gameObject().engine()).openLink(privacyPage); }

void PPOLICY::hidebannerz() {
    withAds([](AdsManager& a) {
        a.showBannerTopRight();
        a.hideBannerMedium();
    });
}

void PPOLICY::describe(ClassBuilder<PPOLICY>& c) {
    c.field("ppgamobject", &PPOLICY::ppgamobject).field("privacyPage", &PPOLICY::privacyPage);
    c.method("acceptedpp", &PPOLICY::acceptedpp)
        .method("ppolicyonly", &PPOLICY::ppolicyonly)
        .method("hidebannerz", &PPOLICY::hidebannerz);
}

void adslinks::open(std::size_t i) { openPage(pages, i); }

void adslinks::describe(ClassBuilder<adslinks>& c) {
    c.field("pages", &adslinks::pages);
    c.method("game1", &adslinks::game1).method("game2", &adslinks::game2).method("game3", &adslinks::game3)
        .method("game4", &adslinks::game4);
}

void ADSAlternate::open(std::size_t i) { openPage(pages, i); }

void ADSAlternate::start() {
    // front() on an empty list is undefined, so an empty handle is passed instead.
    setActive(adspromo.empty() ? Handle<GameObject>() : adspromo.front(), true);
    setActive(blackbg, true);
    invokeAfter(kPictureSeconds, &ADSAlternate::one);
}

// Hides all the pictures before showing number i, so no two are left on together. An index past
// the end shows no picture, but the next call is still set up, so the cycle does not stop.
void ADSAlternate::showPicture(std::size_t i, void (ADSAlternate::*next)()) {
    for (const Handle<GameObject>& p : adspromo) setActive(p, false);
    if (i < adspromo.size()) setActive(adspromo[i], true);
    setActive(blackbg, true);
    invokeAfter(kPictureSeconds, next);
}

void ADSAlternate::describe(ClassBuilder<ADSAlternate>& c) {
    c.field("pages", &ADSAlternate::pages).field("adspromo", &ADSAlternate::adspromo).field("blackbg", &ADSAlternate::blackbg);
    c.method("game1", &ADSAlternate::game1).method("game2", &ADSAlternate::game2).method("game3", &ADSAlternate::game3)
        .method("game4", &ADSAlternate::game4).method("game5", &ADSAlternate::game5)
        .method("one", &ADSAlternate::one).method("two", &ADSAlternate::two).method("three", &ADSAlternate::three)
        .method("four", &ADSAlternate::four).method("five", &ADSAlternate::five);
}

// Registration makes these classes known by name, which the "SHAREIT" button binding above relies
// on.
TILLMARK_REGISTER(SHAREIT);
TILLMARK_REGISTER(ScreenCapture);
TILLMARK_REGISTER(PPOLICY);
TILLMARK_REGISTER(adslinks);
TILLMARK_REGISTER(ADSAlternate);

}  // namespace tillmark

/*
 * Drives ScreenCapture through a GameHost whose data folder belongs to the running test, then
 * reads the results back from disk. A test asks for a shot by call or by key and runs frames so
 * that lateUpdate takes it. Encoding happens on the ImageWriter's threads, so finish() has to come
 * between the frames and a look at the finished files. The cases cover numbering, formats, keys,
 * buffers, and the frame's independence from the encoding.
 */
#include "frontend/sharing.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "platform/engine/log.hpp"
#include "platform/host/game_host.hpp"
#include "platform/input/input.hpp"
#include "platform/render/image_writer.hpp"

namespace tillmark {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ScreenCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ::testing::TempDir() + "screen_capture_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files left by an earlier run would raise the count that new numbers start from, so the
        // folder goes before the host is built.
        fs::remove_all(dir);
        host = std::make_unique<GameHost>(RunOptions{dir, "", 1, {}});
        shots = dir + "/screenshots";
    }
    Engine& engine() { return host->engine(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine().frame(1.0 / 60);
    }
    // Each call adds a separate camera with its own ScreenCapture. With nothing else in view, the
    // background colour is what the written pixels are checked against.
    ScreenCapture& capturer(int width, int height, int format, Color background = {0.2f, 0.4f, 0.6f, 1}) {
        GameObject& o = engine().createObject("CaptureCamera");
        o.addComponent<Camera>().backgroundColor = background;
        auto& c = o.addComponent<ScreenCapture>();
        c.captureWidth = width;
        c.captureHeight = height;
        c.format = format;
        return c;
    }
    // The single byte "x" lets a test tell a planted file from a written picture.
    void touch(const std::string& name) {
        fs::create_directories(shots);
        std::ofstream(shots + "/" + name) << "x";
    }
    // Waits for the pending files; without it, a check that a file exists, or that it does not,
    // would race the writer threads.
    void finish() { ImageWriter::of(engine()).waitAll(); }

    std::string dir, shots;
    std::unique_ptr<GameHost> host;
};

TEST_F(ScreenCaptureTest, NumbersFollowTheFilesAlreadyThere) {
    // Numbers 0 to 2 are taken for this size and format, so the next shot is number 3.
    for (int i = 0; i < 3; ++i) touch("screen_1920x1080_" + std::to_string(i) + ".ppm");
    touch("screen_1920x1080_9.png");  // another format: not counted
    touch("screen_640x360_4.ppm");     // another size: not counted
    ScreenCapture& c = capturer(1920, 1080, ScreenCapture::PPM);
    LogCapture log;
    c.CaptureScreenshot();
    frames(1);
    finish();
    const std::string file = shots + "/screen_1920x1080_3.ppm";
    ASSERT_TRUE(fs::exists(file));
    const std::string bytes = readFile(file);
    const std::string header = "P6\n1920 1080\n255\n";
    // A PPM body has three bytes a pixel: 1920 x 1080 x 3 = 6220800 after the header.
    ASSERT_EQ(bytes.size(), header.size() + 1920u * 1080u * 3u);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    // 0.2 x 255 = 51, the red byte of the first pixel.
    EXPECT_EQ(static_cast<unsigned char>(bytes[header.size()]), 51);  // the camera's clear colour, 0.2
    EXPECT_TRUE(log.contains("Wrote screenshot " + file + " of size " + std::to_string(1920 * 1080 * 3)));
    EXPECT_EQ(c.counter, 4);
}

TEST_F(ScreenCaptureTest, OnlyTheCaptureFormatsExtensionCounts) {
    // Neither planted file ends in exactly .png, so the PNG count is 0 and the first shot gets
    // number 0.
    touch("screen_64x32_0.ppm");
    touch("screen_64x32_1.pngx");
    ScreenCapture& c = capturer(64, 32, ScreenCapture::PNG);
    c.CaptureScreenshot();
    frames(1);
    finish();
    const std::string png = readFile(shots + "/screen_64x32_0.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(ScreenCaptureTest, AFileThatIsThereIsNeverWrittenOver) {
    // Two files, but the second has the number the count would give.
    touch("screen_64x32_0.raw");
    touch("screen_64x32_2.raw");
    ScreenCapture& c = capturer(64, 32, ScreenCapture::RAW);
    c.CaptureScreenshot();
    frames(1);
    finish();
    // The count of 2 points at a name already taken; the shot moves on to 3 and the planted byte
    // survives.
    EXPECT_EQ(readFile(shots + "/screen_64x32_2.raw"), "x");
    EXPECT_EQ(fs::file_size(shots + "/screen_64x32_3.raw"), 64u * 32u * 3u);
}

TEST_F(ScreenCaptureTest, TheKeysTakeOneShotOrOneAFrame) {
    ScreenCapture& c = capturer(32, 16, ScreenCapture::JPG);
    Input::keyDown("k");
    // One frame with k down gives shot 0; a repeat in the two frames after it would show up as
    // shot 1.
    frames(1);
    Input::keyUp("k");
    frames(2);
    finish();
    EXPECT_TRUE(fs::exists(shots + "/screen_32x16_0.jpg"));
    EXPECT_FALSE(fs::exists(shots + "/screen_32x16_1.jpg"));
    Input::keyDown("v");
    // Four frames with v held give four files, numbered 1 to 4 after the shot from k.
    frames(4);
    Input::keyUp("v");
    frames(2);
    finish();
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(fs::exists(shots + "/screen_32x16_" + std::to_string(i) + ".jpg")) << i;
    EXPECT_FALSE(fs::exists(shots + "/screen_32x16_5.jpg"));
    EXPECT_FALSE(c.captureVideo);
}

TEST_F(ScreenCaptureTest, TheFrameGoesOnWhileTheFileIsEncodedElsewhere) {
    std::promise<void> open;
    // The workers stand still until the promise is fulfilled, which makes the state "captured but
    // not yet written" last long enough to be checked.
    ImageWriter::of(engine()).holdWorkersUntil(open.get_future().share());
    ScreenCapture& c = capturer(1920, 1080, ScreenCapture::PNG);
    LogCapture log;
    c.CaptureScreenshot();
    // The writer waits for the gate before it encodes; these frames would never
    // end if the capture waited for the file.
    frames(3);
    EXPECT_EQ(ImageWriter::of(engine()).pendingCount(), 1u);
    EXPECT_FALSE(fs::exists(shots + "/screen_1920x1080_0.png"));
    EXPECT_FALSE(log.contains("Wrote screenshot"));
    open.set_value();
    finish();
    EXPECT_TRUE(fs::exists(shots + "/screen_1920x1080_0.png"));
    EXPECT_TRUE(log.contains("Wrote screenshot " + shots + "/screen_1920x1080_0.png of size "));
}

TEST_F(ScreenCaptureTest, TwoCapturesInOneFrameWriteTwoFilesEachWithItsOwnPicture) {
    capturer(16, 8, ScreenCapture::PPM, {1, 0, 0, 1});
    capturer(16, 8, ScreenCapture::PPM, {0, 0, 1, 1});
    // Both captures answer the same key press in one frame, so the second needs number 1 even if
    // the first file is still with the writer.
    Input::keyDown("k");
    frames(1);
    finish();
    const std::string header = "P6\n16 8\n255\n";
    const std::string a = readFile(shots + "/screen_16x8_0.ppm"), b = readFile(shots + "/screen_16x8_1.ppm");
    ASSERT_EQ(a.size(), header.size() + 16u * 8u * 3u);
    ASSERT_EQ(b.size(), a.size());
    // P6 stores each pixel as red, green, blue: offset 0 is the first pixel's red and offset 2 its
    // blue.
    EXPECT_EQ(static_cast<unsigned char>(a[header.size()]), 255);      // red
    EXPECT_EQ(static_cast<unsigned char>(b[header.size() + 2]), 255);  // blue
}

TEST_F(ScreenCaptureTest, BuffersAreKeptOrLetGoAsAsked) {
    ScreenCapture& keep = capturer(8, 8, ScreenCapture::RAW);
    keep.CaptureScreenshot();
    frames(1);
    // optimizeForManyScreenshots is true by default, so both buffers stay for the next shot.
    EXPECT_TRUE(keep.renderTexture && keep.screenShot);
    GameObject& hidden = engine().createObject("Hud");
    keep.hideObject = &hidden;
    // With the flag off, the next capture must release both buffers, including those kept from the
    // first.
    keep.optimizeForManyScreenshots = false;
    keep.CaptureScreenshot();
    frames(1);
    finish();
    EXPECT_FALSE(keep.renderTexture || keep.screenShot);
    EXPECT_TRUE(hidden.activeSelf());  // shown again after the capture
}

}  // namespace
}  // namespace tillmark

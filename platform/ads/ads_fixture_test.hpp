#pragma once
// A run with the advertising and little else: the engine, the frame's input
// and drawing restarts the host's UI would do, and both networks. Frames are
// 1/60 s; loads take 0.25 to 0.75 s and always find an advert unless a test
// says otherwise. Notifications the tests hear go into `heard`, with the
// application's pause and resume as the scripts see them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ads/ad_services.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/gui.hpp"

namespace tillmark {

class FrameBasics : public EngineModule {
public:
    void processInput() override { Input::beginFrame(); }
    void beginGui() override { Gui::beginFrame(); }
};

class PauseProbe : public Script {
public:
    void onApplicationPause(bool paused) override { heard->push_back(paused ? "pause" : "resume"); }
    std::vector<std::string>* heard = nullptr;
};

class AdsFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;
    static AdsSettings quick() { return {{1, 0.5}, {1, 0.5}}; }

    explicit AdsFixture(AdsSettings settings = quick(), std::uint32_t seed = 7) : ads(engine, seed, settings) {
        Input::reset();
        engine.addModule(&basics);
        engine.addModule(&ads);
        engine.createObject("probe").addComponent<PauseProbe>().heard = &heard;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s / kFrame))); }
    // Handlers that note what they hear.
    std::function<void()> note(std::string what) {
        return [this, what] { heard.push_back(what); };
    }
    bool drawn(const std::string& text) const {
        for (const GuiCommand& c : Gui::commands())
            if (c.text == text) return true;
        return false;
    }

    // What a viewer does to the advert on screen; each must be possible then.
    using Act = std::function<void()>;
    const Act finish = [this] { EXPECT_EQ(ads.overlay().finish(), std::nullopt); };
    const Act close = [this] { EXPECT_EQ(ads.overlay().close(), std::nullopt); };
    const Act skip = [this] { EXPECT_EQ(ads.overlay().skip(), std::nullopt); };
    const Act back = [this] { ads.overlay().dismiss(); };

    Engine engine;
    FrameBasics basics;
    AdServices ads;
    std::vector<std::string> heard;
};

}  // namespace tillmark

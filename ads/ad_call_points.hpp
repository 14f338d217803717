#pragma once
// Scripts whose only job is to ask for adverts: the menu's loading picture
// with its advert timings, the advert test panel of the settings, the
// app-open demo, and two empty markers.
#include <memory>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/material.hpp"

namespace tillmark {

// A loading picture over the whole screen for 101 frames after Menuadcall;
// its advert timings wait their frames and ask for nothing. The entry points
// count under the "ad" requests, as the ad manager's operations do, so that a
// scene's buttons can be seen to reach them.
class alladscallingsz : public Script {
public:
    static constexpr int kLoadingFrames = 101;

    bool loadingbool = false;
    std::shared_ptr<Texture2D> loadingtex;

    void start() override { loadingbool = false; }
    void onGui() override;
    void Menuadcall();
    void winadscall();
    void bannerads();
    void failadcall();
    static void describe(ClassBuilder<alladscallingsz>& c);

private:
    Sequence loadinghide();
    Sequence Menuprimaryadds() { return waitFrames(5); }
    Sequence failads() { return waitFrames(14); }
    Sequence banneradds() { return waitFrames(11); }
    Sequence winads() { return waitFrames(15); }
    static Sequence waitFrames(int frames);
};

// The advert test panel, reached from the settings: each kind of advert on request.
class testadscallingz : public Script {
public:
    void interr();
    // A video that pays whatever flags happen to be pending.
    void rewarded();
    // Every banner that was made, in a fixed order.
    void banner();
    static void describe(ClassBuilder<testadscallingz>& c);
};

// Loads an app-open advert at its first frame and shows it on every return
// from the background, whatever the ad manager's suppression window says.
class PrimaryAdsDemoScript : public Script {
public:
    void start() override;
    void onApplicationPause(bool paused) override;
};

class testadsss : public Script {};
class ALLADSCALLING : public Script {};

}  // namespace tillmark

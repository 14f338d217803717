#pragma once
// The access points every screen uses: the current level, the sound-effects
// singleton, the ad manager and the analytics service. The classes live with
// their screens; this is where the rest of the game reaches them.
#include <string>

#include "ads/ads_manager.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/sound.hpp"
#include "platform/engine/engine.hpp"

namespace tillmark {

// Waits one frame at a time and asks for the advert once more than `frames`
// waits have passed (the counter-of-frames sequences of the game's screens).
Sequence adAfterFrames(int frames, void (AdsManager::*request)());

// Records a custom event whose "levels" parameter is the current level.
void sendLevelEvent(const std::string& name);
void sendLevelEvent(const std::string& name, int levels);

// The game's own process-wide state (the current level, the surviving
// singletons) lives as long as the process, as a phone's game does. Tests that
// start a second run in one process call this first; nothing else does.
void resetProcessStatics();

// Calls on the singletons that are harmless when a scene has none.
template <class F>
void withSound(F&& f) {
    if (Bgsoundscript* s = Bgsoundscript::Instance()) f(*s);
}
template <class F>
void withAds(F&& f) {
    if (AdsManager* a = AdsManager::Instance()) f(*a);
}

}  // namespace tillmark

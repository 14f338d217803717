// A minute of a level as the player hears it, through the game's mixer with
// no sound device: the tractor driven flat out with its engine, the level's
// own sounds, and the moments that stack loud sounds on top.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/shared_services.hpp"
#include "platform/audio/mixed_audio.hpp"
#include "platform/audio/vehicle_sound.hpp"
#include "platform/host/game_host.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/vehicle/drive_input.hpp"

namespace tillmark {
namespace {

TEST(LevelMix, AMinuteOfDrivingNeverReachesFullScale) {
    resetProcessStatics();
    GameHost host({"", "", 1, std::nullopt});
    MixedAudio out(22050);
    Audio::setBackend(&out);
    Prefs::setInt("modeselectionz", 1);
    GuiManagers::lvlNumber = 1;
    ASSERT_TRUE(host.loadNow("GamePlay"));
    host.engine().frame(1.0 / 60);
    GameObject* ok = host.engine().findPath("/Canvas/PromptPanel/OkButton");
    ASSERT_TRUE(ok && ok->getComponent<Button>());
    ok->getComponent<Button>()->click();
    auto* tractor = dynamic_cast<DrivenVehicle*>(host.engine().findFirst("TractorControlFLAT"));
    ASSERT_TRUE(tractor);
    if (!tractor->gameObject().getComponent<EngineSound>()) tractor->gameObject().addComponent<EngineSound>();
    auto* body = tractor->gameObject().getComponent<Rigidbody>();
    ASSERT_TRUE(body);

    Input::keyDown("up");
    const int rate = out.mixer().rate();
    std::vector<float> block(static_cast<std::size_t>(rate / 60) * 2);
    float fastest = 0;
    double energy = 0;
    long samples = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        // Lights, clicks and the level's chimes on top of the engine every few seconds.
        if (frame % 300 == 150) {
            Audio::playOneShot("complete");
            Audio::playOneShot("ring");
            Audio::playOneShot("click");
        }
        host.engine().frame(1.0 / 60);
        out.refresh();
        out.mixer().mix(block.data(), rate / 60, 2);
        for (float v : block) energy += static_cast<double>(v) * v;
        samples += static_cast<long>(block.size());
        fastest = std::max(fastest, body->velocity().length() * 3.6f);
    }
    Input::keyUp("up");
    Audio::setBackend(nullptr);
    EXPECT_GT(fastest, 15.0f);  // it really drove
    EXPECT_GT(std::sqrt(energy / static_cast<double>(samples)), 0.02);  // and was heard
    // 16-bit full scale is 32767: the loudest sample stays under it.
    EXPECT_LT(std::lround(out.mixer().peak() * 32767.0f), 32767);
}

}  // namespace
}  // namespace tillmark

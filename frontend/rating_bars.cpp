/*
 * Drives four slider fills towards the ratings of the vehicle whose index is in the prefs. A frame
 * works in a fixed order: it takes the switch flag and empties the fills, then reads the targets,
 * then grows and shows the fills. A switch is therefore emptied, given its new targets and moved
 * one step within the same frame.
 */
#include "frontend/rating_bars.hpp"

#include "core/keys.hpp"
#include "core/vehicles.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

void speedcontroller::empty() { comfortintnew = brakesintnew = engineintnew = landinggearintnew = 0; }

void speedcontroller::update() {
    if (Prefs::getString(keys::carselect_tempo_bigbool) == "done") {
        empty();
        // Clears the flag at once; left at "done", it would empty the bars again on each frame.
        Prefs::setString(keys::carselect_tempo_bigbool, "no");
    }
    // An index with no row leaves the targets as they were.
    if (auto r = vehicles::ratings(Prefs::getInt(keys::carselect_tempo))) {
        comfortint = r->comfort;
        brakesint = r->brakes;
        engineint = r->engine;
        landinggearint = r->landinggear;
    }
    const float dt = static_cast<float>(Time::deltaTime());
    // A bar grows while at or below its target, so it may end up to one
    // frame's growth past it, and stays there.
    auto grow = [dt](float& fill, float target, float speed, const Handle<GameObject>& bar) {
        if (fill <= target) fill += dt * speed;
        // The fill has already grown by now, so a missing bar or slider does not hold it up.
        if (GameObject* o = bar.get())
            if (Slider* s = o->getComponent<Slider>()) s->setValue(fill);
    };
    grow(comfortintnew, comfortint, kComfortSpeed, comfort);
    grow(brakesintnew, brakesint, kBrakesSpeed, brakes);
    grow(engineintnew, engineint, kEngineSpeed, engine);
    grow(landinggearintnew, landinggearint, kLandingGearSpeed, landinggear);
}

void speedcontroller::describe(ClassBuilder<speedcontroller>& c) {
    c.field("comfort", &speedcontroller::comfort)
        .field("brakes", &speedcontroller::brakes)
        .field("engine", &speedcontroller::engine)
        .field("landinggear", &speedcontroller::landinggear)
        .field("comfortint", &speedcontroller::comfortint)
        .field("brakesint", &speedcontroller::brakesint)
        .field("engineint", &speedcontroller::engineint)
        .field("landinggearint", &speedcontroller::landinggearint)
        .field("comfortintnew", &speedcontroller::comfortintnew)
        .field("brakesintnew", &speedcontroller::brakesintnew)
        .field("engineintnew", &speedcontroller::engineintnew)
        .field("landinggearintnew", &speedcontroller::landinggearintnew);
}

TILLMARK_REGISTER(speedcontroller);

}  // namespace tillmark

/*
 * Turns the Back key and gamepad buttons into clicks on HUD buttons, polled at each update; a
 * click() that is refused passes the press on to the next entry.
 */
#include "gameplay/hud_keys.hpp"

#include <algorithm>

#include "platform/input/input.hpp"

namespace tillmark {

void BackKeyButtons::update() {
    if (!Input::backPressed()) return;
    // Stops at the first click taken: pressing Resume may make Pause pressable again, and going on
    // could press that too.
    for (const Handle<Button>& b : buttons)
        if (Button* button = b.get(); button && button->click()) return;
}

void BackKeyButtons::describe(ClassBuilder<BackKeyButtons>& c) { c.field("buttons", &BackKeyButtons::buttons); }

void PadButtons::update() {
    std::vector<std::string> done;  // one press per pad button, at the first entry that takes it
    for (std::size_t i = 0; i < pad.size() && i < buttons.size(); ++i) {
        if (!Input::padButtonDown(pad[i]) || std::ranges::find(done, pad[i]) != done.end()) continue;
        if (Button* button = buttons[i].get(); button && button->click()) done.push_back(pad[i]);
    }
}

void PadButtons::describe(ClassBuilder<PadButtons>& c) {
    c.field("pad", &PadButtons::pad).field("buttons", &PadButtons::buttons);
}

TILLMARK_REGISTER(BackKeyButtons);
TILLMARK_REGISTER(PadButtons);

}  // namespace tillmark

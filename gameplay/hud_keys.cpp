#include "gameplay/hud_keys.hpp"

#include "platform/input/input.hpp"

namespace tillmark {

void BackKeyButtons::update() {
    if (!Input::backPressed()) return;
    for (const Handle<Button>& b : buttons)
        if (Button* button = b.get(); button && button->click()) return;
}

void BackKeyButtons::describe(ClassBuilder<BackKeyButtons>& c) { c.field("buttons", &BackKeyButtons::buttons); }

TILLMARK_REGISTER(BackKeyButtons);

}  // namespace tillmark

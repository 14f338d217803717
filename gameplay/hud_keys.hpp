#pragma once
// The Back key (Escape on a desktop) presses the first of its buttons that is
// shown and pressable: on the driving screen, Resume while paused, else Pause.
// Gamepad buttons press HUD buttons the same way.
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

class BackKeyButtons : public Script {
public:
    std::vector<Handle<Button>> buttons;
    void update() override;
    static void describe(ClassBuilder<BackKeyButtons>& c);
};

// A table of gamepad buttons and the HUD buttons they press: entry i of `pad`
// presses entry i of `buttons`; a pad button with several entries presses
// the first of them that is shown and pressable (Start: Resume, else Pause).
class PadButtons : public Script {
public:
    std::vector<std::string> pad;
    std::vector<Handle<Button>> buttons;
    void update() override;
    static void describe(ClassBuilder<PadButtons>& c);
};

}  // namespace tillmark

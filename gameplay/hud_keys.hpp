#pragma once
// The Back key (Escape on a desktop) presses the first of its buttons that is
// shown and pressable: on the driving screen, Resume while paused, else Pause.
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

}  // namespace tillmark

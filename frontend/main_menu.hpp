#pragma once
// The main-menu controller. Its static level number lives for the whole run.
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class GuiManagers : public Script {
public:
    static inline int lvlNumber = 0;  // 1-based level being played; 0 at start
    static void describe(ClassBuilder<GuiManagers>&) {}
};

}  // namespace tillmark

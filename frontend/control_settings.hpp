#pragma once
// The settings panel's controls and graphics choices: the control scheme
// ("controlScheme": wheel, buttons or keyboard), the graphics setting (low,
// medium, high) and the controls hint asked for again at the next level. The
// chosen key of each row is lit; the stored values are read every frame, so
// the panel shows what is stored however it was set.
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

class ControlSettings : public Script {
public:
    std::vector<Handle<Image>> schemeKeys;    // one per scheme, in the scheme's order
    std::vector<Handle<Image>> graphicsKeys;  // low, medium, high
    Handle<Text> hintLabel;
    std::string hintText = "SHOW CONTROLS HINT AGAIN";
    std::string hintAskedText = "HINT AT THE NEXT LEVEL";
    Color chosenColour{0.98f, 0.74f, 0.18f, 1};
    Color otherColour{0.98f, 0.95f, 0.86f, 1};

    void ChooseScheme(int scheme);
    void ChooseGraphics(int level);
    void ShowHintAgain();
    void update() override;
    static void describe(ClassBuilder<ControlSettings>& c);
};

}  // namespace tillmark

/*
 * The registered handlers pass a choice on to the preferences or to GraphicsQuality, and update
 * reads the current values back and paints the widgets from them. No handler touches a widget, so
 * a choice shows at the next update.
 */
#include "frontend/control_settings.hpp"

#include <algorithm>

#include "core/keys.hpp"
#include "gameplay/driving_controls.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/graphics_quality.hpp"

namespace tillmark {

void ControlSettings::ChooseScheme(int scheme) {
    // An out-of-range number is pulled to the nearer end, so the stored value stays between the
    // two schemes named here.
    Prefs::setInt(keys::controlScheme, std::clamp(scheme, keys::kSchemeWheel, keys::kSchemeKeyboard));
}

void ControlSettings::ChooseGraphics(int level) { GraphicsQuality::setLevel(level); }

void ControlSettings::ShowHintAgain() { Prefs::setInt(keys::controlsHintShown, 0); }

void ControlSettings::update() {
    auto light = [this](const std::vector<Handle<Image>>& row, int chosen) {
        // The index is the value: with chosen 1 the second key lights, and a value beyond the row
        // leaves each key in otherColour.
        for (std::size_t i = 0; i < row.size(); ++i)
            if (Image* key = row[i].get()) key->color = static_cast<int>(i) == chosen ? chosenColour : otherColour;
    };
    light(schemeKeys, ControlScheme::chosen());
    light(graphicsKeys, GraphicsQuality::level());
    // Zero is what ShowHintAgain stores, so the label changes as soon as the hint has been asked
    // for.
    if (Text* t = hintLabel.get()) t->text = Prefs::getInt(keys::controlsHintShown) == 0 ? hintAskedText : hintText;
}

void ControlSettings::describe(ClassBuilder<ControlSettings>& c) {
    c.field("schemeKeys", &ControlSettings::schemeKeys)
        .field("graphicsKeys", &ControlSettings::graphicsKeys)
        .field("hintLabel", &ControlSettings::hintLabel)
        .field("hintText", &ControlSettings::hintText)
        .field("hintAskedText", &ControlSettings::hintAskedText)
        .field("chosenColour", &ControlSettings::chosenColour)
        .field("otherColour", &ControlSettings::otherColour)
        .method("ChooseScheme", &ControlSettings::ChooseScheme)
        .method("ChooseGraphics", &ControlSettings::ChooseGraphics)
        .method("ShowHintAgain", &ControlSettings::ShowHintAgain);
}

TILLMARK_REGISTER(ControlSettings);

}  // namespace tillmark

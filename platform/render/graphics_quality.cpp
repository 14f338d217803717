/*
 * Maps a level to one of three fixed presets and keeps the chosen level in the preferences store.
 */
#include "platform/render/graphics_quality.hpp"

#include <algorithm>

#include "platform/prefs/prefs.hpp"

namespace tillmark::GraphicsQuality {

Settings settings(int l) {
    // After the clamp, 7 gives High and -1 gives Low, so `default` is Medium alone.
    switch (std::clamp(l, static_cast<int>(Low), static_cast<int>(High))) {
        case Low: return {0, 0, false, 220, 14, 0.75f, 0.3f};
        case High: return {2048, 45, true, 600, 45, 1.0f, 1.0f};
        default: return {1024, 24, false, 380, 22, 1.0f, 0.5f};
    }
}

int level() {
    int l = Prefs::getInt(kPrefKey, kDefault);
    // A stored 7 falls back to kDefault, whereas setLevel(7) stores High.
    return l < Low || l > High ? kDefault : l;
}

void setLevel(int l) { Prefs::setInt(kPrefKey, std::clamp(l, static_cast<int>(Low), static_cast<int>(High))); }

Settings current() { return settings(level()); }

}  // namespace tillmark::GraphicsQuality

#pragma once
// The player's graphics setting: low, medium or high, kept in the preferences
// store under "graphicsQuality" (0, 1, 2) across runs. The settings panel
// reads `level()` to show the choice and calls `setLevel` when the player
// picks one; the renderer reads `current()` every frame, so a change shows at
// once.
namespace tillmark::GraphicsQuality {

inline constexpr const char* kPrefKey = "graphicsQuality";
enum Level { Low = 0, Medium = 1, High = 2 };
// Low holds the frame budget on a two-thread software renderer at 1280x720
// with the farm's models in the level; a player with a real graphics card
// raises it in the settings.
inline constexpr int kDefault = Low;

struct Settings {
    int shadowMapSize;    // 0: no shadow map, a soft blob under each vehicle instead
    float shadowReach;    // metres from the middle of the shadowed square to its edge
    bool softShadows;     // the map's lookups filtered (soft edges) or one sharp comparison
    float drawDistance;   // metres; fog closes in before it
    float detailDistance; // metres from the eye beyond which models are drawn in their cheap copy
    float renderScale;    // of the window's pixels the scene is drawn at
    float effects;        // share of the dust and spray emitted: soft particles are filled pixel by pixel
};

Settings settings(int level);
// The stored level, kDefault when none is stored or it is out of range.
int level();
// Stores the level (clamped to Low..High).
void setLevel(int level);
Settings current();

}  // namespace tillmark::GraphicsQuality

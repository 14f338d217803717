#pragma once
// Paint and decals. Five paint switchers put one of twenty paint textures on a
// vehicle (differing in which materials they change and in the scenes where
// they re-apply the stored paint every frame); the decal script shows one of
// ten decals and unlocks them, the odd ones by video and the even ones for
// 200 cash. Around them: a two-texture blinker, the ground texture of a
// level, a looping fill indicator, a texture copy, and the paint shop that
// points the switcher and the decals at the vehicle on display.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/material.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

inline constexpr std::array<const char*, 20> kPaintOperations = {
    "one",      "two",     "three",    "four",      "five",      "six",       "seven",
    "eight",    "nine",    "ten",      "eleven",    "twelve",    "thirteen",  "forteen",
    "fifteen",  "sixteen", "seventeen", "eighteen", "ninteen",   "twenty"};

// `one` .. `twenty` call T::paint<0> .. paint<19>.
template <class T, std::size_t... I>
void describePaintOperations(ClassBuilder<T>& c, std::index_sequence<I...>) {
    (c.method(kPaintOperations[I], &T::template paint<static_cast<int>(I)>), ...);
}

// The renderers whose materials a switcher paints through `myCharacter`: the
// object's own and its children's, in scene order, up to `count`.
std::vector<Renderer*> paintableRenderers(GameObject& root, std::size_t count);

enum class PaintTarget {
    OwnMaterial,     // this object's renderer, its own copy of the material
    SharedMaterial,  // this object's renderer's shared material: every renderer sharing it, all run
    Character,       // the first materials of `myCharacter`, each its own copy
};

// Which scenes re-apply which stored paint every frame.
enum class PaintScenes {
    Selection,  // "CarSelection" reads "carselected", "Levels" reads "carselectednow"
    Menu,       // "MainMenu" reads "carselected", "GameFinal" reads "carselectednow"
};

template <PaintTarget Target, int Materials, PaintScenes Scenes>
class PaintSwitcher : public Script {
public:
    std::vector<std::shared_ptr<Texture2D>> m_MainTexture;  // paint p is entry p
    Handle<Renderer> m_Renderer;    // own-object switchers: looked up at the first frame
    Handle<GameObject> myCharacter;  // character switchers

    void start() override;
    void update() override;
    void apply(int paint);
    template <int P>
    void paint() {
        apply(P);
    }
    static void describe(ClassBuilder<PaintSwitcher>& c);
};

using changetexture = PaintSwitcher<PaintTarget::OwnMaterial, 1, PaintScenes::Selection>;
using changetexture1 = PaintSwitcher<PaintTarget::SharedMaterial, 1, PaintScenes::Menu>;
using changetexture2 = PaintSwitcher<PaintTarget::Character, 4, PaintScenes::Menu>;
using changetexture3 = PaintSwitcher<PaintTarget::Character, 2, PaintScenes::Menu>;
using changetexture4 = PaintSwitcher<PaintTarget::Character, 6, PaintScenes::Menu>;

// The decals on a vehicle: entries 0..9 the ten decals, 10 and 11 further
// choices that are never hidden here.
class color_tractor : public Script {
public:
    static constexpr int kDecalPrice = 200;

    std::vector<Handle<GameObject>> tatttuCOMMON;
    std::vector<Handle<GameObject>> tatttuLocked;  // lock over decal button k is entry k - 1
    Handle<GameObject> BuyPanel;

    void update() override;
    void colorbtn(int k);
    void lockedbtn(int k);
    static void describe(ClassBuilder<color_tractor>& c);
};

// Blinks its own material between two textures every 1.5 s.
class changetextureColor : public Script {
public:
    std::vector<std::shared_ptr<Texture2D>> m_MainTexture;
    Handle<Renderer> m_Renderer;

    void start() override;
    void one();
    void two();
    static void describe(ClassBuilder<changetextureColor>& c);

private:
    void show(std::size_t i);
};

// The ground texture of the level being played, on the shared material.
class landscapetexture : public Script {
public:
    std::vector<std::shared_ptr<Texture2D>> m_MainTexture;
    Handle<Renderer> m_Renderer;

    void start() override;
    void apply(int texture);
    template <int P>
    void paint() {
        apply(P);
    }
    static void describe(ClassBuilder<landscapetexture>& c);
};

// A bar that shows up after a second and fills in about 1.6 s, again and again.
class imageColor : public Script {
public:
    Handle<Image> ima;
    Handle<GameObject> image;
    Handle<GameObject> images;
    float timeme = 0;

    void awake() override;
    void start() override;
    void update() override;
    static void describe(ClassBuilder<imageColor>& c);
};

struct TextureExtention {
    // A copy with pure green turned pure red; the caller owns it.
    static std::shared_ptr<Texture2D> CopyTexture2D(const Texture2D& source);
};

// Points the garage's paint switcher and decal script at the vehicle on
// display ("carselect_tempo"), and keeps each vehicle's chosen paint: the
// paint buttons call `keep` after the switcher has painted.
class paintShop : public Script {
public:
    Handle<changetexture4> switcher;
    Handle<color_tractor> decals;
    std::vector<Handle<GameObject>> vehicles;  // by slot, each with its GarageVehicle
    int shown = -1;

    void update() override;
    void keep(int paint);
    static void describe(ClassBuilder<paintShop>& c);
};

}  // namespace tillmark

/*
 * Changes what vehicles, the ground and a few indicators look like by swapping textures on
 * materials and switching objects on or off. Paint travels through preferences: paintShop notices
 * a new vehicle slot, aims the switcher and the decal script at that vehicle and stores its paint
 * under `carselected`, and the switcher reads that key back each frame in the main menu. A paint
 * button therefore has lasting effect there only once `keep` has stored the choice. Decals are
 * bought or requested in color_tractor, which also hides the locks of those already unlocked.
 */
#include "frontend/paint.hpp"

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "core/vehicles.hpp"
#include "frontend/garage_vehicle.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

namespace {

constexpr const char* kMainTex = "_MainTex";

// Gives null for an index outside the list, so callers need no bounds check, but painting with
// such an index sets a null texture instead of keeping the current one.
std::shared_ptr<Texture2D> entry(const std::vector<std::shared_ptr<Texture2D>>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : nullptr;
}

// Walks depth first, parent before children. Each call adds at most one renderer and checks the
// count on entry, so `out` never grows past `count`.
void collect(GameObject& o, std::size_t count, std::vector<Renderer*>& out) {
    if (out.size() >= count) return;
    if (Renderer* r = o.getComponent<Renderer>()) out.push_back(r);
    for (GameObject* child : o.children()) collect(*child, count, out);
}

}  // namespace

std::vector<Renderer*> paintableRenderers(GameObject& root, std::size_t count) {
    std::vector<Renderer*> out;
    collect(root, count, out);
    return out;
}

// --- the paint switchers

template <PaintTarget Target, int Materials, PaintScenes Scenes>
void PaintSwitcher<Target, Materials, Scenes>::start() {
    // Character switchers skip this because they look up their renderers through `myCharacter` on
    // each `apply`.
    if constexpr (Target != PaintTarget::Character) m_Renderer = this->gameObject().template getComponent<Renderer>();
}

template <PaintTarget Target, int Materials, PaintScenes Scenes>
void PaintSwitcher<Target, Materials, Scenes>::update() {
    constexpr bool menu = Scenes == PaintScenes::Menu;
    const std::string& scene = SceneManager::activeSceneName();
    const char* key = nullptr;
    if (scene == (menu ? "MainMenu" : "CarSelection"))
        key = keys::carselected;
    else if (scene == (menu ? "GameFinal" : "Levels"))
        key = keys::carselectednow;
    // In any other scene the paint last applied stays as it is.
    if (!key) return;
    const int p = Prefs::getInt(key);
    // A stored number outside 0..kPaints - 1 is ignored here, before `apply` could turn it into a
    // null texture.
    if (p >= 0 && p < vehicles::kPaints) apply(p);
}

template <PaintTarget Target, int Materials, PaintScenes Scenes>
void PaintSwitcher<Target, Materials, Scenes>::apply(int p) {
    std::shared_ptr<Texture2D> texture = entry(m_MainTexture, p);
    if constexpr (Target == PaintTarget::Character) {
        GameObject* character = myCharacter.get();
        if (!character) return;
        // The renderers are collected afresh each time, so `myCharacter` can be pointed at another
        // vehicle between frames, as paintShop does.
        for (Renderer* r : paintableRenderers(*character, Materials)) r->material().setTexture(kMainTex, texture);
    } else {
        Renderer* r = m_Renderer.get();
        if (!r) return;
        if constexpr (Target == PaintTarget::OwnMaterial)
            r->material().setTexture(kMainTex, texture);
        else if (r->sharedMaterial)
            r->sharedMaterial->setTexture(kMainTex, texture);
    }
}

template <PaintTarget Target, int Materials, PaintScenes Scenes>
void PaintSwitcher<Target, Materials, Scenes>::describe(ClassBuilder<PaintSwitcher>& c) {
    c.field("m_MainTexture", &PaintSwitcher::m_MainTexture);
    if constexpr (Target == PaintTarget::Character)
        c.field("myCharacter", &PaintSwitcher::myCharacter);
    else
        c.field("m_Renderer", &PaintSwitcher::m_Renderer);
    // Registers twenty operations, `one` for paint 0 up to `twenty` for paint 19.
    describePaintOperations(c, std::make_index_sequence<kPaintOperations.size()>());
}

// The member definitions live in this source file, so each combination used elsewhere has to be
// instantiated here; a new alias with other arguments would fail to link without its own line.
template class PaintSwitcher<PaintTarget::OwnMaterial, 1, PaintScenes::Selection>;
template class PaintSwitcher<PaintTarget::SharedMaterial, 1, PaintScenes::Menu>;
template class PaintSwitcher<PaintTarget::Character, 4, PaintScenes::Menu>;
template class PaintSwitcher<PaintTarget::Character, 2, PaintScenes::Menu>;
template class PaintSwitcher<PaintTarget::Character, 6, PaintScenes::Menu>;

// --- decals

void color_tractor::update() {
    // Decals count from 1 and locks from 0, so decal 3 hides lock 2. Locks are only ever hidden
    // here, never shown again.
    for (int k = 1; k <= vehicles::kDecals; ++k)
        if (keys::isDecalUnlocked(k) && static_cast<std::size_t>(k) <= tatttuLocked.size())
            setActive(tatttuLocked[static_cast<std::size_t>(k - 1)], false);
}

// Here `k` is a 0-based entry, unlike in `lockedbtn`. The decals are hidden first so that one at
// most remains; an index outside the list leaves them all hidden.
void color_tractor::colorbtn(int k) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(vehicles::kDecals) && i < tatttuCOMMON.size(); ++i)
        setActive(tatttuCOMMON[i], false);
    if (k >= 0 && static_cast<std::size_t>(k) < tatttuCOMMON.size()) setActive(tatttuCOMMON[static_cast<std::size_t>(k)], true);
}

// Takes a 1-based decal number and ignores others. With 250 cash, decal 4 leaves 50 and stores 4
// under its own key; exactly 200 is enough, while 199 opens the buy panel and changes nothing.
void color_tractor::lockedbtn(int k) {
    if (k < 1 || k > vehicles::kDecals) return;
    if (k % 2 == 1) {
        // An odd decal is not unlocked here: its number is stored before the video is requested,
        // so it is already in place whenever the ad code runs.
        Prefs::setInt(keys::locktatto, k);
        withAds([](AdsManager& a) { a.RewardedvideoAD(); });
        return;
    }
    const int cash = Prefs::getInt(keys::totalCash);
    if (cash < kDecalPrice) {
        setActive(BuyPanel, true);
        return;
    }
    Prefs::setInt(keys::totalCash, cash - kDecalPrice);
    Prefs::setInt(keys::decalKey(k), k);
}

void color_tractor::describe(ClassBuilder<color_tractor>& c) {
    c.field("tatttuCOMMON", &color_tractor::tatttuCOMMON)
        .field("tatttuLocked", &color_tractor::tatttuLocked)
        .field("BuyPanel", &color_tractor::BuyPanel);
    c.method("colorbtn", &color_tractor::colorbtn).method("lockedbtn", &color_tractor::lockedbtn);
}

// --- the blinker, the ground, the fill indicator

void changetextureColor::start() {
    m_Renderer = gameObject().getComponent<Renderer>();
    // Starts the chain after half a second; from then on `one` and `two` each schedule the other,
    // which keeps the blinking going without an `update`.
    invokeAfter(0.5, &changetextureColor::one);
}

void changetextureColor::show(std::size_t i) {
    if (Renderer* r = m_Renderer.get())
        r->material().setTexture(kMainTex, i < m_MainTexture.size() ? m_MainTexture[i] : nullptr);
}

void changetextureColor::one() {
    show(0);
    invokeAfter(1.5, &changetextureColor::two);
}

void changetextureColor::two() {
    show(1);
    invokeAfter(1.5, &changetextureColor::one);
}

void changetextureColor::describe(ClassBuilder<changetextureColor>& c) {
    c.field("m_MainTexture", &changetextureColor::m_MainTexture).field("m_Renderer", &changetextureColor::m_Renderer);
    c.method("one", &changetextureColor::one).method("two", &changetextureColor::two);
}

void landscapetexture::start() {
    m_Renderer = gameObject().getComponent<Renderer>();
    const int level = GuiManagers::lvlNumber;
    // Without this, level 0 would give -1 % 14 = -1, pass the test below and set a null texture on
    // the shared material.
    if (level < 1) return;
    // Levels 1..4 get textures 0..3; the others keep the material's own, every 14 levels.
    const int r = (level - 1) % 14;
    // Level 15 gives 0 and level 18 gives 3, so both repaint; level 5 gives 4 and does not.
    if (r <= 3) apply(r);
}

void landscapetexture::apply(int p) {
    Renderer* r = m_Renderer.get();
    if (r && r->sharedMaterial) r->sharedMaterial->setTexture(kMainTex, entry(m_MainTexture, p));
}

void landscapetexture::describe(ClassBuilder<landscapetexture>& c) {
    c.field("m_MainTexture", &landscapetexture::m_MainTexture).field("m_Renderer", &landscapetexture::m_Renderer);
    describePaintOperations(c, std::make_index_sequence<kPaintOperations.size()>());
}

void imageColor::awake() {
    Time::setTimeScale(1);
    timeme = 0;
}

void imageColor::start() {
    setActive(image, false);
    setActive(images, false);
    if (Image* i = ima.get()) i->fillAmount = 0;
}

void imageColor::update() {
    const float dt = static_cast<float>(Time::deltaTime());
    timeme += dt;
    Image* bar = ima.get();
    if (timeme >= 1) {
        setActive(image, true);
        setActive(images, true);
        if (bar) bar->fillAmount += dt * 0.6f;
    }
    // Filling at 0.6 per second reaches 0.98 after about 1.63 s, then starts again from empty.
    if (bar && bar->fillAmount >= 0.98f) bar->fillAmount = 0;
}

void imageColor::describe(ClassBuilder<imageColor>& c) {
    c.field("ima", &imageColor::ima)
        .field("image", &imageColor::image)
        .field("images", &imageColor::images)
        .field("timeme", &imageColor::timeme);
}

std::shared_ptr<Texture2D> TextureExtention::CopyTexture2D(const Texture2D& source) {
    auto copy = std::make_shared<Texture2D>(source.width(), source.height());
    auto same = [](Color32 a, Color32 b) {
        // The engine's colour equality: the squared distance of the four channels, in 0..1 units.
        float d = 0;
        for (auto [x, y] : {std::pair{a.r, b.r}, {a.g, b.g}, {a.b, b.b}, {a.a, b.a}}) {
            const float e = (static_cast<float>(x) - static_cast<float>(y)) / 255.0f;
            d += e * e;
        }
        // One step in a single channel already gives (1/255)² ≈ 1.5e-5, far above the limit, so
        // only exact matches count, alpha included.
        return d < 1e-10f;
    };
    constexpr Color32 green{0, 255, 0, 255}, red{255, 0, 0, 255};
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const Color32 p = source.getPixel(x, y);
            copy->setPixel(x, y, same(p, green) ? red : p);
        }
    copy->apply();
    return copy;
}

// --- the paint shop

void paintShop::update() {
    const int s = Prefs::getInt(keys::carselect_tempo);
    // Works only when the slot changes; `shown` starts at -1, so the first valid slot always
    // passes.
    if (s < 0 || static_cast<std::size_t>(s) >= vehicles.size() || s == shown) return;
    GameObject* model = vehicles[static_cast<std::size_t>(s)].get();
    GarageVehicle* vehicle = model ? model->getComponent<GarageVehicle>() : nullptr;
    // Returning before `shown` is set means a slot without a GarageVehicle is tried again next
    // frame.
    if (!vehicle) return;
    shown = s;
    if (changetexture4* sw = switcher.get()) sw->myCharacter = vehicle->paintGroup();
    if (color_tractor* d = decals.get()) d->tatttuCOMMON = vehicle->decalChoices();
    // The menu's switcher re-applies this every frame: it must be this vehicle's paint.
    Prefs::setInt(keys::carselected, vehicles::storedPaint(s));
}

// Stores the paint twice: for the vehicle, so it returns when that slot is shown again, and under
// `carselected`, or the menu's switcher would put the former paint back. Does nothing until a
// vehicle has been shown.
void paintShop::keep(int p) {
    if (shown < 0 || p < 0 || p >= vehicles::kPaints) return;
    vehicles::storePaint(shown, p);
    Prefs::setInt(keys::carselected, p);
}

void paintShop::describe(ClassBuilder<paintShop>& c) {
    c.field("switcher", &paintShop::switcher)
        .field("decals", &paintShop::decals)
        .field("vehicles", &paintShop::vehicles)
        .field("shown", &paintShop::shown);
    c.method("keep", &paintShop::keep);
}

TILLMARK_REGISTER(changetexture);
TILLMARK_REGISTER(changetexture1);
TILLMARK_REGISTER(changetexture2);
TILLMARK_REGISTER(changetexture3);
TILLMARK_REGISTER(changetexture4);
TILLMARK_REGISTER(color_tractor);
TILLMARK_REGISTER(changetextureColor);
TILLMARK_REGISTER(landscapetexture);
TILLMARK_REGISTER(imageColor);
TILLMARK_REGISTER(paintShop);

}  // namespace tillmark

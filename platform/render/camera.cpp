/*
 * Works out what a camera covers and where world points land in it, and passes drawing and pixel
 * reads to a replaceable backend. The backend is looked up in the current engine on each call and
 * starts as the null one, which fills the target texture with the background colour. Sizes come
 * from the target texture if there is one, otherwise from the camera's share of the screen.
 */
#include "platform/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/screen.hpp"

namespace tillmark {

namespace {

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Without a GPU a camera's drawing is its clear.
class NullRenderBackend : public RenderBackend {
public:
    // The clear ignores clearFlags and writes full alpha whatever the background's own alpha is. A
    // camera without a target texture has nothing to fill.
    void renderCamera(Camera& camera) override {
        RenderTexture* t = camera.targetTexture.get();
        if (!t) return;
        Color c = camera.backgroundColor;
        std::fill(t->cpuPixels().begin(), t->cpuPixels().end(), Color32{channel(c.r), channel(c.g), channel(c.b), 255});
    }
    void readPixels(RenderTexture& source, int x, int y, int w, int h, Texture2D& into, int destX, int destY) override {
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                int sx = x + col, sy = y + row;
                // Pixels outside the source are skipped, so their places in the destination keep
                // their old colour.
                if (sx < 0 || sy < 0 || sx >= source.width() || sy >= source.height()) continue;
                into.setPixel(destX + col, destY + row,
                              source.cpuPixels()[static_cast<std::size_t>(sy * source.width() + sx)]);
            }
    }
};

NullRenderBackend g_nullBackend;  // holds nothing: one serves every run

struct Current {
    RenderBackend* backend = &g_nullBackend;
};

}  // namespace

RenderBackend& Rendering::backend() { return *Engine::current().state<Current>().backend; }
// Only the pointer is stored, so the caller must keep the backend alive while it is set.
void Rendering::setBackend(RenderBackend* b) { Engine::current().state<Current>().backend = b ? b : &g_nullBackend; }

// Sizes below 1 are raised to 1. The buffer is sized from the corrected members, so cpu_ has to
// stay declared after them.
RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(std::max(1, width)), height_(std::max(1, height)), depthBits_(depthBits),
      cpu_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Color32{0, 0, 0, 255}) {}

void RenderTexture::readPixels(Texture2D& into, int x, int y, int w, int h, int destX, int destY) {
    Rendering::backend().readPixels(*this, x, y, w, h, into, destX, destY);
}

void Camera::render() { Rendering::backend().renderCamera(*this); }

// rect.z is the width as a share of the screen: 0.5 of 1280 gives 640. The minimum of 1 keeps
// aspect from dividing by zero.
int Camera::pixelWidth() const {
    if (targetTexture) return targetTexture->width();
    return std::max(1, static_cast<int>(std::lround(rect.z * static_cast<float>(Screen::width()))));
}

int Camera::pixelHeight() const {
    if (targetTexture) return targetTexture->height();
    return std::max(1, static_cast<int>(std::lround(rect.w * static_cast<float>(Screen::height()))));
}

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Mat4 Camera::viewMatrix() const { return Mat4::view(transform().position(), transform().rotation()); }

Mat4 Camera::projectionMatrix() const {
    return Mat4::perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

// Maps -1..1 onto the viewport: a point in the middle of a 640 wide view starting at x 640 lands
// at 640 + 0.5 * 640 = 960. z comes from camera space and is negative behind the camera, so check
// it before using x and y.
Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    Vec3 local = transform().rotation().inverse() * (world - transform().position());
    Vec3 ndc = (projectionMatrix() * viewMatrix()).transformPoint(world);
    float x0 = targetTexture ? 0 : rect.x * static_cast<float>(Screen::width());
    float y0 = targetTexture ? 0 : rect.y * static_cast<float>(Screen::height());
    return {x0 + (ndc.x + 1) * 0.5f * static_cast<float>(pixelWidth()),
            y0 + (ndc.y + 1) * 0.5f * static_cast<float>(pixelHeight()), local.z};
}

// Scans all objects on each call and returns pointers it does not own. Without an engine the list
// is empty.
std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    if (!Engine::exists()) return out;
    for (auto& o : Engine::current().objects()) {
        if (!o->activeInHierarchy() || o->pendingDestroy()) continue;
        for (auto& c : o->components())
            if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->enabled()) out.push_back(cam);
    }
    // The stable sort keeps cameras of equal depth in object order, so their drawing order does
    // not change between frames.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

// Searches in depth order, so among several tagged cameras the lowest depth wins, and so it does
// when none is tagged.
Camera* Camera::main() {
    std::vector<Camera*> all = allCameras();
    for (Camera* c : all)
        if (c->gameObject().compareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

void Camera::describe(ClassBuilder<Camera>& c) {
    c.field("fieldOfView", &Camera::fieldOfView).field("nearClipPlane", &Camera::nearClipPlane);
    c.field("farClipPlane", &Camera::farClipPlane).field("clearFlags", &Camera::clearFlags);
    c.field("backgroundColor", &Camera::backgroundColor).field("depth", &Camera::depth).field("rect", &Camera::rect);
}

TILLMARK_REGISTER(Camera);

}  // namespace tillmark

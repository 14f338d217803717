#pragma once
// Cameras and off-screen colour buffers. Every enabled camera on an active
// object draws each frame, in `depth` order, into its target texture or onto
// the screen. Headless runs have no GPU: the null backend only clears.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/mat4.hpp"
#include "platform/render/material.hpp"
#include "platform/render/texture.hpp"

namespace tillmark {

class Camera;

// An off-screen colour buffer (with a depth buffer) that a camera draws into.
class RenderTexture {
public:
    RenderTexture(int width, int height, int depthBits = 24);
    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depthBits_; }
    // Copies the rectangle (x, y, w, h; origin bottom-left) of the last drawing
    // into `into` at (destX, destY). Parts outside either image are skipped.
    void readPixels(Texture2D& into, int x, int y, int w, int h, int destX = 0, int destY = 0);
    // What the null backend keeps: the colour of the last clear.
    std::vector<Color32>& cpuPixels() { return cpu_; }

private:
    int width_, height_, depthBits_;
    std::vector<Color32> cpu_;
};

// What draws cameras: the null backend headless, OpenGL in a window.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void renderCamera(Camera& camera) = 0;
    virtual void readPixels(RenderTexture& source, int x, int y, int w, int h, Texture2D& into, int destX,
                            int destY) = 0;
};

namespace Rendering {
RenderBackend& backend();
void setBackend(RenderBackend* b);  // nullptr restores the null backend
}  // namespace Rendering

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    // "skybox" (the sky of the render settings), "color" (backgroundColor),
    // "depth" (keeps what earlier cameras drew) or "nothing".
    std::string clearFlags = "skybox";
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;                       // lower draws first
    Vec4 rect{0, 0, 1, 1};                 // viewport on the screen, 0..1
    std::shared_ptr<RenderTexture> targetTexture;

    // Draws now into the target texture (or the screen).
    void render();
    // Pixel size of what the camera draws into.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;
    // Screen pixels (origin bottom-left); z is the distance in front of the camera.
    Vec3 worldToScreenPoint(Vec3 world) const;

    // The enabled camera tagged "MainCamera", or the first enabled camera.
    static Camera* main();
    // Every enabled camera on an active object, lowest depth first.
    static std::vector<Camera*> allCameras();
    static void describe(ClassBuilder<Camera>& c);
};

}  // namespace tillmark

#pragma once
// The OpenGL 3.3 renderer of the windowed game. Every enabled camera draws the
// scene's renderers, lit by its lights, under its fog and sky, into its target
// texture or into the screen buffer that the window shows. Renderers that
// share a mesh and a material are drawn together as one instanced call, so a
// field of many cells and crops costs a handful of calls.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/render/graphics_quality.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh.hpp"

namespace tillmark {

class GlRenderer : public RenderBackend {
public:
    struct Program {
        unsigned id = 0;
        std::map<std::string, int> uniforms;
        int at(const char* name);
    };

    GlRenderer() = default;
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current OpenGL 3.3 context with its functions loaded (gl::load).
    bool init(std::string& error);
    // Starts a frame on the screen (the window, or the capture buffer) of this
    // size, and resets the counters.
    void beginFrame(int width, int height);
    // Every enabled camera on an active object, lowest depth first, at the
    // graphics setting's render scale, after the sun's shadow map.
    void renderCameras();
    void renderCamera(Camera& camera) override;
    void readPixels(RenderTexture& source, int x, int y, int w, int h, Texture2D& into, int destX,
                    int destY) override;
    // Binds the screen with its full viewport, for drawing over the scene.
    void bindScreen();
    // Until endCapture, the screen is an off-screen buffer of this size, so
    // a frame can be drawn again and read back without touching the window.
    bool beginCapture(int width, int height);
    void endCapture();
    // The screen's pixels, RGBA, the top row first.
    void readScreen(std::vector<std::uint8_t>& rgba, int& width, int& height);
    // The GPU copy of a texture, uploaded again whenever its version changes.
    unsigned textureId(const std::shared_ptr<Texture2D>& texture);

    int drawCalls() const { return drawCalls_; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
    };
    struct GpuTexture {
        std::weak_ptr<Texture2D> source;
        unsigned id = 0;
        std::uint64_t version = 0;
    };
    struct Target {
        std::weak_ptr<RenderTexture> source;
        unsigned fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    struct Item {
        const MeshData* mesh;  // the one drawn this camera: the model's own, or its cheap copy far off
        const Material* material;
        Mat4 model;
        std::array<float, 12> normal;
        float distance;
        float radius;  // of the bounding sphere, about `centre`
        Vec3 centre;
        const MeshData* near = mesh;
    };
    struct ParticleBatch {
        std::vector<float> instances;  // x, y, z, size, r, g, b, a
    };
    // Position or direction, colour times intensity, spot direction: 4 floats each.
    using LightData = std::array<float, 12>;

    void collectScene();
    void drawScene(const Mat4& view, const Mat4& proj, Vec3 eye, bool sky);
    void drawItems(std::vector<Item*>& items, bool transparent);
    void useMaterial(const Material& m);
    void drawSky(const Mat4& view, const Mat4& proj);
    void drawParticles(const Mat4& view, const Mat4& proj);
    GpuMesh& gpuMesh(const MeshData& mesh);
    Target& target(const std::shared_ptr<RenderTexture>& rt);
    // windowOrder: the colour stored in the window's byte order (the scene's buffer).
    void makeTarget(Target& t, bool windowOrder = false);
    void freeTarget(Target& t);
    bool buildProgram(Program& p, const char* vs, const char* fs, const char* defines, std::string& error);
    void sweepTextures();
    void warmShaders(const GpuMesh& mesh);
    // The sun's depth over the square around where the main camera looks.
    void renderShadowMap();
    void freeShadows();
    // A soft dark disc under each vehicle, where there is no shadow map.
    void addBlobShadows(GameObject& vehicle);
    // Instanced draws of opaque items by mesh, with whatever program is bound.
    void drawDepthBatches(std::vector<Item*>& items);
    // Each item's model and normal matrices, in order, into the instance buffer;
    // then the mesh's instance attributes pointed at item `first` of them.
    void uploadInstances(const std::vector<Item*>& items);
    void bindInstances(const GpuMesh& mesh, std::size_t first);
    static std::array<float, 12> normalMatrix(const Mat4& model);
    static constexpr int kInstanceFloats = 28;
    // How much of the day's light is left, from `darkest` at night to 1.
    float dusk(float darkest) const;
    bool hasSun_ = false;
    float daylight_ = 0;  // the brightest directional light's intensity

    // lit: + 1 with spot lights, + 2 with shadows, + 4 without a texture
    Program lit_[8], sky_, particle_, depth_, stretch_;
    int litBase_ = 0;              // this camera's builds: lit_[litBase_] textured, + 4 plain
    Program* shader_ = nullptr;    // the build the current material draws with
    GraphicsQuality::Settings quality_ = GraphicsQuality::settings(GraphicsQuality::kDefault);
    unsigned shadowFbo_ = 0, shadowDepth_ = 0;
    int shadowSize_ = 0;
    bool shadowSoft_ = false;
    bool shadowOn_ = false;
    float shadowTexelMetres_ = 0;
    Mat4 shadowMatrix_;
    std::shared_ptr<Material> blobMaterial_;
    std::unique_ptr<Target> scene_;  // the scene at the render scale, before it is put on the screen
    unsigned emptyVao_ = 0, instanceVbo_ = 0, particleVao_ = 0, particleVbo_ = 0;
    unsigned screenFbo_ = 0;  // 0: the window
    int screenW_ = 1, screenH_ = 1;
    std::unique_ptr<Target> capture_;
    std::map<const MeshData*, GpuMesh> meshes_;
    std::map<const Texture2D*, GpuTexture> textures_;
    std::vector<Target> targets_;
    std::shared_ptr<Texture2D> white_, particleDisc_;
    std::vector<Item> items_;
    std::vector<LightData> directional_, points_, spots_;
    std::vector<ParticleBatch> particles_;
    std::vector<float> instanceData_;
    std::map<std::string, bool> reportedMeshes_;
    int drawCalls_ = 0;
    bool collected_ = false;
    bool shadersWarmed_ = false;
};

}  // namespace tillmark

#pragma once
// The OpenGL 3.3 renderer of the windowed game. Every enabled camera draws the
// scene's renderers, lit by its lights, under its fog and sky, into its target
// texture or into the screen buffer that the window shows. Renderers that
// share a mesh and a material are drawn together as one instanced call, so a
// field of many cells and crops costs a handful of calls.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/render/mesh.hpp"

namespace tillmark {

class GlRenderer : public RenderBackend {
public:
    GlRenderer() = default;
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current OpenGL 3.3 context with its functions loaded (gl::load).
    bool init(std::string& error);
    // Makes the screen buffer match the drawable size and resets the counters.
    void beginFrame(int width, int height);
    // Every enabled camera on an active object, lowest depth first.
    void renderCameras();
    void renderCamera(Camera& camera) override;
    void readPixels(RenderTexture& source, int x, int y, int w, int h, Texture2D& into, int destX,
                    int destY) override;
    // Binds the screen buffer with its full viewport, for drawing over the scene.
    void bindScreen();
    // Shows the screen buffer in the window.
    void present(int windowWidth, int windowHeight);
    // The last drawn frame, RGBA, the top row first.
    void readScreen(std::vector<std::uint8_t>& rgba, int& width, int& height);
    // The GPU copy of a texture, uploaded again whenever its version changes.
    unsigned textureId(const std::shared_ptr<Texture2D>& texture);

    int drawCalls() const { return drawCalls_; }
    void addDrawCalls(int n) { drawCalls_ += n; }
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }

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
        const MeshData* mesh;
        const Material* material;
        Mat4 model;
        float distance;
    };
    struct LightData {
        float position[4];   // xyz; w: 0 directional, 1 point, 2 spot
        float color[4];      // rgb times intensity; w: range
        float direction[4];  // xyz; w: cosine of the cone's half angle
        float distance;
    };
    struct ParticleBatch {
        std::vector<float> instances;  // x, y, z, size, r, g, b, a
    };
    struct Program {
        unsigned id = 0;
        std::map<std::string, int> uniforms;
        int at(const char* name);
    };

    void collectScene();
    void drawScene(const Mat4& view, const Mat4& proj, Vec3 eye);
    void drawItems(std::vector<Item*>& items, bool transparent);
    void useMaterial(const Material& m);
    void drawSky(const Mat4& view, const Mat4& proj);
    void drawParticles(const Mat4& view, const Mat4& proj);
    GpuMesh& gpuMesh(const MeshData& mesh);
    Target& target(const std::shared_ptr<RenderTexture>& rt);
    bool buildProgram(Program& p, const char* vs, const char* fs, std::string& error);
    void sweepTextures();

    Program lit_, sky_, particle_;
    unsigned emptyVao_ = 0, instanceVbo_ = 0, particleVao_ = 0, particleVbo_ = 0;
    unsigned screenFbo_ = 0, screenColor_ = 0, screenDepth_ = 0;
    int screenW_ = 0, screenH_ = 0;
    std::map<const MeshData*, GpuMesh> meshes_;
    std::map<const Texture2D*, GpuTexture> textures_;
    std::vector<Target> targets_;
    std::shared_ptr<Texture2D> white_, particleDisc_;
    std::vector<Item> items_;
    std::vector<LightData> lights_;
    std::vector<ParticleBatch> particles_;
    std::vector<float> instanceData_;
    std::map<std::string, bool> reportedMeshes_;
    int drawCalls_ = 0;
    bool collected_ = false;
};

}  // namespace tillmark

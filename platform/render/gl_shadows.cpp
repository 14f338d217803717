// The sun's shadows: a depth map over the square around where the main camera
// looks, or, on the lowest setting, a soft disc under each vehicle.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics.hpp"
#include "platform/render/gl_api.hpp"
#include "platform/render/gl_renderer.hpp"

namespace tillmark {

namespace {
constexpr float kSunDistance = 120;  // the depth map's eye stands this far back along the light
}  // namespace

void GlRenderer::freeShadows() {
    if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
    if (shadowDepth_) gl::DeleteTextures(1, &shadowDepth_);
    shadowFbo_ = shadowDepth_ = 0;
    shadowSize_ = 0;
}

void GlRenderer::drawDepthBatches(std::vector<Item*>& items) {
    if (items.empty()) return;
    std::stable_sort(items.begin(), items.end(), [](Item* a, Item* b) { return a->mesh < b->mesh; });
    uploadInstances(items);
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i;
        while (j < items.size() && items[j]->mesh == items[i]->mesh) ++j;
        GpuMesh& g = gpuMesh(*items[i]->mesh);
        bindInstances(g, i);
        gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
        ++drawCalls_;
        i = j;
    }
}

void GlRenderer::renderShadowMap() {
    shadowOn_ = false;
    Camera* eye = Camera::main();
    if (quality_.shadowMapSize <= 0 || directional_.empty() || !eye) {
        if (quality_.shadowMapSize <= 0) freeShadows();
        return;
    }
    if (shadowSize_ != quality_.shadowMapSize || shadowSoft_ != quality_.softShadows) {
        freeShadows();
        shadowSize_ = quality_.shadowMapSize;
        shadowSoft_ = quality_.softShadows;
        gl::GenTextures(1, &shadowDepth_);
        gl::BindTexture(GL_TEXTURE_2D, shadowDepth_);
        // 16 bits over the sun's 240 m of depth are steps of 4 mm, far finer
        // than the texel offset against self-shadowing, at half the memory
        // (and half the bytes to write and read) of a 24-bit map.
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                       GL_UNSIGNED_SHORT, nullptr);
        // Linear filtering of a compared depth blends four comparisons in one
        // fetch: soft edges, for far less than four lookups of the shader's own.
        GLint filter = quality_.softShadows ? GL_LINEAR : GL_NEAREST;
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // Outside the square the map reads as the far plane: full sun, with no test in the shader.
        const float far[4] = {1, 1, 1, 1};
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        gl::TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        gl::GenFramebuffers(1, &shadowFbo_);
        gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth_, 0);
        gl::DrawBuffer(GL_NONE);
        gl::ReadBuffer(GL_NONE);
    }
    // The square is centred a little ahead of the camera on the ground, where
    // the player looks; moved in whole texels, so its shadows do not crawl as
    // the camera moves.
    const auto& sun = directional_.front();
    Vec3 dir = Vec3{sun[0], sun[1], sun[2]}.normalized();
    if (dir.y > -0.05f) return;  // a sun at or below the horizon casts nothing worth drawing
    Vec3 ahead = eye->transform().forward();
    ahead.y = 0;
    ahead = ahead.length() > 1e-3f ? ahead.normalized() : Vec3{0, 0, 1};
    Vec3 at = eye->transform().position() + ahead * (quality_.shadowReach * 0.6f);
    at.y = 0;
    Quat turn = Quat::lookRotation(dir, std::fabs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0});
    float reach = quality_.shadowReach;
    shadowTexelMetres_ = 2 * reach / static_cast<float>(shadowSize_);
    Vec3 across = turn.inverse() * at;
    across.x = std::round(across.x / shadowTexelMetres_) * shadowTexelMetres_;
    across.y = std::round(across.y / shadowTexelMetres_) * shadowTexelMetres_;
    Mat4 view = Mat4::view(turn * across - dir * kSunDistance, turn);
    Mat4 lightViewProj = Mat4::orthographic(reach, reach, 1, kSunDistance * 2) * view;

    std::vector<Item*> casters;
    Vec3 from = eye->transform().position();
    for (Item& it : items_) {
        bool far = it.near->far && Vec3::distance(it.centre, from) > quality_.detailDistance;
        it.mesh = far ? it.near->far.get() : it.near;
        if (it.material->transparent() || it.material->shader == "unlit") continue;
        if (it.radius > reach) continue;  // the ground and the fields take shadows, they cast none worth the cost
        Vec3 p = view.transformPoint(it.centre);
        if (std::fabs(p.x) - it.radius > reach || std::fabs(p.y) - it.radius > reach) continue;
        casters.push_back(&it);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::Viewport(0, 0, shadowSize_, shadowSize_);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_BLEND);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_TRUE);
    gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    // Both faces: leaves and panels are open shells.
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.5f, 2.0f);
    gl::UseProgram(depth_.id);
    gl::UniformMatrix4fv(depth_.at("u_lightViewProj"), 1, GL_FALSE, lightViewProj.m);
    drawDepthBatches(casters);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::BindVertexArray(0);
    shadowMatrix_ = lightViewProj;
    shadowOn_ = true;
}

void GlRenderer::addBlobShadows(GameObject& vehicle) {
    // The disc covers the wheels' footprint and lies on the ground they stand on.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, ground = 1e9f;
    int wheels = 0;
    Transform& body = vehicle.transform();
    Quat inverse = body.rotation().inverse();
    std::vector<const GameObject*> todo = {&vehicle};
    while (!todo.empty()) {
        const GameObject* o = todo.back();
        todo.pop_back();
        for (GameObject* c : o->children()) todo.push_back(c);
        auto* w = o->getComponent<WheelCollider>();
        if (!w || !o->activeInHierarchy()) continue;
        Vec3 centre;
        Quat q;
        w->getWorldPose(centre, q);
        Vec3 local = inverse * (centre - body.position());
        minX = std::min(minX, local.x - w->radius * 0.4f);
        maxX = std::max(maxX, local.x + w->radius * 0.4f);
        minZ = std::min(minZ, local.z - w->radius);
        maxZ = std::max(maxZ, local.z + w->radius);
        ground = std::min(ground, centre.y - w->radius);
        ++wheels;
    }
    if (wheels == 0) return;
    if (!blobMaterial_) {
        blobMaterial_ = std::make_shared<Material>();
        blobMaterial_->name = "blob shadow";
        blobMaterial_->shader = "unlit";
        blobMaterial_->color = {0, 0, 0, 0.5f};
        blobMaterial_->setTexture("_MainTex", particleDisc_);
    }
    std::string error;
    auto mesh = Meshes::get("plane", {1, 0, 1}, error);
    Vec3 middle = body.position() + body.rotation() * Vec3{(minX + maxX) * 0.5f, 0, (minZ + maxZ) * 0.5f};
    middle.y = ground + 0.03f;
    Vec3 forward = body.forward();
    float yaw = std::atan2(forward.x, forward.z) / kDeg2Rad;
    Mat4 model = Mat4::trs(middle, Quat::angleAxis(yaw, {0, 1, 0}), {(maxX - minX) * 1.3f, 1, (maxZ - minZ) * 1.25f});
    float radius = 0.5f * std::max(maxX - minX, maxZ - minZ) * 1.3f;
    items_.push_back({mesh.get(), blobMaterial_.get(), model, normalMatrix(model), 0, radius, middle});
}

}  // namespace tillmark

#include "platform/render/gl_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/particles.hpp"
#include "platform/render/gl_api.hpp"
#include "platform/render/lighting.hpp"
#include "platform/render/particle_renderer.hpp"

namespace tillmark {

namespace {

constexpr int kMaxLights = 8;
constexpr int kInstanceFloats = 16;

// Scene objects are drawn lit per pixel. The world-bending part moves each
// vertex in view space by an amount that grows with the square of its depth,
// so the ground near the camera stays put and the far world curves away:
//   _QOffset_cp: (sideways, vertical) bend;
//   _QOffset_a1/_a2: sideways waves (amplitude in metres, phase in cycles);
//   _QOffset_l1/_l2: vertical waves (amplitude in metres, phase in cycles),
// the first wave 100 m long and the second 33 m.
const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform vec2 u_tiling;
uniform int u_curved;
uniform vec4 u_cp, u_a1, u_l1, u_a2, u_l2;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out float v_distance;
const float TAU = 6.2831853;
void main() {
    mat4 model = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 world = model * vec4(a_position, 1.0);
    vec4 view = u_view * world;
    if (u_curved != 0) {
        float d = max(-view.z, 0.0) / 50.0;
        float d2 = d * d;
        view.x += (u_cp.x + u_a1.x * sin(TAU * (0.5 * d + u_a1.y)) + u_a2.x * sin(TAU * (1.5 * d + u_a2.y))) * d2;
        view.y += (u_cp.y + u_l1.x * sin(TAU * (0.5 * d + u_l1.y)) + u_l2.x * sin(TAU * (1.5 * d + u_l2.y))) * d2;
    }
    v_world = world.xyz;
    v_normal = transpose(inverse(mat3(model))) * a_normal;
    v_uv = a_uv * u_tiling;
    v_distance = length(view.xyz);
    gl_Position = u_proj * view;
}
)";

const char* kLitFs = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in float v_distance;
uniform sampler2D u_texture;
uniform vec4 u_color;
uniform int u_unlit;
uniform vec3 u_ambient;
uniform int u_lightCount;
uniform vec4 u_lightPosition[8];
uniform vec4 u_lightColor[8];
uniform vec4 u_lightDirection[8];
uniform int u_fog;
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;
out vec4 o_color;
void main() {
    vec4 base = texture(u_texture, v_uv) * u_color;
    vec3 c = base.rgb;
    if (u_unlit == 0) {
        vec3 n = normalize(v_normal);
        // Sky light from above, a little less from below.
        vec3 light = u_ambient * (0.8 + 0.2 * n.y);
        for (int i = 0; i < u_lightCount; ++i) {
            vec4 p = u_lightPosition[i];
            if (p.w == 0.0) {
                light += u_lightColor[i].rgb * max(dot(n, -u_lightDirection[i].xyz), 0.0);
                continue;
            }
            vec3 toLight = p.xyz - v_world;
            float dist = length(toLight);
            vec3 l = toLight / max(dist, 1e-4);
            float fall = clamp(1.0 - (dist * dist) / (u_lightColor[i].w * u_lightColor[i].w), 0.0, 1.0);
            fall *= fall;
            if (p.w == 2.0) {
                float c0 = u_lightDirection[i].w;
                fall *= smoothstep(c0, mix(c0, 1.0, 0.25), dot(-l, u_lightDirection[i].xyz));
            }
            light += u_lightColor[i].rgb * fall * max(dot(n, l), 0.0);
        }
        c *= light;
    }
    if (u_fog != 0) {
        float f = clamp((v_distance - u_fogRange.x) / max(u_fogRange.y - u_fogRange.x, 1e-3), 0.0, 1.0);
        c = mix(c, u_fogColor, f);
    }
    o_color = vec4(c, base.a);
}
)";

// A full-screen triangle; each pixel looks up its view ray's elevation.
const char* kSkyVs = R"(#version 330 core
uniform mat4 u_inverseViewProj;
out vec3 v_ray;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vec4 far = u_inverseViewProj * vec4(p, 1.0, 1.0);
    vec4 near = u_inverseViewProj * vec4(p, -1.0, 1.0);
    v_ray = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 330 core
in vec3 v_ray;
uniform vec3 u_sky;
uniform vec3 u_horizon;
out vec4 o_color;
void main() {
    float up = normalize(v_ray).y;
    o_color = vec4(mix(u_horizon, u_sky, pow(clamp(up, 0.0, 1.0), 0.6)), 1.0);
}
)";

// Camera-facing discs, one instance per particle.
const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec4 i_place;
layout(location = 1) in vec4 i_color;
uniform mat4 u_view;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) != 0 ? 0.5 : -0.5, (gl_VertexID & 2) != 0 ? 0.5 : -0.5);
    vec4 view = u_view * vec4(i_place.xyz, 1.0);
    view.xy += corner * i_place.w;
    v_uv = corner + 0.5;
    v_color = i_color;
    gl_Position = u_proj * view;
}
)";

const char* kParticleFs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

bool compile(unsigned type, const char* source, unsigned& out, std::string& error) {
    out = gl::CreateShader(type);
    gl::ShaderSource(out, 1, &source, nullptr);
    gl::CompileShader(out);
    GLint ok = 0;
    gl::GetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[2048] = {};
    gl::GetShaderInfoLog(out, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    gl::DeleteShader(out);
    return false;
}

void setMatrix(int location, const Mat4& m) { gl::UniformMatrix4fv(location, 1, GL_FALSE, m.m); }

Vec4 bend(const Material& m, const char* name) { return m.getVector(name); }

const Material& defaultMaterial() {
    static const Material m;
    return m;
}

}  // namespace

int GlRenderer::Program::at(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    int loc = gl::GetUniformLocation(id, name);
    uniforms[name] = loc;
    return loc;
}

GlRenderer::~GlRenderer() {
    if (!lit_.id) return;  // never initialised: no context to free anything in
    for (auto& [k, m] : meshes_) {
        gl::DeleteVertexArrays(1, &m.vao);
        gl::DeleteBuffers(1, &m.vbo);
        gl::DeleteBuffers(1, &m.ebo);
    }
    for (auto& [k, t] : textures_) gl::DeleteTextures(1, &t.id);
    for (Target& t : targets_) {
        gl::DeleteFramebuffers(1, &t.fbo);
        gl::DeleteTextures(1, &t.color);
        gl::DeleteRenderbuffers(1, &t.depth);
    }
    gl::DeleteFramebuffers(1, &screenFbo_);
    gl::DeleteRenderbuffers(1, &screenColor_);
    gl::DeleteRenderbuffers(1, &screenDepth_);
    gl::DeleteVertexArrays(1, &emptyVao_);
    gl::DeleteVertexArrays(1, &particleVao_);
    gl::DeleteBuffers(1, &instanceVbo_);
    gl::DeleteBuffers(1, &particleVbo_);
    for (Program* p : {&lit_, &sky_, &particle_}) gl::DeleteProgram(p->id);
}

bool GlRenderer::buildProgram(Program& p, const char* vs, const char* fs, std::string& error) {
    unsigned v = 0, f = 0;
    if (!compile(GL_VERTEX_SHADER, vs, v, error)) return false;
    if (!compile(GL_FRAGMENT_SHADER, fs, f, error)) {
        gl::DeleteShader(v);
        return false;
    }
    p.id = gl::CreateProgram();
    gl::AttachShader(p.id, v);
    gl::AttachShader(p.id, f);
    gl::LinkProgram(p.id);
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (ok) return true;
    char log[2048] = {};
    gl::GetProgramInfoLog(p.id, sizeof log, nullptr, log);
    error = std::string("shaders do not link: ") + log;
    return false;
}

bool GlRenderer::init(std::string& error) {
    if (!buildProgram(lit_, kLitVs, kLitFs, error) || !buildProgram(sky_, kSkyVs, kSkyFs, error) ||
        !buildProgram(particle_, kParticleVs, kParticleFs, error))
        return false;
    gl::GenVertexArrays(1, &emptyVao_);
    gl::GenBuffers(1, &instanceVbo_);
    gl::GenVertexArrays(1, &particleVao_);
    gl::GenBuffers(1, &particleVbo_);
    gl::BindVertexArray(particleVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    for (unsigned i = 0; i < 2; ++i) {
        gl::EnableVertexAttribArray(i);
        gl::VertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(i * 4 * sizeof(float))));
        gl::VertexAttribDivisor(i, 1);
    }
    gl::BindVertexArray(0);
    std::string why;
    white_ = Textures::named("white", why);
    particleDisc_ = Textures::named("circle", why);
    return true;
}

void GlRenderer::beginFrame(int width, int height) {
    drawCalls_ = 0;
    collected_ = false;
    sweepTextures();
    std::erase_if(targets_, [](Target& t) {
        if (!t.source.expired()) return false;
        gl::DeleteFramebuffers(1, &t.fbo);
        gl::DeleteTextures(1, &t.color);
        gl::DeleteRenderbuffers(1, &t.depth);
        return true;
    });
    if (width == screenW_ && height == screenH_ && screenFbo_) return;
    screenW_ = std::max(1, width);
    screenH_ = std::max(1, height);
    if (!screenFbo_) {
        gl::GenFramebuffers(1, &screenFbo_);
        gl::GenRenderbuffers(1, &screenColor_);
        gl::GenRenderbuffers(1, &screenDepth_);
    }
    gl::BindRenderbuffer(GL_RENDERBUFFER, screenColor_);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, screenW_, screenH_);
    gl::BindRenderbuffer(GL_RENDERBUFFER, screenDepth_);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, screenW_, screenH_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor_);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, screenDepth_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::sweepTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            gl::DeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

unsigned GlRenderer::textureId(const std::shared_ptr<Texture2D>& texture) {
    const Texture2D* key = texture ? texture.get() : white_.get();
    const std::shared_ptr<Texture2D>& t = texture ? texture : white_;
    GpuTexture& g = textures_[key];
    bool fresh = g.source.lock() != t;
    if (fresh) {
        if (!g.id) gl::GenTextures(1, &g.id);
        g.source = t;
        g.version = 0;
    }
    if (g.version == t->version()) return g.id;
    gl::BindTexture(GL_TEXTURE_2D, g.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int levels = t->mipmapCount();
    for (int m = 0; m < levels; ++m) {
        std::vector<Color32> px = t->getPixels32(m);
        if (fresh || g.version == 0)
            gl::TexImage2D(GL_TEXTURE_2D, m, GL_RGBA8, t->width(m), t->height(m), 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        else
            gl::TexSubImage2D(GL_TEXTURE_2D, m, 0, 0, t->width(m), t->height(m), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    g.version = t->version();
    return g.id;
}

GlRenderer::GpuMesh& GlRenderer::gpuMesh(const MeshData& mesh) {
    GpuMesh& g = meshes_[&mesh];
    if (g.vao) return g;
    gl::GenVertexArrays(1, &g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ebo);
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                   mesh.vertices.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                   mesh.indices.data(), GL_STATIC_DRAW);
    auto offset = [](std::size_t bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); };
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offset(offsetof(MeshVertex, position)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offset(offsetof(MeshVertex, normal)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offset(offsetof(MeshVertex, uv)));
    for (unsigned i = 3; i < 7; ++i) {
        gl::EnableVertexAttribArray(i);
        gl::VertexAttribDivisor(i, 1);
    }
    gl::BindVertexArray(0);
    g.indexCount = static_cast<int>(mesh.indices.size());
    return g;
}

GlRenderer::Target& GlRenderer::target(const std::shared_ptr<RenderTexture>& rt) {
    for (Target& t : targets_)
        if (t.source.lock() == rt) return t;
    Target t;
    t.source = rt;
    t.width = rt->width();
    t.height = rt->height();
    gl::GenFramebuffers(1, &t.fbo);
    gl::GenTextures(1, &t.color);
    gl::BindTexture(GL_TEXTURE_2D, t.color);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::GenRenderbuffers(1, &t.depth);
    gl::BindRenderbuffer(GL_RENDERBUFFER, t.depth);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
    gl::BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    targets_.push_back(t);
    return targets_.back();
}

void GlRenderer::collectScene() {
    items_.clear();
    lights_.clear();
    particles_.clear();
    collected_ = true;
    if (!Engine::exists()) return;
    for (auto& o : Engine::current().objects()) {
        if (!o->activeInHierarchy() || o->pendingDestroy()) continue;
        for (auto& c : o->components()) {
            if (!c->enabled()) continue;
            if (auto* r = dynamic_cast<Renderer*>(c.get())) {
                std::string error;
                auto mesh = Meshes::get(r->mesh, r->meshSize, error);
                if (!mesh) {
                    if (!reportedMeshes_[r->mesh]) Log::error(o->path() + ": " + error);
                    reportedMeshes_[r->mesh] = true;
                    continue;
                }
                const Material* m = r->activeMaterial();
                items_.push_back({mesh.get(), m ? m : &defaultMaterial(), localToWorld(o->transform()), 0});
            } else if (auto* l = dynamic_cast<Light*>(c.get())) {
                LightData d{};
                Vec3 p = l->transform().position(), f = l->transform().forward();
                d.position[0] = p.x, d.position[1] = p.y, d.position[2] = p.z;
                d.position[3] = l->lightType == "spot" ? 2.0f : l->lightType == "point" ? 1.0f : 0.0f;
                d.color[0] = l->color.r * l->intensity, d.color[1] = l->color.g * l->intensity;
                d.color[2] = l->color.b * l->intensity, d.color[3] = std::max(l->range, 0.01f);
                d.direction[0] = f.x, d.direction[1] = f.y, d.direction[2] = f.z;
                d.direction[3] = std::cos(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
                lights_.push_back(d);
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(c.get()); ps && ps->particleCount() > 0) {
                const auto* look = o->getComponent<ParticleSystemRenderer>();
                static const ParticleSystemRenderer plain;
                if (!look) look = &plain;
                ParticleBatch b;
                for (const auto& p : ps->particles()) {
                    float k = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
                    Color a = look->startColor, z = look->endColor;
                    float size = p.size * (1 + (look->endSizeScale - 1) * k);
                    b.instances.insert(b.instances.end(), {p.position.x, p.position.y, p.position.z, size,
                                                           a.r + (z.r - a.r) * k, a.g + (z.g - a.g) * k,
                                                           a.b + (z.b - a.b) * k, a.a + (z.a - a.a) * k});
                }
                particles_.push_back(std::move(b));
            }
        }
    }
}

void GlRenderer::renderCameras() {
    for (Camera* c : Camera::allCameras()) renderCamera(*c);
}

void GlRenderer::renderCamera(Camera& camera) {
    if (!collected_) collectScene();
    int x = 0, y = 0, w, h;
    if (camera.targetTexture) {
        Target& t = target(camera.targetTexture);
        gl::BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        w = t.width;
        h = t.height;
    } else {
        gl::BindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
        x = static_cast<int>(std::lround(camera.rect.x * static_cast<float>(screenW_)));
        y = static_cast<int>(std::lround(camera.rect.y * static_cast<float>(screenH_)));
        w = std::max(1, static_cast<int>(std::lround(camera.rect.z * static_cast<float>(screenW_))));
        h = std::max(1, static_cast<int>(std::lround(camera.rect.w * static_cast<float>(screenH_))));
    }
    gl::Viewport(x, y, w, h);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(x, y, w, h);
    gl::DepthMask(GL_TRUE);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Mat4 view = camera.viewMatrix();
    Mat4 proj = Mat4::perspective(camera.fieldOfView, static_cast<float>(w) / static_cast<float>(h),
                                  camera.nearClipPlane, camera.farClipPlane);
    const std::string& clear = camera.clearFlags;
    if (clear == "color") {
        Color c = camera.backgroundColor;
        gl::ClearColor(c.r, c.g, c.b, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (clear == "depth") {
        gl::Clear(GL_DEPTH_BUFFER_BIT);
    } else if (clear != "nothing") {
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        static const char* exp = std::getenv("TM_EXP");
        if (!(exp && exp[0]=='s')) drawSky(view, proj);
    }
    drawScene(view, proj, camera.transform().position());
    gl::Disable(GL_SCISSOR_TEST);
}

void GlRenderer::drawSky(const Mat4& view, const Mat4& proj) {
    const RenderSettings& s = RenderSettings::active();
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    gl::UseProgram(sky_.id);
    setMatrix(sky_.at("u_inverseViewProj"), (proj * view).inverse());
    gl::Uniform3f(sky_.at("u_sky"), s.skyColor.r, s.skyColor.g, s.skyColor.b);
    gl::Uniform3f(sky_.at("u_horizon"), s.horizonColor.r, s.horizonColor.g, s.horizonColor.b);
    gl::BindVertexArray(emptyVao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
}

void GlRenderer::drawScene(const Mat4& view, const Mat4& proj, Vec3 eye) {
    const RenderSettings& s = RenderSettings::active();
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    // The view flips z, so outward faces reach the screen clockwise.
    gl::FrontFace(GL_CW);
    gl::UseProgram(lit_.id);
    setMatrix(lit_.at("u_view"), view);
    setMatrix(lit_.at("u_proj"), proj);
    gl::Uniform3f(lit_.at("u_ambient"), s.ambientLight.r, s.ambientLight.g, s.ambientLight.b);
    gl::Uniform1i(lit_.at("u_fog"), s.fog ? 1 : 0);
    gl::Uniform3f(lit_.at("u_fogColor"), s.fogColor.r, s.fogColor.g, s.fogColor.b);
    gl::Uniform2f(lit_.at("u_fogRange"), s.fogStartDistance, s.fogEndDistance);
    gl::Uniform1i(lit_.at("u_texture"), 0);

    // Suns first, then the lamps nearest the eye.
    for (LightData& l : lights_)
        l.distance = l.position[3] == 0 ? -1 : Vec3::distance({l.position[0], l.position[1], l.position[2]}, eye);
    std::stable_sort(lights_.begin(), lights_.end(), [](const LightData& a, const LightData& b) { return a.distance < b.distance; });
    int n = std::min(static_cast<int>(lights_.size()), kMaxLights);
    float pos[kMaxLights * 4] = {}, col[kMaxLights * 4] = {}, dir[kMaxLights * 4] = {};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k) {
            pos[i * 4 + k] = lights_[static_cast<std::size_t>(i)].position[k];
            col[i * 4 + k] = lights_[static_cast<std::size_t>(i)].color[k];
            dir[i * 4 + k] = lights_[static_cast<std::size_t>(i)].direction[k];
        }
    gl::Uniform1i(lit_.at("u_lightCount"), n);
    gl::Uniform4fv(lit_.at("u_lightPosition"), kMaxLights, pos);
    gl::Uniform4fv(lit_.at("u_lightColor"), kMaxLights, col);
    gl::Uniform4fv(lit_.at("u_lightDirection"), kMaxLights, dir);

    std::vector<Item*> opaque, blended;
    for (Item& it : items_) {
        if (it.material->transparent()) {
            it.distance = Vec3::distance({it.model.at(0, 3), it.model.at(1, 3), it.model.at(2, 3)}, eye);
            blended.push_back(&it);
        } else {
            opaque.push_back(&it);
        }
    }
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    drawItems(opaque, false);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
    drawItems(blended, true);
    drawParticles(view, proj);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::BindVertexArray(0);
}

void GlRenderer::useMaterial(const Material& m) {
    gl::Uniform4f(lit_.at("u_color"), m.color.r, m.color.g, m.color.b, m.color.a);
    gl::Uniform2f(lit_.at("u_tiling"), m.tiling.x, m.tiling.y);
    static const char* exp = std::getenv("TM_EXP");
    gl::Uniform1i(lit_.at("u_unlit"), (m.shader == "unlit" || (exp && exp[0]=='u')) ? 1 : 0);
    bool curved = m.shader == "curved";
    gl::Uniform1i(lit_.at("u_curved"), curved ? 1 : 0);
    if (curved) {
        const char* names[] = {"_QOffset_cp", "_QOffset_a1", "_QOffset_l1", "_QOffset_a2", "_QOffset_l2"};
        const char* uniforms[] = {"u_cp", "u_a1", "u_l1", "u_a2", "u_l2"};
        for (int i = 0; i < 5; ++i) {
            Vec4 v = bend(m, names[i]);
            gl::Uniform4f(lit_.at(uniforms[i]), v.x, v.y, v.z, v.w);
        }
    }
    gl::ActiveTexture(GL_TEXTURE0);
    static const char* exp2 = std::getenv("TM_EXP");
    gl::BindTexture(GL_TEXTURE_2D, textureId((exp2 && exp2[0]=='t') ? nullptr : m.mainTexture()));
}

void GlRenderer::drawItems(std::vector<Item*>& items, bool transparent) {
    if (items.empty()) return;
    if (transparent) {
        // Far to near; each its own call so the blending comes out right.
        std::stable_sort(items.begin(), items.end(), [](Item* a, Item* b) { return a->distance > b->distance; });
    } else {
        std::stable_sort(items.begin(), items.end(), [](Item* a, Item* b) {
            return a->material != b->material ? a->material < b->material : a->mesh < b->mesh;
        });
    }
    instanceData_.clear();
    instanceData_.reserve(items.size() * kInstanceFloats);
    for (Item* it : items) instanceData_.insert(instanceData_.end(), it->model.m, it->model.m + kInstanceFloats);
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
                   GL_STREAM_DRAW);
    const Material* current = nullptr;
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i + 1;
        if (!transparent)
            while (j < items.size() && items[j]->material == items[i]->material && items[j]->mesh == items[i]->mesh) ++j;
        if (items[i]->material != current) {
            current = items[i]->material;
            useMaterial(*current);
        }
        GpuMesh& g = gpuMesh(*items[i]->mesh);
        gl::BindVertexArray(g.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        for (unsigned k = 0; k < 4; ++k)
            gl::VertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, kInstanceFloats * sizeof(float),
                                    reinterpret_cast<const void*>(static_cast<std::uintptr_t>(
                                        (i * kInstanceFloats + k * 4) * sizeof(float))));
        gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
        ++drawCalls_;
        i = j;
    }
}

void GlRenderer::drawParticles(const Mat4& view, const Mat4& proj) {
    if (particles_.empty()) return;
    gl::Disable(GL_CULL_FACE);
    gl::UseProgram(particle_.id);
    setMatrix(particle_.at("u_view"), view);
    setMatrix(particle_.at("u_proj"), proj);
    gl::Uniform1i(particle_.at("u_texture"), 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, textureId(particleDisc_));
    gl::BindVertexArray(particleVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    for (const ParticleBatch& b : particles_) {
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.instances.size() * sizeof(float)), b.instances.data(),
                       GL_STREAM_DRAW);
        gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.instances.size() / 8));
        ++drawCalls_;
    }
}

void GlRenderer::readPixels(RenderTexture& source, int x, int y, int w, int h, Texture2D& into, int destX, int destY) {
    Target* t = nullptr;
    for (Target& candidate : targets_)
        if (candidate.source.lock().get() == &source) t = &candidate;
    if (!t || w <= 0 || h <= 0) return;
    x = std::clamp(x, 0, t->width);
    y = std::clamp(y, 0, t->height);
    w = std::min(w, t->width - x);
    h = std::min(h, t->height - y);
    if (w <= 0 || h <= 0) return;
    std::vector<Color32> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, t->fbo);
    gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            into.setPixel(destX + col, destY + row, px[static_cast<std::size_t>(row * w + col)]);
}

void GlRenderer::bindScreen() {
    gl::BindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    gl::Viewport(0, 0, screenW_, screenH_);
}

void GlRenderer::present(int windowWidth, int windowHeight) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::BlitFramebuffer(0, 0, screenW_, screenH_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::readScreen(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    width = screenW_;
    height = screenH_;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
    gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(raw.size());
    std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int row = 0; row < height; ++row)
        std::copy_n(raw.data() + static_cast<std::size_t>(height - 1 - row) * stride, stride,
                    rgba.data() + static_cast<std::size_t>(row) * stride);
}

}  // namespace tillmark

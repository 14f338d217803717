/*
 * Draws a scene with OpenGL 3.3, for the window or for an offscreen capture. After init, a frame
 * starts with beginFrame (beginCapture calls it itself), and renderCameras then gathers the
 * engine's objects once into flat lists of items, lights and particles which the cameras share.
 * Each camera culls and sorts those lists for its own eye, then draws opaque items, sky, blended
 * items and particles in that order. The cameras draw into a scene buffer at the render scale,
 * which is stretched onto the screen at the end. GPU copies of meshes, textures and render targets
 * are made on first use, and the "screen" is whatever framebuffer screenFbo_ names at the moment.
 */
#include "platform/render/gl_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/particles.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/gl_api.hpp"
#include "platform/render/lighting.hpp"
#include "platform/render/particle_renderer.hpp"

namespace tillmark {

namespace {

// These three limits are also written as array sizes and loop counts inside kLitVs and kLitFs, so
// a change here has to be made there too. uploadLights sends exactly this many slots.
constexpr int kMaxDirectional = 2;
constexpr int kMaxPoints = 4;
constexpr int kMaxSpots = 2;
// kSkyVs divides by the same number, written there as 32.0. If the two differ, the strip of bands
// ends short of the top of the screen or runs past it.
constexpr int kSkyBands = 32;
// The opaque draws go to the rasterizer in this many parts (by their vertices).
constexpr int kOpaqueParts = 6;

// Directional and point lights, the sky light and the fog are worked out per
// vertex; spot lights (the headlights) per pixel, so their pools of light
// keep their shape on big faces. Per-pixel work is what a software renderer
// pays for most: even a loop that runs no times slows every pixel there, so
// the spot lights are a second build of the shader, used only while one is on,
// and a material without a texture is drawn by a build that samples none.
//
// The world-bending part moves each vertex in view space by an amount that
// grows with the square of its depth, so the ground near the camera stays put
// and the far world curves away:
//   _QOffset_cp: (sideways, vertical) bend;
//   _QOffset_a1/_a2: sideways waves (amplitude in metres, phase in cycles);
//   _QOffset_l1/_l2: vertical waves (amplitude in metres, phase in cycles),
// the first wave 100 m long and the second 33 m.
const char* kLitVs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 7) in vec4 a_color;
layout(location = 8) in vec4 i_n0;
layout(location = 9) in vec4 i_n1;
layout(location = 10) in vec4 i_n2;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform vec2 u_tiling;
uniform int u_curved;
uniform vec4 u_cp, u_a1, u_l1, u_a2, u_l2;
uniform int u_unlit;
uniform vec3 u_ambient;
uniform int u_dirCount;
uniform vec4 u_dirDirection[2];
uniform vec4 u_dirColor[2];
uniform int u_pointCount;
uniform vec4 u_pointPosition[4];
uniform vec4 u_pointColor[4];
uniform int u_fog;
uniform vec2 u_fogRange;
uniform mat4 u_shadowMatrix;
uniform float u_shadowOffset;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_light;
out float v_fog;
out vec4 v_color;
out float v_paintShare;
out vec3 v_sun;
out vec3 v_shadowPos;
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
    // The normal matrix comes with the instance: inverting per vertex is dear on a software renderer.
    vec3 n = normalize(mat3(i_n0.xyz, i_n1.xyz, i_n2.xyz) * a_normal);
    vec3 light = vec3(1.0);
    vec3 sun = vec3(0.0);
    if (u_unlit == 0) {
        // Sky light from above, a little less from below.
        light = u_ambient * (0.8 + 0.2 * n.y);
        // The first directional light is the sun, the one that casts shadows.
        for (int i = 0; i < u_dirCount; ++i) {
            vec3 c = u_dirColor[i].rgb * max(dot(n, -u_dirDirection[i].xyz), 0.0);
            if (i == 0) sun = c;
            else light += c;
        }
        for (int i = 0; i < u_pointCount; ++i) {
            vec3 d = u_pointPosition[i].xyz - world.xyz;
            float r = u_pointPosition[i].w;
            float fall = clamp(1.0 - dot(d, d) / (r * r), 0.0, 1.0);
            light += u_pointColor[i].rgb * fall * fall * max(dot(n, normalize(d)), 0.0);
        }
    }
    v_world = world.xyz;
    v_normal = n;
    v_uv = a_uv * u_tiling;
#ifdef SPOT_LIGHTS
    v_color = a_color;
#else
    // Without spot lights to add per pixel, the vertex colour tints the light
    // here: fewer values for every pixel to interpolate.
    light *= a_color.rgb;
    sun *= a_color.rgb;
    v_paintShare = a_color.a;
#endif
#ifndef SHADOWS
    light += sun;
#endif
    v_light = light;
    v_sun = sun;
    // Pushed out along the normal by about a shadow texel, so a face does not shade itself.
    v_shadowPos = (u_shadowMatrix * vec4(world.xyz + n * u_shadowOffset, 1.0)).xyz * 0.5 + 0.5;
    v_fog = u_fog != 0 ? clamp((length(view.xyz) - u_fogRange.x) / max(u_fogRange.y - u_fogRange.x, 1e-3), 0.0, 1.0) : 0.0;
    gl_Position = u_proj * view;
}
)";

// The inputs change with the same defines as the outputs of kLitVs, so both have to be edited
// together. A vertex alpha of 0 gives mix(1, paint, 0) = 1, which leaves the vertex colour alone
// to decide, and an alpha of 1 takes the whole material and tints it. In the build without spot
// lights that tint is already inside v_light and v_sun. A pixel in full shadow keeps 0.35 of the
// sun, and sky, point and spot light are not shadowed.
const char* kLitFs = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_light;
in float v_fog;
#ifdef SPOT_LIGHTS
in vec4 v_color;
#else
in float v_paintShare;
#endif
in vec3 v_sun;
in vec3 v_shadowPos;
uniform sampler2D u_texture;
uniform vec4 u_color;
uniform vec4 u_spotPosition[2];   // xyz; w: 1 / range²
uniform vec4 u_spotColor[2];      // rgb; w: 1 / the width of the cone's soft edge
uniform vec4 u_spotDirection[2];  // xyz; w: cosine of the cone's half angle
uniform vec3 u_fogColor;
#ifdef SHADOWS
uniform sampler2DShadow u_shadowMap;
#endif
out vec4 o_color;
// How much of the sun reaches this pixel.
float sunlight() {
#ifdef SHADOWS
    // One lookup: on the soft setting the map's linear filter blends four
    // comparisons in it. Outside the shadowed square the map's border reads
    // as full sun.
    float lit = texture(u_shadowMap, v_shadowPos);
    return 0.35 + 0.65 * lit;
#else
    return 1.0;
#endif
}
void main() {
    // A vertex's alpha says how far it takes the material; its colour tints the result.
#ifdef NO_TEXTURE
    vec4 paint = u_color;
#else
    vec4 paint = texture(u_texture, v_uv) * u_color;
#endif
#ifdef SPOT_LIGHTS
    vec4 base = mix(vec4(1.0), paint, v_color.a) * vec4(v_color.rgb, 1.0);
#else
    vec4 base = mix(vec4(1.0), paint, v_paintShare);
#endif
#ifdef SHADOWS
    vec3 light = v_light + v_sun * sunlight();
#else
    vec3 light = v_light;
#endif
#ifdef SPOT_LIGHTS
    // A fixed count unrolls; an unused slot has no colour.
    vec3 n = normalize(v_normal);
    for (int i = 0; i < 2; ++i) {
        vec3 d = u_spotPosition[i].xyz - v_world;
        float dist2 = dot(d, d);
        float fall = max(1.0 - dist2 * u_spotPosition[i].w, 0.0);
        vec3 l = d * inversesqrt(max(dist2, 1e-8));
        float cone = clamp((dot(-l, u_spotDirection[i].xyz) - u_spotDirection[i].w) * u_spotColor[i].w, 0.0, 1.0);
        light += u_spotColor[i].rgb * (fall * fall * cone * max(dot(n, l), 0.0));
    }
#endif
    o_color = vec4(mix(base.rgb * light, u_fogColor, v_fog), base.a);
}
)";

// The shadow map: depth seen from the sun, nothing else.
const char* kDepthVs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
uniform mat4 u_lightViewProj;
void main() { gl_Position = u_lightViewProj * (mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_position, 1.0)); }
)";

// Depth is written without any help from the fragment shader, so its body stays empty and no
// colour output is declared.
const char* kDepthFs = R"(
void main() {}
)";

// Drawn after the opaque objects, at the far plane, so only the pixels they
// left empty are shaded. A strip of bands across the screen carries the
// colour of each band's view ray; the pixels only blend between them.
const char* kSkyVs = R"(
uniform mat4 u_inverseViewProj;
uniform vec3 u_sky;
uniform vec3 u_horizon;
uniform vec3 u_haze;
out vec3 v_color;
void main() {
    vec2 p = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, -1.0 + 2.0 * float(gl_VertexID >> 1) / 32.0);
    vec4 far = u_inverseViewProj * vec4(p, 1.0, 1.0);
    vec4 near = u_inverseViewProj * vec4(p, -1.0, 1.0);
    float up = normalize(far.xyz / far.w - near.xyz / near.w).y;
    // Sky overhead, paler towards the horizon, and a band of haze (the fog's
    // colour) lying on it, so the far edge of the ground melts into the sky.
    v_color = mix(u_horizon, u_sky, pow(clamp(up, 0.0, 1.0), 0.6));
    v_color = mix(v_color, u_haze, exp(-max(up, 0.0) * 14.0) * 0.85);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(
in vec3 v_color;
out vec4 o_color;
void main() { o_color = vec4(v_color, 1.0); }
)";

// Camera-facing discs, one instance per particle.
const char* kParticleVs = R"(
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

// The disc's shape comes from the texture's alpha; the instance colour tints it and fades it.
const char* kParticleFs = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

// The scene's buffer put on the screen: a rectangle of two triangles over it,
// each pixel the linear blend of the four texels about it (below full scale)
// or its own texel. A textured rectangle without depth or blending onto the
// window is what llvmpipe copies by its fast path; a framebuffer blit, or one
// big triangle, goes through its general one at two to three times the cost.
const char* kStretchVs = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);
    v_uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kStretchFs = R"(
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv); }
)";

// Returns true with the new shader's name in out. On failure the shader is already deleted and out
// holds a dead name, so the caller must not use or delete it. The log is cut off at the size of
// the local buffer.
bool compile(unsigned type, const std::string& source, unsigned& out, std::string& error) {
    out = gl::CreateShader(type);
    const char* text = source.c_str();
    gl::ShaderSource(out, 1, &text, nullptr);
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

// GL_FALSE means no transposing: Mat4 keeps its 16 floats column by column, as GLSL reads them.
// uploadInstances depends on the same layout when it copies a model matrix as four vec4 columns.
void setMatrix(int location, const Mat4& m) { gl::UniformMatrix4fv(location, 1, GL_FALSE, m.m); }

// One shared instance, so that items without a material all carry the same pointer. drawItems
// groups by that pointer and can therefore draw them in one batch.
const Material& defaultMaterial() {
    static const Material m;
    return m;
}

// Half the diagonal of the mesh's bounds, in the world.
float radiusOf(const MeshData& mesh, const Mat4& model) {
    // The longest of the three axis columns serves as the scale, so under uneven scaling the
    // sphere is too big rather than too small. A 2 x 2 x 2 mesh has a half diagonal of about 1.73;
    // scaled by (1, 3, 1) it gets a radius of about 5.2.
    float s = 0;
    for (int col = 0; col < 3; ++col)
        s = std::max(s, Vec3{model.at(0, col), model.at(1, col), model.at(2, col)}.length());
    return (mesh.boundsMax - mesh.boundsMin).length() * 0.5f * s;
}

// Splits each light's twelve floats into up to three vec4 arrays. For light 1 and k = 2, at is 6,
// filled from floats 2, 6 and 10 of that light. Slots past the last light are sent as zeros, which
// the spot loop in kLitFs needs: it runs a fixed number of times, and a black light adds nothing.
// A null count or c means the shader has no such uniform for this kind of light.
void uploadLights(GlRenderer::Program& p, const char* count, const char* a, const char* b, const char* c,
                  const std::vector<std::array<float, 12>>& lights, int max) {
    int n = std::min(static_cast<int>(lights.size()), max);
    std::vector<float> first(static_cast<std::size_t>(max) * 4), second(first.size()), third(first.size());
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k) {
            std::size_t at = static_cast<std::size_t>(i * 4 + k);
            first[at] = lights[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
            second[at] = lights[static_cast<std::size_t>(i)][static_cast<std::size_t>(4 + k)];
            third[at] = lights[static_cast<std::size_t>(i)][static_cast<std::size_t>(8 + k)];
        }
    if (count) gl::Uniform1i(p.at(count), n);
    gl::Uniform4fv(p.at(a), max, first.data());
    gl::Uniform4fv(p.at(b), max, second.data());
    if (c) gl::Uniform4fv(p.at(c), max, third.data());
}

}  // namespace

std::array<float, 12> GlRenderer::normalMatrix(const Mat4& model) {
    // The inverse transpose of the upper 3x3, as three padded columns.
    Mat4 inv = model.inverse();
    // Reading inv with row and column swapped does the transposing. The fourth float of each
    // column stays 0 and is there only because the instance attributes are vec4. A model scaled by
    // 2 along x gives 0.5 in the first column, which keeps normals at right angles to their
    // stretched faces.
    std::array<float, 12> n{};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) n[static_cast<std::size_t>(col * 4 + row)] = inv.at(col, row);
    return n;
}

// Looks a uniform up once and remembers its location, which holds as long as the program is not
// linked again. A uniform that this build lacks gives -1, which is remembered as well; GL ignores
// uploads to -1, so callers can set spot light uniforms in a build without spot lights.
int GlRenderer::Program::at(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    int loc = gl::GetUniformLocation(id, name);
    uniforms[name] = loc;
    return loc;
}

// The GL context has to be current here. GL ignores the name 0 in its delete calls, so objects
// that an init which stopped halfway never made do no harm.
GlRenderer::~GlRenderer() {
    if (!lit_[0].id) return;  // never initialised: no context to free anything in
    for (auto& [k, m] : meshes_) {
        gl::DeleteVertexArrays(1, &m.vao);
        gl::DeleteBuffers(1, &m.vbo);
        gl::DeleteBuffers(1, &m.ebo);
    }
    for (auto& [k, t] : textures_) gl::DeleteTextures(1, &t.id);
    for (Target& t : targets_) freeTarget(t);
    gl::DeleteVertexArrays(1, &emptyVao_);
    gl::DeleteVertexArrays(1, &particleVao_);
    gl::DeleteBuffers(1, &instanceVbo_);
    gl::DeleteBuffers(1, &particleVbo_);
    for (Program& p : lit_) gl::DeleteProgram(p.id);
    for (Program* p : {&sky_, &particle_, &depth_, &stretch_}) gl::DeleteProgram(p->id);
    freeShadows();
    if (scene_) freeTarget(*scene_);
}

// The #version line has to come before everything else in the source, so the defines go between it
// and the shader body. When linking fails, p.id keeps the program's name, and the destructor
// deletes it.
bool GlRenderer::buildProgram(Program& p, const char* vs, const char* fs, const char* defines, std::string& error) {
    std::string head = std::string("#version 330 core\n") + defines;
    unsigned v = 0, f = 0;
    if (!compile(GL_VERTEX_SHADER, head + vs, v, error)) return false;
    if (!compile(GL_FRAGMENT_SHADER, head + fs, f, error)) {
        // The failed fragment shader was deleted by compile; the vertex shader is still this
        // method's to free.
        gl::DeleteShader(v);
        return false;
    }
    p.id = gl::CreateProgram();
    gl::AttachShader(p.id, v);
    gl::AttachShader(p.id, f);
    gl::LinkProgram(p.id);
    // A shader attached to a program is only marked for deletion and goes when the program does,
    // so this is right whether or not the link worked.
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
    // Eight builds of the lit shader: with and without spot lights, shadows, a texture.
    for (int i = 0; i < 8; ++i) {
        // The index is a set of bits: 1 for spot lights, 2 for shadows, 4 for no texture. Build 5,
        // for example, has spot lights and no texture, but no shadows. drawScene and useMaterial
        // work out the index by the same bits.
        std::string defines = std::string(i & 1 ? "#define SPOT_LIGHTS\n" : "") + (i & 2 ? "#define SHADOWS\n" : "") +
                              (i & 4 ? "#define NO_TEXTURE\n" : "");
        if (!buildProgram(lit_[i], kLitVs, kLitFs, defines.c_str(), error)) return false;
    }
    if (!buildProgram(sky_, kSkyVs, kSkyFs, "", error) || !buildProgram(particle_, kParticleVs, kParticleFs, "", error) ||
        !buildProgram(depth_, kDepthVs, kDepthFs, "", error) || !buildProgram(stretch_, kStretchVs, kStretchFs, "", error))
        return false;
    // The core profile refuses to draw without a vertex array bound, even when the shader makes
    // its vertices from gl_VertexID. The sky and the final stretch use this empty one.
    gl::GenVertexArrays(1, &emptyVao_);
    gl::GenBuffers(1, &instanceVbo_);
    gl::GenVertexArrays(1, &particleVao_);
    gl::GenBuffers(1, &particleVbo_);
    // The vertex array remembers which buffer each attribute reads, so drawParticles only has to
    // refill particleVbo_.
    gl::BindVertexArray(particleVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    for (unsigned i = 0; i < 2; ++i) {
        gl::EnableVertexAttribArray(i);
        // Eight floats per particle: position and size in attribute 0, colour in attribute 1,
        // which starts 16 bytes in. The order has to match what collectScene appends.
        gl::VertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(i * 4 * sizeof(float))));
        // A divisor of 1 steps the attribute once per instance, so the four corners of a disc
        // share one particle's values.
        gl::VertexAttribDivisor(i, 1);
    }
    gl::BindVertexArray(0);
    std::string why;
    // textureId falls back on white_ when it is handed a null texture, so this has to be set
    // before the first draw.
    white_ = Textures::named("white", why);
    particleDisc_ = Textures::named("circle", why);
    return true;
}

// Deletes the GL objects but leaves their names in t, so the caller has to drop or replace the
// struct afterwards; freeing it twice could hit names that GL has since handed out again.
void GlRenderer::freeTarget(Target& t) {
    gl::DeleteFramebuffers(1, &t.fbo);
    gl::DeleteTextures(1, &t.color);
    gl::DeleteRenderbuffers(1, &t.depth);
}

// Has to run before a frame's cameras. Clearing collected_ is what makes the next draw gather the
// scene afresh, and the quality settings are copied here so that they hold still for the whole
// frame. A size of 0 becomes 1, because buffers and the aspect ratio cannot do with 0.
void GlRenderer::beginFrame(int width, int height) {
    drawCalls_ = 0;
    quality_ = GraphicsQuality::current();
    collected_ = false;
    screenW_ = std::max(1, width);
    screenH_ = std::max(1, height);
    sweepTextures();
    // A render texture that has died takes its framebuffer with it: the test frees the GL objects
    // just before its entry is removed.
    std::erase_if(targets_, [this](Target& t) {
        if (!t.source.expired()) return false;
        freeTarget(t);
        return true;
    });
}

// Makes the "screen" an offscreen buffer until endCapture. The pixels have to be fetched with
// readScreen in between, since endCapture deletes them. On failure everything is put back and the
// current frame's state is untouched.
bool GlRenderer::beginCapture(int width, int height) {
    capture_ = std::make_unique<Target>();
    capture_->width = std::max(1, width);
    capture_->height = std::max(1, height);
    makeTarget(*capture_);
    // makeTarget leaves the new framebuffer bound, so this checks the capture's own buffer.
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        endCapture();
        return false;
    }
    screenFbo_ = capture_->fbo;
    beginFrame(width, height);
    return true;
}

// Also serves as the clean-up for a failed beginCapture, and does no harm when no capture is open.
// The screen size stays that of the capture until the next beginFrame.
void GlRenderer::endCapture() {
    if (capture_) freeTarget(*capture_);
    capture_.reset();
    screenFbo_ = 0;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The cache holds weak references, so it never keeps a texture alive; the GL copy of a dead one is
// deleted here.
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

// Returns the GL name, uploading first if the texture is new or its version has moved on. An
// upload binds the texture to the active unit, so callers select unit 0 beforehand.
unsigned GlRenderer::textureId(const std::shared_ptr<Texture2D>& texture) {
    const std::shared_ptr<Texture2D>& t = texture ? texture : white_;
    GpuTexture& g = textures_[t.get()];
    // The map is keyed by address, and a new texture can be created where a dead one used to be.
    // Comparing the owners catches that: the GL name is reused, but the pixels are uploaded again.
    bool fresh = g.source.lock() != t;
    if (fresh) {
        if (!g.id) gl::GenTextures(1, &g.id);
        g.source = t;
        // Version 0 stands for "nothing uploaded yet" and selects TexImage2D, which allocates
        // storage. This relies on version() not being 0 for a texture that is to be drawn. Later
        // versions overwrite the storage in place and therefore need the same size and number of
        // levels.
        g.version = 0;
    }
    if (g.version == t->version()) return g.id;
    gl::BindTexture(GL_TEXTURE_2D, g.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int levels = t->mipmapCount();
    for (int m = 0; m < levels; ++m) {
        std::vector<Color32> px = t->getPixels32(m);
        if (g.version == 0)
            gl::TexImage2D(GL_TEXTURE_2D, m, GL_RGBA8, t->width(m), t->height(m), 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        else
            gl::TexSubImage2D(GL_TEXTURE_2D, m, 0, 0, t->width(m), t->height(m), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    // Without this limit, GL expects mip levels all the way down to 1 x 1. A shorter chain would
    // count as incomplete and sample as black under the mipmapped filter.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    // One mip level per fetch: blending two levels costs a software renderer twice the fetches.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    g.version = t->version();
    return g.id;
}

// Uploads a mesh at its first use and finds it by address afterwards. The copy is never refreshed
// and is freed only by the destructor, so a mesh has to stay unchanged and at its address once it
// has been drawn.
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
    // The index buffer binding is stored in the vertex array, so this has to happen while g.vao is
    // bound.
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
    gl::EnableVertexAttribArray(7);
    gl::VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offset(offsetof(MeshVertex, color)));
    // Locations 3 to 6 take the model matrix and 8 to 10 the normal matrix, each stepping once per
    // instance. Their pointers are left for bindInstances, because they move with every batch.
    for (unsigned i = 3; i < 7; ++i) {
        gl::EnableVertexAttribArray(i);
        gl::VertexAttribDivisor(i, 1);
    }
    for (unsigned i = 8; i < 11; ++i) {
        gl::EnableVertexAttribArray(i);
        gl::VertexAttribDivisor(i, 1);
    }
    // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
    gl::BindVertexArray(0);
    g.indexCount = static_cast<int>(mesh.indices.size());
    return g;
}

// t.width and t.height have to be set beforehand. On return the new framebuffer and its colour
// texture are still bound, which beginCapture and renderCameras both make use of.
void GlRenderer::makeTarget(Target& t, bool windowOrder) {
    gl::GenFramebuffers(1, &t.fbo);
    gl::GenTextures(1, &t.color);
    gl::BindTexture(GL_TEXTURE_2D, t.color);
    // An unsized format with BGRA texels lets the driver store them as the
    // window does, so copying them onto it needs no swizzle.
    if (windowOrder)
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    else
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter wants mip levels; with the single level made here, the texture
    // would be incomplete until the filter is changed.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::GenRenderbuffers(1, &t.depth);
    gl::BindRenderbuffer(GL_RENDERBUFFER, t.depth);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
    gl::BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
}

// Finds the GL buffers of a render texture or makes them at first use, with the size it has then.
// rt must not be null. Adding a target may move the others, so the returned reference should be
// used up before the next call.
GlRenderer::Target& GlRenderer::target(const std::shared_ptr<RenderTexture>& rt) {
    for (Target& t : targets_)
        if (t.source.lock() == rt) return t;
    Target t;
    t.source = rt;
    t.width = rt->width();
    t.height = rt->height();
    makeTarget(t);
    targets_.push_back(t);
    return targets_.back();
}

// Rebuilds the frame's lists from the active objects and enabled components. Nothing here depends
// on a camera, so one pass serves them all; distances and detail levels are filled in by
// drawScene.
void GlRenderer::collectScene() {
    items_.clear();
    hasSun_ = false;
    daylight_ = 0;
    directional_.clear();
    points_.clear();
    spots_.clear();
    particles_.clear();
    // Set before the early return, so that a frame without an engine counts as an empty scene and
    // is not gathered again for each camera.
    collected_ = true;
    if (!Engine::exists()) return;
    for (auto& o : Engine::current().objects()) {
        if (!o->activeInHierarchy() || o->pendingDestroy()) continue;
        for (auto& c : o->components()) {
            if (!c->enabled()) continue;
            // Without a shadow map, each enabled Rigidbody asks for blob shadows on its object
            // instead.
            if (quality_.shadowMapSize <= 0 && dynamic_cast<Rigidbody*>(c.get())) addBlobShadows(*o);
            if (auto* r = dynamic_cast<Renderer*>(c.get())) {
                std::string error;
                auto mesh = Meshes::get(r->mesh, r->meshSize, error);
                if (!mesh) {
                    // Logged once per mesh name; otherwise a missing mesh would write a line every
                    // frame. The object's other components are still handled.
                    if (!reportedMeshes_[r->mesh]) Log::error(o->path() + ": " + error);
                    reportedMeshes_[r->mesh] = true;
                    continue;
                }
                const Material* m = r->activeMaterial();
                Mat4 model = localToWorld(o->transform());
                Vec3 centre = model.transformPoint((mesh->boundsMin + mesh->boundsMax) * 0.5f);
                // The item keeps only raw pointers to the mesh and the material, so both have to
                // live until the frame is drawn. The 0 is the distance, which drawScene sets for
                // each camera.
                items_.push_back({mesh.get(), m ? m : &defaultMaterial(), model, normalMatrix(model), 0, radiusOf(*mesh, model), centre});
            } else if (auto* sun = dynamic_cast<Light*>(c.get()); sun && sun->lightType == "directional") {
                // A directional light counts as a sun even at intensity 0, though the block below
                // then passes it over as a light. dusk needs this to tell a sun that is turned
                // down from a scene that has none.
                hasSun_ = true;
                daylight_ = std::max(daylight_, sun->intensity);
            }
            if (auto* l = dynamic_cast<Light*>(c.get()); l && l->intensity > 0) {
                Vec3 p = l->transform().position(), f = l->transform().forward();
                float k = l->intensity;
                // The floor keeps 1 / range² here and the division by r * r in the vertex shader
                // finite.
                float range = std::max(l->range, 0.01f);
                if (l->lightType == "spot") {
                    // The shader compares cosines, so the soft edge is a share of 1 - cosine and
                    // lies inside the cone. An angle of 60 degrees gives cosine 0.866 and edge
                    // 0.0335: light starts at 30 degrees off the axis and is full from about 25.9
                    // degrees inwards. The floor on edge keeps 1 / edge bounded for very narrow
                    // cones.
                    float cosine = std::cos(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
                    float edge = std::max(0.25f * (1 - cosine), 1e-4f);
                    spots_.push_back({p.x, p.y, p.z, 1 / (range * range), l->color.r * k, l->color.g * k,
                                      l->color.b * k, 1 / edge, f.x, f.y, f.z, cosine});
                } else if (l->lightType == "point") {
                    points_.push_back({p.x, p.y, p.z, range, l->color.r * k, l->color.g * k, l->color.b * k, 0});
                } else {
                    // Any type other than "spot" and "point" is lit as a directional light.
                    // Direction and colour sit at floats 0 and 4, where uploadLights looks for its
                    // first two arrays.
                    directional_.push_back({f.x, f.y, f.z, 0, l->color.r * k, l->color.g * k, l->color.b * k, 0});
                }
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(c.get()); ps && ps->particleCount() > 0) {
                const auto* look = o->getComponent<ParticleSystemRenderer>();
                static const ParticleSystemRenderer plain;
                if (!look) look = &plain;
                ParticleBatch b;
                for (const auto& p : ps->particles()) {
                    // The share of its life a particle has used up, which blends start into end. A
                    // lifetime of 0 counts as fully used, which avoids the division.
                    float k = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
                    Color a = look->startColor, z = look->endColor;
                    // With endSizeScale 3, a particle halfway through its life has k = 0.5 and is
                    // drawn at 1 + 2 * 0.5 = 2 times its size.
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

// Draws the whole frame. While the cameras run, screenFbo_, screenW_ and screenH_ describe the
// scene buffer, so renderCamera needs no knowledge of the render scale. Without a camera the
// screen is just cleared to black.
void GlRenderer::renderCameras() {
    std::vector<Camera*> cameras = Camera::allCameras();
    if (cameras.empty()) {
        bindScreen();
        gl::ClearColor(0, 0, 0, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (!collected_) collectScene();
    // Has to come after the scene is gathered and before the cameras, which sample the map.
    renderShadowMap();
    // The cameras draw into the scene's own buffer at the render scale (the
    // window has no depth buffer, which keeps the copy onto it cheap), put on
    // the screen afterwards.
    int fullW = screenW_, fullH = screenH_;
    // Zero for the window, or the capture's framebuffer between beginCapture and endCapture. It is
    // kept so that the stretch at the end lands in the right one.
    unsigned screen = screenFbo_;
    // At a render scale of 0.75, a 1280 x 720 screen is drawn at 960 x 540. The floor of 1 keeps a
    // tiny window from asking for an empty buffer.
    int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(fullW) * quality_.renderScale)));
    int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(fullH) * quality_.renderScale)));
    bool scaled = w < fullW || h < fullH;
    if (!scene_ || scene_->width != w || scene_->height != h) {
        if (scene_) freeTarget(*scene_);
        scene_ = std::make_unique<Target>();
        scene_->width = w;
        scene_->height = h;
        // The texture calls that follow work on the scene's colour texture because makeTarget
        // leaves it bound.
        makeTarget(*scene_, true);
        // The blend at the edges takes the edge texels, not the far side's.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GLint filter = scaled ? GL_LINEAR : GL_NEAREST;
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    screenFbo_ = scene_->fbo;
    screenW_ = w;
    screenH_ = h;
    gl::BindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    // A first camera over the whole view that clears it leaves nothing of an
    // earlier clear to see: clearing a buffer twice costs the software renderer a pass over it.
    const Camera& first = *cameras.front();
    // rect holds fractions of the screen: x and y are the corner, z the width and w the height. A
    // camera with a target texture does not touch this buffer, so it cannot stand in for the
    // clear.
    bool covered = !first.targetTexture && first.rect.x <= 0 && first.rect.y <= 0 && first.rect.x + first.rect.z >= 1 &&
                   first.rect.y + first.rect.w >= 1 && (first.clearFlags == "skybox" || first.clearFlags == "color");
    if (!covered) {
        gl::Viewport(0, 0, w, h);
        gl::ClearColor(0, 0, 0, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* c : cameras) renderCamera(*c);
    // The real screen has to be back in place before bindScreen, which reads these three members.
    screenFbo_ = screen;
    screenW_ = fullW;
    screenH_ = fullH;
    bindScreen();
    // The cameras leave depth testing and culling on. The stretch rectangle winds
    // counter-clockwise, while drawScene makes clockwise the front, so with culling on it would
    // vanish.
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    gl::UseProgram(stretch_.id);
    gl::Uniform1i(stretch_.at("u_texture"), 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, scene_->color);
    gl::BindVertexArray(emptyVao_);
    gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl::BindVertexArray(0);
}

// Draws one camera, either into its target texture, where rect is ignored and the whole texture is
// used, or into its rectangle of the current screen.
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
        // On a 960 pixel wide screen, a rect with x = 0.5 and z = 0.5 covers 480 pixels from
        // column 480. The width and height are at least 1, so the aspect ratio below never divides
        // by 0.
        x = static_cast<int>(std::lround(camera.rect.x * static_cast<float>(screenW_)));
        y = static_cast<int>(std::lround(camera.rect.y * static_cast<float>(screenH_)));
        w = std::max(1, static_cast<int>(std::lround(camera.rect.z * static_cast<float>(screenW_))));
        h = std::max(1, static_cast<int>(std::lround(camera.rect.w * static_cast<float>(screenH_))));
    }
    gl::Viewport(x, y, w, h);
    // Clearing ignores the viewport but obeys the scissor. Without it, one camera's clear would
    // wipe the pictures of the others on a split screen.
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(x, y, w, h);
    // Clears obey the write masks too, so these have to be open before the clears below. drawSky
    // and the blended pass close the depth mask.
    gl::DepthMask(GL_TRUE);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Mat4 view = camera.viewMatrix();
    Mat4 proj = Mat4::perspective(camera.fieldOfView, static_cast<float>(w) / static_cast<float>(h),
                                  camera.nearClipPlane, camera.farClipPlane);
    const std::string& clear = camera.clearFlags;
    // "color" clears colour and depth, and "nothing" clears neither. Any other value clears depth
    // alone, but only "skybox" has the sky drawn into the gaps.
    bool sky = clear == "skybox";
    if (clear == "color") {
        Color c = camera.backgroundColor;
        gl::ClearColor(c.r, c.g, c.b, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (clear != "nothing") {
        // The sky fills whatever the scene leaves, so the colour needs no clearing.
        gl::Clear(GL_DEPTH_BUFFER_BIT);
    }
    drawScene(view, proj, camera.transform().position(), sky);
    gl::Disable(GL_SCISSOR_TEST);
}

// Gives a factor between darkest and 1 for the sky, fog and ambient colours, taken from the
// brightest directional light that collectScene saw.
float GlRenderer::dusk(float darkest) const {
    // A scene with a sun whose light is turned down (the headlights' switch
    // puts it out) grows dark towards night; full day is the sun at 0.6.
    if (!hasSun_) return 1;
    // With darkest 0.15 and a sun at 0.3, day is 0.5 and the factor is 0.15 + 0.85 * 0.5 = 0.575.
    // Above 0.6 it stays at 1.
    float day = std::clamp(daylight_ / 0.6f, 0.0f, 1.0f);
    return darkest + (1 - darkest) * day;
}

// Leaves its own program bound, culling off and depth writes off, so drawScene has to set up again
// what it needs afterwards.
void GlRenderer::drawSky(const Mat4& view, const Mat4& proj) {
    const RenderSettings& s = RenderSettings::active();
    gl::Disable(GL_BLEND);
    // The strip winds counter-clockwise and would be culled as a back face under drawScene's
    // settings.
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_DEPTH_TEST);
    // The sky lies at depth 1, exactly what a cleared depth buffer holds, so the test has to let
    // equal depths through.
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_FALSE);
    gl::UseProgram(sky_.id);
    setMatrix(sky_.at("u_inverseViewProj"), (proj * view).inverse());
    // drawScene darkens the fog by the same 0.15. The two have to agree, or the haze at the
    // horizon would no longer match the fogged edge of the ground at night.
    float k = dusk(0.15f);
    gl::Uniform3f(sky_.at("u_sky"), s.skyColor.r * k, s.skyColor.g * k, s.skyColor.b * k);
    gl::Uniform3f(sky_.at("u_horizon"), s.horizonColor.r * k, s.horizonColor.g * k, s.horizonColor.b * k);
    Color haze = s.fog ? s.fogColor : s.horizonColor;
    gl::Uniform3f(sky_.at("u_haze"), haze.r * k, haze.g * k, haze.b * k);
    gl::BindVertexArray(emptyVao_);
    // 32 bands have 33 edges with two vertices each, so 66 vertices make the strip.
    gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 2 * (kSkyBands + 1));
    ++drawCalls_;
}

// Draws the gathered scene for one eye. Framebuffer, viewport and clears are renderCamera's work
// and have to be done already.
void GlRenderer::drawScene(const Mat4& view, const Mat4& proj, Vec3 eye, bool sky) {
    const RenderSettings& s = RenderSettings::active();
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    // The view flips z, so outward faces reach the screen clockwise.
    gl::FrontFace(GL_CW);
    // The first two bits of the build's index, the same for the whole scene: one spot light
    // anywhere puts every lit draw on the per-pixel build. With spot lights and shadows this is 3,
    // and useMaterial makes it 7 for a material without a texture.
    litBase_ = (spots_.empty() ? 0 : 1) + (shadowOn_ ? 2 : 0);
    // Lamps nearest the eye first, when there are more than the shader takes.
    auto nearest = [eye](std::vector<std::array<float, 12>>& v) {
        std::stable_sort(v.begin(), v.end(), [eye](const auto& a, const auto& b) {
            return Vec3::distance({a[0], a[1], a[2]}, eye) < Vec3::distance({b[0], b[1], b[2]}, eye);
        });
    };
    // uploadLights takes lights from the front of the list, so sorting decides which ones are
    // dropped. The directional lights keep the order they were gathered in, because the shader
    // treats the first as the sun.
    nearest(points_);
    nearest(spots_);
    // The camera's part of the uniforms, in the builds with and without a texture.
    for (int build : {litBase_, litBase_ + 4}) {
        Program& lit = lit_[build];
        gl::UseProgram(lit.id);
        setMatrix(lit.at("u_shadowMatrix"), shadowMatrix_);
        gl::Uniform1f(lit.at("u_shadowOffset"), shadowOn_ ? shadowTexelMetres_ * 1.5f : 0.0f);
        // The shadow map gets unit 1 to itself: GL does not allow a shadow sampler and an ordinary
        // one to read from the same unit in one draw.
        if (shadowOn_) gl::Uniform1i(lit.at("u_shadowMap"), 1);
        setMatrix(lit.at("u_view"), view);
        setMatrix(lit.at("u_proj"), proj);
        float night = dusk(0.3f);
        gl::Uniform3f(lit.at("u_ambient"), s.ambientLight.r * night, s.ambientLight.g * night, s.ambientLight.b * night);
        // The fog closes in before the draw distance, so nothing stops at a visible edge.
        float fogEnd = std::min(s.fogEndDistance, quality_.drawDistance);
        // Keeps at least half the fog's range for fading. With a draw distance of 200, a fog end
        // of 500 and a start of 150, the fog runs from 100 to 200.
        float fogStart = std::min(s.fogStartDistance, fogEnd * 0.5f);
        gl::Uniform1i(lit.at("u_fog"), s.fog ? 1 : 0);
        float fogK = dusk(0.15f);
        gl::Uniform3f(lit.at("u_fogColor"), s.fogColor.r * fogK, s.fogColor.g * fogK, s.fogColor.b * fogK);
        gl::Uniform2f(lit.at("u_fogRange"), fogStart, fogEnd);
        gl::Uniform1i(lit.at("u_texture"), 0);
        uploadLights(lit, "u_dirCount", "u_dirDirection", "u_dirColor", nullptr, directional_, kMaxDirectional);
        uploadLights(lit, "u_pointCount", "u_pointPosition", "u_pointColor", nullptr, points_, kMaxPoints);
        uploadLights(lit, nullptr, "u_spotPosition", "u_spotColor", "u_spotDirection", spots_, kMaxSpots);
    }
    // The loop above bound programs without telling shader_, and useMaterial skips binding when
    // shader_ already matches.
    shader_ = nullptr;  // each material binds its build
    if (shadowOn_) {
        gl::ActiveTexture(GL_TEXTURE1);
        gl::BindTexture(GL_TEXTURE_2D, shadowDepth_);
        // Back to unit 0, because textureId uploads through whichever unit is active.
        gl::ActiveTexture(GL_TEXTURE0);
    }

    // What lies wholly outside the view is left out: the software renderer
    // would transform and clip every one of its triangles for nothing.
    Mat4 clip = proj * view;
    // The six planes of the view in world space, each with its positive side inwards.
    float planes[6][4];
    for (int p = 0; p < 6; ++p) {
        int row = p / 2;
        float sign = p % 2 ? -1.0f : 1.0f;
        float len = 0;
        // Row 3 of the matrix gives clip w and rows 0 to 2 give x, y and z, so inside means w + x
        // >= 0, w - x >= 0 and so on. For p = 3, row is 1 and sign is -1, which is w - y >= 0, the
        // top plane.
        for (int k = 0; k < 4; ++k) planes[p][k] = clip.at(3, k) + sign * clip.at(row, k);
        for (int k = 0; k < 3; ++k) len += planes[p][k] * planes[p][k];
        len = std::sqrt(len);
        // Scaling the normal to length 1 turns the plane's value into a distance in metres, which
        // can be compared with a radius.
        for (int k = 0; k < 4; ++k) planes[p][k] /= len > 0 ? len : 1;
    }
    std::vector<Item*> opaque, blended;
    for (Item& it : items_) {
        // Measured to the object's origin, while the plane test below uses the centre of its
        // bounds.
        it.distance = Vec3::distance({it.model.at(0, 3), it.model.at(1, 3), it.model.at(2, 3)}, eye);
        // Beyond the detail distance the mesh's far version is drawn, if it has one. This is
        // chosen anew for each camera and always from near, so an item can return to full detail.
        it.mesh = it.near->far && it.distance > quality_.detailDistance ? it.near->far.get() : it.near;
        float reach = it.radius;
        if (it.material->shader == "curved") {
            // The bend moves far vertices by up to this much, perhaps into view.
            float d = (Vec3::distance(it.centre, eye) + it.radius) / 50.0f, bendSum = 0;
            // The shader moves a vertex by at most this sum times (depth / 50)², and the distance
            // used here is never less than the depth. With a sum of 3 and a farthest point 100 m
            // away, d is 2 and the reach grows by 12 m. In the waves y is a phase, not a length;
            // counting it too only widens the margin.
            for (const char* name : {"_QOffset_cp", "_QOffset_a1", "_QOffset_l1", "_QOffset_a2", "_QOffset_l2"}) {
                Vec4 v = it.material->getVector(name);
                bendSum += std::fabs(v.x) + std::fabs(v.y);
            }
            reach += bendSum * d * d;
        }
        // Past the draw distance only what is big enough to reach back in (the ground) is drawn.
        bool outside = s.fog && it.distance - it.radius > quality_.drawDistance;
        // Outside means that the whole sphere lies behind one plane. A sphere near a corner may
        // pass although it cannot be seen, which costs a draw but loses nothing.
        for (int p = 0; p < 6 && !outside; ++p)
            outside = planes[p][0] * it.centre.x + planes[p][1] * it.centre.y + planes[p][2] * it.centre.z + planes[p][3] < -reach;
        if (outside) continue;
        (it.material->transparent() ? blended : opaque).push_back(&it);
    }
    // The opaque items write depth first; the sky, the blended items and the particles are then
    // tested against it.
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    drawItems(opaque, false);
    if (sky) {
        drawSky(view, proj);
        // drawSky bound its own program and turned culling off.
        shader_ = nullptr;
        gl::Enable(GL_CULL_FACE);
    }
    gl::Enable(GL_BLEND);
    // Colour blends by the source's alpha, while alpha itself adds up as coverage.
    // Half-transparent glass over a solid pixel gives 0.5 + 1 * 0.5 = 1; with the colour's factors
    // it would give 0.75 and leave a hole in a render texture.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still hidden by what stands in front of them, but must not hide one
    // another.
    gl::DepthMask(GL_FALSE);
    drawItems(blended, true);
    drawParticles(view, proj);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::BindVertexArray(0);
}

// Binds the lit build that suits the material and sends the material's values. Uniforms belong to
// a program and keep the last value set, so every switch has to send them all again. litBase_ has
// to be set first, by drawScene.
void GlRenderer::useMaterial(const Material& m) {
    Program& build = lit_[litBase_ + (m.mainTexture() ? 0 : 4)];
    if (shader_ != &build) {
        shader_ = &build;
        gl::UseProgram(build.id);
    }
    gl::Uniform4f(shader_->at("u_color"), m.color.r, m.color.g, m.color.b, m.color.a);
    gl::Uniform2f(shader_->at("u_tiling"), m.tiling.x, m.tiling.y);
    gl::Uniform1i(shader_->at("u_unlit"), m.shader == "unlit" ? 1 : 0);
    bool curved = m.shader == "curved";
    gl::Uniform1i(shader_->at("u_curved"), curved ? 1 : 0);
    // With u_curved at 0 the shader skips the bend, so stale vectors left by another material do
    // no harm.
    if (curved) {
        const char* names[] = {"_QOffset_cp", "_QOffset_a1", "_QOffset_l1", "_QOffset_a2", "_QOffset_l2"};
        const char* uniforms[] = {"u_cp", "u_a1", "u_l1", "u_a2", "u_l2"};
        for (int i = 0; i < 5; ++i) {
            Vec4 v = m.getVector(names[i]);
            gl::Uniform4f(shader_->at(uniforms[i]), v.x, v.y, v.z, v.w);
        }
    }
    if (m.mainTexture()) {
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, textureId(m.mainTexture()));
    }
}

// Sorts the items in place, cuts them into batches of equal material and mesh, and draws each
// batch with one instanced call. The caller sets the blend and depth state.
void GlRenderer::drawItems(std::vector<Item*>& items, bool transparent) {
    if (items.empty()) return;
    struct Batch {
        std::size_t first, count;
        float key;
    };
    std::vector<Batch> batches;
    if (transparent) {
        // Far to near, one at a time, so the blending comes out right.
        std::stable_sort(items.begin(), items.end(), [](Item* a, Item* b) { return a->distance > b->distance; });
        // Neighbours are not merged even when they match, so each item here is a draw call of its
        // own.
        for (std::size_t i = 0; i < items.size(); ++i) batches.push_back({i, 1, 0});
    } else {
        // Ordering by address means nothing in itself; it only brings equal materials and meshes
        // together, so that the runs can be found below.
        std::stable_sort(items.begin(), items.end(), [](Item* a, Item* b) {
            return a->material != b->material ? a->material < b->material : a->mesh < b->mesh;
        });
        for (std::size_t i = 0; i < items.size();) {
            std::size_t j = i;
            // The key is the smallest distance plus radius in the run. A crate 10 m away with
            // radius 1 gets 11, while ground under the eye with radius 200 gets 200 and is drawn
            // after it.
            float key = 1e30f;
            for (; j < items.size() && items[j]->material == items[i]->material && items[j]->mesh == items[i]->mesh; ++j)
                key = std::min(key, items[j]->distance + items[j]->radius);
            batches.push_back({i, j - i, key});
            i = j;
        }
        // Near and small first, so the depth test spares the pixels behind them.
        std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) { return a.key < b.key; });
    }
    // Has to follow the sorting: b.first is an index into items and at the same time into the
    // instance buffer.
    uploadInstances(items);
    // llvmpipe's threads fill pixels only of what has been flushed to them:
    // handed the opaque draws in parts, they shade the first while this
    // thread still transforms the rest, instead of waiting for all of it.
    auto work = [&items](const Batch& b) { return static_cast<double>(items[b.first]->mesh->indices.size()) * static_cast<double>(b.count); };
    // Work is counted in indices times instances. With 60,000 in all, part is 10,000, and a flush
    // follows the batch that brings the running sum to that.
    double part = 0, sent = 0;
    if (!transparent)
        for (const Batch& b : batches) part += work(b) / kOpaqueParts;
    // Starts at null, so that the first batch always calls useMaterial and shader_ is set before
    // the first draw.
    const Material* current = nullptr;
    for (const Batch& b : batches) {
        const Item& first = *items[b.first];
        if (first.material != current) {
            current = first.material;
            useMaterial(*current);
        }
        GpuMesh& g = gpuMesh(*first.mesh);
        bindInstances(g, b.first);
        gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.count));
        ++drawCalls_;
        sent += work(b);
        if (!transparent && sent >= part) {
            gl::Flush();
            sent = 0;
        }
        // Waits for a frame without spot lights and shadows, and comes right after a draw, when a
        // vertex array with instance pointers and a valid shader_ are in place.
        if (!transparent && litBase_ == 0 && !shadersWarmed_) warmShaders(g);
    }
}

// Packs 16 floats of model matrix and 12 of normal matrix per item, in the items' order.
// kInstanceFloats has to equal that sum, and bindInstances reads the same layout.
void GlRenderer::uploadInstances(const std::vector<Item*>& items) {
    instanceData_.clear();
    instanceData_.reserve(items.size() * kInstanceFloats);
    for (Item* it : items) {
        instanceData_.insert(instanceData_.end(), it->model.m, it->model.m + 16);
        instanceData_.insert(instanceData_.end(), it->normal.begin(), it->normal.end());
    }
    // Giving the buffer a whole new store each time lets the driver keep the old one for draws
    // still under way, instead of waiting for them.
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
                   GL_STREAM_DRAW);
}

// Points the mesh's instance attributes at the batch's first item and leaves its vertex array
// bound for the draw. OpenGL 3.3 has no draw call that takes a starting instance, so the offset
// goes into the pointers.
void GlRenderer::bindInstances(const GpuMesh& mesh, std::size_t first) {
    gl::BindVertexArray(mesh.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Four columns of the model matrix, then three of the normal matrix.
    const unsigned locations[7] = {3, 4, 5, 6, 8, 9, 10};
    // With 28 floats per instance and first = 10, location 8 (k = 4) starts at (280 + 16) * 4 =
    // byte 1184.
    for (unsigned k = 0; k < 7; ++k)
        gl::VertexAttribPointer(locations[k], 4, GL_FLOAT, GL_FALSE, kInstanceFloats * sizeof(float),
                                reinterpret_cast<const void*>(static_cast<std::uintptr_t>((first * kInstanceFloats + k * 4) * sizeof(float))));
}

// Runs once in the renderer's life. It needs a vertex array bound with its instance pointers set,
// and shader_ not null.
void GlRenderer::warmShaders(const GpuMesh& mesh) {
    // The software renderer builds a shader's machine code at its first draw,
    // which would stall the frame the headlights first come on (or the first
    // textured or plain material). One draw of each build that the scissor
    // keeps off the screen builds them now.
    shadersWarmed_ = true;
    // The camera's own scissor box is in force here and has to be put back for the rest of its
    // draws.
    GLint box[4];
    gl::GetIntegerv(GL_SCISSOR_BOX, box);
    GLboolean scissor = gl::IsEnabled(GL_SCISSOR_TEST);
    gl::Enable(GL_SCISSOR_TEST);
    // An empty box lets no pixel through, yet the draws are still issued.
    gl::Scissor(0, 0, 0, 0);
    for (Program& build : lit_) {
        // This build has just been used for a real draw.
        if (&build == shader_) continue;
        gl::UseProgram(build.id);
        gl::DrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, 1);
    }
    // The bound program has to agree with shader_ again, or useMaterial would send its uniforms to
    // the wrong one.
    gl::UseProgram(shader_->id);
    gl::Scissor(box[0], box[1], box[2], box[3]);
    if (!scissor) gl::Disable(GL_SCISSOR_TEST);
}

// Relies on drawScene for blending and for closed depth writes. Each particle system is one
// instanced draw of a four-vertex strip.
void GlRenderer::drawParticles(const Mat4& view, const Mat4& proj) {
    if (particles_.empty()) return;
    // The discs wind counter-clockwise on the screen, which counts as the back under drawScene's
    // settings.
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
        // Eight floats make one particle, so this is the number of instances.
        gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.instances.size() / 8));
        ++drawCalls_;
    }
}

// Copies a rectangle of a render texture into a texture on the CPU. Rows keep GL's order, the
// bottom one first, with no flip. Nothing happens if the rectangle is empty or no camera has drawn
// into the source yet.
void GlRenderer::readPixels(RenderTexture& source, int x, int y, int w, int h, Texture2D& into, int destX, int destY) {
    Target* t = nullptr;
    // Searches by hand rather than through target, which would make a new, undrawn buffer for a
    // source it does not know.
    for (Target& candidate : targets_)
        if (candidate.source.lock().get() == &source) t = &candidate;
    if (!t || w <= 0 || h <= 0) return;
    x = std::clamp(x, 0, t->width);
    y = std::clamp(y, 0, t->height);
    // Cuts off what sticks out: from a texture 256 wide, x = 200 and w = 100 leave 56 columns.
    // This has to follow the clamping of x and y.
    w = std::min(w, t->width - x);
    h = std::min(h, t->height - y);
    if (w <= 0 || h <= 0) return;
    std::vector<Color32> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, t->fbo);
    gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows are packed without padding, which the index row * w + col below depends on.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            into.setPixel(destX + col, destY + row, px[static_cast<std::size_t>(row * w + col)]);
}

// Binds whichever buffer is the screen at this moment: the window, a capture or, inside
// renderCameras, the scene buffer.
void GlRenderer::bindScreen() {
    gl::BindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    gl::Viewport(0, 0, screenW_, screenH_);
}

// Returns the finished picture as RGBA bytes with the top row first. For a window it has to be
// called before the buffers are swapped, as the back buffer's contents are undefined after that.
void GlRenderer::readScreen(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    width = screenW_;
    height = screenH_;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
    // Framebuffer 0 has no colour attachments, so the window is read from its back buffer.
    gl::ReadBuffer(screenFbo_ ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(raw.size());
    std::size_t stride = static_cast<std::size_t>(width) * 4;
    // GL hands over the bottom row first, so the rows are turned round: with a height of 3, output
    // row 0 comes from raw row 2.
    for (int row = 0; row < height; ++row)
        std::copy_n(raw.data() + static_cast<std::size_t>(height - 1 - row) * stride, stride,
                    rgba.data() + static_cast<std::size_t>(row) * stride);
}

}  // namespace tillmark

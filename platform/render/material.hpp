#pragma once
// Materials and the renderer component. A renderer points at a shared material
// (a change to it shows on every renderer that shares it); `material()` gives
// the renderer its own copy on first use, as per-object tweaks need.
#include <map>
#include <memory>
#include <string>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/texture.hpp"

namespace tillmark {

class Material {
public:
    std::string name;
    std::string shader = "lit";  // "lit", "unlit", "curved" (the world-bending one)
    Color color{1, 1, 1, 1};
    Vec2 tiling{1, 1};  // repeats of the main texture across the mesh's uv range
    // Blended after the opaque objects, without writing depth.
    bool transparent() const { return color.a < 1.0f; }

    void setTexture(const std::string& property, std::shared_ptr<Texture2D> t) { textures_[property] = std::move(t); }
    std::shared_ptr<Texture2D> getTexture(const std::string& property) const;
    std::shared_ptr<Texture2D> mainTexture() const { return getTexture("_MainTex"); }
    void setVector(const std::string& property, Vec4 v) { vectors_[property] = v; }
    // A property's value in place, made on first use; it stays where it is
    // while the material lives, so a writer every frame can keep the address.
    Vec4& vector(const std::string& property) { return vectors_[property]; }
    Vec4 getVector(const std::string& property) const;
    void setFloat(const std::string& property, float v) { floats_[property] = v; }
    float getFloat(const std::string& property) const;
    const std::map<std::string, Vec4>& vectors() const { return vectors_; }
    const std::map<std::string, float>& floats() const { return floats_; }

private:
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
    std::map<std::string, Vec4> vectors_;
    std::map<std::string, float> floats_;
};

// Shared materials by name, read from assets/materials/<name>.json on first use:
// { "shader": "lit", "color": [r, g, b, a], "tiling": [x, y],
//   "texture": "grass" (a picture drawn in code) or { "width": 64, "height": 64, "color": [r, g, b, a] } }
namespace Materials {
void setDirectory(const std::string& dir);
std::shared_ptr<Material> shared(const std::string& name, std::string& error);
void clear();
}  // namespace Materials

class Renderer : public Component {
public:
    std::string mesh = "box";  // a mesh the renderer builds in code
    Vec3 meshSize{1, 1, 1};
    std::shared_ptr<Material> sharedMaterial;
    // This renderer's own material: a copy of the shared one, made on first use.
    Material& material();
    bool hasOwnMaterial() const { return static_cast<bool>(own_); }
    const Material* activeMaterial() const { return own_ ? own_.get() : sharedMaterial.get(); }
    static void describe(ClassBuilder<Renderer>& c);

private:
    std::shared_ptr<Material> own_;
};

// A texture in scene data: the name of a picture drawn in code ("wheel", ...).
template <>
struct FieldTraits<std::shared_ptr<Texture2D>> {
    static constexpr const char* name = "Texture";
    static bool load(std::shared_ptr<Texture2D>& f, const Json& j, RefResolver&, std::string& e);
    static Value get(const std::shared_ptr<Texture2D>& f) { return Value::boolean(static_cast<bool>(f)); }
    static bool set(std::shared_ptr<Texture2D>& f, const Value& v, std::string& e);
};

template <>
struct FieldTraits<std::shared_ptr<Material>> {
    static constexpr const char* name = "Material";
    static bool load(std::shared_ptr<Material>& f, const Json& j, RefResolver&, std::string& e);
    static Value get(const std::shared_ptr<Material>& f) { return Value::string(f ? f->name : ""); }
    static bool set(std::shared_ptr<Material>& f, const Value& v, std::string& e);
};

}  // namespace tillmark

/*
 * Loads named materials from JSON files and connects them to renderers and scene fields. Fields
 * that name a material go through Materials::shared, which keeps one object per name in the
 * engine's state, so renderers with the same name hold the same object until Renderer::material()
 * gives one a copy. A failure comes back as null or false with the reason in the error string.
 * Failed materials are not cached, so the next request reads the file again.
 */
#include "platform/render/material.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"

namespace tillmark {

// The getters look up with find, so asking for an unset property adds no entry; it reads as null
// here and as zero for a float.
std::shared_ptr<Texture2D> Material::getTexture(const std::string& p) const {
    auto it = textures_.find(p);
    return it == textures_.end() ? nullptr : it->second;
}

Vec4 Material::getVector(const std::string& p) const {
    auto it = vectors_.find(p);
    return it == vectors_.end() ? Vec4{} : it->second;
}

float Material::getFloat(const std::string& p) const {
    auto it = floats_.find(p);
    return it == floats_.end() ? 0.0f : it->second;
}

namespace {

struct Library {
    std::string dir;
    std::map<std::string, std::shared_ptr<Material>> byName;
};

// The cache belongs to the current engine's state, so another engine starts with an empty
// directory and no materials.
Library& library() { return Engine::current().state<Library>(); }

// An absent key keeps `out`.
bool readOptionalColor(const Json* j, Color& out) { return !j || readColor(*j, out); }

// Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. The clamp keeps the
// result within 0 to 255.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

// The cache is dropped because the same names may now mean other files. Materials that renderers
// already hold live on through their shared pointers.
void Materials::setDirectory(const std::string& dir) {
    library().dir = dir;
    library().byName.clear();
}

void Materials::clear() { library().byName.clear(); }

std::shared_ptr<Material> Materials::shared(const std::string& name, std::string& error) {
    Library& lib = library();
    if (auto it = lib.byName.find(name); it != lib.byName.end()) return it->second;
    // The name becomes part of a file path, so a slash or ".." is refused; this also rules out
    // subfolders.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        error = "\"" + name + "\" is not a material name";
        return nullptr;
    }
    std::string path = lib.dir + "/" + name + ".json";
    JsonError je;
    auto doc = readJsonFile(path, je);
    if (!doc && je.line == 0) {
        error = "no material \"" + name + "\" (" + path + ")";
        return nullptr;
    }
    if (!doc || !doc->isObject()) {
        error = doc ? path + ": a material is an object"
                    : path + ":" + std::to_string(je.line) + ":" + std::to_string(je.column) + ": " + je.message;
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    m->name = name;
    // A shader that is not a string is passed over and "lit" stays, whereas a bad color, tiling or
    // texture fails the whole material.
    if (const Json* s = doc->find("shader"); s && s->isString()) m->shader = s->asString();
    if (!readOptionalColor(doc->find("color"), m->color)) {
        error = path + ": \"color\" is [r, g, b] or [r, g, b, a]";
        return nullptr;
    }
    if (const Json* t = doc->find("tiling")) {
        if (!t->isArray() || t->size() != 2 || !(*t)[0].isNumber() || !(*t)[1].isNumber()) {
            error = path + ": \"tiling\" is [x, y]";
            return nullptr;
        }
        m->tiling = {static_cast<float>((*t)[0].asNumber()), static_cast<float>((*t)[1].asNumber())};
    }
    // A string names a picture drawn in code; any other value is read as the size and fill colour
    // of a plain texture.
    if (const Json* t = doc->find("texture"); t && t->isString()) {
        std::string why;
        auto tex = Textures::named(t->asString(), why);
        if (!tex) {
            error = path + ": " + why;
            return nullptr;
        }
        m->setTexture("_MainTex", tex);
    } else if (t) {
        const Json* w = t->find("width");
        const Json* h = t->find("height");
        Color fill{1, 1, 1, 1};
        // The whole-number and range checks make the casts to int below exact.
        auto side = [](const Json* j) {
            return j && j->isNumber() && j->asNumber() >= 1 && j->asNumber() <= 4096 &&
                   std::floor(j->asNumber()) == j->asNumber();
        };
        if (!side(w) || !side(h) || !readOptionalColor(t->find("color"), fill)) {
            error = path + ": \"texture\" needs \"width\" and \"height\" (whole numbers, 1 to 4096) and an optional "
                           "\"color\"";
            return nullptr;
        }
        auto tex = std::make_shared<Texture2D>(static_cast<int>(w->asNumber()), static_cast<int>(h->asNumber()));
        tex->fill({channel(fill.r), channel(fill.g), channel(fill.b), channel(fill.a)});
        m->setTexture("_MainTex", tex);
    }
    // Stored last, so a material that failed halfway never reaches the cache.
    lib.byName[name] = m;
    return m;
}

// The copy has its own colour, tiling and property maps, but its texture pointers still lead to
// the same textures as the shared material. Once made, it hides sharedMaterial in
// activeMaterial(), so later changes to the shared one no longer show on this renderer. Without a
// shared material it starts from the defaults.
Material& Renderer::material() {
    if (!own_) {
        own_ = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
        if (sharedMaterial) own_->name = sharedMaterial->name + " (instance)";
    }
    return *own_;
}

void Renderer::describe(ClassBuilder<Renderer>& c) {
    c.field("mesh", &Renderer::mesh).field("meshSize", &Renderer::meshSize).field("material", &Renderer::sharedMaterial);
}

// A name that fails to load leaves the field null, unlike set() below, which keeps the old
// material.
bool FieldTraits<std::shared_ptr<Material>>::load(std::shared_ptr<Material>& f, const Json& j, RefResolver&,
                                                  std::string& e) {
    if (j.isNull()) {
        f = nullptr;
        return true;
    }
    if (!j.isString()) {
        e = "expected a material name";
        return false;
    }
    f = Materials::shared(j.asString(), e);
    return f != nullptr;
}

bool FieldTraits<std::shared_ptr<Material>>::set(std::shared_ptr<Material>& f, const Value& v, std::string& e) {
    if (v.kind != Value::Kind::String) {
        e = "expected a material name";
        return false;
    }
    // Loaded into a local first, so the field changes only on success.
    auto m = Materials::shared(v.s, e);
    if (!m) return false;
    f = m;
    return true;
}

bool FieldTraits<std::shared_ptr<Texture2D>>::load(std::shared_ptr<Texture2D>& f, const Json& j, RefResolver&,
                                                   std::string& e) {
    if (j.isNull()) {
        f = nullptr;
        return true;
    }
    if (!j.isString()) {
        e = "expected a texture name";
        return false;
    }
    // Overwrites the field even on failure, as the material loader does.
    f = Textures::named(j.asString(), e);
    return f != nullptr;
}

bool FieldTraits<std::shared_ptr<Texture2D>>::set(std::shared_ptr<Texture2D>& f, const Value& v, std::string& e) {
    if (v.kind != Value::Kind::String) {
        e = "expected a texture name";
        return false;
    }
    auto t = Textures::named(v.s, e);
    if (!t) return false;
    f = t;
    return true;
}

TILLMARK_REGISTER(Renderer);

}  // namespace tillmark

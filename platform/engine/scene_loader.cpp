/*
 * Reads scene and prefab JSON from the assets folder and turns it into engine objects and
 * components. A load takes two passes over one Builder: the first walks the entries, creates
 * objects, attaches components and queues jobs, and the second, setFields, plays those jobs in
 * order. Prefab bodies go through the same code as scene entries, and the instance's own settings
 * are laid on top afterwards. Queued jobs point into the JSON held by the scene and prefab caches,
 * so those documents must stay in place until setFields has returned.
 */
#include "platform/engine/scene_loader.hpp"

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/engine/registry.hpp"

namespace tillmark {

namespace {

// What one load may make, however its files nest grids and prefabs: a small
// file must not be able to ask for gigabytes.
constexpr std::size_t kMaxItems = 100000;  // objects and components
constexpr std::size_t kMaxDataBytes = std::size_t{16} << 20;  // names, tags and field values
// The numbers are written out in both messages, so they have to be changed together with the
// constants above.
const char* const kItemsLimit = "more than 100000 objects and components in one load";
const char* const kDataLimit = "more than 16 MiB of names, tags and field values in one load";

std::string fileError(const std::string& path, const JsonError& je) {
    std::string error = path;
    // A line of 0 means the error has no position in the text, and the message then follows the
    // path directly.
    if (je.line > 0) error += ":" + std::to_string(je.line) + ":" + std::to_string(je.column);
    return error + ": " + je.message;
}

std::unique_ptr<Json> parseFile(const std::string& path, std::string& error) {
    JsonError je;
    auto doc = readJsonFile(path, je);
    if (!doc) {
        error = fileError(path, je);
        return nullptr;
    }
    // Held by pointer so that the document keeps its address when its cache entry is moved. Queued
    // jobs keep pointers to nodes inside it.
    return std::make_unique<Json>(std::move(*doc));
}

// Roughly what a value takes once loaded into a field.
std::size_t dataSize(const Json& j) {
    if (j.isNumber() || j.isBool()) return 8;
    // The flat 8 also charges for empty containers, so long lists of them are not free. [1, 2, 3]
    // counts 8 + 3 * 8 = 32, "abc" counts 11 and {"x": 1} counts 8 + 1 + 8 = 17.
    std::size_t n = 8;
    if (j.isString()) n += j.asString().size();
    for (const Json& item : j.items()) n += dataSize(item);
    for (const auto& [key, value] : j.members()) n += key.size() + dataSize(value);
    return n;
}

// An absent key keeps `out`.
bool readOptionalVec3(const Json* j, Vec3& out) { return !j || readVec3(*j, out); }

// Keeps the later cast to float in range. NaN fails the comparison and infinity exceeds the
// maximum, so both are refused.
bool isFloat(const Json& j) { return j.isNumber() && std::abs(j.asNumber()) <= std::numeric_limits<float>::max(); }

// A whole number from 1 to kMaxItems. The range test comes before the cast to std::size_t in
// entry(), which would be undefined for a negative or huge double; 2.5 fails the floor test.
bool isCount(const Json& j) {
    return j.isNumber() && j.asNumber() >= 1 && j.asNumber() <= static_cast<double>(kMaxItems) &&
           std::floor(j.asNumber()) == j.asNumber();
}

// An entry with a key outside this list is refused, so a new key must be added here as well as to
// the code that reads it.
constexpr std::string_view kObjectKeys[] = {"name",  "tag",        "active",   "position", "rotation", "scale",
                                            "components", "children", "prefab",   "overrides", "grid"};

bool isObjectKey(std::string_view k) {
    for (std::string_view o : kObjectKeys)
        if (k == o) return true;
    return false;
}

}  // namespace

// Fields are set after every object exists, so references may point forward.
struct SceneFiles::Job {
    Component* component;
    const Json* desc;  // the component entry: "type", "enabled" and its fields
    GameObject* context;  // root that relative paths start from (nullptr: scene root)
    const std::string* file;  // lives as long as the load: a cached file's path
};

// Holds the state of one load: the queued jobs, the prefab depth and the running totals. Make a
// new one for each load, since none of these is reset. It is also the resolver that setFields
// hands to the field loaders, which is how a path in a field value becomes an object.
class SceneFiles::Builder : public RefResolver {
    // A grid cell's own name and position, or a prefab root's instance name.
    struct Placement {
        std::string name;
        // Empty when just the name is replaced; the entry's own "position" then stands.
        std::optional<Vec3> position;
    };

public:
    Builder(SceneFiles& files, Engine& engine) : files_(files), engine_(engine) {}

    // An entry, or with "grid": {"count": [columns, rows], "step": [dx, dz]} that
    // many copies named <name>_0, <name>_1, ... laid out row by row from its position.
    bool entry(const Json& desc, GameObject* parent, GameObject* context, const std::string& file,
               std::string& error) {
        // An entry that isn't a JSON object goes on to object(), which reports it.
        const Json* grid = desc.isObject() ? desc.find("grid") : nullptr;
        if (!grid) return object(desc, parent, context, file, error) != nullptr;
        const Json* count = grid->find("count");
        const Json* step = grid->find("step");
        const Json* name = desc.find("name");
        auto pair = [](const Json* j, bool (*valid)(const Json&)) {
            return j && j->isArray() && j->size() == 2 && valid((*j)[0]) && valid((*j)[1]);
        };
        // The size test refuses extra keys: with "count" and "step" both required, two is the full
        // set.
        if (grid->size() != 2 || !pair(count, isCount) || !pair(step, isFloat) || !name || !name->isString() ||
            name->asString().empty()) {
            error = where(file, desc, parent) + "a grid needs a \"name\", \"count\": [columns, rows] (whole numbers " +
                    "from 1) and \"step\": [dx, dz]";
            return false;
        }
        // The cells start from the origin when there is no "position". For a grid of prefabs that
        // replaces the position written in the prefab file.
        Vec3 base{};
        if (!readOptionalVec3(desc.find("position"), base)) {
            error = where(file, desc, parent) + "position, rotation and scale are [x, y, z]";
            return false;
        }
        // Both are at most 100000, so the product is at most 10^10, which fits a 64-bit size. The
        // subtraction below can't wrap, because a load stops as soon as items_ passes the limit.
        const auto cols = static_cast<std::size_t>((*count)[0].asNumber());
        const auto rows = static_cast<std::size_t>((*count)[1].asNumber());
        // Refused before any copy is made, naming the grid that asks for too many.
        if (cols * rows > kMaxItems - items_) {
            error = where(file, desc, parent) + "a grid of " + std::to_string(cols) + " x " + std::to_string(rows) +
                    " copies makes " + kItemsLimit;
            return false;
        }
        const float dx = static_cast<float>((*step)[0].asNumber()), dz = static_cast<float>((*step)[1].asNumber());
        Placement copy;
        // Columns run along x and rows along z. With count [3, 2] and step [2, 5], copy 4 is in
        // column 4 % 3 = 1 and row 4 / 3 = 1, so it is named <name>_4 and lies at base + (2, 0,
        // 5).
        for (std::size_t i = 0; i < cols * rows; ++i) {
            copy.name = name->asString() + "_" + std::to_string(i);
            copy.position =
                Vec3{base.x + dx * static_cast<float>(i % cols), base.y, base.z + dz * static_cast<float>(i / cols)};
            // Each copy goes through the same entry again, so its components and children are made
            // and counted afresh.
            if (!object(desc, parent, context, file, error, &copy)) return false;
        }
        return true;
    }

    // `copy`: a grid cell or a prefab root. `newContext`: this entry is a prefab
    // body, whose paths start from itself.
    GameObject* object(const Json& desc, GameObject* parent, GameObject* context, const std::string& file,
                       std::string& error, const Placement* copy = nullptr, bool newContext = false) {
        if (!desc.isObject()) {
            error = where(file, desc, parent) + "an object entry must be a JSON object";
            return nullptr;
        }
        for (auto& [k, v] : desc.members())
            if (!isObjectKey(k)) {
                error = where(file, desc, parent, copy) + "unknown object key \"" + k + "\"";
                return nullptr;
            }
        // Comes before the name check because an instance may leave out "name" and keep the one in
        // the prefab file.
        if (const Json* pf = desc.find("prefab")) return prefabInstance(desc, *pf, parent, context, file, error, copy);

        const Json* name = desc.find("name");
        // Required even when `copy` supplies another name, so a prefab's root needs a "name" of
        // its own although its instances may rename it.
        if (!name || !name->isString() || name->asString().empty()) {
            error = where(file, desc, parent) + "an object needs a \"name\"";
            return nullptr;
        }
        const std::string& own = copy ? copy->name : name->asString();
        // Counted before the object is created, so a load past the limit stops without making it.
        if (!spend(1, own.size())) {
            error = where(file, desc, parent, copy) + overLimit();
            return nullptr;
        }
        GameObject& o = engine_.createObject(own, parent);
        // Must happen before the components are queued, since each job stores the context it is
        // given here.
        if (newContext) context = &o;
        if (!header(o, desc, file, error, copy)) return nullptr;
        if (const Json* comps = desc.find("components")) {
            if (!comps->isArray()) {
                error = where(file, desc, parent, copy) + "\"components\" must be an array";
                return nullptr;
            }
            for (const Json& c : comps->items())
                if (!component(o, c, context, file, error)) return nullptr;
        }
        if (!children(o, desc, context, file, error)) return nullptr;
        return &o;
    }

    // Second pass, to be run once after the entries are built. Jobs are played in the order they
    // were queued, and a later job for the same component overwrites the fields it names.
    // Overrides are queued after the body they change, so an override wins over the prefab file,
    // and an outer prefab's override wins over an inner one's.
    bool setFields(std::string& error) {
        for (Job& job : jobs_) {
            // Set before the fields load, because resolve() reads it when a field's loader asks
            // for an object.
            context_ = job.context;
            const ClassInfo* ci = ScriptRegistry::instance().find(job.component->className());
            // Made only for an error: most loads have none, and paths cost.
            const auto at = [&job] {
                return *job.file + ":" + std::to_string(job.desc->line()) + ": " + job.component->gameObject().path() +
                       ": ";
            };
            std::string e;
            for (auto& [key, value] : job.desc->members()) {
                using namespace std::string_view_literals;
                // These keys steer the loader and are no fields: "type" and "path" found the
                // component in the first pass, and "enabled" is applied below.
                if (key == "type"sv || key == "enabled"sv || key == "path"sv) continue;
                const FieldInfo* fi = ci->field(key);
                if (!fi) {
                    error = at() + "unknown field \"" + key + "\" of " + ci->name;
                    return false;
                }
                // Charged per job, so a prefab's field values count again for each instance
                // although its file is parsed once.
                if (!spend(0, dataSize(value))) {
                    error = at() + overLimit();
                    return false;
                }
                if (!fi->load(*job.component, value, *this, e)) {
                    error = at() + ci->name + "." + key + ": " + e;
                    return false;
                }
            }
            if (const Json* en = job.desc->find("enabled")) {
                if (!en->isBool()) {
                    error = at() + "\"enabled\" must be true or false";
                    return false;
                }
                // Applied after the entry's fields, so they are in place when the component is
                // switched on or off.
                job.component->setEnabled(en->asBool());
            }
        }
        return true;
    }

    // A path with a leading slash is looked up from the scene root. Other paths start at the
    // current job's context, where "." means the context itself, or at the scene root when the job
    // has none. A failed lookup fills in `error` and returns null.
    GameObject* resolve(const std::string& path, std::string& error) override {
        GameObject* o = nullptr;
        if (!path.empty() && path.front() == '/') {
            o = engine_.findPath(path);
        } else if (context_) {
            o = path == "." ? context_ : walk(*context_, path);
        } else {
            o = engine_.findPath(path);
        }
        if (!o) error = "no object at path \"" + path + "\"";
        return o;
    }

private:
    static std::string where(const std::string& file, const Json& desc, GameObject* parent,
                             const Placement* copy = nullptr) {
        std::string p = parent ? parent->path() : "";
        if (copy) {
            p += "/" + copy->name;
        } else if (const Json* n = desc.isObject() ? desc.find("name") : nullptr) {
            if (n->isString()) p += "/" + n->asString();
        }
        return file + ":" + std::to_string(desc.line()) + ": " + (p.empty() ? "/" : p) + ": ";
    }

    // Counts what the load is about to make; false once past a limit, which
    // overLimit() names.
    bool spend(std::size_t items, std::size_t bytes) {
        // Added before the test, so after a refusal the total stays over its limit and overLimit()
        // can tell which one was passed. Exactly 100000 items still fit.
        items_ += items;
        dataBytes_ += bytes;
        return items_ <= kMaxItems && dataBytes_ <= kMaxDataBytes;
    }
    const char* overLimit() const { return items_ > kMaxItems ? kItemsLimit : kDataLimit; }

    // Follows one child name per step and gives null at the first one missing. "A/B" takes "A"
    // from 0 to the slash, then "B" from 2 to the end, where no further slash ends the loop. "."
    // has no special meaning here; the callers handle it first.
    static GameObject* walk(GameObject& from, const std::string& rel) {
        GameObject* at = &from;
        std::size_t start = 0;
        while (at && start <= rel.size()) {
            std::size_t slash = rel.find('/', start);
            std::string part = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            at = at->findChild(part);
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return at;
    }

    // Applies tag, transform and active state. It runs twice for a prefab instance, first with the
    // body and then with the instance's entry, so a key missing from `desc` must leave the object
    // as it is.
    bool header(GameObject& o, const Json& desc, const std::string& file, std::string& error,
                const Placement* copy) {
        const auto at = [&] { return where(file, desc, o.parent(), copy); };
        if (const Json* t = desc.find("tag")) {
            if (!t->isString()) {
                error = at() + "\"tag\" must be a string";
                return false;
            }
            if (!spend(0, t->asString().size())) {
                error = at() + overLimit();
                return false;
            }
            o.setTag(t->asString());
        }
        // Position and scale start from the object's present values, so a prefab's own survive
        // when the instance gives none. The rotation is written below only if its key is present,
        // since `rot` starts at zero and would wipe out the prefab's.
        Vec3 pos = o.transform().localPosition(), rot{}, scale = o.transform().localScale();
        const Json* rotation = desc.find("rotation");
        if (!readOptionalVec3(desc.find("position"), pos) || !readOptionalVec3(rotation, rot) ||
            !readOptionalVec3(desc.find("scale"), scale)) {
            error = at() + "position, rotation and scale are [x, y, z]";
            return false;
        }
        // A grid cell's place replaces "position", which entry() has already used as the base of
        // the grid.
        if (copy && copy->position) pos = *copy->position;
        o.transform().setLocalPosition(pos);
        if (rotation) o.transform().setLocalEulerAngles(rot);
        o.transform().setLocalScale(scale);
        if (const Json* a = desc.find("active")) {
            if (!a->isBool()) {
                error = at() + "\"active\" must be true or false";
                return false;
            }
            o.setActive(a->asBool());
        }
        return true;
    }

    // Attaches the component and queues its entry without looking at the fields, so a misspelt
    // field is reported by setFields.
    bool component(GameObject& o, const Json& c, GameObject* context, const std::string& file, std::string& error) {
        const auto at = [&] { return file + ":" + std::to_string(c.line()) + ": " + o.path() + ": "; };
        const Json* type = c.isObject() ? c.find("type") : nullptr;
        if (!type || !type->isString()) {
            error = at() + "a component needs a \"type\"";
            return false;
        }
        const ClassInfo* ci = ScriptRegistry::instance().find(type->asString());
        if (!ci) {
            error = at() + "unknown script \"" + type->asString() + "\"";
            return false;
        }
        if (!spend(1, 0)) {
            error = at() + overLimit();
            return false;
        }
        Component& comp = o.attach(ci->create(), ci->name);
        // Stores the address of `file`, so callers must pass a string that outlives the load, not
        // a temporary.
        jobs_.push_back({&comp, &c, context, &file});
        return true;
    }

    bool children(GameObject& o, const Json& desc, GameObject* context, const std::string& file,
                  std::string& error) {
        const Json* kids = desc.find("children");
        if (!kids) return true;
        if (!kids->isArray()) {
            error = file + ":" + std::to_string(desc.line()) + ": " + o.path() + ": \"children\" must be an array";
            return false;
        }
        // Goes through entry(), so a child can itself be a grid or a prefab instance.
        for (const Json& k : kids->items())
            if (!entry(k, &o, context, file, error)) return false;
        return true;
    }

    // Builds the prefab's body and then lays the instance's entry over it: header, overrides and
    // extra children, in that order. The order matters, because overrides look up objects the body
    // has made.
    GameObject* prefabInstance(const Json& desc, const Json& pf, GameObject* parent, GameObject* context,
                               const std::string& file, std::string& error, const Placement* copy) {
        const auto at = [&] { return where(file, desc, parent, copy); };
        if (!pf.isString()) {
            error = at() + "\"prefab\" must be a name";
            return nullptr;
        }
        // Counts bodies being built inside one another: 16 levels pass and the 17th is refused,
        // which is what stops a prefab that contains itself. The count drops again after each
        // body, so instances side by side don't add up.
        if (++depth_ > 16) {
            error = at() + "prefab \"" + pf.asString() + "\" nests too deeply";
            return nullptr;
        }
        const std::string* pfile = nullptr;
        const Json* body = files_.prefab(pf.asString(), pfile, error);
        if (!body) {
            // prefab() has left its reason in `error`; this puts the instance's place in front of
            // it.
            error = at() + error;
            return nullptr;
        }
        // object() accepts the "grid" key but doesn't act on it, so without this test it would be
        // silently ignored. An instance also needs a single root to return.
        if (body->find("grid")) {
            error = *pfile + ":" + std::to_string(body->line()) + ": a prefab's root cannot be a grid";
            return nullptr;
        }
        const Json* name = desc.find("name");
        if (name && !name->isString()) {
            error = at() + "\"name\" must be a string";
            return nullptr;
        }
        // The root takes the instance's name at once, so errors inside the body name the instance.
        std::optional<Placement> rename;
        // A cell's name wins over the entry's. The position stays empty here because the header
        // call below sets the cell's place.
        if (copy || name) rename = Placement{copy ? copy->name : name->asString(), std::nullopt};
        GameObject* root = object(*body, parent, nullptr, *pfile, error, rename ? &*rename : nullptr, true);
        --depth_;
        if (!root) return nullptr;
        if (!header(*root, desc, file, error, copy)) return nullptr;
        if (const Json* ov = desc.find("overrides")) {
            if (!ov->isArray()) {
                error = at() + "\"overrides\" must be an array";
                return nullptr;
            }
            for (const Json& o : ov->items())
                if (!override(*root, o, file, error)) return nullptr;
        }
        // The extra children belong to the file that holds the instance, so their relative paths
        // start from the outer context and not from the prefab's root.
        if (!children(*root, desc, context, file, error)) return nullptr;
        return root;
    }

    // Finds a component the prefab has already made and queues a further job for it; it never adds
    // one. A missing or empty path, or ".", means the prefab's root.
    bool override(GameObject& root, const Json& o, const std::string& file, std::string& error) {
        const Json* path = o.isObject() ? o.find("path") : nullptr;
        const Json* type = o.isObject() ? o.find("type") : nullptr;
        const auto at = [&] { return file + ":" + std::to_string(o.line()) + ": " + root.path() + ": "; };
        if (!type || !type->isString() || (path && !path->isString())) {
            error = at() + "an override needs \"type\" and an optional \"path\"";
            return false;
        }
        GameObject* target = !path || path->asString().empty() || path->asString() == "."
                                 ? &root
                                 : walk(root, path->asString());
        if (!target) {
            error = at() + "no object at path \"" + path->asString() + "\"";
            return false;
        }
        Component* comp = target->getComponent(type->asString());
        if (!comp) {
            error = at() + target->path() + " has no " + type->asString();
            return false;
        }
        // References in an override's fields start from the prefab's root, as its "path" does.
        jobs_.push_back({comp, &o, &root, &file});
        return true;
    }

    SceneFiles& files_;
    Engine& engine_;
    std::vector<Job> jobs_;
    GameObject* context_ = nullptr;
    int depth_ = 0;
    std::size_t items_ = 0;
    std::size_t dataBytes_ = 0;
};

SceneFiles::SceneFiles(std::string assetsDir) : dir_(std::move(assetsDir)) {}

// Hands the list to the engine only after the whole file has been checked, so a failed read leaves
// the engine's list as it was. The order of the names is kept.
bool SceneFiles::loadBuildList(Engine& engine, std::string& error) {
    std::string path = dir_ + "/scenes/build.json";
    auto doc = parseFile(path, error);
    if (!doc) return false;
    const Json* scenes = doc->find("scenes");
    if (!scenes || !scenes->isArray()) {
        error = path + ": needs \"scenes\": [names in build order]";
        return false;
    }
    std::vector<std::string> names;
    for (const Json& s : scenes->items()) {
        if (!s.isString()) {
            error = path + ":" + std::to_string(s.line()) + ": scene names are strings";
            return false;
        }
        names.push_back(s.asString());
    }
    engine.setBuildList(std::move(names));
    return true;
}

namespace {
// The name becomes part of a file path, so a slash or ".." is refused to keep the lookup in the
// scenes folder.
bool isSceneName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}
}  // namespace

// Tells whether the file can be opened, not whether it holds a valid scene; build() can still fail
// after this returns true.
bool SceneFiles::has(const std::string& name) const {
    return isSceneName(name) && std::ifstream(dir_ + "/scenes/" + name + ".json").good();
}

bool SceneFiles::build(Engine& engine, const std::string& name, std::string& error) {
    if (!isSceneName(name)) {
        error = "Scene name \"" + name + "\" is not a scene";
        return false;
    }
    const std::string* path = nullptr;
    const Json* doc = scene(name, path, error);
    if (!doc) return false;
    const Json* objects = doc->find("objects");
    if (!objects || !objects->isArray()) {
        error = *path + ": needs \"objects\": [...]";
        return false;
    }
    // Checked before the Builder starts, so a scene with an unknown top-level key makes no
    // objects.
    for (const auto& [key, value] : doc->members())
        if (key != "objects") {
            error = *path + ":" + std::to_string(value.line()) + ": unknown scene key \"" + key + "\"";
            return false;
        }
    Builder b(*this, engine);
    for (const Json& o : objects->items())
        if (!b.entry(o, nullptr, nullptr, *path, error)) return false;
    // Runs after the last entry, when the scene's objects exist and forward references can be
    // found.
    return b.setFields(error);
}

GameObject* SceneFiles::instantiate(Engine& engine, const std::string& prefabName, GameObject* parent,
                                    std::string& error) {
    // A one-key entry sends the prefab down the same path as an instance in a scene. It gives no
    // name or position, so those in the prefab file stand.
    Json desc = Json::object();
    desc.set("prefab", Json(prefabName));
    Builder b(*this, engine);
    engine.beginBatch();
    // Stands in for a file name in errors. It is static because jobs may keep its address.
    static const std::string kMadeHere = "<instantiate>";
    GameObject* root = b.object(desc, parent, nullptr, kMadeHere, error);
    bool ok = root && b.setFields(error);
    // A prefab refused half-way goes before any of its objects wakes.
    if (!ok && root) engine.discard(*root);
    engine.endBatch();
    return ok ? root : nullptr;
}

// Reads the file on each call but reuses the parsed document while the text is unchanged. The
// returned pointers hold until the same scene is parsed again with different text, which replaces
// the cached document.
const Json* SceneFiles::scene(const std::string& name, const std::string*& file, std::string& error) {
    std::string path = dir_ + "/scenes/" + name + ".json";
    JsonError je;
    std::string text;
    if (!readJsonText(path, text, je)) {
        error = fileError(path, je);
        return nullptr;
    }
    // Parsed again only when the text differs (tests write scenes as they go).
    auto it = sceneCache_.find(name);
    // The new text is parsed before the cache is touched, so a scene that fails to parse leaves
    // the earlier entry in place.
    if (it == sceneCache_.end() || it->second.text != text) {
        auto doc = parseJson(text, je);
        if (!doc) {
            error = fileError(path, je);
            return nullptr;
        }
        CachedScene c{std::move(path), std::move(text), std::make_unique<Json>(std::move(*doc))};
        if (it == sceneCache_.end()) it = sceneCache_.emplace(name, std::move(c)).first;
        else it->second = std::move(c);
    }
    file = &it->second.path;
    return it->second.doc.get();
}

// Unlike a scene, a prefab is read once and then served from the cache, so later changes to its
// file are not seen by this SceneFiles. A failed read is not cached and is tried again next time.
const Json* SceneFiles::prefab(const std::string& name, const std::string*& file, std::string& error) {
    auto it = prefabCache_.find(name);
    if (it == prefabCache_.end()) {
        // Tested only on a cache miss, which is enough: a refused name never gets into the cache.
        if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
            error = "prefab name \"" + name + "\" is not a prefab";
            return nullptr;
        }
        std::string path = dir_ + "/prefabs/" + name + ".json";
        auto doc = parseFile(path, error);
        if (!doc) return nullptr;
        it = prefabCache_.emplace(name, std::make_pair(path, std::move(doc))).first;
    }
    file = &it->second.first;
    return it->second.second.get();
}

}  // namespace tillmark

#pragma once
// The script registry: every component class lists its fields and bindable
// methods once, in a static `describe`, next to its declaration. The scene
// loader, the console and button bindings all work from that one list.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/json.hpp"

namespace tillmark {

// A field's value as the console sees it.
struct Value {
    enum class Kind { None, Bool, Int, Float, String, Vec3, Object };
    Kind kind = Kind::None;
    bool b = false;
    long long i = 0;
    double f = 0;
    std::string s;
    Vec3 v{};
    Object* object = nullptr;  // GameObject or Component

    static Value boolean(bool x) { Value r; r.kind = Kind::Bool; r.b = x; return r; }
    static Value integer(long long x) { Value r; r.kind = Kind::Int; r.i = x; return r; }
    static Value number(double x) { Value r; r.kind = Kind::Float; r.f = x; return r; }
    static Value string(std::string x) { Value r; r.kind = Kind::String; r.s = std::move(x); return r; }
    static Value vector(Vec3 x) { Value r; r.kind = Kind::Vec3; r.v = x; return r; }
    static Value ref(Object* o) { Value r; r.kind = Kind::Object; r.object = o; return r; }
    bool isNumber() const { return kind == Kind::Int || kind == Kind::Float; }
    double asDouble() const { return kind == Kind::Int ? static_cast<double>(i) : kind == Kind::Bool ? b : f; }
};

// Resolves object paths met in scene data ("/Canvas/Timer" from the scene root,
// "Wheels/FL" from the prefab instance being built).
class RefResolver {
public:
    virtual ~RefResolver() = default;
    virtual GameObject* resolve(const std::string& path, std::string& error) = 0;
};

// Maps objects of an original tree to their copies (for cloning).
using ObjectMap = std::function<Object*(Object*)>;

// References into a cloned tree follow the copy; others stay as they are.
template <class F>
void remapRefs(F&, const ObjectMap&) {}
template <class T>
void remapRefs(Handle<T>& h, const ObjectMap& map) {
    if (T* p = h.get())
        if (Object* m = map(p)) h = static_cast<T*>(m);
}
template <class T>
void remapRefs(std::vector<Handle<T>>& list, const ObjectMap& map) {
    for (auto& h : list) remapRefs(h, map);
}

struct FieldInfo {
    std::string name;
    std::string typeName;
    bool isArray = false;
    std::function<void(Component& dst, const Component& src)> copy;
    std::function<void(Component&, const ObjectMap&)> remap;
    std::function<bool(Component&, const Json&, RefResolver&, std::string&)> load;
    std::function<Value(Component&)> get;                      // scalars
    std::function<bool(Component&, const Value&, std::string&)> set;  // scalars
    std::function<std::size_t(Component&)> count;              // arrays
    std::function<Value(Component&, std::size_t)> getAt;       // arrays
};

enum class ArgKind { None, Int, Float, String };

struct MethodArg {
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0;
    std::string s;
};

// The one conversion of a bound method's argument, for scene bindings and the
// console alike: the value must fit the method's kind (a whole number in range
// for int, a finite one for float); a method without one takes none.
bool methodArg(ArgKind kind, const std::optional<Value>& v, MethodArg& out, std::string& error);

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const MethodArg&)> call;
};

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
};

// [x, y, z] and [r, g, b] / [r, g, b, a] arrays of scene and material data.
bool readVec3(const Json& j, Vec3& out);
bool readColor(const Json& j, Color& out);

// --- how each field type reads from scene data and shows in the console.
template <class F, class = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
    static constexpr const char* name = "bool";
    static bool load(bool& f, const Json& j, RefResolver&, std::string& e);
    static Value get(const bool& f) { return Value::boolean(f); }
    static bool set(bool& f, const Value& v, std::string& e);
};
template <>
struct FieldTraits<int> {
    static constexpr const char* name = "int";
    static bool load(int& f, const Json& j, RefResolver&, std::string& e);
    static Value get(const int& f) { return Value::integer(f); }
    static bool set(int& f, const Value& v, std::string& e);
};
template <>
struct FieldTraits<float> {
    static constexpr const char* name = "float";
    static bool load(float& f, const Json& j, RefResolver&, std::string& e);
    static Value get(const float& f) { return Value::number(f); }
    static bool set(float& f, const Value& v, std::string& e);
};
template <>
struct FieldTraits<double> {
    static constexpr const char* name = "double";
    static bool load(double& f, const Json& j, RefResolver&, std::string& e);
    static Value get(const double& f) { return Value::number(f); }
    static bool set(double& f, const Value& v, std::string& e);
};
template <>
struct FieldTraits<std::string> {
    static constexpr const char* name = "string";
    static bool load(std::string& f, const Json& j, RefResolver&, std::string& e);
    static Value get(const std::string& f) { return Value::string(f); }
    static bool set(std::string& f, const Value& v, std::string& e);
};
template <>
struct FieldTraits<Vec3> {
    static constexpr const char* name = "Vec3";
    static bool load(Vec3& f, const Json& j, RefResolver&, std::string& e);
    static Value get(const Vec3& f) { return Value::vector(f); }
    static bool set(Vec3& f, const Value& v, std::string& e);
};
template <>
struct FieldTraits<Vec2> {
    static constexpr const char* name = "Vec2";
    static bool load(Vec2& f, const Json& j, RefResolver&, std::string& e);
    static Value get(const Vec2& f) { return Value::vector({f.x, f.y, 0}); }
    static bool set(Vec2& f, const Value& v, std::string& e);
};
// The console shows and sets x, y and z; w keeps its value.
template <>
struct FieldTraits<Vec4> {
    static constexpr const char* name = "Vec4";
    static bool load(Vec4& f, const Json& j, RefResolver&, std::string& e);
    static Value get(const Vec4& f) { return Value::vector({f.x, f.y, f.z}); }
    static bool set(Vec4& f, const Value& v, std::string& e);
};
template <>
struct FieldTraits<Color> {
    static constexpr const char* name = "Color";
    static bool load(Color& f, const Json& j, RefResolver&, std::string& e);  // [r, g, b] or [r, g, b, a], 0..1
    static Value get(const Color& f) { return Value::vector({f.r, f.g, f.b}); }
    static bool set(Color& f, const Value& v, std::string& e);
};
template <>
struct FieldTraits<Handle<GameObject>> {
    static constexpr const char* name = "GameObject";
    static bool load(Handle<GameObject>& f, const Json& j, RefResolver& r, std::string& e);
    static Value get(const Handle<GameObject>& f) { return Value::ref(f.get()); }
    static bool set(Handle<GameObject>& f, const Value& v, std::string& e);
};

bool loadObjectRef(const Json& j, RefResolver& r, GameObject*& out, std::string& e);

// A reference to a component: the path names its object, the field's type picks
// the first component of that type there.
template <class T>
struct FieldTraits<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr const char* name = "Component";
    static bool load(Handle<T>& f, const Json& j, RefResolver& r, std::string& e) {
        GameObject* o = nullptr;
        if (!loadObjectRef(j, r, o, e)) return false;
        if (!o) {
            f = nullptr;
            return true;
        }
        T* c = o->getComponent<T>();
        if (!c) {
            e = "object " + o->path() + " has no component of the field's type";
            return false;
        }
        f = c;
        return true;
    }
    static Value get(const Handle<T>& f) { return Value::ref(f.get()); }
    static bool set(Handle<T>& f, const Value& v, std::string& e) {
        if (v.kind != Value::Kind::Object) {
            e = "expected an object";
            return false;
        }
        T* c = dynamic_cast<T*>(v.object);
        if (!c)
            if (auto* o = dynamic_cast<GameObject*>(v.object)) c = o->getComponent<T>();
        if (v.object && !c) {
            e = "object has no component of the field's type";
            return false;
        }
        f = c;
        return true;
    }
};

template <class F>
struct ArrayTraits {
    static bool load(std::vector<F>& f, const Json& j, RefResolver& r, std::string& e) {
        if (!j.isArray()) {
            e = "expected an array";
            return false;
        }
        std::vector<F> out(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!FieldTraits<F>::load(out[i], j[i], r, e)) {
                e = "[" + std::to_string(i) + "]: " + e;
                return false;
            }
        }
        f = std::move(out);
        return true;
    }
};

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class U, class F>
    ClassBuilder& field(std::string name, F U::*m) {
        FieldInfo fi;
        fi.name = std::move(name);
        fi.copy = [m](Component& dst, const Component& src) { self(dst).*m = static_cast<const T&>(src).*m; };
        fi.remap = [m](Component& c, const ObjectMap& map) { remapRefs(self(c).*m, map); };
        if constexpr (requires { typename F::value_type; } && !std::is_same_v<F, std::string>) {
            using E = typename F::value_type;
            fi.typeName = std::string(FieldTraits<E>::name) + "[]";
            fi.isArray = true;
            fi.load = [m](Component& c, const Json& j, RefResolver& r, std::string& e) {
                return ArrayTraits<E>::load(self(c).*m, j, r, e);
            };
            fi.count = [m](Component& c) { return (self(c).*m).size(); };
            fi.getAt = [m](Component& c, std::size_t i) { return FieldTraits<E>::get((self(c).*m)[i]); };
        } else {
            fi.typeName = FieldTraits<F>::name;
            fi.load = [m](Component& c, const Json& j, RefResolver& r, std::string& e) {
                return FieldTraits<F>::load(self(c).*m, j, r, e);
            };
            fi.get = [m](Component& c) { return FieldTraits<F>::get(self(c).*m); };
            fi.set = [m](Component& c, const Value& v, std::string& e) {
                return FieldTraits<F>::set(self(c).*m, v, e);
            };
        }
        info_.fields.push_back(std::move(fi));
        return *this;
    }

    template <class U>
    ClassBuilder& method(std::string name, void (U::*m)()) {
        info_.methods.push_back({std::move(name), ArgKind::None,
                                 [m](Component& c, const MethodArg&) { (self(c).*m)(); }});
        return *this;
    }
    template <class U>
    ClassBuilder& method(std::string name, void (U::*m)(int)) {
        info_.methods.push_back({std::move(name), ArgKind::Int,
                                 [m](Component& c, const MethodArg& a) { (self(c).*m)(a.i); }});
        return *this;
    }
    template <class U>
    ClassBuilder& method(std::string name, void (U::*m)(float)) {
        info_.methods.push_back({std::move(name), ArgKind::Float,
                                 [m](Component& c, const MethodArg& a) { (self(c).*m)(a.f); }});
        return *this;
    }
    template <class U>
    ClassBuilder& method(std::string name, void (U::*m)(const std::string&)) {
        info_.methods.push_back({std::move(name), ArgKind::String,
                                 [m](Component& c, const MethodArg& a) { (self(c).*m)(a.s); }});
        return *this;
    }

private:
    static T& self(Component& c) { return static_cast<T&>(c); }
    ClassInfo& info_;
};

class ScriptRegistry {
public:
    static ScriptRegistry& instance();

    // A second class under a name already taken is refused: the first stays as
    // it was and the clash is kept for `verify`, which start-up calls.
    template <class T>
    bool add(std::string name) {
        if (classes_.count(name)) {
            duplicates_.push_back(name);
            return false;
        }
        ClassInfo& info = classes_[name];
        info.name = name;
        info.create = [] { return std::unique_ptr<Component>(makeComponent<T>()); };
        info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        ClassBuilder<T> b(info);
        if constexpr (requires { T::describe(b); }) T::describe(b);
        byType_[std::type_index(typeid(T))] = name;
        return true;
    }
    const ClassInfo* find(std::string_view name) const;
    // False, naming every class name registered twice, when registration clashed.
    bool verify(std::string& error) const;
    // Registered name of a component's dynamic type ("" when unregistered).
    std::string nameOf(const Component& c) const;

private:
    // Found by a view of the name, so a lookup makes no string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, ClassInfo, NameHash, std::equal_to<>> classes_;
    std::unordered_map<std::type_index, std::string> byType_;
    std::vector<std::string> duplicates_;
};

// A button's call into a script: target object, class, method and argument.
struct MethodBinding {
    Handle<GameObject> target;
    std::string className;
    std::string methodName;
    MethodArg arg;
    // Calls the method on the first component of the class on the target.
    bool invoke() const;
};

template <>
struct FieldTraits<MethodBinding> {
    static constexpr const char* name = "binding";
    // {"target": "/Path", "method": "Class.method", "arg": 3}
    static bool load(MethodBinding& f, const Json& j, RefResolver& r, std::string& e);
    static Value get(const MethodBinding& f) { return Value::string(f.className + "." + f.methodName); }
    static bool set(MethodBinding&, const Value&, std::string& e) {
        e = "bindings are set in scene data";
        return false;
    }
};

}  // namespace tillmark

#define TILLMARK_REGISTER(T) \
    [[maybe_unused]] static const bool tillmark_registered_##T = ::tillmark::ScriptRegistry::instance().add<T>(#T)

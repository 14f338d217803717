/*
 * Converts scene JSON and console values into typed component fields, and finds script classes,
 * fields and methods by name. The load and set functions return false with a message in the error
 * string on bad input; those for scalars, vectors and colours write the field only once the whole
 * input has passed. A method binding is checked against the registry when loaded, then looked up
 * again by name at each invoke, so it holds no pointer to class data.
 */
#include "platform/engine/registry.hpp"

#include <cmath>
#include <limits>

namespace tillmark {

// A linear search where the first match wins. The pointer leads into the fields vector, so it is
// good only until that vector changes.
const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* ClassInfo::method(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

ScriptRegistry& ScriptRegistry::instance() {
    // Built on the first call, so the static registrations made by TILLMARK_REGISTER can run in
    // any order across source files.
    static ScriptRegistry r;
    return r;
}

const ClassInfo* ScriptRegistry::find(std::string_view name) const {
    auto it = classes_.find(name);
    // An unordered_map keeps its elements in place when it grows, so this pointer survives later
    // registrations.
    return it == classes_.end() ? nullptr : &it->second;
}

bool ScriptRegistry::verify(std::string& error) const {
    if (duplicates_.empty()) return true;
    error = "Script classes registered twice under one name:";
    // Each refused registration adds an entry, so a name registered three times is listed twice.
    for (const std::string& n : duplicates_) error += " " + n;
    return false;
}

std::string ScriptRegistry::nameOf(const Component& c) const {
    // typeid sees the dynamic type, and the match is exact: an unregistered subclass of a
    // registered class gives an empty name, though isInstance of the base class accepts it.
    auto it = byType_.find(std::type_index(typeid(c)));
    return it == byType_.end() ? std::string() : it->second;
}

// --- scalar traits

bool FieldTraits<bool>::load(bool& f, const Json& j, RefResolver&, std::string& e) {
    if (!j.isBool()) {
        e = "expected true or false";
        return false;
    }
    f = j.asBool();
    return true;
}

bool FieldTraits<bool>::set(bool& f, const Value& v, std::string& e) {
    // Numbers are not taken as truth values; 0 and 1 are refused.
    if (v.kind != Value::Kind::Bool) {
        e = "expected true or false";
        return false;
    }
    f = v.b;
    return true;
}

namespace {
bool toInt(double d, int& out, std::string& e) {
    // The checks must come before the cast, which is undefined for a value int cannot hold. 3.0
    // passes and 3.5 fails on floor; NaN differs even from itself and fails there too, while
    // infinity fails on the range.
    if (std::floor(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
        e = "expected a whole number in the 32-bit range";
        return false;
    }
    out = static_cast<int>(d);
    return true;
}
}  // namespace

bool FieldTraits<int>::load(int& f, const Json& j, RefResolver&, std::string& e) {
    if (!j.isNumber()) {
        e = "expected a number";
        return false;
    }
    return toInt(j.asNumber(), f, e);
}

bool FieldTraits<int>::set(int& f, const Value& v, std::string& e) {
    if (!v.isNumber()) {
        e = "expected a number";
        return false;
    }
    // A Float value is accepted when it is whole, so 3.0 sets 3.
    return toInt(v.asDouble(), f, e);
}

namespace {
// A float holds it: finite and within the float range (1e39 would become inf).
bool toFloat(double d, float& out, std::string& e) {
    // Written as a negated <= so that NaN, for which every ordered comparison is false, is refused
    // along with infinity.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
        e = "expected a finite number in the float range";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}
}  // namespace

bool FieldTraits<float>::load(float& f, const Json& j, RefResolver&, std::string& e) {
    if (!j.isNumber()) {
        e = "expected a number";
        return false;
    }
    return toFloat(j.asNumber(), f, e);
}

bool FieldTraits<float>::set(float& f, const Value& v, std::string& e) {
    if (!v.isNumber()) {
        e = "expected a number";
        return false;
    }
    return toFloat(v.asDouble(), f, e);
}

bool FieldTraits<double>::load(double& f, const Json& j, RefResolver&, std::string& e) {
    if (!j.isNumber()) {
        e = "expected a number";
        return false;
    }
    // Nothing is narrowed here, so the limits of toInt and toFloat do not apply.
    f = j.asNumber();
    return true;
}

bool FieldTraits<double>::set(double& f, const Value& v, std::string& e) {
    if (!v.isNumber()) {
        e = "expected a number";
        return false;
    }
    f = v.asDouble();
    return true;
}

bool FieldTraits<std::string>::load(std::string& f, const Json& j, RefResolver&, std::string& e) {
    if (!j.isString()) {
        e = "expected a string";
        return false;
    }
    f = j.asString();
    return true;
}

bool FieldTraits<std::string>::set(std::string& f, const Value& v, std::string& e) {
    if (v.kind != Value::Kind::String) {
        e = "expected a string";
        return false;
    }
    f = v.s;
    return true;
}

namespace {
// An array of `min` to `max` numbers into `out`; entries past the array keep
// what `out` held.
bool readFloats(const Json& j, std::size_t min, std::size_t max, float* out) {
    // The size test comes first because it keeps out[i] inside the caller's array, which holds max
    // entries.
    if (!j.isArray() || j.size() < min || j.size() > max) return false;
    std::string unused;
    // A bad third entry leaves the first two already written, so callers read into a local array
    // and copy it out only on success.
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!j[i].isNumber() || !toFloat(j[i].asNumber(), out[i], unused)) return false;
    return true;
}
}  // namespace

bool readVec3(const Json& j, Vec3& out) {
    float v[3];
    if (!readFloats(j, 3, 3, v)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool readColor(const Json& j, Color& out) {
    // Alpha starts at 1, so a three-number colour is opaque: [0.2, 0.4, 0.6] gives a = 1.
    float c[4] = {1, 1, 1, 1};
    if (!readFloats(j, 3, 4, c)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool FieldTraits<Vec2>::load(Vec2& f, const Json& j, RefResolver&, std::string& e) {
    float v[2];
    if (!readFloats(j, 2, 2, v)) {
        e = "expected [x, y]";
        return false;
    }
    f = {v[0], v[1]};
    return true;
}

bool FieldTraits<Vec2>::set(Vec2& f, const Value& v, std::string& e) {
    if (v.kind != Value::Kind::Vec3) {
        e = "expected a vector";
        return false;
    }
    // Console vectors have three parts; z is dropped.
    f = {v.v.x, v.v.y};
    return true;
}

bool FieldTraits<Vec4>::load(Vec4& f, const Json& j, RefResolver&, std::string& e) {
    float v[4];
    if (!readFloats(j, 4, 4, v)) {
        e = "expected [x, y, z, w]";
        return false;
    }
    f = {v[0], v[1], v[2], v[3]};
    return true;
}

bool FieldTraits<Vec4>::set(Vec4& f, const Value& v, std::string& e) {
    if (v.kind != Value::Kind::Vec3) {
        e = "expected a vector";
        return false;
    }
    f = {v.v.x, v.v.y, v.v.z, f.w};
    return true;
}

bool FieldTraits<Vec3>::load(Vec3& f, const Json& j, RefResolver&, std::string& e) {
    if (!readVec3(j, f)) {
        e = "expected [x, y, z]";
        return false;
    }
    return true;
}

bool FieldTraits<Vec3>::set(Vec3& f, const Value& v, std::string& e) {
    if (v.kind != Value::Kind::Vec3) {
        e = "expected a vector";
        return false;
    }
    f = v.v;
    return true;
}

bool FieldTraits<Color>::load(Color& f, const Json& j, RefResolver&, std::string& e) {
    if (!readColor(j, f)) {
        e = "expected [r, g, b] or [r, g, b, a], channels from 0 to 1";
        return false;
    }
    return true;
}

bool FieldTraits<Color>::set(Color& f, const Value& v, std::string& e) {
    if (v.kind != Value::Kind::Vec3) {
        e = "expected a colour";
        return false;
    }
    // get shows only r, g and b, so alpha keeps its value: setting (1, 0, 0) on a colour with a =
    // 0.5 leaves 0.5.
    f = {v.v.x, v.v.y, v.v.z, f.a};
    return true;
}

// Success with a null out means the data said null on purpose. A path that resolves to nothing
// returns false, with the resolver's message in e.
bool loadObjectRef(const Json& j, RefResolver& r, GameObject*& out, std::string& e) {
    if (j.isNull()) {
        out = nullptr;
        return true;
    }
    if (!j.isString()) {
        e = "expected an object path or null";
        return false;
    }
    out = r.resolve(j.asString(), e);
    return out != nullptr;
}

bool FieldTraits<Handle<GameObject>>::load(Handle<GameObject>& f, const Json& j, RefResolver& r, std::string& e) {
    GameObject* o = nullptr;
    if (!loadObjectRef(j, r, o, e)) return false;
    f = o;
    return true;
}

bool FieldTraits<Handle<GameObject>>::set(Handle<GameObject>& f, const Value& v, std::string& e) {
    if (v.kind != Value::Kind::Object) {
        e = "expected an object";
        return false;
    }
    // A component stands for the object it sits on. A null reference fails both casts and so
    // empties the handle.
    auto* o = dynamic_cast<GameObject*>(v.object);
    if (!o)
        if (auto* c = dynamic_cast<Component*>(v.object)) o = &c->gameObject();
    f = o;
    return true;
}

// --- bindings

bool FieldTraits<MethodBinding>::load(MethodBinding& f, const Json& j, RefResolver& r, std::string& e) {
    const Json* target = j.find("target");
    const Json* method = j.find("method");
    if (!j.isObject() || !target || !method || !method->isString()) {
        e = "a binding needs \"target\" and \"method\": \"Class.method\"";
        return false;
    }
    GameObject* o = nullptr;
    if (!loadObjectRef(*target, r, o, e)) return false;
    const std::string& full = method->asString();
    // The split is at the first dot: "Timer.stop" gives class "Timer" and method "stop", while any
    // later dot stays in the method name.
    std::size_t dot = full.find('.');
    if (dot == std::string::npos) {
        e = "method \"" + full + "\" must be written Class.method";
        return false;
    }
    // The names are stored before they are looked up, so after a false return the binding may be
    // partly changed and should not be used.
    f.className = full.substr(0, dot);
    f.methodName = full.substr(dot + 1);
    const ClassInfo* ci = ScriptRegistry::instance().find(f.className);
    if (!ci) {
        e = "unknown script " + f.className;
        return false;
    }
    const MethodInfo* mi = ci->method(f.methodName);
    if (!mi) {
        e = "unknown method " + full;
        return false;
    }
    // A null target is accepted here; invoke then returns false.
    f.target = o;
    std::optional<Value> arg;
    if (const Json* a = j.find("arg")) {
        // JSON numbers arrive as Float values, even 3; methodArg decides by the method's kind
        // whether that fits, so 3 suits an int method and 3.5 does not. A null "arg" is refused,
        // so leave the key out for a method that takes nothing.
        if (a->isNumber()) arg = Value::number(a->asNumber());
        else if (a->isString()) arg = Value::string(a->asString());
        else {
            e = "method " + full + ": an argument is a number or a string";
            return false;
        }
    }
    if (!methodArg(mi->arg, arg, f.arg, e)) {
        // methodArg's messages are sentence endings, so the result reads like "method Timer.stop
        // takes no argument".
        e = "method " + full + " " + e;
        return false;
    }
    return true;
}

bool methodArg(ArgKind kind, const std::optional<Value>& v, MethodArg& out, std::string& e) {
    // Reset first, so members that the kind does not use hold their defaults, and nothing is left
    // from an earlier argument.
    out = {};
    out.kind = kind;
    switch (kind) {
        case ArgKind::None:
            if (v) e = "takes no argument";
            // Succeeds only when no value was given; an extra argument is an error, not ignored.
            return !v;
        case ArgKind::Int:
            if (!v || !v->isNumber() || !toInt(v->asDouble(), out.i, e)) {
                // Replaces toInt's own message with wording that fits after the method's name.
                e = "takes a whole-number argument in the 32-bit range";
                return false;
            }
            return true;
        case ArgKind::Float:
            // isfinite refuses NaN and infinity; the second test refuses finite doubles such as
            // 1e39 that a float cannot hold.
            if (!v || !v->isNumber() || !std::isfinite(v->asDouble()) ||
                std::fabs(v->asDouble()) > std::numeric_limits<float>::max()) {
                e = "takes a finite number argument";
                return false;
            }
            out.f = static_cast<float>(v->asDouble());
            return true;
        case ArgKind::String:
            if (!v || v->kind != Value::Kind::String) {
                e = "takes a string argument";
                return false;
            }
            out.s = v->s;
            return true;
    }
    // Each listed kind returns above, so this is reached only by a value outside the enumerators.
    return false;
}

bool MethodBinding::invoke() const {
    // The handle checks the generation, so a target destroyed since loading gives null and the
    // call is skipped.
    GameObject* o = target.get();
    if (!o) return false;
    // Whether the target carries such a component is tested here, not at load, so components may
    // be added in between. A false return means no method ran.
    const ClassInfo* ci = ScriptRegistry::instance().find(className);
    const MethodInfo* mi = ci ? ci->method(methodName) : nullptr;
    if (!mi) return false;
    for (auto& c : o->components())
        if (ci->isInstance(*c)) {
            // isInstance also accepts subclasses, so the first match may be a derived script.
            // Returning straight after the call matters: the method may change the object's
            // components, and the loop must not go on over a changed list.
            mi->call(*c, arg);
            return true;
        }
    return false;
}

}  // namespace tillmark

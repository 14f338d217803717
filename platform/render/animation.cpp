/*
 * Plays keyframe clips on the object that carries them and lets named parameters steer them. Each
 * frame stepMotion first has the enabled animators turn their parameters into play calls and
 * speeds, then has the enabled animations move their playing states on and write the sampled pose
 * to the transform. Clips and states are parallel lists matched by index, so makeStates has to run
 * before a state is used. The loaders at the end check scene data, including the key order that
 * sampling depends on.
 */
#include "platform/render/animation.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"

namespace tillmark {

// A length of zero or less gives 0 at once, which also keeps the divisor of fmod away from zero.
// Ping-pong folds a cycle of twice the length: with length 4, time 5 gives 8 - 5 = 3, and time -1
// becomes 7 and then 1.
float AnimationClip::localTime(float t) const {
    if (length <= 0) return 0;
    switch (wrap) {
        case Wrap::Once: return std::clamp(t, 0.0f, length);
        case Wrap::Loop: {
            float r = std::fmod(t, length);
            // fmod keeps the sign of the time, and playing backwards takes it below zero: with
            // length 4, time -1 leaves -1, which becomes 3.
            return r < 0 ? r + length : r;
        }
        case Wrap::PingPong: {
            float r = std::fmod(t, 2 * length);
            if (r < 0) r += 2 * length;
            return r <= length ? r : 2 * length - r;
        }
    }
    return 0;
}

// Relies on keys in time order, as loadKeys enforces. Two keys at the same time make a jump: at
// that instant the earlier value still holds, and just after it the later one applies. No keys
// give a zero vector.
Vec3 sampleKeys(const std::vector<AnimationKey>& keys, float t) {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const AnimationKey& a = keys[i - 1];
        const AnimationKey& b = keys[i];
        if (t <= b.time) {
            float span = b.time - a.time;
            return span > 0 ? Vec3::lerp(a.value, b.value, (t - a.time) / span) : b.value;
        }
    }
    return keys.back().value;
}

// A rebuild happens when the number of clips has changed. It resets speed, time and playing for
// every state and invalidates pointers handed out earlier.
void Animation::makeStates() {
    if (states_.size() == clips.size()) return;
    states_.clear();
    for (const AnimationClip& c : clips) states_.push_back({c.name, 1, 0, false});
}

// The pointer leads into states_, so it must not be kept across a rebuild. With duplicate names
// the first clip wins.
AnimationState* Animation::operator[](const std::string& name) {
    makeStates();
    for (AnimationState& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animation::play() {
    if (clips.empty()) return false;
    return play(clip.empty() ? clips.front().name : clip);
}

bool Animation::play(const std::string& name) {
    AnimationState* s = (*this)[name];
    if (!s) return false;
    // One clip plays at a time; the others stop and rewind.
    for (AnimationState& other : states_)
        if (&other != s && other.playing) {
            other.playing = false;
            other.time = 0;
        }
    // The time is left alone, so a clip resumes where it stood. A once clip resting at its end can
    // therefore run back from there when its speed turns negative.
    s->playing = true;
    return true;
}

void Animation::stop() {
    for (AnimationState& s : states_) {
        s.playing = false;
        s.time = 0;
    }
}

bool Animation::isPlaying() const {
    for (const AnimationState& s : states_)
        if (s.playing) return true;
    return false;
}

// Being const, this does not build the states; before they exist the answer is false.
bool Animation::isPlaying(const std::string& name) const {
    for (const AnimationState& s : states_)
        if (s.name == name) return s.playing;
    return false;
}

void Animation::advance(double dt) {
    makeStates();
    for (std::size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = states_[i];
        if (!s.playing) continue;
        const AnimationClip& c = clips[i];
        // Looping times are not folded here; localTime does that for sampling while s.time keeps
        // running.
        s.time += static_cast<float>(dt) * s.speed;
        // A clip played once stops at whichever end it runs to.
        bool ended = false;
        if (c.wrap == AnimationClip::Wrap::Once) {
            // The direction decides which end counts. At length 4 and speed -1, a clip at time 4
            // runs down to 0 and ends there; at speed 1 it ends on reaching 4. The clamp below
            // makes the last pose the exact end pose, since the clip is still sampled in the frame
            // it ends.
            ended = s.speed >= 0 ? s.time >= c.length : s.time <= 0;
            s.time = std::clamp(s.time, 0.0f, c.length);
        }
        float t = c.localTime(s.time);
        Transform& tr = transform();
        // An empty channel must be skipped, not sampled: sampleKeys would return zeros, moving the
        // object to its parent's origin or shrinking it to nothing.
        if (!c.position.empty()) tr.setLocalPosition(sampleKeys(c.position, t));
        if (!c.rotation.empty()) tr.setLocalEulerAngles(sampleKeys(c.rotation, t));
        if (!c.scale.empty()) tr.setLocalScale(sampleKeys(c.scale, t));
        if (ended) s.playing = false;
    }
}

// Also null when the default clip is named but no clip has that name.
AnimationState* Animation::defaultState() {
    if (clips.empty()) return nullptr;
    return (*this)[clip.empty() ? clips.front().name : clip];
}

void Animation::awake() { makeStates(); }

void Animation::onEnable() {
    joinRunList(gameObject().engine());
    if (playAutomatically) play();
}

void Animation::onDisable() { leaveRunList(); }

void Animation::describe(ClassBuilder<Animation>& c) {
    c.field("clips", &Animation::clips).field("clip", &Animation::clip);
    c.field("playAutomatically", &Animation::playAutomatically);
}

// A parameter that was never set reads as 0, and the lookup does not create it. The other getters
// work the same way.
float Animator::getFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

int Animator::getInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

bool Animator::getBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

// When both parameters are set, the speed block runs last, so a value other than 0 brings the
// default clip back over the one the state picked.
void Animator::apply() {
    Animation* anim = animation_.get();
    if (!anim) {
        // The lookup repeats each frame until an animation is found, then the handle is reused.
        animation_ = anim = gameObject().getComponent<Animation>();
        if (!anim) return;
    }
    if (!stateParameter.empty()) {
        int i = getInteger(stateParameter);
        // An index outside stateClips changes nothing, so the current clip carries on.
        if (i >= 0 && i < static_cast<int>(stateClips.size())) {
            const std::string& name = stateClips[static_cast<std::size_t>(i)];
            if (!anim->isPlaying(name)) anim->play(name);
            // Written every frame, so a change to the animator's speed reaches a clip that is
            // already playing.
            if (AnimationState* s = (*anim)[name]) s->speed = speed;
        }
    }
    if (!speedParameter.empty()) {
        float v = getFloat(speedParameter);
        AnimationState* s = anim->defaultState();
        // At 0 the state is not touched: a running clip keeps its last speed.
        if (!s || v == 0) return;
        // Set again whenever it changes, so a clip at its end plays back from there.
        if (s->speed != speed * v || !s->playing) {
            s->speed = speed * v;
            anim->play(s->name);
        }
    }
}

void Animator::onEnable() { joinRunList(gameObject().engine()); }

void Animator::onDisable() { leaveRunList(); }

void Animator::describe(ClassBuilder<Animator>& c) {
    c.field("speed", &Animator::speed).field("stateParameter", &Animator::stateParameter);
    c.field("stateClips", &Animator::stateClips).field("speedParameter", &Animator::speedParameter);
}

// Animators go first so that a clip they start or turn round already moves in the same frame.
void stepMotion(Engine& engine, double dt) {
    RunList<Animator>::of(engine).forEach([](Animator& a) { a.apply(); });
    RunList<Animation>::of(engine).forEach([dt](Animation& a) { a.advance(dt); });
}

namespace {
// A missing channel is valid and leaves the list empty. On an error the list may be partly filled,
// so the caller has to discard it.
bool loadKeys(const Json* j, std::vector<AnimationKey>& out, std::string& e) {
    if (!j) return true;
    if (!j->isArray()) {
        e = "a channel is a list of [t, x, y, z]";
        return false;
    }
    float last = -1e30f;
    for (const Json& k : j->items()) {
        if (!k.isArray() || k.size() != 4 || !k[0].isNumber() || !k[1].isNumber() || !k[2].isNumber() ||
            !k[3].isNumber()) {
            e = "a key is [t, x, y, z]";
            return false;
        }
        float t = static_cast<float>(k[0].asNumber());
        // Equal times pass, which is how a clip can hold a sudden jump.
        if (t < last) {
            e = "keys must be in time order";
            return false;
        }
        last = t;
        out.push_back({t, {static_cast<float>(k[1].asNumber()), static_cast<float>(k[2].asNumber()),
                           static_cast<float>(k[3].asNumber())}});
    }
    return true;
}
}  // namespace

bool FieldTraits<AnimationClip>::load(AnimationClip& f, const Json& j, RefResolver&, std::string& e) {
    const Json* name = j.find("name");
    const Json* length = j.find("length");
    if (!j.isObject() || !name || !name->isString() || !length || !length->isNumber() || length->asNumber() < 0) {
        e = "a clip needs a \"name\" and a \"length\" in seconds";
        return false;
    }
    // Filled on the side and moved into f at the end, so a failed load leaves f as it was. Without
    // "wrap" the clip loops.
    AnimationClip c;
    c.name = name->asString();
    c.length = static_cast<float>(length->asNumber());
    if (const Json* w = j.find("wrap")) {
        std::string s = w->isString() ? w->asString() : "";
        if (s == "loop") c.wrap = AnimationClip::Wrap::Loop;
        else if (s == "once") c.wrap = AnimationClip::Wrap::Once;
        else if (s == "pingpong") c.wrap = AnimationClip::Wrap::PingPong;
        else {
            e = "\"wrap\" is \"loop\", \"once\" or \"pingpong\"";
            return false;
        }
    }
    if (!loadKeys(j.find("position"), c.position, e) || !loadKeys(j.find("rotation"), c.rotation, e) ||
        !loadKeys(j.find("scale"), c.scale, e))
        return false;
    f = std::move(c);
    return true;
}

TILLMARK_REGISTER(Animation);
TILLMARK_REGISTER(Animator);

}  // namespace tillmark

#pragma once
// Animation clips that move the object they play on, the animation component
// that plays them, and the animator's parameters. Clips are scene data:
//   { "name": "Race_Animation_03", "length": 4, "wrap": "loop" | "once" | "pingpong",
//     "position": [[t, x, y, z], ...], "rotation": [[t, x, y, z], ...] (Euler degrees),
//     "scale": [[t, x, y, z], ...] }
// Each channel is optional; keys are in time order. Time runs on scaled time.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/run_list.hpp"

namespace tillmark {

struct AnimationKey {
    float time = 0;
    Vec3 value{};
};

struct AnimationClip {
    enum class Wrap { Once, Loop, PingPong };
    std::string name;
    float length = 1;
    Wrap wrap = Wrap::Loop;
    std::vector<AnimationKey> position, rotation, scale;
    // Local time for a playing time under the clip's wrap mode.
    float localTime(float playTime) const;
};

// Linear between keys, held before the first and after the last.
Vec3 sampleKeys(const std::vector<AnimationKey>& keys, float t);

struct AnimationState {
    std::string name;
    float speed = 1;
    float time = 0;
    bool playing = false;
};

class Animation : public Component, public RunListed<Animation> {
public:
    std::vector<AnimationClip> clips;
    std::string clip;  // the default clip; the first one when empty
    bool playAutomatically = true;

    // The state of a clip by name, or null.
    AnimationState* operator[](const std::string& name);
    // Plays the default clip; a clip already playing goes on without restarting.
    bool play();
    bool play(const std::string& name);
    void stop();
    bool isPlaying() const;
    bool isPlaying(const std::string& name) const;
    // Moves time on by dt seconds and poses the object.
    void advance(double dt);

    // The default clip's state (the first clip's when none is named), or null.
    AnimationState* defaultState();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    static void describe(ClassBuilder<Animation>& c);

private:
    void makeStates();
    std::vector<AnimationState> states_;
};

// Parameters by name, as the scene's state machine reads them. An int
// parameter can pick the clip of the animation on the same object: with
// `stateParameter` set, value i plays `stateClips[i]` at the animator's speed.
// A float parameter can drive the default clip: with `speedParameter` set, a
// value v other than 0 plays it at v times the animator's speed (-1 backwards).
class Animator : public Component, public RunListed<Animator> {
public:
    float speed = 1;
    std::string stateParameter;
    std::vector<std::string> stateClips;
    std::string speedParameter;

    void setFloat(const std::string& name, float v) { floats_[name] = v; }
    float getFloat(const std::string& name) const;
    void setInteger(const std::string& name, int v) { ints_[name] = v; }
    int getInteger(const std::string& name) const;
    void setBool(const std::string& name, bool v) { bools_[name] = v; }
    bool getBool(const std::string& name) const;
    void setTrigger(const std::string& name) { bools_["trigger:" + name] = true; }
    void resetTrigger(const std::string& name) { bools_.erase("trigger:" + name); }
    bool getTrigger(const std::string& name) const { return getBool("trigger:" + name); }
    // Called every frame: follows the state and speed parameters.
    void apply();
    void onEnable() override;
    void onDisable() override;
    static void describe(ClassBuilder<Animator>& c);

private:
    Handle<Animation> animation_;  // the one on this object, found once
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::map<std::string, bool> bools_;
};

template <>
struct FieldTraits<AnimationClip> {
    static constexpr const char* name = "AnimationClip";
    static bool load(AnimationClip& f, const Json& j, RefResolver&, std::string& e);
    static Value get(const AnimationClip& f) { return Value::string(f.name); }
    static bool set(AnimationClip&, const Value&, std::string& e) {
        e = "clips are set in scene data";
        return false;
    }
};

// Once a frame, before the scripts' update: the enabled animators follow their
// parameters, then the enabled animations move on by `dt`. Only the parts that
// are enabled are visited, however many objects the scene holds.
void stepMotion(Engine& engine, double dt);

}  // namespace tillmark

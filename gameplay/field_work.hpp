#pragma once
// Field work: the tool counters that consume the field's trigger cells and
// publish the cells done in "fasalkatti", the field dust, the thresher that
// fills the trolley, the grain stream, the checkpoint completion, the stage
// pictures and the ground marks.
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/particles.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

// What every counter shares: its own count, published as the field's progress.
class CellCounter : public Script {
public:
    float count = 0;
    void start() override { count = 0; }

protected:
    void publish() const;
};

// Counters that cut the cell away: "CubeCollider" and "fasal" cells.
class CutCounter : public CellCounter {
public:
    void onTriggerEnter(Collider& other) override;
};

class BladeColliderScript : public CutCounter {
public:
    static void describe(ClassBuilder<BladeColliderScript>& c);
};

class fasalColliderScript : public CutCounter {
public:
    static void describe(ClassBuilder<fasalColliderScript>& c);
};

// Ploughs "plough" cells away and shows the percent.
class hallcolliderscript : public CellCounter {
public:
    Handle<Text> tt;
    void onTriggerEnter(Collider& other) override;
    void update() override;
    static void describe(ClassBuilder<hallcolliderscript>& c);
};

// Sows a seedling on each "plough" cell and switches the cell off.
class seedplant : public CellCounter {
public:
    Handle<GameObject> myPLANT;
    void onTriggerEnter(Collider& other) override;
    static void describe(ClassBuilder<seedplant>& c);
};

// Sprays each "plough" cell once (switching it off) and shows the percent.
class sprayColliderScript : public CellCounter {
public:
    Handle<Text> tt;
    void onTriggerEnter(Collider& other) override;
    void update() override;
    static void describe(ClassBuilder<sprayColliderScript>& c);
};

// Dust over the field while it is worked.
class KhetCollisionScript : public Script {
public:
    static constexpr std::size_t kEmitters = 13;
    std::vector<Handle<ParticleSystem>> p;
    void start() override;
    void onTriggerEnter(Collider& other) override;
    void update() override;
    static void describe(ClassBuilder<KhetCollisionScript>& c);

private:
    void emit(bool on);
};

// The thresher: fills the trolley 1.5 a frame once the vehicle arrives, and
// requests completion 1 s after it is full.
class DaanyCollider : public Script {
public:
    static constexpr float kFillPerFrame = 1.5f;
    Handle<ParticleSystem> p;
    float timecheck = 0;
    Handle<GameObject> playertractor;
    Handle<GameObject> tractorwithtrolley;
    Handle<GameObject> blackonn;
    Handle<GameObject> slidd;
    Handle<Text> danye;
    bool onett = true;
    bool onettvv = false;

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void update() override;
    void completeGO();
    static void describe(ClassBuilder<DaanyCollider>& c);
};

// A grain stream whose particles fill the trolley they hit.
class Particlecollision : public Script {
public:
    Handle<GameObject> daany;
    void start() override;
    void onParticleCollision(GameObject& other) override;
    void stoped();
    void release();
    static void describe(ClassBuilder<Particlecollision>& c);
};

// Completes the level at a checkpoint, once.
class TractorColliderwithHall : public Script {
public:
    bool onetime = true;
    void onTriggerEnter(Collider& other) override;
    static void describe(ClassBuilder<TractorColliderwithHall>& c);
};

// Pictures of the field before and after, following the mission stage.
class Beforeaftercheck : public Script {
public:
    Handle<GameObject> beforec;
    Handle<GameObject> afterc;
    Handle<GameObject> firstc;
    void start() override;
    void update() override;
    static void describe(ClassBuilder<Beforeaftercheck>& c);
};

// Darkens the ground texture under the object: the marks a tool leaves.
class Hall : public Script {
public:
    int mipmapCount = 0;
    RaycastHit hit;  // this frame's ray hit (runtime only, not scene data)
    void update() override;
    static void describe(ClassBuilder<Hall>& c);
};

}  // namespace tillmark

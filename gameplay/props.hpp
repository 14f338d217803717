#pragma once
// Ambient actors and props: walkers and animals, the ball and its spawner, the
// gate barrier, the level hazard, self-removing objects, the classic level goal.
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class Animator;
class CharacterController;

// A walker that goes where it faces and turns on its own clock; an object
// tagged "player" that touches it makes it flinch ("chara" = 1) and slow down.
class WanderingCharacter : public Script {
public:
    Handle<Animator> chara;
    float runSpeed = 10;
    float verticalVel = 0;
    Handle<CharacterController> controller;
    float yRotation = 5;

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& c) override;
    void onControllerColliderHit(const ControllerColliderHit& hit) override;

    virtual void movebacha1() = 0;
    virtual void movebacha2() = 0;
    virtual void movebacha3() = 0;

protected:
    virtual double firstTurnDelay() const = 0;
    void faceHeading();
    void setChara(int v);
    void touchedBy(const GameObject& other);
    template <class T>
    static void describeShared(ClassBuilder<T>& c);
};

// Walks a wide circle: 15 degrees more every 2 s.
class CharacterMove : public WanderingCharacter {
public:
    void movebacha1() override;
    void movebacha2() override;
    void movebacha3() override;
    static void describe(ClassBuilder<CharacterMove>& c);

protected:
    double firstTurnDelay() const override { return 2.0; }
};

// Walks to and fro between two opposite headings, turning every 4 s.
class CharacterMove1 : public WanderingCharacter {
public:
    void movebacha1() override;
    void movebacha2() override;
    void movebacha3() override;
    static void describe(ClassBuilder<CharacterMove1>& c);

protected:
    double firstTurnDelay() const override { return 0.0; }
};

class babyrun : public Script {
public:
    std::vector<Handle<GameObject>> points;
    int currPt = 0;
    float speed = 10;
    void update() override;
    void onCollisionEnter(const Collision& c) override;
    static void describe(ClassBuilder<babyrun>& c);
};

// A ball that rolls at the player until it first comes within 25 m.
class footballlookat : public Script {
public:
    Handle<GameObject> foot;
    bool onetime = false;
    void update() override;
    static void describe(ClassBuilder<footballlookat>& c);
};

// Adds a ball 5 s after the start and every 35 s after that.
class footballlokat : public Script {
public:
    Handle<GameObject> footballs;
    Handle<GameObject> pointtoin;
    void start() override;
    void callfootball();
    static void describe(ClassBuilder<footballlokat>& c);
};

class barrierscript : public Script {
public:
    void UPmovesENTER();
    void downmovesEXIT();
    static void describe(ClassBuilder<barrierscript>& c);
};

// Opens the barrier while the player's vehicle stands in its volume.
class barriermover : public Script {
public:
    Handle<GameObject> movercheck;
    bool onetime = false;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    static void describe(ClassBuilder<barriermover>& c);
};

// The hazard is shown in every level but the first.
class landmineactivittt : public Script {
public:
    Handle<GameObject> landminn;
    void update() override;
    static void describe(ClassBuilder<landmineactivittt>& c);
};

class Destruct : public Script {
public:
    void DestroyCurrentPanel();
    static void describe(ClassBuilder<Destruct>& c);
};

class destroyingscriptt : public Script {
public:
    void onTriggerEnter(Collider& other) override;
    static void describe(ClassBuilder<destroyingscriptt>&) {}
};

// The classic scenes' level goal.
class LightWithTractor : public Script {
public:
    Handle<GameObject> success;
    bool onetime = true;
    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onClick();
    static void describe(ClassBuilder<LightWithTractor>& c);
};

}  // namespace tillmark

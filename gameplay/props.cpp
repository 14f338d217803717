/*
 * Runs the small moving things of a scene and the goal of a classic level, mostly in answer to
 * engine callbacks and object tags. Walkers go forward every frame in update, while delayed calls
 * that schedule one another change the heading they keep in yRotation. The barrier is split in
 * two: the trigger keeps the onetime latch and calls the animated object. Reaching the level goal
 * nearly stops time and saves progress to Prefs, and the click handler must restore the time scale
 * before the menu loads.
 */
#include "gameplay/props.hpp"

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/engine/contacts.hpp"
#include "platform/physics/physics.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/animation.hpp"
#include "platform/services/random.hpp"

namespace tillmark {

namespace {
constexpr float kTouchedSpeed = 5;
constexpr float kTreeTurnDegrees = 2;
constexpr float kChaseStopDistance = 25;
constexpr float kChaseStep = 2;  // metres a frame, whatever the frame time
constexpr double kFirstBall = 5, kNextBall = 35;
constexpr double kGoalTimeScale = 0.0001;
}  // namespace

// --- walkers

void WanderingCharacter::start() {
    controller = gameObject().getComponent<CharacterController>();
    setChara(0);
    invokeAfter(firstTurnDelay(), &WanderingCharacter::movebacha1);
}

void WanderingCharacter::update() {
    const float dt = static_cast<float>(Time::deltaTime());
    Vec3 motion = (transform().forward() * runSpeed + Vec3{0, verticalVel, 0}) * dt;
    if (CharacterController* cc = controller.get()) {
        cc->move(motion);
        if (cc->isGrounded()) verticalVel = 0;
    } else {
        transform().translate(motion, true);
    }
}

void WanderingCharacter::setChara(int v) {
    if (Animator* a = chara.get()) a->setInteger("chara", v);
}

void WanderingCharacter::touchedBy(const GameObject& other) {
    if (!other.compareTag("player")) return;
    setChara(1);
    // Nothing in the turns resets this speed, although movebacha3 puts the animation value back to
    // 0.
    runSpeed = kTouchedSpeed;
}

void WanderingCharacter::onTriggerEnter(Collider& other) { touchedBy(other.gameObject()); }
void WanderingCharacter::onCollisionEnter(const Collision& c) {
    if (c.gameObject) touchedBy(*c.gameObject);
}

void WanderingCharacter::onControllerColliderHit(const ControllerColliderHit& hit) {
    if (!hit.gameObject) return;
    touchedBy(*hit.gameObject);
    if (hit.gameObject->compareTag("tree") || hit.gameObject->compareTag("pumpkin")) {
        Vec3 e = transform().localEulerAngles();
        // Each hit adds 2 degrees, so 30 hits against a tree turn the walker by 60. The turn goes
        // to the transform and not to yRotation, so the next faceHeading overwrites it.
        transform().setLocalEulerAngles({e.x, e.y + kTreeTurnDegrees, e.z});
    }
}

void WanderingCharacter::faceHeading() {
    Vec3 e = transform().localEulerAngles();
    transform().setLocalEulerAngles({e.x, yRotation, e.z});
}

template <class T>
void WanderingCharacter::describeShared(ClassBuilder<T>& c) {
    c.field("chara", &WanderingCharacter::chara)
        .field("runSpeed", &WanderingCharacter::runSpeed)
        .field("verticalVel", &WanderingCharacter::verticalVel)
        .field("controller", &WanderingCharacter::controller)
        .field("yRotation", &WanderingCharacter::yRotation);
    c.method("movebacha1", &T::movebacha1).method("movebacha2", &T::movebacha2).method("movebacha3", &T::movebacha3);
}

// Each turn applies the yaw left by the one before and stores the next: from 0 the walker faces 0,
// 15, 30 at 2 s intervals, and a full circle takes 24 turns or 48 s.
void CharacterMove::movebacha1() {
    faceHeading();
    yRotation += 15;
    invokeAfter(2, &CharacterMove::movebacha2);
}

void CharacterMove::movebacha2() {
    faceHeading();
    yRotation += 15;
    invokeAfter(2, &CharacterMove::movebacha3);
}

void CharacterMove::movebacha3() {
    faceHeading();
    yRotation += 15;
    // The animation is reset once in the 6 s round, so a single touch shows for 6 s at most.
    setChara(0);
    invokeAfter(2, &CharacterMove::movebacha1);
}

void CharacterMove::describe(ClassBuilder<CharacterMove>& c) { describeShared(c); }

void CharacterMove1::movebacha1() {
    // Only stores the heading. From 0 it becomes 90; movebacha2 then faces 90 and stores 270,
    // movebacha3 faces 270 and stores 450, which is 90 again, so the walker paces to and fro.
    yRotation += 90;
    invokeAfter(4, &CharacterMove1::movebacha2);
}

void CharacterMove1::movebacha2() {
    faceHeading();
    yRotation += 180;
    invokeAfter(4, &CharacterMove1::movebacha3);
}

void CharacterMove1::movebacha3() {
    faceHeading();
    yRotation += 180;
    setChara(0);
    // Going back to movebacha2 leaves the extra 90 degrees out of the round; through movebacha1
    // the line of walk would shift each time.
    invokeAfter(4, &CharacterMove1::movebacha2);
}

void CharacterMove1::describe(ClassBuilder<CharacterMove1>& c) { describeShared(c); }

// --- babyrun

void babyrun::update() {
    // An index outside the list leaves the object standing, which also covers an index drawn on
    // collision for a list too short to hold it.
    if (currPt < 0 || static_cast<std::size_t>(currPt) >= points.size()) return;
    GameObject* goal = points[static_cast<std::size_t>(currPt)].get();
    if (!goal) return;
    transform().setPosition(moveTowards(transform().position(), goal->transform().position(),
                                        speed * static_cast<float>(Time::deltaTime())));
}

void babyrun::onCollisionEnter(const Collision& c) {
    if (c.gameObject && c.gameObject->compareTag("player")) currPt = Random::range(1, 3);
}

void babyrun::describe(ClassBuilder<babyrun>& c) {
    c.field("points", &babyrun::points).field("currPt", &babyrun::currPt).field("speed", &babyrun::speed);
}

// --- the ball

void footballlookat::update() {
    GameObject* player = foot.get();
    if (!player) {
        foot = findWithTag("Player");
        return;
    }
    // Once the ball is within 25 m the latch keeps the chase over, even if the player drives off.
    // A player standing 100 m away is approached in 38 steps of 2 m, which leave 24 m.
    if (onetime) return;
    Vec3 own = transform().position(), target = player->transform().position();
    if (Vec3::distance(own, target) > kChaseStopDistance)
        transform().setPosition(moveTowards(own, target, kChaseStep));
    else
        onetime = true;
}

void footballlookat::describe(ClassBuilder<footballlookat>& c) {
    c.field("foot", &footballlookat::foot).field("onetime", &footballlookat::onetime);
}

void footballlokat::start() { invokeAfter(kFirstBall, &footballlokat::callfootball); }

void footballlokat::callfootball() {
    GameObject* ball = footballs.get();
    GameObject* at = pointtoin.get();
    if (ball && at) instantiate(*ball, at->transform().position(), at->transform().rotation());
    // Rescheduled even when nothing was spawned, so a missing ball or point does not end the
    // series; balls fall due at 5, 40 and 75 s.
    invokeAfter(kNextBall, &footballlokat::callfootball);
}

void footballlokat::describe(ClassBuilder<footballlokat>& c) {
    c.field("footballs", &footballlokat::footballs).field("pointtoin", &footballlokat::pointtoin);
    c.method("callfootball", &footballlokat::callfootball);
}

// --- barrier

void barrierscript::UPmovesENTER() {
    if (auto* a = gameObject().getComponent<Animator>()) a->setFloat("Direction", 1);
}

void barrierscript::downmovesEXIT() {
    if (auto* a = gameObject().getComponent<Animator>()) a->setFloat("Direction", -1);
}

void barrierscript::describe(ClassBuilder<barrierscript>& c) {
    c.method("UPmovesENTER", &barrierscript::UPmovesENTER).method("downmovesEXIT", &barrierscript::downmovesEXIT);
}

void barriermover::onTriggerStay(Collider& other) {
    if (!other.gameObject().compareTag("Player") || onetime) return;
    // Stay callbacks repeat while the vehicle is inside, so the latch lets only the first through
    // and the barrier is told once.
    onetime = true;
    if (GameObject* m = movercheck.get())
        if (auto* b = m->getComponent<barrierscript>()) b->UPmovesENTER();
}

void barriermover::onTriggerExit(Collider&) {
    if (!onetime) return;
    onetime = false;
    if (GameObject* m = movercheck.get())
        if (auto* b = m->getComponent<barrierscript>()) b->downmovesEXIT();
}

void barriermover::describe(ClassBuilder<barriermover>& c) {
    c.field("movercheck", &barriermover::movercheck).field("onetime", &barriermover::onetime);
}

// --- small props

void landmineactivittt::update() { setActive(landminn, GuiManagers::lvlNumber != 1); }

void landmineactivittt::describe(ClassBuilder<landmineactivittt>& c) {
    c.field("landminn", &landmineactivittt::landminn);
}

void Destruct::DestroyCurrentPanel() { destroy(gameObject()); }
void Destruct::describe(ClassBuilder<Destruct>& c) { c.method("DestroyCurrentPanel", &Destruct::DestroyCurrentPanel); }

void destroyingscriptt::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Player") || other.gameObject().compareTag("khetkatna")) destroy(gameObject());
}

// --- classic level goal

void LightWithTractor::start() { setActive(success, false); }

void LightWithTractor::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Tractor")) return;
    Time::setTimeScale(kGoalTimeScale);
    setActive(success, true);
    // Time and panel are set on every entry by the tractor, but the latch allows the reward below
    // once only.
    if (!onetime) return;
    onetime = false;
    const int chosen = Prefs::getInt(keys::levelselect);
    // With 3 stored, finishing level 3 or 4 stores that number and adds 2 to the score, while
    // level 2 changes nothing.
    if (chosen >= Prefs::getInt(keys::levels)) {
        Prefs::setInt(keys::levels, chosen);
        Prefs::setInt(keys::Completedscore, Prefs::getInt(keys::Completedscore) + 2);
    }
}

void LightWithTractor::onClick() {
    // The time scale is global, so the near standstill set at the goal would otherwise carry over
    // into the menu.
    Time::setTimeScale(1);
    Prefs::setInt(keys::succcessful, keys::kRaised);
    SceneManager::loadSceneAsync("Main Menu");
}

void LightWithTractor::describe(ClassBuilder<LightWithTractor>& c) {
    c.field("success", &LightWithTractor::success).field("onetime", &LightWithTractor::onetime);
    c.method("onClick", &LightWithTractor::onClick);
}

TILLMARK_REGISTER(CharacterMove);
TILLMARK_REGISTER(CharacterMove1);
TILLMARK_REGISTER(babyrun);
TILLMARK_REGISTER(footballlookat);
TILLMARK_REGISTER(footballlokat);
TILLMARK_REGISTER(barrierscript);
TILLMARK_REGISTER(barriermover);
TILLMARK_REGISTER(landmineactivittt);
TILLMARK_REGISTER(Destruct);
TILLMARK_REGISTER(destroyingscriptt);
TILLMARK_REGISTER(LightWithTractor);

}  // namespace tillmark

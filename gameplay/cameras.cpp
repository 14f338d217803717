#include "gameplay/cameras.hpp"

#include <algorithm>
#include <cmath>

namespace tillmark {

void chaseCameraStep(Transform& camera, const Transform& target, float distance, float height, float heightDamping,
                     float rotationDamping, float dt) {
    Vec3 targetPos = target.position();
    float wantedYaw = target.eulerAngles().y;
    float wantedHeight = targetPos.y + height;
    float yaw = lerpAngle(camera.eulerAngles().y, wantedYaw, rotationDamping * dt);
    float currentHeight = camera.position().y;
    currentHeight += (wantedHeight - currentHeight) * std::clamp(heightDamping * dt, 0.0f, 1.0f);
    Vec3 offset = Quat::angleAxis(yaw, {0, 1, 0}) * Vec3{0, 0, 1} * distance;
    camera.setPosition({targetPos.x - offset.x, currentHeight, targetPos.z - offset.z});
    camera.lookAt(targetPos);
}

void ChaseCamera::chase() {
    if (GameObject* t = target.get())
        chaseCameraStep(transform(), t->transform(), distance, height, heightDamping, rotationDamping,
                        static_cast<float>(Time::deltaTime()));
}

void RMCSmoothFollowGP::lateUpdate() {
    if (GameObject* t = target.get()) transform().lookAt(t->transform().position());
}

void RMCSmoothFollowGP::describe(ClassBuilder<RMCSmoothFollowGP>& c) { c.field("target", &RMCSmoothFollowGP::target); }

void Cameramove::update() {
    GameObject* t = Target.get();
    if (!t) return;
    Vec3 pivot = t->transform().position();
    Quat turn = Quat::angleAxis(rotationangle, {0, 1, 0});
    Transform& me = transform();
    me.setPosition(pivot + turn * (me.position() - pivot));
    me.setRotation(turn * me.rotation());
}

void Cameramove::describe(ClassBuilder<Cameramove>& c) {
    c.field("Target", &Cameramove::Target).field("rotationangle", &Cameramove::rotationangle);
}

TILLMARK_REGISTER(RMCSmoothFollow);
TILLMARK_REGISTER(DetachOnStart);
TILLMARK_REGISTER(camsmoothfollow);
TILLMARK_REGISTER(RMCSmoothFollowGP);
TILLMARK_REGISTER(Cameramove);

}  // namespace tillmark

#pragma once
// What moves in the showroom: the orbit camera (one finger turns it round its
// target, two fingers pinch the distance, the mouse wheel too, the secondary
// button pans, always easing towards the wanted view), the wheels that turn
// while a vehicle drives in, a slowly swinging object and a turntable.
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class cameraMovingScript_menu : public Script {
public:
    Handle<GameObject> target;
    Vec3 targetOffset{};
    float distance = 5;
    float maxDistance = 20;
    float minDistance = 0.6f;
    float xSpeed = 5;
    float ySpeed = 5;
    int yMinLimit = -80;
    int yMaxLimit = 80;
    float zoomRate = 10;
    float panSpeed = 0.3f;  // the pan uses kPanFactor
    float zoomDampening = 5;

    float xDeg = 0, yDeg = 0;
    float currentDistance = 0, desiredDistance = 0;
    Quat currentRotation{}, desiredRotation{}, rotation{};
    Vec3 position{};
    Vec3 FirstPosition{}, SecondPosition{}, delta{};
    Vec3 lastOffset{};

    static constexpr float kPanFactor = 0.003f;
    static constexpr float kWheelZoom = 0.02f;  // of the distance per notch, times zoomRate

    void start() override { Init(); }
    void onEnable() override { Init(); }
    void lateUpdate() override;
    void Init();
    static float ClampAngle(float angle, float min, float max);
    static void describe(ClassBuilder<cameraMovingScript_menu>& c);
};

// Turns the object by (speedx, speedy, speedz) degrees a frame while it is
// further than kNear from the object tagged "menuendpoint"; the fixed one by
// (0, -5, 0). `WHEELMOVE_MENU` and `WHEELMOVE_MENUz` are the same spinner
// under two names.
enum class WheelSpin { Own, OwnTwin, FixedY };

template <WheelSpin Spin>
class WheelSpinner : public Script {
public:
    static constexpr float kNear = 3.8f;

    Handle<GameObject> menuendpointz;
    float speedx = 0, speedy = 0, speedz = 0;

    void update() override;
    static void describe(ClassBuilder<WheelSpinner>& c);
};
using WHEELMOVE_MENU = WheelSpinner<WheelSpin::Own>;
using WHEELMOVE_MENUz = WheelSpinner<WheelSpin::OwnTwin>;
using WHEELMOVE_MENUy = WheelSpinner<WheelSpin::FixedY>;

// Swings its object about its own axes: y one way for 2 s, then the other
// way, reversing every 10 s.
class RotatearrowMenu : public Script {
public:
    float xaxis = 0, yaxis = 0, zaxis = 0;  // degrees a frame; yaxis is driven here
    void start() override;
    void update() override;
    void yrot();
    void yrot2();
    static void describe(ClassBuilder<RotatearrowMenu>& c);
};

// A turntable: it spins while no finger is down; a drag sets its yaw.
class ObjectRotate : public Script {
public:
    float speed = 30;  // degrees a second
    float xMinLimit = -360, xMaxLimit = 360;
    float x = 0;

    void update() override;
    void rotateRight() { speed = -speed; }
    void rotateLeft() {}
    static float ClampXAngle(float angle, float min, float max) {
        return cameraMovingScript_menu::ClampAngle(angle, min, max);
    }
    static void describe(ClassBuilder<ObjectRotate>& c);
};

}  // namespace tillmark

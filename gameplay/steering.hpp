#pragma once
// The on-screen steering wheel: one finger turns the picture, it stops at
// maximumSteeringAngle either way and springs back to the centre when let go.
// The drive controllers read its position as -1..1 every physics step.
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

class SteeringScriptCS : public Script {
public:
    static constexpr float kDeadRadius = 20;  // pixels around the centre that do not turn the wheel

    Handle<Image> UI_Element;
    Handle<GameObject> rectT;
    Vec2 centerPoint{};
    float maximumSteeringAngle = 200;
    float wheelReleasedSpeed = 200;
    float wheelAngle = 0;
    float wheelPrevAngle = 0;
    bool wheelBeingHeld = false;

    float GetClampedValue() const { return wheelAngle / maximumSteeringAngle; }
    float GetAngle() const { return wheelAngle; }
    void InitEventsSystem();
    void UpdateRect();
    void PressEvent(const PointerEvent& e);
    void DragEvent(const PointerEvent& e);
    void ReleaseEvent(const PointerEvent& e);

    // Keys turn the wheel as a held finger would; letting go springs it back.
    void turnHeld(float degrees);
    void letGo() { wheelBeingHeld = false; }
    // A stick sets the wheel where it points (-1..1 of the full turn) and holds it there.
    void holdAt(float value);
    // The steering buttons and the keyboard turn a wheel the player does not
    // see: its picture hides and takes no touches, its value goes on.
    void showPicture(bool shown);

    void start() override;
    void update() override;

    // Unsigned angle in degrees between screen-up and the centre-to-point vector.
    static float fingerAngle(Vec2 center, Vec2 point);
    static void describe(ClassBuilder<SteeringScriptCS>& c);
};

}  // namespace tillmark

#pragma once
// 4x4 matrices for the renderer: column-major like OpenGL, so `m` uploads as is.
#include "platform/engine/game_object.hpp"
#include "platform/engine/math.hpp"

namespace tillmark {


struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 identity() { return {}; }
    static Mat4 translation(Vec3 t);
    static Mat4 rotation(Quat q);
    static Mat4 scale(Vec3 s);
    static Mat4 trs(Vec3 t, Quat q, Vec3 s);
    // Vertical field of view in degrees; maps view-space -z into clip space.
    static Mat4 perspective(float fovYDeg, float aspect, float zNear, float zFar);
    // A box of half-width w and half-height h in view space, depth zNear..zFar down -z.
    static Mat4 orthographic(float w, float h, float zNear, float zFar);
    // World to view for an eye at `position` turned by `rotation`, looking down
    // its +z as scene objects do (the view looks down -z, so z flips).
    static Mat4 view(Vec3 position, Quat rotation);

    friend Mat4 operator*(const Mat4& a, const Mat4& b);
    Vec3 transformPoint(Vec3 p) const;  // with the perspective divide
    Vec3 transformDirection(Vec3 d) const;
    void transform(const float in[4], float out[4]) const;
    Mat4 inverse() const;  // general inverse; identity when singular
};

// The object's local-to-world matrix, parents included.
Mat4 localToWorld(const Transform& t);

}  // namespace tillmark

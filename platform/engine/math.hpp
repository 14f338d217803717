/*
 * Plain value structs with inline arithmetic, plus scalar helpers for angles and bouncing or
 * stepped motion. Rotations are built from an axis or Euler angles, combined with operator*, and
 * applied to vectors by the mixed product. That product and inverse() expect a unit quaternion, so
 * renormalise after arithmetic that may drift. The == operators compare components exactly, so
 * computed values usually need a tolerance instead.
 */
#pragma once
// Small vector and rotation types shared by every module. Angles are degrees at
// the script level; Euler angles apply Z, then X, then Y, and read back in 0..360.
#include <algorithm>
#include <cmath>

namespace tillmark {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(Vec4, Vec4) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    Vec3& operator+=(Vec3 b) { return *this = *this + b; }
    Vec3& operator-=(Vec3 b) { return *this = *this - b; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    // A length of 1e-6 or less gives the exact zero vector instead of a division, so callers can
    // test the result with length() == 0, as lookRotation does.
    Vec3 normalized() const {
        float l = length();
        return l > 1e-6f ? *this / l : Vec3{};
    }
    static float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vec3 cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // t is not clamped: 2 lands as far beyond b as b is from a.
    static Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
};

struct Quat {
    // w starts at 1, so a default Quat is the identity rotation.
    float x = 0, y = 0, z = 0, w = 1;

    static Quat identity() { return {}; }
    static Quat angleAxis(float degrees, Vec3 axis) {
        Vec3 n = axis.normalized();
        // A quaternion holds half the angle: 90 degrees about Y gives roughly (0, 0.707, 0,
        // 0.707). The axis may have any length above the normalising limit.
        float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    // Z first, then X, then Y (each about the world axes).
    static Quat euler(Vec3 deg) {
        return angleAxis(deg.y, {0, 1, 0}) * angleAxis(deg.x, {1, 0, 0}) * angleAxis(deg.z, {0, 0, 1});
    }
    Vec3 eulerAngles() const;  // degrees, each in [0, 360)

    // The right-hand rotation is applied first, so the order of the factors matters; euler()
    // relies on this to turn about Z before X and Y.
    friend Quat operator*(Quat a, Quat b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Gives q * v * inverse(q) with two cross products, for unit q only. With 90 degrees about Y,
    // (0, 0, 1) has t = (1.414, 0, 0) and ends at (1, 0, 0).
    friend Vec3 operator*(Quat q, Vec3 v) {
        Vec3 u{q.x, q.y, q.z};
        Vec3 t = Vec3::cross(u, v) * 2.0f;
        return v + t * q.w + Vec3::cross(u, t);
    }
    // Negating the vector part inverts the rotation only at unit length; there is no division by
    // the squared length.
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        // An all-zero quaternion becomes the identity, not a division by zero.
        return l > 0 ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    static float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static Quat slerp(Quat a, Quat b, float t);
    static Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
};

inline float wrap360(float deg) {
    // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330 on the next line.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative such as -1e-6 rounds to exactly 360 when 360 is added; this keeps the result
    // below 360.
    return r >= 360.0f ? 0.0f : r;
}

// Bounces t between 0 and length (0 when length is not positive).
inline float pingPong(float t, float length) {
    if (length <= 0) return 0;
    // One full bounce lasts twice the length. With length 10, t = -3 gives -3, then 17, and 10 -
    // |17 - 10| = 3.
    float r = std::fmod(t, 2 * length);
    if (r < 0) r += 2 * length;
    return length - std::fabs(r - length);
}

// At most maxStep from `from` towards `to`, landing on `to` when it is closer.
inline Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
    Vec3 d = to - from;
    float len = d.length();
    // Returning `to` itself makes the landing exact. The zero test matters for a negative maxStep,
    // where the first test fails and the division would be by zero.
    return len <= maxStep || len == 0 ? to : from + d / len * maxStep;
}

// From one angle towards another in degrees the short way round; t is clamped to 0..1.
inline float lerpAngle(float from, float to, float t) {
    float delta = std::fmod(to - from, 360.0f);
    if (delta < 0) delta += 360.0f;
    // The gap now lies above -180 and up to 180. From 10 to 350 it is 340, then -20, so t = 0.5
    // gives 0. The sum is not wrapped: 350 to 10 at 0.5 gives 360.
    if (delta > 180.0f) delta -= 360.0f;
    return from + delta * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace tillmark

#pragma once
// Math on GLM with the engine's conventions: Y up, Z forward, X right (left-handed).
// Euler angles are degrees, applied Z first, then X, then Y (rotation = Ry * Rx * Rz),
// and read back each in [0, 360).

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};
Color lerp(const Color& a, const Color& b, float t);
// Scales the colour, not its alpha.
constexpr Color operator*(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

namespace axis {
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 forward{0, 0, 1};
}  // namespace axis

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;

// Rotation from Euler degrees (x, y, z), applied Z, then X, then Y.
Quat eulerToQuat(const Vec3& degrees);
inline Quat euler(float x, float y, float z) { return eulerToQuat({x, y, z}); }
// Euler degrees of a rotation, each in [0, 360).
Vec3 quatToEuler(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible; identity for a zero
// forward, and a stable choice when forward and up are parallel.
Quat lookRotation(const Vec3& forward, const Vec3& up = axis::up);
// Smallest angle in degrees between two rotations.
float angleBetween(const Quat& a, const Quat& b);
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// Spherical interpolation with the fraction clamped to [0, 1].
Quat slerpClamped(const Quat& a, const Quat& b, float t);

float clamp01(float v);
float lerp(float a, float b, float t);  // t clamped to [0, 1]
float lerpUnclamped(float a, float b, float t);
float inverseLerp(float a, float b, float v);  // clamped to [0, 1]; 0 when a == b
Vec3 lerp(const Vec3& a, const Vec3& b, float t);  // t clamped
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
// Critically damped spring towards target; `velocity` is carried between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = 1e30f);
float pingPong(float t, float length);
float repeat(float t, float length);
// Shortest signed difference target - current in degrees, in (-180, 180].
float deltaAngle(float current, float target);
// An angle in degrees wrapped into (-180, 180]; non-finite input gives 0.
float wrapAngle180(float degrees);
// An angle in degrees wrapped into [0, 360); non-finite input gives 0.
float wrapAngle360(float degrees);
float lerpAngle(float a, float b, float t);
float moveTowardsAngle(float current, float target, float maxDelta);
float sign(float v);  // 1 for v >= 0, else -1
bool approximately(float a, float b);
// 2D gradient noise in [0, 1], smooth, repeating every 256 units.
float perlinNoise(float x, float y);
// Angle in degrees between two vectors, 0..180; 0 when either is zero.
float angle(const Vec3& a, const Vec3& b);
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
Vec3 projectOnPlane(const Vec3& v, const Vec3& normal);
Vec3 safeNormalize(const Vec3& v);

}  // namespace gw

/*
 * Scalar, vector, colour and rotation helpers on GLM, written as free functions with no shared
 * mutable state; smoothDamp keeps its velocity in the caller's variable. A few small guards carry
 * the rest: safeNormalize returns an exact zero vector for unusable input, which the rotation and
 * angle functions test for, clamp01 bounds blend fractions, and wrapAngle360 underlies the angle
 * helpers. Angles are taken and returned in degrees and become radians only around the
 * trigonometry.
 */
#include "platform/engine/math.h"

#include <algorithm>
#include <cmath>

namespace gw {

Color lerp(const Color& a, const Color& b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quat angleAxis(float degrees, const Vec3& ax) {
    Vec3 n = safeNormalize(ax);
    // A zero, tiny or non-finite axis comes back as exactly zero and defines no turn, so the
    // result is the identity (w is the first argument).
    if (n == Vec3(0)) return Quat(1, 0, 0, 0);
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat eulerToQuat(const Vec3& d) {
    return angleAxis(d.y, axis::up) * angleAxis(d.x, axis::right) * angleAxis(d.z, axis::forward);
}

Vec3 quatToEuler(const Quat& qIn) {
    // Decompose R = Ry * Rx * Rz. With m = rotation matrix (column-major m[col][row]):
    // m[2][1] = -sin(x); m[2][0] = cos(x) sin(y); m[2][2] = cos(x) cos(y);
    // m[0][1] = cos(x) sin(z); m[1][1] = cos(x) cos(z).
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    float sx = std::clamp(-m[2][1], -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the whole roll into y.
        z = 0.f;
        // At x = 90 only y - z can be recovered, and at x = -90 only y + z. Euler (90, 30, 10)
        // reads back as (90, 20, 0), which is the same rotation.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {wrapAngle360(x * kRad2Deg), wrapAngle360(y * kRad2Deg), wrapAngle360(z * kRad2Deg)};
}

Vec3 safeNormalize(const Vec3& v) {
    float l = glm::length(v);
    // The negated comparison also catches a NaN length, which a plain l <= 1e-6f would let
    // through.
    if (!(l > 1e-6f) || !std::isfinite(l)) return Vec3(0);
    return v / l;
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = safeNormalize(forward);
    if (f == Vec3(0)) return Quat(1, 0, 0, 0);
    Vec3 u = safeNormalize(up);
    if (u == Vec3(0)) u = axis::up;
    Vec3 r = glm::cross(u, f);
    // The cross of two unit vectors is as long as the sine of their angle, so near zero it gives
    // no usable right axis. For forward = +Y the fallback ends with right = -X and up = +Z.
    if (glm::length(r) < 1e-6f) {
        // Forward parallel to up: pick any perpendicular right axis.
        r = glm::cross(std::abs(f.x) < 0.9f ? axis::right : axis::forward, f);
        r = glm::cross(safeNormalize(r), f);
    }
    r = safeNormalize(r);
    Vec3 u2 = glm::cross(f, r);
    glm::mat3 m(r, u2, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

float angleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot is dropped. The cap at 1 keeps acos
    // from giving NaN after rounding.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
    return 2.f * std::acos(d) * kRad2Deg;
}

Quat slerpClamped(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float ang = angleBetween(from, to);
    // Avoids dividing by a zero angle below. With 90 degrees to go and maxDegrees 30 the slerp
    // fraction is 1/3; a step larger than the angle is capped at 1 and lands on the target.
    if (ang <= 1e-5f) return to;
    return glm::slerp(from, to, std::min(1.f, maxDegrees / ang));
}

// NaN fails both comparisons and then v == v, so it comes out as 0.
float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : (v == v ? v : 0.f)); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float inverseLerp(float a, float b, float v) { return a == b ? 0.f : clamp01((v - a) / (b - a)); }
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float l = glm::length(d);
    // With a negative maxDelta the first test fails even at distance 0, so the second one keeps d
    // / l from dividing by zero.
    if (l <= maxDelta || l == 0.f) return target;
    return current + d / l * maxDelta;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    // A rational approximation of exp(-x), the decay of the spring over dt.
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    // The distance handled in one call is limited to maxSpeed * smoothTime, and target is shifted
    // to match so that target + change still equals current. original keeps the real target for
    // the overshoot test.
    float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never overshoot the target.
    if ((original - current > 0.f) == (out > original)) {
        out = original;
        velocity = dt > 0.f ? (out - original) / dt : 0.f;
    }
    return out;
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
    // Per axis is enough for camera follow; the speed cap applies to each axis.
    return {smoothDamp(current.x, target.x, velocity.x, smoothTime, dt, maxSpeed),
            smoothDamp(current.y, target.y, velocity.y, smoothTime, dt, maxSpeed),
            smoothDamp(current.z, target.z, velocity.z, smoothTime, dt, maxSpeed)};
}

float repeat(float t, float length) {
    if (length == 0.f) return 0.f;
    // Using floor makes negative t wrap upwards: repeat(-1, 3) is -1 + 3 = 2. The clamp absorbs
    // rounding at the ends.
    return std::clamp(t - std::floor(t / length) * length, 0.f, length);
}

float pingPong(float t, float length) {
    t = repeat(t, length * 2.f);
    return length - std::abs(t - length);
}

float wrapAngle360(float d) {
    if (!std::isfinite(d)) return 0.f;
    float r = std::fmod(d, 360.f);
    if (r < 0.f) r += 360.f;
    // A tiny negative remainder such as -1e-9 plus 360 rounds to exactly 360 in float, which lies
    // outside the range.
    if (r >= 360.f) r = 0.f;
    return r;
}

float wrapAngle180(float d) {
    float r = wrapAngle360(d);
    return r > 180.f ? r - 360.f : r;
}

float deltaAngle(float current, float target) { return wrapAngle180(target - current); }

// Goes the short way round, and the result is not wrapped: from 350 to 10 the delta is 20, so t =
// 0.5 gives 360.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return moveTowards(current, current + d, maxDelta);
}

float sign(float v) { return v >= 0.f ? 1.f : -1.f; }

bool approximately(float a, float b) {
    // The tolerance is relative, with a floor of 8e-6 that takes over when both magnitudes are
    // below 8.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f * 8.f);
}

namespace {
// Ken Perlin's reference permutation, repeated.
constexpr unsigned char kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

inline int perm(int i) { return kPerm[i & 255]; }
// The slope is zero at t = 0 and t = 1, so neighbouring noise cells join without a crease.
inline float fade(float t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); }
inline float grad(int h, float x, float y) {
    switch (h & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}
}  // namespace

float perlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    float fx = std::floor(x), fy = std::floor(y);
    int xi = static_cast<int>(static_cast<long long>(fx) & 255);
    int yi = static_cast<int>(static_cast<long long>(fy) & 255);
    x -= fx;
    y -= fy;
    float u = fade(x), v = fade(y);
    // Hashes of the four cell corners: the first letter is the x side, the second the y side. At
    // whole-number x and y the offsets and weights are all 0, so the noise there is 0.5.
    int aa = perm(perm(xi) + yi), ab = perm(perm(xi) + yi + 1);
    int ba = perm(perm(xi + 1) + yi), bb = perm(perm(xi + 1) + yi + 1);
    float l1 = lerpUnclamped(grad(aa, x, y), grad(ba, x - 1, y), u);
    float l2 = lerpUnclamped(grad(ab, x, y - 1), grad(bb, x - 1, y - 1), u);
    float n = lerpUnclamped(l1, l2, v);  // in about [-1, 1]
    return clamp01(0.5f + 0.5f * n);
}

float angle(const Vec3& a, const Vec3& b) {
    Vec3 na = safeNormalize(a), nb = safeNormalize(b);
    if (na == Vec3(0) || nb == Vec3(0)) return 0.f;
    return std::acos(std::clamp(glm::dot(na, nb), -1.f, 1.f)) * kRad2Deg;
}

float signedAngle(const Vec3& from, const Vec3& to, const Vec3& ax) {
    float a = angle(from, to);
    // Forward to right about up gives +90, right to forward gives -90. Opposite vectors have a
    // zero cross product and stay at +180.
    return glm::dot(ax, glm::cross(from, to)) < 0.f ? -a : a;
}

Vec3 projectOnPlane(const Vec3& v, const Vec3& normal) {
    Vec3 n = safeNormalize(normal);
    return v - n * glm::dot(v, n);
}

}  // namespace gw

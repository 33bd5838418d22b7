/*
 * Draws all numbers from one Mersenne Twister with a fixed initial seed, so results depend on the
 * seed and on the order of all calls.
 */
#include "platform/engine/random.h"

#include <random>

namespace gw {
namespace {
std::mt19937& gen() {
    static std::mt19937 g(12345u);
    return g;
}
}  // namespace

void Random::seed(uint32_t s) { gen().seed(s); }

float Random::value() { return std::uniform_real_distribution<float>(0.f, 1.f)(gen()); }

float Random::range(float min, float max) {
    if (max < min) std::swap(min, max);
    return min + (max - min) * value();
}

int Random::range(int min, int max) {
    // range(0, 3) gives 0, 1 or 2; an empty range returns here, as the distribution needs ordered
    // bounds.
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(gen());
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        Vec3 p(range(-1.f, 1.f), range(-1.f, 1.f), range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        Vec2 p(range(-1.f, 1.f), range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vec3 Random::onUnitSphere() {
    for (;;) {
        Vec3 p = insideUnitSphere();
        float l = glm::length(p);
        // Very short vectors are drawn again, since dividing by a length near zero is inaccurate.
        if (l > 1e-3f) return p / l;
    }
}

}  // namespace gw

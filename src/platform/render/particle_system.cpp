/*
 * Runs particle emission and motion on the CPU. Each lateUpdate() calls step(), which ages and
 * moves the live particles, drops the dead ones, then emits from the rate and the bursts through
 * emit() and spawn(). The flags playing_, emitting_ and paused_ steer this: pausing freezes
 * everything, while a stopped system still ages the particles it has left. Random values all come
 * from one generator, seeded on first use.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/time.h"

namespace gw {

GW_REGISTER_COMPONENT(ParticleSystem);

void ParticleSystem::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("playOnAwake", playOnAwake);
    v("looping", looping);
    v("duration", duration);
    v("startLifetime", startLifetime);
    v("startLifetimeMax", startLifetimeMax);
    v("startSpeed", startSpeed);
    v("startSpeedMax", startSpeedMax);
    v("startSize", startSize);
    v("startSizeMax", startSizeMax);
    v("startColor", startColor);
    v("colorOverLifetime", colorOverLifetime);
    v("endColor", endColor);
    v("endSize", endSize);
    v("gravityModifier", gravityModifier);
    v("simulationSpace", simulationSpace);
    v("maxParticles", maxParticles);
    v("emissionEnabled", emissionEnabled);
    v("rateOverTime", rateOverTime);
    v("bursts", bursts);
    v("shape", shape);
    v("shapeAngle", shapeAngle);
    v("shapeRadius", shapeRadius);
    v("shapeBox", shapeBox);
    v("simulationSpeed", simulationSpeed);
    v("seed", seed);
    v("additive", additive);
    v("texture", texture);
}

template <class F>
void ParticleSystem::forTree(bool withChildren, F f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* ps : getComponentsInChildren<ParticleSystem>(true)) f(*ps);
}

void ParticleSystem::onEnable() {
    if (playOnAwake) play(false);
}

// Stopping also drops the paused flag, so the play() in onEnable() starts a new cycle instead of
// resuming.
void ParticleSystem::onDisable() { stop(false, true); }

void ParticleSystem::play(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& ps) {
        if (ps.paused_) {
            ps.paused_ = false;
            return;
        }
        // Calling play on a running system changes nothing; the cycle is not restarted.
        if (ps.playing_) return;
        ps.playing_ = true;
        ps.emitting_ = true;
        ps.time_ = 0;
        ps.emitCarry_ = 0;
        ps.freshCycle_ = true;
    });
}

void ParticleSystem::stop(bool withChildren, bool clear) {
    forTree(withChildren, [clear](ParticleSystem& ps) {
        ps.playing_ = false;
        ps.emitting_ = false;
        ps.paused_ = false;
        if (clear) ps.particles_.clear();
    });
}

void ParticleSystem::pause(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& ps) {
        if (ps.playing_ || !ps.particles_.empty()) ps.paused_ = true;
    });
}

void ParticleSystem::clear(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

// Returns lo without drawing a number when hi is not above it. That is how a Max field left at 0
// means a fixed value: a lifetime of 5 with a maximum of 0 gives 5.
float ParticleSystem::range(float lo, float hi) {
    if (!seeded_) {
        seeded_ = true;
        rng_.seed(seed != 0 ? static_cast<uint32_t>(seed) : static_cast<uint32_t>(instanceId() * 2654435761u));
    }
    if (!(hi > lo)) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(rng_);
}

int ParticleSystem::capacity() const { return std::clamp(maxParticles, 0, kParticleLimit); }

void ParticleSystem::emit(int count) {
    // Bounded by the room left, so a huge rate or burst from content costs nothing extra.
    count = std::min(count, capacity() - static_cast<int>(particles_.size()));
    for (int i = 0; i < count; ++i) spawn();
}

void ParticleSystem::spawn() {
    if (static_cast<int>(particles_.size()) >= capacity()) return;
    Vec3 pos(0), dir(0, 0, 1);
    switch (shape) {
        case ParticleShape::Cone: {
            // The square root spreads points evenly over the disc; a plain random radius would
            // crowd the centre.
            const float a = range(0, 2 * kPi), r = std::sqrt(range(0, 1));
            const Vec2 d(std::cos(a) * r, std::sin(a) * r);
            pos = Vec3(d * shapeRadius, 0);
            const float t = std::tan(std::clamp(shapeAngle, 0.f, 89.f) * kDeg2Rad);
            // The tilt grows with the distance from the axis: at the rim (r = 1) an angle of 25
            // leans the direction 25 degrees off z, at the centre it points straight along z.
            dir = safeNormalize(Vec3(d * t, 1));
            break;
        }
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            // An even z with an even angle gives directions spread evenly over the sphere, and the
            // cube root below does the same for the volume.
            const float z = range(-1, 1), a = range(0, 2 * kPi), s = std::sqrt(std::max(0.f, 1 - z * z));
            dir = Vec3(s * std::cos(a), s * std::sin(a), shape == ParticleShape::Hemisphere ? std::fabs(z) : z);
            pos = dir * shapeRadius * std::cbrt(range(0, 1));
            break;
        }
        case ParticleShape::Box:
            pos = Vec3(range(-0.5f, 0.5f), range(-0.5f, 0.5f), range(-0.5f, 0.5f)) * shapeBox;
            break;
        case ParticleShape::Point:
            break;
    }
    Particle p;
    const float speed = range(startSpeed, startSpeedMax);
    p.velocity = dir * speed;
    p.position = pos;
    // World particles are placed once, here, and no longer follow the object. The velocity is only
    // rotated, so the object's scale does not change the speed.
    if (simulationSpace == ParticleSpace::World) {
        const Transform& t = transform();
        p.position = t.transformPoint(pos);
        p.velocity = t.rotation() * p.velocity;
    }
    p.startSize = p.size = range(startSize, startSizeMax);
    p.color = startColor;
    // The floor keeps the lifetime above zero for the division in normalizedAge().
    p.lifetime = std::max(range(startLifetime, startLifetimeMax), 1e-3f);
    particles_.push_back(p);
}

void ParticleSystem::lateUpdate() { step(Time::deltaTime() * simulationSpeed); }

// The time given is used as it is, without simulationSpeed. For t = 0.05 the steps are 1/30 and
// about 0.0167.
void ParticleSystem::simulate(float t) {
    // In steps, so long warm-ups keep the emission and ageing in the same order as frames would.
    const float h = 1.f / 30.f;
    while (t > 0) {
        const float d = std::min(t, h);
        step(d);
        t -= d;
    }
}

void ParticleSystem::step(float dt) {
    if (paused_ || !(dt > 0)) return;

    // Age and move the live ones first, so new particles start at age 0 this frame.
    Vec3 g(0, -kGravity * gravityModifier, 0);
    // Local particles move in the object's axes, so gravity is turned into them to keep pulling
    // down in the world.
    if (simulationSpace == ParticleSpace::Local) g = transform().inverseTransformDirection(g);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        const float k = clamp01(p.normalizedAge());
        if (colorOverLifetime) p.color = lerp(startColor, endColor, k);
        // Scales from startSize, not from the last size, so it does not compound: 2 with endSize
        // 0.5 is 1.5 at half life.
        p.size = p.startSize * lerp(1.f, endSize, k);
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    if (!playing_) return;
    if (emitting_) {
        const float cycle = std::max(duration, 1e-3f);
        const float before = time_;
        float after = time_ + dt;
        // Bursts whose time falls in (a, b], or [a, b] at the start of a cycle.
        auto burstsIn = [&](float a, float b, bool includeStart) {
            for (const auto& bu : bursts)
                if ((bu.time > a || (includeStart && bu.time == a)) && bu.time <= b) emit(bu.count);
        };
        if (emissionEnabled && rateOverTime > 0) {
            // Fractions carry over between steps: 10 per second at 60 steps per second adds about
            // 0.17 each, so a particle appears roughly every sixth step.
            emitCarry_ += rateOverTime * dt;
            // Limited before the cast, as a float too large for an int has no defined conversion.
            const int n = static_cast<int>(std::min(emitCarry_, static_cast<float>(kParticleLimit)));
            emitCarry_ -= std::floor(emitCarry_);
            emit(n);
        }
        const bool fresh = freshCycle_;
        freshCycle_ = false;
        if (after < cycle) {
            burstsIn(before, after, fresh);
            time_ = after;
        } else if (looping) {
            // Finishes the old cycle, then opens the next. With a cycle of 5, going from 4.9 to
            // 5.1 covers (4.9, 5] and then [0, 0.1]. The next step starts with fresh false, so
            // bursts at 0 do not fire twice.
            burstsIn(before, cycle, fresh);
            after = std::fmod(after, cycle);
            burstsIn(0, after, true);
            time_ = after;
        } else {
            burstsIn(before, cycle, fresh);
            time_ = cycle;
            emitting_ = false;
        }
    }
    // A system that does not loop counts as playing until its last particle is gone.
    if (!emitting_ && !looping && particles_.empty()) playing_ = false;
}

Vec3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == ParticleSpace::World ? p.position : transform().transformPoint(p.position);
}

}  // namespace gw

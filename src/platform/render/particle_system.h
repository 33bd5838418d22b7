#pragma once
// A particle system simulated on the CPU in the engine's frame (after the updates), with particles the
// renderer reads as camera-facing billboards.

#include <random>
#include <vector>

#include "platform/engine/game_object.h"

namespace gw {

enum class ParticleSpace { Local, World };
enum class ParticleShape { Cone, Sphere, Hemisphere, Box, Point };

struct ParticleBurst {
    float time = 0;  // seconds into each cycle of the system
    int count = 10;
    void visit(FieldVisitor& v) {
        v("time", time);
        v("count", count);
    }
};

struct Particle {
    Vec3 position{0};  // in the system's simulation space
    Vec3 velocity{0};
    float size = 1;
    float startSize = 1;
    Color color;
    float age = 0;
    float lifetime = 1;
    float normalizedAge() const { return lifetime > 0 ? age / lifetime : 1.f; }
};

class ParticleSystem : public Behaviour {
public:
    // ---- fields (content names in visit())
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;     // seconds of one cycle
    float startLifetime = 5;
    float startLifetimeMax = 0;  // above startLifetime: each particle picks in between
    float startSpeed = 5;
    float startSpeedMax = 0;
    float startSize = 1;
    float startSizeMax = 0;
    Color startColor = Color::white();
    bool colorOverLifetime = false;
    Color endColor = Color::white();
    float endSize = 1;  // size multiplier reached at the end of life
    float gravityModifier = 0;
    ParticleSpace simulationSpace = ParticleSpace::Local;
    int maxParticles = 1000;
    bool emissionEnabled = true;
    float rateOverTime = 10;  // particles per second
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25;  // cone half angle, degrees
    float shapeRadius = 1;
    Vec3 shapeBox{1};
    float simulationSpeed = 1;
    int seed = 0;  // 0: from the object's id
    bool additive = false;
    std::string texture;  // content/textures file, "" for soft dots

    void visit(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

    // Starts emitting from the beginning of a cycle (a paused system resumes instead).
    void play(bool withChildren = true);
    // Stops emitting; live particles fade out unless clear is set.
    void stop(bool withChildren = true, bool clear = false);
    void pause(bool withChildren = true);
    void clear(bool withChildren = true);
    // Emits n particles at once, whether or not the system plays.
    void emit(int count);
    // Advances the simulation by t seconds now (tests, warm-up).
    void simulate(float t);

    // Playing: started and neither stopped nor paused (a non-looping system stops by itself once its
    // cycle is over and its last particle died).
    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return playing_ && !paused_ && emitting_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    float time() const { return time_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    Vec3 worldPosition(const Particle& p) const;

    static constexpr float kGravity = 9.81f;
    static constexpr int kParticleLimit = 100000;  // per system, whatever maxParticles says

private:
    void step(float dt);
    void spawn();
    int capacity() const;
    float range(float lo, float hi);
    template <class F>
    void forTree(bool withChildren, F f);
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    float time_ = 0;
    float emitCarry_ = 0;
    bool freshCycle_ = false;  // bursts at time 0 are due
    bool seeded_ = false;
    std::mt19937 rng_;
};

}  // namespace gw

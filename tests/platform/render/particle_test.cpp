/*
 * Checks particle emission, ageing, looping, limits and simulation space by counting and reading
 * particles after fixed time steps. A helper creates a system with known rate, lifetime, speed and
 * seed, and the tests then advance the whole engine in steps of 0.1 s, so expected counts can be
 * worked out by hand. Most tests start from a stopped, empty system and call play() after changing
 * its fields.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/render/particle_system.h"

using namespace gw;

namespace {

class ParticleTest : public ::testing::Test {
protected:
    // Emits 10 particles a second that live for 1 s, unless a test changes that. The fixed seed
    // makes random values repeat from run to run.
    ParticleSystem* make(bool playOnAwake = false) {
        GameObject* go = engine.createObject("Smoke");
        auto* ps = go->addComponent<ParticleSystem>();
        ps->playOnAwake = playOnAwake;
        ps->rateOverTime = 10;
        ps->startLifetime = 1;
        ps->startSpeed = 2;
        ps->seed = 7;
        if (!playOnAwake) ps->stop(true, true);  // it played when added
        return ps;
    }
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    Engine engine;
};

TEST_F(ParticleTest, StartAndStop) {
    ParticleSystem* ps = make();
    frames(3);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);

    ps->play();
    EXPECT_TRUE(ps->isPlaying());
    frames(5);  // 10 per second for 0.5 s
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_TRUE(ps->isEmitting());

    ps->stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isAlive());
    // 0.2 s here and 1 s below add up to 1.2 s since stop(), longer than the 1 s lifetime, so even
    // the youngest particle is gone.
    frames(2);
    EXPECT_LE(ps->particleCount(), 5);  // none new, the old ones age out
    frames(10);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());

    // Started again, it emits again; stop with clear empties at once.
    ps->play();
    frames(3);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->stop(true, true);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, PlayOnAwakeAndDeactivation) {
    ParticleSystem* ps = make(true);
    EXPECT_TRUE(ps->isPlaying());
    frames(2);
    EXPECT_GT(ps->particleCount(), 0);
    // Deactivating the object stops the system and drops its particles. Activating it again counts
    // as a new awake, so playOnAwake starts it once more.
    ps->gameObject().setActive(false);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    ps->gameObject().setActive(true);
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleTest, NonLoopingCycleEndsByItselfAndBurstsFire) {
    ParticleSystem* ps = make();
    ps->looping = false;
    ps->duration = 0.5f;
    // With no steady rate, only the bursts add particles: 4 at the start, and 6 more once 0.3 s
    // has passed.
    ps->rateOverTime = 0;
    ps->bursts = {{0.f, 4}, {0.3f, 6}};
    ps->play();
    frames(1);
    EXPECT_EQ(ps->particleCount(), 4);
    frames(3);
    EXPECT_EQ(ps->particleCount(), 10);
    frames(2);
    EXPECT_FALSE(ps->isEmitting());
    // A cycle that runs out still counts as playing until its last particle dies, unlike stop(),
    // after which isPlaying() is false at once.
    EXPECT_TRUE(ps->isPlaying());  // still alive particles
    frames(12);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, LoopRepeatsBurstsAndCapsAtMax) {
    ParticleSystem* ps = make();
    ps->duration = 0.5f;
    ps->rateOverTime = 0;
    // The long lifetime keeps any particle from dying during the test, so the count is the sum of
    // all bursts: 3 cycles * 3 = 9.
    ps->startLifetime = 10;
    ps->bursts = {{0.f, 3}};
    ps->play();
    frames(11);  // cycles start at 0, 0.5, 1.0
    EXPECT_EQ(ps->particleCount(), 9);
    ps->maxParticles = 10;
    // The cycle starting at 1.5 s would bring the count to 12, but only one of its three particles
    // fits under the limit of 10.
    frames(5);
    EXPECT_EQ(ps->particleCount(), 10);

    // Absurd content costs no more than the limit.
    ps->maxParticles = 1 << 30;
    // One step of 0.1 s asks for 1e11 particles, more than a 32-bit int can hold, so the amount
    // has to be limited before it is used as a count.
    ps->rateOverTime = 1e12f;
    frames(1);
    EXPECT_EQ(ps->particleCount(), ParticleSystem::kParticleLimit);
}

TEST_F(ParticleTest, SimulationSpaceLifetimeColourSizeAndGravity) {
    ParticleSystem* local = make();
    ParticleSystem* world = make();
    for (auto* ps : {local, world}) {
        ps->rateOverTime = 0;
        ps->startSpeed = 0;
        ps->shape = ParticleShape::Point;
        ps->colorOverLifetime = true;
        ps->startColor = Color(1, 1, 1, 1);
        ps->endColor = Color(1, 1, 1, 0);
        ps->endSize = 3;
        ps->play();
        ps->emit(1);
    }
    world->simulationSpace = ParticleSpace::World;
    // The particle from the loop was born in local space. It is replaced so that the one tested is
    // born under the world setting, before the system moves.
    world->clear();
    world->emit(1);
    local->transform().setPosition({10, 0, 0});
    world->transform().setPosition({10, 0, 0});
    frames(5);  // half the lifetime
    EXPECT_EQ(local->worldPosition(local->particles()[0]), Vec3(10, 0, 0));  // follows its system
    EXPECT_EQ(world->worldPosition(world->particles()[0]), Vec3(0, 0, 0));   // stays where it was born
    // Halfway through life, alpha going from 1 to 0 is 0.5, and size going from 1 to 3 is 2.
    EXPECT_NEAR(local->particles()[0].color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(local->particles()[0].size, 2.f, 1e-4f);

    ParticleSystem* fall = make();
    fall->rateOverTime = 0;
    fall->startSpeed = 0;
    fall->shape = ParticleShape::Point;
    fall->gravityModifier = 1;
    fall->play();
    fall->emit(1);
    // Advances this system alone, without an engine step. Free fall for 0.5 s gives about -1.23 in
    // height and -4.9 in speed, and the bounds leave some room for the step method.
    fall->simulate(0.5f);
    EXPECT_LT(fall->particles()[0].position.y, -1.f);
    EXPECT_LT(fall->particles()[0].velocity.y, -4.8f);
}

TEST_F(ParticleTest, SeededEmissionIsRepeatable) {
    auto run = [&] {
        ParticleSystem* ps = make();
        // Sets a range of speeds from 2 to 6, so that equal velocities depend on the random
        // sequence and not on a constant.
        ps->startSpeedMax = 6;
        ps->play();
        ps->emit(20);
        std::vector<Vec3> v;
        for (const auto& p : ps->particles()) v.push_back(p.velocity);
        engine.destroyImmediate(&ps->gameObject());
        return v;
    };
    EXPECT_EQ(run(), run());
}

TEST_F(ParticleTest, FieldsFromSceneContent) {
    ASSERT_NE(engine.loadSceneFromText("fx", R"({"objects": [{"name": "Dust", "components": [{"type": "ParticleSystem",
        "playOnAwake": true, "rateOverTime": 20, "simulationSpace": 1, "bursts": [{"time": 0, "count": 5}],
        "startColor": [1, 0.5, 0, 1]}]}]})",
                                       LoadMode::Single),
              nullptr);
    auto* ps = engine.findObjectOfType<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->simulationSpace, ParticleSpace::World);
    ASSERT_EQ(ps->bursts.size(), 1u);
    engine.step(0.1f);
    // The burst gives 5 and the rate gives 20 * 0.1 = 2.
    EXPECT_EQ(ps->particleCount(), 7);
    EXPECT_EQ(ps->particles()[0].color, Color(1, 0.5f, 0, 1));
}

}  // namespace

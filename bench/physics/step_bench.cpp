// Our physics step against a plain Bullet world with the same scene, in the same run: 200 bodies
// (boxes and balls) on a 513 x 513 heightfield. Ours includes everything a game step pays for:
// taking in transforms, writing poses back, contact tracking and event dispatch to a listener on
// every body. Two states: bodies kept awake (sliding and settling all the time) and bodies allowed
// to fall asleep. Compare the pairs: Ours/x must stay within 1.25 x Plain/x.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/physics/physics.h"

using namespace gw;

namespace {

constexpr int kGrid = 513;
constexpr float kSize = 512.f;
constexpr float kHeight = 40.f;
constexpr int kBodies = 200;
constexpr float kDt = 0.02f;

std::shared_ptr<TerrainData> makeTerrain() {
    auto d = std::make_shared<TerrainData>(kGrid, kGrid, kGrid - 1, kGrid - 1, 1, Vec3(kSize, kHeight, kSize));
    HeightBlock b(kGrid, kGrid);
    for (int z = 0; z < kGrid; ++z)
        for (int x = 0; x < kGrid; ++x) b.at(z, x) = 0.3f + 0.2f * perlinNoise(x * 0.02f, z * 0.02f);
    d->setHeights(0, 0, b);
    return d;
}

struct Spawn {
    Vec3 pos;
    bool sphere;
};

std::vector<Spawn> spawns(const TerrainData& d) {
    std::vector<Spawn> out;
    for (int i = 0; i < kBodies; ++i) {
        const int gx = i % 20, gz = i / 20;
        const float x = 200.f + gx * 6.f, z = 200.f + gz * 6.f;
        const float y = d.getInterpolatedHeight(x / kSize, z / kSize) + 1.5f + (i % 3);
        out.push_back({{x, y, z}, i % 2 == 0});
    }
    return out;
}

// ---- plain Bullet -----------------------------------------------------------------------------------

struct PlainWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::shared_ptr<TerrainData> data = makeTerrain();
    std::unique_ptr<btHeightfieldTerrainShape> ground;
    std::unique_ptr<btRigidBody> groundBody;
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    btSphereShape ball{0.5f};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit PlainWorld(bool awake) {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground = std::make_unique<btHeightfieldTerrainShape>(kGrid, kGrid, data->heightsData(), 0.f, 1.f, 1, false);
        ground->setLocalScaling(btVector3(kSize / (kGrid - 1), kHeight, kSize / (kGrid - 1)));
        btRigidBody::btRigidBodyConstructionInfo gi(0, nullptr, ground.get());
        groundBody = std::make_unique<btRigidBody>(gi);
        // The same materials as ours: friction 0.6 on both sides, combined by Bullet as a product.
        groundBody->setFriction(std::sqrt(0.6f));
        // And the same heightfield contact smoothing, so that both worlds simulate the same motion.
        installTerrainContactSmoothing();
        groundBody->setCollisionFlags(groundBody->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        groundBody->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(kSize / 2, kHeight / 2, kSize / 2)));
        world.addRigidBody(groundBody.get());
        for (const Spawn& s : spawns(*data)) {
            btCollisionShape* shape = s.sphere ? static_cast<btCollisionShape*>(&ball) : &box;
            btVector3 inertia;
            shape->calculateLocalInertia(10.f, inertia);
            btRigidBody::btRigidBodyConstructionInfo bi(10.f, nullptr, shape, inertia);
            bi.m_startWorldTransform.setOrigin(btVector3(s.pos.x, s.pos.y, s.pos.z));
            auto b = std::make_unique<btRigidBody>(bi);
            b->setFriction(std::sqrt(0.6f));
            if (awake) b->setActivationState(DISABLE_DEACTIVATION);
            // Our Rigidbody's default sleep threshold (energy 0.005 per unit mass).
            b->setSleepingThresholds(0.1f, 0.15f);
            world.addRigidBody(b.get());
            bodies.push_back(std::move(b));
        }
    }
};

// ---- ours -------------------------------------------------------------------------------------------

struct Listener : Behaviour {
    int enters = 0, stays = 0, exits = 0;
    void onCollisionEnter(const Collision& c) override { enters += static_cast<int>(c.contacts.size() > 0); }
    void onCollisionStay(const Collision&) override { ++stays; }
    void onCollisionExit(const Collision&) override { ++exits; }
};

struct OurWorld {
    Engine engine;
    explicit OurWorld(bool awake) {
        engine.time().fixedDeltaTime = kDt;
        GameObject* t = engine.createObject("Terrain");
        auto data = makeTerrain();
        t->addComponent<Terrain>()->setTerrainData(data);
        t->addComponent<TerrainCollider>();
        for (const Spawn& s : spawns(*data)) {
            GameObject* go = engine.createObject("Body");
            go->transform().setPosition(s.pos);
            if (s.sphere) go->addComponent<SphereCollider>()->radius = 0.5f;
            else go->addComponent<BoxCollider>();
            Rigidbody* rb = go->addComponent<Rigidbody>();
            rb->mass = 10;
            rb->angularDrag = 0;
            if (awake) rb->sleepThreshold = 0;
            go->addComponent<Listener>();
        }
        engine.step(0);  // builds the world
    }
};

template <class W>
void warm(W& w, int steps);
template <>
void warm(PlainWorld& w, int steps) {
    for (int i = 0; i < steps; ++i) w.world.stepSimulation(kDt, 0, kDt);
}
template <>
void warm(OurWorld& w, int steps) {
    for (int i = 0; i < steps; ++i) w.engine.step(kDt);
}

// Each run starts from the same drop, 50 steps in (bodies landing, sliding and rolling on the hills),
// and covers the same 400 steps, so that both worlds simulate the same seconds.
void BM_Plain(benchmark::State& state) {
    PlainWorld w(state.range(0) != 0);
    warm(w, 50);
    for (auto _ : state) w.world.stepSimulation(kDt, 0, kDt);
    state.counters["pairs"] = w.dispatcher.getNumManifolds();
}

void BM_Ours(benchmark::State& state) {
    Log::setEcho(false);
    OurWorld w(state.range(0) != 0);
    warm(w, 50);
    for (auto _ : state) w.engine.step(kDt);
    state.counters["pairs"] = PhysicsWorld::of(w.engine).contactPairCount();
    int stays = 0;
    for (auto* l : w.engine.findObjectsOfType<Listener>()) stays += l->stays;
    state.counters["stays/step"] = benchmark::Counter(static_cast<double>(stays) / static_cast<double>(state.iterations()));
}

// Both worlds stepped in turn, each step timed, so that load on the machine falls on both alike.
// The counter "ratio" is ours / plain.
void BM_Compare(benchmark::State& state) {
    Log::setEcho(false);
    PlainWorld plain(state.range(0) != 0);
    OurWorld ours(state.range(0) != 0);
    warm(plain, 50);
    warm(ours, 50);
    double tp = 0, to = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        plain.world.stepSimulation(kDt, 0, kDt);
        const auto t1 = Clock::now();
        ours.engine.step(kDt);
        const auto t2 = Clock::now();
        tp += std::chrono::duration<double, std::micro>(t1 - t0).count();
        to += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_us"] = tp / n;
    state.counters["ours_us"] = to / n;
    state.counters["ratio"] = to / tp;
}

}  // namespace

// Wheel cost: 20 six-wheel trucks of 20 t driving over the hills at the game's 0.035 s step.
// Wheels/1 less Wheels/0 (the same scene with the wheels disabled) is what the 120 wheels cost
// (ray, suspension and the tyre rounds).
struct TruckWorld {
    Engine engine;
    std::vector<WheelCollider*> wheels;
    TruckWorld() {
        engine.time().fixedDeltaTime = 0.035f;
        GameObject* t = engine.createObject("Terrain");
        auto data = makeTerrain();
        Terrain* terrain = t->addComponent<Terrain>();
        terrain->setTerrainData(data);
        t->addComponent<TerrainCollider>();
        for (int i = 0; i < 20; ++i) {
            const Vec3 at(-200.f + 20.f * static_cast<float>(i), 0, -150.f);
            GameObject* go = engine.createObject("Truck");
            go->setActive(false);
            go->transform().setPosition({at.x, terrain->worldHeight(at) + 1.2f, at.z});
            auto* hull = go->addComponent<BoxCollider>();
            hull->size = {2.4f, 1.2f, 8.f};
            hull->center = {0, 0.9f, 0};
            Rigidbody* rb = go->addComponent<Rigidbody>();
            rb->mass = 20000;
            rb->setCenterOfMass({0, 0.4f, -0.5f});
            for (float z : {3.f, -1.5f, -3.f})
                for (float x : {-1.1f, 1.1f}) {
                    GameObject* w = engine.createObject("Wheel", &go->transform());
                    w->transform().setLocalPosition({x, 0, z});
                    auto* wc = w->addComponent<WheelCollider>();
                    wc->radius = 0.55f;
                    wc->mass = 50;
                    wc->suspensionSpring.spring = 200000;
                    wc->suspensionSpring.damper = 20000;
                    wc->motorTorque = z < 0 ? 3000.f : 0.f;
                    wheels.push_back(wc);
                }
            go->setActive(true);
        }
        engine.step(0);
        for (int i = 0; i < 30; ++i) engine.step(0.035f);
    }
};

void BM_Wheels(benchmark::State& state) {
    Log::setEcho(false);
    TruckWorld w;
    const bool withWheels = state.range(0) != 0;
    if (!withWheels)
        for (auto* wc : w.wheels) wc->setEnabled(false);
    for (auto _ : state) w.engine.step(0.035f);
    state.counters["wheels"] = withWheels ? static_cast<double>(w.wheels.size()) : 0.0;
}

// Terrain writes the size of one excavator dig (13 x 13 heights, 26 x 26 cells of 4 layers) with
// the terrain collider listening, and the bounds of a collider asked again and again: the parts
// of a dig that the terrain data and the colliders pay for. ns_per_value counts heights and weights.
void BM_TerrainWrite(benchmark::State& state) {
    Log::setEcho(false);
    Engine engine;
    GameObject* t = engine.createObject("Terrain");
    auto data = std::make_shared<TerrainData>(kGrid, kGrid, kGrid - 1, kGrid - 1, 4, Vec3(kSize, kHeight, kSize));
    t->addComponent<Terrain>()->setTerrainData(data);
    t->addComponent<TerrainCollider>();
    engine.step(0);
    HeightBlock h(13, 13, 0.4f);
    AlphaBlock a(26, 26, 4, 0.25f);
    double ns = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        data->setHeightsDelayLOD(250, 250, h);
        data->setAlphamaps(250, 250, a);
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    const double values = static_cast<double>(h.values.size() + a.values.size());
    state.counters["ns_per_value"] = ns / static_cast<double>(state.iterations()) / values;
}

void BM_ColliderBounds(benchmark::State& state) {
    Log::setEcho(false);
    Engine engine;
    GameObject* go = engine.createObject("Sphere");
    go->transform().setPosition({1, 2, 3});
    auto* sphere = go->addComponent<SphereCollider>();
    engine.step(0);
    for (auto _ : state) benchmark::DoNotOptimize(sphere->bounds());
}

BENCHMARK(BM_TerrainWrite)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ColliderBounds)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Wheels)->Arg(1)->Arg(0)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Compare)->Arg(1)->Arg(0)->Iterations(400)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// Argument: 1 = bodies kept awake, 0 = they may sleep.
BENCHMARK(BM_Plain)->Arg(1)->Arg(0)->Iterations(400)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours)->Arg(1)->Arg(0)->Iterations(400)->Repetitions(3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

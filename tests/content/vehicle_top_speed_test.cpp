// The drivable templates at full throttle: on flat ground each tops out at a speed that fits its kind
// (within what its gearing allows at the rev limit) with its wheels on the ground; and the maps keep
// a vehicle driven straight at their edge on the terrain instead of letting it fall off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/drivetrain.h"

namespace {

constexpr float kDt = 0.035f;
constexpr float kKmh = 3.6f;

// Stands in for the drive's controls: full gas from first gear, nothing else.
struct FullThrottle : gw::CarController {
    void onInput(gw::CarInput& in) override {
        in.throttle = 1.f;
        in.startEngine = true;
        if (in.targetGear < 2) in.targetGear = 2;
    }
};

// Puts the full-throttle driver in place of the template's own controller (whose input hook needs a
// running drive), with the same wheels and brakes.
FullThrottle* takeOver(gw::GameObject* go) {
    auto* own = go->getComponent<gw::CarController>();
    if (!own) return nullptr;
    own->setEnabled(false);
    auto* car = go->addComponent<FullThrottle>();
    car->wheels = own->wheels;
    car->maxSteerAngle = own->maxSteerAngle;
    car->brakeTorque = own->brakeTorque;
    car->handbrakeTorque = own->handbrakeTorque;
    return car;
}

// Ground speed of the driven wheels at the rev limit in the top gear, km/h.
float gearingLimit(const gw::Drivetrain& d, const FullThrottle& car) {
    float radius = 0;
    for (const gw::CarWheel& w : car.wheels)
        if (w.drive && w.collider) radius = std::max(radius, w.collider->radius);
    const float ratio = d.gearRatio(d.topGear()) * d.finalRatio;
    return ratio > 0 ? d.maxRpm / ratio * 2.f * gw::kPi / 60.f * radius * kKmh : 0.f;
}

struct Kind {
    const char* name;
    float minKmh, maxKmh;  // top speed after 30 s of full throttle
};

TEST(VehicleTopSpeed, EveryTemplateTopsOutForItsKindOnFlatGround) {
    const Kind kinds[] = {
        {"dumpertruck", 50, 85}, {"logtruck", 45, 90},     {"garbagetruck", 45, 90}, {"cementtruck", 45, 90},
        {"snowtruck", 45, 90},   {"cathaul", 35, 90},      {"flatbed", 55, 110},     {"towtruck", 55, 110},
        {"forklift", 12, 30},    {"excavator", 3, 15},     {"macara", 3, 15},        {"bulldozer", 5, 15},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        gw::Engine engine;
        gw::LogCapture log;
        // A flat strip 1400 m long: room for 30 s at full speed.
        ASSERT_NE(engine.loadSceneFromText("ground", R"({"objects": [{"name": "Ground", "position": [-700, 0, -100],
            "components": [{"type": "Terrain", "heightmapResolution": 65, "size": [1400, 10, 200]},
                           {"type": "TerrainCollider"}]}]})",
                                           gw::LoadMode::Single),
                  nullptr);
        gw::GameObject* go =
            engine.instantiate(std::string("Vehicles/") + k.name, gw::Vec3(-650, 0.5f, 0), gw::angleAxis(90.f, gw::axis::up));
        ASSERT_NE(go, nullptr);
        for (int i = 0; i < 60; ++i) engine.step(kDt);  // settles on its wheels
        FullThrottle* car = takeOver(go);
        ASSERT_NE(car, nullptr);
        auto* d = go->getComponent<gw::Drivetrain>();
        auto* rb = go->getComponent<gw::Rigidbody>();
        ASSERT_TRUE(d && rb);
        float top = 0, lowest = 1e9f, highest = -1e9f;
        int wheelSteps = 0, airborne = 0;
        for (int i = 0; i < static_cast<int>(30.f / kDt); ++i) {
            engine.step(kDt);
            top = std::max(top, glm::length(rb->velocity()) * kKmh);
            const float y = go->transform().position().y;
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
            for (const gw::CarWheel& w : car->wheels) {
                ++wheelSteps;
                if (!w.collider->isGrounded()) ++airborne;
            }
        }
        EXPECT_GT(top, k.minKmh) << "drives off at full throttle";
        EXPECT_LT(top, k.maxKmh);
        EXPECT_LT(top, gearingLimit(*d, *car) * 1.05f) << "faster than the top gear at the rev limit";
        EXPECT_LE(d->rpm(), d->maxRpm * 1.02f);
        EXPECT_LT(airborne, wheelSteps / 100) << "wheels leave the flat ground";
        EXPECT_GT(lowest, -0.2f);
        EXPECT_LT(highest, 0.3f) << "the body lifts off";
        EXPECT_EQ(log.errors(), 0);
    }
}

// The dumper truck of mode 0 from its spawn on map 0 at full throttle, straight on: the road past the
// quarry runs to the terrain's edge, where it used to drive off the heightmap and fall (its speed
// read-out climbing to hundreds of km/h). The map's edge stops it on the terrain.
TEST(VehicleTopSpeed, DumperTruckDrivenAtMapZerosEdgeStaysOnTheTerrain) {
    gw::Engine engine;
    ASSERT_NE(engine.loadScene("map0", gw::LoadMode::Additive), nullptr);
    gw::GameObject* go = engine.instantiate("Vehicles/dumpertruck", gw::Vec3(-240, 0.5f, 250), gw::angleAxis(-90.f, gw::axis::up));
    ASSERT_NE(go, nullptr);
    for (int i = 0; i < 60; ++i) engine.step(kDt);
    FullThrottle* car = takeOver(go);
    ASSERT_NE(car, nullptr);
    auto* rb = go->getComponent<gw::Rigidbody>();
    float top = 0;
    for (int i = 0; i < static_cast<int>(40.f / kDt); ++i) {
        engine.step(kDt);
        top = std::max(top, glm::length(rb->velocity()) * kKmh);
        const gw::Vec3 p = go->transform().position();
        ASSERT_GT(p.y, -3.f) << "fell off the map at x " << p.x << " z " << p.z << " after " << i * kDt << " s";
        ASSERT_LE(std::max(std::fabs(p.x), std::fabs(p.z)), 500.f);
    }
    EXPECT_LT(top, 85.f);
}

// Every map has the walls at all four edges of its terrain, above the highest ground.
TEST(VehicleTopSpeed, EveryMapIsWalledAtTheTerrainsEdges) {
    for (int m = 0; m < 6; ++m) {
        SCOPED_TRACE(m);
        gw::Engine engine;
        ASSERT_NE(engine.loadScene("map" + std::to_string(m), gw::LoadMode::Additive), nullptr);
        engine.step(kDt);
        auto& world = gw::PhysicsWorld::of(engine);
        for (const gw::Vec3 dir : {gw::Vec3(1, 0, 0), gw::Vec3(-1, 0, 0), gw::Vec3(0, 0, 1), gw::Vec3(0, 0, -1)}) {
            const gw::Vec3 from = dir * 480.f + gw::Vec3(0, 45, 0);
            const auto hit = world.raycast(from, dir, 40.f);
            ASSERT_TRUE(hit.has_value()) << "open edge towards " << dir.x << ", " << dir.z;
            EXPECT_NEAR(hit->distance, 20.f, 0.5f);
        }
    }
}

}  // namespace

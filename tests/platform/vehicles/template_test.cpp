/*
 * Loads a complete truck from scene text and checks that the content alone configures it. The
 * first half compares component fields, wheel references and damage targets with the values
 * written in the scene. The second half runs the engine until the truck has settled, then checks
 * that drivetrain, suspension and visible wheels work together without any set-up in code.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/drivetrain.h"
#include "platform/vehicles/mesh_damage.h"
#include "platform/vehicles/vehicle_dynamics.h"
#include "platform/vehicles/vehicle_sound_controller.h"

using namespace gw;

namespace {

// What a vehicle template holds: every tuning value is a content field.
const char* kScene = R"({"objects": [
  {"name": "Ground", "position": [0, -1, 0], "components": [{"type": "BoxCollider", "size": [100, 2, 100]}]},
  {"name": "Truck", "position": [0, 0.05, 0],
   "components": [
     {"type": "Rigidbody", "mass": 3000},
     {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [2, 0.8, 5]},
     {"type": "Drivetrain", "gearRatios": [-5, 0, 5.5, 3.2, 2.0, 1.3], "finalRatio": 4.5, "maxPower": 180,
      "maxTorque": 700, "maxRpm": 3200, "idleRpm": 650, "shiftUpRpm": 2600, "shiftDownRpm": 1300,
      "automatic": false, "autoClutch": false, "canStall": true},
     {"type": "CarController", "maxSteerAngle": 30, "steerPressTime": 2, "brakeTorque": 5000,
      "wheels": [{"collider": "WFL", "visual": "Model/FL", "steer": true},
                 {"collider": "WFR", "steer": true},
                 {"collider": "WRL", "drive": true, "handbrake": true},
                 {"collider": "WRR", "drive": true, "handbrake": true}]},
     {"type": "VehicleDynamics", "sidewaysSlipLimit": 0.3},
     {"type": "VehicleSoundController", "idlePitch": 0.7, "playsounds": false},
     {"type": "MeshDamage", "meshNames": ["Model"], "hardness": 1, "deformRadius": 0.2, "maxVertexMovement": 0.2}],
   "children": [
     {"name": "WFL", "position": [-0.9, 0.45, 1.6], "components": [{"type": "WheelCollider", "radius": 0.45, "suspensionDistance": 0.2}]},
     {"name": "WFR", "position": [0.9, 0.45, 1.6], "components": [{"type": "WheelCollider", "radius": 0.45, "suspensionDistance": 0.2}]},
     {"name": "WRL", "position": [-0.9, 0.45, -1.6], "components": [{"type": "WheelCollider", "radius": 0.45, "suspensionDistance": 0.2}]},
     {"name": "WRR", "position": [0.9, 0.45, -1.6], "components": [{"type": "WheelCollider", "radius": 0.45, "suspensionDistance": 0.2}]},
     {"name": "Model", "components": [{"type": "MeshFilter", "primitive": "box", "size": [2, 0.8, 5]}],
      "children": [{"name": "FL", "position": [-0.9, 0.2, 1.6]}]}]}
]})";

TEST(VehicleTemplate, ContentConfiguresEveryPart) {
    Engine engine;
    Log::setEcho(false);
    // Capturing has to begin before the load, or messages logged while the scene is read would be
    // missed.
    LogCapture log;
    ASSERT_NE(engine.loadSceneFromText("truck", kScene, LoadMode::Single), nullptr);
    // The first captured line is printed on failure; the empty check keeps lines()[0] from being
    // read when there is none.
    EXPECT_EQ(log.count(LogLevel::Warning) + log.errors(), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
    GameObject* truck = engine.find("Truck");
    ASSERT_NE(truck, nullptr);
    auto* drive = truck->getComponent<Drivetrain>();
    auto* car = truck->getComponent<CarController>();
    ASSERT_TRUE(drive && car);
    // Gears are indexes into the six gearRatios: 0 is reverse (-5), 1 is neutral (0) and 2 to 5
    // are the forward gears, so the top gear is 5.
    EXPECT_EQ(drive->topGear(), 5);
    EXPECT_FLOAT_EQ(drive->maxTorque, 700.f);
    EXPECT_TRUE(drive->canStall);
    ASSERT_EQ(car->wheels.size(), 4u);
    // The scene names wheel parts by path from the truck: "WFL" must resolve to the collider on
    // that child, and "Model/FL" to a transform two levels down.
    EXPECT_EQ(car->wheels[0].collider.get(), engine.find("Truck/WFL")->getComponent<WheelCollider>());
    EXPECT_EQ(car->wheels[0].visual.get(), &engine.find("Truck/Model/FL")->transform());
    // The rear right wheel's entry has no "steer" key, so this also checks that an omitted flag
    // stays false.
    EXPECT_TRUE(car->wheels[3].drive && car->wheels[3].handbrake && !car->wheels[3].steer);
    EXPECT_FLOAT_EQ(car->steerPressTime, 2.f);
    EXPECT_FALSE(truck->getComponent<VehicleSoundController>()->playsounds);
    // "Model" is the one entry in meshNames and carries a MeshFilter, which gives one target.
    EXPECT_EQ(truck->getComponent<MeshDamage>()->targets().size(), 1u);

    // Forty steps of 0.035 s give the truck 1.4 s to drop onto its suspension and the engine to
    // settle at idle.
    for (int i = 0; i < 40; ++i) engine.step(0.035f);
    EXPECT_TRUE(drive->engineOn());
    EXPECT_NEAR(drive->rpm(), 650.f, 100.f);
    // Gear 1 has ratio 0, so the idling engine does not push the truck, which the velocity check
    // below relies on.
    EXPECT_EQ(drive->gear(), 1);
    // The ground's top is at height 0. Wheel centres start at 0.05 + 0.45 = 0.5, so with radius
    // 0.45 the tyres begin 0.05 above it, within the 0.2 of suspension travel.
    for (const CarWheel& w : car->wheels) EXPECT_TRUE(w.collider->isGrounded());
    // The visible wheel sits on its collider's pose.
    Vec3 p;
    Quat q;
    car->wheels[0].collider->getWorldPose(p, q);
    EXPECT_LT(glm::length(car->wheels[0].visual->position() - p), 1e-4f);
    EXPECT_LT(drive->velocity(), 0.2f);
    Log::setEcho(true);
}

}  // namespace

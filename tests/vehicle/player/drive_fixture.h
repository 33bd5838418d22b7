/*
 * Gives each vehicle test a fresh engine, a known global state and factories for the objects it
 * drives. The constructor builds a temporary content folder and resets the static state of levels,
 * input and pause, since that outlives a single test; the destructor undoes this. A test normally
 * calls makeMain, then makeVehicle, and puts the vehicles into the controller's list itself, as
 * the factories do not. Time passes only when the test steps the engine.
 */
#pragma once
// A headless engine with a small content root, a drive controller that is not set up (its set-up finds
// no map and gives up) and hand-made vehicles: a body, a drivetrain, the input adapter and lamps.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/level.h"
#include "core/main_gameplay.h"
#include "multiplayer/hub/gameplay_gpgs.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resource_path.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/drivetrain.h"
#include "platform/vehicles/vehicle_sound_controller.h"
#include "vehicle/lights/vehicle_light.h"
#include "vehicle/player/camera_controller.h"
#include "vehicle/player/vehicle.h"
#include "vehicle/player/vehicle_controller.h"

namespace drivetest {

namespace fs = std::filesystem;

// Fifty frames a second; steps() and the lamp timing both count in this unit.
constexpr float kFrame = 0.02f;

// Plain pointers to components of one engine object. They do not own anything and must not be used
// after the fixture's engine is gone.
struct TestVehicle {
    Vehicle* v = nullptr;
    VehicleController* vc = nullptr;
    gw::Drivetrain* dt = nullptr;
    gw::Rigidbody* rb = nullptr;
};

class DriveFixture : public ::testing::Test {
protected:
    DriveFixture() {
        // The process id keeps test processes running at the same time out of each other's folder.
        // Tests within one process share the name, hence the removal before use.
        root_ = fs::temp_directory_path() / ("gw_vehicle_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "resources" / "fx");
        // Emission ends after 0.3 s and particles live 0.4 s, so the effect is over after about
        // 0.7 s; the collision test counts on that. The temporary stream closes the file at the
        // end of this statement.
        std::ofstream(root_ / "resources" / "fx" / "crash.json")
            << R"({"name": "crash", "components": [{"type": "ParticleSystem", "looping": false, "duration": 0.3,
                   "startLifetime": 0.4}]})";
        gw::ResourcePath::setContentRoot(root_);
        gw::Prefs::install(std::make_unique<gw::MemoryPrefStore>());
        gw::InputState::global().reset();
        Level::multiplayer = 0;
        Level::freeride = 0;
        Level::SetGameMode(0);
        MainGameplay::paused = false;
        MainGameplay::controller_connected = false;
    }
    ~DriveFixture() override {
        gw::InputState::global().reset();
        Level::multiplayer = 0;
        MainGameplay::paused = false;
        gw::Time::setTimeScale(1.f);
        gw::ResourcePath::setContentRoot({});
        // The engine member is destroyed after this body, so it still exists while the folder is
        // removed.
        fs::remove_all(root_);
    }

    // A drive controller that runs no set-up of its own; `go` is left to the test.
    MainGameplay* makeMain() {
        gw::GameObject* o = engine.createObject("drive");
        MainGameplay* mg = o->addComponent<MainGameplay>();
        // A second call in the same test points hub at the newer component.
        hub = o->addComponent<Gameplay_GPGS>();
        mg->multiplayer_gpgs = hub;
        return mg;
    }

    static VehicleLight* lamp(gw::Engine& e, gw::GameObject* parent, const std::string& name) {
        gw::GameObject* o = e.createObject(name, &parent->transform());
        return o->addComponent<VehicleLight>();
    }

    // The body is kinematic and without gravity, so it stays put until a test moves it or changes
    // that. Without a main the vehicle has no drive controller. The left signal has two lamps so
    // that a test can compare lamps within one group.
    TestVehicle makeVehicle(int id = 0, MainGameplay* main = nullptr) {
        gw::GameObject* o = engine.createObject("veh" + std::to_string(id));
        TestVehicle t;
        t.rb = o->addComponent<gw::Rigidbody>();
        t.rb->isKinematic = true;
        t.rb->useGravity = false;
        t.dt = o->addComponent<gw::Drivetrain>();
        o->addComponent<gw::VehicleSoundController>();
        t.vc = o->addComponent<VehicleController>();
        t.v = o->addComponent<Vehicle>();
        t.vc->vehicle = t.v;
        t.v->id = id;
        t.v->main = main;
        t.v->blinkers_left = {lamp(engine, o, "bl1"), lamp(engine, o, "bl2")};
        t.v->blinkers_right = {lamp(engine, o, "br1")};
        t.v->stops = {lamp(engine, o, "stop")};
        t.v->rear_lights = {lamp(engine, o, "rev")};
        t.v->low_beam = {lamp(engine, o, "low")};
        t.v->high_beam = {lamp(engine, o, "high")};
        t.v->sound_blink = sound(o);
        return t;
    }

    // A looped source with a silent clip, so that its playing state can be read.
    static gw::AudioSource* sound(gw::GameObject* o) {
        auto* s = o->addComponent<gw::AudioSource>();
        s->setClip(gw::AudioClip::createSilent("tick", 1.f));
        s->loop = true;
        return s;
    }

    void steps(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number loses
        // none: 0.7 s gives 35 frames.
        const int n = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }

    fs::path root_;
    gw::Engine engine;
    Gameplay_GPGS* hub = nullptr;
};

}  // namespace drivetest

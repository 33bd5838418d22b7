#pragma once
// The player vehicle: ties together its input adapter, engine sound, body, lamps, mirrors and trailer,
// and keeps the driving aids that are not physics: headlight phases, brake and reversing lights, turn
// signals with automatic cancel, hazards, horn, handbrake, cruise control; the odometer, exhaust and
// tyre smoke, the air-brake hiss, the roll-over test, the job triggers and the collision effects.

#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/vehicle_sound_controller.h"

namespace gw {
class Animation;
class AudioSource;
class Camera;
class MeshDamage;
class ParticleSystem;
}  // namespace gw

class MainGameplay;
class VehicleController;
class VehicleLight;
class Wipers;
class Trailer;
class FlatBedTrailer;

class Vehicle : public gw::Behaviour {
public:
    float rotation = 0.f;        // roll (z Euler angle) at the last after-frame update
    gw::Ref<MainGameplay> main;  // set by the drive set-up
    int id = 0;                  // vehicle id 0..11
    int category = 0;            // 0 light vehicle, above 0 heavy
    int action = 0;              // 0 driving, 1 working
    gw::Ref<gw::VehicleSoundController> soundController;
    gw::Ref<FlatBedTrailer> flatbed_trailer;
    gw::Ref<Trailer> trailer;
    gw::Ref<gw::CharacterJoint> trailer_joint;  // made by AttachTrailer
    gw::Ref<gw::GameObject> trailer_attach;     // hitch point of the trailer
    float distance = 0.f;                       // metres driven
    float distance_in_game_km = 0.f;            // odometer shown to the player
    bool brakelights = false, rearlights = false, lights_state = false, hazards = false;
    float last_update_blinkers = 0.f;
    bool leftBlinkers = false, rightBlinkers = false;
    gw::Ref<gw::GameObject> projection_light;  // carries the headlight beam's Projector
    int headlight_phase = 0;                   // 0 off, 1 low, 2 high
    std::vector<gw::Ref<VehicleLight>> stops, blinkers_left, blinkers_right, low_beam, high_beam, rear_lights;
    gw::Ref<gw::Animation> driver_anim;
    gw::Ref<gw::ParticleSystem> smoke_system, smoke_system2;
    std::vector<gw::Ref<gw::ParticleSystem>> wheels_smoke;
    float rpm_smoke = 2000.f;
    gw::Ref<gw::AudioSource> sound_blink, sound_reverse;
    std::vector<gw::Ref<gw::AudioSource>> sounds_air;
    gw::Ref<gw::AudioSource> sound_horn, start_engine, stop_engine, sound_handbrake_on, sound_handbrake_off,
        sound_speed_bump;
    gw::Ref<gw::Camera> RearCamL, RearCamR;
    gw::Ref<Wipers> wipers;
    std::string crash_particles;  // template path of the effect made at each collision contact
    gw::Ref<VehicleController> vehicleController;
    gw::Vec3 prevPosition{0};
    bool air_trigger_speed = false;
    float last_update_crash = 0.f;
    float y_blink_angles = 0.f;
    bool cruiseControl = false;
    float cruise_speed = 0.f;  // m/s
    bool flag_no_damage = true;
    std::vector<gw::Ref<gw::MeshDamage>> damage_scripts;
    gw::Ref<gw::Rigidbody> rigidbody;
    float blinker_time_off = 0.f;
    bool reset_blinker = false;
    bool handbrake = false;
    bool isOffroad = false;
    bool smoking_tyres = false;

    // Swing and twist limits of the trailer hitch, degrees.
    static constexpr float kHitchSwing1 = 120.f;
    static constexpr float kHitchSwing2 = 0.f;
    static constexpr float kHitchTwist = 20.f;
    // Blink cycle: the lamps are dark for the first part of each second.
    static constexpr float kBlinkCycle = 1.f;
    static constexpr float kBlinkDark = 0.65f;
    // A turn of more than this many degrees of heading arms the cancel, which fires after the delay.
    static constexpr float kCancelTurn = 75.f;
    static constexpr float kCancelDelay = 0.8f;
    // A roll beyond this fails the drive.
    static constexpr float kRollLimit = 75.f;
    // At most one collision counts per this many seconds.
    static constexpr float kCrashInterval = 2.f;
    static constexpr float kOdometerFactor = 0.0594f;
    static constexpr float kCruiseThrottle = 0.2f;

    // ---- lights and signals
    void Blinkers(int dir, bool on);
    void Headlights(int phase);
    void RearLights(bool on);
    void StopLights(bool on);
    void HazardLights(bool on);
    void Hazards();
    void TurnSignals(int dir);
    void Horn(bool on);
    void Handbrake();
    int HeadlightSwitch();
    void CruiseControl(bool on);
    void SwitchMirrors(bool on);
    void WiperSwitch();
    void SwitchAction();
    void AttachTrailer();
    void DetachTrailer();
    void Repair();
    void StopMe();
    void Raining(bool) {}
    static float calculateDifferenceBetweenAngles(float first, float second);

    // True when a roll angle (any range, degrees) counts as rolled over: beyond 75 degrees either side,
    // lying upside down included.
    static bool RolledOver(float zAngle);

    void onCreate() override;
    void onEnable() override;
    void lateUpdate() override;
    void onTriggerEnter(gw::Collider& other) override;
    void onTriggerExit(gw::Collider& other) override;
    void onCollisionEnter(const gw::Collision& collision) override;
    void visit(gw::FieldVisitor& v) override;

private:
    void SendStats(int horn, int blinkers, int headlights, int stoplights, int rearlights);
    void SwitchLamps(const std::vector<gw::Ref<VehicleLight>>& lamps, bool on);
    void SpawnCrashEffect(const gw::Vec3& at);
    gw::Routine HoldStill();
    bool enabledOnce_ = false;
    bool stopMeRunning_ = false;
};

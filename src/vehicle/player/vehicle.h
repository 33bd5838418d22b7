#pragma once
// The player vehicle: ties together its input adapter, engine sound, body and trailer. Lights,
// blinkers, horn, cruise control, the odometer, the roll test and the job triggers come with the
// player-vehicle work; for now it holds what the drive set-up needs and joins the trailer.

#include "platform/engine/game_object.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicles/vehicle_sound_controller.h"

class MainGameplay;
class VehicleController;
class Trailer;
class FlatBedTrailer;

class Vehicle : public gw::Behaviour {
public:
    float rotation = 0.f;
    gw::Ref<MainGameplay> main;  // set by the drive set-up
    int id = 0;                  // vehicle id 0..11
    int category = 0;            // 0 light vehicle, above 0 heavy
    int action = 0;              // 0 driving, 1 working
    gw::Ref<gw::VehicleSoundController> soundController;
    gw::Ref<FlatBedTrailer> flatbed_trailer;
    gw::Ref<Trailer> trailer;
    gw::Ref<gw::CharacterJoint> trailer_joint;  // made by AttachTrailer
    gw::Ref<gw::GameObject> trailer_attach;     // hitch point of the trailer
    float distance = 0.f;
    float distance_in_game_km = 0.f;
    int headlight_phase = 0;
    gw::Ref<VehicleController> vehicleController;
    gw::Ref<gw::Rigidbody> rigidbody;
    bool handbrake = false;

    // Swing and twist limits of the trailer hitch, degrees.
    static constexpr float kHitchSwing1 = 120.f;
    static constexpr float kHitchSwing2 = 0.f;
    static constexpr float kHitchTwist = 20.f;

    // Joins `trailer`: moves it to the hitch point and links the two bodies with a character joint.
    void AttachTrailer();

    void onCreate() override;
    void visit(gw::FieldVisitor& v) override;
};

#pragma once
// The input adapter between the drive's controls and the vehicle package. The touch controls, the
// tilt sensor, a game controller, the keyboard and the drive controller write the control fields;
// once per frame the package's input hook reads them and gets throttle, brake, steering, handbrake,
// clutch, engine start and target gear. It also turns the package's speed into the read-out (km/h or
// mph), holds the gear requests, and engages first gear by itself in the automatic gearbox.

#include "platform/vehicles/car_controller.h"

class MainGameplay;
class Vehicle;

class VehicleController : public gw::CarController {
public:
    gw::Ref<Vehicle> vehicle;  // the vehicle on the same object
    bool controller_connected = false;
    float vehicleSpeed = 0.f;     // in the player's unit (km/h, or mph when mph is 1)
    float vehicleSpeed_Km = 0.f;  // km/h
    float gas = 0.f;
    float brakeValue = 0.f;
    float handbrakeValue = 0.f;
    float steer = 0.f;   // -1 left .. 1 right: buttons, touch wheel, keyboard
    float clutch = 0.f;  // 0 released .. 1 pressed
    bool changed_gear = true;  // false while a gear request waits to be delivered
    int gear_to_change = 1;
    float steerSensitivity = 0.25f;
    int drivingMode = 0;  // 0 tilt, 1 buttons, 2 steering wheel, 3 real
    int mph = 0;
    bool manual = false;
    bool realmode = false;
    bool start_engine = false;  // the driver's starter in driving mode 3

    static constexpr float kMphPerKmh = 0.62f;
    // The tilt's gain falls to nothing at this read-out.
    static constexpr float kTiltSpeedLimit = 400.f;

    // Reads the stored driving mode, slider-pedal and gearbox choices into the smoothing times, manual
    // and realmode.
    void RefreshSteeringMode();
    void GearForward();
    void GearReverse();
    void ManualUp();
    void ManualDown();

    // The steering handed to the package this frame (see the input hook).
    float SteeringInput() const;
    // The drive controller this vehicle belongs to (its own, else the running one).
    MainGameplay* Main() const;

    // False (with one log line) when the drivetrain's starter cannot turn its engine up to the firing
    // speed against the engine's own drag: such a vehicle never starts.
    bool StarterTurnsEngine() const;

    void onInput(gw::CarInput& in) override;
    void onCreate() override;
    void start() override;
    void visit(gw::FieldVisitor& v) override;

private:
    void Request(int gear);
    mutable bool starterWarned_ = false;
};

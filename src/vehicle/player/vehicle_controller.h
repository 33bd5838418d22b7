#pragma once
// The input adapter between the drive's controls and the vehicle package: the touch controls, the
// keyboard and the drive controller write the control fields, and the package's input hook reads
// them each frame. Tilt steering, the gear requests' rules, the H-shifter and the engine-start logic
// come with the vehicle-input work.

#include "platform/vehicles/car_controller.h"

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
    float steer = 0.f;
    float clutch = 0.f;
    bool changed_gear = true;  // false while a gear request waits to be delivered
    int gear_to_change = 1;
    float steerSensitivity = 0.25f;
    int drivingMode = 0;
    int mph = 0;
    bool manual = false;
    bool realmode = false;
    bool start_engine = false;

    static constexpr float kMphPerKmh = 0.62f;

    void onInput(gw::CarInput& in) override;
    void onCreate() override;
    void update() override;
    void visit(gw::FieldVisitor& v) override;
};

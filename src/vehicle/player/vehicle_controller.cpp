#include "vehicle/player/vehicle_controller.h"

#include <cmath>

#include "platform/vehicles/drivetrain.h"
#include "vehicle/player/vehicle.h"

GW_REGISTER_COMPONENT(VehicleController);

void VehicleController::onCreate() {
    if (!vehicle) vehicle = getComponent<Vehicle>();
}

void VehicleController::onInput(gw::CarInput& in) {
    in.throttle = gas;
    in.brake = brakeValue;
    in.steering = steer;
    in.handbrake = handbrakeValue;
    in.clutch = clutch;
    in.startEngine = start_engine;
    if (!changed_gear) {
        in.targetGear = gear_to_change;
        changed_gear = true;
    }
}

void VehicleController::update() {
    CarController::update();
    const gw::Drivetrain* dt = drivetrain();
    vehicleSpeed_Km = (dt ? std::fabs(dt->velocity()) : std::fabs(forwardSpeed())) * 3.6f;
    vehicleSpeed = mph == 1 ? vehicleSpeed_Km * kMphPerKmh : vehicleSpeed_Km;
}

void VehicleController::visit(gw::FieldVisitor& v) {
    CarController::visit(v);
    v("vehicle", vehicle);
    v("gas", gas);
    v("brakeValue", brakeValue);
    v("handbrakeValue", handbrakeValue);
    v("steer", steer);
    v("clutch", clutch);
    v("gear_to_change", gear_to_change);
    v("steerSensitivity", steerSensitivity);
    v("drivingMode", drivingMode);
    v("mph", mph);
    v("manual", manual);
    v("realmode", realmode);
}

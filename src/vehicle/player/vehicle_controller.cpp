/*
 * Fills the vehicle package's input record from the public control fields and turns the package's
 * speed into the read-out. onCreate() loads the stored settings, start() checks the starter, and
 * from then on onInput() does the work, asking SteeringInput() for the steering and Main() for the
 * engine switch. A gear travels in two steps: Request() stores it and clears changed_gear, and the
 * next onInput() delivers it. Sensitivity and speed unit are read in onCreate() alone, so
 * RefreshSteeringMode() does not renew them.
 */
#include "vehicle/player/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "core/level.h"
#include "core/main_gameplay.h"
#include "platform/input/input.h"
#include "platform/engine/log.h"
#include "platform/vehicles/drivetrain.h"
#include "vehicle/player/vehicle.h"

GW_REGISTER_COMPONENT(VehicleController);

void VehicleController::onCreate() {
    if (!vehicle) vehicle = getComponent<Vehicle>();
    RefreshSteeringMode();
    steerSensitivity = Level::GetSensitivity();
    mph = Level::GetSpeed();
    controller_connected = !gw::Input::getJoystickNames().empty();
}

void VehicleController::start() {
    CarController::start();
    StarterTurnsEngine();
}

// A vehicle without a drivetrain counts as able to start. A torque equal to the drag does not: 100
// N m against 100 N m gives false.
bool VehicleController::StarterTurnsEngine() const {
    const gw::Drivetrain* dt = drivetrain();
    if (!dt) return true;
    const float drag = dt->frictionAt(dt->fireRpm);
    if (dt->starterTorque > drag) return true;
    if (!starterWarned_) {
        starterWarned_ = true;
        gw::Log::warning("VehicleController on " + gameObject().name() + ": the starter (" +
                         std::to_string(dt->starterTorque) + " N m) cannot turn the engine against its drag at " +
                         std::to_string(dt->fireRpm) + " rpm (" + std::to_string(drag) +
                         " N m); the engine will not start. Raise the Drivetrain's starterTorque.");
    }
    return false;
}

void VehicleController::RefreshSteeringMode() {
    drivingMode = Level::GetDrivingMode();
    if (drivingMode == 1) {
        steerPressTime = 2.f;  // the buttons' steps become a ramp; the release keeps its template time
    } else {
        steerPressTime = 0.f;
        steerReleaseTime = 0.f;
    }
    if (Level::GetSliderPedals() == 1) {
        throttlePressTime = throttleReleaseTime = 0.f;
        brakePressTime = brakeReleaseTime = 0.f;
    }
    // Stands before the mode 3 test, which overrides it: that mode gets manual gears whatever the
    // stored gearbox choice says.
    manual = Level::GetGear() == 1;
    if (drivingMode == 3) {
        manual = true;
        realmode = true;
    }
}

void VehicleController::Request(int gear) {
    gear_to_change = gear;
    changed_gear = false;
}

void VehicleController::GearForward() { Request(2); }
void VehicleController::GearReverse() { Request(0); }

void VehicleController::ManualUp() {
    const gw::Drivetrain* dt = drivetrain();
    if (!dt) return;
    // Counted from the gear engaged now, not from a waiting request, so two calls within one frame
    // ask for the same gear. With six ratios, gear 5 asks for 6, which is dropped.
    const int g = dt->gear() + 1;
    if (g < static_cast<int>(dt->gearRatios.size())) Request(g);
}

void VehicleController::ManualDown() {
    const gw::Drivetrain* dt = drivetrain();
    if (!dt) return;
    const int g = dt->gear() - 1;
    if (g >= 0) Request(g);
}

MainGameplay* VehicleController::Main() const {
    if (Vehicle* v = vehicle.get())
        if (MainGameplay* m = v->main.get()) return m;
    return MainGameplay::Instance();
}

float VehicleController::SteeringInput() const {
    if (controller_connected) return std::clamp(gw::Input::getAxis("Horizontal") * 0.5f, -1.f, 1.f);
    bool driven = false;
    if (MainGameplay* m = Main()) {
        const int i = m->currVehicle;
        if (i >= 0 && i < static_cast<int>(m->vehicles.size()) && m->vehicles[i] && vehicle)
            driven = m->vehicles[i]->id == vehicle->id;
    }
    // A desktop has no tilt sensor: there the keyboard's steering stands in for the tilt.
    if ((drivingMode == 0 || drivingMode == 3) && driven && gw::InputState::global().hasSensor()) {
        // The gain falls with speed but never turns the steering round; the result stays in range.
        const float factor = std::max(0.f, 1.f - vehicleSpeed / kTiltSpeedLimit);
        // At a read-out of 100, tilt 0.8 and sensitivity 0.25, the factor is 0.75 and the steering
        // 0.15.
        const float tilt = gw::Input::acceleration().x * steerSensitivity * factor;
        // NaN would pass through std::clamp unchanged, hence the test before it.
        return std::isfinite(tilt) ? std::clamp(tilt, -1.f, 1.f) : 0.f;
    }
    return steer;
}

void VehicleController::onInput(gw::CarInput& in) {
    MainGameplay* m = Main();
    const gw::Drivetrain* dt = drivetrain();
    const Vehicle* v = vehicle.get();
    const bool cruise = v && v->cruiseControl;

    in.clutch = Level::GetDrivingMode() == 3 ? clutch : 0.f;
    // Outside the real mode the driver has no starter: the package's engine is kept running, and the
    // drive controller's engine switch cuts the throttle and the sound.
    in.startEngine = realmode ? start_engine : true;
    in.steering = SteeringInput();
    // A missing drive controller or a stopped engine gives zero even under cruise control, which
    // otherwise replaces the pedal.
    in.throttle = (!m || !m->engine_on) ? 0.f : cruise ? Vehicle::kCruiseThrottle : gas;
    in.brake = brakeValue;
    in.handbrake = handbrakeValue;

    const int present = dt ? dt->gear() : 1;
    int target = present;
    // Outside the real mode a request is handed over once, and later frames ask for the gear
    // already engaged; in the real mode it is repeated until another replaces it.
    if (!changed_gear) {
        target = gear_to_change;
        changed_gear = true;
    } else if (realmode) {
        target = gear_to_change;
    }

    if (!MainGameplay::paused) {
        vehicleSpeed_Km = (dt ? dt->velocity() : std::fabs(forwardSpeed())) * 3.6f;
        vehicleSpeed = mph == 1 ? vehicleSpeed_Km * kMphPerKmh : vehicleSpeed_Km;
    }

    // gear_to_change keeps its value after delivery, so once GearReverse() has stored 0 this
    // automatic engagement stays off until another gear is requested.
    if (!manual && vehicleSpeed_Km < 5.f && gas > 0.1f && target != 2 && gear_to_change != 0 && !cruise) target = 2;

    // A gear the vehicle does not have is not asked for.
    const int top = dt ? dt->topGear() : 1;
    if (target < 0 || target > top) target = present;
    in.targetGear = target;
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

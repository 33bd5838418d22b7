#pragma once
// Engine, clutch and gearbox of a vehicle. Gear numbers: 0 reverse, 1 neutral, 2 and up forward
// (2 is first gear); the highest gear is gearRatios.size() - 1. The car controller steps it once per
// physics step with the driven wheels' speed and hands the returned torque to those wheels; it can
// also be stepped alone (tests, tools) with any wheel speed.

#include <vector>

#include "platform/engine/game_object.h"

namespace gw {

// What the drivetrain is given in one physics step.
struct DrivetrainInput {
    float throttle = 0;     // 0..1
    float clutchPedal = 0;  // 0 released (clutch closed) .. 1 pressed (open); unused with autoClutch
    float wheelRpm = 0;     // mean revolutions per minute of the driven wheels, positive rolling forward
};

class Drivetrain : public Behaviour {
public:
    // ---- tuning (template fields)
    // Per gear number. The reverse entry drives backwards whatever its sign; neutral's is unused.
    std::vector<float> gearRatios{-3.5f, 0.f, 3.6f, 2.2f, 1.5f, 1.1f, 0.85f};
    float finalRatio = 3.9f;
    float maxPower = 110.f;        // kW, reached at maxPowerRpm
    float maxPowerRpm = 5500.f;
    float maxTorque = 230.f;       // N m, reached at maxTorqueRpm
    float maxTorqueRpm = 3500.f;
    float idleRpm = 800.f;
    float maxRpm = 6500.f;         // rev limit: no fuel at or above it
    float engineInertia = 0.25f;   // kg m^2 of engine and flywheel
    float engineFriction = 0.12f;  // internal drag at the rev limit, as a fraction of maxTorque
    float efficiency = 0.9f;       // of gearbox and final drive
    bool automatic = true;         // automatic shifting between forward gears
    float shiftUpRpm = 5000.f;     // gearbox-side revolutions that shift up ...
    float shiftDownRpm = 2200.f;   // ... and down (the gap is the hysteresis)
    float shiftTime = 0.25f;       // the automatic clutch stays open this long after a gear change
    float shiftDelay = 0.8f;       // least time between two automatic shifts
    bool autoClutch = true;        // the clutch closes by itself as the engine revs above idle
    float clutchEngageRpm = 1000.f;  // above idle, where the automatic clutch is fully closed
    float clutchCloseTime = 0.6f;    // seconds for the automatic clutch to close fully
    float clutchTorque = 1.6f;     // most torque the closed clutch carries, as a multiple of maxTorque
    bool canStall = false;
    float stallRpm = 350.f;        // a running engine dragged below this stalls (when it may)
    float starterTorque = 60.f;    // N m from the starter while cranking
    float crankTime = 1.5f;        // one startEngine() call cranks this long at most
    float fireRpm = 250.f;         // a cranked engine catches at this speed
    bool startRunning = true;      // the engine runs when the vehicle appears
    int startGear = 1;             // neutral

    void visit(FieldVisitor& v) override;
    void start() override;

    // ---- state
    int gear() const { return gear_; }
    int topGear() const { return static_cast<int>(gearRatios.size()) - 1; }
    float rpm() const { return rpm_; }
    bool engineOn() const { return engineOn_; }
    bool cranking() const { return cranking_; }
    bool stalled() const { return stalled_; }  // set by a stall, cleared when the engine runs again
    // Speed of the vehicle in m/s, never negative (set by the car controller each step).
    float velocity() const { return velocity_; }
    void setVelocity(float metresPerSecond);
    // Clutch closure of the last step, 0 open .. 1 closed, and whether it slipped.
    float clutchEngagement() const { return clutch_; }
    bool clutchSlipping() const { return slipping_; }
    // Total torque at the driven wheels from the last step, N m, positive driving forward.
    float wheelTorque() const { return wheelTorque_; }
    bool shifting() const { return shiftTimer_ > 0; }

    // Signed ratio of a gear (reverse negative, neutral and unknown gears 0), and with the final drive.
    float gearRatio(int gear) const;
    float totalRatio() const { return gearRatio(gear_) * finalRatio; }

    // maxPower and maxTorque as the vehicle was built (taken when it starts), and restoring them.
    float initialMaxPower() const;
    float initialMaxTorque() const;
    void restorePower();

    // ---- torque curve
    // Full-throttle torque in N m at an engine speed, from maxTorque (rising to maxTorqueRpm) and
    // maxPower (the torque that power allows, falling off past maxPowerRpm).
    float torqueAt(float rpm) const;
    float powerAt(float rpm) const;  // kW
    // Internal drag of the engine at a speed, N m.
    float frictionAt(float rpm) const;

    // ---- commands
    // Engages a gear of the table; a gear outside it is refused with a log line (false).
    bool shiftTo(int gear);
    // Starts cranking (for up to crankTime; calling again extends it). Nothing when running.
    void startEngine();
    void stopEngine();

    // One physics step; returns wheelTorque().
    float step(const DrivetrainInput& in, float dt);

private:
    void captureInitial() const;
    void init();
    void changeGear(int g);

    int gear_ = 1;
    float rpm_ = 0;
    bool engineOn_ = false;
    bool cranking_ = false;
    bool stalled_ = false;
    float crankTimer_ = 0;
    float catchTimer_ = 0;  // a freshly caught engine is not tested for a stall yet
    float velocity_ = 0;
    float clutch_ = 0;
    bool slipping_ = false;
    bool locked_ = false;
    int slipSign_ = 0;  // which side was faster while slipping in the last step
    float wheelRpmSmoothed_ = 0;
    float wheelTorque_ = 0;
    float shiftTimer_ = 0;
    float shiftCooldown_ = 0;
    bool initialised_ = false;
    mutable bool captured_ = false;
    mutable float initialPower_ = 0;
    mutable float initialTorque_ = 0;
};

}  // namespace gw

#include "platform/vehicles/drivetrain.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/log.h"

namespace gw {

namespace {
constexpr float kRpmToRadPerSec = 2.f * kPi / 60.f;
}

GW_REGISTER_COMPONENT(Drivetrain);

void Drivetrain::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("gearRatios", gearRatios);
    v("finalRatio", finalRatio);
    v("maxPower", maxPower);
    v("maxPowerRpm", maxPowerRpm);
    v("maxTorque", maxTorque);
    v("maxTorqueRpm", maxTorqueRpm);
    v("idleRpm", idleRpm);
    v("maxRpm", maxRpm);
    v("engineInertia", engineInertia);
    v("engineFriction", engineFriction);
    v("efficiency", efficiency);
    v("automatic", automatic);
    v("shiftUpRpm", shiftUpRpm);
    v("shiftDownRpm", shiftDownRpm);
    v("shiftTime", shiftTime);
    v("shiftDelay", shiftDelay);
    v("autoClutch", autoClutch);
    v("clutchEngageRpm", clutchEngageRpm);
    v("clutchCloseTime", clutchCloseTime);
    v("clutchTorque", clutchTorque);
    v("canStall", canStall);
    v("stallRpm", stallRpm);
    v("starterTorque", starterTorque);
    v("crankTime", crankTime);
    v("fireRpm", fireRpm);
    v("startRunning", startRunning);
    v("startGear", startGear);
}

void Drivetrain::start() { init(); }

void Drivetrain::init() {
    if (initialised_) return;
    initialised_ = true;
    captureInitial();
    if (topGear() < 2)
        Log::warning("Drivetrain on " + name() + ": the gear table needs reverse, neutral and at least one forward gear");
    gear_ = (startGear >= 0 && startGear <= topGear()) ? startGear : std::min(1, std::max(0, topGear()));
    if (startGear < 0 || startGear > topGear())
        Log::warning("Drivetrain on " + name() + ": start gear " + std::to_string(startGear) +
                     " is outside the gear table; using neutral");
    engineOn_ = startRunning;
    rpm_ = startRunning ? idleRpm : 0.f;
}

void Drivetrain::captureInitial() const {
    if (captured_) return;
    captured_ = true;
    initialPower_ = maxPower;
    initialTorque_ = maxTorque;
}

float Drivetrain::initialMaxPower() const {
    captureInitial();
    return initialPower_;
}

float Drivetrain::initialMaxTorque() const {
    captureInitial();
    return initialTorque_;
}

void Drivetrain::restorePower() {
    captureInitial();
    maxPower = initialPower_;
    maxTorque = initialTorque_;
}

void Drivetrain::setVelocity(float metresPerSecond) {
    velocity_ = std::isfinite(metresPerSecond) ? std::fabs(metresPerSecond) : 0.f;
}

float Drivetrain::gearRatio(int g) const {
    if (g < 0 || g > topGear() || g == 1) return 0.f;
    float r = gearRatios[static_cast<size_t>(g)];
    return g == 0 ? -std::fabs(r) : r;
}

float Drivetrain::torqueAt(float rpm) const {
    if (!(rpm > 0.f) || maxTorque <= 0.f) return 0.f;
    // Rising towards the torque peak, flat after it, then capped by what the power allows.
    float t = maxTorque;
    if (maxTorqueRpm > 0.f && rpm < maxTorqueRpm) {
        float f = 1.f - rpm / maxTorqueRpm;
        t = maxTorque * (1.f - 0.55f * f * f);
    }
    if (maxPower > 0.f) {
        float powerLimited = maxPower * 1000.f / (rpm * kRpmToRadPerSec);
        t = std::min(t, powerLimited);
        if (rpm > maxPowerRpm && maxRpm > maxPowerRpm) {
            float f = std::min(1.f, (rpm - maxPowerRpm) / (maxRpm - maxPowerRpm));
            t *= 1.f - 0.3f * f;
        }
    }
    return std::max(0.f, t);
}

float Drivetrain::powerAt(float rpm) const { return torqueAt(rpm) * rpm * kRpmToRadPerSec / 1000.f; }

float Drivetrain::frictionAt(float rpm) const {
    if (!(rpm > 0.f)) return 0.f;
    float top = maxRpm > 0.f ? maxRpm : 1.f;
    return engineFriction * maxTorque * (0.25f + 0.75f * rpm / top);
}

void Drivetrain::changeGear(int g) {
    if (g == gear_) return;
    // The automatic clutch lets go between two driving gears; out of neutral it simply closes.
    if (gear_ != 1 && g != 1) {
        shiftTimer_ = shiftTime;
        clutch_ = 0.f;
    }
    gear_ = g;
}

bool Drivetrain::shiftTo(int g) {
    init();
    if (g < 0 || g > topGear()) {
        Log::warning("Drivetrain on " + name() + ": gear " + std::to_string(g) + " is not in the gear table (0.." +
                     std::to_string(topGear()) + ")");
        return false;
    }
    changeGear(g);
    return true;
}

void Drivetrain::startEngine() {
    init();
    if (engineOn_) return;
    cranking_ = true;
    crankTimer_ = crankTime;
}

void Drivetrain::stopEngine() {
    init();
    engineOn_ = false;
    cranking_ = false;
}

float Drivetrain::step(const DrivetrainInput& in, float dt) {
    init();
    if (!(dt > 0.f)) return wheelTorque_;
    shiftTimer_ = std::max(0.f, shiftTimer_ - dt);
    shiftCooldown_ = std::max(0.f, shiftCooldown_ - dt);
    catchTimer_ = std::max(0.f, catchTimer_ - dt);
    if (cranking_) {
        crankTimer_ -= dt;
        if (crankTimer_ <= 0.f) cranking_ = false;
    }
    const float wheelRpm = std::isfinite(in.wheelRpm) ? in.wheelRpm : 0.f;
    // Shift decisions look at a smoothed wheel speed: a wheel that hops or spins for a step must not
    // throw the gearbox about.
    wheelRpmSmoothed_ += (wheelRpm - wheelRpmSmoothed_) * std::min(1.f, dt / 0.25f);

    if (automatic && engineOn_ && gear_ >= 2 && shiftTimer_ <= 0.f && shiftCooldown_ <= 0.f && !slipping_) {
        float seen = wheelRpmSmoothed_ * gearRatio(gear_) * finalRatio;
        if (seen > shiftUpRpm && gear_ < topGear() && gearRatio(gear_ + 1) > 0.f) {
            changeGear(gear_ + 1);
            shiftCooldown_ = shiftDelay;
        } else if (seen < shiftDownRpm && gear_ > 2 && gearRatio(gear_) > 0.f) {
            // Only when the lower gear does not land above the up-shift point straight away.
            float lower = seen * gearRatio(gear_ - 1) / gearRatio(gear_);
            if (lower < shiftUpRpm * 0.9f) {
                changeGear(gear_ - 1);
                shiftCooldown_ = shiftDelay;
            }
        }
    }

    const float ratio = totalRatio();
    const float gbRpm = wheelRpm * ratio;
    const bool autoShifting = autoClutch && shiftTimer_ > 0.f;

    float throttle = std::clamp(std::isfinite(in.throttle) ? in.throttle : 0.f, 0.f, 1.f);
    if (!engineOn_) {
        throttle = 0.f;
    } else {
        // The idle governor keeps a running engine at idle; the limiter cuts fuel at the top; an
        // automatic shift lifts off.
        if (autoShifting) throttle = 0.f;
        if (rpm_ < idleRpm) throttle = std::max(throttle, std::clamp((idleRpm - rpm_) / 150.f, 0.f, 1.f));
        if (rpm_ >= maxRpm) throttle = 0.f;
    }
    float engineTorque = throttle * torqueAt(std::max(rpm_, fireRpm));
    if (cranking_ && !engineOn_) engineTorque += starterTorque;
    const float net = engineTorque - frictionAt(rpm_);

    float c = 0.f;
    if (ratio != 0.f) {
        if (autoClutch) {
            if (autoShifting) {
                c = 0.f;
            } else if (wheelRpmSmoothed_ * ratio >= idleRpm) {
                c = 1.f;  // rolling in gear fast enough to keep the engine running
            } else {
                // Pulling away: closes with the revs, and over clutchCloseTime, so it slips in.
                float target = std::clamp((rpm_ - idleRpm) / std::max(1.f, clutchEngageRpm), 0.f, 1.f);
                c = target <= clutch_ ? target
                                      : std::min(target, clutch_ + (clutchCloseTime > 0.f ? dt / clutchCloseTime : 1.f));
            }
        } else {
            c = 1.f - std::clamp(std::isfinite(in.clutchPedal) ? in.clutchPedal : 0.f, 0.f, 1.f);
        }
    }
    clutch_ = c;

    // Torque per rpm of speed change of the engine within this step.
    const float k = std::max(1e-4f, engineInertia) * kRpmToRadPerSec / dt;
    const float capacity = c * clutchTorque * std::max(0.f, maxTorque);
    float clutchOut = 0.f;
    const int lastSlip = slipSign_;
    slipping_ = false;
    slipSign_ = 0;
    if (autoShifting && ratio != 0.f) {
        // The gearbox brings the engine to the new gear's speed while the clutch is open.
        rpm_ += (std::max(gbRpm, idleRpm) - rpm_) * std::min(1.f, dt / (shiftTimer_ + dt));
    } else if (capacity <= 0.f) {
        rpm_ += net / k;
    } else {
        // Slipping, the clutch carries its capacity towards the slower side. It locks once the torque
        // that brings the engine to the gearbox speed within this step fits in that capacity, or when
        // the two speeds crossed since the last step. Locked, the engine follows the wheels and hands
        // over its own torque (not its flywheel's), and it stays locked while the clutch can carry
        // that torque: a wheel that hops for a step does not make it slip and kick back.
        const float needed = net - (gbRpm - rpm_) * k;
        const int sign = rpm_ >= gbRpm ? 1 : -1;
        const bool hold = locked_ ? std::fabs(net) <= capacity
                                  : (std::fabs(needed) <= capacity || (lastSlip != 0 && sign != lastSlip));
        if (hold) {
            locked_ = true;
            rpm_ = gbRpm;
            clutchOut = std::clamp(net, -capacity, capacity);
        } else {
            locked_ = false;
            slipping_ = true;
            slipSign_ = sign;
            clutchOut = needed > 0.f ? capacity : -capacity;
            rpm_ += (net - clutchOut) / k;
        }
    }
    if (capacity <= 0.f || autoShifting || ratio == 0.f) locked_ = false;
    if (!std::isfinite(rpm_) || rpm_ < 0.f) rpm_ = 0.f;

    if (engineOn_ && rpm_ < stallRpm && catchTimer_ <= 0.f) {
        if (canStall) {
            engineOn_ = false;
            stalled_ = true;
            Log::info("Drivetrain on " + name() + ": engine stalled");
        } else {
            rpm_ = stallRpm;
        }
    }
    if (!engineOn_ && cranking_ && rpm_ >= fireRpm) {
        engineOn_ = true;
        cranking_ = false;
        stalled_ = false;
        catchTimer_ = 0.5f;
    }

    wheelTorque_ = clutchOut * ratio * efficiency;
    return wheelTorque_;
}

}  // namespace gw

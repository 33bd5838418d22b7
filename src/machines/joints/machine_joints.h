#pragma once
// The three joint kinds every work machine moves its parts with, once per physics step: pivots
// (turned about one local axis), linear extenders (moved along a local axis or stretched along local
// y scale) and tipping bodies (a dump body turned about local x in 0.4 degree steps). The control
// values, limits, parts and sounds stay fields of the machine component; these types hold only the
// per-joint numbers and the step rule, and MachineJoints lists the numbers of every machine's joints.

#include "platform/engine/game_object.h"

enum class JointAxis { X = 0, Y = 1, Z = 2 };

// Signed offset from a to b in degrees: (b - a) modulo 360, then minus 360 above 180, so in (-180, 180].
float SignedOffset(float a, float b);

// The angle every machine threshold is tested against: the part's local Euler angle e about `axis`
// (reported 0 up to 360), negated and wrapped, S(e, 0). A part turned by +20 degrees reads -20.
float ReadBackAngle(const gw::Transform& part, JointAxis axis);

// What one joint did in one physics step.
struct JointStep {
    bool active = false;  // the control drives the joint (its loop sound runs, also at a limit)
    bool moved = false;   // the part was written
    float value = 0;      // afterwards: the local Euler angle about the axis, the position or the scale
};

// Starts the loop sound while the control is held and stops it when let go. Any type with
// isPlaying(), play() and stop() serves (the machines pass their AudioSource, as a pointer or a
// Ref); an empty one is allowed.
template <class Sound>
void HoldLoopSound(Sound* sound, bool active) {
    if (!sound) return;
    if (active) {
        if (!sound->isPlaying()) sound->play();
    } else if (sound->isPlaying()) {
        sound->stop();
    }
}
template <class Sound>
void HoldLoopSound(const gw::Ref<Sound>& sound, bool active) {
    HoldLoopSound(sound.get(), active);
}

// How a pivot writes its new angle: the axis alone with the other two angles 0, or the tow truck's
// base pose (0, -90, z).
enum class PivotPose { AxisOnly, TowBase };

// A part turned about one local axis by |d| x k + c degrees per step, the step growing with the
// control's deflection. The positive step raises the Euler angle e (so the read-back angle falls).
struct Pivot {
    JointAxis axis = JointAxis::X;
    // +1: a control above positiveThreshold drives the positive step and one below -negativeThreshold
    // the negative step; -1: the other way round (a control below -positiveThreshold drives the
    // positive step).
    int positiveSign = 1;
    float positiveThreshold = 0.25f;
    float negativeThreshold = 0.25f;
    float kPositive = 0.75f, cPositive = 0.1f;
    float kNegative = 0.75f, cNegative = 0.1f;
    bool limited = true;
    PivotPose pose = PivotPose::AxisOnly;

    // One physics step with control d. Limits are read-back angles in degrees: a positive step is taken
    // only while min + 1 < A < max + 1, a negative one only while min - 1 < A < max - 1. A null part
    // moves nothing; the result still tells whether the control is active.
    JointStep Step(gw::Transform* part, float d, float minLimit, float maxLimit) const;
    // The same, then the loop sound rule.
    template <class Sound>
    JointStep Step(gw::Transform* part, float d, float minLimit, float maxLimit, const Sound& sound) const {
        JointStep s = Step(part, d, minLimit, maxLimit);
        HoldLoopSound(sound, s.active);
        return s;
    }
};

// Which value an extender moves and how the part is written back.
enum class ExtenderValue {
    PositionYOnly,  // local position written as (0, v, 0)
    PositionY,      // local position y; x and z kept
    PositionZ,      // local position z; x and y kept
    ScaleY,         // local scale written as (1, v, 1)
};

// A part moved by d x s per step while the control is active (|d| > 0.25) and the value inside its
// range: extending only while v < out, retracting only while v > in.
struct LinearExtender {
    ExtenderValue value = ExtenderValue::PositionY;
    float s = 0.1f;
    float threshold = 0.25f;

    JointStep Step(gw::Transform* part, float d, float in, float out) const;
    template <class Sound>
    JointStep Step(gw::Transform* part, float d, float in, float out, const Sound& sound) const {
        JointStep s_ = Step(part, d, in, out);
        HoldLoopSound(sound, s_.active);
        return s_;
    }
};

// A dump body turned about local x by 0.4 degrees per step in the direction of a three-state control
// (-1, 0, +1). The dumper truck tips toward its max_angle with +1 and has a tailgate that turns against
// the body; the cat-haul turns the other way and has none. Any control other than -1 or +1 counts as 0.
struct TippingBody {
    // +1 for the dumper truck's rule, -1 for the cat-haul's.
    int sense = 1;
    float stepDegrees = 0.4f;

    // `door` may be null. With a control of -1 or +1 the door, when given, receives (-e, 0, 0) after
    // the step, e being the body's angle then, taken or not; with 0 nothing is written.
    JointStep Step(gw::Transform* body, int dir, int minAngle, int maxAngle, gw::Transform* door = nullptr) const;
    template <class Sound>
    JointStep Step(gw::Transform* body, int dir, int minAngle, int maxAngle, gw::Transform* door,
                   const Sound& sound) const {
        JointStep s = Step(body, dir, minAngle, maxAngle, door);
        HoldLoopSound(sound, s.active);
        return s;
    }
};

// The joints of every machine, named Class_part. The machines step them in this order of rows.
struct MachineJoints {
    // Excavator: swing (no limits; turns negative already below -0.15), boom, stick, bucket.
    static constexpr Pivot Excavator_base_pivot{.axis = JointAxis::Y, .negativeThreshold = 0.15f, .limited = false};
    static constexpr Pivot Excavator_boom{.axis = JointAxis::X};
    static constexpr Pivot Excavator_stick{.axis = JointAxis::X, .positiveSign = -1};
    static constexpr Pivot Excavator_bucket{.axis = JointAxis::X};
    // Bulldozer: arm (its control is the joystick's y negated, done by the caller) and blade.
    static constexpr Pivot Bulldozer_brat{.axis = JointAxis::X, .positiveSign = -1};
    static constexpr Pivot Bulldozer_bucket{.axis = JointAxis::X};
    // Log truck: crane base, second arm, claws; then the telescopic arm.
    static constexpr Pivot LogTruck_brat_baza{.axis = JointAxis::Y};
    static constexpr Pivot LogTruck_brat_2{.axis = JointAxis::X, .positiveSign = -1};
    static constexpr Pivot LogTruck_claw1{.axis = JointAxis::X};
    static constexpr LinearExtender LogTruck_brat_extensibil{.value = ExtenderValue::PositionYOnly, .s = 15.5f};
    // Forklift: mast tilt and forks.
    static constexpr Pivot Forklift_brat{
        .axis = JointAxis::X, .positiveSign = -1, .cPositive = 0.025f, .cNegative = 0.025f};
    static constexpr LinearExtender Forklift_furca{.value = ExtenderValue::PositionY, .s = 0.01f};
    // Crane: slewing base (no limits), luffing arm, telescopic arm, hook chain.
    static constexpr Pivot Macara_baza{
        .axis = JointAxis::Y, .kPositive = 0.35f, .kNegative = 0.35f, .limited = false};
    static constexpr Pivot Macara_brat_rotibil{.axis = JointAxis::X,
                                               .positiveSign = -1,
                                               .kPositive = 0.25f,
                                               .cPositive = 0.05f,
                                               .kNegative = 0.25f,
                                               .cNegative = 0.05f};
    static constexpr LinearExtender Macara_brat_extensibil{.value = ExtenderValue::PositionZ, .s = 0.1f};
    static constexpr LinearExtender Macara_lant_extensibil{.value = ExtenderValue::ScaleY, .s = 0.02f};
    // Garbage truck: both lifter arms from one slider, the second at different rates up and down.
    static constexpr Pivot GarbageTruck_brat_baza{.axis = JointAxis::Z};
    static constexpr Pivot GarbageTruck_brat_2{
        .axis = JointAxis::Z, .positiveSign = -1, .kPositive = 0.55f, .kNegative = 0.1f};
    // Tow truck: base pivot written as (0, -90, z), and the tow chain.
    static constexpr Pivot TowTruck_base_pivot{.axis = JointAxis::Z, .positiveSign = -1, .pose = PivotPose::TowBase};
    static constexpr LinearExtender TowTruck_extending_chain{.value = ExtenderValue::ScaleY, .s = 0.15f};
    // Dump bodies.
    static constexpr TippingBody DumperTruck_dipper{.sense = 1};
    static constexpr TippingBody CatHaul_dipper{.sense = -1};
};

// The log truck's second claw mirrors the first after each step the first takes: (-x, 0, 0), x being
// the first claw's new local x angle; a refused step leaves it as it is.
void MirrorClaw(const JointStep& claw1Step, gw::Transform* claw2);

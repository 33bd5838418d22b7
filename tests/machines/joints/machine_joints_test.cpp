/*
 * Checks the joint steps of the machines against tables of start pose, control value, limits and
 * expected result. A pivot turns a part about one axis, an extender changes a position or a scale,
 * and a tipping body turns with its door following. Step reads the part's current pose, decides
 * from it whether to move, writes the new pose and starts or stops a sound, so the pose is the
 * state carried from one call to the next. Its result keeps apart whether the control was active
 * and whether the part moved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machines/joints/machine_joints.h"
#include "platform/engine/engine.h"

using gw::Vec3;

namespace {

// Stands in for an audio source and counts calls, so a test can tell a loop that kept playing from
// one restarted at each step.
struct FakeSound {
    bool playing = false;
    int starts = 0, stops = 0;
    bool isPlaying() const { return playing; }
    void play() { playing = true; ++starts; }
    void stop() { playing = false; ++stops; }
};

class JointTest : public ::testing::Test {
protected:
    gw::Transform* makePart(const std::string& name = "part") { return &engine.createObject(name)->transform(); }
    // Poses a pivot so that its read-back angle about `axis` is `a`.
    static void setReadBack(gw::Transform* t, JointAxis axis, float a, Vec3 base = Vec3(0)) {
        // ReadBackAngle gives the negated local angle, so the sign is flipped here: a read-back of
        // 30 is stored as -30. The enum value of the axis doubles as the index into Vec3.
        base[static_cast<int>(axis)] = -a;
        t->setLocalEulerAngles(base);
    }
    gw::Engine engine;
};

TEST_F(JointTest, SignedOffsetAndReadBack) {
    // The offset is the short way round, above -180 and up to 180: half a turn gives +180 from
    // either side, 350 to 10 gives 20, and -45 counts as 315, which is 0.2 below 315.2.
    EXPECT_FLOAT_EQ(SignedOffset(0, 180), 180.f);
    EXPECT_FLOAT_EQ(SignedOffset(0, -180), 180.f);
    EXPECT_FLOAT_EQ(SignedOffset(350, 10), 20.f);
    EXPECT_FLOAT_EQ(SignedOffset(10, 350), -20.f);
    EXPECT_NEAR(SignedOffset(315.2f, -45.f), -0.2f, 1e-4);
    gw::Transform* t = makePart();
    t->setLocalEulerAngles({20, 0, 0});
    EXPECT_NEAR(ReadBackAngle(*t, JointAxis::X), -20.f, 1e-4);
    t->setLocalEulerAngles({0, 0, -130});
    EXPECT_NEAR(ReadBackAngle(*t, JointAxis::Z), 130.f, 1e-3);
}

struct PivotCase {
    const char* name;
    Pivot joint;
    float a;  // read-back angle before the step
    float d;
    float min, max;
    // A joint held against its limit is active but not moved.
    bool active, moved;
    float aAfter;
};

TEST_F(JointTest, PivotStepTable) {
    const auto& J = MachineJoints{};
    // The boom and swing rows fit a step of 0.1 + 0.75 x |control|: 0.3 gives 0.325, 0.2 gives
    // 0.25 and 1 gives 0.85. The limits are compared with the angle before the step, so a step may
    // end past the band: -28.9 is above -29 and goes to -29.75, from where the next one toward min
    // is refused. At 45 both directions are refused, since the upper bounds are 41 and 39.
    const std::vector<PivotCase> cases = {
        // Dead band: exactly 0.25 either way is inactive.
        {"boom at +0.25", J.Excavator_boom, 0, 0.25f, -30, 40, false, false, 0},
        {"boom at -0.25", J.Excavator_boom, 0, -0.25f, -30, 40, false, false, 0},
        {"boom just past", J.Excavator_boom, 0, 0.3f, -30, 40, true, true, -0.325f},
        {"boom full down", J.Excavator_boom, 0, -1.f, -30, 40, true, true, 0.85f},
        // The swing turns negative from -0.15 on and has no limits.
        {"swing -0.2", J.Excavator_base_pivot, 0, -0.2f, 0, 0, true, true, 0.25f},
        {"swing -0.15", J.Excavator_base_pivot, 0, -0.15f, 0, 0, false, false, 0},
        {"swing +0.2", J.Excavator_base_pivot, 0, 0.2f, 0, 0, false, false, 0},
        {"swing far round", J.Excavator_base_pivot, 179.5f, -1.f, 0, 0, true, true, -179.65f},
        // The stick's positive step is driven by a negative control.
        {"stick -1", J.Excavator_stick, 0, -1.f, -30, 40, true, true, -0.85f},
        {"stick +1", J.Excavator_stick, 0, 1.f, -30, 40, true, true, 0.85f},
        // Limit bands: positive needs min+1 < A < max+1, negative min-1 < A < max-1.
        {"toward min inside band", J.Excavator_boom, -28.9f, 1.f, -30, 40, true, true, -29.75f},
        {"toward min at band", J.Excavator_boom, -29.f, 1.f, -30, 40, true, false, -29.f},
        {"toward max inside band", J.Excavator_boom, 38.9f, -1.f, -30, 40, true, true, 39.75f},
        {"toward max at band", J.Excavator_boom, 39.f, -1.f, -30, 40, true, false, 39.f},
        {"away from min at min", J.Excavator_boom, -29.5f, -1.f, -30, 40, true, true, -28.65f},
        // A pose beyond its limit is stuck both ways.
        {"above max, +", J.Excavator_boom, 45.f, 1.f, -30, 40, true, false, 45.f},
        {"above max, -", J.Excavator_boom, 45.f, -1.f, -30, 40, true, false, 45.f},
        {"below min, +", J.Excavator_boom, -35.f, 1.f, -30, 40, true, false, -35.f},
        {"below min, -", J.Excavator_boom, -35.f, -1.f, -30, 40, true, false, -35.f},
        // Per-joint rates.
        {"forklift mast", J.Forklift_brat, 0, -1.f, -10, 10, true, true, -0.775f},
        {"crane base", J.Macara_baza, 0, 1.f, 0, 0, true, true, -0.45f},
        {"crane arm", J.Macara_brat_rotibil, 0, 1.f, -10, 60, true, true, 0.3f},
        {"garbage arm 1 up", J.GarbageTruck_brat_baza, 0, 1.f, -150, 10, true, true, -0.85f},
        {"garbage arm 2, control +1", J.GarbageTruck_brat_2, 0, 1.f, -150, 150, true, true, 0.2f},
        {"garbage arm 2, control -1", J.GarbageTruck_brat_2, 0, -1.f, -150, 150, true, true, -0.65f},
    };
    for (const PivotCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new part for each row, so no pose is carried over from the row before.
        gw::Transform* t = makePart();
        setReadBack(t, c.joint.axis, c.a);
        FakeSound sound;
        sound.playing = !c.active;  // an inactive control must stop a running sound
        JointStep s = c.joint.Step(t, c.d, c.min, c.max, &sound);
        EXPECT_EQ(s.active, c.active);
        EXPECT_EQ(s.moved, c.moved);
        // Compared through ReadBackAngle, which wraps: 179.5 + 0.85 = 180.35 comes back as
        // -179.65.
        EXPECT_NEAR(ReadBackAngle(*t, c.joint.axis), c.aAfter, 1e-3);
        EXPECT_EQ(sound.playing, c.active);
        // The other two axes are written as 0.
        Vec3 e = t->localEulerAngles();
        for (int ax = 0; ax < 3; ++ax)
            if (ax != static_cast<int>(c.joint.axis)) {
                EXPECT_NEAR(gw::wrapAngle180(e[ax]), 0.f, 1e-3);
            }
    }
}

// A taken step sets all three local angles. The table's poses have 0 on the other two axes
// already, so it takes a start such as y 30 and z 12 to show the clearing. The tow truck's pivot
// differs: its y comes out at -90, not 0.
TEST_F(JointTest, PivotWritesOnlyItsAxisAndTheTowBasePose) {
    gw::Transform* boom = makePart();
    boom->setLocalEulerAngles({-5, 30, 12});
    MachineJoints::Excavator_boom.Step(boom, 1.f, -30, 40);
    Vec3 e = boom->localEulerAngles();
    EXPECT_NEAR(gw::wrapAngle180(e.y), 0.f, 1e-3);
    EXPECT_NEAR(gw::wrapAngle180(e.z), 0.f, 1e-3);

    gw::Transform* tow = makePart();
    tow->setLocalEulerAngles({0, -90, 0});
    JointStep s = MachineJoints::TowTruck_base_pivot.Step(tow, -1.f, -20, 20);
    EXPECT_TRUE(s.moved);
    e = tow->localEulerAngles();
    EXPECT_NEAR(e.x, 0.f, 1e-3);
    // -90 is read back as 270, so an angle just below 0 can come back near 360; that is why z goes
    // through wrapAngle180.
    EXPECT_NEAR(e.y, 270.f, 1e-3);
    EXPECT_NEAR(gw::wrapAngle180(e.z), 0.85f, 1e-3);
}

TEST_F(JointTest, PivotHeldAgainstALimitStopsWithinItsBand) {
    // r = 0.85 per step: the run ends the first time A is at most min + 1, so as low as min + 0.15.
    gw::Transform* t = makePart();
    FakeSound sound;
    int moves = 0;
    for (int i = 0; i < 200; ++i) moves += MachineJoints::Excavator_boom.Step(t, 1.f, -30, 40, &sound).moved;
    float a = ReadBackAngle(*t, JointAxis::X);
    EXPECT_LE(a, -29.f);
    EXPECT_GE(a, -29.85f - 1e-3f);
    // 34 steps of 0.85 reach -28.9, still above -29, so a 35th is taken and ends at -29.75.
    EXPECT_EQ(moves, 35);
    // Held against the limit the loop sound keeps playing, started once.
    EXPECT_TRUE(sound.playing);
    EXPECT_EQ(sound.starts, 1);
    // On the way back, 80 steps reach 38.25 and the 81st 39.1, where the band stops it; the rest
    // of the 200 are refused. The control jumps from 1 to -1 without a call inside the dead band,
    // so the loop is not restarted.
    for (int i = 0; i < 200; ++i) MachineJoints::Excavator_boom.Step(t, -1.f, -30, 40, &sound);
    a = ReadBackAngle(*t, JointAxis::X);
    EXPECT_GE(a, 39.f);
    EXPECT_LE(a, 39.85f + 1e-3f);
    EXPECT_EQ(sound.starts, 1);
    MachineJoints::Excavator_boom.Step(t, 0.f, -30, 40, &sound);
    EXPECT_FALSE(sound.playing);
    EXPECT_EQ(sound.stops, 1);
}

TEST_F(JointTest, MissingPartMovesNothingButTheSoundFollowsTheControl) {
    FakeSound sound;
    // The sound depends on the control alone, so it starts even with a null part.
    JointStep s = MachineJoints::Excavator_boom.Step(nullptr, 1.f, -30, 40, &sound);
    EXPECT_TRUE(s.active);
    EXPECT_FALSE(s.moved);
    EXPECT_TRUE(sound.playing);
    MachineJoints::LogTruck_brat_extensibil.Step(nullptr, 0.f, 292, 790, &sound);
    EXPECT_FALSE(sound.playing);
    // No expectation follows: body, door and sound are all null, and returning is the whole check.
    // The cast gives the null sound a type, which a bare nullptr lacks.
    MachineJoints::DumperTruck_dipper.Step(nullptr, 1, 0, -45, nullptr, static_cast<FakeSound*>(nullptr));
}

TEST_F(JointTest, ClawMirrorsOnlyTakenSteps) {
    gw::Transform* claw1 = makePart("claw1");
    gw::Transform* claw2 = makePart("claw2");
    claw2->setLocalEulerAngles({7, 0, 0});
    // The 7 degrees claw2 starts with play no part: it gets the opposite of claw1's new angle,
    // -0.85 becoming 0.85, and is not turned by a step of its own.
    MirrorClaw(MachineJoints::LogTruck_claw1.Step(claw1, 1.f, -80, 10), claw2);
    EXPECT_NEAR(ReadBackAngle(*claw2, JointAxis::X), 0.85f, 1e-3);
    setReadBack(claw1, JointAxis::X, -80.f);  // at its limit: refused
    MirrorClaw(MachineJoints::LogTruck_claw1.Step(claw1, 1.f, -80, 10), claw2);
    // Mirroring claw1's pose without looking at the step result would put claw2 at 80 here.
    EXPECT_NEAR(ReadBackAngle(*claw2, JointAxis::X), 0.85f, 1e-3);
}

struct ExtenderCase {
    const char* name;
    LinearExtender joint;
    Vec3 start;  // local position, or local scale for ScaleY
    // in and out bound the measured value; a positive control moves it toward out, a negative one
    // toward in.
    float d, in, out;
    bool active, moved;
    Vec3 after;
};

TEST_F(JointTest, ExtenderStepTable) {
    const auto& J = MachineJoints{};
    // As with the pivots, the check comes before the step: 789 is below 790, so the log arm goes
    // to 804.5, and the next step is refused. Its step scales with the control, 15.5 at 1 and 7.75
    // at 0.5. It also zeroes x and z, whereas the forks and the crane arm keep their other axes.
    const std::vector<ExtenderCase> cases = {
        {"log arm below out", J.LogTruck_brat_extensibil, {3, 789, 4}, 1.f, 292, 790, true, true, {0, 804.5f, 0}},
        {"log arm past out", J.LogTruck_brat_extensibil, {0, 804.5f, 0}, 1.f, 292, 790, true, false, {0, 804.5f, 0}},
        {"log arm at in", J.LogTruck_brat_extensibil, {0, 292, 0}, -1.f, 292, 790, true, false, {0, 292, 0}},
        {"log arm half in", J.LogTruck_brat_extensibil, {0, 400, 0}, -0.5f, 292, 790, true, true, {0, 392.25f, 0}},
        {"dead band", J.LogTruck_brat_extensibil, {0, 400, 0}, 0.25f, 292, 790, false, false, {0, 400, 0}},
        {"forks keep x and z", J.Forklift_furca, {0.5f, 300, -2}, 1.f, 292, 790, true, true, {0.5f, 300.01f, -2}},
        {"crane arm keeps x and y", J.Macara_brat_extensibil, {1, 2, 10.35f}, 1.f, 3.666f, 10.4f, true, true,
         {1, 2, 10.45f}},
        {"crane chain", J.Macara_lant_extensibil, {1, 4.99f, 1}, 1.f, 1, 5, true, true, {1, 5.01f, 1}},
        {"tow chain in", J.TowTruck_extending_chain, {1, 1.1f, 1}, -1.f, 1, 15, true, true, {1, 0.95f, 1}},
        {"tow chain at in", J.TowTruck_extending_chain, {1, 0.95f, 1}, -1.f, 1, 15, true, false, {1, 0.95f, 1}},
    };
    for (const ExtenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        gw::Transform* t = makePart();
        // The joint itself says whether it works on scale or position, so both the set-up and the
        // read-back have to follow it.
        const bool scale = c.joint.value == ExtenderValue::ScaleY;
        if (scale) t->setLocalScale(c.start);
        else t->setLocalPosition(c.start);
        FakeSound sound;
        sound.playing = !c.active;
        JointStep s = c.joint.Step(t, c.d, c.in, c.out, &sound);
        EXPECT_EQ(s.active, c.active);
        EXPECT_EQ(s.moved, c.moved);
        Vec3 got = scale ? t->localScale() : t->localPosition();
        if (c.moved) {
            EXPECT_NEAR(got.x, c.after.x, 1e-3);
            EXPECT_NEAR(got.y, c.after.y, 1e-3);
            EXPECT_NEAR(got.z, c.after.z, 1e-3);
        } else {
            // A refused or inactive step writes nothing, so the comparison needs no tolerance.
            EXPECT_EQ(got, c.start);
        }
        EXPECT_EQ(sound.playing, c.active);
    }
}

struct TipCase {
    const char* name;
    TippingBody joint;
    float e;  // body's local x angle before (signed)
    // dir takes 1 to raise, -1 to lower and 0 for no control. max may lie below min: the dumper
    // raises from 0 toward -45.
    int dir, min, max;
    bool moved;
    float eAfter;
};

TEST_F(JointTest, TippingBodyTable) {
    const auto& J = MachineJoints{};
    // A step is 0.4 and is taken while the end is not yet reached: -44.8 goes to -45.2 and stops
    // there. The cat-haul body raises toward larger angles, so with limits 0 and -45 neither way
    // is open at 0: 0 is not below -45, and it is not above 0.
    const std::vector<TipCase> cases = {
        {"dumper tips one more step", J.DumperTruck_dipper, -44.8f, 1, 0, -45, true, -45.2f},
        {"dumper stops past max", J.DumperTruck_dipper, -45.2f, 1, 0, -45, false, -45.2f},
        {"dumper lowers", J.DumperTruck_dipper, -20.f, -1, 0, -45, true, -19.6f},
        {"dumper lowered at 0", J.DumperTruck_dipper, 0.f, -1, 0, -45, false, 0.f},
        {"dumper idle", J.DumperTruck_dipper, -20.f, 0, 0, -45, false, -20.f},
        {"cat-haul defaults never leave 0", J.CatHaul_dipper, 0.f, 1, 0, -45, false, 0.f},
        {"cat-haul defaults, -1", J.CatHaul_dipper, 0.f, -1, 0, -45, false, 0.f},
        {"cat-haul tips its own way", J.CatHaul_dipper, 10.f, 1, 0, 45, true, 10.4f},
        {"cat-haul lowers", J.CatHaul_dipper, 10.f, -1, 0, 45, true, 9.6f},
        {"cat-haul stops past max", J.CatHaul_dipper, 45.2f, 1, 0, 45, false, 45.2f},
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(c.name);
        gw::Transform* body = makePart("dipper");
        gw::Transform* door = makePart("dipper_door");
        body->setLocalEulerAngles({c.e, 0, 0});
        door->setLocalEulerAngles({0, 0, 33});  // a sentinel pose: a control of 0 must not write it
        FakeSound sound;
        sound.playing = c.dir == 0;
        JointStep s = c.joint.Step(body, c.dir, c.min, c.max, door, &sound);
        EXPECT_EQ(s.moved, c.moved);
        EXPECT_NEAR(gw::wrapAngle180(body->localEulerAngles().x), c.eAfter, 1e-3);
        EXPECT_EQ(sound.playing, c.dir != 0);
        if (c.dir == 0) {
            EXPECT_NEAR(door->localEulerAngles().z, 33.f, 1e-3);
        } else {
            // The door takes the body's angle negated even when the body's step is refused: with
            // the body at -45.2 it is set to 45.2. The same write clears its z of 33.
            EXPECT_NEAR(gw::wrapAngle180(door->localEulerAngles().x), -c.eAfter, 1e-3);
            EXPECT_NEAR(gw::wrapAngle180(door->localEulerAngles().z), 0.f, 1e-3);
        }
    }
}

TEST_F(JointTest, DumpBodyRunsToItsEndsInSteps) {
    gw::Transform* body = makePart("dipper");
    body->setLocalEulerAngles({-1.f, 0, 0});
    // Counts the steps taken up to the first refusal; the cap of 1000 ends the loop if a body
    // never stops.
    int steps = 0;
    while (MachineJoints::DumperTruck_dipper.Step(body, -1, 0, -45).moved && steps < 1000) ++steps;
    EXPECT_EQ(steps, 3);  // -0.6, -0.2, then 0.2: the first value of 0 or above
    EXPECT_NEAR(gw::wrapAngle180(body->localEulerAngles().x), 0.2f, 1e-3);
    steps = 0;
    while (MachineJoints::DumperTruck_dipper.Step(body, 1, 0, -45).moved && steps < 1000) ++steps;
    EXPECT_EQ(steps, 114);  // 0.2 - 114 x 0.4 = -45.4, the first at or beyond -45
    // Rounding adds up over more than a hundred steps, so the tolerance is wider than in the
    // table.
    EXPECT_NEAR(gw::wrapAngle180(body->localEulerAngles().x), -45.4f, 2e-2);
    // An out-of-range control counts as none: the body stays put.
    EXPECT_FALSE(MachineJoints::DumperTruck_dipper.Step(body, 2, 0, -45).active);
}

}  // namespace

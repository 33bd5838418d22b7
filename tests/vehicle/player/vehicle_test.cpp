// The player vehicle: blink cycle and automatic cancel, hazards, roll-over, collisions, odometer, the
// stats codes of each light change, the hold-still routine and the handbrake icons.

#include <cmath>
#include <functional>

#include "drive_fixture.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_system.h"

using namespace drivetest;

namespace {

// Lengths (seconds) of the runs of equal lamp states sampled frame by frame, first run dropped.
std::vector<std::pair<bool, float>> Runs(const std::vector<bool>& samples) {
    // With samples off, off, on, on, off the loop builds off 0.02, on 0.04, off 0.02, and dropping
    // both ends leaves on 0.04. The first sample serves only as the value to compare with.
    std::vector<std::pair<bool, float>> runs;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (runs.empty() || samples[i] != samples[i - 1]) runs.push_back({samples[i], 0.f});
        runs.back().second += kFrame;
    }
    // The first and last runs are cut short by the sampling window, so their lengths say nothing.
    // Emptiness is tested again because a single run is already gone after the first removal, and
    // pop_back on an empty vector is undefined.
    if (!runs.empty()) runs.erase(runs.begin());
    if (!runs.empty()) runs.pop_back();
    return runs;
}

}  // namespace

using VehicleTest = DriveFixture;

TEST_F(VehicleTest, TurnSignalBlinksDarkFirstThenLitEachSecond) {
    TestVehicle t = makeVehicle();
    steps(0.3f);
    t.v->TurnSignals(-1);
    EXPECT_TRUE(t.v->leftBlinkers);
    EXPECT_TRUE(t.v->sound_blink->isPlaying());
    std::vector<bool> left, right;
    // 250 frames are 5 s, about ten runs of light and dark. Losing the two ends still leaves more
    // than the six asked for below.
    for (int i = 0; i < 250; ++i) {
        engine.step(kFrame);
        left.push_back(t.v->blinkers_left[0]->lit());
        EXPECT_EQ(t.v->blinkers_left[1]->lit(), left.back());
        right.push_back(t.v->blinkers_right[0]->lit());
    }
    const auto runs = Runs(left);
    ASSERT_GE(runs.size(), 6u);
    // A cycle is 0.65 s dark and 0.35 s lit. The tolerance of 0.03 s allows for one frame of 0.02
    // s either way.
    for (const auto& [lit, len] : runs) EXPECT_NEAR(len, lit ? 0.35f : 0.65f, 0.03f) << (lit ? "lit" : "dark");
    for (bool r : right) EXPECT_FALSE(r);

    // The same side again (the button handler) turns it off.
    MainGameplay* mg = makeMain();
    mg->vehicles = {t.v};
    // The controller's method toggles, whereas the vehicle's own sets the given side and takes 0
    // for off.
    mg->TurnSignals(-1);
    EXPECT_FALSE(t.v->leftBlinkers);
    EXPECT_FALSE(t.v->sound_blink->isPlaying());
    steps(1.5f);
    EXPECT_FALSE(t.v->blinkers_left[0]->lit());
}

TEST_F(VehicleTest, TurnOfMoreThan75DegreesCancelsTheSignal0_8sLater) {
    TestVehicle t = makeVehicle();
    steps(0.1f);
    t.v->TurnSignals(1);
    steps(0.5f);
    t.v->transform().setEulerAngles({0, 70, 0});  // not enough
    steps(2.f);
    EXPECT_TRUE(t.v->rightBlinkers);
    // 280 is the same heading as -80, so it lies 80 from the start and passes the limit of 75. The
    // turn is measured from the heading at which the signal was set, not from the last one.
    t.v->transform().setEulerAngles({0, 280, 0});  // 80 degrees the short way round from the start
    // The checks after 0.7 s and 0.9 s enclose the delay of 0.8 s.
    steps(0.7f);
    EXPECT_TRUE(t.v->rightBlinkers);
    steps(0.2f);
    EXPECT_FALSE(t.v->rightBlinkers);
    EXPECT_FALSE(t.v->reset_blinker);
    EXPECT_FALSE(t.v->sound_blink->isPlaying());
}

TEST_F(VehicleTest, HazardsAndTurnSignalsExcludeEachOther) {
    // Lets the light changes send stats, which are counted at the end.
    Level::multiplayer = 1;
    MainGameplay* mg = makeMain();
    TestVehicle t = makeVehicle(0, mg);
    steps(0.1f);
    t.v->TurnSignals(-1);
    t.v->Hazards();
    EXPECT_TRUE(t.v->hazards);
    EXPECT_FALSE(t.v->leftBlinkers);
    EXPECT_TRUE(t.v->sound_blink->isPlaying());
    steps(2.f);
    // Hazards blink both sides together.
    bool sawLit = false;
    // Fifty frames cover one full blink cycle, so a lit phase must appear wherever in the cycle
    // the loop begins.
    for (int i = 0; i < 50; ++i) {
        engine.step(kFrame);
        EXPECT_EQ(t.v->blinkers_left[0]->lit(), t.v->blinkers_right[0]->lit());
        sawLit = sawLit || t.v->blinkers_left[0]->lit();
    }
    EXPECT_TRUE(sawLit);
    const int before = hub->stats_sent;
    t.v->TurnSignals(-1);
    EXPECT_FALSE(t.v->hazards);
    EXPECT_TRUE(t.v->leftBlinkers);
    EXPECT_TRUE(t.v->sound_blink->isPlaying());
    EXPECT_EQ(hub->stats_sent, before + 2);  // hazards off (20), then the left signal (-1)
    EXPECT_EQ(hub->last_stats.blinkers, -1);
}

TEST_F(VehicleTest, RollOverFailsTheDriveOnceIncludingUpsideDown) {
    struct Case {
        float z;
        bool rolled;
    };
    // The angle is wrapped first, and then more than 75 to either side counts: 284 is -76 and
    // rolled, while 435 is 75 and just not.
    for (const Case& c : std::vector<Case>{{0, false}, {75, false}, {-75, false}, {76, true}, {284, true},
                                          {180, true}, {-180, true}, {360, false}, {435, false}, {1e9f, true}}) {
        // Floats near 1e9 are 64 degrees apart, so that row is compared with the wrap helper's own
        // answer and its table value is not used.
        const bool expected = c.z == 1e9f ? std::fabs(gw::wrapAngle180(c.z)) > 75.f : c.rolled;
        EXPECT_EQ(Vehicle::RolledOver(c.z), expected) << c.z;
    }
    EXPECT_FALSE(Vehicle::RolledOver(NAN));

    MainGameplay* mg = makeMain();
    TestVehicle t = makeVehicle(0, mg);
    mg->vehicles = {t.v};
    gw::LogCapture log;
    t.v->transform().setEulerAngles({0, 30, 180});
    engine.step(kFrame);
    EXPECT_TRUE(mg->GameFailed);
    EXPECT_TRUE(mg->engine_on) << "the failure starts the engine (the drive goes on behind the message)";
    // Clearing the flag while the vehicle still lies on its roof means the next frame could set it
    // again; win_or_fail is then all that prevents it.
    mg->GameFailed = false;
    mg->win_or_fail = true;  // a shown result is never turned into a failure
    engine.step(kFrame);
    EXPECT_FALSE(mg->GameFailed);
}

TEST_F(VehicleTest, CollisionsCountOncePer2sAndSkipIgnoredLayers) {
    MainGameplay* mg = makeMain();
    gw::GameObject* camObj = engine.createObject("Main Camera");
    CameraController* cc = camObj->addComponent<CameraController>();
    mg->main_camera = camObj;
    TestVehicle t = makeVehicle(0, mg);
    t.v->crash_particles = "fx/crash";
    gw::GameObject* wall = engine.createObject("wall");

    // Sends one collision with two contact points and reports whether it counted. The flag, cruise
    // control and shake are set anew each time, so each result belongs to that hit alone. A
    // counted hit is recognised by flag_no_damage turning false.
    auto hit = [&](int layer) {
        gw::Collision c;
        c.gameObject = wall;
        c.transform = &wall->transform();
        c.layer = layer;
        c.contacts.resize(2);
        c.contacts[0].point = {1, 0, 0};
        c.contacts[1].point = {-1, 0, 0};
        t.v->flag_no_damage = true;
        t.v->cruiseControl = true;
        cc->cam_exterior->shake = 0.f;
        t.v->onCollisionEnter(c);
        return !t.v->flag_no_damage;
    };
    auto effects = [&] { return engine.findObjectsOfType<gw::ParticleSystem>().size(); };

    steps(1.f);
    EXPECT_FALSE(hit(0)) << "within 2 s of the vehicle's start";
    // 2.2 s after the start the waiting time is over, so the layers in the next line are refused
    // for what they are.
    steps(1.2f);
    for (int layer : {17, 27, 28}) EXPECT_FALSE(hit(layer)) << layer;
    // Counts straight after three ignored hits, so those must not start a new 2 s wait.
    EXPECT_TRUE(hit(0));
    EXPECT_FALSE(t.v->cruiseControl);
    EXPECT_FLOAT_EQ(cc->cam_exterior->shake, 0.5f);
    // One effect for each of the two contact points.
    EXPECT_EQ(effects(), 2u);
    steps(1.5f);
    EXPECT_FALSE(hit(0)) << "1.5 s after the last one";
    EXPECT_EQ(effects(), 0u) << "the effects removed themselves once their particles died";
    // This is 2.1 s after the last counted hit but 0.6 s after the refused one, so a refused hit
    // must not extend the wait either.
    steps(0.6f);
    EXPECT_TRUE(hit(23)) << "a pedestrian counts, without particles";
    EXPECT_EQ(effects(), 0u);

    // The forklift never counts; nor does a collision seen from another view.
    TestVehicle fork = makeVehicle(5, mg);
    // Waits past the 2 s that follow a vehicle's start, leaving the vehicle itself as the reason
    // for refusal.
    steps(2.5f);
    gw::Collision c;
    c.gameObject = wall;
    c.layer = 0;
    fork.v->onCollisionEnter(c);
    EXPECT_TRUE(fork.v->flag_no_damage);
}

// Moves 1 m in each of 100 frames. The shown kilometres grow by 0.0594 for each metre, so 100 m
// reads 5.94, while distance keeps the true metres.
TEST_F(VehicleTest, OdometerShows5_94After100m) {
    TestVehicle t = makeVehicle();
    engine.step(kFrame);
    for (int i = 1; i <= 100; ++i) {
        t.v->transform().setPosition({static_cast<float>(i), 0, 0});
        engine.step(kFrame);
    }
    EXPECT_NEAR(t.v->distance, 100.f, 1e-3f);
    EXPECT_NEAR(t.v->distance_in_game_km, 5.94f, 1e-4f);
}

TEST_F(VehicleTest, EachLightChangeSendsItsStatsCode) {
    Level::multiplayer = 1;
    MainGameplay* mg = makeMain();
    TestVehicle t = makeVehicle(0, mg);
    using S = Gameplay_GPGS::VehicleStats;
    // The expected values stand in the order horn, blinkers, headlights, stoplights, rearlights.
    // Fields that did not change carry -50, which none of the real codes uses.
    struct Case {
        const char* what;
        std::function<void()> op;
        S expected;
    };
    Vehicle* v = t.v;
    // The rows build on each other and must keep their order. Hazards() toggles, so the same call
    // sends 10 and then 20, and the signal is switched off before it because cancelling a running
    // one could add a message of its own.
    const std::vector<Case> cases = {
        {"horn on", [&] { v->Horn(true); }, {1, -50, -50, -50, -50}},
        {"horn off", [&] { v->Horn(false); }, {0, -50, -50, -50, -50}},
        {"left", [&] { v->TurnSignals(-1); }, {-50, -1, -50, -50, -50}},
        {"right", [&] { v->TurnSignals(1); }, {-50, 1, -50, -50, -50}},
        {"signal off", [&] { v->TurnSignals(0); }, {-50, 0, -50, -50, -50}},
        {"hazards on", [&] { v->Hazards(); }, {-50, 10, -50, -50, -50}},
        {"hazards off", [&] { v->Hazards(); }, {-50, 20, -50, -50, -50}},
        {"low beam", [&] { v->Headlights(1); }, {-50, -50, 1, -50, -50}},
        {"high beam", [&] { v->Headlights(2); }, {-50, -50, 2, -50, -50}},
        {"lights off", [&] { v->Headlights(0); }, {-50, -50, 0, -50, -50}},
        {"brake lights", [&] { v->StopLights(true); }, {-50, -50, -50, 1, -50}},
        {"brake lights off", [&] { v->StopLights(false); }, {-50, -50, -50, 0, -50}},
        {"reversing", [&] { v->RearLights(true); }, {-50, -50, -50, -50, 1}},
        {"reversing off", [&] { v->RearLights(false); }, {-50, -50, -50, -50, 0}},
    };
    for (const Case& c : cases) {
        const int before = hub->stats_sent;
        c.op();
        EXPECT_EQ(hub->stats_sent, before + 1) << c.what;
        const S& s = hub->last_stats;
        // Comparing all five fields as vectors shows the whole message when one of them differs.
        EXPECT_EQ(std::vector<int>({s.horn, s.blinkers, s.headlights, s.stoplights, s.rearlights}),
                  std::vector<int>({c.expected.horn, c.expected.blinkers, c.expected.headlights, c.expected.stoplights,
                                    c.expected.rearlights}))
            << c.what;
    }
    Level::multiplayer = 0;
    const int before = hub->stats_sent;
    v->Horn(true);
    v->Headlights(1);
    EXPECT_EQ(hub->stats_sent, before) << "nothing is sent outside multiplayer";
}

TEST_F(VehicleTest, BrakeAndReversingLightsFollowTheControls) {
    TestVehicle t = makeVehicle();
    // Category 1 is what makes the reversing sound play. makeVehicle supplies only the blinker
    // sound, so the source is added here.
    t.v->category = 1;
    t.v->sound_reverse = sound(&t.v->gameObject());
    steps(0.1f);
    t.vc->brakeValue = 0.5f;
    engine.step(kFrame);
    EXPECT_TRUE(t.v->stops[0]->lit());
    // A light touch of 0.05 must count as released, so the lamps go out although the value is not
    // 0.
    t.vc->brakeValue = 0.05f;
    engine.step(kFrame);
    EXPECT_FALSE(t.v->stops[0]->lit());
    ASSERT_TRUE(t.dt->shiftTo(0));
    engine.step(kFrame);
    EXPECT_TRUE(t.v->rear_lights[0]->lit());
    EXPECT_TRUE(t.v->sound_reverse->isPlaying()) << "a heavy vehicle beeps";
    ASSERT_TRUE(t.dt->shiftTo(2));
    engine.step(kFrame);
    EXPECT_FALSE(t.v->rear_lights[0]->lit());
    EXPECT_FALSE(t.v->sound_reverse->isPlaying());
}

TEST_F(VehicleTest, HoldStillRestoresTheBodysDrag) {
    MainGameplay* mg = makeMain();
    TestVehicle t = makeVehicle(0, mg);
    // makeVehicle leaves the body kinematic, which would hide both the start and the end of the
    // hold.
    t.rb->isKinematic = false;
    t.rb->drag = 0.3f;
    t.vc->gas = 1.f;
    mg->vehicles = {t.v};
    t.v->StopMe();
    EXPECT_TRUE(t.rb->isKinematic);
    EXPECT_FLOAT_EQ(t.rb->drag, 0.f);
    EXPECT_FLOAT_EQ(t.vc->gas, 0.f);
    t.v->StopMe();  // a second call while held does not take the hold's drag as the body's own
    // The hold has to end by itself within 1.1 s and give back the drag of 0.3 that was there
    // before the first call.
    steps(1.1f);
    EXPECT_FALSE(t.rb->isKinematic);
    EXPECT_FLOAT_EQ(t.rb->drag, 0.3f);
}

// The icons show the current vehicle's handbrake value and are not toggled by the button. That is
// why the controller's call changes nothing before a.v->Handbrake() and nothing when repeated
// after it.
TEST_F(VehicleTest, HandbrakeIconsFollowTheVehicle) {
    MainGameplay* mg = makeMain();
    TestVehicle a = makeVehicle(0, mg);
    TestVehicle b = makeVehicle(1, mg);
    mg->vehicles = {a.v, b.v};
    mg->handbrakeON = engine.createObject("on");
    mg->handbrakeOff = engine.createObject("off");
    Level::SetGameMode(0);
    // The button may call the drive controller before or after the vehicle: the icons still agree.
    mg->Handbrake();
    EXPECT_FALSE(mg->handbrakeON->activeSelf());
    a.v->Handbrake();
    EXPECT_TRUE(mg->handbrakeON->activeSelf());
    EXPECT_FALSE(mg->handbrakeOff->activeSelf());
    EXPECT_FLOAT_EQ(a.vc->handbrakeValue, 1.f);
    mg->Handbrake();
    EXPECT_TRUE(mg->handbrakeON->activeSelf());
    // Switching has two effects to check: the icons take over the new vehicle's state, and the
    // vehicle left behind is braked and made kinematic so that it cannot roll away.
    mg->SwitchVehicle();  // the other vehicle's handbrake is off
    EXPECT_EQ(mg->currVehicle, 1);
    EXPECT_FALSE(mg->handbrakeON->activeSelf());
    EXPECT_TRUE(mg->handbrakeOff->activeSelf());
    EXPECT_TRUE(a.rb->isKinematic) << "the left vehicle is parked";
    EXPECT_FLOAT_EQ(a.vc->brakeValue, 1.f);
}

TEST_F(VehicleTest, CruiseControlAndAirBrakeHissFollowTheReadOutInMph) {
    MainGameplay* mg = makeMain();
    TestVehicle t = makeVehicle(0, mg);
    t.v->category = 1;
    t.v->sounds_air = {sound(&t.v->gameObject())};
    // The shared helper makes looping sources, but the hiss is a single sound.
    t.v->sounds_air[0]->loop = false;
    t.vc->mph = 1;
    // The body must be free to move, as the read-out here comes from its velocity.
    t.rb->isKinematic = false;
    auto drive = [&](float metresPerSecond) {
        t.rb->setVelocity({0, 0, metresPerSecond});
        steps(0.1f);
    };
    // 7 * 3.6 * 0.62 gives 15.62. Going this fast also arms air_trigger_speed, without which the
    // later stop would make no hiss.
    drive(7.f);  // 25.2 km/h, 15.6 mph
    EXPECT_NEAR(t.vc->vehicleSpeed, 15.62f, 0.05f);
    EXPECT_TRUE(t.v->air_trigger_speed);
    t.v->CruiseControl(true);
    EXPECT_FALSE(t.v->cruiseControl) << "engine off";
    mg->engine_on = true;
    // 4.4 m/s is 15.8 km/h but 9.8 mph, so the refusal below proves that the limit of 10 applies
    // to the shown unit.
    drive(4.4f);  // 9.8 mph
    t.v->CruiseControl(true);
    EXPECT_FALSE(t.v->cruiseControl) << "not above 10 on the read-out";
    drive(5.f);  // 11.2 mph
    t.v->CruiseControl(true);
    EXPECT_TRUE(t.v->cruiseControl);
    // The held speed is stored in metres per second, not in the unit of the read-out.
    EXPECT_NEAR(t.v->cruise_speed, 5.f, 1e-2f);
    t.vc->brakeValue = 0.5f;
    engine.step(kFrame);
    EXPECT_FALSE(t.v->cruiseControl) << "braking ends it";
    t.vc->brakeValue = 0.f;
    EXPECT_FALSE(t.v->sounds_air[0]->isPlaying());
    // 0.2 m/s is about 0.45 mph, slow enough to count as stopped. It disarms the trigger and plays
    // the hiss, which was still silent just before.
    drive(0.2f);
    EXPECT_FALSE(t.v->air_trigger_speed);
    EXPECT_TRUE(t.v->sounds_air[0]->isPlaying()) << "the hiss when the truck comes to rest";
}

// The drive cameras: speed bands of the wanted distance, the angle clamps, eased fractions that never
// overshoot, the view cycle with its meshes and mirrors, and the interior view's offset point.

#include <cmath>
#include <limits>

#include "drive_fixture.h"
#include "platform/render/camera.h"

using namespace drivetest;

// Each band includes its lower edge: 2.9 still gives 0 while 3 gives 0.4 outside and 0.03 inside,
// and 9.99 stays in that band until 10 starts the next. NaN belongs to no band and has to give 0,
// or it would spread into the wanted distance.
TEST(CameraBands, SpeedOffsetsOfBothViews) {
    struct Case {
        float kmh, ext, in;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 0},
                                          {2.9f, 0, 0},
                                          {3, 0.4f, 0.03f},
                                          {9.99f, 0.4f, 0.03f},
                                          {10, 0.5f, 0.04f},
                                          {25, 0.52f, 0.05f},
                                          {39.9f, 0.52f, 0.05f},
                                          {40, 0.53f, 0.06f},
                                          {300, 0.53f, 0.06f},
                                          {NAN, 0, 0}}) {
        EXPECT_FLOAT_EQ(ExteriorSpeedOffset(c.kmh), c.ext) << c.kmh;
        EXPECT_FLOAT_EQ(InteriorSpeedOffset(c.kmh), c.in) << c.kmh;
    }
    CamTouchExt ext;
    // A base of 10 makes the offsets readable in the sums below: 10 at 2.9 km/h, 10.4 at 3 km/h.
    ext.distance = 10;
    EXPECT_FLOAT_EQ(ext.WantedDistance(2.9f, 0), 10.f);
    EXPECT_FLOAT_EQ(ext.WantedDistance(3.f, 0), 10.4f);
    // Hard braking replaces the speed offset instead of adding to it: at 50 the result is 10 - 0.1
    // = 9.9, not 10 + 0.53 - 0.1.
    EXPECT_FLOAT_EQ(ext.WantedDistance(50.f, 0.9f), 9.9f) << "braking hard";
    EXPECT_FLOAT_EQ(ext.WantedDistance(0.5f, 0.9f), 10.f) << "braking at a standstill";
    CamTouchInt in;
    in.distance = 0.2f;
    // Inside, braking just drops the offset: 0.2 with the brake at 0.9, against 0.2 + 0.06 = 0.26
    // without it.
    EXPECT_FLOAT_EQ(in.WantedDistance(50.f, 0.9f), 0.2f);
    EXPECT_FLOAT_EQ(in.WantedDistance(50.f, 0.f), 0.26f);
}

TEST(CameraClamps, AnglesEndForAnyInput) {
    struct Case {
        float angle, min, max, expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Whole turns are removed before the limits apply: 370 - 360 = 10, -350 + 360 = 10 and 725 -
    // 720 = 5. For 250 the same direction is -110, which is 90 below -20 but 170 above 80, so the
    // lower limit wins. An angle already within the range is kept, so 360 does not become 0.
    // Infinity and NaN end at the lower limit.
    for (const Case& c : std::vector<Case>{{30, -20, 80, 30},
                                          {100, -20, 80, 80},
                                          {-30, -20, 80, -20},
                                          {370, -20, 80, 10},
                                          {-350, -20, 80, 10},
                                          {250, -20, 80, -20},  // nearer the lower limit a turn away
                                          {725, 0, 360, 5},
                                          {-5, 0, 360, 355},
                                          {360, 0, 360, 360},
                                          {1e30f, 0, 360, 0},
                                          {inf, -20, 80, -20},
                                          {NAN, -20, 80, -20}}) {
        const float r = CamTouchExt::ClampAngle(c.angle, c.min, c.max);
        // Comparisons with NaN are false, so these two bounds also reject a NaN result.
        EXPECT_GE(r, c.min) << c.angle;
        EXPECT_LE(r, c.max) << c.angle;
        // Near 1e30 neighbouring floats lie far more than a turn apart, so no particular angle
        // means anything there and the bounds alone are checked.
        if (c.angle != 1e30f) {
            EXPECT_NEAR(r, c.expected, 1e-3f) << c.angle;
        }
    }
    EXPECT_FLOAT_EQ(CamTouchInt::ClampAngle(370, -35, 40), 10);
    EXPECT_FLOAT_EQ(CamTouchInt::ClampAngle(-370, -35, 40), -10);
    EXPECT_FLOAT_EQ(CamTouchInt::ClampAngle(100, -35, 40), 40);
    // The interior clamp treats extremes differently from the exterior one: 1e30 ends at the upper
    // limit, and NaN gives 0 rather than the lower limit.
    EXPECT_FLOAT_EQ(CamTouchInt::ClampAngle(1e30f, -8, 20), 20);
    EXPECT_FLOAT_EQ(CamTouchInt::ClampAngle(NAN, -8, 20), 0);
}

namespace {

class CameraTest : public DriveFixture {
protected:
    // Builds one vehicle with its view points and meshes, and a camera object with its controller.
    // The points are children of the vehicle, so they move with it. UpdateTargets comes last
    // because the controller needs veh_cameras and the points in place by then.
    void SetUp() override {
        mg = makeMain();
        t = makeVehicle(0, mg);
        mg->vehicles = {t.v};
        gw::GameObject* o = t.v->gameObject().engine().createObject("Main Camera");
        o->addComponent<gw::Camera>();
        cc = o->addComponent<CameraController>();
        cc->main = mg;
        mg->main_camera = o;
        cams = t.v->gameObject().addComponent<VehicleCameras>();
        auto point = [&](const char* n, gw::Vec3 p) {
            gw::GameObject* g = engine.createObject(n, &t.v->transform());
            g->transform().setLocalPosition(p);
            return &g->transform();
        };
        cams->CameraLookAtPoint = point("look", {0, 2, 0});
        cams->interiorCamera = point("seat", {0, 1.5f, 1});
        cams->topCamera = point("top", {0, 10, 0});
        cams->exteriorMesh = engine.createObject("body", &t.v->transform());
        // A child of the body mesh, there to show that a layer change reaches the children too.
        engine.createObject("door", &cams->exteriorMesh->transform());
        cams->interiorMesh = engine.createObject("cab", &t.v->transform());
        cams->human_mesh = engine.createObject("driver", &t.v->transform());
        // With these two flags set, the interior view is expected to show the cab and hide the
        // driver.
        cams->needs_interior_change = true;
        cams->needs_human_hide = true;
        // The exterior view has to take its starting distance of 12 from here.
        cams->viewDistance = 12;
        cc->veh_cameras = cams;
        cc->UpdateTargets();
    }
    MainGameplay* mg = nullptr;
    TestVehicle t;
    CameraController* cc = nullptr;
    VehicleCameras* cams = nullptr;
};

}  // namespace

TEST_F(CameraTest, ExteriorEasesWithoutOvershootOnSlowFrames) {
    CamTouchExt* ext = cc->cam_exterior.get();
    ASSERT_TRUE(ext && ext->enabled());
    steps(0.1f);
    EXPECT_NEAR(ext->currentDistance(), 12.f, 1e-4f);
    const gw::Vec3 look = cams->CameraLookAtPoint->position();
    EXPECT_NEAR(glm::length(cc->transform().position() - look), 12.f, 1e-3f);
    // Damping is 100 in the first second: a frame of 0.5 s would swing 50 times too far unclamped.
    ext->distance = 20.f;
    engine.step(0.5f);
    EXPECT_NEAR(ext->currentDistance(), 20.f, 1e-3f);
    // By now 1.6 s have passed, so the strong damping of the first second is over and the settled
    // values of 2 and 1 must be in force.
    steps(1.f);
    EXPECT_FLOAT_EQ(ext->orbitDampingNow(), 2.f);
    EXPECT_FLOAT_EQ(ext->distDampingNow(), 1.f);
    // The start, 20, and the target, 10, double as the bounds in the loop, so an eased fraction
    // above 1 would show at once as a distance below 10.
    ext->distance = 10.f;
    for (int i = 0; i < 10; ++i) {
        engine.step(1.f);  // the slowest frames the engine gives
        EXPECT_GE(ext->currentDistance(), 10.f - 1e-3f);
        EXPECT_LE(ext->currentDistance(), 20.f + 1e-3f);
    }
    // The limit applies to the distance field itself, not just to the eased value, so a few frames
    // must pull 100 back.
    ext->distance = 100.f;
    steps(0.1f);
    EXPECT_LE(ext->distance, ext->distMaxLimit);
    // A non-finite angle that reached the sine and cosine of the orbit would turn the position
    // into NaN.
    ext->setOrbit(1e30f, std::numeric_limits<float>::infinity());
    steps(0.1f);
    EXPECT_TRUE(std::isfinite(cc->transform().position().x));
}

// The cycle runs 0 exterior, 1 interior, 2 fixed and back to 0. Inside, the body mesh and its
// child move to layer 21 and the mirror cameras run; on leaving, the body returns to layer 8 and
// the mirrors stop.
TEST_F(CameraTest, ViewCycleSwapsMeshesMirrorsAndReusesTheHelper) {
    gw::GameObject* l = engine.createObject("mirrorL");
    gw::GameObject* r = engine.createObject("mirrorR");
    t.v->RearCamL = l->addComponent<gw::Camera>();
    t.v->RearCamR = r->addComponent<gw::Camera>();
    // The mirrors start switched off, so finding one enabled later proves that the interior view
    // did it.
    t.v->SwitchMirrors(false);
    EXPECT_EQ(cc->curr_cam, 0);
    cc->NextCamera();
    EXPECT_EQ(cc->curr_cam, 1);
    EXPECT_FALSE(cc->cam_exterior->enabled());
    EXPECT_TRUE(cc->cam_interior->enabled());
    EXPECT_EQ(cams->exteriorMesh->layer(), 21);
    EXPECT_EQ(cams->exteriorMesh->transform().children()[0]->gameObject().layer(), 21);
    EXPECT_TRUE(cams->interiorMesh->activeSelf());
    EXPECT_FALSE(cams->human_mesh->activeSelf());
    EXPECT_TRUE(t.v->RearCamL->enabled());
    steps(0.1f);
    // The seat view sits at the seat.
    EXPECT_NEAR(glm::length(cc->transform().position() - cams->interiorCamera->position()), 0.f, 1e-3f);
    cc->NextCamera();
    EXPECT_EQ(cc->curr_cam, 2);
    EXPECT_TRUE(cc->cam_fixed->enabled());
    EXPECT_EQ(cams->exteriorMesh->layer(), 8);
    EXPECT_FALSE(t.v->RearCamL->enabled());
    steps(0.1f);
    EXPECT_NEAR(glm::length(cc->transform().position() - cams->topCamera->position()), 0.f, 1e-4f);
    cc->NextCamera();
    EXPECT_EQ(cc->curr_cam, 0);
    EXPECT_TRUE(cc->cam_exterior->enabled());

    // Retargeting keeps one offset point.
    gw::Transform* helper = cc->cam_interior->t_helper.get();
    ASSERT_NE(helper, nullptr);
    for (int i = 0; i < 5; ++i) cc->SwitchVehicle(cams);
    EXPECT_EQ(cc->cam_interior->t_helper.get(), helper);
    int helpers = 0;
    // Counts by name among the vehicle's children, because a leftover second helper would not show
    // in t_helper itself. Each match adds 1.
    for (gw::Transform* c : t.v->transform().children()) helpers += c->gameObject().name() == "t_helper";
    EXPECT_EQ(helpers, 1);
}

TEST_F(CameraTest, PausedViewsStandStill) {
    steps(0.1f);
    const gw::Vec3 before = cc->transform().position();
    MainGameplay::paused = true;
    t.v->transform().setPosition({30, 0, 0});
    steps(0.2f);
    EXPECT_NEAR(glm::length(cc->transform().position() - before), 0.f, 1e-5f);
    MainGameplay::paused = false;
    steps(0.2f);
    EXPECT_GT(glm::length(cc->transform().position() - before), 20.f);
}

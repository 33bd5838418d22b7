/*
 * Checks how MainGameplay::DeviceRange() turns the tier stored by Level::SetDeviceRange() into
 * camera, fog, quality, shadow and physics step settings. The fixture first seeds these with known
 * values, so a test can tell an applied setting from one left alone. Tests then store a tier, call
 * DeviceRange() and read the results back from the fixture's objects and from the static settings.
 * Tiers 0 to 3 are valid; the others must change nothing.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/device_range.h"
#include "core/level.h"
#include "core/main_gameplay.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/time.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"

namespace {

class DeviceRangeTest : public ::testing::Test {
protected:
    // Runs before each test and again inside the loops. The engine is not rebuilt then, so every
    // call adds another camera, sun and controller and moves the pointers to the newest set.
    void SetUp() override {
        // A new in-memory store keeps a tier saved by one test or loop pass from reaching the
        // next.
        gw::Prefs::install(std::make_unique<gw::MemoryPrefStore>());
        gw::RenderSettings::reset();
        gw::QualitySettings::reset();
        // The scene's own values, which a bad tier must leave alone.
        gw::RenderSettings::setFog(true);
        gw::RenderSettings::setFogStartDistance(5.f);
        gw::RenderSettings::setFogEndDistance(900.f);
        gw::QualitySettings::setQualityLevel(1);
        engine.time().fixedDeltaTime = 0.02f;

        gw::GameObject* camObj = engine.createObject("Main Camera");
        camera = camObj->addComponent<gw::Camera>();
        camera->farClipPlane = 1000.f;
        // One entry per layer, 32 in all; 7 appears in no tier's row, so a leftover value is easy
        // to spot.
        camera->layerCullDistances.assign(32, 7.f);
        sun = engine.createObject("Sun")->addComponent<gw::Light>();
        sun->type = gw::LightType::Directional;
        // Shadows start on so that a tier switching them off is visible.
        sun->shadows = gw::LightShadows::Soft;
        main = engine.createObject("Controller")->addComponent<MainGameplay>();
        main->main_camera = camObj;
        main->sun_light = sun;
    }
    // The render and quality settings are static and outlive the fixture, so they are reset for
    // whatever test runs next.
    void TearDown() override {
        gw::RenderSettings::reset();
        gw::QualitySettings::reset();
    }

    gw::Engine engine;
    gw::Camera* camera = nullptr;
    gw::Light* sun = nullptr;
    MainGameplay* main = nullptr;
};

TEST_F(DeviceRangeTest, EachTierSetsItsRow) {
    // One tier's expected values; the number in l11 to l27 is the layer index, and far serves as
    // both the far clip and the fog end.
    struct Row {
        int tier;
        float far;
        float l11, l14, l15, l16, l17, l23, l27;
        int quality;
        bool fog;
    };
    const Row rows[] = {
        {0, 120, 110, 120, 50, 70, 120, 60, 50, 0, false},
        {1, 150, 135, 150, 60, 70, 150, 85, 60, 1, true},
        {2, 450, 150, 170, 70, 120, 450, 100, 70, 2, true},
        {3, 600, 180, 220, 100, 100, 600, 130, 100, 2, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("tier " + std::to_string(r.tier));
        SetUp();
        Level::SetDeviceRange(r.tier);
        main->DeviceRange();

        EXPECT_FLOAT_EQ(camera->farClipPlane, r.far);
        const auto& d = camera->layerCullDistances;
        ASSERT_EQ(d.size(), 32u);
        for (int layer = 0; layer < 32; ++layer) {
            // Layers without a case expect 0. For tier 2, layer 23 wants 100 and layer 0 wants 0,
            // while layers 4, 26 and 28 have the same distance in every tier.
            float want = 0.f;  // up to the far clip
            switch (layer) {
                case 4: want = 200; break;
                case 11: want = r.l11; break;
                case 14: want = r.l14; break;
                case 15: want = r.l15; break;
                case 16: want = r.l16; break;
                case 17: want = r.l17; break;
                case 23: want = r.l23; break;
                case 26: want = 100; break;
                case 27: want = r.l27; break;
                case 28: want = 200; break;
            }
            EXPECT_FLOAT_EQ(d[layer], want) << "layer " << layer;
        }
        EXPECT_FLOAT_EQ(gw::RenderSettings::fogStartDistance(), 80.f);
        EXPECT_FLOAT_EQ(gw::RenderSettings::fogEndDistance(), r.far);
        EXPECT_EQ(gw::RenderSettings::fog(), r.fog);
        EXPECT_EQ(gw::QualitySettings::getQualityLevel(), r.quality);
        EXPECT_FALSE(sun->castsShadows());
        EXPECT_FLOAT_EQ(gw::Time::fixedDeltaTime(), 0.035f);
    }
}

TEST_F(DeviceRangeTest, FreshInstallAppliesTierZero) {
    // No tier has been stored at this point, so the result shows the default: tier 0, with its far
    // clip of 120 and fog off.
    main->DeviceRange();
    EXPECT_FLOAT_EQ(camera->farClipPlane, 120.f);
    EXPECT_FALSE(gw::RenderSettings::fog());
}

TEST_F(DeviceRangeTest, TierOutsideTheTableChangesNothing) {
    // -1 and 4 sit just outside the valid range at either end, and 99 lies far beyond it.
    for (int tier : {-1, 4, 99}) {
        SCOPED_TRACE(tier);
        SetUp();
        Level::SetDeviceRange(tier);
        gw::LogCapture log;
        main->DeviceRange();
        EXPECT_TRUE(log.contains("graphics tier"));
        EXPECT_FLOAT_EQ(camera->farClipPlane, 1000.f);
        EXPECT_FLOAT_EQ(camera->layerCullDistances[11], 7.f);
        EXPECT_TRUE(gw::RenderSettings::fog());
        EXPECT_FLOAT_EQ(gw::RenderSettings::fogStartDistance(), 5.f);
        EXPECT_FLOAT_EQ(gw::RenderSettings::fogEndDistance(), 900.f);
        EXPECT_EQ(gw::QualitySettings::getQualityLevel(), 1);
        EXPECT_TRUE(sun->castsShadows());
        EXPECT_FLOAT_EQ(gw::Time::fixedDeltaTime(), 0.02f);
    }
}

TEST_F(DeviceRangeTest, MissingCameraOrSunStillAppliesTheRest) {
    main->main_camera = nullptr;
    main->sun_light = nullptr;
    Level::SetDeviceRange(1);
    gw::LogCapture log;
    main->DeviceRange();
    // Two references are missing but exactly one error is expected. The camera object still
    // exists, merely unlinked, so it keeps its 1000.
    EXPECT_EQ(log.errors(), 1);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 1000.f);
    EXPECT_FLOAT_EQ(gw::RenderSettings::fogEndDistance(), 150.f);
    // The fixture also starts at quality 1, so it is the fog end of 150 and the 0.035 step that
    // show tier 1 was applied.
    EXPECT_EQ(gw::QualitySettings::getQualityLevel(), 1);
    EXPECT_FLOAT_EQ(gw::Time::fixedDeltaTime(), 0.035f);
}

TEST_F(DeviceRangeTest, AppliedCullDistancesReachTheCamerasCulling) {
    Level::SetDeviceRange(2);
    main->DeviceRange();
    EXPECT_FLOAT_EQ(camera->cullDistance(23), 100.f);
    EXPECT_FLOAT_EQ(camera->cullDistance(0), 450.f);  // 0 in the table: the far clip
}

}  // namespace

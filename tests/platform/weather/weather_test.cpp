/*
 * Checks the weather system's clock, its day and night rules, and what it drives in the scene: sky
 * colour, sun direction, sun glow and snow. The clock test steps the engine to let time pass. The
 * others set the hour or forecast directly and read the results at once, so those setters must
 * apply their effects without waiting for a frame.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/render/render_settings.h"
#include "platform/weather/weather_system.h"

using namespace gw;

namespace {

TEST(WeatherSystem, ClockAdvancesFromTheStartHourAndWraps) {
    Engine engine;
    auto* w = engine.createObject("weather")->addComponent<WeatherSystem>();
    w->dayLengthMinutes = 24.f;  // one game hour per real minute
    w->setStartHour(23.5f);
    // 240 steps of 0.25 s make 60 s, one game hour: 23.5 + 1 = 24.5, which wraps to 0.5.
    for (int i = 0; i < 240; ++i) engine.step(0.25f);
    EXPECT_NEAR(w->currentHour(), 0.5f, 1e-3);
    w->freezeTime = true;
    // Unfrozen, these 10 s would add about 0.17 hours, far beyond the tolerance.
    for (int i = 0; i < 40; ++i) engine.step(0.25f);
    EXPECT_NEAR(w->currentHour(), 0.5f, 1e-3);
    EXPECT_NE(engine.find("weather/SunGlow"), nullptr);
}

TEST(WeatherSystem, NightHoursAndDaylight) {
    Engine engine;
    auto* w = engine.createObject("weather")->addComponent<WeatherSystem>();
    // The limits themselves are not night: exactly 0, 7 and 19 give false, while 0.5, 6.99 and
    // 19.5 give true.
    struct Case {
        float hour;
        bool night;
    } cases[] = {{0.f, false}, {0.5f, true}, {6.99f, true}, {7.f, false}, {12.f, false}, {19.f, false}, {19.5f, true}};
    for (auto c : cases) {
        w->setCurrentHour(c.hour);
        EXPECT_EQ(w->isNight(), c.night) << c.hour;
    }
    w->setCurrentHour(12.f);
    // A copy is needed, because the settings object is shared and changes when the hour is set to
    // 23.
    Color noonSky = RenderSettings::get().skyTopColor;
    EXPECT_FLOAT_EQ(w->daylight(), 1.f);
    w->setCurrentHour(23.f);
    EXPECT_FLOAT_EQ(w->daylight(), 0.f);
    EXPECT_LT(RenderSettings::get().skyTopColor.b, noonSky.b);
}

TEST(WeatherSystem, SunFollowsTheHourAndSnowSwitchesOn) {
    Engine engine;
    GameObject* go = engine.createObject("weather");
    GameObject* sunObj = engine.createObject("sun");
    auto* light = sunObj->addComponent<Light>();
    light->type = LightType::Directional;
    GameObject* snow = engine.createObject("snow");
    snow->setActive(false);
    // Inactive until sun and snow are assigned, so the system starts with both references in
    // place.
    go->setActive(false);
    auto* w = go->addComponent<WeatherSystem>();
    w->sun = Ref<Light>(light);
    w->snow = Ref<GameObject>(snow);
    go->setActive(true);
    w->setCurrentHour(12.f);
    EXPECT_LT(light->transform().forward().y, -0.5f);  // noon light points down
    w->setCurrentHour(8.f);
    float morning = light->transform().forward().y;
    EXPECT_LT(morning, 0.f);
    EXPECT_GT(morning, -0.8f);
    Vec3 glow = w->sunGlow()->transform().position();
    EXPECT_GT(glow.y, 0.f);  // the glow stands in the sky, where the light comes from
    // A dot product of 1 between unit vectors means the glow lies exactly opposite to the light's
    // direction of travel.
    EXPECT_NEAR(glm::dot(glm::normalize(glow), -light->transform().forward()), 1.f, 1e-3);
    w->setForecast(Forecast::Snow);
    EXPECT_TRUE(snow->activeSelf());
    w->setForecast(Forecast::Clear);
    EXPECT_FALSE(snow->activeSelf());
}

}  // namespace

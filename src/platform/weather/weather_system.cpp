/*
 * Keeps an hour of day and turns it into sky, fog, ambient and sun settings. The hour starts from
 * startHour, moves on with frame time in update and can also be set directly; each of these paths
 * ends in apply, which reads hour_ and the forecast and writes the shared render settings, the sun
 * light and the glow object. daylight reduces the hour to one factor from 0 to 1 that selects the
 * palettes. Each onCreate replaces g_instance, so instance() hands out the component created last.
 */
#include "platform/weather/weather_system.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/render/render_settings.h"

namespace gw {

GW_REGISTER_COMPONENT(WeatherSystem);

namespace {
Ref<WeatherSystem> g_instance;

// Brings an hour onto the 24-hour clock: 25.5 becomes 1.5, and -1 becomes 23 because fmod keeps
// the sign of its input. NaN or infinity becomes noon, as it would otherwise stay in hour_ through
// every later addition.
float wrapHour(float h) {
    if (!std::isfinite(h)) return 12.f;
    h = std::fmod(h, 24.f);
    return h < 0.f ? h + 24.f : h;
}

Color mix(const Color& a, const Color& b, float t) { return lerp(a, b, t); }

// Sky, ambient and fog palettes for full day, dusk and night.
struct Palette {
    Color top, horizon, bottom, ambient, fog, sun;
    float sunIntensity;
};
constexpr Palette kDay{{0.25f, 0.45f, 0.80f, 1}, {0.70f, 0.80f, 0.90f, 1}, {0.35f, 0.33f, 0.30f, 1},
                       {0.42f, 0.44f, 0.48f, 1}, {0.70f, 0.78f, 0.86f, 1}, {1.f, 0.96f, 0.88f, 1}, 1.1f};
constexpr Palette kDusk{{0.22f, 0.25f, 0.45f, 1}, {0.95f, 0.55f, 0.30f, 1}, {0.25f, 0.20f, 0.18f, 1},
                        {0.30f, 0.26f, 0.26f, 1}, {0.70f, 0.50f, 0.40f, 1}, {1.f, 0.60f, 0.35f, 1}, 0.7f};
constexpr Palette kNight{{0.01f, 0.02f, 0.06f, 1}, {0.06f, 0.08f, 0.14f, 1}, {0.02f, 0.02f, 0.03f, 1},
                         {0.09f, 0.10f, 0.14f, 1}, {0.05f, 0.06f, 0.10f, 1}, {0.45f, 0.55f, 0.80f, 1}, 0.15f};

// The returned list must follow the member order of Palette, as must the three constants, or
// colours swap places without a compile error.
Palette blend(const Palette& a, const Palette& b, float t) {
    return {mix(a.top, b.top, t),         mix(a.horizon, b.horizon, t), mix(a.bottom, b.bottom, t),
            mix(a.ambient, b.ambient, t), mix(a.fog, b.fog, t),         mix(a.sun, b.sun, t),
            a.sunIntensity + (b.sunIntensity - a.sunIntensity) * clamp01(t)};
}
}  // namespace

void WeatherSystem::visit(FieldVisitor& v) {
    v("startHour", startHour);
    v("dayLengthMinutes", dayLengthMinutes);
    v("month", month);
    v("forecast", forecast);
    v("hour16", hour16);
    v("freezeTime", freezeTime);
    v("sun", sun);
    v("rain", rain);
    v("snow", snow);
    v("sunDistance", sunDistance);
    v("follow", follow);
}

WeatherSystem* WeatherSystem::instance() { return g_instance.get(); }

void WeatherSystem::onCreate() {
    g_instance = Ref<WeatherSystem>(this);
    hour_ = wrapHour(startHour);
    // Made before apply, so that the first pass can already place the glow.
    if (!glow_) {
        GameObject* g = gameObject().engine().createObject("SunGlow", &transform());
        glow_ = Ref<GameObject>(g);
    }
    apply();
}

void WeatherSystem::setStartHour(float h) {
    startHour = wrapHour(h);
    hour_ = startHour;
    apply();
}

void WeatherSystem::setCurrentHour(float h) {
    hour_ = wrapHour(h);
    apply();
}

void WeatherSystem::setForecast(Forecast f) {
    forecast = static_cast<int>(f);
    apply();
}

// Linear over each two-hour ramp: 6:00 gives (6 - 5) / 2 = 0.5, and 19:30 gives 1 - 1.5 / 2 =
// 0.25.
float WeatherSystem::daylight() const {
    // Dawn 5..7, dusk 18..20.
    if (hour_ < 5.f || hour_ >= 20.f) return 0.f;
    if (hour_ < 7.f) return (hour_ - 5.f) / 2.f;
    if (hour_ < 18.f) return 1.f;
    return 1.f - (hour_ - 18.f) / 2.f;
}

void WeatherSystem::update() {
    // With 48 minutes a day lasts 2880 seconds, so one second adds 24 / 2880 hours, which is 30
    // seconds of game time. A length of zero or less stops the clock and keeps the division away
    // from zero.
    if (!freezeTime && dayLengthMinutes > 0.f) hour_ = wrapHour(hour_ + Time::deltaTime() * 24.f / (dayLengthMinutes * 60.f));
    // Runs with the clock stopped too, so that edited fields and a moving follow target still take
    // effect.
    apply();
}

void WeatherSystem::apply() {
    float d = daylight();
    // Day blends through dusk into night: the dusk palette peaks at half daylight.
    Palette p = d >= 0.5f ? blend(kDusk, kDay, (d - 0.5f) * 2.f) : blend(kNight, kDusk, d * 2.f);
    Forecast f = currentForecast();
    if (f == Forecast::Rain || f == Forecast::Snow || f == Forecast::Fog) {
        // Overcast: greyer sky, brighter fog, weaker sun.
        Color grey{0.55f, 0.57f, 0.60f, 1};
        float k = f == Forecast::Fog ? 0.8f : 0.6f;
        // Scaling the grey by daylight keeps overcast nights dark. The floors for horizon and fog
        // leave some grey at d = 0.
        p.top = mix(p.top, grey * d, k);
        p.horizon = mix(p.horizon, grey * std::max(d, 0.15f), k);
        p.fog = mix(p.fog, grey * std::max(d, 0.12f), k);
        p.sunIntensity *= 0.5f;
    }
    RenderSettingsData& rs = RenderSettings::get();
    rs.skyTopColor = p.top;
    rs.skyHorizonColor = p.horizon;
    rs.skyBottomColor = p.bottom;
    rs.ambientLight = p.ambient;
    rs.fogColor = p.fog;

    // The sun rises in the east at 6 and sets in the west at 18; at night the same light plays the moon.
    float dayAngle = (hour_ - 6.f) / 12.f * 180.f;        // 0 at sunrise, 180 at sunset
    float elevation = std::sin(dayAngle * kDeg2Rad) * 60.f;  // degrees above the horizon
    // The elevation peaks at 60 degrees, so it passes 5 about 19 minutes after 6:00 and falls
    // below it about 19 minutes before 18:00. Outside that span the light holds one fixed moon
    // position.
    bool moon = elevation < 5.f;
    float shownElevation = moon ? 35.f : elevation;
    float azimuth = moon ? 200.f : 90.f + dayAngle;  // degrees of yaw from north (+Z)
    Quat towardsSun = euler(-shownElevation, azimuth, 0.f);
    if (Light* l = sun.get()) {
        l->transform().setRotation(euler(shownElevation, azimuth + 180.f, 0.f));
        l->color = p.sun;
        l->intensity = p.sunIntensity;
    }
    if (GameObject* g = glow_.get()) {
        Vec3 origin = follow ? follow->position() : Vec3(0);
        g->transform().setPosition(origin + towardsSun * axis::forward * sunDistance);
    }
    // The objects are switched only when the forecast changes. The initial -1 matches no Forecast
    // value, so the first pass switches them too.
    if (appliedForecast_ != forecast) {
        appliedForecast_ = forecast;
        if (GameObject* r = rain.get()) r->setActive(f == Forecast::Rain);
        if (GameObject* s = snow.get()) s->setActive(f == Forecast::Snow);
    }
}

}  // namespace gw

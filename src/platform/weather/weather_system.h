#pragma once
// The weather and day-night package: an hour of day that advances with the game clock from a start
// hour, a month and a forecast, the sun (a directional light and the "SunGlow" object that image effects
// aim at) following the hour, and the sky, ambient light and fog colours blended between day, dusk and
// night. Rain and snow switch on objects the scene provides (their particle systems).

#include <string>

#include "platform/engine/game_object.h"
#include "platform/render/light.h"

namespace gw {

enum class Forecast { Clear = 0, Rain = 1, Snow = 2, Fog = 3 };

class WeatherSystem : public Behaviour {
public:
    // ---- editor fields
    float startHour = 12.f;     // hour at which the clock starts, 0..24
    float dayLengthMinutes = 48.f;  // real minutes for 24 hours of game time
    int month = 6;              // 1..12
    int forecast = 0;           // a Forecast value
    bool hour16 = false;        // set when the drive starts at 16:00 (the snow plough's afternoon)
    bool freezeTime = false;    // the hour stands still
    Ref<Light> sun;             // the directional light that follows the hour
    Ref<GameObject> rain;       // switched on while it rains
    Ref<GameObject> snow;       // switched on while it snows
    float sunDistance = 400.f;  // how far the "SunGlow" object stands from the follow target
    Ref<Transform> follow;      // the sun glow is placed relative to this (the main camera); origin if none

    void visit(FieldVisitor& v) override;
    void onCreate() override;
    void update() override;

    // ---- operations
    float currentHour() const { return hour_; }
    // Sets the hour at once (wrapped into [0, 24)), and the start hour with it.
    void setStartHour(float h);
    void setCurrentHour(float h);
    void setForecast(Forecast f);
    Forecast currentForecast() const { return static_cast<Forecast>(forecast); }
    bool isNight() const { return (hour_ > 0.f && hour_ < 7.f) || (hour_ > 19.f && hour_ < 24.f); }
    // 0 at night, 1 in full day, blended over dawn and dusk.
    float daylight() const;
    GameObject* sunGlow() const { return glow_.get(); }

    static WeatherSystem* instance();

private:
    void apply();
    float hour_ = 12.f;
    Ref<GameObject> glow_;
    int appliedForecast_ = -1;
};

}  // namespace gw

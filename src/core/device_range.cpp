/*
 * Looks up the stored tier's row and applies it to the camera, fog, sun shadows, quality level and
 * physics step. A tier outside the table returns before the first setter, so a bad value never
 * leaves the settings half applied.
 */
#include "core/device_range.h"

#include <string>

#include "core/level.h"
#include "core/main_gameplay.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"

std::optional<DeviceRangeTier> DeviceRangeTierFor(int tier) {
    // Values follow the field order of DeviceRangeTier. Roads equal d_main in each row, so they
    // reach the far clip.
    static constexpr DeviceRangeTier kTiers[4] = {
        {120, 120, 110, 70, 50, 120, 0, true},
        {150, 150, 135, 70, 60, 150, 1, false},
        {450, 170, 150, 120, 70, 450, 2, false},
        {600, 220, 180, 100, 100, 600, 2, false},
    };
    if (tier < 0 || tier > 3) return std::nullopt;
    return kTiers[tier];
}

void MainGameplay::DeviceRange() {
    const int tier = Level::GetDeviceRange();
    const auto row = DeviceRangeTierFor(tier);
    if (!row) {
        // A damaged or future value: keep the scene's camera, fog, quality and physics step.
        gw::Log::warning("MainGameplay: graphics tier " + std::to_string(tier) + " is not 0..3; nothing changed.");
        return;
    }
    CameraCullDistances(row->d_main, row->d_buildings, row->d_traffic, row->d_vegetation, row->d_streetobjects,
                        row->d_roads);
    if (sun_light) sun_light->shadows = gw::LightShadows::None;
    // Only tier 0 does this, and no row switches fog back on.
    if (row->fog_off) gw::RenderSettings::setFog(false);
    gw::QualitySettings::setQualityLevel(row->quality_level, true);
    gw::Time::setFixedDeltaTime(kDeviceRangeFixedStep);
}

#pragma once
// The graphics tiers 0..3 ("devicerange"): how far the drive camera draws, which layers it drops
// sooner, the quality level and whether fog stays on. MainGameplay::DeviceRange (device_range.cpp)
// applies the stored tier at the start of every drive.

#include <optional>

struct DeviceRangeTier {
    float d_main;  // far clip and fog end
    float d_buildings;
    float d_traffic;
    float d_vegetation;
    float d_streetobjects;
    float d_roads;
    int quality_level;
    bool fog_off;  // the scene's fog is switched off; otherwise it is left as the scene has it
};

// The row of a tier; empty outside 0..3.
std::optional<DeviceRangeTier> DeviceRangeTierFor(int tier);

// Physics step every tier sets, in seconds.
inline constexpr float kDeviceRangeFixedStep = 0.035f;

#pragma once
// The layers the graphics tier culls by distance, and the distances it gives them.
//
// MainGameplay::CameraCullDistances (camera_cull_distances.cpp) sets the drive camera's far clip, a
// fresh table of 32 layer distances (0: drawn up to the far clip) and the fog range 80 .. far clip.

#include <array>

namespace CameraCullLayers {
inline constexpr int kTraffic = 11;         // d_traffic
inline constexpr int kBuildings = 14;       // d_buildings
inline constexpr int kStreetObjects = 15;   // d_streetobjects
inline constexpr int kVegetation = 16;      // d_vegetation
inline constexpr int kRoads = 17;           // d_roads
inline constexpr int kTrafficNear = 23;     // d_traffic - 50
inline constexpr int kStreetObjects2 = 27;  // d_streetobjects
// Layers 4 and 28 are cut at 200 and layer 26 at 100 on every tier.
inline constexpr float kFogStart = 80.f;
}  // namespace CameraCullLayers

// The 32-entry table for one set of distances.
std::array<float, 32> CameraCullDistanceTable(float d_buildings, float d_traffic, float d_vegetation,
                                              float d_streetobjects, float d_roads);

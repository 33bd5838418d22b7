#pragma once
// The arithmetic of the two terrain grids, free of engine objects so that it can be checked on its own:
// conversions between world positions and grid coordinates, the two rounding rules, and the padded
// window round a box clamped to the terrain. Coord, Vertex, Column and Area are written on top of it.
//
// All of it is float arithmetic in the order the conversions are written, so that an exact half stays
// an exact half and a window edge lands on the sample it names.

#include <cstdint>

#include "platform/engine/math.h"

namespace Sodwork {

enum class GridType : int32_t { HeightMap = 0, AlphaMap = 1 };

// What the conversions need to know of a terrain: where it stands, how large it is and both grids.
struct TerrainFrame {
    gw::Vec3 position{0};  // world position of the terrain object (its near corner and base height)
    gw::Vec3 size{1};      // world size of the terrain data
    int heightmapWidth = 0, heightmapHeight = 0;  // W (along X) and H (along Z) samples
    int alphamapWidth = 0, alphamapHeight = 0;    // A and B cells
    int alphamapLayers = 0;                       // L

    // Grid steps across the terrain: W - 1 and H - 1 samples apart, or A and B cells.
    int mappingResolutionX(GridType t) const { return t == GridType::HeightMap ? heightmapWidth - 1 : alphamapWidth; }
    int mappingResolutionZ(GridType t) const { return t == GridType::HeightMap ? heightmapHeight - 1 : alphamapHeight; }
};

namespace gridmath {

// (world - origin) / (length / resolution)
inline float worldToGrid(float world, float origin, float length, int resolution) {
    return (world - origin) / (length / static_cast<float>(resolution));
}
// length / resolution * grid + origin
inline float gridToWorld(float grid, float origin, float length, int resolution) {
    return length / static_cast<float>(resolution) * grid + origin;
}
// Fraction of the height range above the base, clamped to 0..1 (a NaN stays NaN and fails every test).
float worldHeightToTerrainHeight(float worldY, float baseY, float sizeY);
inline float terrainHeightToWorldHeight(float ty, float baseY, float sizeY) { return sizeY * ty + baseY; }

// Nearest integer, exact halves to the even neighbour (a heightmap sample's index).
int roundToInt(float v);
// Largest integer not above v (a cell's index).
int floorToInt(float v);

// World length of one heightmap step and of one weight cell, both measured along X.
float heightmapEdgeLength(const TerrainFrame& f);
float alphamapEdgeLength(const TerrainFrame& f);

// The window that Area keeps round a world box. Indices are grid indices on the terrain.
struct Window {
    bool outside = false;      // the box lies wholly beyond the usable terrain on some axis
    bool overlapping = false;  // the box reaches past the terrain on some side and was clamped
    // First and last heightmap cell; the height window holds samples colBase .. colMax (vertMax is
    // one past the last sample).
    int colBaseX = 0, colBaseZ = 0, colMaxX = 0, colMaxZ = 0;
    int vertBaseX = 0, vertBaseZ = 0, vertMaxX = 0, vertMaxZ = 0;
    int vertSizeX = 0, vertSizeZ = 0;
    int columnSizeX = 0, columnSizeZ = 0;
    // First and last weight cell, clamped to the last cell of the weight grid.
    int alphaBaseX = 0, alphaBaseZ = 0, alphaMaxX = 0, alphaMaxZ = 0;
    int alphaSizeX = 0, alphaSizeZ = 0;
};

// Clamps the box (min, max) to the terrain. When `outside` is set nothing else is filled in.
// Sizes never go below 0 and the windows never reach past the last sample or cell of their grids.
Window computeWindow(const TerrainFrame& f, const gw::Vec3& min, const gw::Vec3& max);

// The padded box round a collider's world bounds: half the integer padding (a whole-number division)
// on each side in X and Z, the centre height in Y.
void paddedBox(const gw::Vec3& boundsMin, const gw::Vec3& boundsMax, int padding, gw::Vec3& outMin, gw::Vec3& outMax);

}  // namespace gridmath
}  // namespace Sodwork

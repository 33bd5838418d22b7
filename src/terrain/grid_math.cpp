#include "terrain/grid_math.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Sodwork::gridmath {

namespace {

// Converts an integral float to int without overflow; a NaN gives 0.
int toIntSaturated(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.f) return INT_MAX;
    if (v <= -2147483648.f) return INT_MIN;
    return static_cast<int>(v);
}

bool finite(const gw::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

float worldHeightToTerrainHeight(float worldY, float baseY, float sizeY) {
    float t = (worldY - baseY) / sizeY;
    if (t < 0.f) return 0.f;
    if (t > 1.f) return 1.f;
    return t;  // NaN passes through unchanged
}

int roundToInt(float v) {
    float r = std::floor(v);
    float d = v - r;
    if (d > 0.5f) {
        r += 1.f;
    } else if (d == 0.5f) {
        // An exact half goes to the even neighbour.
        if (std::fmod(r, 2.f) != 0.f) r += 1.f;
    }
    return toIntSaturated(r);
}

int floorToInt(float v) { return toIntSaturated(std::floor(v)); }

float heightmapEdgeLength(const TerrainFrame& f) {
    int res = f.mappingResolutionX(GridType::HeightMap);
    return gridToWorld(1.f, f.position.x, f.size.x, res) - gridToWorld(0.f, f.position.x, f.size.x, res);
}

float alphamapEdgeLength(const TerrainFrame& f) {
    int res = f.mappingResolutionX(GridType::AlphaMap);
    return gridToWorld(1.f, f.position.x, f.size.x, res) - gridToWorld(0.f, f.position.x, f.size.x, res);
}

void paddedBox(const gw::Vec3& bmin, const gw::Vec3& bmax, int padding, gw::Vec3& outMin, gw::Vec3& outMax) {
    const float half = static_cast<float>(padding / 2);
    const float cy = (bmin.y + bmax.y) * 0.5f;
    outMin = gw::Vec3(bmin.x - half, cy, bmin.z - half);
    outMax = gw::Vec3(bmax.x + half, cy, bmax.z + half);
}

Window computeWindow(const TerrainFrame& f, const gw::Vec3& min, const gw::Vec3& max) {
    Window w;
    const int W = f.heightmapWidth, H = f.heightmapHeight;
    const int A = f.alphamapWidth, B = f.alphamapHeight;
    if (W < 2 || H < 2 || A < 1 || B < 1 || !finite(min) || !finite(max)) {
        // No grid to clamp to, or a box that converts to no index at all.
        w.outside = true;
        return w;
    }
    const int hx = f.mappingResolutionX(GridType::HeightMap), hz = f.mappingResolutionZ(GridType::HeightMap);
    const int ax = f.mappingResolutionX(GridType::AlphaMap), az = f.mappingResolutionZ(GridType::AlphaMap);

    // The terrain's near corner (sample 0, 0) and the point one step past its last sample.
    const gw::Vec3 nearP(gridToWorld(0.f, f.position.x, f.size.x, hx), f.position.y,
                         gridToWorld(0.f, f.position.z, f.size.z, hz));
    const gw::Vec3 farP(gridToWorld(static_cast<float>(W), f.position.x, f.size.x, hx), f.size.y + f.position.y,
                        gridToWorld(static_cast<float>(H), f.position.z, f.size.z, hz));
    const float e = heightmapEdgeLength(f);

    if (min.x > farP.x - e || min.z > farP.z - e || max.x < nearP.x + e || max.z < nearP.z + e) {
        w.outside = true;
        return w;
    }
    w.overlapping = min.x < nearP.x || min.z < nearP.z || max.x > farP.x || max.z > farP.z;

    w.colBaseX = floorToInt(worldToGrid(std::max(nearP.x + e, min.x), f.position.x, f.size.x, hx));
    w.colBaseZ = floorToInt(worldToGrid(std::max(nearP.z + e, min.z), f.position.z, f.size.z, hz));
    w.colMaxX = floorToInt(worldToGrid(std::min(farP.x - e, max.x), f.position.x, f.size.x, hx));
    w.colMaxZ = floorToInt(worldToGrid(std::min(farP.z - e, max.z), f.position.z, f.size.z, hz));
    // Rounding in the conversions must not carry the window past either end of the grid.
    w.colBaseX = std::clamp(w.colBaseX, 0, W - 1);
    w.colBaseZ = std::clamp(w.colBaseZ, 0, H - 1);
    w.colMaxX = std::clamp(w.colMaxX, 0, W - 1);
    w.colMaxZ = std::clamp(w.colMaxZ, 0, H - 1);
    w.columnSizeX = std::max(0, w.colMaxX - w.colBaseX + 1);
    w.columnSizeZ = std::max(0, w.colMaxZ - w.colBaseZ + 1);
    w.vertBaseX = w.colBaseX;
    w.vertBaseZ = w.colBaseZ;
    w.vertMaxX = w.colMaxX + 1;
    w.vertMaxZ = w.colMaxZ + 1;
    w.vertSizeX = std::max(0, w.vertMaxX - w.vertBaseX);
    w.vertSizeZ = std::max(0, w.vertMaxZ - w.vertBaseZ);

    const float fa = 2.f * alphamapEdgeLength(f);
    w.alphaBaseX = floorToInt(worldToGrid(std::max(nearP.x + fa, min.x), f.position.x, f.size.x, ax));
    w.alphaBaseZ = floorToInt(worldToGrid(std::max(nearP.z + fa, min.z), f.position.z, f.size.z, az));
    w.alphaMaxX = floorToInt(worldToGrid(std::min(farP.x - fa, max.x), f.position.x, f.size.x, ax));
    w.alphaMaxZ = floorToInt(worldToGrid(std::min(farP.z - fa, max.z), f.position.z, f.size.z, az));
    // When the weight grid is not one cell per heightmap step its far edge can fall past the last
    // cell; the window stops there.
    w.alphaBaseX = std::clamp(w.alphaBaseX, 0, A);
    w.alphaBaseZ = std::clamp(w.alphaBaseZ, 0, B);
    w.alphaMaxX = std::clamp(w.alphaMaxX, -1, A - 1);
    w.alphaMaxZ = std::clamp(w.alphaMaxZ, -1, B - 1);
    w.alphaSizeX = std::max(0, w.alphaMaxX - w.alphaBaseX + 1);
    w.alphaSizeZ = std::max(0, w.alphaMaxZ - w.alphaBaseZ + 1);
    return w;
}

}  // namespace Sodwork::gridmath

/*
 * Pins down the arithmetic that maps world positions onto a terrain's height samples and weight
 * cells, and the window of both that lies under a box. The first tests check the scalar
 * conversions on plain numbers, and the later ones feed boxes to computeWindow. Tests that need a
 * terrain take their own TerrainFrame by value from smallFrame, so one that changes the frame, as
 * the weight grid test does, cannot affect another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "terrain/grid_math.h"

using namespace Sodwork;
using namespace Sodwork::gridmath;

namespace {

// 33 x 33 samples over 32 x 32 world units: one unit per step, weight grid 32 x 32 with 4 layers.
TerrainFrame smallFrame() {
    TerrainFrame f;
    // With the origin at zero and a spacing of one, a world coordinate equals its grid index, so
    // the expected windows below can be read straight off the box corners.
    f.position = gw::Vec3(0);
    f.size = gw::Vec3(32, 10, 32);
    f.heightmapWidth = f.heightmapHeight = 33;
    f.alphamapWidth = f.alphamapHeight = 32;
    f.alphamapLayers = 4;
    return f;
}

TEST(GridMath, RoundingOfSamplesAndCells) {
    struct Case {
        float v;
        int vertex, cell;
    };
    const Case cases[] = {
        {2.5f, 2, 2}, {3.5f, 4, 3}, {0.5f, 0, 0},   {1.5f, 2, 1},   {2.49f, 2, 2}, {2.51f, 3, 2},
        {-0.5f, 0, -1}, {-1.5f, -2, -2}, {-0.2f, 0, -1}, {0.f, 0, 0}, {7.f, 7, 7},   {6.9999f, 7, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundToInt(c.v), c.vertex) << c.v;
        EXPECT_EQ(floorToInt(c.v), c.cell) << c.v;
    }
    // Converting NaN or an out-of-range float to int is undefined in C++, so the helpers must
    // catch these first: NaN gives 0 and huge values stop at the limits of int.
    EXPECT_EQ(roundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(floorToInt(1e30f), std::numeric_limits<int>::max());
    EXPECT_EQ(floorToInt(-1e30f), std::numeric_limits<int>::min());
}

TEST(GridMath, WorldToGridConversions) {
    // An offset terrain: 100 units over 32 steps (3.125 per step).
    const float origin = -50.f, length = 100.f;
    EXPECT_FLOAT_EQ(worldToGrid(-50.f, origin, length, 32), 0.f);
    EXPECT_FLOAT_EQ(worldToGrid(50.f, origin, length, 32), 32.f);
    // The result keeps its fraction: 7.8125 units past the origin at 3.125 per step is 2.5 steps,
    // and rounding is left to the caller.
    EXPECT_FLOAT_EQ(worldToGrid(-50.f + 2.5f * 3.125f, origin, length, 32), 2.5f);
    EXPECT_FLOAT_EQ(gridToWorld(2.f, origin, length, 32), -43.75f);
    for (float t : {0.f, 1.f, 7.25f, 31.f}) EXPECT_FLOAT_EQ(worldToGrid(gridToWorld(t, origin, length, 32), origin, length, 32), t);
}

TEST(GridMath, HeightConversionClampsAndInverts) {
    const float base = 5.f, sizeY = 20.f;
    // World height 4 lies below the base: (4 - 5) / 20 = -0.05, which clamps to 0. Height 26 gives
    // 1.05, which clamps to 1.
    EXPECT_FLOAT_EQ(worldHeightToTerrainHeight(4.f, base, sizeY), 0.f);
    EXPECT_FLOAT_EQ(worldHeightToTerrainHeight(26.f, base, sizeY), 1.f);
    for (float t : {0.f, 0.25f, 0.6f, 1.f})
        EXPECT_FLOAT_EQ(worldHeightToTerrainHeight(terrainHeightToWorldHeight(t, base, sizeY), base, sizeY), t);
}

TEST(GridMath, EdgeLengths) {
    const TerrainFrame f = smallFrame();
    // 33 samples span 32 gaps, while 32 weight cells fill the length themselves, so both spacings
    // are 32 / 32 = 1.
    EXPECT_FLOAT_EQ(heightmapEdgeLength(f), 1.f);
    EXPECT_FLOAT_EQ(alphamapEdgeLength(f), 1.f);
}

TEST(GridMath, PaddingIsHalvedAsAWholeNumber) {
    gw::Vec3 mn, mx;
    paddedBox({10, 1, 10}, {12, 3, 12}, 3, mn, mx);  // 3 / 2 = 1
    // Padding widens X and Z only. Both corners get the box's middle height, (1 + 3) / 2 = 2.
    EXPECT_EQ(mn, gw::Vec3(9, 2, 9));
    EXPECT_EQ(mx, gw::Vec3(13, 2, 13));
    paddedBox({10, 1, 10}, {12, 3, 12}, 1, mn, mx);  // 1 / 2 = 0
    EXPECT_EQ(mn, gw::Vec3(10, 2, 10));
    EXPECT_EQ(mx, gw::Vec3(12, 2, 12));
}

TEST(GridMath, WindowInsideTheTerrain) {
    const TerrainFrame f = smallFrame();
    const Window w = computeWindow(f, {10.5f, 0, 11.2f}, {14.7f, 0, 13.f});
    EXPECT_FALSE(w.outside);
    EXPECT_FALSE(w.overlapping);
    EXPECT_EQ(w.colBaseX, 10);
    EXPECT_EQ(w.colMaxX, 14);
    EXPECT_EQ(w.colBaseZ, 11);
    EXPECT_EQ(w.colMaxZ, 13);
    // floor(max) - floor(min) + 1 samples; vertMax is one past the last.
    EXPECT_EQ(w.vertSizeX, 5);
    EXPECT_EQ(w.vertSizeZ, 3);
    EXPECT_EQ(w.vertMaxX, 15);
    EXPECT_EQ(w.columnSizeX, 5);
    EXPECT_EQ(w.alphaBaseX, 10);
    EXPECT_EQ(w.alphaSizeX, 5);
}

// Clamping keeps different margins at the two ends: the near side starts at sample 1 and cell 2,
// the far side ends at sample 32 and cell 31.
TEST(GridMath, WindowClampedAtEachEdge) {
    const TerrainFrame f = smallFrame();
    struct Case {
        const char* name;
        gw::Vec3 mn, mx;
        int baseX, baseZ, lastX, lastZ;  // first and last sample of the height window
        int aBaseX, aBaseZ, aLastX, aLastZ;
    };
    const Case cases[] = {
        {"near x", {-3, 0, 10}, {4, 0, 12}, 1, 10, 4, 12, 2, 10, 4, 12},
        {"near z", {10, 0, -3}, {12, 0, 4}, 10, 1, 12, 4, 10, 2, 12, 4},
        {"far x", {28, 0, 10}, {40, 0, 12}, 28, 10, 32, 12, 28, 10, 31, 12},
        {"far z", {10, 0, 28}, {12, 0, 40}, 10, 28, 12, 32, 10, 28, 12, 31},
        {"whole terrain", {-10, 0, -10}, {50, 0, 50}, 1, 1, 32, 32, 2, 2, 31, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Window w = computeWindow(f, c.mn, c.mx);
        EXPECT_FALSE(w.outside);
        EXPECT_TRUE(w.overlapping);
        EXPECT_EQ(w.vertBaseX, c.baseX);
        EXPECT_EQ(w.vertBaseZ, c.baseZ);
        // The last index is rebuilt from base and size, so moving a base without shrinking its
        // size fails here.
        EXPECT_EQ(w.vertBaseX + w.vertSizeX - 1, c.lastX);
        EXPECT_EQ(w.vertBaseZ + w.vertSizeZ - 1, c.lastZ);
        EXPECT_EQ(w.alphaBaseX, c.aBaseX);
        EXPECT_EQ(w.alphaBaseZ, c.aBaseZ);
        EXPECT_EQ(w.alphaBaseX + w.alphaSizeX - 1, c.aLastX);
        EXPECT_EQ(w.alphaBaseZ + w.alphaSizeZ - 1, c.aLastZ);
    }
}

TEST(GridMath, WindowOutsideTheTerrain) {
    const TerrainFrame f = smallFrame();
    // far.x - e = 33 - 1 = 32; near.x + e = 1.
    EXPECT_TRUE(computeWindow(f, {32.5f, 0, 5}, {35, 0, 7}).outside);
    EXPECT_FALSE(computeWindow(f, {32.f, 0, 5}, {35, 0, 7}).outside);  // strict comparison
    EXPECT_TRUE(computeWindow(f, {-5, 0, 5}, {0.5f, 0, 7}).outside);
    EXPECT_FALSE(computeWindow(f, {-5, 0, 5}, {1.f, 0, 7}).outside);
    // Being past the limit on Z alone is enough, even with X well inside.
    EXPECT_TRUE(computeWindow(f, {5, 0, 40}, {7, 0, 45}).outside);
    EXPECT_TRUE(computeWindow(f, {5, 0, -9}, {7, 0, -2}).outside);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so a bare greater-than or less-than test would not report
    // this box as outside.
    EXPECT_TRUE(computeWindow(f, {nan, 0, 5}, {7, 0, 7}).outside);
}

TEST(GridMath, WeightWindowNeverPassesTheLastCell) {
    // A weight grid finer than the heightmap: the weight window's far edge would fall on cell A
    // (one past the last) without the clamp.
    TerrainFrame f = smallFrame();
    f.alphamapWidth = f.alphamapHeight = 64;
    // Cells are half a unit wide here, so the window has to end at cell 63 of 64.
    const Window w = computeWindow(f, {20, 0, 20}, {60, 0, 60});
    EXPECT_FALSE(w.outside);
    EXPECT_EQ(w.alphaBaseX + w.alphaSizeX, 64);
    EXPECT_EQ(w.alphaBaseZ + w.alphaSizeZ, 64);
    EXPECT_EQ(w.vertBaseX + w.vertSizeX, 33);
    // A coarser one stays inside as it is.
    f.alphamapWidth = f.alphamapHeight = 16;
    const Window v = computeWindow(f, {20, 0, 20}, {60, 0, 60});
    EXPECT_EQ(v.alphaBaseX, 10);
    // Two-unit cells put the start at 20 / 2 = 10 and the last cell at 14, short of the grid's own
    // last cell, 15.
    EXPECT_EQ(v.alphaBaseX + v.alphaSizeX, 15);
}

}  // namespace

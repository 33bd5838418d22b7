#include "terrain/area.h"

#include "terrain/coord.h"
#include "terrain_fixture.h"

using namespace Sodwork;
using terrain_test::TerrainFixture;

namespace {

using AreaTest = TerrainFixture;

TEST_F(AreaTest, WorldToGridRoundingOfSamplesAndCells) {
    // An offset terrain, 3.125 world units per step, so that exact halves stay exact.
    makeTerrain(33, {100, 20, 100}, 32, 1, {-50, 2, 10});
    struct Case {
        float gx, gz;  // grid position to convert from
        int vx, vz;    // nearest sample, halves to even
        int cx, cz;    // cell, rounded down
    };
    const Case cases[] = {
        {2.5f, 3.5f, 2, 4, 2, 3}, {0.5f, 1.5f, 0, 2, 0, 1}, {4.25f, 4.75f, 4, 5, 4, 4},
        {31.5f, 0.f, 32, 0, 31, 0}, {-0.5f, 6.5f, 0, 6, -1, 6},
    };
    for (const Case& c : cases) {
        const float wx = -50.f + c.gx * 3.125f, wz = 10.f + c.gz * 3.125f;
        Vertex v(wx, 12.f, wz, terrain, GridType::HeightMap);
        Column col(wx, 12.f, wz, terrain, GridType::HeightMap);
        EXPECT_EQ(v.x, c.vx) << c.gx;
        EXPECT_EQ(v.z, c.vz) << c.gz;
        EXPECT_EQ(col.x, c.cx) << c.gx;
        EXPECT_EQ(col.z, c.cz) << c.gz;
        EXPECT_FLOAT_EQ(v.xf, c.gx);
        EXPECT_FLOAT_EQ(*v.y, 0.5f);  // (12 - 2) / 20
    }
    // Heights: inverse within the range, clamped outside it.
    Vertex v(0, 0.f, 0, terrain, GridType::HeightMap);
    EXPECT_FLOAT_EQ(v.WorldHeightToTerrainHeight(v.TerrainHeightToWorldHeight(0.3f)), 0.3f);
    EXPECT_FLOAT_EQ(v.WorldHeightToTerrainHeight(-5.f), 0.f);
    EXPECT_FLOAT_EQ(v.WorldHeightToTerrainHeight(40.f), 1.f);
    EXPECT_EQ(v.ToDictKey(), "0-0");
}

TEST_F(AreaTest, TerrainBoundsAndEdgeLengths) {
    makeTerrain(33, {64, 10, 32}, 16, 1, {5, 0, 7});
    auto b = TerrainHelpers::TerrainBounds(terrain);
    EXPECT_EQ(b[0].WorldPos(), gw::Vec3(5, 0, 7));
    // One step past the last sample in X and Z, at the top.
    EXPECT_EQ(b[5].WorldPos(), gw::Vec3(5 + 66, 10, 7 + 33));
    EXPECT_FLOAT_EQ(TerrainHelpers::HeightmapEdgeLength(terrain), 2.f);
    EXPECT_FLOAT_EQ(TerrainHelpers::AlphamapEdgeLength(terrain), 4.f);
}

TEST_F(AreaTest, CellCornersAndCentre) {
    makeTerrain();
    data->setHeights(32, 32, gw::HeightBlock(1, 1, 0.8f));
    gw::LogCapture log;
    // The last weight cell: its corner samples 32 and 33 exist only up to 32; the read is clamped.
    Column c(31, 31, terrain, GridType::AlphaMap);
    const Grid<Vertex>& g = c.GridVertices(true);
    ASSERT_EQ(g.rows(), 2);
    EXPECT_EQ(g.at(1, 1).x, 32);
    EXPECT_EQ(g.at(0, 1).x, 32);
    EXPECT_EQ(g.at(0, 1).areaX, 1);
    EXPECT_EQ(g.at(1, 0).areaZ, 1);
    EXPECT_FLOAT_EQ(*g.at(1, 1).y, 0.8f);
    EXPECT_FLOAT_EQ(*g.at(0, 0).y, kFlat);
    Column d(32, 32, terrain, GridType::AlphaMap);  // one past the last cell
    EXPECT_FLOAT_EQ(*d.GridVertices(true).at(1, 1).y, 0.8f);
    EXPECT_EQ(log.count(gw::LogLevel::Warning) + log.errors(), 0);
    // The kept corners come back whatever the later argument.
    EXPECT_EQ(&c.GridVertices(false), &g);
    // Centre: half a cell in, at the sampled height.
    Column e(3, 4, terrain, GridType::AlphaMap);
    EXPECT_EQ(e.WorldPos(), gw::Vec3(3.5f, 5.f, 4.5f));
}

TEST_F(AreaTest, WindowInsideTheTerrain) {
    makeTerrain();
    // Radius 1.5 at (16.3, 5, 15.6): bounds 14.8..17.8 and 14.1..17.1, padding 10 adds 5 each side.
    Deformer* d = sphereDeformer({16.3f, 5, 15.6f}, 1.5f);
    const Area& a = *d->terrainArea;
    EXPECT_FALSE(a.overlappingTerrainBounds);
    EXPECT_FALSE(a.outsideTerrainBounds);
    EXPECT_EQ(a.vertBase.x, 9);   // floor(9.8)
    EXPECT_EQ(a.vertSizeX, 22 - 9 + 1);
    EXPECT_EQ(a.vertBase.z, 9);   // floor(9.1)
    EXPECT_EQ(a.vertSizeZ, 22 - 9 + 1);
    EXPECT_EQ(a.vertMax.x, 23);
    ASSERT_EQ(a.terrainHeights.width, a.vertSizeX);
    ASSERT_EQ(a.vertices.rows(), a.vertSizeZ);
    // Centre flag and border distances.
    int centres = 0;
    for (int i = 0; i < a.vertSizeZ; ++i)
        for (int j = 0; j < a.vertSizeX; ++j) {
            const Vertex& v = a.vertices.at(i, j);
            EXPECT_EQ(v.x, a.vertBase.x + j);
            EXPECT_EQ(v.areaZ, i);
            centres += v.isCenter;
            EXPECT_EQ(v.distanceFromNearestBorder, std::min({i, j, a.vertSizeZ - 1 - i, a.vertSizeX - 1 - j}));
        }
    EXPECT_EQ(centres, 1);
    EXPECT_TRUE(a.vertices.at(a.vertSizeZ / 2, a.vertSizeX / 2).isCenter);
    EXPECT_EQ(a.alphaColumns.rows(), a.alphaColumnSizeZ);
    EXPECT_EQ(a.terrainAlphas.layers, 4);
    EXPECT_FALSE(a.alphaColumns.at(0, 0).y.has_value());
}

TEST_F(AreaTest, WindowClampedAtTheCorners) {
    makeTerrain();
    Deformer* nearD = sphereDeformer({1, 5, 2}, 1.f);
    const Area& n = *nearD->terrainArea;
    EXPECT_TRUE(n.overlappingTerrainBounds);
    EXPECT_EQ(n.vertBase.x, 1);  // sample 0 is left out of every window
    EXPECT_EQ(n.vertBase.z, 1);
    EXPECT_EQ(n.alphaColumnBase.x, 2);
    EXPECT_EQ(n.vertBase.x + n.vertSizeX, 1 + 7);  // up to floor(1 + 1 + 5)

    Deformer* farD = sphereDeformer({31, 5, 31.5f}, 1.f);
    const Area& f = *farD->terrainArea;
    EXPECT_TRUE(f.overlappingTerrainBounds);
    EXPECT_EQ(f.vertBase.x + f.vertSizeX - 1, 32);  // the last sample is in
    EXPECT_EQ(f.vertBase.z + f.vertSizeZ - 1, 32);
    EXPECT_EQ(f.alphaColumnBase.x + f.alphaColumnSizeX - 1, 31);
}

TEST_F(AreaTest, WindowOutsideReadsNothingAndKeepsTheCopies) {
    makeTerrain();
    Deformer* d = sphereDeformer({10, 5, 10}, 1.f);
    Area& a = *d->terrainArea;
    const int baseX = a.vertBase.x, sizeX = a.vertSizeX;
    const uint64_t reads = a.ReadCount();
    d->transform().setPosition({60, 5, 10});
    engine.step(0.02f);
    EXPECT_TRUE(a.outsideTerrainBounds);
    EXPECT_FALSE(a.overlappingTerrainBounds);
    EXPECT_EQ(a.ReadCount(), reads);
    EXPECT_EQ(a.vertBase.x, baseX);
    EXPECT_EQ(a.vertSizeX, sizeX);
    EXPECT_FALSE(a.Usable());
}

}  // namespace

namespace {

TEST_F(AreaTest, EmptyWeightWindowMeansNoWork) {
    makeTerrain();
    // Padded box -10..1 in X: one height sample (1) and no weight cell (they start at 2).
    gw::LogCapture log;
    Deformer* d = sphereDeformer({-4.5f, 5, 16}, 0.5f);
    const Area& a = *d->terrainArea;
    EXPECT_FALSE(a.outsideTerrainBounds);
    EXPECT_EQ(a.vertSizeX, 1);
    EXPECT_EQ(a.alphaColumnSizeX, 0);
    EXPECT_TRUE(a.terrainAlphas.empty());
    EXPECT_TRUE(a.alphaColumns.empty());
    const uint64_t version = data->alphamapsVersion();
    d->TextureNow();
    d->SetAlphas();
    d->SmoothNow();
    EXPECT_EQ(data->alphamapsVersion(), version);
    EXPECT_EQ(log.count(gw::LogLevel::Warning) + log.errors(), 0);
}

}  // namespace

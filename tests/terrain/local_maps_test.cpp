#include "terrain/local_maps.h"

#include <cmath>

#include "terrain_fixture.h"

using namespace Sodwork;
using terrain_test::TerrainFixture;

namespace {

using MapsTest = TerrainFixture;
using HeightFit = LocalHeightMap::ColliderFitType;
using AlphaFit = LocalAlphaMap::ColliderFitType;

// The inside samples of a height map as terrain sample indices.
std::vector<std::pair<int, int>> insideSamples(const Deformer& d) {
    std::vector<std::pair<int, int>> out;
    const Area& a = *d.terrainArea;
    for (const Vertex& v : d.localHeightMap.localHeightmapVertices->items())
        if (v.insideDeformerCollider) out.emplace_back(a.vertBase.x + v.areaX, a.vertBase.z + v.areaZ);
    return out;
}

TEST_F(MapsTest, SphereSamplesAndOffsets) {
    makeTerrain();
    // Radius 3 centred on sample (16, 16), hanging well above the terrain: heights do not matter.
    Deformer* d = sphereDeformer({16, 9, 16}, 3.f);
    ASSERT_TRUE(d->localHeightMap.localHeightmapVertices);
    const Grid<Vertex>& m = *d->localHeightMap.localHeightmapVertices;
    const Area& a = *d->terrainArea;
    ASSERT_EQ(m.rows(), a.vertSizeZ);
    ASSERT_EQ(m.cols(), a.vertSizeX);
    int inside = 0;
    for (const Vertex& v : m.items()) {
        const float dx = static_cast<float>(a.vertBase.x + v.areaX) - 16.f;
        const float dz = static_cast<float>(a.vertBase.z + v.areaZ) - 16.f;
        const float d2 = dx * dx + dz * dz;
        EXPECT_EQ(v.insideDeformerCollider, d2 < 9.f) << dx << "," << dz;  // distance exactly 3 is outside
        if (d2 < 9.f) {
            ++inside;
            EXPECT_NEAR(v.localHeightOffsetMax, std::sqrt(9.f - d2) / 10.f, 1e-6f);
            EXPECT_FLOAT_EQ(v.localHeightOffsetMin, -v.localHeightOffsetMax);
        } else {
            EXPECT_EQ(v.localHeightOffsetMax, 0.f);
        }
    }
    EXPECT_EQ(inside, 25);
}

TEST_F(MapsTest, SphereWeightsWithPadding) {
    makeTerrain();
    Deformer* d = sphereDeformer({16, 5, 16}, 2.f, false);
    d->alphaPadding = 1;
    engine.step(0.02f);
    const Area& a = *d->terrainArea;
    const Grid<Column>& m = *d->localAlphaMap.localAlphamapColumns;
    ASSERT_EQ(m.rows(), a.alphaColumnSizeZ);
    int inside = 0;
    for (const Column& c : m.items()) {
        // Cell centres at half steps; the padding adds 2 x 1 to the squared radius.
        const float dx = static_cast<float>(a.alphaColumnBase.x + c.areaX) + 0.5f - 16.f;
        const float dz = static_cast<float>(a.alphaColumnBase.z + c.areaZ) + 0.5f - 16.f;
        EXPECT_EQ(c.insideDeformerCollider, dx * dx + dz * dz < 4.f + 2.f) << dx << "," << dz;
        inside += c.insideDeformerCollider;
    }
    EXPECT_GT(inside, 12);
}

TEST_F(MapsTest, BoxFootprintFollowsRotationAndSurface) {
    makeTerrain();
    // 4 x 2 x 4 box cutting the surface (world height 5) round sample (16, 16).
    Deformer* d = boxDeformer({16, 5, 16}, {4, 2, 4});
    auto in = insideSamples(*d);
    EXPECT_EQ(in.size(), 9u);  // |dx|, |dz| < 2 strictly
    for (const Vertex& v : d->localHeightMap.localHeightmapVertices->items())
        if (v.insideDeformerCollider) {
            EXPECT_FLOAT_EQ(v.localHeightOffsetMax, 0.1f);  // half the bounds' height, normalised
            EXPECT_FLOAT_EQ(v.localHeightOffsetMin, -0.1f);
        }

    // Rotated 45 degrees about Y: the footprint is the diamond |dx| + |dz| <= 2.
    d->transform().setRotation(gw::euler(0, 45, 0));
    engine.step(0.02f);
    in = insideSamples(*d);
    EXPECT_EQ(in.size(), 13u);
    for (auto [x, z] : in) EXPECT_LE(std::abs(x - 16) + std::abs(z - 16), 2);

    // Held wholly above the surface: no sample.
    d->transform().setRotation(gw::Quat(1, 0, 0, 0));
    d->transform().setPosition({16, 8, 16});
    engine.step(0.02f);
    EXPECT_TRUE(insideSamples(*d).empty());
}

TEST_F(MapsTest, BoxWeightsAndPaddingRectangle) {
    makeTerrain();
    // A 1 x 1 box over cell (10, 10) (bounds 10.25..11.25): only that cell's centre is inside; window
    // of cells 5 to 16, 12 x 12.
    Deformer* d = boxDeformer({10.75f, 5, 10.75f}, {1, 2, 1}, false);
    d->alphaPadding = 0;
    engine.step(0.02f);
    const Area& a = *d->terrainArea;
    ASSERT_EQ(a.alphaColumnSizeX, 12);
    ASSERT_EQ(a.alphaColumnSizeZ, 12);
    auto countInside = [&] {
        int n = 0;
        for (const Column& c : d->localAlphaMap.localAlphamapColumns->items()) n += c.insideDeformerCollider;
        return n;
    };
    EXPECT_EQ(countInside(), 1);
    EXPECT_TRUE(d->localAlphaMap.localAlphamapColumns->at(5, 5).insideDeformerCollider);

    // Padding 2: the inside cell [5, 5] becomes the low corner (25 < 36) while the high corner stays at
    // the window centre [6, 6], so rows and columns 3 to 8 are marked.
    d->alphaPadding = 2;
    engine.step(0.02f);
    EXPECT_EQ(countInside(), 36);
    const Grid<Column>& m = *d->localAlphaMap.localAlphamapColumns;
    EXPECT_TRUE(m.at(3, 3).insideDeformerCollider);
    EXPECT_TRUE(m.at(8, 8).insideDeformerCollider);
    EXPECT_FALSE(m.at(9, 8).insideDeformerCollider);
    EXPECT_FALSE(m.at(2, 5).insideDeformerCollider);
}

TEST_F(MapsTest, MeshScansTopAndBottom) {
    makeTerrain();
    gw::GameObject* go = makeObject({16.5f, 5, 16.5f});
    go->transform().setLocalScale({4, 2, 4});
    go->addComponent<gw::MeshCollider>()->mesh = "cube";
    auto* d = go->addComponent<Deformer>();
    engine.step(0.02f);
    // Bounds 14.5..18.5 in X and Z: samples 15 to 18 lie inside.
    const auto in = insideSamples(*d);
    EXPECT_EQ(in.size(), 16u);
    for (const Vertex& v : d->localHeightMap.localHeightmapVertices->items())
        if (v.insideDeformerCollider) {
            EXPECT_NEAR(v.localHeightOffsetMax, 0.1f, 1e-4f);   // top at 6, centre at 5
            EXPECT_NEAR(v.localHeightOffsetMin, -0.1f, 1e-4f);  // bottom at 4
        }
    // Weights: any corner under the mesh grown by padding 1 x 0.1; the scale is put back afterwards.
    int cells = 0;
    for (const Column& c : d->localAlphaMap.localAlphamapColumns->items()) cells += c.insideDeformerCollider;
    EXPECT_EQ(cells, 25);  // cells 14..18 have a corner among samples 15..18
    EXPECT_EQ(go->transform().localScale(), gw::Vec3(4, 2, 4));
}

TEST_F(MapsTest, NeighbourRing) {
    makeTerrain();
    // A single inside sample (16, 16) with offsets +-a; ColumnFit widens it by one ring.
    Deformer* s = sphereDeformer({16, 5, 16}, 0.5f, false);
    s->HeightFitType = HeightFit::ColumnFit;
    engine.step(0.02f);
    const float a = 0.05f;  // H(0.5)
    auto check = [](const Deformer& d, float expectMax, float centreMax) {
        int inside = 0;
        for (const Vertex& v : d.localHeightMap.localHeightmapVertices->items()) {
            if (!v.insideDeformerCollider) continue;
            ++inside;
            const bool centre = v.areaX == d.terrainArea->vertSizeX / 2 && v.areaZ == d.terrainArea->vertSizeZ / 2;
            EXPECT_NEAR(v.localHeightOffsetMax, centre ? centreMax : expectMax, 1e-6f);
            EXPECT_NEAR(v.localHeightOffsetMin, centre ? -centreMax : -expectMax, 1e-6f);
        }
        EXPECT_EQ(inside, 9);
    };
    check(*s, a / 9.f, a);  // averaged

    makeTerrain();
    Deformer* b = boxDeformer({16, 5, 16}, {1, 2, 1}, false);
    b->HeightFitType = HeightFit::ColumnFit;
    engine.step(0.02f);
    check(*b, 0.1f, 0.1f);  // the box copies the sample's own offsets
}

TEST_F(MapsTest, NeighbourRingUsesFilledValuesAndStaysOnTheGrid) {
    Grid<Vertex> g(3, 4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            g.at(i, j).areaZ = i;
            g.at(i, j).areaX = j;
        }
    // Two inside samples side by side on row 0 (the grid's edge).
    g.at(0, 1).insideDeformerCollider = g.at(0, 2).insideDeformerCollider = true;
    g.at(0, 1).localHeightOffsetMax = 0.9f;
    g.at(0, 2).localHeightOffsetMax = 0.9f;
    LocalHeightMap::SetVertexNeighbors(g, nullptr, true);
    // First sample: block members (0,0..2), (1,0..2): 1.8 / 9 = 0.2 for new members.
    EXPECT_NEAR(g.at(1, 0).localHeightOffsetMax, 0.2f, 1e-6f);
    EXPECT_NEAR(g.at(1, 2).localHeightOffsetMax, 0.2f, 1e-6f);
    // Second sample: its block now holds the first sample's fill: (0.9 + 0.9 + 0.2 + 0.2) / 9.
    EXPECT_NEAR(g.at(1, 3).localHeightOffsetMax, 2.2f / 9.f, 1e-6f);
    EXPECT_NEAR(g.at(0, 3).localHeightOffsetMax, 2.2f / 9.f, 1e-6f);
    EXPECT_FALSE(g.at(2, 1).insideDeformerCollider);
}

TEST_F(MapsTest, OtherCollidersLeaveTheMapsEmpty) {
    makeTerrain();
    gw::GameObject* go = makeObject({16, 5, 16});
    go->addComponent<gw::CapsuleCollider>();
    auto* d = go->addComponent<Deformer>();
    engine.step(0.02f);
    EXPECT_FALSE(d->localHeightMap.localHeightmapVertices);
    EXPECT_FALSE(d->localAlphaMap.localAlphamapColumns);
    const auto before = allHeights();
    d->SubtractNow();
    d->TextureNow();
    d->FlattenNow();
    EXPECT_EQ(allHeights(), before);
}

}  // namespace

#include "terrain/deformer.h"

#include <cmath>

#include "platform/engine/random.h"
#include "terrain_fixture.h"

using namespace Sodwork;
using terrain_test::TerrainFixture;

namespace {

class DeformerTest : public TerrainFixture {
protected:
    // A bumpy terrain, seeded, so that a shape meets samples both above and below its surfaces.
    void makeBumpyTerrain() {
        makeTerrain();
        gw::Random::seed(7);
        gw::HeightBlock b(33, 33);
        for (float& v : b.values) v = gw::Random::range(0.3f, 0.7f);
        data->setHeights(0, 0, b);
    }
};

TEST_F(DeformerTest, SphereSubtractCutsTheSphereBottom) {
    makeTerrain();
    // Radius 3, centre at world height 6 (normalised 0.6) over flat 0.5.
    Deformer* d = sphereDeformer({16.3f, 6, 15.8f}, 3.f);
    d->SubtractNow();
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x) {
            const float dx = x - 16.3f, dz = z - 15.8f;
            const float d2 = dx * dx + dz * dz;
            const float expect = d2 < 9.f ? std::min(kFlat, 0.6f - std::sqrt(9.f - d2) / 10.f) : kFlat;
            EXPECT_NEAR(height(x, z), expect, 1e-5f) << x << "," << z;
        }
    // The heights went out with the level-of-detail update delayed; the frame's end applies it.
    EXPECT_TRUE(data->hasDelayedHeightmapModification());
    engine.step(0.02f);
    EXPECT_FALSE(data->hasDelayedHeightmapModification());
}

TEST_F(DeformerTest, AddNeverLowersAndSubtractNeverRaises) {
    makeBumpyTerrain();
    for (auto op : {&Deformer::AddVolume, &Deformer::SubtractVolume}) {
        for (float cy : {3.f, 5.f, 7.f}) {
            Deformer* d = sphereDeformer({16, cy, 16}, 4.f);
            const gw::HeightBlock before = d->terrainArea->terrainHeights;
            (d->*op)();
            const gw::HeightBlock& after = d->terrainArea->terrainHeights;
            int changed = 0;
            for (size_t i = 0; i < before.values.size(); ++i) {
                if (op == &Deformer::AddVolume)
                    EXPECT_GE(after.values[i], before.values[i]);
                else
                    EXPECT_LE(after.values[i], before.values[i]);
                changed += after.values[i] != before.values[i];
            }
            EXPECT_GT(changed, 0) << cy;
            engine.destroyImmediate(&d->gameObject());
        }
    }
}

TEST_F(DeformerTest, AddOrSubtractTwiceChangesTheTerrainOnlyOnce) {
    makeBumpyTerrain();
    for (auto op : {&Deformer::AddNow, &Deformer::SubtractNow}) {
        Deformer* d = sphereDeformer({16, 5, 16}, 3.f);
        const auto original = allHeights();
        (d->*op)();
        engine.step(0.02f);
        const auto once = allHeights();
        EXPECT_NE(once, original);
        (d->*op)();
        engine.step(0.02f);
        EXPECT_EQ(allHeights(), once);
        engine.destroyImmediate(&d->gameObject());
    }
}

// The smoothing rules written out plainly, to compare the whole window against.
void referenceSmooth(gw::HeightBlock& b, float amount) {
    const int X = b.width, Z = b.height;
    for (int i = 0; i < Z; ++i)
        for (int j = 0; j < X; ++j) {
            if (i == 0 || j == 0 || i == Z - 1 || j == X - 1) continue;
            const int d = std::min({i, j, Z - 1 - i, X - 1 - j});
            const float w = d > 3 ? amount : d / 10.f * amount;
            float sum = 0;
            int n = 0;
            for (int r = i - 1; r <= i + 1; ++r)
                for (int c = j - 1; c <= j + 1; ++c)
                    if (r >= 0 && c >= 0 && r < Z - 1 && c < X - 1) {
                        sum += b.at(r, c);
                        ++n;
                    }
            b.at(i, j) += w * (sum / n - b.at(i, j));
        }
}

TEST_F(DeformerTest, SmoothingWeights) {
    makeBumpyTerrain();
    Deformer* d = sphereDeformer({16, 5, 16}, 2.f);
    gw::HeightBlock& h = d->terrainArea->terrainHeights;
    const int X = h.width, Z = h.height;
    ASSERT_GE(X, 10);

    // Whole window against the written-out rules, for two amounts; the outer ring never changes.
    for (float amount : {1.f, 0.6f}) {
        gw::HeightBlock expect = h;
        const gw::HeightBlock before = h;
        referenceSmooth(expect, amount);
        d->SmoothVolume(amount);
        for (int i = 0; i < Z; ++i)
            for (int j = 0; j < X; ++j) {
                EXPECT_NEAR(h.at(i, j), expect.at(i, j), 1e-6f) << i << "," << j;
                if (i == 0 || j == 0 || i == Z - 1 || j == X - 1) {
                    EXPECT_EQ(h.at(i, j), before.at(i, j));
                }
            }
    }

    // Flat window with single raised samples.
    auto flat = [&] { std::fill(h.values.begin(), h.values.end(), 0.5f); };
    // (1, 1) is smoothed first, on ring 1: it moves 0.1 of the way to its block's mean.
    flat();
    h.at(1, 1) = 0.8f;
    d->SmoothVolume(1.f);
    EXPECT_NEAR(h.at(1, 1), 0.8f + 0.1f * ((8 * 0.5f + 0.8f) / 9.f - 0.8f), 1e-6f);
    // A raised sample on the last row is not counted by the row above it: nothing moves.
    flat();
    h.at(Z - 1, X / 2) = 0.9f;
    d->SmoothVolume(1.f);
    for (int i = 0; i < Z - 1; ++i)
        for (int j = 0; j < X; ++j) EXPECT_EQ(h.at(i, j), 0.5f);
    // One on row 0 is counted by row 1.
    flat();
    h.at(0, X / 2) = 0.9f;
    d->SmoothVolume(1.f);
    EXPECT_NEAR(h.at(1, X / 2 - 1), 0.5f + 0.1f * (0.4f / 9.f), 1e-6f);
    EXPECT_EQ(h.at(0, X / 2), 0.9f);
}

TEST_F(DeformerTest, TextureWeights) {
    makeTerrain();
    gw::AlphaBlock a(32, 32, 4, 0.f);
    for (int z = 0; z < 32; ++z)
        for (int x = 0; x < 32; ++x) {
            if (x < 16) {
                a.at(z, x, 0) = 1.f;
            } else {
                a.at(z, x, 0) = 0.5f;
                a.at(z, x, 1) = 0.5f;
            }
        }
    data->setAlphamaps(0, 0, a);
    // A box over cells 14..17 in X (both halves), painting layer 1 fully.
    Deformer* d = boxDeformer({16, 5, 16}, {4, 2, 4}, false);
    d->alphaPadding = 0;
    d->terrainTextureOpacity = 1.5f;  // clamped to 1 at start
    engine.step(0.02f);
    EXPECT_EQ(d->terrainTextureOpacity, 1.f);
    d->TextureNow();
    EXPECT_FLOAT_EQ(data->alphamap(15, 16, 0), 0.f);
    EXPECT_FLOAT_EQ(data->alphamap(15, 16, 1), 1.f);
    EXPECT_FLOAT_EQ(data->alphamap(16, 16, 0), 0.25f);  // (0.5, 0.5) -> (0.25, 1): not renormalised
    EXPECT_FLOAT_EQ(data->alphamap(16, 16, 1), 1.f);
    EXPECT_FLOAT_EQ(data->alphamap(13, 16, 0), 1.f);  // outside the box
    EXPECT_FLOAT_EQ(data->alphamap(13, 16, 1), 0.f);

    // A layer index outside the terrain's layers changes nothing.
    const gw::AlphaBlock before = d->terrainArea->terrainAlphas;
    d->UpdateTexture(4, 1.f);
    d->UpdateTexture(-1, 1.f);
    EXPECT_EQ(d->terrainArea->terrainAlphas.values, before.values);
}

TEST_F(DeformerTest, Flatten) {
    makeBumpyTerrain();
    // Box 6 x 4 x 6 with bounds from world 3 to 7 (normalised 0.3 to 0.7).
    Deformer* d = boxDeformer({16, 5, 16}, {6, 4, 6});
    const auto& map = *d->localHeightMap.localHeightmapVertices;
    struct Case {
        float to;
        bool area;
        float expect;
    };
    for (const Case& c : {Case{0.5f, false, 0.5f}, Case{2.f, false, 0.7f}, Case{0.f, false, 0.3f}, Case{0.25f, true, 0.4f}}) {
        const gw::HeightBlock before = d->terrainArea->terrainHeights;
        d->flattenTo = c.to;
        d->flattenArea = c.area;
        d->FlattenVolume();
        const gw::HeightBlock& h = d->terrainArea->terrainHeights;
        for (const Vertex& v : map.items()) {
            if (c.area || v.insideDeformerCollider)
                EXPECT_NEAR(h.at(v.areaZ, v.areaX), c.expect, 1e-6f);
            else
                EXPECT_EQ(h.at(v.areaZ, v.areaX), before.at(v.areaZ, v.areaX));
        }
        d->terrainArea->terrainHeights = before;
    }
}

TEST_F(DeformerTest, RefreshAcrossTheTerrainBorder) {
    makeTerrain();
    Deformer* d = sphereDeformer({12, 5, 16}, 1.f);
    const Area& a = *d->terrainArea;
    auto mapMatchesWindow = [&] {
        const auto& m = *d->localHeightMap.localHeightmapVertices;
        return m.rows() == a.vertSizeZ && m.cols() == a.vertSizeX &&
               d->localAlphaMap.localAlphamapColumns->rows() == a.alphaColumnSizeZ &&
               d->localAlphaMap.localAlphamapColumns->cols() == a.alphaColumnSizeX;
    };
    EXPECT_EQ(d->LocalMapBuilds(), 1u);

    // A pure move inside the terrain: the window is re-read, the maps travel with it.
    const uint64_t reads = a.ReadCount();
    d->transform().setPosition({13, 5, 16});
    engine.step(0.02f);
    EXPECT_EQ(a.ReadCount(), reads + 1);
    EXPECT_EQ(d->LocalMapBuilds(), 1u);

    // Onto the border: clamped, so the maps are rebuilt every frame, moving or not.
    d->transform().setPosition({2, 5, 16});
    engine.step(0.02f);
    EXPECT_TRUE(a.overlappingTerrainBounds);
    EXPECT_EQ(d->LocalMapBuilds(), 2u);
    EXPECT_TRUE(mapMatchesWindow());
    engine.step(0.02f);
    EXPECT_EQ(d->LocalMapBuilds(), 3u);

    // Off the border again: rebuilt for the new window (its size changed), once more on the next frame
    // for leaving the border, and not again for pure moves.
    d->transform().setPosition({12, 5, 16});
    engine.step(0.02f);
    EXPECT_FALSE(a.overlappingTerrainBounds);
    EXPECT_TRUE(mapMatchesWindow());
    engine.step(0.02f);
    const uint64_t settled = d->LocalMapBuilds();
    EXPECT_LE(settled, 5u);
    for (float x : {12.5f, 13.f, 14.f}) {
        d->transform().setPosition({x, 5, 16});
        engine.step(0.02f);
    }
    EXPECT_EQ(d->LocalMapBuilds(), settled);

    // The dig there works on the map's samples.
    d->SubtractNow();
    EXPECT_LT(height(14, 16), kFlat);
}

TEST_F(DeformerTest, WindowSizeChangeRebuildsTheMaps) {
    makeTerrain();
    // Radius 0.75: padded width 11.5, so the window holds 12 or 13 samples depending on where it lies.
    Deformer* d = sphereDeformer({16, 5, 16}, 0.75f);
    const Area& a = *d->terrainArea;
    const int before = a.vertSizeX;
    d->transform().setPosition({16.5f, 5, 16});
    engine.step(0.02f);
    ASSERT_NE(a.vertSizeX, before);
    EXPECT_EQ(d->localHeightMap.localHeightmapVertices->cols(), a.vertSizeX);
    EXPECT_EQ(d->localAlphaMap.localAlphamapColumns->cols(), a.alphaColumnSizeX);
    d->SubtractNow();
    d->SmoothNow();
    EXPECT_LT(height(16, 16), kFlat);
}

TEST_F(DeformerTest, DigOutsideOrBeforeAnyReadChangesNothing) {
    makeTerrain();
    // Started beyond the terrain: no window yet.
    Deformer* d = sphereDeformer({-40, 5, 16}, 2.f);
    EXPECT_FALSE(d->terrainArea->HasCopies());
    const auto flat = allHeights();
    d->SubtractNow();
    d->SmoothNow();
    d->TextureNow();
    d->Embrace();
    d->SetAlphas();
    EXPECT_EQ(allHeights(), flat);

    // Over the terrain it digs; moved off again, the last copy is not written anywhere.
    d->transform().setPosition({16, 5, 16});
    engine.step(0.02f);
    d->SubtractNow();
    const auto dug = allHeights();
    EXPECT_NE(dug, flat);
    d->transform().setPosition({80, 5, 16});
    engine.step(0.02f);
    EXPECT_TRUE(d->terrainArea->outsideTerrainBounds);
    d->terrainArea->terrainHeights.values.assign(d->terrainArea->terrainHeights.values.size(), 0.f);
    d->SetHeights();
    d->SubtractNow();
    EXPECT_EQ(allHeights(), dug);
}

TEST_F(DeformerTest, Paddings) {
    makeTerrain();
    // 0 is taken as 1 at start and as 0 after the first re-read; both leave no margin (p / 2 = 0).
    Deformer* zero = sphereDeformer({16, 5, 16}, 3.f, false);
    zero->terrainAreaPadding = 0;
    Deformer* negative = sphereDeformer({16, 5, 16}, 3.f, false);
    negative->terrainAreaPadding = -4;
    engine.step(0.02f);
    EXPECT_EQ(zero->terrainArea->vertPadding, 1);
    EXPECT_EQ(negative->terrainArea->vertPadding, 1);
    for (Deformer* d : {zero, negative}) d->transform().setPosition({16, 5, 16.f + 0.25f});
    engine.step(0.02f);
    EXPECT_EQ(zero->terrainArea->vertPadding, 0);
    EXPECT_EQ(negative->terrainArea->vertPadding, 0);
    // Bounds 13..19: samples 13 to 19.
    EXPECT_EQ(zero->terrainArea->vertSizeX, 7);
    EXPECT_EQ(negative->terrainArea->vertSizeX, 7);
    EXPECT_EQ(negative->terrainArea->vertBase.x, 13);
}

TEST_F(DeformerTest, EmbraceStaysBetweenTheShapesSurfaces) {
    makeBumpyTerrain();
    Deformer* d = sphereDeformer({16, 5, 16}, 3.f);
    const gw::Vec3 pos = d->transform().position();
    d->Embrace();
    EXPECT_EQ(d->transform().position(), pos);
    // Raised to the lifted sphere's top and smoothed, then cut to the sphere's bottom (0.2 at the
    // centre) and smoothed: the centre ends well below the surface.
    EXPECT_LT(height(16, 16), 0.4f);
}

TEST_F(DeformerTest, RestoreAfterQuitReturnsTheOriginalTerrain) {
    makeBumpyTerrain();
    const auto original = allHeights();
    const gw::AlphaBlock originalAlphas = data->getAlphamaps(0, 0, 32, 32);
    Deformer* d = sphereDeformer({16, 7, 16}, 4.f);
    d->SubtractNow();
    d->Smooth();
    d->SetHeights();
    d->TextureNow();
    d->transform().setPosition({8, 6, 20});
    engine.step(0.02f);
    d->AddNow();
    ASSERT_NE(allHeights(), original);
    engine.quit();
    EXPECT_EQ(allHeights(), original);
    EXPECT_EQ(data->getAlphamaps(0, 0, 32, 32).values, originalAlphas.values);
}

TEST_F(DeformerTest, BackupKeepsTheFirstTerrainOnly) {
    makeTerrain();
    auto first = data;
    sphereDeformer({16, 5, 16}, 2.f);
    makeTerrain(17, {16, 10, 16}, 16, 2);
    Deformer* second = sphereDeformer({8, 5, 8}, 2.f);
    EXPECT_EQ(second->terrain.get(), terrain);
    BackupHeightmap* b = BackupHeightmap::Instance();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->terrainData, first);
    EXPECT_EQ(b->terrainWidth, 33);
}

TEST_F(DeformerTest, NoTerrainMeansNoWork) {
    Deformer* d = sphereDeformer({16, 5, 16}, 2.f);
    EXPECT_FALSE(d->terrainArea);
    d->SubtractNow();
    d->SmoothNow();
    engine.step(0.02f);
    engine.quit();
}

TEST_F(DeformerTest, ExcavatorDigSequence) {
    makeTerrain();
    Deformer* d = sphereDeformer({16, 5.5f, 16}, 1.f);
    d->SubtractNow();
    d->Smooth();
    d->SetHeights();
    d->SetAlphas();
    engine.step(0.02f);
    // Cut to 0.45, then pulled most of the way back by smoothing with its flat neighbours.
    EXPECT_LT(height(16, 16), kFlat);
    EXPECT_GT(height(16, 16), 0.45f);
    EXPECT_FALSE(data->hasDelayedHeightmapModification());
}

}  // namespace

namespace {

TEST_F(DeformerTest, SceneContentAndTheTerrainColliderSeeTheDig) {
    const char* scene = R"({"objects": [
        {"name": "Ground", "components": [
            {"type": "Terrain", "heightmapResolution": 33, "alphamapResolution": 32, "alphamapLayers": 4,
             "size": [32, 10, 32]},
            {"type": "TerrainCollider"}]},
        {"name": "deformer_sphere", "position": [16, 5, 16], "components": [
            {"type": "SphereCollider", "radius": 2},
            {"type": "Deformer", "terrainAreaPadding": 4, "smoothAmount": 0.5, "HeightFitType": 1,
             "useDelayedLOD": false, "terrain": "/Ground#Terrain"}]}]})";
    ASSERT_TRUE(engine.loadSceneFromText("dig", scene, gw::LoadMode::Single));
    engine.step(0.02f);
    auto* d = engine.findObjectOfType<Deformer>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->terrainAreaPadding, 4);
    EXPECT_EQ(d->smoothAmount, 0.5f);
    EXPECT_EQ(d->HeightFitType, LocalHeightMap::ColliderFitType::ColumnFit);
    EXPECT_FALSE(d->useDelayedLOD);
    ASSERT_TRUE(d->terrain);
    auto* ground = engine.find("Ground")->getComponent<gw::TerrainCollider>();
    ASSERT_TRUE(ground);
    // The terrain starts flat at its base; raise it to half height, then dig.
    gw::TerrainData* td = d->terrain->terrainData();
    td->setHeights(0, 0, gw::HeightBlock(33, 33, 0.5f));
    d->transform().setPosition({16, 5.01f, 16});
    engine.step(0.02f);
    const auto before = ground->raycast(gw::Vec3(16, 20, 16), gw::Vec3(0, -1, 0), 100.f);
    ASSERT_TRUE(before);
    EXPECT_NEAR(before->point.y, 5.f, 1e-3f);
    d->SubtractNow();
    engine.step(0.02f);
    const auto after = ground->raycast(gw::Vec3(16, 20, 16), gw::Vec3(0, -1, 0), 100.f);
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->point.y, 5.01f - 2.f, 1e-2f);
}

}  // namespace

namespace {

TEST_F(DeformerTest, TerrainAboveWorldZero) {
    // Base at world height 3: the shape's offsets are lengths over size.y, not heights above the base.
    makeTerrain(33, {32, 10, 32}, 32, 4, {0, 3, 0});
    Deformer* d = sphereDeformer({16, 9, 16}, 3.f);  // centre 0.6 above the base
    d->SubtractNow();
    EXPECT_NEAR(height(16, 16), 0.3f, 1e-5f);
    EXPECT_NEAR(height(17, 16), 0.6f - std::sqrt(8.f) / 10.f, 1e-5f);
    // Box weights by cell centre stand on the terrain's surface (world 8 here).
    Deformer* b = boxDeformer({5.75f, 8, 5.75f}, {1, 1, 1}, false);
    b->alphaPadding = 0;
    engine.step(0.02f);
    int inside = 0;
    for (const Column& c : b->localAlphaMap.localAlphamapColumns->items()) inside += c.insideDeformerCollider;
    EXPECT_EQ(inside, 1);
}

}  // namespace

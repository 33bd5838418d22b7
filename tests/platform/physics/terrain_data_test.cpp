// Terrain data: block reads and writes with clamping, change reports, delayed level of detail, and
// sampling between samples.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/physics/terrain.h"
#include "platform/physics/terrain_data.h"

using namespace gw;

namespace {

// Heightmap samples: x and z are the first column and row, w and h the counts along X and Z.
struct Rect {
    int x, z, w, h;
};

// The map is 9 by 5 samples over 80 by 40 units, so samples lie 80 / 8 = 10 apart in X and 40 / 4
// = 10 in Z, and a normalized height of 1 is 10 units. The unequal sides make swapped axes show
// up. Every report during a test lands in changes, in order.
class TerrainDataTest : public ::testing::Test {
protected:
    TerrainData data{9, 5, 8, 4, 3, Vec3(80, 10, 40)};
    std::vector<TerrainChange> changes;
    void SetUp() override {
        data.addChangeListener([this](const TerrainChange& c) { changes.push_back(c); });
    }
};

TEST_F(TerrainDataTest, ShapeAndDefaults) {
    EXPECT_EQ(data.heightmapWidth(), 9);
    EXPECT_EQ(data.heightmapHeight(), 5);
    EXPECT_EQ(data.alphamapWidth(), 8);
    EXPECT_EQ(data.alphamapHeight(), 4);
    EXPECT_EQ(data.alphamapLayers(), 3);
    // Scale along X is the spacing of samples, 80 / (9 - 1); along Y it is the full height.
    EXPECT_FLOAT_EQ(data.heightmapScale().x, 10.f);
    EXPECT_FLOAT_EQ(data.heightmapScale().y, 10.f);
    // Unwritten weights are not all zero: layer 0 starts with full weight and the others with
    // none.
    EXPECT_FLOAT_EQ(data.alphamap(3, 2, 0), 1.f);
    EXPECT_FLOAT_EQ(data.alphamap(3, 2, 1), 0.f);
    EXPECT_FLOAT_EQ(data.alphamap(3, 2, 7), 0.f);  // no such layer
}

TEST_F(TerrainDataTest, WriteThenReadIsRowsAlongZ) {
    HeightBlock b(3, 2);
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 3; ++x) b.at(z, x) = 0.1f * (z * 3 + x);
    ASSERT_TRUE(data.setHeights(2, 1, b));
    // The block starts at (2, 1), so sample (4, 2) holds b.at(1, 2) = 0.1 * (1 * 3 + 2) = 0.5,
    // which is 5 units at a full height of 10.
    EXPECT_FLOAT_EQ(data.normalizedHeight(4, 2), 0.5f);  // row 1, column 2
    EXPECT_FLOAT_EQ(data.getHeight(4, 2), 5.f);           // world units
    HeightBlock r = data.getHeights(2, 1, 3, 2);
    ASSERT_EQ(r.width, 3);
    ASSERT_EQ(r.height, 2);
    for (size_t i = 0; i < r.values.size(); ++i) EXPECT_FLOAT_EQ(r.values[i], b.values[i]);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, TerrainChange::Kind::Heights);
    EXPECT_EQ(changes[0].x, 2);
    EXPECT_EQ(changes[0].z, 1);
    EXPECT_EQ(changes[0].width, 3);
    EXPECT_EQ(changes[0].height, 2);
    EXPECT_FALSE(changes[0].lodDelayed);
}

TEST_F(TerrainDataTest, ValuesAreClampedIntoRange) {
    HeightBlock b(3, 1);
    // One value below the range, one above and one that is not a number; the last must come out as
    // 0, which an ordinary min/max clamp does not guarantee.
    b.values = {-1.f, 2.f, std::nanf("")};
    data.setHeights(0, 0, b);
    EXPECT_FLOAT_EQ(data.normalizedHeight(0, 0), 0.f);
    EXPECT_FLOAT_EQ(data.normalizedHeight(1, 0), 1.f);
    EXPECT_FLOAT_EQ(data.normalizedHeight(2, 0), 0.f);
}

// Whole rows go through the clamp several values at a time: every position of a row, the vector
// part and the remainder, gets the same treatment, in heights and in weights.
TEST_F(TerrainDataTest, EveryValueOfALongRowIsClampedAndNonFiniteOnesBecomeZero) {
    const float inf = std::numeric_limits<float>::infinity();
    // Pairs of input and stored value. Infinity becomes 0 while the largest finite float becomes
    // 1, so the finite test has to come before the clamp. The tiny 1e-40 is subnormal and must
    // survive unchanged.
    const std::vector<std::pair<float, float>> cases = {
        {-1.f, 0.f}, {2.f, 1.f}, {std::nanf(""), 0.f}, {inf, 0.f}, {-inf, 0.f}, {0.f, 0.f}, {1.f, 1.f},
        {0.25f, 0.25f}, {1e-40f, 1e-40f}, {-0.f, 0.f}, {std::numeric_limits<float>::max(), 1.f}, {0.75f, 0.75f}};
    TerrainData big(33, 3, 33, 1, 1, Vec3(10, 10, 10));
    for (size_t shift = 0; shift < 9; ++shift) {  // each case at several positions in the row
        HeightBlock h(33, 1);
        AlphaBlock a(33, 1, 1);
        // Twelve cases repeat along 33 values, so sample i gets case (i + shift) % 12. Over the
        // nine shifts a case moves through nine neighbouring positions, and the last sample, 32,
        // sees cases 8 to 11 and then 0 to 4.
        for (size_t i = 0; i < 33; ++i) h.values[i] = a.values[i] = cases[(i + shift) % cases.size()].first;
        ASSERT_TRUE(big.setHeights(0, 1, h));
        ASSERT_TRUE(big.setAlphamaps(0, 0, a));
        for (int i = 0; i < 33; ++i) {
            const float want = cases[(i + shift) % cases.size()].second;
            // Compared exactly, as a tolerance would let a flushed 1e-40 pass for 0. Negative zero
            // still equals 0 here, so its sign is not checked.
            EXPECT_EQ(big.normalizedHeight(i, 1), want) << "at " << i << " shift " << shift;
            EXPECT_EQ(big.alphamap(i, 0, 0), want) << "at " << i << " shift " << shift;
        }
    }
    EXPECT_EQ(big.normalizedHeight(5, 0), 0.f);  // rows around the block untouched
    EXPECT_EQ(big.normalizedHeight(5, 2), 0.f);
}

TEST_F(TerrainDataTest, PartlyOutsideBlocksAreClampedWhollyOutsideRefused) {
    struct Case {
        Rect in;
        bool accepted;
        Rect written;
    };
    // The first case covers x -2 to 1 and z -1 to 1, which leaves samples 0 to 1 on both axes. In
    // the seventh, x + w exceeds the largest 32-bit int, so the end of the block can't be computed
    // in plain int. The last has no width at all.
    const Case cases[] = {
        {{-2, -1, 4, 3}, true, {0, 0, 2, 2}},
        {{7, 3, 5, 5}, true, {7, 3, 2, 2}},
        {{-3, 0, 20, 1}, true, {0, 0, 9, 1}},
        {{9, 0, 2, 2}, false, {}},
        {{0, 5, 2, 2}, false, {}},
        {{-4, 0, 4, 2}, false, {}},
        {{2147483000, 0, 2000, 1}, false, {}},
        {{0, 0, 0, 3}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.in.x) + "," + std::to_string(c.in.z));
        changes.clear();
        LogCapture log;
        HeightBlock b(c.in.w, c.in.h, 0.75f);
        EXPECT_EQ(data.setHeights(c.in.x, c.in.z, b), c.accepted);
        // Clamping and refusing each log one warning. The count is taken before getHeights runs,
        // so whatever the reads log does not enter it.
        EXPECT_EQ(log.count(LogLevel::Warning), 1);
        if (c.accepted) {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0].x, c.written.x);
            EXPECT_EQ(changes[0].z, c.written.z);
            EXPECT_EQ(changes[0].width, c.written.w);
            EXPECT_EQ(changes[0].height, c.written.h);
            EXPECT_FLOAT_EQ(data.normalizedHeight(c.written.x, c.written.z), 0.75f);
            // Reading with the same outside rectangle is cut to the same size as the write; for
            // refused rectangles the block comes back empty.
            HeightBlock r = data.getHeights(c.in.x, c.in.z, c.in.w, c.in.h);
            EXPECT_EQ(r.width, c.written.w);
            EXPECT_EQ(r.height, c.written.h);
        } else {
            EXPECT_TRUE(changes.empty());
            EXPECT_TRUE(data.getHeights(c.in.x, c.in.z, c.in.w, c.in.h).empty());
        }
        // Flattens the map so that the next case can only find 0.75 where it wrote it. The report
        // this causes is dropped by changes.clear() at the top of the loop.
        data.setHeights(0, 0, HeightBlock(9, 5, 0.f));
    }
}

TEST_F(TerrainDataTest, BlockWithWrongValueCountIsRefused) {
    HeightBlock b(3, 3);
    // The block still claims 3 by 3 samples but carries 4 values; copying by its stated size would
    // read past the end of the vector.
    b.values.resize(4);
    LogCapture log;
    EXPECT_FALSE(data.setHeights(0, 0, b));
    EXPECT_TRUE(changes.empty());
    AlphaBlock a(2, 2, 2);  // terrain has 3 layers
    EXPECT_FALSE(data.setAlphamaps(0, 0, a));
    EXPECT_EQ(log.count(LogLevel::Warning), 2);
}

TEST_F(TerrainDataTest, DelayedWritesAreReportedTogetherWhenApplied) {
    data.setHeightsDelayLOD(1, 1, HeightBlock(2, 2, 0.5f));
    data.setHeightsDelayLOD(5, 2, HeightBlock(2, 2, 0.5f));
    EXPECT_FLOAT_EQ(data.normalizedHeight(6, 3), 0.5f);  // the data follows at once
    ASSERT_EQ(changes.size(), 2u);
    // Delayed writes are still reported one by one, marked by the flag, so a listener can put off
    // its costly work.
    EXPECT_TRUE(changes[0].lodDelayed && changes[1].lodDelayed);
    EXPECT_TRUE(data.hasDelayedHeightmapModification());
    data.applyDelayedHeightmapModification();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_FALSE(changes[2].lodDelayed);
    // The final report is the box around both writes: x 1 to 2 and 5 to 6 give 1 to 6, z 1 to 2
    // and 2 to 3 give 1 to 3. It also spans columns 3 and 4, which nobody wrote.
    EXPECT_EQ(changes[2].x, 1);
    EXPECT_EQ(changes[2].z, 1);
    EXPECT_EQ(changes[2].width, 6);
    EXPECT_EQ(changes[2].height, 3);
    data.applyDelayedHeightmapModification();  // nothing pending
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(TerrainDataTest, AlphamapBlocks) {
    AlphaBlock a(2, 1, 3);
    a.at(0, 0, 2) = 1.f;
    // This weight belongs to x = 8, one past the last column, so it is cut off below.
    a.at(0, 1, 1) = 0.25f;
    ASSERT_TRUE(data.setAlphamaps(7, 3, a));  // clamped: only (7, 3) is inside
    EXPECT_FLOAT_EQ(data.alphamap(7, 3, 2), 1.f);
    // The block's unset weights are zeros and are written too, replacing the default full weight
    // of layer 0.
    EXPECT_FLOAT_EQ(data.alphamap(7, 3, 0), 0.f);
    AlphaBlock r = data.getAlphamaps(6, 2, 2, 2);
    ASSERT_EQ(r.layers, 3);
    // Indices are row, column, layer relative to (6, 2), so (1, 1) is the sample just written and
    // (0, 0) still has its default weights.
    EXPECT_FLOAT_EQ(r.at(1, 1, 2), 1.f);
    EXPECT_FLOAT_EQ(r.at(0, 0, 0), 1.f);
    EXPECT_EQ(changes.back().kind, TerrainChange::Kind::Alphamaps);
}

TEST_F(TerrainDataTest, InterpolatedHeightIsBilinearAndClamped) {
    HeightBlock b(2, 2);
    b.values = {0.f, 1.f, 0.f, 1.f};  // rising along X between samples 0 and 1
    data.setHeights(0, 0, b);
    // Positions run from 0 to 1 across the terrain. With 8 intervals along X, 0.5 / 8 lies halfway
    // between samples 0 and 1: 0.5 * 10 units = 5.
    EXPECT_NEAR(data.getInterpolatedHeight(0.5f / 8.f, 0.f), 5.f, 1e-4);
    // In Z, 0.1 * 4 intervals falls between rows 0 and 1, which are equal, so only X matters.
    EXPECT_NEAR(data.getInterpolatedHeight(0.25f / 8.f, 0.1f), 2.5f, 1e-4);
    EXPECT_NEAR(data.getInterpolatedHeight(-3.f, 0.f), 0.f, 1e-4);
    EXPECT_NEAR(data.getInterpolatedHeight(1.f, 1.f), 0.f, 1e-4);
    EXPECT_NEAR(data.getInterpolatedHeight(std::nanf(""), 0.f), 0.f, 1e-4);
}

TEST_F(TerrainDataTest, ListenerMayRemoveItselfWhileCalled) {
    int calls = 0, id = 0;
    // The lambda takes id by reference because its value is known only once addChangeListener has
    // returned.
    id = data.addChangeListener([&](const TerrainChange&) {
        ++calls;
        data.removeChangeListener(id);
    });
    data.setHeights(0, 0, HeightBlock(1, 1, 0.1f));
    data.setHeights(0, 0, HeightBlock(1, 1, 0.2f));
    EXPECT_EQ(calls, 1);
}

// A listener that removes a later one and adds new ones while called: the removed one is not
// called any more (not even in the same report), the added ones from the next report on.
TEST_F(TerrainDataTest, ListenersAddedOrRemovedDuringAReport) {
    std::vector<std::string> calls;
    int later = 0;
    int added = 0;
    data.addChangeListener([&](const TerrainChange&) {
        calls.push_back("first");
        if (later) {
            // Zeroing the id afterwards keeps the removal to the first report.
            data.removeChangeListener(later);
            later = 0;
        }
        if (added < 20) {  // enough to make the list grow while it is walked
            ++added;
            data.addChangeListener([&calls](const TerrainChange&) { calls.push_back("new"); });
        }
    });
    later = data.addChangeListener([&](const TerrainChange&) { calls.push_back("later"); });
    data.setHeights(0, 0, HeightBlock(1, 1, 0.1f));
    // The later listener was registered before this write yet never runs, and the one added during
    // the report waits. Each report adds one more, hence one and then two "new" entries below.
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    calls.clear();
    data.setHeights(0, 0, HeightBlock(1, 1, 0.2f));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "new"}));
    calls.clear();
    data.setHeights(0, 0, HeightBlock(1, 1, 0.3f));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "new", "new"}));
}

TEST(TerrainComponentTest, SampleHeightAndActiveTerrain) {
    Engine engine;
    EXPECT_EQ(Terrain::activeTerrain(), nullptr);
    GameObject* go = engine.createObject("Terrain");
    go->transform().setPosition({-50, 2, -50});
    Terrain* t = go->addComponent<Terrain>();
    // Set after the component was added, yet the data has this width: three samples over 100 units
    // lie 50 apart, and sample 1 falls on world 0 with the object at -50.
    t->heightmapResolution = 3;
    t->size = {100, 10, 100};
    ASSERT_EQ(t->terrainData()->heightmapWidth(), 3);
    t->terrainData()->setHeights(1, 1, HeightBlock(1, 1, 1.f));  // the centre sample at (0, 0)
    EXPECT_EQ(Terrain::activeTerrain(), t);
    EXPECT_NEAR(t->sampleHeight({0, 0, 0}), 10.f, 1e-4);
    // Halfway between an edge sample at 0 and the centre at 1: 0.5 * 10 = 5. Heights from
    // sampleHeight are relative to the terrain's base, while worldHeight adds the object's y of 2.
    EXPECT_NEAR(t->sampleHeight({-25, 0, 0}), 5.f, 1e-4);
    EXPECT_NEAR(t->worldHeight({0, 0, 0}), 12.f, 1e-4);
    go->setActive(false);
    EXPECT_EQ(Terrain::activeTerrain(), nullptr);
}

}  // namespace

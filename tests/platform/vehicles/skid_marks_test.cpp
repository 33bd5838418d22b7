/*
 * Lays six points into a four-slot ring, feeding each returned index into the next add as a wheel
 * laying a trail would, then checks which links survive slot reuse, overwriting and clearing.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/vehicles/skid_marks.h"

using namespace gw;

namespace {

TEST(SkidMarks, RingBufferKeepsTheNewestPointsAndDropsJoinsToReusedSlots) {
    Engine engine;
    auto* marks = engine.createObject("skidmarks")->addComponent<SkidMarks>();
    marks->capacity = 4;
    const uint64_t v0 = marks->version();
    int prev = -1;
    std::vector<int> indices;
    for (int i = 0; i < 6; ++i) {
        // The fifth and sixth adds wrap to slots 0 and 1, replacing the points with z 0 and 1, so
        // slot 1 ends up holding z 5.
        prev = marks->add({0, 0, float(i)}, {0, 1, 0}, {1, 0, 0}, 0.3f, 2.f, prev);
        indices.push_back(prev);
    }
    EXPECT_GT(marks->version(), v0);
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(marks->count(), 4);
    EXPECT_EQ(marks->at(1).position.z, 5.f);
    EXPECT_EQ(marks->at(1).intensity, 1.f);  // clamped
    // 5 joins 4, 4 joins 3, 3 joins 2; 2 joined slot 1, which now holds a newer point.
    EXPECT_EQ(marks->joinedTo(1), 0);
    EXPECT_EQ(marks->joinedTo(0), 3);
    EXPECT_EQ(marks->joinedTo(3), 2);
    EXPECT_EQ(marks->joinedTo(2), -1);
    EXPECT_EQ(marks->joinedTo(99), -1);
    // A wheel that remembers an overwritten point starts a new trail.
    uint64_t serialOf2 = marks->at(2).serial;
    marks->add({9, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0.3f, 1.f, -1);  // overwrites slot 2
    // The slot is occupied again, so its index alone proves nothing; the serial saved before the
    // overwrite no longer matches.
    EXPECT_EQ(marks->stillJoinable(2, serialOf2), -1);
    EXPECT_EQ(marks->stillJoinable(1, marks->at(1).serial), 1);
    marks->clear();
    EXPECT_EQ(marks->count(), 0);
    // Numbering restarts at slot 0 after a clear, and the stale index 3 must not produce a join.
    EXPECT_EQ(marks->add({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0.3f, 1.f, 3), 0);
    EXPECT_EQ(marks->joinedTo(0), -1);
}

}  // namespace

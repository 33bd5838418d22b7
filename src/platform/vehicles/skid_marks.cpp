/*
 * Stores mark points in a vector that grows to the capacity and then overwrites its oldest slots.
 * Links between points are plain indices, so each point also carries a rising serial that shows
 * whether a linked slot has been reused. A caller keeps the index and serial of its last point,
 * checks them with stillJoinable and passes the result to add.
 */
#include "platform/vehicles/skid_marks.h"

#include <algorithm>

namespace gw {

GW_REGISTER_COMPONENT(SkidMarks);

void SkidMarks::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("capacity", capacity);
    v("minDistance", minDistance);
    v("color", color);
}

// The index alone is not enough, since the slot may hold a newer point. Serials keep rising
// through clear(), so a pair remembered from before it cannot match a later point.
int SkidMarks::stillJoinable(int previous, uint64_t serial) const {
    if (previous < 0 || previous >= count()) return -1;
    return marks_[static_cast<size_t>(previous)].serial == serial ? previous : -1;
}

int SkidMarks::add(const Vec3& position, const Vec3& normal, const Vec3& side, float width, float intensity,
                   int previous) {
    const int cap = std::max(1, capacity);
    if (count() > cap) {
        // Capacity lowered at run time: start afresh rather than keep trails pointing past the end.
        marks_.clear();
        head_ = 0;
    }
    // Needed when capacity shrinks to exactly the used count: with 10 points and head_ at 10, a
    // new capacity of 10 puts head_ past the end.
    if (head_ >= cap) head_ = 0;
    SkidMark m;
    m.position = position;
    m.normal = normal;
    m.side = side;
    m.width = width;
    m.intensity = std::clamp(intensity, 0.f, 1.f);
    // The slot at head_ is about to be overwritten, so joining it would link the point to itself.
    m.previous = (previous >= 0 && previous < count() && previous != head_) ? previous : -1;
    m.serial = ++serial_;
    const int index = head_;
    if (index < count())
        marks_[static_cast<size_t>(index)] = m;
    else
        marks_.push_back(m);
    head_ = (index + 1) % cap;
    ++version_;
    return index;
}

// A real predecessor is older and has the smaller serial. If point 7 links to a slot now holding
// serial 1030, the link is dropped.
int SkidMarks::joinedTo(int i) const {
    if (i < 0 || i >= count()) return -1;
    const SkidMark& m = marks_[static_cast<size_t>(i)];
    if (m.previous < 0 || m.previous >= count()) return -1;
    // A predecessor slot that was reused since holds a newer point of some other trail.
    return marks_[static_cast<size_t>(m.previous)].serial < m.serial ? m.previous : -1;
}

void SkidMarks::clear() {
    marks_.clear();
    head_ = 0;
    ++version_;
}

}  // namespace gw

#pragma once
// Tyre marks on the ground for the renderer: a bounded ring buffer of mark points in world space. Each
// point joins the previous point of the same trail into a strip; the oldest points are overwritten
// once the buffer is full. One buffer per vehicle (the drive set-up gives each vehicle its own copy of
// the scene's skid-mark object).

#include <cstdint>
#include <vector>

#include "platform/engine/game_object.h"

namespace gw {

struct SkidMark {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Vec3 side{1, 0, 0};    // across the trail, unit length
    float width = 0.25f;
    float intensity = 1;   // 0..1, how dark
    int previous = -1;     // buffer index of the trail's previous point, -1 at a trail's start
                           // (read it through SkidMarks::joinedTo, which drops reused slots)
    uint64_t serial = 0;   // increases with each point added; tells a reused slot from the one joined
};

class SkidMarks : public Behaviour {
public:
    int capacity = 1024;
    float minDistance = 0.1f;  // a trail gets a new point once the wheel moved this far
    Color color{0.1f, 0.1f, 0.1f, 1.f};

    void visit(FieldVisitor& v) override;

    // Adds a point joined to `previous` (an index this call returned before, or -1 to start a trail);
    // returns the new point's index. A `previous` that has since been overwritten starts a new trail.
    int add(const Vec3& position, const Vec3& normal, const Vec3& side, float width, float intensity, int previous);
    // Whether `previous` may still be joined: returns the index unchanged, or -1 when it was overwritten.
    int stillJoinable(int previous, uint64_t serial) const;

    // Buffer slots in use (up to capacity); index i is valid for i < count().
    int count() const { return static_cast<int>(marks_.size()); }
    const SkidMark& at(int i) const { return marks_[static_cast<size_t>(i)]; }
    const std::vector<SkidMark>& marks() const { return marks_; }
    // The point that point i joins (a strip from it to i is drawn), or -1 when i starts a trail or its
    // predecessor has been overwritten by a newer point.
    int joinedTo(int i) const;
    // Index the next point will take.
    int head() const { return head_; }
    void clear();
    // Rises on every change, so the renderer rebuilds its strips only when they changed.
    uint64_t version() const { return version_; }

private:
    std::vector<SkidMark> marks_;
    int head_ = 0;
    uint64_t serial_ = 0;
    uint64_t version_ = 1;
};

}  // namespace gw

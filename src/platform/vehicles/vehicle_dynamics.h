#pragma once
// Tyre marks of a vehicle: each physics step, every grounded wheel of the CarController whose slip
// passes a threshold lays a mark point on the ground, joined to its previous point while it keeps
// sliding. The points go into the vehicle's SkidMarks buffer: the one given (a copy of the scene's
// skid-mark object), else one made on this object when first needed.

#include <vector>

#include "platform/engine/game_object.h"

namespace gw {

class SkidMarks;
class CarController;

class VehicleDynamics : public Behaviour {
public:
    Ref<SkidMarks> skidmarks;         // the buffer to draw into; made on this object when empty
    float forwardSlipLimit = 0.4f;    // |forward slip| above this marks (spinning or locked wheel)
    float sidewaysSlipLimit = 0.25f;  // |slip angle| in radians above this marks (sliding)
    float markWidth = 0.25f;
    float markLift = 0.02f;           // above the ground, so the strip does not flicker in it
    float minSpeed = 1.f;             // m/s of the wheel over the ground; slower leaves nothing

    void visit(FieldVisitor& v) override;
    void fixedUpdate() override;

    // The buffer in use (made when missing).
    SkidMarks* skidMarks();
    void setSkidMarks(SkidMarks* marks);
    // Whether wheel i of the car laid a mark in the last step.
    bool skidding(int wheel) const;
    bool anySkidding() const;

private:
    struct Trail {
        int last = -1;
        uint64_t serial = 0;
        Vec3 lastPos{0};
        bool skidding = false;
    };
    std::vector<Trail> trails_;
};

}  // namespace gw

#pragma once
// The touch steering wheel of the heads-up display. Turning it and handing the angle to the vehicle
// come with the steering-wheel work; for now it holds the two switches the drive controller sets.

#include "platform/engine/game_object.h"

class TouchSteeringWheel : public gw::Behaviour {
public:
    bool visible = true;       // draw the wheel
    bool swheel_mode = false;  // the wheel is active (driving mode 2)

    void visit(gw::FieldVisitor& v) override;
};

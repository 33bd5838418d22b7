#pragma once
// The H-shifter control of the real driving mode. The gate, dragging the knob and the gear requests
// come with the steering-wheel and shifter work; for now it only returns its state to neutral.

#include "platform/engine/game_object.h"

class HShifter : public gw::Behaviour {
public:
    int gear = 1;  // the package's gear number the knob stands at (1 neutral)

    void ReturnToN() { gear = 1; }

    void visit(gw::FieldVisitor& v) override;
};

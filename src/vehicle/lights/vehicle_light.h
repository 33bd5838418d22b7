#pragma once
// One switchable lamp of a vehicle, trailer or traffic light, and the windscreen wipers' state.
// For now a lamp switches the light source on its own object and its flare objects; the lit and dark
// materials and the interior tint, and the wipers' sweep, come with the lights and wipers work.

#include <vector>

#include "platform/engine/game_object.h"

class VehicleLight : public gw::Behaviour {
public:
    bool has_flares = false;
    bool halo = false;
    std::vector<gw::Ref<gw::GameObject>> flares;  // glow objects shown while lit

    // Switches the lamp.
    void TurnLight(bool on);
    // The last switch (false before the first).
    bool lit() const { return lit_; }

    void visit(gw::FieldVisitor& v) override;

private:
    bool lit_ = false;
};

class Wipers : public gw::Behaviour {
public:
    std::vector<gw::Ref<gw::Transform>> wipers;
    int wipering = 0;  // 0 off, 1 slow, 2 fast
    float speed = 75.f;
    bool returned_wipers = true;
    bool bus = false;

    void visit(gw::FieldVisitor& v) override;
};

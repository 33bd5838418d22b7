#pragma once
// The flatbed truck's towed trailer. Its lamps and crash handling come with the flatbed and trailer
// machine work; for now it keeps its body, the towing vehicle and its damage.

#include <vector>

#include "platform/engine/game_object.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/lights/vehicle_light.h"

class Vehicle;

class Trailer : public gw::Behaviour {
public:
    gw::Ref<gw::Rigidbody> rigidbody;  // the trailer's body, taken from its own object when created
    gw::Ref<Vehicle> vehicle;          // the towing vehicle, set when it attaches the trailer
    int damage = 0;
    // Lamps switched by the towing vehicle: brake, indicators, position lights, reversing.
    std::vector<gw::Ref<VehicleLight>> stops, blinkers_left, blinkers_right, pozitii_spate, rear_lights;

    void Repair() { damage = 0; }

    void onCreate() override;
    void visit(gw::FieldVisitor& v) override;
};

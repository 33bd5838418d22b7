#pragma once
// The flatbed trailer's bed: walls, pallet counting and the multiplayer load come with the flatbed
// and trailer machine work; for now it knows the flatbed truck that tows it.

#include "platform/engine/game_object.h"

class Vehicle;

class FlatBedTrailer : public gw::Behaviour {
public:
    gw::Ref<Vehicle> vehicle;  // the flatbed truck, set by the drive set-up when it hooks the trailer
    gw::Ref<gw::GameObject> wall_left, wall_right, wall_back;
    gw::Ref<gw::Transform> load_spawn_mp;
    int load_state = 0;  // 1 while the multiplayer load is on the trailer
    bool walls_open = false;

    // Minimal for now: the walls' motion and the load's objects come with the flatbed work.
    void OpenClose() { walls_open = !walls_open; }
    void SpawnLoadMP() { load_state = 1; }
    void DespawnLoadMP() { load_state = 0; }

    void visit(gw::FieldVisitor& v) override;
};

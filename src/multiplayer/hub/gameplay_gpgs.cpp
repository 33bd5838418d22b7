/*
 * Keeps the participants' records and the latest vehicle report for the drive.
 */
#include "multiplayer/hub/gameplay_gpgs.h"

#include "platform/engine/log.h"

GW_REGISTER_COMPONENT(Gameplay_GPGS);

void Gameplay_GPGS::SetupPlayers(gw::GameObject* g) {
    // Cleared before the null check, so a repeated call never keeps earlier participants.
    uiplayers.clear();
    if (!g) {
        gw::Log::warning("Gameplay_GPGS: no players object; the drive has no other participants.");
        return;
    }
    for (UIPlayer* p : g->getComponents<UIPlayer>()) uiplayers.emplace_back(p);
}

void Gameplay_GPGS::SendVehicleStats(int horn, int blinkers, int headlights, int stoplights, int rearlights) {
    // Replaces the whole report: a -50 overwrites the value stored before.
    last_stats = {horn, blinkers, headlights, stoplights, rearlights};
    ++stats_sent;
}

void Gameplay_GPGS::visit(gw::FieldVisitor& v) { Behaviour::visit(v); }

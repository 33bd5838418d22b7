#pragma once
// The in-drive multiplayer message hub. The messages it builds and handles and the remote-vehicle
// proxies come with the multiplayer work; for now it takes the participants handed over by the lobby.

#include <vector>

#include "multiplayer/hub/ui_player.h"
#include "platform/engine/game_object.h"

class MainGameplay;

class Gameplay_GPGS : public gw::Behaviour {
public:
    gw::Ref<MainGameplay> main;
    std::vector<gw::Ref<UIPlayer>> uiplayers;  // the participant records of the players object

    // Takes the UIPlayer records of the players object "MP_Players"; nullptr (no lobby object) leaves
    // the list empty.
    void SetupPlayers(gw::GameObject* g);

    // A light or horn change of the local vehicle; -50 marks a value that did not change. The message
    // itself comes with the multiplayer work; for now the hub keeps the last report.
    struct VehicleStats {
        int horn = -50, blinkers = -50, headlights = -50, stoplights = -50, rearlights = -50;
    };
    void SendVehicleStats(int horn, int blinkers, int headlights, int stoplights, int rearlights);
    VehicleStats last_stats;
    int stats_sent = 0;

    void visit(gw::FieldVisitor& v) override;
};

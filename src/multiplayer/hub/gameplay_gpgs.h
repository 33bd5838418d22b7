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

    void visit(gw::FieldVisitor& v) override;
};

#pragma once
// One participant of a multiplayer drive, put on the players object "MP_Players" by the lobby.

#include <string>

#include "platform/engine/game_object.h"

class UIPlayer : public gw::Behaviour {
public:
    std::string p_id;     // the room's participant id
    std::string val_name;  // user name shown in the name tag and chat
    std::string veh_id;    // vehicle resource name
    int isHost = 0;        // 1 for the host

    void Setup(const std::string& m_p_id, const std::string& m_name, const std::string& m_veh, int m_isHost);
    void visit(gw::FieldVisitor& v) override;
};

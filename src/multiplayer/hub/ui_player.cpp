/*
 * Holds one participant's four values, which Setup overwrites together and visit hands to a field
 * visitor under their member names.
 */
#include "multiplayer/hub/ui_player.h"

GW_REGISTER_COMPONENT(UIPlayer);

void UIPlayer::Setup(const std::string& m_p_id, const std::string& m_name, const std::string& m_veh, int m_isHost) {
    p_id = m_p_id;
    val_name = m_name;
    veh_id = m_veh;
    isHost = m_isHost;
}

void UIPlayer::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("p_id", p_id);
    v("val_name", val_name);
    v("veh_id", veh_id);
    v("isHost", isHost);
}

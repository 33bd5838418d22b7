/*
 * Hands the three ids to field visitors; the shared static mapIndex is left out.
 */
#include "frontend/menu/level_button.h"

GW_REGISTER_COMPONENT(LevelButton);

void LevelButton::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("mode_id", mode_id);
    v("map_id", map_id);
    v("level_id", level_id);
}

/*
 * Registers the shifter component and exposes its gear to field visitors.
 */
#include "vehicle/player/h_shifter.h"

GW_REGISTER_COMPONENT(HShifter);

void HShifter::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("gear", gear);
}

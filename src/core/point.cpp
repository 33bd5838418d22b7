/*
 * Hides a marker at once but brings it back by timer: Unhide only stamps the time and sets a flag,
 * and lateUpdate does the showing.
 */
#include "core/point.h"

#include "platform/engine/time.h"

GW_REGISTER_COMPONENT(Point);

void Point::Hide() {
    if (to_hide) to_hide->setActive(false);
}

void Point::Unhide() {
    unhide = true;
    last_update = gw::Time::time();
}

void Point::lateUpdate() {
    // After an Unhide at 10 s, the marker returns on the first update past 13 s.
    if (!unhide || gw::Time::time() - last_update <= kReturnDelay) return;
    if (to_hide) to_hide->setActive(true);
    unhide = false;
}

void Point::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("to_hide", to_hide);
    v("last_update", last_update);
    v("unhide", unhide);
    v("message_id", message_id);
    v("required_vehicle_id", required_vehicle_id);
}

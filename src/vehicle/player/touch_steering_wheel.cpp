/*
 * Registers the wheel component and exposes its two switches to field visitors.
 */
#include "vehicle/player/touch_steering_wheel.h"

GW_REGISTER_COMPONENT(TouchSteeringWheel);

void TouchSteeringWheel::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("visible", visible);
    v("swheel_mode", swheel_mode);
}

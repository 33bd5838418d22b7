/*
 * Switches a lamp's light source and flares together and records the request even when the object
 * has no light source; the wipers only expose their fields to the visitor.
 */
#include "vehicle/lights/vehicle_light.h"

#include "platform/render/light.h"

GW_REGISTER_COMPONENT(VehicleLight);
GW_REGISTER_COMPONENT(Wipers);

void VehicleLight::TurnLight(bool on) {
    lit_ = on;
    if (auto* l = getComponent<gw::Light>()) l->setEnabled(on);
    if (has_flares)
        for (auto& f : flares)
            if (f) f->setActive(on);
}

void VehicleLight::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("has_flares", has_flares);
    v("halo", halo);
    v("flares", flares);
}

void Wipers::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("wipers", wipers);
    v("wipering", wipering);
    v("speed", speed);
    v("returned_wipers", returned_wipers);
    v("bus", bus);
}

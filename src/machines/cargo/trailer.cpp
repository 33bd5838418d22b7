/*
 * Finds the trailer's body on creation and visits its fields except vehicle.
 */
#include "machines/cargo/trailer.h"

GW_REGISTER_COMPONENT(Trailer);

void Trailer::onCreate() {
    // A body that is already set is kept.
    if (!rigidbody) rigidbody = getComponent<gw::Rigidbody>();
}

void Trailer::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("rigidbody", rigidbody);
    v("damage", damage);
    v("stops", stops);
    v("blinkers_left", blinkers_left);
    v("blinkers_right", blinkers_right);
    v("pozitii_spate", pozitii_spate);
    v("rear_lights", rear_lights);
}

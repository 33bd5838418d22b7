#include "machines/cargo/trailer.h"

GW_REGISTER_COMPONENT(Trailer);

void Trailer::onCreate() {
    if (!rigidbody) rigidbody = getComponent<gw::Rigidbody>();
}

void Trailer::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("rigidbody", rigidbody);
    v("damage", damage);
}

/*
 * Reads the waypoints from the object's children on each call, so sibling order alone decides the
 * route.
 */
#include "traffic/waypoints.h"

GW_REGISTER_COMPONENT(Waypoints);

std::vector<gw::Transform*> Waypoints::points() const { return transform().children(); }

void Waypoints::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("closed", closed);
    v("max_cars", max_cars);
    v("Highway", Highway);
    v("AllowTrucks", AllowTrucks);
}

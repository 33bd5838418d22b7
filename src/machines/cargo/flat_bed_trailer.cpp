/*
 * Visits the wall and load spawn references; vehicle, load_state and walls_open are left out.
 */
#include "machines/cargo/flat_bed_trailer.h"

GW_REGISTER_COMPONENT(FlatBedTrailer);

void FlatBedTrailer::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("wall_left", wall_left);
    v("wall_right", wall_right);
    v("wall_back", wall_back);
    v("load_spawn_mp", load_spawn_mp);
}

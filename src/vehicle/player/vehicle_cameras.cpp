/*
 * Registers the component and passes its base class's fields and then its own to a visitor, under
 * key strings equal to the member names; a field added to the header needs a line here.
 */
#include "vehicle/player/vehicle_cameras.h"

GW_REGISTER_COMPONENT(VehicleCameras);

void VehicleCameras::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("needs_interior_change", needs_interior_change);
    v("needs_human_hide", needs_human_hide);
    v("interiorMesh", interiorMesh);
    v("exteriorMesh", exteriorMesh);
    v("human_mesh", human_mesh);
    v("interiorCamera", interiorCamera);
    v("topCamera", topCamera);
    v("leftCamera", leftCamera);
    v("rightCamera", rightCamera);
    v("upCamera", upCamera);
    v("CameraLookAtPoint", CameraLookAtPoint);
    v("viewDistance", viewDistance);
    v("viewHeight", viewHeight);
    v("viewMinDistance", viewMinDistance);
}

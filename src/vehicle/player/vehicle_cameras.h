#pragma once
// The camera anchors of a vehicle template, read by the drive cameras.

#include "platform/engine/game_object.h"

class VehicleCameras : public gw::Behaviour {
public:
    bool needs_interior_change = false;
    bool needs_human_hide = false;
    gw::Ref<gw::GameObject> interiorMesh;
    gw::Ref<gw::GameObject> exteriorMesh;
    gw::Ref<gw::GameObject> human_mesh;
    gw::Ref<gw::Transform> interiorCamera;
    gw::Ref<gw::Transform> topCamera;
    gw::Ref<gw::Transform> leftCamera, rightCamera, upCamera;
    gw::Ref<gw::Transform> CameraLookAtPoint;  // orbit centre of the exterior view
    float viewDistance = 10.f;
    float viewHeight = 20.f;  // exterior pitch offset, degrees
    float viewMinDistance = 3.8f;

    void visit(gw::FieldVisitor& v) override;
};

/*
 * Shows the current vehicle through one of three views and keeps its meshes, mirrors and view
 * targets in step with the choice. onCreate gathers the view components and starts with the
 * exterior one; SwitchVehicle then stores the vehicle's cameras, and UpdateTargets hands their
 * anchors to the views. NextCamera moves curr_cam on, and curr_cam tells UpdateTargets which
 * meshes to show and ZoomTrailer whether to act.
 */
#include "vehicle/player/camera_controller.h"

#include "core/main_gameplay.h"
#include "platform/engine/log.h"
#include "platform/vehicles/vehicle_sound_controller.h"
#include "vehicle/player/vehicle.h"

GW_REGISTER_COMPONENT(CameraController);

void CameraController::onCreate() {
    if (!cam) cam = getComponent<gw::Camera>();
    if (cam) cam_mask = cam->cullingMask;
    // A view set by the scene wins, then one already on this object, and a new one is added last,
    // so the assignments at the end have a component to write to.
    if (!cam_exterior) cam_exterior = getComponent<CamTouchExt>();
    if (!cam_exterior) cam_exterior = gameObject().addComponent<CamTouchExt>();
    if (!cam_interior) cam_interior = getComponent<CamTouchInt>();
    if (!cam_interior) cam_interior = gameObject().addComponent<CamTouchInt>();
    if (!cam_fixed) cam_fixed = getComponent<CamFixed>();
    if (!cam_fixed) cam_fixed = gameObject().addComponent<CamFixed>();
    Enable(true, false, false);
    cam_exterior->main = main;
    cam_interior->main = main;
}

void CameraController::Enable(bool ext, bool in, bool fixed) {
    if (cam_exterior) cam_exterior->setEnabled(ext);
    if (cam_interior) cam_interior->setEnabled(in);
    if (cam_fixed) cam_fixed->setEnabled(fixed);
}

// Overwrites the layer of the whole subtree without saving the old ones, so a child that had its
// own layer ends on kExteriorLayer after a trip through the interior view.
void CameraController::SetLayerRecursively(gw::GameObject* obj, int layer) {
    if (!obj) return;
    obj->setLayer(layer);
    for (gw::Transform* c : obj->transform().children()) SetLayerRecursively(&c->gameObject(), layer);
}

void CameraController::Mirrors(bool on) {
    if (!veh_cameras) return;
    if (auto* v = veh_cameras->getComponent<Vehicle>()) v->SwitchMirrors(on);
}

void CameraController::SoundsIntensity(int) {
    // The engine-volume factor stays 1 whichever view is on.
    if (!veh_cameras) return;
    if (auto* s = veh_cameras->getComponent<gw::VehicleSoundController>()) s->volumeFactor = 1.f;
}

// The exterior body changes layer instead of being deactivated, so its objects stay active while
// the interior view is on.
void CameraController::ShowInteriorMeshes(bool interior) {
    VehicleCameras* vc = veh_cameras.get();
    if (!vc) return;
    if (vc->needs_interior_change) {
        SetLayerRecursively(vc->exteriorMesh.get(), interior ? kHiddenLayer : kExteriorLayer);
        if (vc->interiorMesh) vc->interiorMesh->setActive(interior);
    }
    if (vc->needs_human_hide && vc->human_mesh) vc->human_mesh->setActive(!interior);
    Mirrors(interior);
}

void CameraController::UpdateTargets() {
    VehicleCameras* vc = veh_cameras.get();
    if (!vc) {
        gw::Log::warning("CameraController: no vehicle cameras to follow.");
        return;
    }
    if (cam_exterior) {
        cam_exterior->main = main;
        cam_exterior->height_adjustment = vc->viewHeight;
        // Without a look-at point the exterior view follows the transform of the VehicleCameras
        // object itself.
        cam_exterior->target = vc->CameraLookAtPoint ? vc->CameraLookAtPoint : gw::Ref<gw::Transform>(&vc->transform());
        cam_exterior->distance = vc->viewDistance;
        cam_exterior->distMinLimit = vc->viewMinDistance;
    }
    if (cam_interior) {
        cam_interior->main = main;
        cam_interior->target = vc->interiorCamera;
        cam_interior->ResetTHelper();
    }
    if (cam_fixed) cam_fixed->target = vc->topCamera;
    ShowInteriorMeshes(curr_cam == 1);
}

void CameraController::SwitchVehicle(VehicleCameras* cams) {
    veh_cameras = cams;
    UpdateTargets();
}

void CameraController::NextCamera() {
    VehicleCameras* vc = veh_cameras.get();
    if (curr_cam == 0) {
        curr_cam = 1;
        Enable(false, true, false);
        ShowInteriorMeshes(true);
        SoundsIntensity(0);
    } else if (curr_cam == 1) {
        curr_cam = 2;
        if (cam_fixed && vc) cam_fixed->target = vc->topCamera;
        Enable(false, false, true);
        if (vc) {
            // Puts back the outside look without asking needs_interior_change or needs_human_hide;
            // the step from fixed to exterior then has no meshes to change.
            if (vc->interiorMesh) vc->interiorMesh->setActive(false);
            if (vc->human_mesh) vc->human_mesh->setActive(true);
            SetLayerRecursively(vc->exteriorMesh.get(), kExteriorLayer);
        }
        SoundsIntensity(1);
        Mirrors(false);
    } else {
        curr_cam = 0;
        Enable(true, false, false);
    }
}

void CameraController::ZoomTrailer(bool on) {
    // Outside the exterior view the call changes nothing, neither distance nor trailer_attached.
    if (curr_cam != 0 || !cam_exterior) return;
    cam_exterior->distance = on ? 19.f : 10.f;
    cam_exterior->trailer_attached = on;
}

void CameraController::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("cam", cam);
    v("curr_cam", curr_cam);
    v("cam_exterior", cam_exterior);
    v("cam_interior", cam_interior);
    v("cam_fixed", cam_fixed);
}

#pragma once
// The drive cameras' controller on the main camera: holds the exterior, interior and fixed views,
// switches between them on the camera button and points them at the current vehicle's anchors.

#include "platform/engine/game_object.h"
#include "platform/render/camera.h"
#include "vehicle/player/cam_views.h"
#include "vehicle/player/vehicle_cameras.h"

class MainGameplay;

class CameraController : public gw::Behaviour {
public:
    gw::Ref<gw::Camera> cam;  // the camera on this object
    int cam_mask = -1;        // its culling mask, read when created
    gw::Ref<MainGameplay> main;
    int curr_cam = 0;  // 0 exterior, 1 interior, 2 fixed
    int tot_cams = 6;
    gw::Ref<VehicleCameras> veh_cameras;
    // The views; made on this object when the scene gives none.
    gw::Ref<CamTouchExt> cam_exterior;
    gw::Ref<CamTouchInt> cam_interior;
    gw::Ref<CamFixed> cam_fixed;

    // Layers of the exterior body: seen from outside, hidden from the interior view.
    static constexpr int kExteriorLayer = 8;
    static constexpr int kHiddenLayer = 21;

    // Points the views at the anchors of veh_cameras and sets the meshes for the current view.
    void UpdateTargets();
    void SwitchVehicle(VehicleCameras* cams);
    // 0 exterior -> 1 interior -> 2 fixed -> 0.
    void NextCamera();
    static void SetLayerRecursively(gw::GameObject* obj, int layer);
    void ZoomTrailer(bool on);

    void onCreate() override;
    void visit(gw::FieldVisitor& v) override;

private:
    void ShowInteriorMeshes(bool interior);
    void Mirrors(bool on);
    void SoundsIntensity(int level);
    void Enable(bool ext, bool in, bool fixed);
};

#pragma once
// The drive cameras' controller on the main camera. For now one view: it follows the current
// vehicle from behind and above, at the vehicle's view distance and height, looking at its orbit
// centre. The exterior orbit, interior and fixed views and their switching come with the camera work.

#include "platform/engine/game_object.h"
#include "platform/render/camera.h"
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
    float followSharpness = 4.f;  // how fast the camera closes on its place, per second

    // Points the view at the anchors of veh_cameras and jumps there.
    void UpdateTargets();
    void SwitchVehicle(VehicleCameras* cams);
    // Where the follow view wants to be for the current anchors.
    gw::Vec3 desiredPosition() const;
    gw::Vec3 lookPoint() const;

    void onCreate() override;
    void lateUpdate() override;
    void visit(gw::FieldVisitor& v) override;

private:
    void place(float t);
};

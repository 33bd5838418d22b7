#include "vehicle/player/camera_controller.h"

#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/time.h"

GW_REGISTER_COMPONENT(CameraController);

void CameraController::onCreate() {
    if (!cam) cam = getComponent<gw::Camera>();
    if (cam) cam_mask = cam->cullingMask;
}

gw::Vec3 CameraController::lookPoint() const {
    if (!veh_cameras) return transform().position();
    if (veh_cameras->CameraLookAtPoint) return veh_cameras->CameraLookAtPoint->position();
    return veh_cameras->transform().position();
}

gw::Vec3 CameraController::desiredPosition() const {
    if (!veh_cameras) return transform().position();
    const gw::Transform& body = veh_cameras->transform();
    gw::Vec3 back = -body.forward();
    back.y = 0;
    const float len = std::sqrt(back.x * back.x + back.z * back.z);
    back = len > 1e-4f ? back / len : gw::Vec3(0, 0, -1);
    const float pitch = veh_cameras->viewHeight * 3.14159265f / 180.f;
    const float d = veh_cameras->viewDistance;
    return lookPoint() + back * (d * std::cos(pitch)) + gw::Vec3(0, d * std::sin(pitch), 0);
}

void CameraController::place(float t) {
    const gw::Vec3 to = desiredPosition();
    const gw::Vec3 from = transform().position();
    transform().setPosition(from + (to - from) * t);
    transform().lookAt(lookPoint());
}

void CameraController::UpdateTargets() {
    if (!veh_cameras) {
        gw::Log::warning("CameraController: no vehicle cameras to follow.");
        return;
    }
    place(1.f);
}

void CameraController::SwitchVehicle(VehicleCameras* cams) {
    veh_cameras = cams;
    UpdateTargets();
}

void CameraController::lateUpdate() {
    if (!veh_cameras) return;
    const float dt = gw::Time::deltaTime();
    place(std::min(1.f, followSharpness * dt));
}

void CameraController::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("cam", cam);
    v("curr_cam", curr_cam);
    v("followSharpness", followSharpness);
}

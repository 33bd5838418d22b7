#pragma once
// The heads-up map and the pause map. The pause view, the finish icon and the destination arrow's
// show and hide are here; the arrow's bearing each frame and the heads-up zoom come with the minimap
// work.

#include "platform/engine/game_object.h"
#include "platform/render/camera.h"

class MainGameplay;

class Minimap : public gw::Behaviour {
public:
    gw::Ref<MainGameplay> main;  // set by the drive set-up before Initiate
    gw::Ref<gw::Transform> gps_player;  // the player marker seen by the map cameras
    gw::Ref<gw::Transform> cam_zoom_point_0, cam_zoom_point_1;
    gw::Ref<gw::Camera> top_isometric_camera;  // the pause-map camera
    gw::Ref<gw::Transform> pointing_arrow;
    bool destination_active = false;
    gw::Ref<gw::Transform> look_finish_transform;
    gw::Ref<gw::Transform> map_transform;  // the scene object "minimap"
    gw::Ref<gw::GameObject> finish_point_icon;
    int zoom = 0;

    static constexpr float kPauseCameraHeight = 1050.f;

    void SetMinimapTransform(gw::Transform* t) { map_transform = t; }
    // Arrow hidden; the pause camera placed over the map's pause point with the map's size.
    void Initiate();
    void NewDestination(const gw::Vec3& pos);
    void SetFinishPoint(const gw::Vec3& pos);
    void DisableFinishPoint();
    void ZoomIcons(bool big);

    void visit(gw::FieldVisitor& v) override;
};

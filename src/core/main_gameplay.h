#pragma once
// The drive controller. Only the members that the heads-up panels and markers rely on are here so far;
// the drive logic (set-up, loop, result, control glue) is added with the drive set-up.

#include "platform/engine/game_object.h"
#include "platform/render/light.h"

class MainGameplay : public gw::Behaviour {
public:
    // The controller of the running drive; empty when no "Gameplay" scene is up.
    static MainGameplay* Instance() { return _instance.get(); }

    // The drive is paused; read by traffic, cameras, the sliding panels and others.
    inline static bool paused = false;

    // The drive cameras' object. It becomes the camera controller once the drive cameras exist;
    // code reaches the camera with main_camera->getComponent<gw::Camera>(), which works for both.
    gw::Ref<gw::GameObject> main_camera;
    // The sun; the graphics tier switches its shadows off.
    gw::Ref<gw::Light> sun_light;

    // No work slider is held: released sliders spring back to their centre.
    bool canreturn_slider = false;

    // Applies the stored graphics tier (device_range.cpp); a tier outside 0..3 changes nothing.
    void DeviceRange();
    // Far clip, the 32 layer cull distances and the fog range of the drive camera
    // (camera_cull_distances.cpp).
    void CameraCullDistances(float d_main, float d_buildings, float d_traffic, float d_vegetation,
                             float d_streetobjects, float d_roads);

    void onCreate() override;
    void visit(gw::FieldVisitor& v) override;

private:
    inline static gw::Ref<MainGameplay> _instance;
};

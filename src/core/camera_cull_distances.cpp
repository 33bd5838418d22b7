/*
 * Turns one set of draw distances into the camera's far clip, its per-layer cull table and the fog
 * range. The table replaces the whole previous one, so a distance set elsewhere for an unlisted
 * layer is lost on each call.
 */
#include "core/camera_cull_distances.h"

#include <vector>

#include "core/main_gameplay.h"
#include "platform/engine/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"

std::array<float, 32> CameraCullDistanceTable(float d_buildings, float d_traffic, float d_vegetation,
                                              float d_streetobjects, float d_roads) {
    using namespace CameraCullLayers;
    std::array<float, 32> t{};
    t[4] = 200.f;
    t[kTraffic] = d_traffic;
    t[kBuildings] = d_buildings;
    t[kStreetObjects] = d_streetobjects;
    t[kVegetation] = d_vegetation;
    t[kRoads] = d_roads;
    // A d_traffic of 110 ends this layer at 60. The distance has to stay above 50, because a
    // result of 0 would mean the far clip.
    t[kTrafficNear] = d_traffic - 50.f;
    t[26] = 100.f;
    t[kStreetObjects2] = d_streetobjects;
    t[28] = 200.f;
    return t;
}

void MainGameplay::CameraCullDistances(float d_main, float d_buildings, float d_traffic, float d_vegetation,
                                       float d_streetobjects, float d_roads) {
    gw::Camera* cam = main_camera ? main_camera->getComponent<gw::Camera>() : nullptr;
    if (cam) {
        cam->farClipPlane = d_main;
        const auto t = CameraCullDistanceTable(d_buildings, d_traffic, d_vegetation, d_streetobjects, d_roads);
        cam->setLayerCullDistances(std::vector<float>(t.begin(), t.end()));
    } else {
        gw::Log::error("MainGameplay: main_camera has no Camera; the draw distances stay as they are.");
    }
    // Fog is set even when no camera was found, so it does not depend on the branch above.
    gw::RenderSettings::setFogStartDistance(CameraCullLayers::kFogStart);
    gw::RenderSettings::setFogEndDistance(d_main);
}

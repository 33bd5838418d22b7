/*
 * Sets up the pause view's camera from the map record and shows, moves or hides the destination
 * marker and its arrow. Initiate runs the setup; NewDestination and DisableFinishPoint then switch
 * the marker, the arrow and destination_active together.
 */
#include "traffic/minimap.h"

#include "core/main_gameplay.h"
#include "core/map.h"
#include "platform/engine/log.h"

GW_REGISTER_COMPONENT(Minimap);

void Minimap::Initiate() {
    // Hidden before the camera check, so a missing camera does not leave the arrow showing.
    if (pointing_arrow) pointing_arrow->gameObject().setActive(false);
    if (!top_isometric_camera) {
        gw::Log::warning("Minimap: no pause camera set.");
        return;
    }
    top_isometric_camera->setEnabled(true);
    Map* m = main ? main->map.get() : nullptr;
    if (!m) return;  // no map record: the pause view stays where the scene put it
    if (m->top_pause_minimap_pos) {
        const gw::Vec3 p = m->top_pause_minimap_pos->position();
        // Only X and Z come from the map's marker; the height is fixed.
        top_isometric_camera->transform().setPosition({p.x, kPauseCameraHeight, p.z});
    }
    top_isometric_camera->orthographicSize = static_cast<float>(m->top_pause_cam_size);
}

void Minimap::NewDestination(const gw::Vec3& pos) {
    SetFinishPoint(pos);
    if (pointing_arrow) pointing_arrow->gameObject().setActive(true);
    // Set even when no icon or arrow is assigned, so the flag does not depend on the visuals.
    destination_active = true;
}

void Minimap::SetFinishPoint(const gw::Vec3& pos) {
    if (!finish_point_icon) return;
    finish_point_icon->setActive(true);
    gw::Transform& t = finish_point_icon->transform();
    // The icon keeps its own height, so the destination's Y is ignored.
    t.setPosition({pos.x, t.position().y, pos.z});
}

void Minimap::DisableFinishPoint() {
    destination_active = false;
    if (finish_point_icon) finish_point_icon->setActive(false);
    if (pointing_arrow) pointing_arrow->gameObject().setActive(false);
}

void Minimap::ZoomIcons(bool big) {
    if (finish_point_icon) finish_point_icon->transform().setLocalScale(gw::Vec3(big ? 20.f : 10.f));
    if (gps_player) gps_player->setLocalScale(gw::Vec3(big ? 12.f : 5.f));
}

void Minimap::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("gps_player", gps_player);
    v("cam_zoom_point_0", cam_zoom_point_0);
    v("cam_zoom_point_1", cam_zoom_point_1);
    v("top_isometric_camera", top_isometric_camera);
    v("pointing_arrow", pointing_arrow);
    v("look_finish_transform", look_finish_transform);
    v("finish_point_icon", finish_point_icon);
    v("zoom", zoom);
}

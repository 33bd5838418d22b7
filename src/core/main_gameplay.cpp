#include "core/main_gameplay.h"

#include "platform/render/light.h"

GW_REGISTER_COMPONENT(MainGameplay);

void MainGameplay::onCreate() { _instance = this; }

void MainGameplay::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("main_camera", main_camera);
    v("sun_light", sun_light);
    v("canreturn_slider", canreturn_slider);
}

#include "core/main_gameplay.h"

GW_REGISTER_COMPONENT(MainGameplay);

void MainGameplay::onCreate() { _instance = this; }

void MainGameplay::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("canreturn_slider", canreturn_slider);
}

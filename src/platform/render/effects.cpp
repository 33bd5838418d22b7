/*
 * Exposes the sun shaft settings to field visitors, and tells an object's live, enabled components
 * that a camera is about to draw it.
 */
#include "platform/render/effects.h"

namespace gw {

GW_REGISTER_COMPONENT(SunShafts);

void SunShafts::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("sunTransform", sunTransform);
    v("sunColor", sunColor);
    v("intensity", intensity);
    v("blurRadius", blurRadius);
    v("maxRadius", maxRadius);
}

void notifyWillRender(GameObject& go, const Camera& camera) {
    // By index: a callback may add components.
    for (size_t i = 0; i < go.components().size(); ++i) {
        Component* c = go.components()[i].get();
        if (!c->alive()) continue;
        // Only a Behaviour can be skipped as disabled; other components need only be alive.
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->enabled()) continue;
        if (auto* l = dynamic_cast<WillRenderObject*>(c)) l->onWillRenderObject(camera);
    }
}

}  // namespace gw

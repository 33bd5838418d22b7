#pragma once
// Screen effects on a camera's object, and the call the renderer makes before drawing an object.

#include "platform/engine/game_object.h"

namespace gw {

class Camera;

// Light shafts from a sun position on screen; the renderer reads it from the camera's object.
class SunShafts : public Behaviour {
public:
    Ref<Transform> sunTransform;
    Color sunColor{1, 0.92f, 0.75f, 1};
    float intensity = 1.15f;
    float blurRadius = 2.5f;
    float maxRadius = 0.75f;

    void visit(FieldVisitor& v) override;
};

// Components implementing this hear, once per camera and frame, that their object is about to be drawn
// (only objects that pass the camera's culling). The GL renderer calls it.
class WillRenderObject {
public:
    virtual ~WillRenderObject() = default;
    virtual void onWillRenderObject(const Camera& camera) = 0;
};

// Calls onWillRenderObject on the object's components that implement it (for the renderer).
void notifyWillRender(GameObject& go, const Camera& camera);

}  // namespace gw

#pragma once
// What the window and the shape strategies need of the deformer's collider, in one place.

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace gw {
class Collider;
class GameObject;
}  // namespace gw

namespace Sodwork {

// The first collider component of the object, or nullptr.
gw::Ref<gw::Collider> FirstCollider(gw::GameObject& object);
// The collider's world-space bounding box; false when there is none to take.
bool ColliderWorldBounds(gw::Collider* collider, gw::Vec3& min, gw::Vec3& max);

}  // namespace Sodwork

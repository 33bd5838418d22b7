/*
 * Looks up an object's collider and copies its world box out; without a collider, min and max keep
 * the caller's values.
 */
#include "terrain/collider_access.h"

#include "platform/physics/collider.h"

namespace Sodwork {

gw::Ref<gw::Collider> FirstCollider(gw::GameObject& object) { return gw::Ref<gw::Collider>(object.getComponent<gw::Collider>()); }

bool ColliderWorldBounds(gw::Collider* collider, gw::Vec3& min, gw::Vec3& max) {
    if (!collider) return false;
    const gw::Bounds b = collider->bounds();
    min = b.min;
    max = b.max;
    return true;
}

}  // namespace Sodwork

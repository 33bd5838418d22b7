#pragma once
// Object pools: named groups of template copies that are switched off instead of destroyed, so traffic
// can come and go without building objects every time. Spawned objects get the message "OnSpawned",
// despawned ones "OnDespawned".

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"

namespace gw {

class Pools {
public:
    // An active copy of `templatePath` from `pool` at a pose; a despawned copy of the same template is
    // reused when there is one. nullptr (and a log line) when the template cannot be made.
    static GameObject* spawn(std::string_view pool, const std::string& templatePath, const Vec3& position,
                             const Quat& rotation, Transform* parent = nullptr);
    // Switches the object off and keeps it for reuse; false when it is not a spawned object of that pool.
    static bool despawn(std::string_view pool, GameObject* go);
    static bool isSpawned(std::string_view pool, const GameObject* go);
    static int activeCount(std::string_view pool);
    static int inactiveCount(std::string_view pool);
    static std::vector<GameObject*> activeObjects(std::string_view pool);
    template <class T>
    static std::vector<T*> activeComponents(std::string_view pool) {
        std::vector<T*> out;
        for (GameObject* g : activeObjects(pool))
            if (T* t = g->getComponent<T>()) out.push_back(t);
        return out;
    }
    // Destroys every copy of every pool of the current engine.
    static void clear();
};

}  // namespace gw

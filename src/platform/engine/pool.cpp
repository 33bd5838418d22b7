/*
 * Keeps named pools of game objects and reuses a despawned copy of the same template before
 * instantiating a new one. The pools live in a PoolService attached to the current Engine and
 * created on first use, so each engine has its own set. Entries hold Ref handles, which read as
 * empty once their object is destroyed; spawn and findPool prune those entries first, and the
 * loops that follow rely on it.
 */
#include "platform/engine/pool.h"

#include <algorithm>
#include <map>

#include "platform/engine/log.h"

namespace gw {
namespace {

struct Entry {
    Ref<GameObject> object;
    std::string templatePath;
    bool active = false;
};

struct Pool {
    Ref<GameObject> root;  // keeps despawned copies out of the way in the hierarchy
    std::vector<Entry> entries;

    // Erasing shifts the later entries, so no pointer or reference to an Entry may be kept across
    // this call.
    void prune() {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.object; }),
                      entries.end());
    }
};

class PoolService final : public EngineService {
public:
    std::map<std::string, Pool, std::less<>> pools;

    static PoolService& of(Engine& e) {
        if (auto* s = e.service<PoolService>()) return *s;
        return e.addService(std::make_unique<PoolService>());
    }
};

Pool* findPool(std::string_view name) {
    Engine* e = Engine::currentOrNull();
    if (!e) return nullptr;
    auto& pools = PoolService::of(*e).pools;
    auto it = pools.find(name);
    if (it == pools.end()) return nullptr;
    it->second.prune();
    return &it->second;
}

}  // namespace

GameObject* Pools::spawn(std::string_view poolName, const std::string& templatePath, const Vec3& position,
                         const Quat& rotation, Transform* parent) {
    Engine& e = Engine::current();
    // The first spawn under a name creates its pool here; findPool only looks names up.
    Pool& pool = PoolService::of(e).pools[std::string(poolName)];
    pool.prune();
    // Also makes a new root if the earlier one has been destroyed.
    if (!pool.root) pool.root = Ref<GameObject>(e.createObject("Pool " + std::string(poolName)));
    Transform* under = parent ? parent : &pool.root->transform();
    for (Entry& en : pool.entries) {
        if (en.active || en.templatePath != templatePath) continue;
        GameObject* go = en.object.get();
        go->transform().setParent(under, true);
        go->transform().setPositionAndRotation(position, rotation);
        // Set before the calls below, so isSpawned already answers true while they run, and en is
        // not touched after them.
        en.active = true;
        go->setActive(true);
        go->broadcastMessage("OnSpawned");
        return go;
    }
    GameObject* go = e.instantiate(templatePath, position, rotation, under);
    if (!go) {
        Log::error("Pool '" + std::string(poolName) + "' cannot spawn '" + templatePath + "'.");
        return nullptr;
    }
    // Recorded only after a successful instantiate, and before OnSpawned, so the object already
    // counts as active during the message.
    pool.entries.push_back({Ref<GameObject>(go), templatePath, true});
    if (!go->activeSelf()) go->setActive(true);
    go->broadcastMessage("OnSpawned");
    return go;
}

bool Pools::despawn(std::string_view poolName, GameObject* go) {
    Pool* pool = findPool(poolName);
    if (!pool || !go) return false;
    for (Entry& en : pool->entries) {
        if (en.object.get() != go) continue;
        // A second despawn of the same object returns false with no message and no warning.
        if (!en.active) return false;
        go->broadcastMessage("OnDespawned");
        en.active = false;
        go->setActive(false);
        if (pool->root && go->transform().parent() != &pool->root->transform())
            go->transform().setParent(&pool->root->transform(), true);
        return true;
    }
    Log::warning("'" + go->name() + "' is not a spawned object of pool '" + std::string(poolName) + "'.");
    return false;
}

bool Pools::isSpawned(std::string_view poolName, const GameObject* go) {
    Pool* pool = findPool(poolName);
    if (!pool) return false;
    // No handle is empty after the prune, so a null go matches nothing and gives false.
    for (Entry& en : pool->entries)
        if (en.object.get() == go) return en.active;
    return false;
}

int Pools::activeCount(std::string_view poolName) {
    Pool* pool = findPool(poolName);
    if (!pool) return 0;
    return static_cast<int>(std::count_if(pool->entries.begin(), pool->entries.end(), [](auto& e) { return e.active; }));
}

int Pools::inactiveCount(std::string_view poolName) {
    Pool* pool = findPool(poolName);
    if (!pool) return 0;
    // With 5 live entries, 2 of them active, this gives 3.
    return static_cast<int>(pool->entries.size()) - activeCount(poolName);
}

// These are raw pointers with no liveness check; callers that keep them across frames should wrap
// them in Ref.
std::vector<GameObject*> Pools::activeObjects(std::string_view poolName) {
    std::vector<GameObject*> out;
    if (Pool* pool = findPool(poolName))
        for (Entry& en : pool->entries)
            if (en.active) out.push_back(en.object.get());
    return out;
}

void Pools::clear() {
    Engine* e = Engine::currentOrNull();
    if (!e) return;
    auto& pools = PoolService::of(*e).pools;
    // Spawned and despawned copies are both destroyed, then their root. The next spawn under any
    // name starts a new pool.
    for (auto& [name, pool] : pools) {
        for (Entry& en : pool.entries)
            if (en.object) e->destroy(en.object.get());
        if (pool.root) e->destroy(pool.root.get());
    }
    pools.clear();
}

}  // namespace gw

/*
 * Sets up small physics scenes, advances them and writes down the events they cause. The builders
 * return objects that are ready to simulate, with the mass deciding whether one gets a Rigidbody
 * or stays static. The stepping helper then drives the engine at its own fixed step, and the
 * listener turns callbacks into short text lines in a vector that the test owns.
 */
#pragma once
// Small scene builders shared by the physics tests.

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/physics/physics.h"

namespace gw::testing {

inline GameObject* box(Engine& e, const std::string& name, const Vec3& pos, const Vec3& size, float mass = 0.f) {
    GameObject* go = e.createObject(name);
    go->transform().setPosition(pos);
    go->addComponent<BoxCollider>()->size = size;
    if (mass > 0) go->addComponent<Rigidbody>()->mass = mass;
    return go;
}

// Balls are dynamic by default, unlike boxes; pass a mass of 0 for a static one.
inline GameObject* ball(Engine& e, const std::string& name, const Vec3& pos, float radius, float mass = 1.f) {
    GameObject* go = e.createObject(name);
    go->transform().setPosition(pos);
    go->addComponent<SphereCollider>()->radius = radius;
    if (mass > 0) go->addComponent<Rigidbody>()->mass = mass;
    return go;
}

// A flat terrain of n x n samples at height h (normalised) covering size.
inline Terrain* terrain(Engine& e, const Vec3& pos, const Vec3& size, int n, float h) {
    GameObject* go = e.createObject("Terrain");
    go->transform().setPosition(pos);
    auto data = std::make_shared<TerrainData>(n, n, n - 1, n - 1, 1, size);
    // Heights are fractions of size.y: 0.25 with a size of 20 gives ground 5 above the object.
    data->setHeights(0, 0, HeightBlock(n, n, h));
    Terrain* t = go->addComponent<Terrain>();
    t->setTerrainData(data);
    go->addComponent<TerrainCollider>();
    return t;
}

inline void run(Engine& e, float seconds) {
    const float dt = e.time().fixedDeltaTime;
    // Rounds to the nearest step count, so a quotient like 4.9999 gives 5 steps, not 4.
    const int steps = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < steps; ++i) e.step(dt);
}

// Records trigger and collision events as text lines.
struct EventLog : Behaviour {
    // Not owned. The vector must outlive this listener; while it is null, lines are dropped.
    std::vector<std::string>* out = nullptr;
    std::string id;
    bool stays = false;
    std::vector<Collision> collisions;
    void put(const std::string& s) {
        if (out) out->push_back(id + s);
    }
    void onTriggerEnter(Collider& o) override { put(".tenter:" + o.name() + ":" + o.tag()); }
    void onTriggerStay(Collider& o) override {
        if (stays) put(".tstay:" + o.name());
    }
    void onTriggerExit(Collider& o) override { put(".texit:" + o.name()); }
    void onCollisionEnter(const Collision& c) override {
        put(".center:" + c.collider->name());
        // Copied, so tests can study the contacts after the callback has returned.
        collisions.push_back(c);
    }
    void onCollisionStay(const Collision& c) override {
        if (stays) put(".cstay:" + c.collider->name());
    }
    void onCollisionExit(const Collision& c) override { put(".cexit:" + c.collider->name()); }
};

}  // namespace gw::testing

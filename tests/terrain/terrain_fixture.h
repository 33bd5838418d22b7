#pragma once
// A small flat terrain in a headless engine, and deformer objects over it.

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/terrain.h"
#include "platform/physics/terrain_data.h"
#include "terrain/deformer.h"

namespace terrain_test {

// 33 x 33 samples one world unit apart (32 x 10 x 32), 32 x 32 weight cells with 4 layers, base at
// world height 0, flat at normalised height 0.5 (world 5).
class TerrainFixture : public ::testing::Test {
protected:
    static constexpr float kFlat = 0.5f;

    void SetUp() override { gw::Log::setEcho(false); }
    void TearDown() override { gw::Log::setEcho(true); }

    gw::Terrain* makeTerrain(int W = 33, gw::Vec3 size = {32, 10, 32}, int A = 32, int layers = 4,
                             gw::Vec3 pos = gw::Vec3(0), float flat = kFlat) {
        gw::GameObject* go = engine.createObject("Terrain");
        go->transform().setPosition(pos);
        terrain = go->addComponent<gw::Terrain>();
        data = std::make_shared<gw::TerrainData>(W, W, A, A, layers, size);
        terrain->setTerrainData(data);
        data->setHeights(0, 0, gw::HeightBlock(W, W, flat));
        return terrain;
    }

    gw::GameObject* makeObject(const gw::Vec3& pos, const char* name = "deformer_sphere") {
        gw::GameObject* go = engine.createObject(name);
        go->transform().setPosition(pos);
        return go;
    }

    // A sphere deformer; the engine's step runs its start.
    Sodwork::Deformer* sphereDeformer(const gw::Vec3& pos, float radius, bool startNow = true) {
        gw::GameObject* go = makeObject(pos);
        go->addComponent<gw::SphereCollider>()->radius = radius;
        auto* d = go->addComponent<Sodwork::Deformer>();
        if (startNow) engine.step(0.02f);
        return d;
    }

    Sodwork::Deformer* boxDeformer(const gw::Vec3& pos, const gw::Vec3& size, bool startNow = true) {
        gw::GameObject* go = makeObject(pos);
        go->addComponent<gw::BoxCollider>()->size = size;
        auto* d = go->addComponent<Sodwork::Deformer>();
        if (startNow) engine.step(0.02f);
        return d;
    }

    float height(int x, int z) const { return data->normalizedHeight(x, z); }
    std::vector<float> allHeights() const {
        return data->getHeights(0, 0, data->heightmapWidth(), data->heightmapHeight()).values;
    }

    gw::Engine engine;
    gw::Terrain* terrain = nullptr;
    std::shared_ptr<gw::TerrainData> data;
};

}  // namespace terrain_test

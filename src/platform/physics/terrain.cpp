#include "platform/physics/terrain.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace gw {

namespace {
std::vector<Terrain*>& enabledTerrains() {
    static std::vector<Terrain*> list;
    return list;
}
}  // namespace

Terrain::~Terrain() {
    auto& l = enabledTerrains();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

TerrainData* Terrain::terrainData() { return sharedTerrainData().get(); }

const std::shared_ptr<TerrainData>& Terrain::sharedTerrainData() {
    if (!data_) {
        const int res = std::clamp(heightmapResolution, 2, 4097);
        const int ares = std::clamp(alphamapResolution, 1, 4096);
        data_ = std::make_shared<TerrainData>(res, res, ares, ares, std::clamp(alphamapLayers, 1, 32), size);
    }
    return data_;
}

void Terrain::setTerrainData(std::shared_ptr<TerrainData> data) {
    if (!data) {
        Log::warning("Terrain: setTerrainData(null) refused");
        return;
    }
    data_ = std::move(data);
}

Vec3 Terrain::getPosition() const { return transform().position(); }

float Terrain::sampleHeight(const Vec3& worldPos) {
    TerrainData& d = *terrainData();
    const Vec3 local = worldPos - getPosition();
    return d.getInterpolatedHeight(local.x / d.size().x, local.z / d.size().z);
}

Vec3 Terrain::sampleNormal(const Vec3& worldPos) {
    TerrainData& d = *terrainData();
    const Vec3 local = worldPos - getPosition();
    return d.getInterpolatedNormal(local.x / d.size().x, local.z / d.size().z);
}

void Terrain::onEnable() {
    auto& l = enabledTerrains();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    l.push_back(this);
}

void Terrain::onDisable() {
    auto& l = enabledTerrains();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

Terrain* Terrain::activeTerrain() {
    Engine* e = Engine::currentOrNull();
    const auto& l = enabledTerrains();
    for (auto it = l.rbegin(); it != l.rend(); ++it)
        if (&(*it)->gameObject().engine() == e && (*it)->isActiveAndEnabled()) return *it;
    return nullptr;
}

std::vector<Terrain*> Terrain::activeTerrains() {
    Engine* e = Engine::currentOrNull();
    std::vector<Terrain*> out;
    for (Terrain* t : enabledTerrains())
        if (&t->gameObject().engine() == e && t->isActiveAndEnabled()) out.push_back(t);
    return out;
}

void Terrain::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("heightmapResolution", heightmapResolution);
    v("alphamapResolution", alphamapResolution);
    v("alphamapLayers", alphamapLayers);
    v("size", size);
}

GW_REGISTER_COMPONENT(Terrain);

}  // namespace gw

#pragma once
// The heightmap terrain as a scene component. Its object's position is the terrain's near corner
// (lowest X and Z, base height); terrains are not rotated or scaled.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/physics/terrain_data.h"

namespace gw {

class Terrain : public Behaviour {
public:
    // Content fields, used when the terrain builds its own data (first call of terrainData()
    // without setTerrainData()).
    int heightmapResolution = 65;  // W = H samples
    int alphamapResolution = 64;   // A = B cells
    int alphamapLayers = 1;
    Vec3 size{100, 20, 100};
    // Optional files under the content folder that fill the data when the terrain builds it:
    // heights as raw little-endian unsigned 16-bit samples (W x W, rows along Z of samples along X,
    // 65535 = the full height), and weights as raw bytes (A x A cells, layers interleaved, 255 = 1).
    std::string heightmapFile;
    std::string alphamapFile;

    ~Terrain() override;

    TerrainData* terrainData();
    const std::shared_ptr<TerrainData>& sharedTerrainData();
    // Shares `data` (several terrains or tools may hold one); null is refused.
    void setTerrainData(std::shared_ptr<TerrainData> data);

    // World position of the terrain's near corner.
    Vec3 getPosition() const;
    // Terrain height at a world position in world units above the terrain's base, bilinear between
    // samples; positions outside the terrain read its nearest edge.
    float sampleHeight(const Vec3& worldPos);
    // World height of the surface (base + sampleHeight).
    float worldHeight(const Vec3& worldPos) { return getPosition().y + sampleHeight(worldPos); }
    Vec3 sampleNormal(const Vec3& worldPos);

    // The terrain most recently enabled in the current engine, or nullptr.
    static Terrain* activeTerrain();
    static std::vector<Terrain*> activeTerrains();

    void onEnable() override;
    void onDisable() override;
    void visit(FieldVisitor& v) override;

private:
    void loadFiles(TerrainData& d) const;
    std::shared_ptr<TerrainData> data_;
};

}  // namespace gw

#pragma once
// The padded window of the terrain that a deformer keeps round its collider: which heightmap samples
// and texture-weight cells it covers, how it is clamped at the terrain's borders, and the copies of the
// terrain's heights and layer weights that the deformer's operations edit and write back.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/physics/terrain_data.h"
#include "terrain/coord.h"

namespace gw {
class Collider;
class GameObject;
class Terrain;
}  // namespace gw

namespace Sodwork {

class Area {
public:
    Area() = default;
    // SetProperties, then SetAreaPositionFromGameObj.
    Area(gw::GameObject* deformerObject, gw::Terrain* terrain, int padding);

    // Collider = the object's first collider; terrain and its data; vertPadding = max(padding, 1).
    void SetProperties(gw::GameObject* deformerObject, gw::Terrain* terrain, int padding);
    // Computes the window round the collider and, unless it lies outside the terrain, re-reads it.
    void SetAreaPositionFromGameObj();
    // Clamps the window (world min, max) to the terrain and sets bases, maxima and sizes; false when the
    // window is outside (then only the two border flags change).
    bool SetBoundryObjects(const gw::Vec3& min, const gw::Vec3& max);
    void GetCurrentTerrainHeights();
    void InitVertices();
    void GetCurrentTerrainAlphamaps();
    void InitAlphaColumns();
    // Writes of the whole copies at the window's first sample / cell. Nothing is written before the
    // first read, while the window is outside the terrain, or for an empty window.
    void SetHeights();
    void SetHeightsDelayLOD();
    void SetAlphas();

    // Auxiliary operations.
    Vertex* CenterVertex();
    Grid<Column> Columns() const;
    bool IsVertexInBounds(int z, int x) const;
    float GetClosestModifiedVertexDistance(const Vertex& vertex, const std::vector<Vertex>& list) const;
    bool IsOutsideTerrainBounds(const gw::Vec3& nearP, const gw::Vec3& farP, const gw::Vec3& min, const gw::Vec3& max,
                                float edgeLength);
    bool IsOverlappingTerrainBounds(const gw::Vec3& nearP, const gw::Vec3& farP, const gw::Vec3& min,
                                    const gw::Vec3& max, float edgeLength);

    // True once the window has been read (the copies exist).
    bool HasCopies() const { return readCount_ > 0; }
    // The copies may be edited and written: read at least once and not outside now.
    bool Usable() const { return HasCopies() && !outsideTerrainBounds; }
    // Increases on every successful re-read.
    uint64_t ReadCount() const { return readCount_; }

    Grid<Column> columns;
    Grid<Vertex> vertices;
    Grid<Column> alphaColumns;
    gw::HeightBlock terrainHeights;  // [z][x], vertSizeZ x vertSizeX
    gw::AlphaBlock terrainAlphas;    // [z][x][layer], alphaColumnSizeZ x alphaColumnSizeX x L
    gw::Ref<gw::Terrain> terrain;
    std::shared_ptr<gw::TerrainData> terrainData;
    int vertSizeX = 0, vertSizeZ = 0;
    int alphaColumnSizeX = 0, alphaColumnSizeZ = 0;
    int columnSizeX = 0, columnSizeZ = 0;
    bool overlappingTerrainBounds = false;
    bool outsideTerrainBounds = false;
    int vertPadding = 1;
    int alphaPadding = 0;
    gw::Ref<gw::Collider> deformerCollider;
    Column colBase, colMax;
    Vertex vertBase, vertMax;
    Column alphaColumnBase, alphaColumnMax;

private:
    // Remembers the weights as last read or written, so that writing back an unchanged weight copy
    // (the dig does so every time) is skipped while the terrain's weights have not changed since.
    void syncAlphas();

    uint64_t readCount_ = 0;
    std::vector<float> syncedAlphas_;
    uint64_t syncedAlphaVersion_ = 0;
    int syncedAlphaX_ = 0, syncedAlphaZ_ = 0, syncedAlphaW_ = 0;
    bool alphasSynced_ = false;
};

}  // namespace Sodwork

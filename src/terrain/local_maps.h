#pragma once
// The two maps of the window points that lie inside the deformer's collider (heightmap samples with
// the shape's top and bottom, and texture-weight cells), and the box, sphere and mesh strategies that
// fill them. Map elements carry window indices, so a map stays valid while its window moves.

#include <cstdint>
#include <optional>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/physics/collider.h"
#include "terrain/area.h"
#include "terrain/coord.h"

namespace Sodwork {

class LocalHeightMap {
public:
    enum class ColliderFitType : int32_t { VertexFit = 0, ColumnFit = 1 };

    LocalHeightMap() = default;
    // Builds the heights strategy of the collider's kind (padding 0) and keeps its map; another kind of
    // collider leaves the map empty.
    LocalHeightMap(gw::Collider* collider, Area& area, ColliderFitType heightsFitType);

    // Widens the inside set by one ring round each inside sample, in row-major order. With averaging a
    // new member gets the 3 x 3 means of the offsets round the sample (members outside the grid count
    // as 0, the divisor stays 9); without, the sample's own offsets. The area is not used.
    static Grid<Vertex>& SetVertexNeighbors(Grid<Vertex>& map, Area* area, bool averageNeighborHeight);

    std::optional<Grid<Vertex>> localHeightmapVertices;
    gw::Ref<gw::Collider> deformerCollider;  // declared, not set
    Area* terrainArea = nullptr;             // declared, not set
};

class LocalAlphaMap {
public:
    enum class ColliderFitType : int32_t { VertexFit = 0, ColumnFit = 1 };

    LocalAlphaMap() = default;
    LocalAlphaMap(gw::Collider* collider, Area& area, ColliderFitType weightsFitType, int padding);

    std::optional<Grid<Column>> localAlphamapColumns;
    gw::Ref<gw::Collider> deformerCollider;  // declared, not set
    Area* terrainArea = nullptr;             // declared, not set
};

// ---- box ------------------------------------------------------------------------------------------------

class BoxStrategy {
public:
    BoxStrategy(gw::BoxCollider* collider, Area& area, int padding);

    // The point in the box's local space, less the box's centre, strictly within half the box's size;
    // the padding widens X and Z only.
    static bool PointInOABB(const gw::Vec3& worldPoint, const gw::BoxCollider& box, int padding);
    // Any of the cell's corners (standing on the terrain) inside the box.
    bool ColumnHasInboundsVertices(Column& cell);

    gw::Ref<gw::Collider> deformerCollider;
    Area* terrainArea = nullptr;
    gw::Ref<gw::Terrain> terrain;
    int alphaPadding = 0;

protected:
    gw::BoxCollider* box() const;
};

class BoxHeightmapStrategy : public BoxStrategy {
public:
    using BoxStrategy::BoxStrategy;
    Grid<Vertex> LocalHeightmap(LocalHeightMap::ColliderFitType fitType);
    Grid<Vertex> VertexFitLocalHeightmap();
    Grid<Vertex> ColumnFitLocalHeightmap();
    // Cells inside by their corners (ColumnFit) or centre, without the padding rectangle.
    Grid<Column> LocalAlphamap(LocalAlphaMap::ColliderFitType fitType);
};

class BoxAlphamapStrategy : public BoxStrategy {
public:
    using BoxStrategy::BoxStrategy;
    // Cells inside by their corners (ColumnFit) or centre, then, for a padding of 1 or more, the
    // rectangle spanned by the inside cells grown by the padding.
    Grid<Column> LocalAlphamap(LocalAlphaMap::ColliderFitType fitType);
};

// ---- sphere ---------------------------------------------------------------------------------------------

class SphereStrategy {
public:
    SphereStrategy(gw::SphereCollider* collider, Area& area, int padding);

    gw::Vec3 Collider2dWorldPos() const { return collider2dWorldPos_; }
    void SetCollider2dWorldPos(const gw::Vec3& p) { collider2dWorldPos_ = p; }

    gw::Ref<gw::Collider> deformerCollider;
    Area* terrainArea = nullptr;
    gw::Ref<gw::Terrain> terrain;
    int alphaPadding = 0;
    // Half the largest extent of the collider's world bounds.
    float colliderScaledRadius = 0;

private:
    gw::Vec3 collider2dWorldPos_{0};  // (x, 0, z) of the collider object's world position
};

class SphereHeightmapStrategy : public SphereStrategy {
public:
    using SphereStrategy::SphereStrategy;
    Grid<Vertex> LocalHeightmap(LocalHeightMap::ColliderFitType fitType);
    Grid<Vertex> VertexFitLocalHeightmap();
    Grid<Vertex> ColumnFitLocalHeightmap();
    // Inside when the sample's XZ distance from the centre is below the radius; offsets +-H(chord half).
    Vertex& SetHeightOffsetsForVertex(Vertex& vertex);
    float TerrainHeightOffsetOfSphere(float squaredRadius, const gw::Vec3& point) const;
};

class SphereAlphamapStrategy : public SphereStrategy {
public:
    using SphereStrategy::SphereStrategy;
    Grid<Column> LocalAlphamap(LocalAlphaMap::ColliderFitType fitType);
    bool ColumnHasInboundsVertices(Column& cell);
    // |C - (Q.x, 0, Q.z)|^2 < r^2 + 2 * padding.
    bool Vector3IsInbounds(const gw::Vec3& point) const;
};

// ---- mesh -----------------------------------------------------------------------------------------------

class MeshStrategy {
public:
    MeshStrategy(gw::MeshCollider* collider, Area& area, int padding);

    // One vertical ray against this collider alone from (x, startHeight, z) of the vertex; on a hit the
    // vertex is marked inside and the result is H(hit y) - colliderCenterTerrainHeight, else 0. The
    // debug flag is accepted for callers that draw the rays; the strategy draws nothing itself.
    float ScanHeight(Vertex& vertex, float rayStartHeight, const gw::Vec3& rayDirection, bool debug);
    bool VertexWithinDeformerBoundsXZ(const Vertex& vertex) const;

    gw::Ref<gw::Collider> deformerCollider;
    Area* terrainArea = nullptr;
    gw::Ref<gw::Terrain> terrain;
    gw::RaycastHit hit;
    float colliderTop = 0, colliderBottom = 0;
    int alphaPadding = 0;
    float colliderCenterTerrainHeight = 0;
    gw::Vec3 boundsMin{0}, boundsMax{0};
};

class MeshHeightmapStrategy : public MeshStrategy {
public:
    using MeshStrategy::MeshStrategy;
    Grid<Vertex> LocalHeightmap(LocalHeightMap::ColliderFitType fitType);
    Grid<Vertex> VertexFitLocalHeightmap();
    Grid<Vertex> ColumnFitLocalHeightmap();
};

class MeshAlphamapStrategy : public MeshStrategy {
public:
    using MeshStrategy::MeshStrategy;
    // The fit type is not used: a cell is inside when a downward ray at any of its corners hits the
    // mesh grown by padding x 0.1 in X and Z.
    Grid<Column> LocalAlphamap(LocalAlphaMap::ColliderFitType fitType);
};

}  // namespace Sodwork

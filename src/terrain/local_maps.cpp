/*
 * Decides which heightmap samples and weight cells of a terrain window fall inside a box, sphere
 * or mesh collider, and how far the shape reaches above and below its centre at each sample. The
 * two map constructors pick a strategy by the collider's exact type, run it once and keep the grid
 * it returns. A height strategy clones the window's samples, tests them and sets offsets as
 * fractions of the terrain's height; a column fit then widens the result through
 * SetVertexNeighbors. A weight strategy clones cells and sets their inside flag.
 */
#include "terrain/local_maps.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/engine/game_object.h"
#include "platform/physics/terrain.h"

namespace Sodwork {

namespace {

// H(w) of the shape measures: a world height as a normalised terrain height.
float H(const gw::Ref<gw::Terrain>& t, float w) { return Coord::WorldHeightToTerrainHeight(t.get(), w); }

// A vertical length (a half-height or a chord) as a normalised height offset: length / size.y, clamped
// to 0..1. For a terrain whose base lies at world height 0 this is H(length); for one at another
// height H would subtract the base from a length.
float lengthH(const gw::Ref<gw::Terrain>& t, float length) {
    gw::Terrain* terrain = t.get();
    if (!terrain) return 0.f;
    // With a size.y of 100 a length of 5 gives 0.05; H on a terrain based at 20 would give (5 -
    // 20) / 100, clamped to 0.
    return gridmath::worldHeightToTerrainHeight(length, 0.f, terrain->terrainData()->size().y);
}

// The box test with the world-to-local matrix taken once per map build.
bool pointInBox(const gw::Mat4& worldToLocal, const gw::BoxCollider& box, const gw::Vec3& p, int padding) {
    // The w of 1 lets the matrix apply its translation. The limits below are in the box's local
    // units, so the transform's scale acts on the padding too.
    const gw::Vec3 local = gw::Vec3(worldToLocal * gw::Vec4(p, 1.f)) - box.center;
    const float pad = static_cast<float>(padding);
    // All three tests are strict, so a point on a face is outside. With size.x 4 and padding 1 the
    // local x must stay below 3 in magnitude; Y gets no padding.
    return std::abs(local.x) < pad + box.size.x / 2.f && std::abs(local.y) < box.size.y / 2.f &&
           std::abs(local.z) < pad + box.size.z / 2.f;
}

// Clones of every window sample, in row-major order, stored at their window indices.
Grid<Vertex> cloneSamples(Area& area, gw::Terrain* t) {
    Grid<Vertex> map(area.vertices.rows(), area.vertices.cols());
    for (int i = 0; i < map.rows(); ++i)
        for (int j = 0; j < map.cols(); ++j) {
            const Vertex& v = area.vertices.at(i, j);
            // Each clone goes to the row and column the sample itself carries, not to the loop's i
            // and j. A sample whose window indices fall outside the grid is dropped, and a slot
            // that no sample claims keeps a default Vertex.
            if (map.contains(v.areaZ, v.areaX)) map.at(v.areaZ, v.areaX) = Vertex::CloneVertex(v, t);
        }
    return map;
}

template <class Kind>
bool isExactly(const gw::Collider* c) {
    // typeid looks at the object's dynamic type, so a class derived from Kind does not match. The
    // null test must come first, because typeid of a dereferenced null pointer throws. A match is
    // what makes the static_casts in the map constructors valid.
    return c && typeid(*c) == typeid(Kind);
}

}  // namespace

// ---- maps -----------------------------------------------------------------------------------------------

LocalHeightMap::LocalHeightMap(gw::Collider* collider, Area& area, ColliderFitType fit) {
    // A null collider fails all three tests and leaves the optional unset, as another kind does.
    // The strategy is a local object; only the grid it returns by value outlives it.
    if (isExactly<gw::BoxCollider>(collider)) {
        BoxHeightmapStrategy s(static_cast<gw::BoxCollider*>(collider), area, 0);
        localHeightmapVertices = s.LocalHeightmap(fit);
    } else if (isExactly<gw::SphereCollider>(collider)) {
        SphereHeightmapStrategy s(static_cast<gw::SphereCollider*>(collider), area, 0);
        localHeightmapVertices = s.LocalHeightmap(fit);
    } else if (isExactly<gw::MeshCollider>(collider)) {
        MeshHeightmapStrategy s(static_cast<gw::MeshCollider*>(collider), area, 0);
        localHeightmapVertices = s.LocalHeightmap(fit);
    }
}

Grid<Vertex>& LocalHeightMap::SetVertexNeighbors(Grid<Vertex>& map, Area*, bool average) {
    // The original members are listed before anything is marked. Growing while scanning would let
    // new members seed further ones, and the set would spread well beyond one ring.
    std::vector<std::pair<int, int>> inside;
    for (int i = 0; i < map.rows(); ++i)
        for (int j = 0; j < map.cols(); ++j)
            if (map.at(i, j).insideDeformerCollider) inside.emplace_back(i, j);

    for (const auto& [si, sj] : inside) {
        float useMax = map.at(si, sj).localHeightOffsetMax;
        float useMin = map.at(si, sj).localHeightOffsetMin;
        if (average) {
            // The sums read the map as it stands, so values given to new members by earlier
            // samples count in later means. A lone inside sample with offset 0.09 among zeros
            // gives its ring 0.09 / 9 = 0.01.
            float sumMax = 0, sumMin = 0;
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj)
                    if (map.contains(si + di, sj + dj)) {
                        sumMax += map.at(si + di, sj + dj).localHeightOffsetMax;
                        sumMin += map.at(si + di, sj + dj).localHeightOffsetMin;
                    }
            useMax = sumMax / 9.f;
            useMin = sumMin / 9.f;
        }
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj) {
                if (!map.contains(si + di, sj + dj)) continue;  // beyond the window's edge
                Vertex& m = map.at(si + di, sj + dj);
                // Members keep their own offsets, so where two rings overlap the sample that comes
                // first in row-major order decides the value.
                if (m.insideDeformerCollider) continue;
                m.insideDeformerCollider = true;
                m.localHeightOffsetMax = useMax;
                m.localHeightOffsetMin = useMin;
            }
    }
    return map;
}

LocalAlphaMap::LocalAlphaMap(gw::Collider* collider, Area& area, ColliderFitType fit, int padding) {
    if (isExactly<gw::BoxCollider>(collider)) {
        BoxAlphamapStrategy s(static_cast<gw::BoxCollider*>(collider), area, padding);
        localAlphamapColumns = s.LocalAlphamap(fit);
    } else if (isExactly<gw::SphereCollider>(collider)) {
        SphereAlphamapStrategy s(static_cast<gw::SphereCollider*>(collider), area, padding);
        localAlphamapColumns = s.LocalAlphamap(fit);
    } else if (isExactly<gw::MeshCollider>(collider)) {
        MeshAlphamapStrategy s(static_cast<gw::MeshCollider*>(collider), area, padding);
        localAlphamapColumns = s.LocalAlphamap(fit);
    }
}

// ---- box ------------------------------------------------------------------------------------------------

BoxStrategy::BoxStrategy(gw::BoxCollider* collider, Area& area, int padding)
    : deformerCollider(collider), terrainArea(&area), terrain(area.terrain), alphaPadding(padding) {}

gw::BoxCollider* BoxStrategy::box() const { return static_cast<gw::BoxCollider*>(deformerCollider.get()); }

bool BoxStrategy::PointInOABB(const gw::Vec3& p, const gw::BoxCollider& b, int padding) {
    return pointInBox(b.transform().worldToLocal(), b, p, padding);
}

bool BoxStrategy::ColumnHasInboundsVertices(Column& cell) {
    gw::BoxCollider* b = box();
    if (!b) return false;
    const gw::Mat4 inv = b->transform().worldToLocal();
    for (const Vertex& v : cell.GridVertices(true).items())
        if (pointInBox(inv, *b, v.WorldPos(), 0)) return true;
    return false;
}

Grid<Vertex> BoxHeightmapStrategy::LocalHeightmap(LocalHeightMap::ColliderFitType fit) {
    return fit == LocalHeightMap::ColliderFitType::ColumnFit ? ColumnFitLocalHeightmap() : VertexFitLocalHeightmap();
}

Grid<Vertex> BoxHeightmapStrategy::VertexFitLocalHeightmap() {
    Grid<Vertex> map = cloneSamples(*terrainArea, terrain.get());
    gw::BoxCollider* b = box();
    if (!b) return map;
    const gw::Mat4 inv = b->transform().worldToLocal();
    // Half the height of the world bounds, not of the box's own size, so a tilted box uses the
    // height of its enclosing upright box. With bounds 6 high on a terrain 120 high, each inside
    // sample gets +0.025 and -0.025.
    const float o = lengthH(terrain, b->bounds().size().y * 0.5f);
    for (Vertex& v : map.items()) {
        if (pointInBox(inv, *b, v.WorldPos(), alphaPadding)) {
            v.insideDeformerCollider = true;
            v.localHeightOffsetMax = o;
            v.localHeightOffsetMin = -o;
        } else {
            v.localHeightOffsetMax = 0;
            v.localHeightOffsetMin = 0;
        }
    }
    return map;
}

Grid<Vertex> BoxHeightmapStrategy::ColumnFitLocalHeightmap() {
    Grid<Vertex> map = VertexFitLocalHeightmap();
    // No averaging: all inside samples share one offset, so copying it carries the same top and
    // bottom out to the ring, where a mean would taper them.
    LocalHeightMap::SetVertexNeighbors(map, terrainArea, false);
    return map;
}

Grid<Column> BoxHeightmapStrategy::LocalAlphamap(LocalAlphaMap::ColliderFitType fit) {
    Area& area = *terrainArea;
    Grid<Column> map(area.alphaColumns.rows(), area.alphaColumns.cols());
    gw::BoxCollider* b = box();
    if (!b) return map;
    const gw::Mat4 inv = b->transform().worldToLocal();
    for (int i = 0; i < map.rows(); ++i)
        for (int j = 0; j < map.cols(); ++j) {
            Column c = Column::CloneColumn(area.alphaColumns.at(i, j), terrain.get());
            if (fit == LocalAlphaMap::ColliderFitType::ColumnFit)
                c.insideDeformerCollider = ColumnHasInboundsVertices(c);
            else
                c.insideDeformerCollider = pointInBox(inv, *b, c.WorldPos(), 0);
            map.at(i, j) = std::move(c);
        }
    return map;
}

Grid<Column> BoxAlphamapStrategy::LocalAlphamap(LocalAlphaMap::ColliderFitType fit) {
    Area& area = *terrainArea;
    const int R = area.alphaColumns.rows(), K = area.alphaColumns.cols();
    Grid<Column> map(R, K);
    gw::BoxCollider* b = box();
    // An empty grid must leave here too: R - 1 or K - 1 would be -1, and std::clamp requires its
    // lower bound not to exceed the upper one.
    if (!b || map.empty()) return map;
    const gw::Mat4 inv = b->transform().worldToLocal();
    int loI = R / 2, loJ = K / 2, hiI = R / 2, hiJ = K / 2;
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < K; ++j) {
            Column c = Column::CloneColumn(area.alphaColumns.at(i, j), terrain.get());
            if (fit == LocalAlphaMap::ColliderFitType::ColumnFit)
                c.insideDeformerCollider = ColumnHasInboundsVertices(c);
            else
                c.insideDeformerCollider = pointInBox(inv, *b, c.WorldPos(), 0);
            if (c.insideDeformerCollider) {
                if (i * j < loI * loJ) {
                    loI = i;
                    loJ = j;
                }
                if (i * j > hiI * hiJ) {
                    hiI = i;
                    hiJ = j;
                }
            }
            map.at(i, j) = std::move(c);
        }
    const int pad = alphaPadding;
    if (pad >= 1) {
        // The clamp keeps the grown rectangle on the grid: a low row of 1 with padding 3 gives -2
        // and is held at 0. Cells in the rectangle are marked whatever their own test said.
        const int r0 = std::clamp(loI - pad, 0, R - 1), r1 = std::clamp(hiI + pad, 0, R - 1);
        const int c0 = std::clamp(loJ - pad, 0, K - 1), c1 = std::clamp(hiJ + pad, 0, K - 1);
        for (int i = r0; i <= r1; ++i)
            for (int j = c0; j <= c1; ++j) map.at(i, j).insideDeformerCollider = true;
    }
    return map;
}

// ---- sphere ---------------------------------------------------------------------------------------------

SphereStrategy::SphereStrategy(gw::SphereCollider* collider, Area& area, int padding)
    : deformerCollider(collider), terrainArea(&area), terrain(area.terrain), alphaPadding(padding) {
    // With no collider the radius stays 0, and since the height test is a strict comparison with
    // its square, no sample counts as inside.
    if (!collider) return;
    const gw::Vec3 s = collider->bounds().size();
    colliderScaledRadius = std::max({s.x, s.y, s.z}) * 0.5f;
    const gw::Vec3 p = collider->transform().position();
    collider2dWorldPos_ = gw::Vec3(p.x, 0.f, p.z);
}

Grid<Vertex> SphereHeightmapStrategy::LocalHeightmap(LocalHeightMap::ColliderFitType fit) {
    return fit == LocalHeightMap::ColliderFitType::ColumnFit ? ColumnFitLocalHeightmap() : VertexFitLocalHeightmap();
}

Grid<Vertex> SphereHeightmapStrategy::VertexFitLocalHeightmap() {
    Grid<Vertex> map = cloneSamples(*terrainArea, terrain.get());
    for (Vertex& v : map.items()) SetHeightOffsetsForVertex(v);
    return map;
}

Grid<Vertex> SphereHeightmapStrategy::ColumnFitLocalHeightmap() {
    Grid<Vertex> map = VertexFitLocalHeightmap();
    // Averaged, because the sphere's offsets differ from sample to sample and shrink towards the
    // rim; the ring then takes a blend of its surroundings instead of repeating one sample's
    // height.
    LocalHeightMap::SetVertexNeighbors(map, terrainArea, true);
    return map;
}

Vertex& SphereHeightmapStrategy::SetHeightOffsetsForVertex(Vertex& v) {
    gw::Vec3 p = v.WorldPos();
    p.y = 0.f;
    const gw::Vec3 d = Collider2dWorldPos() - p;
    const float r2 = colliderScaledRadius * colliderScaledRadius;
    if (glm::dot(d, d) < r2) {
        v.insideDeformerCollider = true;
        // Must stay inside this branch: beyond the radius the abs in the helper would turn a
        // negative square into a non-zero offset.
        const float o = TerrainHeightOffsetOfSphere(r2, p);
        v.localHeightOffsetMax = o;
        v.localHeightOffsetMin = -o;
    } else {
        // Zero matters for the column fit, since the means in SetVertexNeighbors include samples
        // outside the radius.
        v.localHeightOffsetMax = 0;
        v.localHeightOffsetMin = 0;
    }
    return v;
}

float SphereHeightmapStrategy::TerrainHeightOffsetOfSphere(float r2, const gw::Vec3& p) const {
    const gw::Vec3 c = Collider2dWorldPos();
    const float dx = p.x - c.x, dz = p.z - c.z;
    // Half the vertical chord by Pythagoras: radius 5 and a point 3 off the centre give sqrt(25 -
    // 9) = 4, which is 0.02 on a terrain 200 high. The abs keeps rounding from handing sqrt a
    // negative value.
    return lengthH(terrain, std::sqrt(std::abs(r2 - dx * dx - dz * dz)));
}

Grid<Column> SphereAlphamapStrategy::LocalAlphamap(LocalAlphaMap::ColliderFitType fit) {
    Area& area = *terrainArea;
    Grid<Column> map(area.alphaColumns.rows(), area.alphaColumns.cols());
    for (int i = 0; i < map.rows(); ++i)
        for (int j = 0; j < map.cols(); ++j) {
            Column c = Column::CloneColumn(area.alphaColumns.at(i, j), terrain.get());
            if (fit == LocalAlphaMap::ColliderFitType::ColumnFit)
                c.insideDeformerCollider = ColumnHasInboundsVertices(c);
            else
                c.insideDeformerCollider = Vector3IsInbounds(c.WorldPos());
            map.at(i, j) = std::move(c);
        }
    return map;
}

bool SphereAlphamapStrategy::ColumnHasInboundsVertices(Column& cell) {
    for (const Vertex& v : cell.GridVertices(false).items())
        if (Vector3IsInbounds(v.WorldPos())) return true;
    return false;
}

bool SphereAlphamapStrategy::Vector3IsInbounds(const gw::Vec3& q) const {
    const gw::Vec3 d = Collider2dWorldPos() - gw::Vec3(q.x, 0.f, q.z);
    const float r2 = colliderScaledRadius * colliderScaledRadius;
    return glm::dot(d, d) < r2 + static_cast<float>(2 * alphaPadding);
}

// ---- mesh -----------------------------------------------------------------------------------------------

MeshStrategy::MeshStrategy(gw::MeshCollider* collider, Area& area, int padding)
    : deformerCollider(collider), terrainArea(&area), terrain(area.terrain), alphaPadding(padding) {
    if (!collider) return;
    const gw::Bounds b = collider->bounds();
    // The bounds are copied once, so the XZ test and the ray starts describe the collider as it
    // was when the strategy was built.
    boundsMin = b.min;
    boundsMax = b.max;
    // Rays start 0.1 beyond the bounds, so that they begin outside the shape and meet its surface
    // from there.
    colliderTop = b.max.y + 0.1f;
    colliderBottom = b.min.y - 0.1f;
    colliderCenterTerrainHeight = H(terrain, b.center().y);
}

bool MeshStrategy::VertexWithinDeformerBoundsXZ(const Vertex& v) const {
    const gw::Vec3 p = v.WorldPos();
    return boundsMin.x < p.x && p.x < boundsMax.x && boundsMin.z < p.z && p.z < boundsMax.z;
}

float MeshStrategy::ScanHeight(Vertex& v, float startHeight, const gw::Vec3& dir, bool) {
    gw::Collider* c = deformerCollider.get();
    if (!c || !VertexWithinDeformerBoundsXZ(v)) return 0.f;
    const gw::Vec3 p = v.WorldPos();
    // The reach is the square of the collider's height, as the shape's scans have always used.
    const float h = c->bounds().size().y;
    gw::RaycastHit result;
    if (!c->raycast(gw::Vec3(p.x, startHeight, p.z), dir, result, h * h)) return 0.f;
    hit = result;
    v.insideDeformerCollider = true;
    // Both terms are clamped fractions of the terrain's height: a hit at 0.30 with the centre at
    // 0.25 gives 0.05, and one from below at 0.22 gives -0.03.
    return H(terrain, hit.point.y) - colliderCenterTerrainHeight;
}

Grid<Vertex> MeshHeightmapStrategy::LocalHeightmap(LocalHeightMap::ColliderFitType fit) {
    return fit == LocalHeightMap::ColliderFitType::ColumnFit ? ColumnFitLocalHeightmap() : VertexFitLocalHeightmap();
}

Grid<Vertex> MeshHeightmapStrategy::VertexFitLocalHeightmap() {
    Grid<Vertex> map = cloneSamples(*terrainArea, terrain.get());
    for (Vertex& v : map.items()) {
        // The downward ray finds the top and the upward one the underside. Either hit marks the
        // sample inside; a miss leaves that side's offset at 0.
        v.localHeightOffsetMax = ScanHeight(v, colliderTop, -gw::axis::up, false);
        v.localHeightOffsetMin = ScanHeight(v, colliderBottom, gw::axis::up, false);
    }
    return map;
}

Grid<Vertex> MeshHeightmapStrategy::ColumnFitLocalHeightmap() {
    Grid<Vertex> map = VertexFitLocalHeightmap();
    LocalHeightMap::SetVertexNeighbors(map, terrainArea, true);
    return map;
}

Grid<Column> MeshAlphamapStrategy::LocalAlphamap(LocalAlphaMap::ColliderFitType) {
    Area& area = *terrainArea;
    Grid<Column> map(area.alphaColumns.rows(), area.alphaColumns.cols());
    gw::Collider* c = deformerCollider.get();
    if (!c) return map;
    // The live transform is scaled for the scans and put back at the end, so no path may leave the
    // function in between.
    gw::Transform& t = c->transform();
    const gw::Vec3 original = t.localScale();
    // Padding 5 adds 0.5 to the X and Z scale, so a scale of 1 becomes 1.5; the 0 in the middle
    // leaves the height alone.
    const gw::Vec3 grow = gw::Vec3(1, 0, 1) * (static_cast<float>(alphaPadding) * 0.1f);
    t.setLocalScale(original + grow);
    for (int i = 0; i < map.rows(); ++i)
        for (int j = 0; j < map.cols(); ++j) {
            Column col = Column::CloneColumn(area.alphaColumns.at(i, j), terrain.get());
            for (Vertex& v : col.GridVertices(false).items())
                if (ScanHeight(v, colliderTop, -gw::axis::up, false) != 0.f) {
                    col.insideDeformerCollider = true;
                    break;
                }
            map.at(i, j) = std::move(col);
        }
    // Put back the scale as it was, not by subtracting, so that repeated builds do not drift.
    t.setLocalScale(original);
    return map;
}

}  // namespace Sodwork

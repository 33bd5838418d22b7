/*
 * Converts between world positions and the terrain's height and weight grids, and builds the
 * points and cells that use these conversions. SetProperties comes first in every constructor that
 * takes a terrain, because the conversions depend on the terrain data and mapping resolution it
 * stores. Coord produces fractional coordinates; Vertex then rounds them to the nearest sample,
 * while Column rounds down to the cell that contains them. Position and size are read afresh
 * through Frame on each conversion, but a Column keeps its corner grid and world position once
 * they are computed.
 */
#include "terrain/coord.h"

#include <sstream>

#include "platform/physics/terrain.h"
#include "platform/physics/terrain_data.h"

namespace Sodwork {

TerrainFrame TerrainFrameOf(gw::Terrain* t) {
    TerrainFrame f;
    if (!t) return f;
    f.position = t->getPosition();
    // A terrain passed in must have its data, as the pointer is used without a test. Only a null
    // terrain yields the default frame.
    const gw::TerrainData* d = t->terrainData();
    f.size = d->size();
    f.heightmapWidth = d->heightmapWidth();
    f.heightmapHeight = d->heightmapHeight();
    f.alphamapWidth = d->alphamapWidth();
    f.alphamapHeight = d->alphamapHeight();
    f.alphamapLayers = d->alphamapLayers();
    return f;
}

// ---- Coord ---------------------------------------------------------------------------------------------

void Coord::SetProperties(gw::Terrain* t, GridType type) {
    terrain = gw::Ref<gw::Terrain>(t);
    terrainData = t ? t->sharedTerrainData() : nullptr;
    type_ = type;
    // Frame reads the two members stored above, so they must be set first. The resolution is kept
    // from this moment: if the grids are resized, or SetType changes the kind, it stays the same
    // until SetProperties runs again.
    const TerrainFrame f = Frame();
    mappingResolutionX = f.mappingResolutionX(type);
    mappingResolutionZ = f.mappingResolutionZ(type);
}

// Terrain and data are tested separately, because the data is shared and can still be held here
// when the terrain reference is empty. The position then stays at its default.
TerrainFrame Coord::Frame() const {
    TerrainFrame f;
    if (gw::Terrain* t = terrain.get()) f.position = t->getPosition();
    if (terrainData) {
        f.size = terrainData->size();
        f.heightmapWidth = terrainData->heightmapWidth();
        f.heightmapHeight = terrainData->heightmapHeight();
        f.alphamapWidth = terrainData->alphamapWidth();
        f.alphamapHeight = terrainData->alphamapHeight();
        f.alphamapLayers = terrainData->alphamapLayers();
    }
    return f;
}

float Coord::WorldXToTerrainX(float wx) const {
    const TerrainFrame f = Frame();
    return gridmath::worldToGrid(wx, f.position.x, f.size.x, mappingResolutionX);
}

float Coord::WorldZToTerrainZ(float wz) const {
    const TerrainFrame f = Frame();
    return gridmath::worldToGrid(wz, f.position.z, f.size.z, mappingResolutionZ);
}

float Coord::TerrainXToWorldX(float tx) const {
    const TerrainFrame f = Frame();
    return gridmath::gridToWorld(tx, f.position.x, f.size.x, mappingResolutionX);
}

float Coord::TerrainZToWorldZ(float tz) const {
    const TerrainFrame f = Frame();
    return gridmath::gridToWorld(tz, f.position.z, f.size.z, mappingResolutionZ);
}

float Coord::TerrainHeightToWorldHeight(float ty) const {
    const TerrainFrame f = Frame();
    return gridmath::terrainHeightToWorldHeight(ty, f.position.y, f.size.y);
}

// With a base of 10 and a size.y of 50, a world height of 35 gives 25 / 50 = 0.5, and a height of
// 5 is clamped to 0.
float Coord::WorldHeightToTerrainHeight(gw::Terrain* t, float wy) {
    if (!t) return 0.f;
    const gw::Vec3 size = t->terrainData()->size();
    return gridmath::worldHeightToTerrainHeight(wy, t->getPosition().y, size.y);
}

float Coord::WorldHeightToTerrainHeight(float wy) const {
    const TerrainFrame f = Frame();
    if (!terrainData) return 0.f;
    return gridmath::worldHeightToTerrainHeight(wy, f.position.y, f.size.y);
}

void Coord::SetWorldHeightToTerrainHeight(float wy) { y = WorldHeightToTerrainHeight(wy); }

// Leaves x and z as they were; the overrides in Vertex and Column call this first and then derive
// them from xf and zf.
void Coord::WorldPosToTerrainCoords(float wx, float wy, float wz) {
    xf = WorldXToTerrainX(wx);
    y = WorldHeightToTerrainHeight(wy);
    zf = WorldZToTerrainZ(wz);
}

// Built from the terrain-wide indices, x before z, so overlapping windows give the same point the
// same key: x = 3, z = 7 is "3-7". The grid kind is not part of it, so a sample and a weight cell
// with equal indices share a key.
std::string Coord::ToDictKey() const { return std::to_string(x) + "-" + std::to_string(z); }

std::string Coord::ToString() const {
    std::ostringstream s;
    s << "Z:" << areaZ << "X:" << areaX << " insidecol: " << (insideDeformerCollider ? "True" : "False")
      << " offsetmax: " << localHeightOffsetMax << " offsetmin: " << localHeightOffsetMin;
    return s.str();
}

// ---- Vertex --------------------------------------------------------------------------------------------

Vertex::Vertex(float wx, float wy, float wz, gw::Terrain* t, GridType type) {
    SetProperties(t, type);
    Vertex::WorldPosToTerrainCoords(wx, wy, wz);
}

// Integers in first and third place select this constructor and mean grid indices; floats there
// select the one above and mean a world position.
Vertex::Vertex(int tx, float ty, int tz, gw::Terrain* t, GridType type) {
    SetProperties(t, type);
    x = tx;
    z = tz;
    y = ty;
}

void Vertex::WorldPosToTerrainCoords(float wx, float wy, float wz) {
    Coord::WorldPosToTerrainCoords(wx, wy, wz);
    // Halves go to the even sample: 2.5 becomes 2 and 3.5 becomes 4.
    x = gridmath::roundToInt(xf);
    z = gridmath::roundToInt(zf);
}

// Computed anew on each call, unlike Column's version, so edits to x, y or z show at once.
gw::Vec3 Vertex::WorldPos() const {
    const TerrainFrame f = Frame();
    return {gridmath::gridToWorld(static_cast<float>(x), f.position.x, f.size.x, mappingResolutionX),
            gridmath::terrainHeightToWorldHeight(y.value_or(0.f), f.position.y, f.size.y),
            gridmath::gridToWorld(static_cast<float>(z), f.position.z, f.size.z, mappingResolutionZ)};
}

Vertex Vertex::CloneVertex(const Vertex& v, gw::Terrain* t) {
    Vertex c(v.x, 0.f, v.z, t, GridType::HeightMap);
    // Replaces the 0 given to the constructor, so that an unset height stays unset in the clone.
    c.y = v.y;
    c.areaX = v.areaX;
    c.areaZ = v.areaZ;
    c.insideDeformerCollider = v.insideDeformerCollider;
    return c;
}

// The indices are not clamped: sample (0, 0) yields cells at -1. The first index steps along X
// here, so at(0, 1) is the cell at x - 1, z.
Grid<Column> Vertex::Columns() const {
    gw::Terrain* t = terrain.get();
    Grid<Column> g(2, 2);
    g.at(0, 0) = Column(x - 1, z - 1, t, GridType::HeightMap);
    g.at(0, 1) = Column(x - 1, z, t, GridType::HeightMap);
    g.at(1, 0) = Column(x, z - 1, t, GridType::HeightMap);
    g.at(1, 1) = Column(x, z, t, GridType::HeightMap);
    return g;
}

// ---- Column --------------------------------------------------------------------------------------------

Column::Column(int tx, int tz, gw::Terrain* t, GridType type) {
    SetProperties(t, type);
    x = tx;
    z = tz;
    // GridVertices and WorldPos locate the cell through xf and zf, so they must match x and z.
    xf = static_cast<float>(tx);
    zf = static_cast<float>(tz);
}

Column::Column(float wx, float wy, float wz, gw::Terrain* t, GridType type) {
    SetProperties(t, type);
    Column::WorldPosToTerrainCoords(wx, wy, wz);
}

void Column::WorldPosToTerrainCoords(float wx, float wy, float wz) {
    Coord::WorldPosToTerrainCoords(wx, wy, wz);
    x = gridmath::floorToInt(xf);
    z = gridmath::floorToInt(zf);
}

// The first call decides whether the corners carry heights; without preloading their y is 0. The
// reference points into this column and lasts no longer than it does.
Grid<Vertex>& Column::GridVertices(bool preloadHeights) {
    if (gridVertices) return *gridVertices;
    gw::Terrain* t = terrain.get();
    const int fx = gridmath::floorToInt(xf), fz = gridmath::floorToInt(zf);
    Grid<Vertex> g(2, 2);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            Vertex v(fx + c, 0.f, fz + r, t, GridType::HeightMap);
            // Neighbouring cells agree on shared corners: the right corner of the cell with areaX
            // 2 gets 3, as does the left corner of the next, so Equals treats them as one vertex.
            v.areaX = areaX + c;
            v.areaZ = areaZ + r;
            // The data clamps the indices, so a corner past the last sample reads that sample.
            if (preloadHeights && terrainData) v.y = terrainData->normalizedHeight(fx + c, fz + r);
            g.at(r, c) = std::move(v);
        }
    }
    gridVertices = std::move(g);
    return *gridVertices;
}

// Also fills y when it is unset. Later changes to x, y, z or the terrain do not alter the kept
// result.
gw::Vec3 Column::WorldPos() {
    if (cache_worldPos) return *cache_worldPos;
    const TerrainFrame f = Frame();
    if (!y) {
        const int fx = gridmath::floorToInt(xf), fz = gridmath::floorToInt(zf);
        // The sampled height is above the terrain's base already: as a fraction of size.y it is the
        // sample's normalised height, whatever the base's world height.
        const float above = terrainData ? terrainData->getHeight(fx, fz) : 0.f;
        y = gridmath::worldHeightToTerrainHeight(above, 0.f, f.size.y);
    }
    const gw::Vec3 p(gridmath::gridToWorld(static_cast<float>(x), f.position.x, f.size.x, mappingResolutionX),
                     gridmath::terrainHeightToWorldHeight(*y, f.position.y, f.size.y),
                     gridmath::gridToWorld(static_cast<float>(z), f.position.z, f.size.z, mappingResolutionZ));
    // Moves from the cell's low corner to its centre: a size.x of 200 over 100 cells makes each 2
    // wide, so cell 3 of a terrain at x = 0 is centred on 7. The height is not shifted.
    const gw::Vec3 half(f.size.x / static_cast<float>(mappingResolutionX) * 0.5f, 0.f,
                        f.size.z / static_cast<float>(mappingResolutionZ) * 0.5f);
    cache_worldPos = p + half;
    return *cache_worldPos;
}

// The corner grid and world position are left empty, so the clone computes them from t. If y is
// unset, WorldPos takes the height from that terrain as well.
Column Column::CloneColumn(const Column& col, gw::Terrain* t) {
    Column c(col.x, col.z, t, col.Type());
    c.y = col.y;
    c.areaX = col.areaX;
    c.areaZ = col.areaZ;
    return c;
}

// ---- TerrainHelpers ------------------------------------------------------------------------------------

std::array<Vertex, 8> TerrainHelpers::TerrainBounds(gw::Terrain* t) {
    int W = 0, H = 0;
    if (t) {
        W = t->terrainData()->heightmapWidth();
        H = t->terrainData()->heightmapHeight();
    }
    const GridType k = GridType::HeightMap;
    // Corners come in pairs, y = 0 and then y = 1 at the same x and z. Without a terrain every
    // index is 0.
    return {Vertex(0, 0.f, 0, t, k), Vertex(0, 1.f, 0, t, k), Vertex(0, 0.f, H, t, k), Vertex(0, 1.f, H, t, k),
            Vertex(W, 0.f, H, t, k), Vertex(W, 1.f, H, t, k), Vertex(W, 0.f, 0, t, k), Vertex(W, 1.f, 0, t, k)};
}

// A size.x of 200 with 101 samples gives 200 / 100 = 2. Only X is measured, so a terrain of
// another length along Z can have a different spacing there.
float TerrainHelpers::HeightmapEdgeLength(gw::Terrain* t) {
    if (!t) return 0.f;
    Vertex a(0, 0.f, 0, t, GridType::HeightMap), b(1, 0.f, 0, t, GridType::HeightMap);
    return b.WorldPos().x - a.WorldPos().x;
}

float TerrainHelpers::AlphamapEdgeLength(gw::Terrain* t) {
    if (!t) return 0.f;
    // The AlphaMap kind divides by the full cell count, with no 1 taken off: 200 over 100 cells is
    // 2.
    Column a(0, 0, t, GridType::AlphaMap);
    return a.TerrainXToWorldX(1.f) - a.TerrainXToWorldX(0.f);
}

}  // namespace Sodwork

/*
 * Maps a collider's padded bounding box to a window on the terrain's height and weight grids, and
 * keeps editable copies of what lies under it. SetAreaPositionFromGameObj drives a re-read: the
 * window is computed first, then heights are read and turned into vertices, then weights are read
 * and turned into cells. Edits go into terrainHeights and terrainAlphas, and the Set calls write
 * those blocks back at the window's base. The vertices and cells are descriptions of the window,
 * so changing a vertex's y does not reach the terrain. The outside flag blocks writing while older
 * copies are still held.
 */
#include "terrain/area.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/physics/terrain.h"
#include "terrain/collider_access.h"

namespace Sodwork {

Area::Area(gw::GameObject* deformerObject, gw::Terrain* t, int padding) {
    SetProperties(deformerObject, t, padding);
    SetAreaPositionFromGameObj();
}

void Area::SetProperties(gw::GameObject* deformerObject, gw::Terrain* t, int padding) {
    // A missing object or terrain leaves empty references here, which SetAreaPositionFromGameObj
    // tests before it computes anything.
    deformerCollider = deformerObject ? FirstCollider(*deformerObject) : gw::Ref<gw::Collider>();
    terrain = gw::Ref<gw::Terrain>(t);
    terrainData = t ? t->sharedTerrainData() : nullptr;
    vertPadding = std::max(padding, 1);
}

// Each early return leaves the previous copies and readCount_ as they were, so ReadCount tells a
// caller whether the window was really read again.
void Area::SetAreaPositionFromGameObj() {
    gw::Vec3 bmin, bmax;
    if (!terrain || !terrainData || !ColliderWorldBounds(deformerCollider.get(), bmin, bmax)) return;
    gw::Vec3 mn, mx;
    // A negative padding would shrink the window inside the collider.
    gridmath::paddedBox(bmin, bmax, std::max(vertPadding, 0), mn, mx);
    if (!SetBoundryObjects(mn, mx)) return;
    // The read must come before InitVertices, because it can shrink vertSizeX and vertSizeZ and
    // supplies the heights that the vertices take. The same holds for the weights and
    // InitAlphaColumns.
    GetCurrentTerrainHeights();
    InitVertices();
    GetCurrentTerrainAlphamaps();
    InitAlphaColumns();
    ++readCount_;
}

bool Area::SetBoundryObjects(const gw::Vec3& min, const gw::Vec3& max) {
    gw::Terrain* t = terrain.get();
    const gridmath::Window w = gridmath::computeWindow(TerrainFrameOf(t), min, max);
    if (w.outside) {
        // Bases and sizes keep their old values here. Usable turns false through this flag, so the
        // old copies are not written at a place the collider has left.
        outsideTerrainBounds = true;
        overlappingTerrainBounds = false;
        return false;
    }
    outsideTerrainBounds = false;
    overlappingTerrainBounds = w.overlapping;

    colBase = Column(w.colBaseX, w.colBaseZ, t, GridType::HeightMap);
    colMax = Column(w.colMaxX, w.colMaxZ, t, GridType::HeightMap);
    columnSizeX = w.columnSizeX;
    columnSizeZ = w.columnSizeZ;
    vertBase = Vertex(w.vertBaseX, 0.f, w.vertBaseZ, t, GridType::HeightMap);
    vertMax = Vertex(w.vertMaxX, 0.f, w.vertMaxZ, t, GridType::HeightMap);
    vertSizeX = w.vertSizeX;
    vertSizeZ = w.vertSizeZ;
    alphaColumnBase = Column(w.alphaBaseX, w.alphaBaseZ, t, GridType::AlphaMap);
    alphaColumnMax = Column(w.alphaMaxX, w.alphaMaxZ, t, GridType::AlphaMap);
    alphaColumnSizeX = w.alphaSizeX;
    alphaColumnSizeZ = w.alphaSizeZ;
    return true;
}

// An empty window gets an empty block, which the height writers later recognise and skip.
void Area::GetCurrentTerrainHeights() {
    if (!terrainData || vertSizeX <= 0 || vertSizeZ <= 0) {
        terrainHeights = gw::HeightBlock();
        return;
    }
    terrainHeights = terrainData->getHeights(vertBase.x, vertBase.z, vertSizeX, vertSizeZ);
    // The clamping keeps the window on the grid; should a read still come back short, the window
    // shrinks to it so that no index runs past the copy.
    vertSizeX = terrainHeights.width;
    vertSizeZ = terrainHeights.height;
}

void Area::InitVertices() {
    vertices = Grid<Vertex>(vertSizeZ, vertSizeX);
    if (vertices.empty()) return;
    gw::Terrain* t = terrain.get();
    // One prototype carries the terrain references; the samples are copies of it.
    const Vertex proto(vertBase.x, 0.f, vertBase.z, t, GridType::HeightMap);
    // In a window 5 samples wide the centre is index 2; with 4 samples it is also 2, the upper of
    // the two middle ones. CenterVertex uses the same division and must stay in step.
    const int cx = vertSizeX / 2, cz = vertSizeZ / 2;
    for (int i = 0; i < vertSizeZ; ++i) {
        for (int j = 0; j < vertSizeX; ++j) {
            Vertex& v = vertices.at(i, j);
            v = proto;
            v.x = vertBase.x + j;
            v.z = vertBase.z + i;
            v.y = terrainHeights.at(i, j);
            v.areaX = j;
            v.areaZ = i;
            v.isCenter = (j == cx && i == cz);
            // Counts samples to the window's edge, not the terrain's: in a 5 x 5 window, i = 1 and
            // j = 3 give min(1, 3, 3, 1) = 1, and the edge samples give 0.
            v.distanceFromNearestBorder = std::min({i, j, vertSizeZ - 1 - i, vertSizeX - 1 - j});
        }
    }
}

// The empty case skips syncAlphas, which is harmless to SetAlphas because it returns on an empty
// block before looking at the record.
void Area::GetCurrentTerrainAlphamaps() {
    const int layers = terrainData ? terrainData->alphamapLayers() : 0;
    if (!terrainData || alphaColumnSizeX <= 0 || alphaColumnSizeZ <= 0) {
        terrainAlphas = gw::AlphaBlock(0, 0, layers);
        return;
    }
    terrainAlphas = terrainData->getAlphamaps(alphaColumnBase.x, alphaColumnBase.z, alphaColumnSizeX, alphaColumnSizeZ);
    alphaColumnSizeX = terrainAlphas.width;
    alphaColumnSizeZ = terrainAlphas.height;
    syncAlphas();
}

// Needs terrainData to be set. The version is taken together with the values, so that a later
// write to the weights shows up as a different number.
void Area::syncAlphas() {
    syncedAlphas_ = terrainAlphas.values;
    syncedAlphaVersion_ = terrainData->alphamapsVersion();
    syncedAlphaX_ = alphaColumnBase.x;
    syncedAlphaZ_ = alphaColumnBase.z;
    syncedAlphaW_ = terrainAlphas.width;
    alphasSynced_ = true;
}

void Area::InitAlphaColumns() {
    alphaColumns = Grid<Column>(alphaColumnSizeZ, alphaColumnSizeX);
    if (alphaColumns.empty()) return;
    const Column proto(alphaColumnBase.x, alphaColumnBase.z, terrain.get(), GridType::AlphaMap);
    for (int i = 0; i < alphaColumnSizeZ; ++i) {
        for (int j = 0; j < alphaColumnSizeX; ++j) {
            Column& c = alphaColumns.at(i, j);
            c = proto;
            c.x = alphaColumnBase.x + j;
            c.z = alphaColumnBase.z + i;
            // The prototype's xf and zf belong to the base cell. GridVertices finds its corners
            // from them, so each copy needs its own.
            c.xf = static_cast<float>(c.x);
            c.zf = static_cast<float>(c.z);
            c.areaX = j;
            c.areaZ = i;
        }
    }
}

// Writes the whole block, including samples nobody edited, so a change made to the terrain under
// the window since the last read is overwritten.
void Area::SetHeights() {
    if (!Usable() || !terrainData || terrainHeights.empty()) return;
    terrainData->setHeights(vertBase.x, vertBase.z, terrainHeights);
}

void Area::SetHeightsDelayLOD() {
    if (!Usable() || !terrainData || terrainHeights.empty()) return;
    terrainData->setHeightsDelayLOD(vertBase.x, vertBase.z, terrainHeights);
}

void Area::SetAlphas() {
    if (!Usable() || !terrainData || terrainAlphas.empty()) return;
    // The terrain already holds exactly this copy: nothing wrote its weights since this window read or
    // wrote them, and the copy is bit for bit what was read or written then.
    if (alphasSynced_ && syncedAlphaVersion_ == terrainData->alphamapsVersion() && syncedAlphaX_ == alphaColumnBase.x &&
        syncedAlphaZ_ == alphaColumnBase.z && syncedAlphaW_ == terrainAlphas.width &&
        syncedAlphas_.size() == terrainAlphas.values.size() &&
        std::memcmp(syncedAlphas_.data(), terrainAlphas.values.data(), syncedAlphas_.size() * sizeof(float)) == 0)
        return;
    // The record is renewed only after a successful write, so a failed one is tried again on the
    // next call.
    if (terrainData->setAlphamaps(alphaColumnBase.x, alphaColumnBase.z, terrainAlphas)) syncAlphas();
}

// The pointer goes into vertices and becomes invalid when InitVertices builds the grid anew.
Vertex* Area::CenterVertex() {
    if (vertices.empty()) return nullptr;
    Vertex& v = vertices.at(vertSizeZ / 2, vertSizeX / 2);
    v.isCenter = true;
    return &v;
}

// Builds a new grid from colBase on each call and leaves the columns member untouched. No heights
// are read here.
Grid<Column> Area::Columns() const {
    Grid<Column> g(columnSizeZ, columnSizeX);
    for (int i = 0; i < g.rows(); ++i) {
        for (int j = 0; j < g.cols(); ++j) {
            Column c(colBase.x + j, colBase.z + i, terrain.get(), GridType::HeightMap);
            c.areaX = j;
            c.areaZ = i;
            g.at(i, j) = std::move(c);
        }
    }
    return g;
}

// The last row and column are excluded, so z + 1 and x + 1 are valid indices too: a 5 x 5 window
// accepts 0 to 3.
bool Area::IsVertexInBounds(int z, int x) const { return z >= 0 && x >= 0 && z < vertSizeZ - 1 && x < vertSizeX - 1; }

// Measures in world space with height included. An empty list gives infinity.
float Area::GetClosestModifiedVertexDistance(const Vertex& vertex, const std::vector<Vertex>& list) const {
    float best = std::numeric_limits<float>::infinity();
    const gw::Vec3 p = vertex.WorldPos();
    for (const Vertex& v : list) best = std::min(best, glm::distance(p, v.WorldPos()));
    return best;
}

// A box that reaches less than e into the terrain counts as outside: with farP.x = 100 and e = 1,
// min.x = 99.5 is beyond 99. Height plays no part.
bool Area::IsOutsideTerrainBounds(const gw::Vec3& nearP, const gw::Vec3& farP, const gw::Vec3& min,
                                  const gw::Vec3& max, float e) {
    outsideTerrainBounds = min.x > farP.x - e || min.z > farP.z - e || max.x < nearP.x + e || max.z < nearP.z + e;
    return outsideTerrainBounds;
}

// Reads the outside flag, so IsOutsideTerrainBounds has to run first for the same box. A box that
// just touches the border does not overlap it.
bool Area::IsOverlappingTerrainBounds(const gw::Vec3& nearP, const gw::Vec3& farP, const gw::Vec3& min,
                                      const gw::Vec3& max, float) {
    if (outsideTerrainBounds) {
        overlappingTerrainBounds = false;
        return false;
    }
    overlappingTerrainBounds = min.x < nearP.x || min.z < nearP.z || max.x > farP.x || max.z > farP.z;
    return overlappingTerrainBounds;
}

}  // namespace Sodwork

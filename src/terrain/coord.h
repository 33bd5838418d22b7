#pragma once
// Grid points of the terrain's two grids: a heightmap sample (Vertex) and a heightmap or
// texture-weight cell (Column), with the conversions between world positions and grid coordinates.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "terrain/grid_math.h"

namespace gw {
class Terrain;
class TerrainData;
}  // namespace gw

namespace Sodwork {

// A 2D grid indexed [z, x], row-major: rows run along world Z, columns along X.
template <class T>
class Grid {
public:
    Grid() = default;
    Grid(int rows, int cols) : rows_(rows > 0 ? rows : 0), cols_(cols > 0 ? cols : 0) {
        data_.resize(static_cast<size_t>(rows_) * cols_);
    }
    int rows() const { return rows_; }  // along Z
    int cols() const { return cols_; }  // along X
    bool empty() const { return data_.empty(); }
    bool contains(int z, int x) const { return z >= 0 && x >= 0 && z < rows_ && x < cols_; }
    T& at(int z, int x) { return data_[static_cast<size_t>(z) * cols_ + x]; }
    const T& at(int z, int x) const { return data_[static_cast<size_t>(z) * cols_ + x]; }
    T& operator()(int z, int x) { return at(z, x); }
    const T& operator()(int z, int x) const { return at(z, x); }
    std::vector<T>& items() { return data_; }
    const std::vector<T>& items() const { return data_; }

private:
    int rows_ = 0, cols_ = 0;
    std::vector<T> data_;
};

class Column;

// The position, size and grids of a terrain as the conversions read them now (zeros without one).
TerrainFrame TerrainFrameOf(gw::Terrain* terrain);

class Coord {
public:
    Coord() = default;
    virtual ~Coord() = default;
    Coord(const Coord&) = default;
    Coord& operator=(const Coord&) = default;

    GridType Type() const { return type_; }
    void SetType(GridType t) { type_ = t; }

    // Stores the terrain, its data and the grid kind, and sets the mapping resolution:
    // HeightMap (W - 1, H - 1), AlphaMap (A, B).
    void SetProperties(gw::Terrain* terrain, GridType type);

    float WorldXToTerrainX(float wx) const;
    float WorldZToTerrainZ(float wz) const;
    float TerrainXToWorldX(float tx) const;
    float TerrainZToWorldZ(float tz) const;
    float TerrainHeightToWorldHeight(float ty) const;
    // (wy - base) / size.y clamped to 0..1; 0 without a terrain.
    static float WorldHeightToTerrainHeight(gw::Terrain* terrain, float wy);
    float WorldHeightToTerrainHeight(float wy) const;
    void SetWorldHeightToTerrainHeight(float wy);
    // xf, y, zf from a world position; the kinds then round xf, zf to x, z.
    virtual void WorldPosToTerrainCoords(float wx, float wy, float wz);

    std::string ToDictKey() const;
    virtual std::string ToString() const;

    // The terrain's position, size and grids as the conversions read them now.
    TerrainFrame Frame() const;

    bool insideDeformerCollider = false;
    float localHeightOffsetMax = 0;
    float localHeightOffsetMin = 0;
    bool isCenter = false;
    int distanceFromNearestBorder = 0;
    float xf = 0, zf = 0;
    std::optional<float> y;
    int x = 0, z = 0;
    int areaX = 0, areaZ = 0;
    gw::Ref<gw::Terrain> terrain;
    // Shared with the terrain, so a point never refers to freed data.
    std::shared_ptr<gw::TerrainData> terrainData;
    int mappingResolutionX = 0, mappingResolutionZ = 0;
    std::optional<gw::Vec3> cache_worldPos;

private:
    GridType type_ = GridType::HeightMap;
};

// A heightmap sample.
class Vertex : public Coord {
public:
    Vertex() = default;
    // From a world position: x, z are the nearest sample (halves to the even one).
    Vertex(float wx, float wy, float wz, gw::Terrain* terrain, GridType type);
    // From grid indices and a normalised height (xf, zf stay 0).
    Vertex(int tx, float ty, int tz, gw::Terrain* terrain, GridType type);

    void WorldPosToTerrainCoords(float wx, float wy, float wz) override;
    // World position of the sample; y must have a value (0 is taken when it has none).
    gw::Vec3 WorldPos() const;
    // Same x, y, z, window indices and inside flag; offsets, centre flag and border distance are not copied.
    static Vertex CloneVertex(const Vertex& vertex, gw::Terrain* terrain);
    // The four heightmap cells that share this sample.
    Grid<Column> Columns() const;

    bool Equals(const Vertex& other) const { return areaX == other.areaX && areaZ == other.areaZ; }
    bool operator==(const Vertex& other) const { return Equals(other); }
};

// A heightmap cell or a texture-weight cell.
class Column : public Coord {
public:
    Column() = default;
    Column(int tx, int tz, gw::Terrain* terrain, GridType type);
    // From a world position: x, z are xf, zf rounded down.
    Column(float wx, float wy, float wz, gw::Terrain* terrain, GridType type);

    void WorldPosToTerrainCoords(float wx, float wy, float wz) override;
    // The cell's 2 x 2 corner samples [z][x], built on the first call and kept (later calls return the
    // kept grid whatever their argument). With preloadHeights the corners carry the terrain's heights;
    // corner reads past the terrain's last sample read that last sample.
    Grid<Vertex>& GridVertices(bool preloadHeights);
    // World position of the cell centre, cached.
    gw::Vec3 WorldPos();
    // Same grid kind, x, z (xf, zf = x, z), y and window indices; not inside, nothing kept.
    static Column CloneColumn(const Column& column, gw::Terrain* terrain);

    bool Equals(const Column& other) const { return areaX == other.areaX && areaZ == other.areaZ; }
    bool operator==(const Column& other) const { return Equals(other); }

    std::optional<Grid<Vertex>> gridVertices;
};

class TerrainHelpers {
public:
    // HeightMap vertices (index x, normalised y, index z): (0,0,0), (0,1,0), (0,0,H), (0,1,H), (W,0,H),
    // (W,1,H), (W,0,0), (W,1,0).
    static std::array<Vertex, 8> TerrainBounds(gw::Terrain* terrain);
    // size.x / (W - 1), as the world distance of samples 0 and 1.
    static float HeightmapEdgeLength(gw::Terrain* terrain);
    // size.x / A, the same for the weight grid.
    static float AlphamapEdgeLength(gw::Terrain* terrain);
};

}  // namespace Sodwork

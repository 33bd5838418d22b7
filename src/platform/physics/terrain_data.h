#pragma once
// Heightmap terrain data: normalised heights on a W x H sample grid and texture-layer weights on an
// A x B cell grid with L layers. Pure data; the renderer and the terrain collider follow it through
// change listeners and version counters.
//
// Grids are indexed [z][x]: rows run along world Z, columns along X. A block read at (x, z) of
// width w (along X) and height h (along Z) holds h rows of w values. Heights are fractions 0..1 of
// size().y above the terrain's base; writes clamp them into that range.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/math.h"

namespace gw {

// A block of heights, rows along Z of `width` values along X.
struct HeightBlock {
    int width = 0;   // samples along X
    int height = 0;  // samples along Z
    std::vector<float> values;  // height * width, row-major [z][x]

    HeightBlock() = default;
    HeightBlock(int w, int h, float fill = 0.f);
    bool empty() const { return width <= 0 || height <= 0; }
    float& at(int z, int x) { return values[static_cast<size_t>(z) * width + x]; }
    float at(int z, int x) const { return values[static_cast<size_t>(z) * width + x]; }
};

// A block of layer weights, [z][x][layer].
struct AlphaBlock {
    int width = 0;   // cells along X
    int height = 0;  // cells along Z
    int layers = 0;
    std::vector<float> values;  // height * width * layers

    AlphaBlock() = default;
    AlphaBlock(int w, int h, int l, float fill = 0.f);
    bool empty() const { return width <= 0 || height <= 0 || layers <= 0; }
    float& at(int z, int x, int layer) { return values[(static_cast<size_t>(z) * width + x) * layers + layer]; }
    float at(int z, int x, int layer) const { return values[(static_cast<size_t>(z) * width + x) * layers + layer]; }
};

// What a write changed, in grid indices of the grid it names.
struct TerrainChange {
    enum class Kind { Heights, Alphamaps, Resized };
    Kind kind = Kind::Heights;
    int x = 0, z = 0, width = 0, height = 0;
    // A heights write whose level-of-detail update waits for applyDelayedHeightmapModification();
    // the collision shape already follows it, a renderer may wait.
    bool lodDelayed = false;
};

class TerrainData {
public:
    using Listener = std::function<void(const TerrainChange&)>;

    TerrainData();
    TerrainData(int heightmapWidth, int heightmapHeight, int alphamapWidth, int alphamapHeight, int alphamapLayers,
                const Vec3& size);
    TerrainData(const TerrainData&) = delete;
    TerrainData& operator=(const TerrainData&) = delete;

    // ---- shape
    // World size: x width, y height range, z length.
    Vec3 size() const { return size_; }
    void setSize(const Vec3& s);  // components below 1e-4 are refused with a log line
    int heightmapWidth() const { return hw_; }   // W, samples along X
    int heightmapHeight() const { return hh_; }  // H, samples along Z
    // Resets the heights to 0. Each side 2..4097; others refused with a log line.
    bool setHeightmapResolution(int width, int height);
    bool setHeightmapResolution(int n) { return setHeightmapResolution(n, n); }
    int alphamapWidth() const { return aw_; }    // A, cells along X
    int alphamapHeight() const { return ah_; }   // B, cells along Z
    int alphamapLayers() const { return al_; }   // L
    // Resets the weights to layer 0 = 1. Each side 1..4096, layers 1..32.
    bool setAlphamapResolution(int width, int height, int layers);
    // World distance between neighbouring samples along X and Z.
    Vec2 heightmapScale() const;

    // ---- heights
    // The part of the block inside the grid; a block partly outside is clamped (the result is then
    // smaller than asked) and one wholly outside gives an empty block, both with a log line.
    HeightBlock getHeights(int x, int z, int width, int height) const;
    // Writes the part of the block inside the grid (values clamped to 0..1, non-finite ones to 0) and
    // reports the changed region. Returns false when nothing was written.
    bool setHeights(int x, int z, const HeightBlock& block);
    // The same write; the report to listeners is marked lodDelayed, and the region is remembered
    // until applyDelayedHeightmapModification() reports it as one ordinary heights change.
    bool setHeightsDelayLOD(int x, int z, const HeightBlock& block);
    void applyDelayedHeightmapModification();
    bool hasDelayedHeightmapModification() const { return delayedW_ > 0; }
    // Height in world units above the base at a sample; indices are clamped into the grid.
    float getHeight(int x, int z) const;
    // Normalised 0..1 height at a sample (clamped indices).
    float normalizedHeight(int x, int z) const;
    // Bilinear height in world units above the base at fractional position (u, v) in 0..1 across
    // the terrain (u along X, v along Z); clamped to the edges.
    float getInterpolatedHeight(float u, float v) const;
    // Surface normal (world space, unit) at fractional position (u, v).
    Vec3 getInterpolatedNormal(float u, float v) const;
    // The whole height grid, row-major [z][x] with W values per row; stays at one address until the
    // resolution changes (the collision shape reads it in place).
    const float* heightsData() const { return heights_.data(); }
    // Lowest and highest normalised height.
    float minHeight() const;
    float maxHeight() const;

    // ---- texture-layer weights
    AlphaBlock getAlphamaps(int x, int z, int width, int height) const;
    // The block's layer count must equal alphamapLayers(); values clamped to 0..1.
    bool setAlphamaps(int x, int z, const AlphaBlock& block);
    float alphamap(int x, int z, int layer) const;  // clamped indices; 0 for a missing layer

    // ---- change reports
    int addChangeListener(Listener l);
    void removeChangeListener(int id);
    // Increase on every write of their grid (and on resolution changes).
    uint64_t heightsVersion() const { return heightsVersion_; }
    uint64_t alphamapsVersion() const { return alphaVersion_; }
    // Increases when the grids are reallocated (resolution change) or the size changes.
    uint64_t layoutVersion() const { return layoutVersion_; }

private:
    bool clip(const char* what, int gridW, int gridH, int& x, int& z, int& w, int& h, int& sx, int& sz) const;
    bool writeHeights(int x, int z, const HeightBlock& block, bool delayed);
    void notify(const TerrainChange& c);

    Vec3 size_{100, 20, 100};
    int hw_ = 0, hh_ = 0;
    int aw_ = 0, ah_ = 0, al_ = 0;
    std::vector<float> heights_;
    std::vector<float> alphas_;
    int delayedX_ = 0, delayedZ_ = 0, delayedW_ = 0, delayedH_ = 0;
    uint64_t heightsVersion_ = 0, alphaVersion_ = 0, layoutVersion_ = 0;
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<std::unique_ptr<Entry>> listeners_;
    int nextListener_ = 1;
    int notifying_ = 0;              // depth of notify() calls in progress
    int removedWhileNotifying_ = 0;  // entries marked with id 0, to drop when the calls end
};

}  // namespace gw

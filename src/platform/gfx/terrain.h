#pragma once
// Heightmap terrain drawn in chunks. Heights and splat weights live on the CPU; writing a region marks
// only the chunks (and the weight texels) it touches, which the renderer re-uploads before drawing.
//
// Samples are indexed [z * width + x]: x runs along world X, z along world Z, from `position`.
// Chunks hold unit-square vertices, so moving or resizing the terrain re-uploads nothing.

#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"

namespace gw::gfx {

struct Frustum;

struct TerrainLayer {
    std::shared_ptr<Texture> texture;  // null draws the tint alone
    glm::vec2 tileSize{15.0f, 15.0f};  // world size of one repeat
    glm::vec2 tileOffset{0.0f};
    Colour tint{1.0f};
};

class Terrain {
public:
    static constexpr int kChunkQuads = 32;  // quads per chunk side
    static constexpr int kMaxLayers = 4;

    // Height samples heightWidth x heightDepth (at least 2 x 2), weight samples weightWidth x
    // weightDepth (at least 1 x 1). Needs a current GL context. Null (logged) for bad sizes.
    static std::unique_ptr<Terrain> create(int heightWidth, int heightDepth, int weightWidth, int weightDepth);
    ~Terrain();
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    glm::vec3 position{0.0f};
    glm::vec3 size{100.0f, 30.0f, 100.0f};  // x extent, height of a sample of 1.0, z extent
    std::array<TerrainLayer, kMaxLayers> layers;
    int layer = 0;  // culling layer

    int heightWidth() const { return hw_; }
    int heightDepth() const { return hd_; }
    int weightWidth() const { return ww_; }
    int weightDepth() const { return wd_; }

    // Normalised heights 0..1. Direct writes through heights() need updateHeights() for the region.
    std::vector<float>& heights() { return heights_; }
    const std::vector<float>& heights() const { return heights_; }
    float height(int x, int z) const;
    // Copies w x d values (row by row) into the region and marks it. Out-of-range parts are clipped.
    void setHeights(int x, int z, int w, int d, const float* values);
    void updateHeights(int x, int z, int w, int d);

    // Weights of the four layers per sample; they are normalised when drawn.
    std::vector<glm::vec4>& weights() { return weights_; }
    const std::vector<glm::vec4>& weights() const { return weights_; }
    void setWeights(int x, int z, int w, int d, const glm::vec4* values);
    void updateWeights(int x, int z, int w, int d);

    // World height at a world position (bilinear), for placing things on the ground.
    float sampleHeight(float worldX, float worldZ) const;

    int chunksX() const { return cx_; }
    int chunksZ() const { return cz_; }
    int dirtyChunks() const;

    // For the renderer: uploads what was marked; returns the number of chunks uploaded.
    int sync();
    // Draws chunks inside the frustum and the distance; returns chunks drawn, adds triangles.
    int draw(const Frustum& frustum, const glm::vec3& eye, float maxDistance, long long& triangles) const;
    unsigned weightTexture() const { return weightTex_; }

private:
    struct Chunk {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int x0 = 0, z0 = 0, quadsX = 0, quadsZ = 0;
        glm::vec3 min{0.0f}, max{0.0f};
        bool dirty = true;
    };
    Terrain() = default;
    void uploadChunk(Chunk& c);
    glm::vec3 normalAt(int x, int z) const;
    bool clip(int& x, int& z, int& w, int& d, int width, int depth) const;

    int hw_ = 0, hd_ = 0, ww_ = 0, wd_ = 0, cx_ = 0, cz_ = 0;
    std::vector<float> heights_;
    std::vector<glm::vec4> weights_;
    std::vector<Chunk> chunks_;
    unsigned weightTex_ = 0;
    bool weightsDirty_ = true;
    glm::ivec4 weightRegion_{0};  // x, z, w, d of texels to re-upload
};

}  // namespace gw::gfx

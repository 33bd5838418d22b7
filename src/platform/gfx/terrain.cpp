/*
 * Keeps a height grid and a four-channel weight grid on the CPU and mirrors them into GL, heights
 * as one mesh per chunk and weights as one RGBA8 texture. Edits go through clipped regions that
 * flag chunks or widen a single pending weight rectangle; sync() turns those marks into uploads
 * and clears them. draw() uses the buffers and bounds that sync() left behind, so sync() has to
 * run after creation and after edits. Vertices span 0..1 along x and z, and position and size are
 * applied only when culling and sampling.
 */
#include "platform/gfx/terrain.h"

#include <algorithm>

#include <epoxy/gl.h>

#include "platform/engine/log.h"
#include "platform/gfx/camera.h"

namespace gw::gfx {

namespace {

struct TerrainVertex {
    glm::vec3 position;  // x, z in 0..1 of the terrain, y the normalised height
    glm::vec3 normal;    // in the same unit space; the shader rescales it
};

}  // namespace

std::unique_ptr<Terrain> Terrain::create(int heightWidth, int heightDepth, int weightWidth, int weightDepth) {
    if (heightWidth < 2 || heightDepth < 2 || weightWidth < 1 || weightDepth < 1 || heightWidth > 8193 ||
        heightDepth > 8193 || weightWidth > 8192 || weightDepth > 8192) {
        Log::error("gfx: bad terrain resolution");
        return nullptr;
    }
    std::unique_ptr<Terrain> t(new Terrain());
    t->hw_ = heightWidth;
    t->hd_ = heightDepth;
    t->ww_ = weightWidth;
    t->wd_ = weightDepth;
    t->heights_.assign(static_cast<size_t>(heightWidth) * heightDepth, 0.0f);
    t->weights_.assign(static_cast<size_t>(weightWidth) * weightDepth, glm::vec4(1, 0, 0, 0));
    // Rounds the quad count (samples minus one) up to whole chunks. 33 samples give (33 - 2) / 32
    // + 1 = 1 chunk, 34 samples give 2.
    t->cx_ = (heightWidth - 2) / kChunkQuads + 1;
    t->cz_ = (heightDepth - 2) / kChunkQuads + 1;
    for (int cz = 0; cz < t->cz_; ++cz)
        for (int cx = 0; cx < t->cx_; ++cx) {
            Chunk c;
            c.x0 = cx * kChunkQuads;
            c.z0 = cz * kChunkQuads;
            // The last chunk takes what is left: with 34 samples it starts at 32 and gets min(32,
            // 34 - 1 - 32) = 1 quad.
            c.quadsX = std::min(kChunkQuads, heightWidth - 1 - c.x0);
            c.quadsZ = std::min(kChunkQuads, heightDepth - 1 - c.z0);
            t->chunks_.push_back(c);
        }
    glGenTextures(1, &t->weightTex_);
    glBindTexture(GL_TEXTURE_2D, t->weightTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, weightWidth, weightDepth, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The texture has storage but no contents yet. weightsDirty_ starts true, so this full region
    // makes the first sync() upload the default weights.
    t->weightRegion_ = {0, 0, weightWidth, weightDepth};
    return t;
}

// Deleting needs a current GL context. Chunks that were not uploaded yet still have zero names and
// are skipped.
Terrain::~Terrain() {
    for (auto& c : chunks_) {
        if (c.vao) glDeleteVertexArrays(1, &c.vao);
        if (c.vbo) glDeleteBuffers(1, &c.vbo);
        if (c.ibo) glDeleteBuffers(1, &c.ibo);
    }
    if (weightTex_) glDeleteTextures(1, &weightTex_);
}

// Clamping repeats the edge samples outward, which lets normalAt() ask for x - 1 or x + 1 at the
// border.
float Terrain::height(int x, int z) const {
    x = std::clamp(x, 0, hw_ - 1);
    z = std::clamp(z, 0, hd_ - 1);
    return heights_[static_cast<size_t>(z) * hw_ + x];
}

// Cuts the region to the grid in place and returns false when nothing is left. The far ends are
// taken before x and z move, otherwise the width would still count the part cut at the low side: x
// = -2, w = 5 becomes x = 0, w = 3.
bool Terrain::clip(int& x, int& z, int& w, int& d, int width, int depth) const {
    const int x1 = std::min(x + w, width), z1 = std::min(z + d, depth);
    x = std::max(x, 0);
    z = std::max(z, 0);
    w = x1 - x;
    d = z1 - z;
    return w > 0 && d > 0;
}

void Terrain::setHeights(int x, int z, int w, int d, const float* values) {
    if (!values) return;
    // The caller's rows keep their full width, so values is indexed with the origin and width from
    // before clipping. With x = -2 clipped to 0, reading starts at entry 2 of a row.
    const int ox = x, oz = z, ow = w;
    if (!clip(x, z, w, d, hw_, hd_)) return;
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < w; ++i)
            heights_[static_cast<size_t>(z + j) * hw_ + x + i] =
                values[static_cast<size_t>(z + j - oz) * ow + (x + i - ox)];
    updateHeights(x, z, w, d);
}

void Terrain::updateHeights(int x, int z, int w, int d) {
    // A height changes the normals of its neighbours too, so the region grows by one sample.
    x -= 1;
    z -= 1;
    w += 2;
    d += 2;
    if (!clip(x, z, w, d, hw_, hd_)) return;
    // Neighbouring chunks both store the samples on their shared border, so the test is inclusive.
    // An edit of sample 32 grows to 31..33 and marks chunk 0 (0..32) and chunk 1 (32..64); marking
    // one alone would open a crack.
    for (auto& c : chunks_)
        if (x <= c.x0 + c.quadsX && x + w - 1 >= c.x0 && z <= c.z0 + c.quadsZ && z + d - 1 >= c.z0) c.dirty = true;
}

void Terrain::setWeights(int x, int z, int w, int d, const glm::vec4* values) {
    if (!values) return;
    const int ox = x, oz = z, ow = w;
    if (!clip(x, z, w, d, ww_, wd_)) return;
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < w; ++i)
            weights_[static_cast<size_t>(z + j) * ww_ + x + i] = values[static_cast<size_t>(z + j - oz) * ow + (x + i - ox)];
    updateWeights(x, z, w, d);
}

void Terrain::updateWeights(int x, int z, int w, int d) {
    if (!clip(x, z, w, d, ww_, wd_)) return;
    // With nothing pending, weightRegion_ is left over from the last upload and is replaced, not
    // joined.
    if (!weightsDirty_) {
        weightRegion_ = {x, z, w, d};
        weightsDirty_ = true;
        return;
    }
    // Later marks grow the region to the rectangle around both; its z and w hold width and depth.
    // {0, 0, 2, 2} joined with {10, 10, 2, 2} gives {0, 0, 12, 12}, so the texels between are
    // uploaded too.
    const int x0 = std::min(x, weightRegion_.x), z0 = std::min(z, weightRegion_.y);
    const int x1 = std::max(x + w, weightRegion_.x + weightRegion_.z);
    const int z1 = std::max(z + d, weightRegion_.y + weightRegion_.w);
    weightRegion_ = {x0, z0, x1 - x0, z1 - z0};
}

float Terrain::sampleHeight(float worldX, float worldZ) const {
    const float fx = std::clamp((worldX - position.x) / size.x, 0.0f, 1.0f) * (hw_ - 1);
    const float fz = std::clamp((worldZ - position.z) / size.z, 0.0f, 1.0f) * (hd_ - 1);
    // The cell stops one short of the last sample so that x + 1 exists. With 5 samples the far
    // edge has fx = 4, which gives x = 3 and tx = 1, exactly the last sample.
    const int x = std::min(static_cast<int>(fx), hw_ - 2), z = std::min(static_cast<int>(fz), hd_ - 2);
    const float tx = fx - x, tz = fz - z;
    const float h = glm::mix(glm::mix(height(x, z), height(x + 1, z), tx), glm::mix(height(x, z + 1), height(x + 1, z + 1), tx), tz);
    return position.y + h * size.y;
}

int Terrain::dirtyChunks() const {
    return static_cast<int>(std::count_if(chunks_.begin(), chunks_.end(), [](const Chunk& c) { return c.dirty; }));
}

// Central difference in unit space: the neighbours lie 2 / (hw_ - 1) apart, hence the factor. With
// 101 samples and neighbours at 0.50 and 0.52, dx = 0.02 * 100 * 0.5 = 1. The result is not unit
// length.
glm::vec3 Terrain::normalAt(int x, int z) const {
    const float dx = (height(x + 1, z) - height(x - 1, z)) * (hw_ - 1) * 0.5f;
    const float dz = (height(x, z + 1) - height(x, z - 1)) * (hd_ - 1) * 0.5f;
    return {-dx, 1.0f, -dz};
}

void Terrain::uploadChunk(Chunk& c) {
    const int vx = c.quadsX + 1, vz = c.quadsZ + 1;
    std::vector<TerrainVertex> verts;
    verts.reserve(static_cast<size_t>(vx) * vz);
    float lo = 1e30f, hi = -1e30f;
    for (int j = 0; j < vz; ++j)
        for (int i = 0; i < vx; ++i) {
            const int x = c.x0 + i, z = c.z0 + j;
            const float h = height(x, z);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
            verts.push_back({{static_cast<float>(x) / (hw_ - 1), h, static_cast<float>(z) / (hd_ - 1)}, normalAt(x, z)});
        }
    c.min = {static_cast<float>(c.x0) / (hw_ - 1), lo, static_cast<float>(c.z0) / (hd_ - 1)};
    c.max = {static_cast<float>(c.x0 + c.quadsX) / (hw_ - 1), hi, static_cast<float>(c.z0 + c.quadsZ) / (hd_ - 1)};
    const auto bytes = static_cast<GLsizeiptr>(verts.size() * sizeof(TerrainVertex));
    // Indices depend only on the quad counts fixed in create(), so they are built once. Later
    // uploads rewrite the vertices in place, which have the same byte size.
    if (!c.vao) {
        std::vector<std::uint32_t> idx;
        for (int j = 0; j < c.quadsZ; ++j)
            for (int i = 0; i < c.quadsX; ++i) {
                // In a full chunk vx is 33, so the first quad has a = 0, b = 33 and the triangles
                // 0, 33, 34 and 0, 34, 1.
                const auto a = static_cast<std::uint32_t>(j * vx + i), b = a + vx;
                // Clockwise seen from above (the engine's front-face convention).
                idx.insert(idx.end(), {a, b, b + 1, a, b + 1, a + 1});
            }
        glGenVertexArrays(1, &c.vao);
        glGenBuffers(1, &c.vbo);
        glGenBuffers(1, &c.ibo);
        glBindVertexArray(c.vao);
        glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
        glBufferData(GL_ARRAY_BUFFER, bytes, verts.data(), GL_DYNAMIC_DRAW);
        // Bound while the VAO is bound, so the VAO remembers the index buffer and draw() needs to
        // bind nothing else.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex), reinterpret_cast<void*>(sizeof(glm::vec3)));
        glBindVertexArray(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, verts.data());
    }
    c.dirty = false;
}

int Terrain::sync() {
    int uploaded = 0;
    for (auto& c : chunks_)
        if (c.dirty) {
            uploadChunk(c);
            ++uploaded;
        }
    if (weightsDirty_) {
        const auto [x, z, w, d] = std::array<int, 4>{weightRegion_.x, weightRegion_.y, weightRegion_.z, weightRegion_.w};
        std::vector<std::uint8_t> texels(static_cast<size_t>(w) * d * 4);
        for (int j = 0; j < d; ++j)
            for (int i = 0; i < w; ++i) {
                // Clamped first because a value outside 0..1 would not fit the byte below. Adding
                // 0.5 rounds to nearest: 0.5 becomes 128.
                const glm::vec4 v = glm::clamp(weights_[static_cast<size_t>(z + j) * ww_ + x + i], 0.0f, 1.0f);
                for (int k = 0; k < 4; ++k)
                    texels[(static_cast<size_t>(j) * w + i) * 4 + k] = static_cast<std::uint8_t>(v[k] * 255.0f + 0.5f);
            }
        glBindTexture(GL_TEXTURE_2D, weightTex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Rows go up in z order without a flip, so v = 0 of this texture is z = 0.
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, z, w, d, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        weightsDirty_ = false;
    }
    return uploaded;
}

int Terrain::draw(const Frustum& frustum, const glm::vec3& eye, float maxDistance, long long& triangles) const {
    int drawn = 0;
    for (const auto& c : chunks_) {
        const glm::vec3 mn = position + c.min * size, mx = position + c.max * size;
        // A negative size would swap the corners, so they are sorted before the tests.
        const glm::vec3 lo = glm::min(mn, mx), hi = glm::max(mn, mx);
        if (!frustum.intersectsBox(lo, hi)) continue;
        // Measures to the nearest point of the box, which is the eye itself when it is inside, so
        // the chunk underfoot passes.
        if (glm::length(glm::clamp(eye, lo, hi) - eye) > maxDistance) continue;
        glBindVertexArray(c.vao);
        glDrawElements(GL_TRIANGLES, c.quadsX * c.quadsZ * 6, GL_UNSIGNED_INT, nullptr);
        triangles += c.quadsX * c.quadsZ * 2;
        ++drawn;
    }
    return drawn;
}

}  // namespace gw::gfx

#pragma once
// Plain values shared by the whole back end.

#include <cstdint>

#include <glm/glm.hpp>

namespace gw::gfx {

using Colour = glm::vec4;  // linear RGBA, 0..1

// A rectangle: position of its minimum corner and its size.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

inline constexpr int kLayerCount = 32;
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

// What a frame cost. Counted by the renderer and the UI canvas, reset by Renderer::beginFrame().
struct FrameStats {
    int drawCalls = 0;
    long long triangles = 0;
    int itemsVisible = 0;  // draw items that passed mask, distance and frustum tests
    int itemsCulled = 0;
    int terrainChunksDrawn = 0;
    int terrainChunksUploaded = 0;
};

}  // namespace gw::gfx

#pragma once
// The renderer's plain data API. Each frame the caller fills a RenderScene (non-owning pointers to
// meshes, materials, terrains and batches that live elsewhere) and renders it with a list of cameras.

#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gfx/camera.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/terrain.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"

namespace gw::gfx {

struct Material {
    Colour colour{1.0f};
    std::shared_ptr<Texture> texture;  // null samples white
    glm::vec2 textureScale{1.0f};
    glm::vec2 textureOffset{0.0f};
    bool lit = true;
    bool transparent = false;  // alpha blended after the opaque pass, far to near
};

struct DrawItem {
    const Mesh* mesh = nullptr;
    glm::mat4 model{1.0f};
    const Material* material = nullptr;
    int layer = 0;  // 0..31
};

struct SunLight {
    glm::vec3 direction{0.3f, -1.0f, 0.5f};  // the way the light travels
    Colour colour{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
};

struct Fog {
    bool enabled = false;
    float start = 0.0f;
    float end = 300.0f;
    Colour colour{0.5f, 0.5f, 0.5f, 1.0f};
};

struct Sky {
    Colour top{0.25f, 0.45f, 0.80f, 1.0f};
    Colour horizon{0.70f, 0.80f, 0.90f, 1.0f};
    Colour bottom{0.35f, 0.33f, 0.30f, 1.0f};
};

struct Environment {
    SunLight sun;
    Colour ambient{0.35f, 0.37f, 0.42f, 1.0f};
    Fog fog;
    Sky sky;
};

struct Particle {
    glm::vec3 position{0.0f};
    float size = 1.0f;  // full width in world units
    Colour colour{1.0f};
    float rotation = 0.0f;  // radians, about the view axis
};

// Camera-facing billboards of one particle system.
struct ParticleBatch {
    std::vector<Particle> particles;
    const Texture* texture = nullptr;  // null draws soft round dots
    bool additive = false;
    int layer = 0;
};

// A camera-facing ribbon through points (a line renderer).
struct LineStrip {
    std::vector<glm::vec3> points;
    float startWidth = 0.1f, endWidth = 0.1f;
    Colour startColour{1.0f}, endColour{1.0f};
    const Texture* texture = nullptr;
    int layer = 0;
};

struct QuadVertex {
    glm::vec3 position{0.0f};
    glm::vec2 uv{0.0f};
    Colour colour{1.0f};
};

// World-space quads, four vertices each in order around the quad (skid marks).
struct QuadBatch {
    std::vector<QuadVertex> vertices;
    const Texture* texture = nullptr;
    int layer = 0;
};

struct RenderScene {
    Environment environment;
    std::vector<DrawItem> items;
    std::vector<Terrain*> terrains;  // synced (dirty chunks uploaded) once per render()
    std::vector<const QuadBatch*> quads;
    std::vector<const LineStrip*> lines;
    std::vector<const ParticleBatch*> particles;

    void clear() {
        items.clear();
        terrains.clear();
        quads.clear();
        lines.clear();
        particles.clear();
    }
};

class Renderer {
public:
    // Needs a current GL 3.3 context. Null (logged) if the shaders do not build.
    static std::unique_ptr<Renderer> create();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Starts a frame: resets the statistics.
    void beginFrame();
    // Renders the cameras in increasing depth (stable for equal depths). Cameras without a target
    // draw into the window's framebuffer of the given pixel size.
    void render(RenderScene& scene, std::span<const Camera> cameras, glm::ivec2 windowSize);

    const FrameStats& stats() const { return stats_; }
    FrameStats& stats() { return stats_; }

private:
    struct Impl;
    Renderer();
    std::unique_ptr<Impl> impl_;
    FrameStats stats_;
};

}  // namespace gw::gfx

/*
 * Turns the engine's scene into the renderer's own structures and draws it. collect() must run
 * before render(): it stamps a new generation, reads cameras, environment and components into
 * scene_, and marks every cache entry it uses with that generation. The caches keep GPU copies of
 * meshes, materials, terrains and render targets and refresh them when a version, size or source
 * object changes. scene_ and cameras_ hold plain pointers into those entries, so sweep() runs at
 * the end of collect() and drops only what has gone unused. render() then draws what the last
 * collect() left, with the UI on top.
 */
#include "platform/runtime/render_bridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <epoxy/gl.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"
#include "platform/physics/terrain.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/widget.h"
#include "platform/vehicles/skid_marks.h"

namespace gw {

namespace {

// Unused cache entries (objects switched off for a while) give their GPU memory back after this many
// frames; particle and line batches go at once since they are rebuilt every frame anyway.
constexpr std::uint64_t kKeepUnused = 300;

gfx::Colour toColour(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Fingerprint of what a dent leaves alone: indices and texture coordinates, in order. Positions
// and normals are left out on purpose, so gpuMesh() can tell a deformed mesh from a rebuilt one.
std::uint64_t hashLayout(const Mesh& m) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (std::uint32_t i : m.indices()) mix(i);
    for (const Vec2& uv : m.uv()) {
        // The bits of the floats are hashed, not their values; 0.0 and -0.0 count as different,
        // which costs no more than a full upload.
        std::uint32_t a, b;
        std::memcpy(&a, &uv.x, 4);
        std::memcpy(&b, &uv.y, 4);
        mix((std::uint64_t(a) << 32) | b);
    }
    return h;
}

// Gives null for a mesh without vertices or indices, and the caller then draws nothing for it.
std::shared_ptr<gfx::Mesh> upload(const Mesh& m) {
    gfx::MeshData d;
    d.positions = m.vertices();
    d.normals = m.normals();
    d.uvs = m.uv();
    d.indices = m.indices();
    if (d.positions.empty() || d.indices.empty()) return nullptr;
    return gfx::Mesh::create(d);
}

// Default looks of the four splat layers until terrain layers carry textures.
const gfx::Colour kLayerTints[gfx::Terrain::kMaxLayers] = {
    {0.42f, 0.52f, 0.28f, 1.0f},  // grass
    {0.50f, 0.40f, 0.28f, 1.0f},  // dirt
    {0.52f, 0.50f, 0.48f, 1.0f},  // rock
    {0.78f, 0.70f, 0.52f, 1.0f},  // sand
};

}  // namespace

// ---- cache entries ---------------------------------------------------------------------------------

struct RenderBridge::MeshEntry {
    // Weak, so the cache does not keep a mesh alive. The map is keyed by address, and comparing
    // this with the caller's mesh exposes a new mesh that reuses an old address.
    std::weak_ptr<const Mesh> source;
    std::uint64_t version = 0;
    std::shared_ptr<gfx::Mesh> gpu;
    // Generation of the last collect() that used the entry; sweep() measures its age from this.
    std::uint64_t seen = 0;
};

struct RenderBridge::OwnMeshEntry {
    // Compared with the current mesh but not followed, so it may outlive what it pointed to.
    const Mesh* source = nullptr;
    std::uint64_t version = 0;
    // hashLayout() of the uploaded mesh; while it stays equal, the vertices can be rewritten in
    // place.
    std::uint64_t layout = 0;
    std::shared_ptr<gfx::Mesh> gpu;
    std::uint64_t seen = 0;
};

struct RenderBridge::MaterialEntry {
    // Checked against the caller's material as for meshes, because this cache is keyed by address
    // too.
    std::weak_ptr<Material> source;
    std::uint64_t version = 0;
    gfx::Material material;
    std::uint64_t seen = 0;
};

struct RenderBridge::TerrainEntry {
    // Changes reported by the terrain data since the last collect(). It is an object of its own so
    // that the listener can hold it weakly and find nothing once the entry is gone or has been
    // rebuilt.
    struct Pending {
        std::vector<TerrainChange> changes;
    };
    std::weak_ptr<TerrainData> source;
    std::unique_ptr<gfx::Terrain> gpu;
    std::shared_ptr<Pending> pending = std::make_shared<Pending>();
    // Id from addChangeListener(). It must be handed back before the entry goes, or the terrain
    // data would keep a dead listener.
    int listener = 0;
    std::uint64_t seen = 0;
};

struct RenderBridge::ParticleEntry {
    // scene_ points at this batch. Entries are held by unique_ptr, so its address stays put while
    // the map grows.
    gfx::ParticleBatch batch;
    std::uint64_t seen = 0;
};

struct RenderBridge::LineEntry {
    gfx::LineStrip strip;
    std::uint64_t seen = 0;
};

struct RenderBridge::SkidEntry {
    gfx::QuadBatch batch;
    // Version of the marks the vertices were built from; unchanged marks keep their vertices.
    std::uint64_t version = 0;
    std::uint64_t seen = 0;
};

struct RenderBridge::TargetEntry {
    // Weak: when the scene drops its render texture, sweep() frees the GPU one without waiting out
    // the usual time.
    std::weak_ptr<RenderTexture> source;
    std::shared_ptr<gfx::RenderTexture> gpu;
    std::uint64_t seen = 0;
};

// ---- life --------------------------------------------------------------------------------------------

std::unique_ptr<RenderBridge> RenderBridge::create(const std::string& fontPath) {
    // Returns null when the renderer or the canvas cannot be made; the half-built bridge is then
    // destroyed, which its destructor allows for.
    std::unique_ptr<RenderBridge> b(new RenderBridge());
    b->renderer_ = gfx::Renderer::create();
    if (!b->renderer_) {
        Log::error("RenderBridge: no renderer.");
        return nullptr;
    }
    b->canvas_ = gfx::UiCanvas::create(fontPath);
    if (!b->canvas_) {
        Log::error("RenderBridge: no UI canvas.");
        return nullptr;
    }
    const std::uint8_t white[4] = {255, 255, 255, 255};
    b->white_ = gfx::Texture::fromRgba(1, 1, white, gfx::TextureFilter::Nearest);
    // UI layout measures text through this global hook, so its widths match the font the canvas
    // draws with. The lambda holds a plain pointer to the canvas, and the destructor must
    // therefore take the hook back.
    gfx::UiCanvas* canvas = b->canvas_.get();
    TextMetrics::measure = [canvas](std::string_view text, float size) {
        const glm::vec2 s = canvas->measureText(text, size);
        return Vec2(s.x, s.y);
    };
    return b;
}

RenderBridge::~RenderBridge() {
    // Without a canvas, create() failed before it set the hook, so there is nothing to restore.
    if (canvas_) TextMetrics::measure = &TextMetrics::approximate;
    // Terrain data may live longer than the bridge, so its listeners are taken off here.
    for (auto& [key, t] : terrains_)
        if (auto d = t->source.lock()) d->removeChangeListener(t->listener);
}

// The returned id is the handle for removeContributor(). The callback runs in each collect() after
// the scene's own objects and may add to the scene.
int RenderBridge::addContributor(Contributor c) {
    contributors_[nextContributor_] = std::move(c);
    return nextContributor_++;
}

void RenderBridge::removeContributor(int id) { contributors_.erase(id); }

// ---- resources -------------------------------------------------------------------------------------

std::shared_ptr<gfx::Texture> RenderBridge::texture(const std::string& file) {
    if (file.empty()) return nullptr;
    // A cached null counts as a hit, so a missing file is not looked for again.
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    std::shared_ptr<gfx::Texture> t;
    const auto path = ResourcePath::texture(file);
    if (!path.empty()) {
        // With an error code the check does not throw; a path that cannot be read counts as not
        // found.
        std::error_code ec;
        if (std::filesystem::exists(path, ec))
            t = gfx::Texture::fromPng(path.string());
        else
            Log::warning("RenderBridge: texture \"" + file + "\" not found under content/textures.");
    }
    textures_[file] = t;  // failures too: logged once
    // Also found by address, so UI commands that carry the texture object resolve in uiTexture().
    if (t) uiTextures_[t.get()] = t;
    return t;
}

// Keeps a weak reference only: the caller must hold the texture for as long as the UI shows it.
void RenderBridge::registerUiTexture(std::shared_ptr<gfx::Texture> texture) {
    if (texture) uiTextures_[texture.get()] = texture;
}

// Finds or makes the GPU target for a scene render texture. It is made anew when the size differs
// or another object has taken the id, so a pointer from an earlier call may no longer hold after a
// resize.
gfx::RenderTexture* RenderBridge::renderTexture(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return nullptr;
    auto& e = targets_[texture->id()];
    if (!e) e = std::make_unique<TargetEntry>();
    if (e->source.lock() != texture || !e->gpu || e->gpu->width() != texture->width() ||
        e->gpu->height() != texture->height()) {
        // The old target's address is about to become free, so an entry under it must not stay
        // behind.
        if (e->gpu) uiTextures_.erase(e->gpu.get());
        e->source = texture;
        e->gpu = gfx::RenderTexture::create(texture->width(), texture->height());
        if (!e->gpu) Log::error("RenderBridge: render texture \"" + texture->name() + "\" could not be made.");
    }
    e->seen = generation_;
    return e->gpu.get();
}

const gfx::Texture* RenderBridge::uiTexture(const UIDrawCommand& c) {
    if (c.textureObject) {
        // Registered textures are tried first by address, then the targets cameras draw into. An
        // entry whose texture has died falls through to the second search.
        auto it = uiTextures_.find(c.textureObject.get());
        if (it != uiTextures_.end())
            if (auto t = it->second.lock()) return t.get();
        // A scene-side render texture: the one its camera draws into.
        for (auto& [id, e] : targets_)
            if (e->source.lock().get() == c.textureObject.get()) return e->gpu.get();
        // One warning for the bridge's lifetime, since the same command would come back every
        // frame.
        if (!warnedUnknownUiTexture_) {
            warnedUnknownUiTexture_ = true;
            Log::warning("RenderBridge: a UI texture object is neither a render texture a camera draws into nor a "
                         "registered texture; it is not drawn.");
        }
        return nullptr;
    }
    if (c.texture.empty()) return nullptr;
    // A named render texture a camera draws into comes before an image file of the same name.
    if (auto named = gw::RenderTexture::find(c.texture))
        for (auto& [id, e] : targets_)
            if (e->source.lock() == named) return e->gpu.get();
    // The plain pointer stays good after the temporary is gone because textures_ holds the
    // texture.
    return texture(c.texture).get();
}

// Gives the GPU copy of a mesh, uploading it only when the mesh or its version changed. Shared
// meshes are cached by address, so all their users draw one copy; a filter's own mesh is cached by
// filter id, because it can deform apart from the others.
const gfx::Mesh* RenderBridge::gpuMesh(std::uint64_t filterId, const Mesh* mesh,
                                       const std::shared_ptr<const Mesh>& shared, bool own) {
    if (!own) {
        auto& e = meshes_[mesh];
        if (!e) e = std::make_unique<MeshEntry>();
        // A failed upload is remembered with its version as well, so it is tried again only after
        // the mesh changes.
        if (e->source.lock() != shared || e->version != mesh->version()) {
            e->source = shared;
            e->version = mesh->version();
            e->gpu = upload(*mesh);
        }
        e->seen = generation_;
        return e->gpu.get();
    }
    auto& e = ownMeshes_[filterId];
    if (!e) e = std::make_unique<OwnMeshEntry>();
    if (e->source != mesh || e->version != mesh->version()) {
        // Hashing walks the whole mesh, so it is done only once the version has moved.
        const std::uint64_t layout = hashLayout(*mesh);
        // Dents move vertices and keep the triangles: rewrite the vertex buffer in place.
        const bool inPlace = e->gpu && e->source == mesh && e->layout == layout &&
                             e->gpu->vertexCount() == mesh->vertexCount() &&
                             e->gpu->triangleCount() == mesh->triangleCount() &&
                             e->gpu->updateVertices(mesh->vertices(), mesh->normals());
        // updateVertices() is the last condition above and so runs only when source, layout and
        // both counts match. If it refuses, or a triangle was added or removed, the mesh is
        // uploaded afresh.
        if (!inPlace) e->gpu = upload(*mesh);
        e->source = mesh;
        e->version = mesh->version();
        e->layout = layout;
    }
    e->seen = generation_;
    return e->gpu.get();
}

// The material must not be null. The returned pointer refers to the cache entry and stays valid
// until sweep() drops it.
const gfx::Material* RenderBridge::gpuMaterial(const std::shared_ptr<Material>& m) {
    auto& e = materials_[m.get()];
    if (!e) e = std::make_unique<MaterialEntry>();
    if (e->source.lock() != m || e->version != m->version()) {
        e->source = m;
        e->version = m->version();
        gfx::Material& g = e->material;
        g.colour = toColour(m->color());
        g.texture = texture(m->mainTexture());
        g.textureOffset = m->mainTextureOffset();
        g.textureScale = m->mainTextureScale();
        g.lit = m->lit();
        g.transparent = m->transparent();
    }
    e->seen = generation_;
    return &e->material;
}

// ---- collect -----------------------------------------------------------------------------------------

void RenderBridge::collect(Engine& engine) {
    // Raised before anything is gathered, as every entry used below is stamped with it.
    ++generation_;
    scene_.clear();
    uiRoots_.clear();
    collectCameras(engine);
    collectEnvironment(engine);
    // One walk over the objects for the components without a registry of their own.
    for (GameObject* go : engine.allObjects()) {
        if (!go->activeInHierarchy()) continue;
        if (auto* r = go->getComponent<MeshRenderer>()) collectMesh(*r);
        if (auto* p = go->getComponent<ParticleSystem>()) collectParticles(*p);
        if (auto* l = go->getComponent<LineRenderer>()) collectLine(*l);
        if (auto* m = go->getComponent<SkidMarks>()) collectSkidMarks(*m);
        if (auto* u = go->getComponent<UIRoot>())
            if (u->enabled()) uiRoots_.push_back(u);
    }
    collectTerrains(engine);
    for (auto& [id, c] : contributors_)
        if (c) c(scene_);
    // Has to come last: run earlier, it would find this frame's particles, lines and skid marks
    // not yet stamped and drop them all.
    sweep();
}

void RenderBridge::collectCameras(Engine& engine) {
    cameras_.clear();
    for (Camera* c : Camera::allCameras()) {
        // The camera list spans all engines, so those of other engines are skipped.
        if (&c->gameObject().engine() != &engine) continue;
        gfx::Camera g;
        const Transform& t = c->transform();
        g.position = t.position();
        g.rotation = t.rotation();
        g.orthographic = c->orthographic;
        g.fieldOfView = c->fieldOfView;
        g.orthographicSize = c->orthographicSize;
        g.nearClip = c->nearClipPlane;
        g.farClip = c->farClipPlane;
        g.viewport = {c->rect.x, c->rect.y, c->rect.z, c->rect.w};
        // Copies as many distances as both sides have and turns negative ones into 0.
        for (int i = 0; i < gfx::kLayerCount && i < static_cast<int>(c->layerCullDistances.size()); ++i)
            g.layerCullDistances[i] = std::max(0.0f, c->layerCullDistances[i]);
        g.cullingMask = static_cast<std::uint32_t>(c->cullingMask);
        switch (c->clearFlags) {
            case CameraClearFlags::Skybox: g.clearFlags = gfx::ClearFlags::Sky; break;
            case CameraClearFlags::SolidColor: g.clearFlags = gfx::ClearFlags::SolidColour; break;
            case CameraClearFlags::Depth: g.clearFlags = gfx::ClearFlags::DepthOnly; break;
            case CameraClearFlags::Nothing: g.clearFlags = gfx::ClearFlags::Nothing; break;
        }
        g.background = toColour(c->backgroundColor);
        g.depth = c->depth;
        // A named target exists once the camera asks for it, so a camera meant for a texture never
        // draws over the window's view.
        if (auto target = c->targetTexture()) {
            g.target = renderTexture(target);
            // Without its target the camera is left out; with a null target it would draw to the
            // window.
            if (!g.target) continue;
            // A map camera looks down from high above: the scene's fog would cover it all.
            if (c->orthographic) g.fog = false;
        }
        cameras_.push_back(g);
    }
}

void RenderBridge::collectEnvironment(Engine& engine) {
    gfx::Environment& env = scene_.environment;
    // Reset each frame, so a sun that has gone leaves no light behind.
    env = gfx::Environment{};
    const RenderSettingsData& rs = RenderSettings::get();
    env.ambient = toColour(rs.ambientLight);
    env.fog.enabled = rs.fog;
    env.fog.colour = toColour(rs.fogColor);
    // Exponential fog hides 95 % where density * distance = 3, as exp(-3) is about 0.05: a density
    // of 0.01 ends at 300. Squared fog gets there at the root of 3, so the same density ends at
    // 173.2. The floor on the density avoids dividing by zero.
    switch (rs.fogMode) {
        case FogMode::Linear:
            env.fog.start = rs.fogStartDistance;
            env.fog.end = rs.fogEndDistance;
            break;
        // The back end fogs linearly: end where the exponential curve reaches 95 %.
        case FogMode::Exponential:
            env.fog.start = 0.0f;
            env.fog.end = 3.0f / std::max(rs.fogDensity, 1e-5f);
            break;
        case FogMode::ExponentialSquared:
            env.fog.start = 0.0f;
            env.fog.end = 1.732f / std::max(rs.fogDensity, 1e-5f);
            break;
    }
    env.sky.top = toColour(rs.skyTopColor);
    env.sky.horizon = toColour(rs.skyHorizonColor);
    env.sky.bottom = toColour(rs.skyBottomColor);
    // Finding the sun walks every object: look again only when objects came or went, the last one
    // stopped qualifying, or now and then (a light switched on or made directional).
    Light* sun = sun_.get();
    // hadSun_ tells a sun that vanished, which calls for a search at once, from a scene that had
    // none, which can wait for the other triggers.
    const bool lost = hadSun_ && !(sun && sun->isActiveAndEnabled() && sun->type == LightType::Directional);
    // A search at generation 100 is repeated at 130 at the latest, even if no object came or went.
    if (lost || !sunChecked_ || engine.objectCount() != sunObjectCount_ || generation_ >= sunCheckedAt_ + 30) {
        sun = nullptr;
        for (Light* l : Light::allLights())
            if (l->type == LightType::Directional && l->isActiveAndEnabled()) {
                // The first active directional light wins; any others are not used as the sun.
                sun = l;
                break;
            }
        sun_ = Ref<Light>(sun);
        hadSun_ = sun != nullptr;
        sunChecked_ = true;
        sunObjectCount_ = engine.objectCount();
        sunCheckedAt_ = generation_;
    }
    if (sun) {
        env.sun.direction = sun->transform().forward();
        env.sun.colour = toColour(sun->color);
        env.sun.intensity = sun->intensity;
    }
}

void RenderBridge::collectMesh(MeshRenderer& mr) {
    MeshRenderer* r = &mr;
    {
        if (!r->enabled()) return;
        const MeshFilter* f = r->getComponent<MeshFilter>();
        if (!f) return;
        const bool own = f->hasOwnMesh();
        // Null for a filter's own mesh, which gpuMesh() looks up by filter id instead.
        std::shared_ptr<const Mesh> shared = own ? nullptr : f->sharedMesh();
        const Mesh* mesh = f->drawnMesh();
        if (!mesh || mesh->vertexCount() == 0) return;
        const gfx::Mesh* gpu = gpuMesh(f->instanceId(), mesh, shared, own);
        if (!gpu) return;
        const auto& mats = r->sharedMaterials();
        // Only the first material is used, and an object without one is not drawn.
        if (mats.empty() || !mats[0]) return;
        gfx::DrawItem item;
        item.mesh = gpu;
        item.model = r->transform().localToWorld();
        item.material = gpuMaterial(mats[0]);
        item.layer = r->gameObject().layer();
        scene_.items.push_back(item);
    }
}

// Keeps a GPU terrain per terrain data and feeds it just the rectangles that changed. A rebuild
// happens for new data, a missing GPU terrain or a changed map size; otherwise the changes noted
// by the listener are copied over and uploaded.
void RenderBridge::collectTerrains(Engine& engine) {
    for (Terrain* t : Terrain::activeTerrains()) {
        if (&t->gameObject().engine() != &engine) continue;
        const std::shared_ptr<TerrainData>& data = t->sharedTerrainData();
        if (!data) continue;
        auto& e = terrains_[data.get()];
        if (!e) e = std::make_unique<TerrainEntry>();
        const int hw = data->heightmapWidth(), hh = data->heightmapHeight();
        const int aw = data->alphamapWidth(), ah = data->alphamapHeight(), al = data->alphamapLayers();
        auto& pending = e->pending->changes;
        bool rebuild = e->source.lock() != data || !e->gpu || e->gpu->heightWidth() != hw ||
                       e->gpu->heightDepth() != hh || e->gpu->weightWidth() != aw || e->gpu->weightDepth() != ah;
        for (const TerrainChange& c : pending)
            if (c.kind == TerrainChange::Kind::Resized) rebuild = true;
        if (rebuild) {
            // The old listener comes off before a new one is added, or one edit would be reported
            // twice. If the old data is gone, its listener went with it.
            if (auto old = e->source.lock()) old->removeChangeListener(e->listener);
            e->source = data;
            e->pending = std::make_shared<TerrainEntry::Pending>();
            // The terrain data stores this callback, so it must not keep the list alive or point
            // into an entry that sweep() may erase.
            std::weak_ptr<TerrainEntry::Pending> sink = e->pending;
            e->listener = data->addChangeListener([sink](const TerrainChange& c) {
                if (auto p = sink.lock()) p->changes.push_back(c);
            });
            e->gpu = gfx::Terrain::create(hw, hh, aw, ah);
            // Nothing is drawn this time; the missing GPU terrain asks for another rebuild at the
            // next collect().
            if (!e->gpu) continue;
            for (int i = 0; i < gfx::Terrain::kMaxLayers; ++i) e->gpu->layers[i].tint = kLayerTints[i];
            std::copy(data->heightsData(), data->heightsData() + static_cast<size_t>(hw) * hh,
                      e->gpu->heights().begin());
            e->gpu->updateHeights(0, 0, hw, hh);
            // A change covering the whole map makes the loop below fill all weights, so the
            // copying is written only once.
            e->pending->changes.push_back({TerrainChange::Kind::Alphamaps, 0, 0, aw, ah, false});
        }
        gfx::Terrain& g = *e->gpu;
        // Read through the entry again, because a rebuild has replaced the list that `pending`
        // refers to.
        for (const TerrainChange& c : e->pending->changes) {
            if (c.kind == TerrainChange::Kind::Heights) {
                // Clamps the rectangle to the map. With a width of 129, a change at x = 120 that
                // is 20 wide runs from 120 to 129, so 9 columns are copied; one wholly outside
                // ends up empty and is skipped.
                const int x0 = std::clamp(c.x, 0, hw), z0 = std::clamp(c.z, 0, hh);
                const int x1 = std::clamp(c.x + c.width, 0, hw), z1 = std::clamp(c.z + c.height, 0, hh);
                if (x1 <= x0 || z1 <= z0) continue;
                const float* src = data->heightsData();
                for (int z = z0; z < z1; ++z)
                    std::copy(src + static_cast<size_t>(z) * hw + x0, src + static_cast<size_t>(z) * hw + x1,
                              g.heights().begin() + static_cast<std::ptrdiff_t>(z) * hw + x0);
                g.updateHeights(x0, z0, x1 - x0, z1 - z0);
            } else if (c.kind == TerrainChange::Kind::Alphamaps) {
                const int x0 = std::clamp(c.x, 0, aw), z0 = std::clamp(c.z, 0, ah);
                const int x1 = std::clamp(c.x + c.width, 0, aw), z1 = std::clamp(c.z + c.height, 0, ah);
                if (x1 <= x0 || z1 <= z0) continue;
                const AlphaBlock block = data->getAlphamaps(x0, z0, x1 - x0, z1 - z0);
                for (int z = 0; z < block.height; ++z)
                    for (int x = 0; x < block.width; ++x) {
                        // Layers the data does not have keep a weight of 0, and those beyond the
                        // renderer's limit are ignored.
                        glm::vec4 w(0.0f);
                        for (int l = 0; l < std::min(al, gfx::Terrain::kMaxLayers); ++l) w[l] = block.at(z, x, l);
                        // x and z count from the block's corner, so the block's origin is added to
                        // reach the cell in the full map.
                        g.weights()[static_cast<size_t>(z0 + z) * aw + x0 + x] = w;
                    }
                g.updateWeights(x0, z0, block.width, block.height);
            }
        }
        // Cleared only after all were applied; otherwise the same rectangles would be uploaded
        // again next frame.
        e->pending->changes.clear();
        g.position = t->getPosition();
        g.size = data->size();
        g.layer = t->gameObject().layer();
        e->seen = generation_;
        scene_.terrains.push_back(&g);
    }
}

void RenderBridge::collectParticles(ParticleSystem& system) {
    ParticleSystem* ps = &system;
    {
        // Returning before the stamp below makes sweep() drop the batch in this same collect().
        if (!ps->enabled() || ps->particleCount() == 0) return;
        auto& e = particles_[ps->instanceId()];
        if (!e) e = std::make_unique<ParticleEntry>();
        gfx::ParticleBatch& b = e->batch;
        // The batch is refilled every frame; clearing keeps its memory for the next fill.
        b.particles.clear();
        b.particles.reserve(ps->particles().size());
        for (const Particle& p : ps->particles()) {
            gfx::Particle q;
            q.position = ps->worldPosition(p);
            q.size = p.size;
            q.colour = toColour(p.color);
            b.particles.push_back(q);
        }
        b.texture = texture(ps->texture).get();
        b.additive = ps->additive;
        b.layer = ps->gameObject().layer();
        e->seen = generation_;
        scene_.particles.push_back(&b);
    }
}

void RenderBridge::collectLine(LineRenderer& line) {
    LineRenderer* lr = &line;
    {
        // One point makes no segment, so at least two are needed.
        if (!lr->enabled() || lr->positionCount() < 2) return;
        auto& e = lines_[lr->instanceId()];
        if (!e) e = std::make_unique<LineEntry>();
        gfx::LineStrip& s = e->strip;
        s.points = lr->worldPositions();
        // Closes the loop by repeating the start: A, B, C becomes A, B, C, A.
        if (lr->loop && !s.points.empty()) s.points.push_back(s.points.front());
        s.startWidth = lr->startWidth;
        s.endWidth = lr->endWidth;
        s.startColour = toColour(lr->startColor);
        s.endColour = toColour(lr->endColor);
        // The strip is reused from frame to frame, so a texture from an earlier material has to be
        // cleared first.
        s.texture = nullptr;
        if (!lr->material.empty())
            if (auto m = Material::find(lr->material)) s.texture = texture(m->mainTexture()).get();
        s.layer = lr->gameObject().layer();
        e->seen = generation_;
        scene_.lines.push_back(&s);
    }
}

void RenderBridge::collectSkidMarks(SkidMarks& marks) {
    if (!marks.enabled() || marks.count() < 2) return;
    auto& e = skids_[marks.instanceId()];
    if (!e) e = std::make_unique<SkidEntry>();
    // Vertices are rebuilt only when the marks changed. Marks that were off for a frame lost their
    // entry in sweep() and are built anew.
    if (e->version != marks.version()) {
        e->version = marks.version();
        auto& v = e->batch.vertices;
        v.clear();
        // A strip from each point's predecessor to it, lifted off the ground against z-fighting.
        for (int i = 0; i < marks.count(); ++i) {
            const int j = marks.joinedTo(i);
            // A negative predecessor starts a new trail, so separate skids are not bridged. If
            // points 0 and 3 start trails and 1, 2 and 4 join 0, 1 and 3, five points give three
            // quads, or 12 vertices.
            if (j < 0) continue;
            const SkidMark& a = marks.at(j);
            const SkidMark& b = marks.at(i);
            const Vec3 pa = a.position + a.normal * 0.02f, pb = b.position + b.normal * 0.02f;
            // Half the width to each side of the centre line: a mark 0.2 wide reaches 0.1 both
            // ways.
            const Vec3 ha = a.side * (a.width * 0.5f), hb = b.side * (b.width * 0.5f);
            gfx::Colour ca = toColour(marks.color), cb = ca;
            ca.a *= std::clamp(a.intensity, 0.0f, 1.0f);
            cb.a *= std::clamp(b.intensity, 0.0f, 1.0f);
            // Four corners in order around the quad: along one edge from a to b, then back along
            // the other. Another order would cross the quad over itself. Each end has its own
            // alpha, so the strip fades between two intensities.
            v.push_back({pa - ha, {0, 0}, ca});
            v.push_back({pb - hb, {0, 1}, cb});
            v.push_back({pb + hb, {1, 1}, cb});
            v.push_back({pa + ha, {1, 0}, ca});
        }
    }
    e->batch.layer = marks.gameObject().layer();
    e->seen = generation_;
    if (!e->batch.vertices.empty()) scene_.quads.push_back(&e->batch);
}

void RenderBridge::sweep() {
    // An entry not stamped in this collect() is not in scene_, so erasing it leaves no dangling
    // pointer there.
    std::erase_if(particles_, [&](auto& kv) { return kv.second->seen != generation_; });
    std::erase_if(lines_, [&](auto& kv) { return kv.second->seen != generation_; });
    std::erase_if(skids_, [&](auto& kv) { return kv.second->seen != generation_; });
    // The long-lived caches are looked over now and then, not every frame.
    if (generation_ % 60 != 0) return;
    // An entry last used at generation 100 survives the pass at 360 and goes at 420, the first
    // multiple of 60 after 400.
    auto stale = [this](std::uint64_t seen, std::uint64_t keep) { return seen + keep < generation_; };
    std::erase_if(meshes_, [&](auto& kv) { return stale(kv.second->seen, kKeepUnused); });
    std::erase_if(ownMeshes_, [&](auto& kv) { return stale(kv.second->seen, kKeepUnused); });
    std::erase_if(materials_, [&](auto& kv) { return stale(kv.second->seen, kKeepUnused); });
    std::erase_if(targets_, [&](auto& kv) {
        if (!stale(kv.second->seen, kKeepUnused) && !kv.second->source.expired()) return false;
        if (kv.second->gpu) uiTextures_.erase(kv.second->gpu.get());
        return true;
    });
    std::erase_if(terrains_, [&](auto& kv) {
        if (!stale(kv.second->seen, kKeepUnused)) return false;
        // The data can still be alive when its terrain is no longer shown, so the listener must
        // come off with the entry.
        if (auto d = kv.second->source.lock()) d->removeChangeListener(kv.second->listener);
        return true;
    });
    // These are weak references keyed by address; dead ones go so the map does not keep growing.
    std::erase_if(uiTextures_, [](auto& kv) { return kv.second.expired(); });
}

// ---- render --------------------------------------------------------------------------------------------

void RenderBridge::render(glm::ivec2 fb) {
    // A minimised window may report a size of 0, so each side is raised to at least 1.
    fb = glm::max(fb, glm::ivec2(1));
    renderer_->beginFrame();
    if (cameras_.empty()) {
        // With no camera nothing else clears the window, and the UI would be drawn over the
        // previous frame. Framebuffer 0 is bound explicitly in case another one is still bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, fb.x, fb.y);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        renderer_->render(scene_, cameras_, fb);
    }
    // Drawn after the cameras so the UI lies over the scene.
    drawUi(fb);
}

}  // namespace gw

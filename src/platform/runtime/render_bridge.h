#pragma once
// The bridge from the scene-side render components to the GL back end. Each frame collect() walks the
// engine's objects into the renderer's plain data (cameras, draw items, terrains, particles, lines,
// and what contributors add), and render() draws it with the UI on top.
//
// What is drawn:
//   - every enabled gw::Camera on an active object (none: the frame is cleared to black);
//   - every enabled MeshRenderer whose object has a MeshFilter with a mesh (first material: "_Color",
//     "_MainTex" with its offset and scale, lit, transparent); GPU meshes are cached per mesh and
//     re-uploaded when the mesh's version changes (dents rewrite only the vertices);
//   - the first enabled directional Light as the sun (none: the back end's default sun);
//   - RenderSettings: fog (linear; exponential modes approximated), ambient light, sky colours;
//   - every enabled physics Terrain, re-uploading only the regions its TerrainData reports written;
//   - ParticleSystem particles as billboards, LineRenderer points as ribbons, and the vehicle
//     package's SkidMarks as ground quads (rebuilt when their version changes);
//   - the UI of every active UIRoot, through gfx::UiCanvas (the text-measure hook is installed).
//
// Needs a current GL context for create(), collect() and render().

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/object.h"
#include "platform/gfx/renderer.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/ui_canvas.h"

namespace gw {

class Engine;
class Light;
class LineRenderer;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class Material;
class RenderTexture;
class SkidMarks;
class TerrainData;
class UIRoot;
struct UIDrawCommand;

class RenderBridge {
public:
    // Null (logged) when the renderer or the UI canvas cannot be made.
    static std::unique_ptr<RenderBridge> create(const std::string& fontPath = gfx::kDefaultFontPath);
    ~RenderBridge();
    RenderBridge(const RenderBridge&) = delete;
    RenderBridge& operator=(const RenderBridge&) = delete;

    // Walks the engine's scene into this frame's render data. Call after Engine::step().
    void collect(Engine& engine);
    // Draws the collected cameras into the window's framebuffer of this pixel size, then the UI of the
    // roots collected. Call it in the same frame as collect() (no engine step in between).
    void render(glm::ivec2 framebufferSize);
    // Both in one call.
    void renderFrame(Engine& engine, glm::ivec2 framebufferSize) {
        collect(engine);
        render(framebufferSize);
    }

    // What the last render() cost (draw calls, triangles, culled items, terrain chunks uploaded).
    const gfx::FrameStats& stats() const { return renderer_->stats(); }
    gfx::Renderer& renderer() { return *renderer_; }
    gfx::UiCanvas& canvas() { return *canvas_; }
    // The data of the last collect(), for inspection.
    const gfx::RenderScene& scene() const { return scene_; }
    const std::vector<gfx::Camera>& cameras() const { return cameras_; }

    // The GL texture behind a scene-side render texture, made (or remade after a size change) on
    // first use. UI textures whose textureObject holds that gw::RenderTexture show it.
    gfx::RenderTexture* renderTexture(const std::shared_ptr<RenderTexture>& texture);
    // A PNG under content/textures by file name, cached; null (logged once) when missing.
    std::shared_ptr<gfx::Texture> texture(const std::string& file);
    // Lets UITexture::textureObject hold this GL texture (set by code, e.g. a generated map image).
    void registerUiTexture(std::shared_ptr<gfx::Texture> texture);

    // Adds render data the bridge does not find by itself (skid marks of the vehicle package, debug
    // lines). Called at the end of every collect() with the frame's scene; ids are for removal.
    using Contributor = std::function<void(gfx::RenderScene&)>;
    int addContributor(Contributor c);
    void removeContributor(int id);

    // Counters of the caches, for tests and benchmarks.
    size_t cachedMeshes() const { return meshes_.size() + ownMeshes_.size(); }
    size_t cachedTerrains() const { return terrains_.size(); }

private:
    struct MeshEntry;
    struct OwnMeshEntry;
    struct MaterialEntry;
    struct TerrainEntry;
    struct ParticleEntry;
    struct LineEntry;
    struct TargetEntry;
    struct SkidEntry;

    RenderBridge() = default;
    const gfx::Mesh* gpuMesh(std::uint64_t filterId, const Mesh* mesh, const std::shared_ptr<const Mesh>& shared,
                             bool own);
    const gfx::Material* gpuMaterial(const std::shared_ptr<Material>& material);
    void collectCameras(Engine& engine);
    void collectEnvironment(Engine& engine);
    void collectMesh(MeshRenderer& renderer);
    void collectTerrains(Engine& engine);
    void collectParticles(ParticleSystem& system);
    void collectLine(LineRenderer& line);
    void collectSkidMarks(SkidMarks& marks);
    void sweep();
    void drawUi(glm::ivec2 framebufferSize);
    void drawCommand(const UIDrawCommand& c, float k, glm::vec2 offset);
    const gfx::Texture* uiTexture(const UIDrawCommand& c);

    std::unique_ptr<gfx::Renderer> renderer_;
    std::unique_ptr<gfx::UiCanvas> canvas_;
    std::shared_ptr<gfx::Texture> white_;
    gfx::RenderScene scene_;
    std::vector<gfx::Camera> cameras_;
    std::vector<UIRoot*> uiRoots_;  // enabled roots on active objects, valid until the next step
    std::uint64_t generation_ = 0;
    Ref<Light> sun_;
    bool hadSun_ = false;
    bool sunChecked_ = false;
    size_t sunObjectCount_ = 0;
    std::uint64_t sunCheckedAt_ = 0;

    std::unordered_map<const Mesh*, std::unique_ptr<MeshEntry>> meshes_;               // shared meshes
    std::unordered_map<std::uint64_t, std::unique_ptr<OwnMeshEntry>> ownMeshes_;       // by MeshFilter id
    std::unordered_map<const Material*, std::unique_ptr<MaterialEntry>> materials_;
    std::map<const TerrainData*, std::unique_ptr<TerrainEntry>> terrains_;
    std::map<std::uint64_t, std::unique_ptr<ParticleEntry>> particles_;     // by ParticleSystem id
    std::map<std::uint64_t, std::unique_ptr<LineEntry>> lines_;             // by LineRenderer id
    std::map<std::uint64_t, std::unique_ptr<SkidEntry>> skids_;              // by SkidMarks id
    std::map<int, std::unique_ptr<TargetEntry>> targets_;                   // by gw::RenderTexture id
    std::map<std::string, std::shared_ptr<gfx::Texture>> textures_;
    std::map<const void*, std::weak_ptr<gfx::Texture>> uiTextures_;
    std::map<int, Contributor> contributors_;
    int nextContributor_ = 1;
    bool warnedUnknownUiTexture_ = false;
};

}  // namespace gw

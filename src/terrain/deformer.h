#pragma once
// The terrain-deformation behaviour: keeps a window of the terrain and the two maps of its collider's
// shape in step with its object, raises, lowers, smooths, flattens or repaints the window's copies and
// writes them back. BackupHeightmap keeps the whole terrain as the first deformer found it and writes
// it back when the application quits.

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/terrain.h"
#include "platform/physics/terrain_data.h"
#include "terrain/area.h"
#include "terrain/local_maps.h"

namespace Sodwork {

class DelayedLodFlush;

class Deformer : public gw::Behaviour {
public:
    // ---- set on the scene object
    int terrainAreaPadding = 10;
    int terrainTextureIndex = 1;
    float terrainTextureOpacity = 1;
    int alphaPadding = 1;
    float smoothAmount = 1;
    LocalAlphaMap::ColliderFitType AlphaFitType = LocalAlphaMap::ColliderFitType::VertexFit;
    LocalHeightMap::ColliderFitType HeightFitType = LocalHeightMap::ColliderFitType::VertexFit;
    float flattenTo = 0;
    bool flattenArea = false;
    bool keepTerrainAreaUpdated = true;
    bool restoreTerrainOnExit = true;
    bool useDelayedLOD = true;
    gw::Ref<gw::Terrain> terrain;

    // ---- built at start
    std::unique_ptr<Area> terrainArea;  // null until the deformer has a terrain
    gw::Ref<gw::Collider> deformerCollider;
    LocalHeightMap localHeightMap;
    LocalAlphaMap localAlphaMap;
    gw::Quat previousRotation{1, 0, 0, 0};
    gw::Vec3 previousLocalScale{1};
    int previousAreaPadding = 0, previousAlphaPadding = 0;
    bool previouslyOverlappingTerrainBounds = false;
    bool forceLocalMapUpdate = false;

    // ---- edits of the window's copies (nothing reaches the terrain until a write)
    void AddVolume();
    void SubtractVolume();
    void SmoothVolume(float amount);
    void UpdateTexture(int textureIndex, float percent);
    void FlattenVolume();
    void Add() { AddVolume(); }
    void Subtract() { SubtractVolume(); }
    void Flatten() { FlattenVolume(); }
    void Smooth() { SmoothVolume(smoothAmount); }
    void Texture() { UpdateTexture(terrainTextureIndex, terrainTextureOpacity); }

    // ---- writes and combined operations
    void SetHeights();
    void SetAlphas();
    void AddNow();
    void SubtractNow();
    void FlattenNow();
    void SmoothNow();
    void TextureNow();
    void Embrace();
    void Displace() { Embrace(); }

    // ---- life cycle and auxiliary operations
    void Init();
    void UpdateAreaPosition();
    void UpdateLocalMaps();
    bool RotationScaleOrPaddingChanged() const;
    bool PaddingChanged() const;
    Vertex TerrainSpacePosition() const;
    void ShowAreaVertices();
    void ShowAreaAlphas();
    void DestroyDebugObjects();
    static float EaseInQuad(float start, float end, float value) { return (end - start) * value + start; }

    // Drawing of the window for the debug views; set by whatever draws them (nothing is drawn unset).
    static inline std::function<void(const LocalHeightMap&, const Area&)> visualizeAreaVertices;
    static inline std::function<void(const LocalAlphaMap&, const Area&)> visualizeAreaAlphaColumns;
    static inline std::function<void()> destroyDebugObjects;

    // c: the normalised height of the collider's world bounding-box centre, now.
    float ColliderCenterTerrainHeight() const;

    // How many times the two maps have been built (for diagnostics and tests).
    uint64_t LocalMapBuilds() const { return mapBuilds_; }

    void start() override;
    void update() override;
    void onApplicationQuit() override;
    void visit(gw::FieldVisitor& v) override;

private:
    void refresh();
    // The window's copies can be edited: read at least once and not outside the terrain now.
    bool windowUsable() const { return terrainArea && terrainArea->Usable(); }
    // Window sizes the maps were built for; a re-read of another size rebuilds them.
    uint64_t mapBuilds_ = 0;
    // The engine's flush service and its generation when this deformer's terrain was last handed to it.
    DelayedLodFlush* lodFlush_ = nullptr;
    uint64_t lodGeneration_ = ~0ull;
    int mapVertSizeX_ = 0, mapVertSizeZ_ = 0, mapAlphaSizeX_ = 0, mapAlphaSizeZ_ = 0;
};

// The whole terrain as the first deformer of the process saw it.
class BackupHeightmap : public gw::Behaviour {
public:
    gw::Ref<gw::Terrain> terrain;  // not set by any operation
    // Kept alive by the backup, so a scene change cannot leave it writing to freed data.
    std::shared_ptr<gw::TerrainData> terrainData;
    int terrainWidth = 0, terrainHeight = 0;
    int terrainAlphaWidth = 0, terrainAlphaHeight = 0;
    gw::HeightBlock heightMapBackup;  // [H][W]
    gw::AlphaBlock alphaMapBackup;    // [B][A][L]
    bool initialized = false;
    static inline gw::Ref<BackupHeightmap> instance;

    // The kept instance; else one in the scene; else a new object that survives scene loads.
    static BackupHeightmap* Instance();
    // Only the first call takes a copy.
    void SaveTerrain(gw::Terrain* terrain);
    // Writes the copy back to the terrain data it was taken from; nothing before a backup.
    void RestoreTerrainHeightmap();
};

// Applies heights written with the level-of-detail update delayed, once per frame after the writes,
// so that the drawn terrain follows the digging.
class DelayedLodFlush : public gw::EngineService {
public:
    // The engine's flush service, added on first use.
    static DelayedLodFlush& of(gw::Engine& engine);
    static void request(gw::Engine& engine, const std::shared_ptr<gw::TerrainData>& data) { of(engine).add(data); }
    void add(const std::shared_ptr<gw::TerrainData>& data);
    // Increases at every frame end, when the pending terrains have been applied.
    uint64_t generation() const { return generation_; }
    void frameEnd() override;

private:
    std::vector<std::weak_ptr<gw::TerrainData>> pending_;
    uint64_t generation_ = 0;
};

}  // namespace Sodwork

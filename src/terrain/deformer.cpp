#include "terrain/deformer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "terrain/collider_access.h"

namespace Sodwork {

namespace {

bool sameRotation(const gw::Quat& a, const gw::Quat& b) { return std::abs(glm::dot(a, b)) > 1.f - 1e-6f; }

bool sameScale(const gw::Vec3& a, const gw::Vec3& b) {
    const gw::Vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

template <class F>
void forInsideSamples(const std::optional<Grid<Vertex>>& map, gw::HeightBlock& h, bool all, F&& f) {
    if (!map) return;
    for (const Vertex& v : map->items()) {
        if (!all && !v.insideDeformerCollider) continue;
        // A map built for a window one sample larger than the present one must not reach past the copy.
        if (v.areaZ < 0 || v.areaX < 0 || v.areaZ >= h.height || v.areaX >= h.width) continue;
        f(v, h.at(v.areaZ, v.areaX));
    }
}

// Weights of the smoothing pass by ring (index 0 unused, 4 for every ring past 3) and by the number of
// block members (index 0: 9, 1: 6, 2: 4), divided once per pass with the same arithmetic as per sample.
struct SmoothWeights {
    float c[5][3];
    explicit SmoothWeights(float amount) {
        const float ns[3] = {9.f, 6.f, 4.f};
        for (int d = 1; d <= 4; ++d) {
            const float w = d > 3 ? amount : static_cast<float>(d) / 10.f * amount;
            for (int k = 0; k < 3; ++k) c[d][k] = w / ns[k];
        }
        for (int k = 0; k < 3; ++k) c[0][k] = 0.f;
    }
};

// One sample of the smoothing pass (see SmoothVolume); `left` carries the new value of the sample
// before it in its row. Any row and column, including the last inner ones, which leave out members.
[[gnu::always_inline]] inline void smoothSample(float* h, int X, int Z, const SmoothWeights& sw, int i, int j,
                                                float& left) {
    const float* up = h + static_cast<size_t>(i - 1) * X;
    float* mid = h + static_cast<size_t>(i) * X;
    const float* dn = (i + 1 < Z - 1) ? mid + X : nullptr;
    const bool nextIn = j + 1 < X - 1;
    float b = up[j - 1] + up[j] + mid[j];
    if (dn) b += dn[j - 1] + dn[j];
    if (nextIn) {
        b += up[j + 1] + mid[j + 1];
        if (dn) b += dn[j + 1];
    }
    const int n = (dn ? 3 : 2) * (nextIn ? 3 : 2);
    const int d = std::min({i, j, Z - 1 - i, X - 1 - j, 4});
    const float s = mid[j];
    const float t = b - static_cast<float>(n) * s;
    left = (t + left) * sw.c[d][n == 9 ? 0 : (n == 6 ? 1 : 2)] + s;
    mid[j] = left;
}

// One row's sweep state. Inside the window (full 3 x 3 blocks) the sums of the rows above and below
// slide along with the sample, so each step adds one new column.
struct SmoothRow {
    float* h;
    int X, Z, i;
    float* mid;
    const float* up;
    const float* dn;
    int ringI;
    float left;
    float u0 = 0, u1 = 0;  // up + dn at columns j - 1 and j

    SmoothRow(float* h_, int X_, int Z_, int i_)
        : h(h_), X(X_), Z(Z_), i(i_), mid(h_ + static_cast<size_t>(i_) * X_), up(mid - X_),
          dn(i_ + 1 < Z_ - 1 ? mid + X_ : nullptr), ringI(std::min({i_, Z_ - 1 - i_, 4})), left(mid[0]) {}

    [[gnu::always_inline]] void step(const SmoothWeights& sw, int j) {
        if (!dn || j + 1 >= X - 1) {
            smoothSample(h, X, Z, sw, i, j, left);
            return;
        }
        // Columns j - 1 and j of the rows above and below are final by now (the row above is done up
        // to j + 1 when this row reaches j), so they are summed when first needed and then kept.
        if (j == 1) {
            u0 = up[0] + dn[0];
            u1 = up[1] + dn[1];
        }
        const float u2 = up[j + 1] + dn[j + 1];
        const float b = u0 + u1 + u2 + mid[j] + mid[j + 1];
        const int d = std::min({ringI, j, X - 1 - j});
        const float s = mid[j];
        const float t = b - 9.f * s;
        left = (t + left) * sw.c[d][0] + s;
        mid[j] = left;
        u0 = u1;
        u1 = u2;
    }
};

}  // namespace

// ---- copy edits -----------------------------------------------------------------------------------------

float Deformer::ColliderCenterTerrainHeight() const {
    gw::Vec3 mn, mx;
    if (!ColliderWorldBounds(deformerCollider.get(), mn, mx)) return 0.f;
    return Coord::WorldHeightToTerrainHeight(terrain.get(), (mn.y + mx.y) * 0.5f);
}

void Deformer::AddVolume() {
    if (!windowUsable()) return;
    const float c = ColliderCenterTerrainHeight();
    forInsideSamples(localHeightMap.localHeightmapVertices, terrainArea->terrainHeights, false,
                     [c](const Vertex& v, float& h) {
                         const float top = c + v.localHeightOffsetMax;
                         if (h < top) h = top;
                     });
}

void Deformer::SubtractVolume() {
    if (!windowUsable()) return;
    const float c = ColliderCenterTerrainHeight();
    forInsideSamples(localHeightMap.localHeightmapVertices, terrainArea->terrainHeights, false,
                     [c](const Vertex& v, float& h) {
                         const float bottom = c + v.localHeightOffsetMin;
                         if (h > bottom) h = bottom;
                     });
}

void Deformer::SmoothVolume(float amount) {
    if (!windowUsable()) return;
    gw::HeightBlock& hb = terrainArea->terrainHeights;
    const int X = hb.width, Z = hb.height;
    float* h = hb.values.data();
    // In place, row by row: a sample's mean already holds the new values of the samples before it.
    // Neighbours on the last row or column are not counted; those on row or column 0 are.
    //
    // When a sample is reached, every member of its block but its left neighbour already holds the
    // value it will have for this sample, so new = s + w * ((B + left) / n - s) with B known in advance.
    // It is evaluated as s + (B - n s + left) * w / n: the sequential part is one add, one multiply and
    // one add, and a flat stretch stays exactly as it is.
    const SmoothWeights sw(amount);
    // Two rows at once, the lower one two samples behind: sample (i + 1, j) needs row i's new values up
    // to j + 1 and nothing of row i + 1 that row i still reads, so both rows give the values of the
    // plain row-by-row order while their two chains overlap.
    for (int i = 1; i < Z - 1; i += 2) {
        SmoothRow a(h, X, Z, i);
        if (i + 1 < Z - 1) {
            SmoothRow b(h, X, Z, i + 1);
            for (int k = 1; k < X - 1 + 2; ++k) {
                if (k < X - 1) a.step(sw, k);
                if (k - 2 >= 1) b.step(sw, k - 2);
            }
        } else {
            for (int j = 1; j < X - 1; ++j) a.step(sw, j);
        }
    }
}

void Deformer::UpdateTexture(int textureIndex, float percent) {
    if (!windowUsable() || !localAlphaMap.localAlphamapColumns) return;
    gw::AlphaBlock& a = terrainArea->terrainAlphas;
    if (textureIndex < 0 || textureIndex >= a.layers) return;
    for (const Column& c : localAlphaMap.localAlphamapColumns->items()) {
        if (!c.insideDeformerCollider) continue;
        if (c.areaZ < 0 || c.areaX < 0 || c.areaZ >= a.height || c.areaX >= a.width) continue;
        const float old = a.at(c.areaZ, c.areaX, textureIndex);
        a.at(c.areaZ, c.areaX, textureIndex) = percent;
        for (int k = 0; k < a.layers; ++k) {
            if (k == textureIndex) continue;
            float& w = a.at(c.areaZ, c.areaX, k);
            w = w - (percent - old) * w;
        }
    }
}

void Deformer::FlattenVolume() {
    if (!windowUsable()) return;
    gw::Vec3 mn, mx;
    if (!ColliderWorldBounds(deformerCollider.get(), mn, mx)) return;
    const float target = Coord::WorldHeightToTerrainHeight(terrain.get(), gw::lerp(mn.y, mx.y, flattenTo));
    forInsideSamples(localHeightMap.localHeightmapVertices, terrainArea->terrainHeights, flattenArea,
                     [target](const Vertex&, float& h) { h = target; });
}

// ---- writes ---------------------------------------------------------------------------------------------

void Deformer::SetHeights() {
    if (!windowUsable()) return;
    if (useDelayedLOD) {
        terrainArea->SetHeightsDelayLOD();
        // Once per frame is enough: the flush applies everything written before the frame's end.
        if (!lodFlush_) lodFlush_ = &DelayedLodFlush::of(gameObject().engine());
        if (lodFlush_->generation() != lodGeneration_) {
            lodFlush_->add(terrainArea->terrainData);
            lodGeneration_ = lodFlush_->generation();
        }
    } else {
        terrainArea->SetHeights();
    }
}

void Deformer::SetAlphas() {
    if (!windowUsable()) return;
    terrainArea->SetAlphas();
}

void Deformer::AddNow() {
    AddVolume();
    SetHeights();
}

void Deformer::SubtractNow() {
    SubtractVolume();
    SetHeights();
}

void Deformer::FlattenNow() {
    FlattenVolume();
    SetHeights();
}

void Deformer::SmoothNow() {
    SmoothVolume(smoothAmount);
    SetHeights();
}

void Deformer::TextureNow() {
    UpdateTexture(terrainTextureIndex, terrainTextureOpacity);
    SetAlphas();
}

void Deformer::Embrace() {
    gw::Vec3 mn, mx;
    if (!ColliderWorldBounds(deformerCollider.get(), mn, mx)) return;
    gw::Transform& t = transform();
    const gw::Vec3 pos = t.position();
    t.setPosition(pos + gw::Vec3(0, (mx.y - mn.y) * 0.5f, 0));
    AddVolume();
    SmoothVolume(1.f);
    t.setPosition(pos);
    SubtractVolume();
    SmoothVolume(1.f);
    SetHeights();
}

// ---- life cycle -----------------------------------------------------------------------------------------

void Deformer::start() {
    if (!terrain) terrain = gw::Ref<gw::Terrain>(gw::Terrain::activeTerrain());
    if (!terrain) {
        gw::Log::warning("Deformer on \"" + name() + "\": no terrain to deform");
        return;
    }
    if (BackupHeightmap* b = BackupHeightmap::Instance()) b->SaveTerrain(terrain.get());
    Init();
}

void Deformer::Init() {
    if (!terrain) return;
    deformerCollider = FirstCollider(gameObject());
    transform().setHasChanged(false);
    previousRotation = transform().rotation();
    previousLocalScale = transform().localScale();
    previousAreaPadding = terrainAreaPadding;
    previousAlphaPadding = alphaPadding;
    terrainTextureOpacity = gw::clamp01(terrainTextureOpacity);
    terrainArea = std::make_unique<Area>(&gameObject(), terrain.get(), terrainAreaPadding);
    UpdateLocalMaps();
    forceLocalMapUpdate = false;
}

void Deformer::update() { refresh(); }

void Deformer::refresh() {
    if (!keepTerrainAreaUpdated || !terrain || !terrainArea) return;
    Area& area = *terrainArea;
    if (!area.overlappingTerrainBounds && previouslyOverlappingTerrainBounds) forceLocalMapUpdate = true;
    previouslyOverlappingTerrainBounds = area.overlappingTerrainBounds;

    if (transform().hasChanged() || alphaPadding != previousAlphaPadding || terrainAreaPadding != previousAreaPadding)
        UpdateAreaPosition();

    // The window's size can change by a sample as it moves; maps of the old size would then leave
    // points out or cover points that are not in the copy.
    const bool sizeChanged = area.HasCopies() &&
                             (area.vertSizeX != mapVertSizeX_ || area.vertSizeZ != mapVertSizeZ_ ||
                              area.alphaColumnSizeX != mapAlphaSizeX_ || area.alphaColumnSizeZ != mapAlphaSizeZ_);
    if (RotationScaleOrPaddingChanged() || forceLocalMapUpdate || sizeChanged) UpdateLocalMaps();
}

void Deformer::UpdateAreaPosition() {
    if (!terrainArea) return;
    // A padding below 0 is taken as 0.
    terrainArea->vertPadding = std::max(terrainAreaPadding, 0);
    terrainArea->alphaPadding = std::max(alphaPadding, 0);
    terrainArea->SetAreaPositionFromGameObj();
    transform().setHasChanged(false);
}

void Deformer::UpdateLocalMaps() {
    if (!terrainArea) return;
    Area& area = *terrainArea;
    localHeightMap = LocalHeightMap(deformerCollider.get(), area, HeightFitType);
    localAlphaMap = LocalAlphaMap(deformerCollider.get(), area, AlphaFitType, std::max(alphaPadding, 0));
    transform().setHasChanged(false);
    forceLocalMapUpdate = false;
    previousRotation = transform().rotation();
    previousLocalScale = transform().localScale();
    previousAreaPadding = terrainAreaPadding;
    previousAlphaPadding = alphaPadding;
    ++mapBuilds_;
    mapVertSizeX_ = area.vertSizeX;
    mapVertSizeZ_ = area.vertSizeZ;
    mapAlphaSizeX_ = area.alphaColumnSizeX;
    mapAlphaSizeZ_ = area.alphaColumnSizeZ;
}

bool Deformer::RotationScaleOrPaddingChanged() const {
    return !sameRotation(transform().rotation(), previousRotation) ||
           !sameScale(transform().localScale(), previousLocalScale) || PaddingChanged() ||
           (terrainArea && terrainArea->overlappingTerrainBounds);
}

bool Deformer::PaddingChanged() const {
    return terrainAreaPadding != previousAreaPadding || alphaPadding != previousAlphaPadding;
}

Vertex Deformer::TerrainSpacePosition() const {
    gw::Vec3 mn(0), mx(0);
    ColliderWorldBounds(deformerCollider.get(), mn, mx);
    const gw::Vec3 c = (mn + mx) * 0.5f;
    return Vertex(c.x, c.y, c.z, terrain.get(), GridType::HeightMap);
}

void Deformer::ShowAreaVertices() {
    DestroyDebugObjects();
    UpdateAreaPosition();
    UpdateLocalMaps();
    if (visualizeAreaVertices && terrainArea) visualizeAreaVertices(localHeightMap, *terrainArea);
}

void Deformer::ShowAreaAlphas() {
    DestroyDebugObjects();
    UpdateAreaPosition();
    UpdateLocalMaps();
    if (visualizeAreaAlphaColumns && terrainArea) visualizeAreaAlphaColumns(localAlphaMap, *terrainArea);
}

void Deformer::DestroyDebugObjects() {
    if (destroyDebugObjects) destroyDebugObjects();
}

void Deformer::onApplicationQuit() {
    if (!restoreTerrainOnExit) return;
    if (BackupHeightmap* b = BackupHeightmap::Instance()) b->RestoreTerrainHeightmap();
}

void Deformer::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("terrainAreaPadding", terrainAreaPadding);
    v("terrainTextureIndex", terrainTextureIndex);
    v("terrainTextureOpacity", terrainTextureOpacity);
    v("alphaPadding", alphaPadding);
    v("smoothAmount", smoothAmount);
    v("AlphaFitType", AlphaFitType);
    v("HeightFitType", HeightFitType);
    v("flattenTo", flattenTo);
    v("flattenArea", flattenArea);
    v("keepTerrainAreaUpdated", keepTerrainAreaUpdated);
    v("restoreTerrainOnExit", restoreTerrainOnExit);
    v("useDelayedLOD", useDelayedLOD);
    v("terrain", terrain);
}

GW_REGISTER_COMPONENT_AS(Sodwork::Deformer, Deformer);

// ---- backup ---------------------------------------------------------------------------------------------

BackupHeightmap* BackupHeightmap::Instance() {
    if (BackupHeightmap* b = instance.get()) return b;
    gw::Engine* e = gw::Engine::currentOrNull();
    if (!e) return nullptr;
    BackupHeightmap* b = e->findObjectOfType<BackupHeightmap>(true);
    if (!b) {
        gw::GameObject* go = e->createObject("BackupHeightmap");
        e->dontDestroyOnLoad(go);
        b = go->addComponent<BackupHeightmap>();
    }
    instance = gw::Ref<BackupHeightmap>(b);
    return b;
}

void BackupHeightmap::SaveTerrain(gw::Terrain* t) {
    if (initialized || !t) return;
    terrainData = t->sharedTerrainData();
    terrainWidth = terrainData->heightmapWidth();
    terrainHeight = terrainData->heightmapHeight();
    terrainAlphaWidth = terrainData->alphamapWidth();
    terrainAlphaHeight = terrainData->alphamapHeight();
    heightMapBackup = terrainData->getHeights(0, 0, terrainWidth, terrainHeight);
    alphaMapBackup = terrainData->getAlphamaps(0, 0, terrainAlphaWidth, terrainAlphaHeight);
    initialized = true;
}

void BackupHeightmap::RestoreTerrainHeightmap() {
    if (!initialized || !terrainData) return;
    gw::TerrainData& d = *terrainData;
    if (d.heightmapWidth() != terrainWidth || d.heightmapHeight() != terrainHeight ||
        d.alphamapWidth() != terrainAlphaWidth || d.alphamapHeight() != terrainAlphaHeight ||
        d.alphamapLayers() != alphaMapBackup.layers) {
        gw::Log::warning("BackupHeightmap: the terrain's resolution changed since the backup; not restored");
        return;
    }
    d.setHeights(0, 0, heightMapBackup);
    d.setAlphamaps(0, 0, alphaMapBackup);
    // The whole grid was just written at once; an outstanding delayed region has nothing left to add.
    if (d.hasDelayedHeightmapModification()) d.applyDelayedHeightmapModification();
}

GW_REGISTER_COMPONENT_AS(Sodwork::BackupHeightmap, BackupHeightmap);

// ---- delayed level of detail ----------------------------------------------------------------------------

DelayedLodFlush& DelayedLodFlush::of(gw::Engine& engine) {
    if (DelayedLodFlush* s = engine.service<DelayedLodFlush>()) return *s;
    return engine.addService(std::make_unique<DelayedLodFlush>());
}

void DelayedLodFlush::add(const std::shared_ptr<gw::TerrainData>& data) {
    if (!data) return;
    for (const auto& w : pending_)
        if (w.lock() == data) return;
    pending_.push_back(data);
}

void DelayedLodFlush::frameEnd() {
    for (const auto& w : pending_)
        if (auto d = w.lock())
            if (d->hasDelayedHeightmapModification()) d->applyDelayedHeightmapModification();
    pending_.clear();
    ++generation_;
}

}  // namespace Sodwork

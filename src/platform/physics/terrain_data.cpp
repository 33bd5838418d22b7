/*
 * Stores the height and weight grids, sanitises what is written to them and tells listeners which
 * rectangle changed. A block write checks the block's own consistency, clips it to the grid,
 * copies it row by row, raises the version counter and only then notifies, so a listener already
 * sees the new values. Delayed height writes also grow a pending rectangle, which is reported once
 * more on request. Resolution changes reset the grid concerned and report a resize. Listeners may
 * add or remove listeners while being called, because removal is then deferred until the outermost
 * notification ends.
 */
#include "platform/physics/terrain_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/log.h"

namespace gw {

namespace {
// Clamped to 0..1, non-finite values to 0, without branches: written as selects that the compiler
// turns into vector masks and min/max.
inline float sanitize01(float v) {
    // Comparisons with NaN are false and infinity exceeds the largest float, so both select 0;
    // positive infinity therefore becomes 0, not 1.
    const float finite = std::fabs(v) <= std::numeric_limits<float>::max() ? v : 0.f;  // NaN, inf -> 0
    const float low = finite > 0.f ? finite : 0.f;
    return low < 1.f ? low : 1.f;
}
// A row through sanitize01. Eight values at a time in a loop of fixed length, so that it is
// vectorised even at -O2 (whose cost model refuses loops that need a scalar remainder).
void sanitizeRow(const float* __restrict src, float* __restrict dst, size_t n) {
    // The two buffers must not overlap, as __restrict promises. A row of 65 values takes eight
    // rounds of eight and leaves one for the second loop.
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (size_t k = 0; k < 8; ++k) dst[i + k] = sanitize01(src[i + k]);
    for (; i < n; ++i) dst[i] = sanitize01(src[i]);
}
std::string rect(int x, int z, int w, int h) {
    return "(" + std::to_string(x) + ", " + std::to_string(z) + ") " + std::to_string(w) + " x " + std::to_string(h);
}
}  // namespace

// The members are initialised in declaration order, so the value count uses the width and height
// already clamped; a negative side gives an empty block.
HeightBlock::HeightBlock(int w, int h, float fill)
    : width(std::max(w, 0)), height(std::max(h, 0)), values(static_cast<size_t>(width) * height, fill) {}

AlphaBlock::AlphaBlock(int w, int h, int l, float fill)
    : width(std::max(w, 0)), height(std::max(h, 0)), layers(std::max(l, 0)),
      values(static_cast<size_t>(width) * height * layers, fill) {}

TerrainData::TerrainData() : TerrainData(65, 65, 64, 64, 1, Vec3(100, 20, 100)) {}

// A refused size leaves the member default in place, and a refused resolution falls back to a
// fixed one, so both grids are non-empty once construction ends.
TerrainData::TerrainData(int heightmapWidth, int heightmapHeight, int alphamapWidth, int alphamapHeight,
                         int alphamapLayers, const Vec3& size) {
    setSize(size);
    if (!setHeightmapResolution(heightmapWidth, heightmapHeight)) setHeightmapResolution(65, 65);
    if (!setAlphamapResolution(alphamapWidth, alphamapHeight, alphamapLayers)) setAlphamapResolution(64, 64, 1);
}

void TerrainData::setSize(const Vec3& s) {
    // The comparison is written as a negation so that NaN is refused too; infinity passes it and
    // is caught by the finite test on the sum.
    if (!(s.x >= 1e-4f && s.y >= 1e-4f && s.z >= 1e-4f) || !std::isfinite(s.x + s.y + s.z)) {
        Log::warning("TerrainData: size must be positive; kept the previous size");
        return;
    }
    size_ = s;
    ++layoutVersion_;
    // The width is 0 only during construction, before there is a grid to report.
    if (hw_ > 0) notify({TerrainChange::Kind::Resized, 0, 0, hw_, hh_, false});
}

bool TerrainData::setHeightmapResolution(int width, int height) {
    // Two samples per side is the least that forms a cell; heightmapScale() and the interpolation
    // divide or index by side minus one. A refusal leaves the current grid untouched.
    if (width < 2 || height < 2 || width > 4097 || height > 4097) {
        Log::warning("TerrainData: heightmap resolution " + std::to_string(width) + " x " + std::to_string(height) +
                     " refused (each side 2..4097)");
        return false;
    }
    hw_ = width;
    hh_ = height;
    // Even an unchanged resolution wipes the heights. The storage may move, so pointers from
    // heightsData() must be fetched again.
    heights_.assign(static_cast<size_t>(width) * height, 0.f);
    // A pending delayed rectangle is in indices of the old grid and would be meaningless in the
    // new one.
    delayedW_ = delayedH_ = 0;
    ++heightsVersion_;
    ++layoutVersion_;
    notify({TerrainChange::Kind::Resized, 0, 0, hw_, hh_, false});
    return true;
}

bool TerrainData::setAlphamapResolution(int width, int height, int layers) {
    if (width < 1 || height < 1 || width > 4096 || height > 4096 || layers < 1 || layers > 32) {
        Log::warning("TerrainData: alphamap resolution " + std::to_string(width) + " x " + std::to_string(height) +
                     " x " + std::to_string(layers) + " refused");
        return false;
    }
    aw_ = width;
    ah_ = height;
    al_ = layers;
    alphas_.assign(static_cast<size_t>(width) * height * layers, 0.f);
    // Layers are interleaved, so stepping by the layer count hits layer 0 of each cell: with 3
    // layers, indices 0, 3, 6 and so on.
    for (size_t i = 0; i < alphas_.size(); i += layers) alphas_[i] = 1.f;
    ++alphaVersion_;
    ++layoutVersion_;
    // The rectangle is the heightmap's extent here as well; the new weight-grid size has to be
    // read from the alphamap getters.
    notify({TerrainChange::Kind::Resized, 0, 0, hw_, hh_, false});
    return true;
}

Vec2 TerrainData::heightmapScale() const {
    // There is one interval fewer than samples: 65 samples over 100 units are 100 / 64 = 1.5625
    // apart.
    return {size_.x / static_cast<float>(hw_ - 1), size_.z / static_cast<float>(hh_ - 1)};
}

// Clamps the rectangle (x, z, w, h) to the grid; (sx, sz) is where the clamped part starts inside
// the caller's block. False (with a log line) when nothing is left.
bool TerrainData::clip(const char* what, int gridW, int gridH, int& x, int& z, int& w, int& h, int& sx,
                       int& sz) const {
    // The parameters are overwritten below, so the requested rectangle is kept for the log lines.
    const int x0 = x, z0 = z, w0 = w, h0 = h;
    if (w <= 0 || h <= 0) {
        Log::warning(std::string("TerrainData: ") + what + " block " + rect(x0, z0, w0, h0) + " is empty; refused");
        return false;
    }
    // 64-bit ends so that huge offsets cannot overflow.
    const long long x1 = std::min<long long>(static_cast<long long>(x) + w, gridW);
    const long long z1 = std::min<long long>(static_cast<long long>(z) + h, gridH);
    const int cx = std::max(x, 0), cz = std::max(z, 0);
    if (cx >= x1 || cz >= z1) {
        Log::warning(std::string("TerrainData: ") + what + " block " + rect(x0, z0, w0, h0) +
                     " lies outside the grid; refused");
        return false;
    }
    // With a grid 65 wide, x = -3 and w = 10 end at 7, giving sx = 3, x = 0 and w = 7: the block's
    // first three columns are skipped.
    sx = cx - x;
    sz = cz - z;
    x = cx;
    z = cz;
    w = static_cast<int>(x1 - cx);
    h = static_cast<int>(z1 - cz);
    if (w != w0 || h != h0)
        Log::warning(std::string("TerrainData: ") + what + " block " + rect(x0, z0, w0, h0) + " clamped to " +
                     rect(x, z, w, h));
    return true;
}

// The result is packed from the clipped corner, so after clamping its element (0, 0) is not the
// sample at the requested x and z.
HeightBlock TerrainData::getHeights(int x, int z, int width, int height) const {
    int sx = 0, sz = 0;
    if (!clip("heights read", hw_, hh_, x, z, width, height, sx, sz)) return {};
    HeightBlock out(width, height);
    for (int r = 0; r < height; ++r)
        std::copy_n(&heights_[static_cast<size_t>(z + r) * hw_ + x], width, &out.values[static_cast<size_t>(r) * width]);
    return out;
}

bool TerrainData::writeHeights(int x, int z, const HeightBlock& block, bool delayed) {
    // The block's fields are public and can disagree; without this check the row pointers below
    // could run past its values.
    if (block.values.size() != static_cast<size_t>(std::max(block.width, 0)) * std::max(block.height, 0)) {
        Log::warning("TerrainData: heights block has " + std::to_string(block.values.size()) + " values for " +
                     std::to_string(block.width) + " x " + std::to_string(block.height) + "; refused");
        return false;
    }
    int w = block.width, h = block.height, sx = 0, sz = 0;
    if (!clip("heights write", hw_, hh_, x, z, w, h, sx, sz)) return false;
    for (int r = 0; r < h; ++r) {
        // Source rows advance by the block's full width, even when only w values of each are
        // copied.
        const float* src = &block.values[static_cast<size_t>(sz + r) * block.width + sx];
        float* dst = &heights_[static_cast<size_t>(z + r) * hw_ + x];
        sanitizeRow(src, dst, static_cast<size_t>(w));
    }
    ++heightsVersion_;
    if (delayed) {
        if (delayedW_ <= 0) {
            delayedX_ = x, delayedZ_ = z, delayedW_ = w, delayedH_ = h;
        } else {
            // The far edges are computed first because they need the old origin. Writes of width 5
            // at x = 10 and x = 20 merge into x = 10, width 15, which also covers the untouched
            // samples between them.
            const int x1 = std::max(delayedX_ + delayedW_, x + w), z1 = std::max(delayedZ_ + delayedH_, z + h);
            delayedX_ = std::min(delayedX_, x);
            delayedZ_ = std::min(delayedZ_, z);
            delayedW_ = x1 - delayedX_;
            delayedH_ = z1 - delayedZ_;
        }
    }
    notify({TerrainChange::Kind::Heights, x, z, w, h, delayed});
    return true;
}

bool TerrainData::setHeights(int x, int z, const HeightBlock& block) { return writeHeights(x, z, block, false); }

bool TerrainData::setHeightsDelayLOD(int x, int z, const HeightBlock& block) { return writeHeights(x, z, block, true); }

void TerrainData::applyDelayedHeightmapModification() {
    if (delayedW_ <= 0) return;
    TerrainChange c{TerrainChange::Kind::Heights, delayedX_, delayedZ_, delayedW_, delayedH_, false};
    // Cleared before notifying, so a listener that makes another delayed write starts a new region
    // instead of having it erased. The heights version stays as it is, since no height changes
    // here.
    delayedW_ = delayedH_ = 0;
    notify(c);
}

float TerrainData::normalizedHeight(int x, int z) const {
    x = std::clamp(x, 0, hw_ - 1);
    z = std::clamp(z, 0, hh_ - 1);
    return heights_[static_cast<size_t>(z) * hw_ + x];
}

float TerrainData::getHeight(int x, int z) const { return normalizedHeight(x, z) * size_.y; }

float TerrainData::getInterpolatedHeight(float u, float v) const {
    if (!std::isfinite(u)) u = 0;
    if (!std::isfinite(v)) v = 0;
    const float fx = std::clamp(u, 0.f, 1.f) * static_cast<float>(hw_ - 1);
    const float fz = std::clamp(v, 0.f, 1.f) * static_cast<float>(hh_ - 1);
    // Capping at the second-last sample keeps x0 + 1 inside the grid. With 65 samples, u = 0.3
    // gives fx = 19.2, so x0 = 19 and tx = 0.2; u = 1 gives x0 = 63 and tx = 1, which is exactly
    // the last sample.
    const int x0 = std::min(static_cast<int>(fx), hw_ - 2), z0 = std::min(static_cast<int>(fz), hh_ - 2);
    const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    const float h00 = normalizedHeight(x0, z0), h10 = normalizedHeight(x0 + 1, z0);
    const float h01 = normalizedHeight(x0, z0 + 1), h11 = normalizedHeight(x0 + 1, z0 + 1);
    // Blends along X on both rows, then along Z between the results, and scales to world units
    // last.
    const float a = h00 + (h10 - h00) * tx, b = h01 + (h11 - h01) * tx;
    return (a + (b - a) * tz) * size_.y;
}

Vec3 TerrainData::getInterpolatedNormal(float u, float v) const {
    // The Z spacing is in step.y, as this is a two-component vector.
    const Vec2 step = heightmapScale();
    const float du = 1.f / static_cast<float>(hw_ - 1), dv = 1.f / static_cast<float>(hh_ - 1);
    const float dx = getInterpolatedHeight(u + du, v) - getInterpolatedHeight(u - du, v);
    const float dz = getInterpolatedHeight(u, v + dv) - getInterpolatedHeight(u, v - dv);
    // The slope is the height difference between the neighbours on both sides over twice the
    // spacing. In the interior, a rise of 1.5625 per sample at spacing 1.5625 gives slope 1 along
    // X and the normal (-0.707, 0.707, 0).
    return glm::normalize(Vec3(-dx / (2 * step.x), 1.f, -dz / (2 * step.y)));
}

// Scans the whole grid on each call, so callers that need it often should keep the result until
// heightsVersion() changes.
float TerrainData::minHeight() const { return *std::min_element(heights_.begin(), heights_.end()); }
float TerrainData::maxHeight() const { return *std::max_element(heights_.begin(), heights_.end()); }

AlphaBlock TerrainData::getAlphamaps(int x, int z, int width, int height) const {
    int sx = 0, sz = 0;
    if (!clip("alphamap read", aw_, ah_, x, z, width, height, sx, sz)) return {};
    AlphaBlock out(width, height, al_);
    for (int r = 0; r < height; ++r)
        std::copy_n(&alphas_[(static_cast<size_t>(z + r) * aw_ + x) * al_], static_cast<size_t>(width) * al_,
                    &out.values[static_cast<size_t>(r) * width * al_]);
    return out;
}

bool TerrainData::setAlphamaps(int x, int z, const AlphaBlock& block) {
    // Both sides are indexed with the terrain's layer count below, so a differing block would be
    // read with the wrong stride.
    if (block.layers != al_) {
        Log::warning("TerrainData: alphamap block has " + std::to_string(block.layers) + " layers, the terrain " +
                     std::to_string(al_) + "; refused");
        return false;
    }
    if (block.values.size() !=
        static_cast<size_t>(std::max(block.width, 0)) * std::max(block.height, 0) * std::max(block.layers, 0)) {
        Log::warning("TerrainData: alphamap block size does not match its values; refused");
        return false;
    }
    int w = block.width, h = block.height, sx = 0, sz = 0;
    if (!clip("alphamap write", aw_, ah_, x, z, w, h, sx, sz)) return false;
    for (int r = 0; r < h; ++r) {
        const float* src = &block.values[(static_cast<size_t>(sz + r) * block.width + sx) * al_];
        // With 64 cells per row and 3 layers, cell x = 2, z = 1 starts at (64 + 2) * 3 = 198.
        float* dst = &alphas_[(static_cast<size_t>(z + r) * aw_ + x) * al_];
        // Weights are clamped one by one and not normalised; a caller who wants a cell's layers to
        // sum to 1 must supply them that way.
        sanitizeRow(src, dst, static_cast<size_t>(w) * al_);
    }
    ++alphaVersion_;
    notify({TerrainChange::Kind::Alphamaps, x, z, w, h, false});
    return true;
}

float TerrainData::alphamap(int x, int z, int layer) const {
    if (layer < 0 || layer >= al_) return 0.f;
    x = std::clamp(x, 0, aw_ - 1);
    z = std::clamp(z, 0, ah_ - 1);
    return alphas_[(static_cast<size_t>(z) * aw_ + x) * al_ + layer];
}

int TerrainData::addChangeListener(Listener l) {
    // Ids start at 1, which leaves 0 free to mark a removed entry.
    const int id = nextListener_++;
    listeners_.push_back(std::make_unique<Entry>(Entry{id, std::move(l)}));
    return id;
}

void TerrainData::removeChangeListener(int id) {
    for (auto& e : listeners_)
        if (e && e->id == id) {
            // While listeners are being called the entry stays (a listener may be removing
            // itself); notify() drops it afterwards.
            if (notifying_ > 0) {
                e->id = 0;
                ++removedWhileNotifying_;
            } else {
                e.reset();
            }
        }
    // Erasing during a notification would shift the entries that notify() is still indexing.
    if (notifying_ == 0)
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
}

void TerrainData::notify(const TerrainChange& c) {
    // Listeners added while this runs wait for the next change; removed ones are skipped. Entries
    // are held by pointer, so a listener added meanwhile does not move the one being called.
    ++notifying_;
    // The count taken here stays valid because the list can grow but not shrink while notifying_
    // is above 0.
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry* e = listeners_[i].get();
        if (e && e->id != 0 && e->fn) e->fn(c);
    }
    // Listeners may write to the data and so nest these calls; only the outermost one compacts the
    // list, since an inner one would move entries under the outer loop.
    if (--notifying_ == 0 && removedWhileNotifying_ > 0) {
        removedWhileNotifying_ = 0;
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                        [](const std::unique_ptr<Entry>& e) { return !e || e->id == 0; }),
                         listeners_.end());
    }
}

}  // namespace gw

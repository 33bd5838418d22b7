/*
 * Connects a scene terrain to its height and weight grids, and keeps one process-wide list of
 * enabled terrains. The grids are built on first access, from the content fields and the optional
 * raw files, unless setTerrainData() supplied them earlier. Sampling turns a world position into
 * fractions of the terrain's size and leaves interpolation to the data object. Enabling, disabling
 * and destruction maintain the list, whose order decides which terrain counts as active.
 */
#include "platform/physics/terrain.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"

namespace gw {

namespace {
// Holds raw pointers in order of enabling, the newest at the back, so a terrain has to leave the
// list before its memory goes.
std::vector<Terrain*>& enabledTerrains() {
    static std::vector<Terrain*> list;
    return list;
}
}  // namespace

Terrain::~Terrain() {
    auto& l = enabledTerrains();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

TerrainData* Terrain::terrainData() { return sharedTerrainData().get(); }

// Later edits to the content fields don't reach data that already exists, because they are read
// only while data_ is null.
const std::shared_ptr<TerrainData>& Terrain::sharedTerrainData() {
    if (!data_) {
        // Clamping here keeps the TerrainData constructor from replacing a bad resolution with its
        // own defaults: 1 becomes 2 samples, not 65.
        const int res = std::clamp(heightmapResolution, 2, 4097);
        const int ares = std::clamp(alphamapResolution, 1, 4096);
        data_ = std::make_shared<TerrainData>(res, res, ares, ares, std::clamp(alphamapLayers, 1, 32), size);
        loadFiles(*data_);
    }
    return data_;
}

namespace {
// The whole file when it has exactly `expected` bytes; otherwise nothing, with a log line.
std::vector<unsigned char> readExact(const std::string& name, size_t expected, const char* what) {
    std::filesystem::path file = ResourcePath::contentFile(name);
    if (file.empty()) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::error(std::string("Terrain: cannot open the ") + what + " file " + file.string());
        return {};
    }
    // The extra parentheses around the first iterator stop this line from being parsed as a
    // function declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != expected) {
        Log::error(std::string("Terrain: the ") + what + " file " + file.string() + " has " +
                   std::to_string(bytes.size()) + " bytes, not the " + std::to_string(expected) + " its resolution needs");
        return {};
    }
    return bytes;
}
}  // namespace

// The two files are independent: if one is missing or has the wrong length, its grid keeps the
// initial values (flat, or full weight on layer 0).
void Terrain::loadFiles(TerrainData& d) const {
    if (!heightmapFile.empty()) {
        const int w = d.heightmapWidth(), h = d.heightmapHeight();
        // Two bytes per sample, so a 65 x 65 grid needs exactly 8450 bytes.
        auto bytes = readExact(heightmapFile, static_cast<size_t>(w) * h * 2, "heightmap");
        if (!bytes.empty()) {
            HeightBlock block(w, h);
            // Combining the bytes by hand makes the result independent of the host's byte order:
            // 0x00 then 0x80 gives 32768 / 65535, about 0.5.
            for (size_t i = 0; i < block.values.size(); ++i)
                block.values[i] = static_cast<float>(bytes[2 * i] | (bytes[2 * i + 1] << 8)) / 65535.f;
            d.setHeights(0, 0, block);
        }
    }
    if (!alphamapFile.empty()) {
        const int w = d.alphamapWidth(), h = d.alphamapHeight(), l = d.alphamapLayers();
        auto bytes = readExact(alphamapFile, static_cast<size_t>(w) * h * l, "splat");
        if (!bytes.empty()) {
            AlphaBlock block(w, h, l);
            for (size_t i = 0; i < block.values.size(); ++i) block.values[i] = bytes[i] / 255.f;
            d.setAlphamaps(0, 0, block);
        }
    }
}

// Refusing null keeps terrainData() non-null, which the sampling methods rely on when they
// dereference it.
void Terrain::setTerrainData(std::shared_ptr<TerrainData> data) {
    if (!data) {
        Log::warning("Terrain: setTerrainData(null) refused");
        return;
    }
    data_ = std::move(data);
}

Vec3 Terrain::getPosition() const { return transform().position(); }

float Terrain::sampleHeight(const Vec3& worldPos) {
    TerrainData& d = *terrainData();
    // Only X and Z matter. For a terrain at x = 10 that is 100 wide, world x = 35 gives u = 0.25.
    const Vec3 local = worldPos - getPosition();
    return d.getInterpolatedHeight(local.x / d.size().x, local.z / d.size().z);
}

Vec3 Terrain::sampleNormal(const Vec3& worldPos) {
    TerrainData& d = *terrainData();
    const Vec3 local = worldPos - getPosition();
    return d.getInterpolatedNormal(local.x / d.size().x, local.z / d.size().z);
}

void Terrain::onEnable() {
    auto& l = enabledTerrains();
    // Removing first avoids a duplicate entry and moves a re-enabled terrain to the back, making
    // it the newest.
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    l.push_back(this);
}

void Terrain::onDisable() {
    auto& l = enabledTerrains();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

Terrain* Terrain::activeTerrain() {
    Engine* e = Engine::currentOrNull();
    const auto& l = enabledTerrains();
    // Walks from newest to oldest. The engine test is needed because the list is shared by all
    // engines; without a current engine nothing matches.
    for (auto it = l.rbegin(); it != l.rend(); ++it)
        if (&(*it)->gameObject().engine() == e && (*it)->isActiveAndEnabled()) return *it;
    return nullptr;
}

std::vector<Terrain*> Terrain::activeTerrains() {
    Engine* e = Engine::currentOrNull();
    std::vector<Terrain*> out;
    for (Terrain* t : enabledTerrains())
        if (&t->gameObject().engine() == e && t->isActiveAndEnabled()) out.push_back(t);
    return out;
}

void Terrain::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("heightmapResolution", heightmapResolution);
    v("alphamapResolution", alphamapResolution);
    v("alphamapLayers", alphamapLayers);
    v("size", size);
    v("heightmapFile", heightmapFile);
    v("alphamapFile", alphamapFile);
}

GW_REGISTER_COMPONENT(Terrain);

}  // namespace gw

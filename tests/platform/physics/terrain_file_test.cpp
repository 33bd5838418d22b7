/*
 * Checks that a terrain fills its heights and layer weights from raw files below the content root,
 * and stays flat with an error logged when a file can't be used. The fixture makes a temporary
 * content root, writes small files there and builds a 3 by 3 terrain. File names and resolutions
 * are set before terrainData() is asked for, since the byte count has to fit them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"
#include "platform/physics/terrain.h"

using namespace gw;
namespace fs = std::filesystem;

namespace {

class TerrainFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files.
        root = fs::temp_directory_path() / ("gw_terrain_files_" + std::to_string(::getpid()));
        fs::create_directories(root / "terrain");
        ResourcePath::setContentRoot(root);
    }
    void TearDown() override {
        // The content root is static state, so it is reset for the tests that follow.
        ResourcePath::setContentRoot({});
        fs::remove_all(root);
    }
    void write(const std::string& name, const std::vector<unsigned char>& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a terrain reads them.
        std::ofstream(root / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
    }
    Terrain* makeTerrain() {
        auto* t = engine.createObject("terrain")->addComponent<Terrain>();
        t->heightmapResolution = 3;
        t->alphamapResolution = 2;
        t->alphamapLayers = 2;
        t->size = {10, 100, 10};
        return t;
    }
    fs::path root;
    Engine engine;
};

TEST_F(TerrainFileTest, HeightsAndWeightsComeFromRawFiles) {
    std::vector<unsigned char> heights;
    for (int i = 0; i < 9; ++i) {
        unsigned v = i == 4 ? 65535u : i * 1000u;  // a peak in the middle
        // Low byte first, two bytes per sample.
        heights.push_back(v & 0xff);
        heights.push_back(v >> 8);
    }
    write("terrain/h.r16", heights);
    // Two layer bytes per sample, X running fastest: (0, 0) is 255, 0 and (0, 1) is 128, 127.
    write("terrain/s.raw", {255, 0, 0, 255, 128, 127, 0, 255});
    Terrain* t = makeTerrain();
    t->heightmapFile = "terrain/h.r16";
    t->alphamapFile = "terrain/s.raw";
    TerrainData* d = t->terrainData();
    EXPECT_FLOAT_EQ(d->getHeight(1, 1), 100.f);
    EXPECT_NEAR(d->getHeight(2, 0), 2000.f / 65535.f * 100.f, 1e-3);
    EXPECT_NEAR(d->getHeight(0, 1), 3000.f / 65535.f * 100.f, 1e-3);  // rows run along Z
    EXPECT_FLOAT_EQ(d->alphamap(0, 0, 0), 1.f);
    EXPECT_FLOAT_EQ(d->alphamap(1, 0, 1), 1.f);
    EXPECT_NEAR(d->alphamap(0, 1, 0), 128 / 255.f, 1e-6);
}

TEST_F(TerrainFileTest, WrongSizeOrRefusedPathLeavesFlatTerrainWithALogLine) {
    // Three bytes, where 3 by 3 samples need 18.
    write("terrain/short.r16", {1, 2, 3});
    for (const char* name : {"terrain/short.r16", "terrain/missing.r16", "../outside.r16"}) {
        Engine e;
        LogCapture log;
        auto* t = e.createObject("terrain")->addComponent<Terrain>();
        t->heightmapResolution = 3;
        t->heightmapFile = name;
        EXPECT_FLOAT_EQ(t->terrainData()->maxHeight(), 0.f) << name;
        EXPECT_GE(log.errors(), 1) << name;
    }
}

}  // namespace

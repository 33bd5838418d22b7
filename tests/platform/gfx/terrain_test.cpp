// Terrain chunks: only what was written is uploaded again, and the splat layers show where weighted.

#include <glm/gtc/quaternion.hpp>

#include "gfx_fixture.h"

namespace gw::gfx::testing {
namespace {

class TerrainTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (IsSkipped()) return;
        terrain = Terrain::create(129, 129, 64, 64);  // 4 x 4 chunks of 32 quads
        ASSERT_TRUE(terrain);
        terrain->position = {-50, 0, -50};
        terrain->size = {100, 20, 100};
    }
    std::unique_ptr<Terrain> terrain;
};

TEST_F(TerrainTest, WritesReuploadOnlyTheChunksTheyTouch) {
    EXPECT_EQ(terrain->chunksX(), 4);
    EXPECT_EQ(terrain->chunksZ(), 4);
    EXPECT_EQ(terrain->sync(), 16);
    EXPECT_EQ(terrain->sync(), 0);

    struct Case {
        const char* what;
        int x, z, w, d;
        int chunks;
    };
    const Case cases[] = {
        {"inside one chunk", 10, 10, 4, 4, 1},
        {"one sample before a seam (the seam vertex's normal changes)", 31, 10, 1, 2, 2},
        {"on the corner shared by four chunks", 32, 32, 1, 1, 4},
        {"the whole field", 0, 0, 129, 129, 16},
        {"partly outside is clipped", 120, 120, 50, 50, 1},
        {"wholly outside changes nothing", 200, 200, 5, 5, 0},
    };
    for (const auto& c : cases) {
        std::vector<float> v(static_cast<size_t>(c.w) * c.d, 0.5f);
        terrain->setHeights(c.x, c.z, c.w, c.d, v.data());
        EXPECT_EQ(terrain->dirtyChunks(), c.chunks) << c.what;
        EXPECT_EQ(terrain->sync(), c.chunks) << c.what;
    }
    // Weights go to their texture alone.
    const std::vector<glm::vec4> w(16, glm::vec4(0, 1, 0, 0));
    terrain->setWeights(4, 4, 4, 4, w.data());
    EXPECT_EQ(terrain->dirtyChunks(), 0);
    EXPECT_FLOAT_EQ(terrain->weights()[5 * 64 + 5].y, 1.0f);

    terrain->heights()[64 * 129 + 64] = 1.0f;  // a direct write, then its region
    terrain->updateHeights(64, 64, 1, 1);
    EXPECT_EQ(terrain->sync(), 4);
    EXPECT_NEAR(terrain->sampleHeight(0.0f, 0.0f), 20.0f, 1e-3f);
}

TEST_F(TerrainTest, SplatLayersHeightsAndChunkCulling) {
    terrain->layers[0].tint = {0.9f, 0.1f, 0.1f, 1};
    terrain->layers[1].tint = {0.1f, 0.1f, 0.9f, 1};
    // The east half (x >= 32 of 64 weight samples) is layer 1.
    std::vector<glm::vec4> w(64 * 64);
    for (int z = 0; z < 64; ++z)
        for (int x = 0; x < 64; ++x) w[z * 64 + x] = x >= 32 ? glm::vec4(0, 1, 0, 0) : glm::vec4(1, 0, 0, 0);
    terrain->setWeights(0, 0, 64, 64, w.data());

    RenderScene scene;
    scene.environment.ambient = Colour(1.0f);
    scene.environment.sun.intensity = 0.0f;
    scene.terrains.push_back(terrain.get());
    Camera top;
    top.position = {0, 60, 0};
    top.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    top.fieldOfView = 30;
    Image img = frame(scene, {top});
    const Rgb west = at(img, kWidth / 2 - 40, kHeight / 2), east = at(img, kWidth / 2 + 40, kHeight / 2);
    EXPECT_TRUE(west.r > 200 && west.b < 60) << str(west);
    EXPECT_TRUE(east.b > 200 && east.r < 60) << str(east);
    const int drawn = renderer->stats().terrainChunksDrawn;
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 16) << "chunks outside the narrow view are culled";
    EXPECT_EQ(renderer->stats().terrainChunksUploaded, 16);

    // Raise a hill under the camera: it comes into view as the nearest surface.
    for (int z = 54; z < 75; ++z)
        for (int x = 54; x < 75; ++x) terrain->heights()[z * 129 + x] = 1.0f;  // 20 m high, 40 m below the camera
    terrain->updateHeights(54, 54, 21, 21);
    top.nearClip = 25.0f;
    top.farClip = 45.0f;  // only the hill's top lies within the clip range
    img = frame(scene, {top});
    EXPECT_EQ(renderer->stats().terrainChunksUploaded, 4);
    EXPECT_GT(at(img, kWidth / 2 - 40, kHeight / 2).r, 200) << "the hill top is drawn";
    EXPECT_LT(at(img, 5, 5).r, 200) << "the low ground beyond the far clip is not";
}

}  // namespace
}  // namespace gw::gfx::testing

// Scenes built from components, drawn headless through the bridge on Mesa's software GL.

#include <filesystem>

#include "platform/engine/log.h"
#include "platform/physics/terrain.h"
#include "platform/render/particle_system.h"
#include "platform/ui/widget.h"
#include "platform/vehicles/skid_marks.h"
#include "runtime_fixture.h"

namespace gwtest {
namespace {

// The helper box draws this unlit, so it reaches the window as about (229, 12, 12), well inside
// the bounds of isRed.
const gw::Color kRed{0.9f, 0.05f, 0.05f, 1.f};
const gw::Color kFog{0.20f, 0.75f, 0.35f, 1.f};
const gw::Color kYellow{1.f, 1.f, 0.f, 1.f};

// The fog must reach the ground but not the box: the box's front face is 5.5 units from the
// camera, short of the fog's start at 20, so its red stays pure. The ground is the only lit object
// here; the box keeps the helper's unlit default, so the sun cannot shift its colour.
TEST_F(BridgeTest, RedBoxInTheMiddleFogTowardTheFarEdgeAndTheLabelOnTop) {
    camera({0, 1, -6});
    gw::GameObject* sun = engine.createObject("Sun");
    sun->transform().setEulerAngles({50, 30, 0});
    sun->addComponent<gw::Light>()->type = gw::LightType::Directional;
    box("Red", {0, 1, 0}, kRed);
    box("Ground", {0, 0, 150}, {0.5f, 0.5f, 0.5f, 1}, {400, 400, 1}, true, "plane");
    gw::GameObject* settings = engine.createObject("Settings");
    auto* rs = settings->addComponent<gw::SceneRenderSettings>();
    rs->settings.fog = true;
    rs->settings.fogStartDistance = 20;
    rs->settings.fogEndDistance = 80;
    rs->settings.fogColor = kFog;
    rs->apply();

    gw::GameObject* ui = engine.createObject("UI");
    ui->addComponent<gw::UIRoot>();
    gw::GameObject* labelObj = engine.createObject("Title", &ui->transform());
    labelObj->transform().setLocalPosition({0, 250, 0});
    auto* label = labelObj->addComponent<gw::Label>();
    label->text = "GROUNDWORKS";
    label->fontSize = 60;
    label->alignment = gw::HAlign::Center;
    label->size = {800, 80};
    label->color = kYellow;

    const gw::gfx::Image img = frame();
    gw::gfx::savePng((std::filesystem::temp_directory_path() / "gw_runtime_scene.png").string(), img);
    const int w = img.width, h = img.height;
    ASSERT_EQ(w, kWidth);

    const Rgb centre = at(img, w / 2, h / 2);
    EXPECT_TRUE(isRed(centre)) << str(centre);
    // Just below the horizon the ground lies far past the fog's end; near the bottom it does not.
    const Rgb far = at(img, w / 10, h / 2 + 3);
    EXPECT_TRUE(near(far, kFog)) << str(far);
    EXPECT_FALSE(near(at(img, w / 10, h - 2), kFog, 40)) << str(at(img, w / 10, h - 2));

    // The label: centred 250 UI units above the middle of a 1280 x 720 area shown at half size.
    auto yellow = [](const Rgb& c) { return c.r > 200 && c.g > 200 && c.b < 80; };
    // The UI's middle is 360 units down and the label sits 250 above it, so its centre is canvas
    // row 110 and window row 55. The counted area, columns 120 to 520 and rows 35 to 75, is the
    // label's 800 x 80 size at half scale.
    const int cy = (360 - 250) / 2;
    const int inside = countPixels(img, w / 2 - 200, cy - 20, w / 2 + 200, cy + 20, yellow);
    EXPECT_GT(inside, 300);
    EXPECT_EQ(countPixels(img, 0, 0, w, h, yellow), inside) << "no label pixels outside its place";
    // Left and right halves of the centred text are about equally inked.
    const int left = countPixels(img, w / 2 - 200, cy - 20, w / 2, cy + 20, yellow);
    // The halves may differ by a quarter of all the yellow: with 1200 pixels counted, the left may
    // hold 450 to 750. Letters differ in width and ink, so an exact split cannot be expected.
    EXPECT_NEAR(left, inside - left, inside / 4);
    EXPECT_GT(bridge->stats().drawCalls, 2);
}

TEST_F(BridgeTest, NothingToDrawWithoutACameraButTheUi) {
    box("Red", {0, 1, 0}, kRed);
    const gw::gfx::Image img = frame();
    EXPECT_TRUE(bridge->cameras().empty());
    const Rgb c = at(img, kWidth / 2, kHeight / 2);
    // Exact black, without a tolerance: the box exists, but with no camera neither a background
    // nor a mesh may reach the window.
    EXPECT_EQ(c.r + c.g + c.b, 0) << str(c);
}

TEST_F(BridgeTest, CullingMaskAndLayerDistancesDecideWhatACameraDraws) {
    struct Case {
        const char* what;
        int layer;
        int mask;
        float layerDistance;  // for layer 8
        bool drawn;
    };
    // The box's centre is 6 units from the camera and its front face 5.5, so a limit of 4 drops it
    // and one of 10 keeps it. A limit of 0 means no limit. Mask -1 has every bit set, and ~(1 <<
    // 8) clears only the bit of layer 8.
    const Case cases[] = {
        {"default layer, every layer", 0, -1, 0, true},
        {"layer 8, every layer", 8, -1, 0, true},
        {"layer 8 masked out", 8, ~(1 << 8), 0, false},
        {"layer 8 beyond its distance", 8, -1, 4, false},
        {"layer 8 within its distance", 8, -1, 10, true},
        {"another layer's distance does not matter", 0, -1, 4, true},
    };
    gw::Camera* cam = camera({0, 1, -6});
    gw::MeshRenderer* r = box("Red", {0, 1, 0}, kRed);
    // The camera and the box are reused, so each pass sets the layer, the mask and the distances
    // again; leaving one out would let the previous case leak into the next.
    for (const Case& c : cases) {
        r->gameObject().setLayer(c.layer);
        cam->cullingMask = c.mask;
        // One slot for each of the 32 layers. Only slot 8 is ever filled, which lets the last case
        // show that a box on layer 0 ignores it.
        std::vector<float> d(32, 0.f);
        d[8] = c.layerDistance;
        cam->setLayerCullDistances(d);
        const gw::gfx::Image img = frame();
        EXPECT_EQ(isRed(at(img, kWidth / 2, kHeight / 2)), c.drawn) << c.what;
    }
}

// Viewport rects count from the bottom left, image rows from the top. The inset's rect therefore
// covers columns 320 to 640 and rows 0 to 180 of the image, and its middle is pixel (480, 90).
TEST_F(BridgeTest, CamerasDrawByDepthIntoTheirViewports) {
    gw::Camera* main = camera({0, 1, -6});
    main->clearFlags = gw::CameraClearFlags::SolidColor;
    main->backgroundColor = {0, 0, 1, 1};
    gw::Camera* inset = camera({0, 1, -6});
    // The higher depth draws later, so the inset's green covers the main camera's blue in its
    // quarter.
    inset->depth = 1;
    inset->rect = {0.5f, 0.5f, 0.5f, 0.5f};  // top-right quarter
    inset->clearFlags = gw::CameraClearFlags::SolidColor;
    inset->backgroundColor = {0, 1, 0, 1};
    box("Red", {0, 1, 0}, kRed, gw::Vec3(0.5f));
    const gw::gfx::Image img = frame();
    ASSERT_EQ(bridge->cameras().size(), 2u);
    EXPECT_TRUE(near(at(img, 5, kHeight - 5), {0, 0, 1, 1})) << "main camera's background bottom-left";
    EXPECT_TRUE(near(at(img, kWidth - 5, 5), {0, 1, 0, 1})) << "inset camera's background top-right";
    EXPECT_TRUE(isRed(at(img, kWidth * 3 / 4, kHeight / 4))) << "the inset sees the box in its own middle";
}

TEST_F(BridgeTest, MapCameraDrawsIntoARenderTextureThatAUiTextureShows) {
    camera({0, 1, -6})->clearFlags = gw::CameraClearFlags::SolidColor;
    gw::Camera* map = camera({0, 30, 0}, {90, 0, 0});
    // The helper tags every camera MainCamera; this one gives the tag up so that only the first
    // camera carries it.
    map->gameObject().setTag("Untagged");
    map->orthographic = true;
    map->orthographicSize = 4;
    map->clearFlags = gw::CameraClearFlags::SolidColor;
    map->backgroundColor = {0, 0, 0, 1};
    auto target = gw::RenderTexture::create(64, 64, "Minimap");
    map->setTargetTexture(target);
    box("Red", {0, 1, 0}, kRed, {2, 2, 2});
    // This writes the global settings directly, which the fixture resets around each test. The
    // box's top is 28 units below the map camera, far past the fog's end at 5, so fog applied to
    // the map would hide the red.
    gw::RenderSettings::get().fog = true;
    gw::RenderSettings::get().fogEndDistance = 5;  // the map camera must not be fogged over

    gw::GameObject* ui = engine.createObject("UI");
    ui->addComponent<gw::UIRoot>();
    gw::GameObject* texObj = engine.createObject("Map", &ui->transform());
    texObj->transform().setLocalPosition({-440, 160, 0});  // top-left corner area
    auto* tex = texObj->addComponent<gw::UITexture>();
    // At half scale this is 100 x 100 window pixels, columns and rows 50 to 150, so the probe at
    // (100, 100) reads the middle of the map, where the box is.
    tex->size = {200, 200};
    tex->textureObject = target;

    const gw::gfx::Image img = frame();
    // The scene's texture is only a handle; the bridge finds the GPU texture that belongs to it.
    // It is looked up after the frame that draws into it.
    gw::gfx::RenderTexture* gpu = bridge->renderTexture(target);
    ASSERT_TRUE(gpu);
    const gw::gfx::Image mapImage = gpu->read();
    EXPECT_TRUE(isRed(at(mapImage, 32, 32))) << str(at(mapImage, 32, 32));
    EXPECT_FALSE(isRed(at(mapImage, 2, 2)));
    // On screen: UI centre (-440, 160) -> canvas (200, 200) -> window pixels (100, 100).
    EXPECT_TRUE(isRed(at(img, 100, 100))) << str(at(img, 100, 100));
}

// The camera has a texture name but no texture object, and the fixture has cleared the named
// textures, so the frame itself must bring the texture into being at the size the camera asks for.
TEST_F(BridgeTest, ACameraNamingARenderTextureDrawsIntoItNotOverTheView) {
    gw::Camera* main = camera({0, 1, -6});
    main->clearFlags = gw::CameraClearFlags::SolidColor;
    main->backgroundColor = {0, 0, 1, 1};
    gw::Camera* map = camera({0, 1, -6});
    // It draws after the main camera, so if its output went to the window by mistake it would land
    // on top, and the blue corner checked below would show it.
    map->depth = 5;
    map->targetTextureName = "NotMadeYet";
    map->targetTextureWidth = 32;
    map->targetTextureHeight = 16;
    box("Red", {0, 1, 0}, kRed, gw::Vec3(0.2f));
    // Capturing starts before the frame, so a warning about the unknown name would be counted.
    gw::LogCapture log;
    const gw::gfx::Image img = frame();
    EXPECT_TRUE(near(at(img, 5, 5), {0, 0, 1, 1})) << "the main view is not covered";
    auto made = gw::RenderTexture::find("NotMadeYet");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->width(), 32);
    EXPECT_EQ(made->height(), 16);
    EXPECT_EQ(bridge->cameras().size(), 2u);
    EXPECT_EQ(log.count(gw::LogLevel::Warning), 0);
}

TEST_F(BridgeTest, MeshesAreSharedAndDentsRewriteTheSameGpuMesh) {
    camera({0, 1, -6});
    auto shared = gw::Mesh::box();
    gw::MeshRenderer* a = box("A", {-2, 1, 0}, kRed);
    gw::MeshRenderer* b = box("B", {2, 1, 0}, kRed);
    // The boxes swap their meshes before the first frame, so their own ones are never uploaded and
    // the cache holds a single mesh.
    a->getComponent<gw::MeshFilter>()->setSharedMesh(shared);
    b->getComponent<gw::MeshFilter>()->setSharedMesh(shared);
    frame();
    ASSERT_EQ(bridge->scene().items.size(), 2u);
    EXPECT_EQ(bridge->scene().items[0].mesh, bridge->scene().items[1].mesh) << "one upload for a shared mesh";
    EXPECT_EQ(bridge->cachedMeshes(), 1u);

    // A dent: the filter's own copy moves a vertex; the GPU mesh is rewritten in place.
    gw::Mesh& own = a->getComponent<gw::MeshFilter>()->mesh();
    frame();
    const gw::gfx::Mesh* before = bridge->scene().items[0].mesh;
    ASSERT_NE(before, bridge->scene().items[1].mesh);
    // This is a copy of the vertex list; moving v[0] has no effect on the mesh until setVertices
    // hands the list back.
    auto v = own.vertices();
    v[0] += gw::Vec3(0, -0.3f, 0);
    own.setVertices(v);
    frame();
    EXPECT_EQ(bridge->scene().items[0].mesh, before);
    EXPECT_FLOAT_EQ(before->positions()[0].y, v[0].y);

    // New triangles need a new upload.
    auto idx = own.indices();
    // Swapping two corners of the first triangle keeps the index count the same, so the change
    // must be noticed by more than the size.
    std::swap(idx[0], idx[1]);
    own.setIndices(idx);
    frame();
    // Only the address is compared; after a new upload the old mesh may be gone and must not be
    // read through this pointer.
    EXPECT_NE(bridge->scene().items[0].mesh, before);
}

TEST_F(BridgeTest, MaterialEditsReachTheDrawItem) {
    camera({0, 1, -6});
    gw::MeshRenderer* r = box("Box", {0, 1, 0}, kRed);
    // The first frame comes before the edits, so the bridge already holds a GPU material that the
    // changes have to reach.
    frame();
    ASSERT_EQ(bridge->scene().items.size(), 1u);
    r->material().setColor({0, 1, 0, 1});
    r->material().setMainTextureOffset({0.25f, 0.5f});
    const gw::gfx::Image img = frame();
    const gw::gfx::Material* m = bridge->scene().items[0].material;
    EXPECT_FLOAT_EQ(m->colour.g, 1.f);
    // The box has no texture, so the offset cannot be seen in the image and is read from the draw
    // item instead.
    EXPECT_FLOAT_EQ(m->textureOffset.x, 0.25f);
    EXPECT_TRUE(near(at(img, kWidth / 2, kHeight / 2), {0, 1, 0, 1})) << str(at(img, kWidth / 2, kHeight / 2));
    r->setEnabled(false);
    frame();
    EXPECT_TRUE(bridge->scene().items.empty()) << "a disabled renderer draws nothing";
}

TEST_F(BridgeTest, TerrainWritesReuploadOnlyTheChunksTheyTouch) {
    camera({0, 40, -60}, {30, 0, 0});
    gw::GameObject* go = engine.createObject("Ground");
    go->transform().setPosition({-64, 0, -64});
    auto* terrain = go->addComponent<gw::Terrain>();
    terrain->heightmapResolution = 129;  // 128 quads a side: 4 x 4 chunks of 32
    terrain->alphamapResolution = 64;
    terrain->alphamapLayers = 2;
    terrain->size = {128, 20, 128};
    gw::TerrainData* data = terrain->terrainData();

    frame();
    ASSERT_EQ(bridge->scene().terrains.size(), 1u);
    EXPECT_EQ(bridge->stats().terrainChunksUploaded, 16) << "the first frame uploads everything";
    frame();
    EXPECT_EQ(bridge->stats().terrainChunksUploaded, 0) << "nothing written, nothing uploaded";

    struct Case {
        const char* what;
        int x, z, w, h;
        int chunks;
    };
    // Chunks meet at samples 0, 32, 64, 96 and 128 and share the samples on their edges. Samples
    // 40 to 42 lie in one chunk; sample (64, 64) is a corner of four; rows 31 and 32 touch the
    // chunk ending at 32 and the one starting there.
    const Case cases[] = {
        {"inside one chunk", 40, 40, 3, 3, 1},
        {"on the corner of four chunks", 64, 64, 1, 1, 4},
        {"along an edge between two", 10, 31, 4, 2, 2},
    };
    for (const Case& c : cases) {
        data->setHeights(c.x, c.z, gw::HeightBlock(c.w, c.h, 0.5f));
        frame();
        EXPECT_EQ(bridge->stats().terrainChunksUploaded, c.chunks) << c.what;
        const gw::gfx::Terrain& g = *bridge->scene().terrains[0];
        // Heights are kept as fractions, not world units: the value read back is 0.5, not 10 out
        // of the terrain's 20.
        EXPECT_FLOAT_EQ(g.height(c.x, c.z), 0.5f) << c.what;
    }
    // Weights live in a texture: no chunk is rebuilt for them.
    data->setAlphamaps(0, 0, gw::AlphaBlock(8, 8, 2, 0.5f));
    frame();
    EXPECT_EQ(bridge->stats().terrainChunksUploaded, 0);
    EXPECT_FLOAT_EQ(bridge->scene().terrains[0]->weights()[0].y, 0.5f);

    // A new resolution rebuilds the terrain at its new size.
    data->setHeightmapResolution(65);
    frame();
    EXPECT_EQ(bridge->scene().terrains[0]->heightWidth(), 65);
    EXPECT_EQ(bridge->stats().terrainChunksUploaded, 4);
    EXPECT_EQ(bridge->cachedTerrains(), 1u);
}

TEST_F(BridgeTest, SkidMarksAreDrawnAsGroundQuadsRebuiltOnlyWhenChanged) {
    // Four units up and four back, tilted down by 45 degrees, the camera looks straight at the
    // origin, which puts the trail in the middle of the image.
    camera({0, 4, -4}, {45, 0, 0});
    box("Ground", {0, 0, 0}, {1, 1, 1, 1}, {20, 20, 1}, false, "plane");
    auto* marks = engine.createObject("Skids")->addComponent<gw::SkidMarks>();
    marks->color = {0, 0, 0, 1};
    int prev = -1;
    // Each call returns the index of its point, and passing it to the next call joins the two; -1
    // starts a new trail. The points lie at z -1.5, -0.5, 0.5 and 1.5, so the middle strip covers
    // the origin.
    for (int i = 0; i < 4; ++i) prev = marks->add({0, 0, i - 1.5f}, {0, 1, 0}, {1, 0, 0}, 0.5f, 1.f, prev);
    marks->add({3, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0.5f, 1.f, -1);  // a new trail's first point: no strip yet

    const gw::gfx::Image img = frame();
    gw::gfx::savePng((std::filesystem::temp_directory_path() / "gw_runtime_skids.png").string(), img);
    ASSERT_EQ(bridge->scene().quads.size(), 1u);
    const gw::gfx::QuadBatch* batch = bridge->scene().quads[0];
    EXPECT_EQ(batch->vertices.size(), 3u * 4u) << "three strips join four points";
    // The mark is 0.5 wide and centred on x = 0, so its edges are at -0.25 and 0.25.
    EXPECT_NEAR(batch->vertices[0].position.x, -0.25f, 1e-5f);
    const Rgb onTrail = at(img, kWidth / 2, kHeight / 2);
    EXPECT_LT(onTrail.r, 60) << str(onTrail);
    EXPECT_GT(at(img, kWidth / 2 + 100, kHeight / 2).r, 200) << "the ground beside it stays white";

    // The address of the vertex storage is kept to compare with the next frame's. It is not used
    // after clear(), which may release the storage.
    const gw::gfx::QuadVertex* data = batch->vertices.data();
    frame();
    EXPECT_EQ(bridge->scene().quads[0]->vertices.data(), data) << "unchanged marks are not rebuilt";
    marks->clear();
    frame();
    EXPECT_TRUE(bridge->scene().quads.empty());
}

TEST_F(BridgeTest, ParticlesAndLinesBecomeBatchesInWorldSpace) {
    camera({0, 1, -6});
    gw::GameObject* dustObj = engine.createObject("Dust");
    dustObj->transform().setPosition({0, 1, 0});
    auto* dust = dustObj->addComponent<gw::ParticleSystem>();
    dust->playOnAwake = false;
    dust->rateOverTime = 0;
    dust->startSpeed = 0;
    dust->startColor = {1, 0, 0, 1};
    // With playOnAwake off and a rate of zero, particles come from this call alone. The batch is
    // compared with the system's own count after the step, not with 20.
    dust->emit(20);
    auto* line = engine.createObject("Line")->addComponent<gw::LineRenderer>();
    line->loop = true;
    line->setPositions({{-1, 2, 0}, {1, 2, 0}, {0, 3, 0}});
    line->setWidth(0.2f, 0.1f);
    frame();
    ASSERT_EQ(bridge->scene().particles.size(), 1u);
    const gw::gfx::ParticleBatch& b = *bridge->scene().particles[0];
    ASSERT_EQ(b.particles.size(), static_cast<size_t>(dust->particleCount()));
    EXPECT_GT(b.particles.size(), 0u);
    // The system may keep particles relative to its object, which stands at y = 1, so
    // worldPosition gives the value the batch has to match.
    EXPECT_NEAR(b.particles[0].position.y, dust->worldPosition(dust->particles()[0]).y, 1e-5f);
    EXPECT_FLOAT_EQ(b.particles[0].colour.r, dust->particles()[0].color.r);
    ASSERT_EQ(bridge->scene().lines.size(), 1u);
    const gw::gfx::LineStrip& l = *bridge->scene().lines[0];
    ASSERT_EQ(l.points.size(), 4u) << "a loop closes on its first point";
    EXPECT_EQ(l.points.back(), l.points.front());
    EXPECT_FLOAT_EQ(l.startWidth, 0.2f);

    // An empty system and a disabled line must leave no batch at all, not an empty one.
    dust->clear();
    line->setEnabled(false);
    frame();
    EXPECT_TRUE(bridge->scene().particles.empty());
    EXPECT_TRUE(bridge->scene().lines.empty());
}

TEST_F(BridgeTest, MarkupColoursAndEffectsOfLabelsAreDrawn) {
    gw::GameObject* ui = engine.createObject("UI");
    ui->addComponent<gw::UIRoot>();
    auto* label = engine.createObject("Label", &ui->transform())->addComponent<gw::Label>();
    label->text = "[ff0000]RED[-] WHITE";
    label->fontSize = 80;
    label->size = {1000, 100};
    label->alignment = gw::HAlign::Center;
    label->effect = gw::Label::Effect::Shadow;
    label->effectColor = {0, 0, 1, 1};
    // Six UI units are three window pixels, enough for the blue to show beside the letters.
    label->effectDistance = {6, 6};
    const gw::gfx::Image img = frame();
    // No pixel can pass two of these tests, and the black window passes none, so each count
    // measures one ink alone.
    auto red = [](const Rgb& c) { return c.r > 200 && c.g < 60 && c.b < 60; };
    auto white = [](const Rgb& c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    auto blue = [](const Rgb& c) { return c.b > 200 && c.r < 60 && c.g < 60; };
    const int w = kWidth, h = kHeight;
    // "RED" comes first, so the red ink lies left of the white.
    EXPECT_GT(countPixels(img, 0, 0, w / 2, h, red), 100);
    // The text is centred as a whole and WHITE is longer than RED, so the red ends left of the
    // middle; the 40 pixels are slack.
    EXPECT_EQ(countPixels(img, w / 2 + 40, 0, w, h, red), 0);
    EXPECT_GT(countPixels(img, w / 2, 0, w, h, white), 100);
    EXPECT_GT(countPixels(img, 0, 0, w, h, blue), 100) << "the shadow";
}

TEST_F(BridgeTest, TextMeasuringUsesTheFont) {
    const gw::Vec2 wide = gw::TextMetrics::measure("WWWW", 20);
    const gw::Vec2 narrow = gw::TextMetrics::measure("iiii", 20);
    EXPECT_GT(wide.x, narrow.x * 2) << "real glyph widths, not the per-character estimate";
    // The bridge supplies the real measuring, so dropping it brings the estimate back. TearDown
    // resets the pointer again, which does nothing when it is already null.
    bridge.reset();
    // The estimate depends on the number of characters, so two strings of four come out equally
    // wide.
    EXPECT_FLOAT_EQ(gw::TextMetrics::measure("WWWW", 20).x, gw::TextMetrics::measure("iiii", 20).x)
        << "the estimate comes back when the canvas goes";
}

}  // namespace
}  // namespace gwtest

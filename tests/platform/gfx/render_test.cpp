// Headless frames on Mesa's software GL: what a player must see, and what the renderer must skip.

#include <filesystem>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "gfx_fixture.h"
#include "platform/engine/log.h"

namespace gw::gfx::testing {
namespace {

// The scale acts on the mesh first and the move second, so p is where the mesh's origin ends up
// whatever the scale.
glm::mat4 placed(const glm::vec3& p, const glm::vec3& scale = glm::vec3(1.0f)) {
    return glm::scale(glm::translate(glm::mat4(1.0f), p), scale);
}

const Colour kFog{0.20f, 0.75f, 0.35f, 1.0f};
const Colour kLabel{1.0f, 1.0f, 0.0f, 1.0f};

// Gives each test two meshes, three materials and a camera at height 1, six units back along Z, so
// that something at {0, 1, 0} appears in the middle of the picture. Scene items hold plain
// pointers to these members, and whatever a test adds must likewise live until its last frame is
// drawn.
class SceneTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // A skip in the base SetUp only returns from that function; without this check, meshes
        // would be created with no GL context.
        if (IsSkipped()) return;
        box = Mesh::create(makeBox());
        plane = Mesh::create(makePlane(400.0f, 400.0f, 4));
        red.colour = {0.9f, 0.05f, 0.05f, 1.0f};
        grey.colour = {0.5f, 0.5f, 0.5f, 1.0f};
        blue.colour = {0.1f, 0.2f, 0.95f, 1.0f};
        // Unlit materials show their own colour whatever the light, which allows fixed limits: red
        // at 0.9 comes out near 230 of 255, above the 200 asked for.
        blue.lit = false;
        red.lit = false;
        camera.position = {0.0f, 1.0f, -6.0f};
        scene.environment.fog = {true, 20.0f, 80.0f, kFog};
    }
    std::shared_ptr<Mesh> box, plane;
    Material red, grey, blue;
    Camera camera;
    RenderScene scene;
};

TEST_F(SceneTest, RedBoxInTheMiddleFogTowardTheFarEdgeAndTheLabelOnTop) {
    scene.items.push_back({box.get(), placed({0, 1, 0}), &red, 0});
    scene.items.push_back({plane.get(), placed({0, 0, 150}), &grey, 0});
    auto ui = UiCanvas::create();
    ASSERT_TRUE(ui);

    renderer->beginFrame();
    renderer->render(scene, {&camera, 1}, size());
    // The canvas draws over the finished scene, and the pixels are read only after end(), so that
    // the label is in the picture.
    ui->begin(size());
    ui->text("GROUNDWORKS", {40, 30}, 64, kLabel);
    const glm::vec2 labelSize = ui->measureText("GROUNDWORKS", 64);
    ui->end(&renderer->stats());
    const Image img = readFramebuffer(0, 0, size().x, size().y);
    // Saved for a person to look at; no check reads it back.
    savePng((std::filesystem::temp_directory_path() / "gw_gfx_scene.png").string(), img);

    const int w = img.width, h = img.height;
    const Rgb centre = at(img, w / 2, h / 2);
    EXPECT_GT(centre.r, 180) << str(centre);
    EXPECT_LT(centre.g, 40) << str(centre);
    EXPECT_LT(centre.b, 40) << str(centre);

    // Just below the horizon the ground is far past the fog's end; at the bottom it is near.
    const Rgb far = at(img, w / 10, h / 2 + 3);
    // Image rows count from the top, so h / 2 + 3 lies three rows below the horizon and h - 2
    // almost at the lower edge.
    EXPECT_TRUE(near(far, kFog)) << str(far);
    Camera clearView = camera;
    clearView.fog = false;
    // Draws over the window, which does no harm as img was read before. The wide tolerance of 40
    // makes this check stricter: some channel must differ from the fog by more than that.
    EXPECT_FALSE(near(at(frame(scene, {clearView}), w / 10, h / 2 + 3), kFog, 40)) << "a camera may ignore the fog";
    const Rgb nearGround = at(img, w / 10, h - 2);
    EXPECT_FALSE(near(nearGround, kFog, 40)) << str(nearGround);
    EXPECT_GT(nearGround.r, 40) << "the ground is lit: " << str(nearGround);
    // The sky darkens from the horizon upward.
    const Rgb horizon = at(img, w - 10, h / 2 - 3), zenithward = at(img, w - 10, 2);
    EXPECT_TRUE(near(horizon, scene.environment.sky.horizon, 20)) << str(horizon);
    EXPECT_LT(zenithward.r, horizon.r - 40) << str(zenithward);

    // The label's pixels sit in the rectangle measured for it, in virtual units scaled to the window.
    const float s = ui->scale();
    // At 0.5 the 640 x 360 window stands for 1280 x 720 virtual units, so the label's corner {40,
    // 30} falls on pixel {20, 15}.
    EXPECT_FLOAT_EQ(s, 0.5f);
    auto yellow = [](const Rgb& c) { return c.r > 200 && c.g > 200 && c.b < 80; };
    // The casts round down and countPixels leaves out the upper bound, so the + 1 keeps the last
    // partly covered row and column.
    const int inside = countPixels(img, int(40 * s), int(30 * s), int((40 + labelSize.x) * s) + 1,
                                   int((30 + labelSize.y) * s) + 1, yellow);
    EXPECT_GT(inside, 200);
    EXPECT_EQ(countPixels(img, 0, 0, w, h, yellow), inside) << "no label pixels outside its rectangle";
}

TEST_F(SceneTest, LeftHandedWorldIsNotMirrored) {
    // +X is to the right of a camera with identity rotation; +Y is up.
    scene.environment.fog.enabled = false;
    scene.items.push_back({box.get(), placed({2, 1, 0}), &blue, 0});
    scene.items.push_back({box.get(), placed({-2, 1, 0}), &red, 0});
    scene.items.push_back({box.get(), placed({0, 3, 0}, glm::vec3(0.5f)), &blue, 0});
    const Image img = frame(scene, {camera});
    const int w = img.width, h = img.height;
    // Viewport positions run from 0 to 1 with y upward, and z is the distance in front of the
    // camera: from -6 to 0 makes 6.
    const glm::vec3 right = worldToViewport(makeClipSpace(camera, float(w) / h), {2, 1, 0});
    EXPECT_GT(right.x, 0.5f);
    EXPECT_NEAR(right.z, 6.0f, 1e-4f);
    // Rows count downward while viewport y counts upward, hence the flip.
    const Rgb r = at(img, int(right.x * w), h - 1 - int(right.y * h));
    EXPECT_GT(r.b, 200) << str(r);
    // The camera stands at x 0, so the box at -2 appears at the mirrored position 1 - right.x. A
    // mirrored picture would swap red and blue here.
    const Rgb l = at(img, int((1 - right.x) * w), h - 1 - int(right.y * h));
    EXPECT_GT(l.r, 200) << str(l);
    const glm::vec3 up = worldToViewport(makeClipSpace(camera, float(w) / h), {0, 3, 0});
    EXPECT_GT(up.y, 0.5f);
    EXPECT_GT(at(img, w / 2, h - 1 - int(up.y * h)).b, 200);
}

TEST_F(SceneTest, FrontFacesAreTheClockwiseOnes) {
    // A plane facing +Y is seen from above and culled from below.
    scene.environment.fog.enabled = false;
    // The scale of 0.01 shrinks the 400-unit plane to 4 units.
    scene.items.push_back({plane.get(), placed({0, 0, 0}, glm::vec3(0.01f)), &red, 0});
    for (float y : {5.0f, -5.0f}) {
        camera.position = {0, y, 0};
        // A turn of +90 degrees about X looks straight down and -90 straight up, so the plane is
        // in the middle both times and only its facing changes.
        camera.rotation = glm::angleAxis(glm::radians(y > 0 ? 90.0f : -90.0f), glm::vec3(1, 0, 0));
        const Image img = frame(scene, {camera});
        const Rgb c = at(img, img.width / 2, img.height / 2);
        EXPECT_EQ(c.r > 200, y > 0) << "camera at y " << y << " sees " << str(c);
    }
}

TEST_F(SceneTest, CullingCountsOnlyWhatTheCameraSees) {
    // One bit per layer: everything is drawn but layer 9. Of the cull distances, only that of
    // layer 8 is set.
    camera.cullingMask = kAllLayers & ~(1u << 9);
    camera.layerCullDistances[8] = 100.0f;
    struct Group {
        const char* what;
        glm::vec3 first;
        int layer;
        bool seen;
    };
    const Group groups[] = {
        {"in front, near", {0, 1, 10}, 0, true},
        {"behind the camera", {0, 1, -20}, 0, false},
        {"layer 8 beyond its cull distance", {0, 1, 150}, 8, false},
        {"layer 8 within its cull distance", {0, 1, 60}, 8, true},
        {"layer 9 masked out", {0, 1, 12}, 9, false},
        {"far off to the side", {500, 1, 10}, 0, false},
        {"beyond the far clip", {0, 1, 1200}, 0, false},
    };
    int expected = 0;
    for (const Group& g : groups) {
        RenderScene one;
        // Ten boxes stepping 0.5 sideways and 1 in depth. Each group stays wholly on one side of
        // its limit: layer 8 from z 60 to 69 is 66 to 75 units from the camera, well under 100.
        for (int i = 0; i < 10; ++i) one.items.push_back({box.get(), placed(g.first + glm::vec3(i * 0.5f, 0, i)), &red, g.layer});
        for (int i = 0; i < 10; ++i) scene.items.push_back(one.items[i]);
        frame(one, {camera});
        EXPECT_EQ(renderer->stats().itemsVisible, g.seen ? 10 : 0) << g.what;
        EXPECT_EQ(renderer->stats().drawCalls, (g.seen ? 10 : 0) + 1) << g.what << " (plus the sky)";
        expected += g.seen ? 10 : 0;
    }
    // All groups together: 20 of the 70 items are seen and 50 culled. At 12 triangles a box, plus
    // one for the sky, that makes 241 triangles.
    frame(scene, {camera});
    EXPECT_EQ(renderer->stats().itemsVisible, expected);
    EXPECT_EQ(renderer->stats().itemsCulled, int(scene.items.size()) - expected);
    EXPECT_EQ(renderer->stats().triangles, expected * 12 + 1);
}

TEST_F(SceneTest, CamerasDrawByDepthIntoTheirViewports) {
    scene.environment.fog.enabled = false;
    // Both boxes stand in the same place on different layers, and each camera's mask picks one, so
    // the colour tells which camera drew a pixel.
    scene.items.push_back({box.get(), placed({0, 1, 0}), &red, 0});
    scene.items.push_back({box.get(), placed({0, 1, 0}), &blue, 1});
    Camera overlay = camera;
    overlay.viewport = {0.5f, 0.5f, 0.5f, 0.5f};  // top-right quarter
    // Clears depth but keeps the colours the main camera has already drawn.
    overlay.clearFlags = ClearFlags::DepthOnly;
    overlay.cullingMask = 1u << 1;
    overlay.depth = 1;
    camera.cullingMask = 1u << 0;
    // Given in the wrong order on purpose: depth decides.
    const Image img = frame(scene, {overlay, camera});
    const int w = img.width, h = img.height;
    // Row h / 2 is the first one below the overlay's quarter, so this pixel belongs to the main
    // camera alone.
    EXPECT_GT(at(img, w / 2, h / 2).r, 200) << "the main camera's red box";
    const Rgb q = at(img, w * 3 / 4, h / 4);
    EXPECT_GT(q.b, 200) << "the overlay's blue box in the top-right quarter: " << str(q);
}

TEST_F(SceneTest, MinimapCameraRendersIntoATextureTheUiDraws) {
    scene.environment.fog.enabled = false;
    auto target = RenderTexture::create(64, 64);
    ASSERT_TRUE(target);
    Camera map;
    map.orthographic = true;
    // Half the visible height: 20 units over 64 pixels is 3.2 pixels a unit. The box at z 5 is
    // therefore centred 16 pixels above the middle row 32, at row 16; row 48 is where it would be
    // if the map were upside down.
    map.orthographicSize = 10;
    map.position = {0, 50, 0};
    map.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));  // looking down, +Z up on the map
    map.clearFlags = ClearFlags::SolidColour;
    map.background = {0, 0, 0, 1};
    map.target = target.get();
    // A red box north (+Z) of the map's centre: on the upper half of the map.
    scene.items.push_back({box.get(), placed({0, 0, 5}, glm::vec3(4)), &red, 0});
    frame(scene, {map});
    const Image rt = target->read();
    EXPECT_GT(rt.channel(32, 16, 0), 200);
    EXPECT_LT(rt.channel(32, 48, 0), 20);

    // Framebuffer 0 is the window. It is cleared to black so that any red found there must come
    // from the map image.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    auto ui = UiCanvas::create();
    ui->begin(size());
    // At scale 0.5 the 400-unit square covers 200 pixels from the top left. Map rows 16 and 48 of
    // 64 thus land on window rows 50 and 150.
    ui->image(*target, {0, 0, 400, 400});
    ui->end();
    const Image img = readFramebuffer(0, 0, size().x, size().y);
    EXPECT_GT(at(img, 100, 50).r, 200) << "the map is upright in the UI";
    EXPECT_LT(at(img, 100, 150).r, 20);
}

TEST_F(SceneTest, ParticlesLinesAndSkidMarksAreDrawn) {
    scene.environment.fog.enabled = false;
    ParticleBatch sparks;
    sparks.particles.push_back({{-1, 1, 0}, 1.0f, {1, 1, 0, 1}, 0});
    LineStrip line;
    line.points = {{1, 0.5f, 0}, {1, 1.5f, 0}};
    line.startWidth = line.endWidth = 0.5f;
    line.startColour = line.endColour = {0, 1, 1, 1};
    QuadBatch skids;
    const Colour dark{0.05f, 0.05f, 0.05f, 1};
    // The mark lies at y 0, the same height as the ground added below, so it must win over a
    // surface at equal depth to be seen. Its middle is {0, 0, -2.5}, the point sampled later.
    skids.vertices = {{{-1, 0, -3}, {0, 0}, dark}, {{-1, 0, -2}, {0, 1}, dark}, {{1, 0, -2}, {1, 1}, dark},
                      {{1, 0, -3}, {1, 0}, dark}};
    scene.particles.push_back(&sparks);
    scene.lines.push_back(&line);
    scene.quads.push_back(&skids);
    scene.items.push_back({plane.get(), placed({0, 0, 0}), &grey, 0});
    const Image img = frame(scene, {camera});
    const ClipSpace clip = makeClipSpace(camera, float(img.width) / img.height);
    // Finds the pixel that shows a world point, so the checks do not depend on the camera's field
    // of view.
    auto px = [&](glm::vec3 p) {
        const glm::vec3 v = worldToViewport(clip, p);
        return at(img, int(v.x * img.width), img.height - 1 - int(v.y * img.height));
    };
    const Rgb spark = px({-1, 1, 0}), l = px({1, 1, 0}), skid = px({0, 0, -2.5f});
    EXPECT_TRUE(spark.r > 200 && spark.g > 200 && spark.b < 60) << str(spark);
    EXPECT_TRUE(l.r < 40 && l.g > 200 && l.b > 200) << str(l);
    EXPECT_TRUE(skid.r < 30 && skid.g < 30) << str(skid);
    EXPECT_EQ(renderer->stats().drawCalls, 1 + 1 + 3);  // sky, plane, three batches
}

TEST_F(SceneTest, DentedMeshDrawsItsNewShape) {
    scene.environment.fog.enabled = false;
    MeshData data = makeBox();
    auto dented = Mesh::create(data);
    scene.items.push_back({dented.get(), placed({0, 1, 0}), &red, 0});
    EXPECT_GT(at(frame(scene, {camera}), kWidth / 2, kHeight / 2).r, 200);
    for (auto& p : data.positions) p.x += 3.0f;  // pushed right out of the centre
    ASSERT_TRUE(dented->updateVertices(data.positions));
    // The bounds must follow the vertices, or culling would go on using the old place.
    EXPECT_FLOAT_EQ(dented->boundsCentre().x, 3.0f);
    EXPECT_LT(at(frame(scene, {camera}), kWidth / 2, kHeight / 2).r, 200);

    LogCapture log;
    Log::setEcho(false);
    // Three positions do not match the mesh's vertex count, so the update is refused with a single
    // error.
    EXPECT_FALSE(dented->updateVertices(std::span(data.positions).first(3)));
    Log::setEcho(true);
    EXPECT_EQ(log.errors(), 1);
}

}  // namespace
}  // namespace gw::gfx::testing

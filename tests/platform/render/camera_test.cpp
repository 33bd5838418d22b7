/*
 * Checks how a camera maps between world, screen and viewport space, how the main camera is
 * chosen, and how camera fields load from scene text. The fixture fixes the screen at 1280 x 720,
 * and the pixel numbers expected below follow from that size unless a target texture replaces it.
 * A helper builds a tagged object with a Camera on it inside the fixture's engine, and the tests
 * then set public fields and read the results back without stepping a frame.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

using namespace gw;

namespace {

// gtest builds a new fixture for each test, so the engine and its objects start empty, and the
// engine is destroyed only after TearDown() has run.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        Screen::setSize(1280, 720);
    }
    void TearDown() override { Log::setEcho(true); }
    // The default tag is the one Camera::main() looks for, so a test that wants a camera to be
    // passed over has to give another tag.
    Camera* makeCamera(const Vec3& pos, const Vec3& euler, const char* tag = "MainCamera") {
        GameObject* go = engine.createObject("Cam");
        go->setTag(tag);
        go->transform().setPosition(pos);
        go->transform().setEulerAngles(euler);
        return go->addComponent<Camera>();
    }
    Engine engine;
};

void expectNear(const Vec3& a, const Vec3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, WorldToScreenRoundTrip) {
    struct Case {
        bool ortho;
        Vec3 pos, euler;
        Vec4 rect;
    } cases[] = {
        {false, {0, 0, 0}, {0, 0, 0}, {0, 0, 1, 1}},
        {false, {10, 5, -3}, {20, 45, 0}, {0, 0, 1, 1}},
        {false, {-2, 30, 7}, {90, 0, 0}, {0.5f, 0, 0.5f, 0.5f}},
        {true, {0, 100, 0}, {90, 0, 0}, {0, 0, 1, 1}},
        {true, {3, 4, 5}, {10, 200, 5}, {0.25f, 0.25f, 0.5f, 0.5f}},
    };
    // These are offsets in the camera's own space, with z as the distance ahead. The tolerances
    // below grow with z: 0.01 at z = 4, about 0.24 at z = 120.
    const Vec3 points[] = {{0, 0, 10}, {3, -2, 25}, {-7, 1, 4}, {0.5f, 0.5f, 120}};
    for (const auto& c : cases) {
        Camera* cam = makeCamera(c.pos, c.euler);
        cam->orthographic = c.ortho;
        cam->orthographicSize = 40;
        cam->rect = c.rect;
        for (const Vec3& local : points) {
            // The point placed in front of the camera, so it is on screen or near it.
            const Vec3 world = cam->transform().transformPoint(local);
            const Vec3 s = cam->worldToScreenPoint(world);
            // Screen z carries the distance ahead of the camera, which is what lets
            // screenToWorldPoint() undo the projection from s alone.
            EXPECT_NEAR(s.z, local.z, 1e-3f);
            expectNear(cam->screenToWorldPoint(s), world, 2e-3f * (1 + local.z));
            // The ray through the screen point passes the world point.
            const Ray r = cam->screenPointToRay(Vec2(s));
            // Projects the offset from the ray's origin onto its direction, so the check holds
            // wherever along the ray the origin lies. It needs a direction of unit length.
            const float along = glm::dot(world - r.origin, r.direction);
            expectNear(r.getPoint(along), world, 2e-3f * (1 + local.z));
        }
        engine.destroyImmediate(&cam->gameObject());
    }
}

TEST_F(CameraTest, ScreenConventions) {
    Camera* cam = makeCamera({0, 0, 0}, {0, 0, 0});
    // Straight ahead is the screen centre; up and right go up and right; origin bottom-left.
    expectNear(cam->worldToScreenPoint({0, 0, 10}), {640, 360, 10}, 1e-3f);
    const Vec3 ur = cam->worldToScreenPoint({1, 1, 10});
    EXPECT_GT(ur.x, 640);
    EXPECT_GT(ur.y, 360);
    // The top edge of the view at distance d is d * tan(fov / 2) up.
    const float top = 10 * std::tan(30 * kDeg2Rad);
    EXPECT_NEAR(cam->worldToViewportPoint({0, top, 10}).y, 1.f, 1e-4f);
    // Behind the camera z is negative.
    EXPECT_LT(cam->worldToScreenPoint({0, 0, -5}).z, 0);

    cam->orthographic = true;
    cam->orthographicSize = 5;
    // orthographicSize is half the view's height, so 5 up is the top edge at any distance. Half
    // the width is 5 * 1280 / 720, about 8.89.
    EXPECT_NEAR(cam->worldToViewportPoint({0, 5, 3}).y, 1.f, 1e-5f);
    EXPECT_NEAR(cam->worldToViewportPoint({5 * 1280.f / 720.f, 0, 3}).x, 1.f, 1e-5f);

    // A target texture sets the pixel size.
    cam->setTargetTexture(RenderTexture::create(256, 256, "minimap"));
    EXPECT_EQ(cam->pixelRect(), Vec4(0, 0, 256, 256));
    expectNear(cam->worldToScreenPoint({0, 0, 10}), {128, 128, 10}, 1e-3f);
}

TEST_F(CameraTest, MainCameraCullDistancesAndMask) {
    Camera* other = makeCamera({0, 0, 0}, {0, 0, 0}, "Untagged");
    Camera* main = makeCamera({0, 0, 0}, {0, 0, 0});
    other->depth = 5;
    // main is created second and has the lower depth, so all[0] shows the list is sorted by depth,
    // while Camera::main() goes by tag.
    main->depth = -1;
    EXPECT_EQ(Camera::main(), main);
    auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], main);

    main->farClipPlane = 150;
    std::vector<float> d(32, 0.f);
    d[11] = 135;
    d[23] = 85;
    main->setLayerCullDistances(d);
    EXPECT_FLOAT_EQ(main->cullDistance(11), 135);
    EXPECT_FLOAT_EQ(main->cullDistance(0), 150);  // 0 means the far clip
    EXPECT_FLOAT_EQ(main->cullDistance(40), 150);

    LogCapture log;
    // A list without 32 entries is refused whole with one error, and the distances set before stay
    // in force.
    main->setLayerCullDistances({1, 2, 3});
    EXPECT_EQ(log.errors(), 1);
    EXPECT_FLOAT_EQ(main->cullDistance(23), 85);  // unchanged

    main->cullingMask = ~(1 << 21);
    EXPECT_FALSE(main->drawsLayer(21));
    EXPECT_TRUE(main->drawsLayer(8));

    main->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    main->setEnabled(true);
    EXPECT_EQ(Camera::main(), main);
    // The untagged camera is still alive here, yet it does not stand in for the main one.
    engine.destroyImmediate(&main->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, FieldsFromSceneContent) {
    Scene* s = engine.loadSceneFromText("cams", R"({"objects": [{"name": "Main", "tag": "MainCamera",
        "components": [{"type": "Camera", "farClipPlane": 450, "orthographic": true, "orthographicSize": 1100,
                        "cullingMask": 255, "depth": 2, "rect": [0, 0, 0.5, 1], "targetTexture": "pause_map"}]}]})",
                                        LoadMode::Single);
    ASSERT_NE(s, nullptr);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->farClipPlane, 450);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 1100);
    EXPECT_EQ(cam->cullingMask, 255);
    EXPECT_EQ(cam->rect, Vec4(0, 0, 0.5f, 1));
    // The named texture is made on first use at the camera's size, and shared by name after that.
    auto made = cam->targetTexture();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, RenderTexture::find("pause_map"));
    EXPECT_EQ(made->width(), 512);
    EXPECT_EQ(cam->targetTexture(), made);
    // Creating a texture under a name already in use replaces the one found by that name, and the
    // camera picks up the new one. Its rect then applies to the texture: 512 * 0.5 = 256 wide and
    // 256 * 1 = 256 high.
    auto tex = RenderTexture::create(512, 256, "pause_map");
    EXPECT_EQ(cam->targetTexture(), tex);
    EXPECT_EQ(cam->pixelRect(), Vec4(0, 0, 256, 256));
}

}  // namespace

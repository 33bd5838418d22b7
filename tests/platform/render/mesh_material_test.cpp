/*
 * Checks the data that rendering works from: meshes, materials, render and quality settings,
 * lights, projectors, lines and shader globals. Nothing is drawn; each test builds objects in an
 * engine or loads them from scene text, then reads the state back. Mesh and material files are
 * written to a temporary content folder and loaded by bare name. Materials, settings and shader
 * globals are shared by the whole process, so they are reset around the tests that use them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"
#include "platform/render/camera.h"
#include "platform/render/effects.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/shader_globals.h"

using namespace gw;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty content folder and default settings. The caches and settings are static
// and would otherwise carry over from one test to the next.
class RenderDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        // The process id keeps test runs going on at the same time out of each other's folders.
        // Leftovers under the same id are removed first.
        root = fs::temp_directory_path() / ("gw_render_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "materials");
        fs::create_directories(root / "meshes");
        ResourcePath::setContentRoot(root);
        // Materials are cached by name, so one loaded from another test's folder would be returned
        // here without reading the new file.
        Material::clearCache();
        RenderSettings::reset();
        QualitySettings::reset();
    }
    void TearDown() override {
        // The content root is let go before its folder is deleted, so it does not go on naming a
        // folder that is gone.
        ResourcePath::setContentRoot({});
        fs::remove_all(root);
        Material::clearCache();
        RenderSettings::reset();
        QualitySettings::reset();
        Log::setEcho(true);
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on file before
    // the next line loads it. The subfolder must exist already.
    void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    fs::path root;
    Engine engine;
};

// Sizes are full extents around the origin, so a height of 2 spans -1 to 1, and for the capsule
// that includes the round ends. The plane lies flat and takes its depth from size.y, while the
// quad stands upright in x and y.
TEST_F(RenderDataTest, PrimitivesFaceOutwardAndHaveTheirSize) {
    struct Case {
        const char* kind;
        Vec3 size;
        Vec3 min, max;
    } cases[] = {
        {"box", {2, 1, 4}, {-1, -0.5f, -2}, {1, 0.5f, 2}},
        {"sphere", {1, 1, 1}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cylinder", {1, 2, 1}, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"capsule", {1, 2, 1}, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"plane", {10, 10, 0}, {-5, 0, -5}, {5, 0, 5}},
        {"quad", {1, 1, 0}, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    };
    for (const auto& c : cases) {
        auto m = Mesh::primitive(c.kind, c.size);
        ASSERT_NE(m, nullptr) << c.kind;
        EXPECT_GT(m->triangleCount(), 0) << c.kind;
        EXPECT_EQ(m->normals().size(), m->vertices().size());
        EXPECT_EQ(m->uv().size(), m->vertices().size());
        Vec3 mn, mx;
        m->bounds(mn, mx);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(mn[k], c.min[k], 1e-4f) << c.kind;
            EXPECT_NEAR(mx[k], c.max[k], 1e-4f) << c.kind;
        }
        // Clockwise fronts: cross(b - a, c - a) agrees with the vertex normals on every triangle.
        const auto& v = m->vertices();
        const auto& n = m->normals();
        const auto& i = m->indices();
        // Bad triangles are counted rather than checked one by one, so a flipped primitive gives
        // one failure and not hundreds.
        int wrong = 0;
        for (size_t t = 0; t + 2 < i.size(); t += 3) {
            const Vec3 f = glm::cross(v[i[t + 1]] - v[i[t]], v[i[t + 2]] - v[i[t]]);
            // The sum of the three vertex normals stands for the outward side. A triangle with no
            // area gives 0 and is counted as wrong too.
            if (glm::dot(f, n[i[t]] + n[i[t + 1]] + n[i[t + 2]]) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << c.kind;
    }
    // A box corner needs a separate normal for each of its three faces, so no vertex is shared
    // between faces: 6 * 4 = 24 vertices and 6 * 2 = 12 triangles.
    EXPECT_EQ(Mesh::box()->vertexCount(), 24);
    EXPECT_EQ(Mesh::box()->triangleCount(), 12);
    LogCapture log;
    EXPECT_EQ(Mesh::primitive("torus", Vec3(1)), nullptr);
    EXPECT_EQ(log.errors(), 1);
}

TEST_F(RenderDataTest, MeshFilterOwnCopyForDents) {
    GameObject* a = engine.createObject("A");
    GameObject* b = engine.createObject("B");
    auto shared = std::shared_ptr<const Mesh>(Mesh::box());
    auto* fa = a->addComponent<MeshFilter>();
    auto* fb = b->addComponent<MeshFilter>();
    fa->setSharedMesh(shared);
    fb->setSharedMesh(shared);

    // The first call to mesh() gives this filter a copy of the shared mesh and makes it the drawn
    // one. The other filter keeps drawing the shared mesh.
    Mesh& own = fa->mesh();
    const uint64_t v0 = own.version();
    // auto makes a copy of the list, so the edit has no effect on the mesh until setVertices()
    // hands it back, which also raises the version.
    auto verts = own.vertices();
    verts[0] += Vec3(0, -0.1f, 0);
    own.setVertices(verts);
    EXPECT_GT(own.version(), v0);
    EXPECT_EQ(fa->drawnMesh(), &own);
    EXPECT_EQ(fb->drawnMesh(), shared.get());
    EXPECT_NE(shared->vertices()[0], own.vertices()[0]);  // the shared mesh is untouched
    EXPECT_EQ(own.triangleCount(), 12);

    LogCapture log;
    own.setIndices({0, 1});  // not whole triangles
    // Three indices make a whole triangle, but 99 is past the 24 vertices. The next call gives one
    // normal for 24 vertices. Each refused call logs one error and leaves the mesh as it was.
    own.setIndices({0, 1, 99});
    own.setNormals({Vec3(0, 1, 0)});
    EXPECT_EQ(log.errors(), 3);
    EXPECT_EQ(own.triangleCount(), 12);
}

TEST_F(RenderDataTest, MeshFilesAreLoadedAndCheckedAndConfined) {
    write("meshes/tri.json", R"({"vertices": [0,0,0, 0,1,0, 1,0,0], "indices": [0,1,2]})");
    // Index 2 has no vertex, as six numbers make only vertices 0 and 1. Such a file has to fail at
    // load, not when the mesh is used.
    write("meshes/bad.json", R"({"vertices": [0,0,0, 0,1,0], "indices": [0,1,2]})");
    auto m = Mesh::load("tri");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->triangleCount(), 1);
    EXPECT_EQ(m->normals().size(), 3u);  // computed when missing
    LogCapture log;
    EXPECT_EQ(Mesh::load("bad"), nullptr);
    EXPECT_EQ(Mesh::load("missing"), nullptr);
    // The name climbs out of the meshes folder. Like the broken and the absent file, it gives null
    // and one error.
    EXPECT_EQ(Mesh::load("../materials/x"), nullptr);
    EXPECT_EQ(log.errors(), 3);

    Scene* s = engine.loadSceneFromText("m", R"({"objects": [
        {"name": "Crate", "components": [{"type": "MeshFilter", "primitive": "box", "size": [2, 2, 2]},
                                          {"type": "MeshRenderer", "color": [1, 0, 0, 1]}]},
        {"name": "Tri", "components": [{"type": "MeshFilter", "mesh": "tri"}]}]})",
                                        LoadMode::Single);
    ASSERT_NE(s, nullptr);
    auto* crate = engine.find("Crate");
    EXPECT_EQ(crate->getComponent<MeshFilter>()->sharedMesh()->vertexCount(), 24);
    EXPECT_EQ(crate->getComponent<MeshRenderer>()->sharedMaterial()->color(), Color::red());
    Vec3 mn, mx;
    crate->transform().setPosition({10, 0, 0});
    ASSERT_TRUE(crate->getComponent<MeshRenderer>()->worldBounds(mn, mx));
    // A box of size 2 reaches 1 each way from its centre, so moving it to x = 10 puts its lowest
    // corner at 9, -1, -1.
    EXPECT_EQ(mn, Vec3(9, -1, -1));
    EXPECT_EQ(engine.find("Tri")->getComponent<MeshFilter>()->sharedMesh()->triangleCount(), 1);
}

TEST_F(RenderDataTest, SharedMaterialsAndInstances) {
    write("materials/lamp_on.json", R"({"color": [1, 1, 0.5, 1], "mainTexture": "lamp.png", "floats": {"_Glow": 2}})");
    // The colour is a word where a list of numbers is expected, so the whole material is refused
    // with one error instead of falling back to a default colour.
    write("materials/broken.json", R"({"color": "red"})");
    auto on = Material::find("lamp_on");
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on, Material::find("lamp_on"));  // loaded once, shared
    // The file's color and mainTexture keys are stored under the shader property names _Color and
    // _MainTex, so both ways of asking give the same value.
    EXPECT_EQ(on->getColor("_Color"), Color(1, 1, 0.5f, 1));
    EXPECT_EQ(on->getTexture("_MainTex"), "lamp.png");
    EXPECT_FLOAT_EQ(on->getFloat("_Glow"), 2);
    LogCapture log;
    EXPECT_EQ(Material::find("broken"), nullptr);
    EXPECT_EQ(log.errors(), 1);

    auto* r1 = engine.createObject("L1")->addComponent<MeshRenderer>();
    auto* r2 = engine.createObject("L2")->addComponent<MeshRenderer>();
    r1->setSharedMaterial(on);
    r2->setSharedMaterial(on);
    // The instance is r1's own: the shared material and r2 keep their colour.
    r1->material().setColor("_Color", Color(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(r1->material().color(), Color(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(on->color(), Color(1, 1, 0.5f, 1));
    EXPECT_EQ(r2->sharedMaterial(), on);
    EXPECT_NE(r1->sharedMaterial(), on);
    EXPECT_EQ(&r1->material(), r1->sharedMaterial().get());  // one copy, made once

    // Two slots, both switched; a list change bumps the list version.
    auto off = std::make_shared<Material>("off");
    // The renderer's list version changes when its slots are replaced. Edits inside a material
    // raise that material's own version instead, as checked further down.
    const uint64_t lv = r2->materialsVersion();
    r2->setSharedMaterials({off, off});
    EXPECT_EQ(r2->materialCount(), 2);
    EXPECT_GT(r2->materialsVersion(), lv);
    EXPECT_EQ(r2->sharedMaterials()[1], off);

    // Track scrolling on a shared material reaches every renderer using it.
    const uint64_t mv = off->version();
    off->setTextureOffset("_MainTex", Vec2(0.25f, 0));
    EXPECT_EQ(off->mainTextureOffset(), Vec2(0.25f, 0));
    EXPECT_GT(off->version(), mv);
    // Offsets are kept per texture name, so moving the bump map leaves the main texture's offset
    // at 0.25, 0.
    off->setTextureOffset("_BumpMap", Vec2(1, 1));
    EXPECT_EQ(off->getTextureOffset("_BumpMap"), Vec2(1, 1));
    EXPECT_EQ(off->mainTextureOffset(), Vec2(0.25f, 0));

    // A renderer with no materials still gives a usable one.
    auto* r3 = engine.createObject("L3")->addComponent<MeshRenderer>();
    r3->material().setColor(Color::green());
    EXPECT_EQ(r3->sharedMaterial()->color(), Color::green());
}

TEST_F(RenderDataTest, SettingsQualityLightProjectorLine) {
    // The SceneRenderSettings component copies its fields into the static RenderSettings while the
    // scene loads; no frame has to run first.
    ASSERT_NE(engine.loadSceneFromText("env", R"({"objects": [{"name": "Env", "components": [
        {"type": "SceneRenderSettings", "fog": true, "fogStartDistance": 80, "fogEndDistance": 150,
         "ambientLight": [0.2, 0.2, 0.3, 1]},
        {"type": "Light", "lightType": 0}]}]})",
                                       LoadMode::Single),
              nullptr);
    EXPECT_EQ(engine.find("Env")->getComponent<Light>()->type, LightType::Directional);
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), 80);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 150);
    EXPECT_EQ(RenderSettings::ambientLight(), Color(0.2f, 0.2f, 0.3f, 1));
    RenderSettings::setFog(false);
    EXPECT_FALSE(RenderSettings::get().fog);

    EXPECT_EQ(QualitySettings::names().size(), 3u);
    QualitySettings::setQualityLevel(1, true);
    EXPECT_EQ(QualitySettings::getQualityLevel(), 1);
    LogCapture log;
    // With three levels the highest is 2, so 7 is cut down to 2 with a warning rather than
    // refused.
    QualitySettings::setQualityLevel(7);
    EXPECT_EQ(QualitySettings::getQualityLevel(), 2);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    QualitySettings::setShadowsEnabled(false);
    EXPECT_FALSE(QualitySettings::shadowsEnabled());

    auto* sun = engine.createObject("Sun")->addComponent<Light>();
    sun->type = LightType::Directional;
    sun->shadows = LightShadows::Soft;
    EXPECT_TRUE(sun->castsShadows());
    sun->shadows = LightShadows::None;
    EXPECT_FALSE(sun->castsShadows());

    auto* beam = engine.createObject("Beam")->addComponent<Projector>();
    beam->setIgnoredLayers({8, 12, 16, 19});
    EXPECT_TRUE(beam->ignoresLayer(12));
    EXPECT_FALSE(beam->ignoresLayer(0));
    beam->farClipPlane = 50;

    GameObject* lineObj = engine.createObject("Line");
    lineObj->transform().setPosition({0, 1, 0});
    auto* line = lineObj->addComponent<LineRenderer>();
    line->setPositionCount(2);
    line->setPosition(1, {5, 0, 0});
    line->setPosition(2, {1, 1, 1});  // out of range: logged
    // The capture has been open since the quality check, so a count of exactly 1 also shows that
    // the level out of range logged no error.
    EXPECT_EQ(log.errors(), 1);
    line->useWorldSpace = false;
    // With useWorldSpace off, points are relative to the object: 5, 0, 0 moved by the object's 0,
    // 1, 0 gives 5, 1, 0.
    EXPECT_EQ(line->worldPositions()[1], Vec3(5, 1, 0));
}

}  // namespace

namespace {

// Counts its calls and leaves a visible mark in the globals. Mat4(2) is used because an unset
// matrix reads as Mat4(1), so the two can be told apart.
struct LightmapProbe : Behaviour, WillRenderObject {
    int calls = 0;
    void onWillRenderObject(const Camera&) override {
        ++calls;
        ShaderGlobals::setMatrix("_LightmapMatrix", Mat4(2));
    }
};

TEST_F(RenderDataTest, SunShaftsGlobalsAndWillRenderCallback) {
    ASSERT_NE(engine.loadSceneFromText("sky", R"({"objects": [{"name": "SunGlow"},
        {"name": "Cam", "components": [{"type": "Camera"}, {"type": "SunShafts", "sunTransform": "/SunGlow"}]}]})",
                                       LoadMode::Single),
              nullptr);
    auto* shafts = engine.find("Cam")->getComponent<SunShafts>();
    ASSERT_NE(shafts, nullptr);
    // The path in the scene text is resolved to the transform of another object in the same scene.
    EXPECT_EQ(shafts->sunTransform.get(), &engine.find("SunGlow")->transform());

    ShaderGlobals::reset();
    EXPECT_EQ(ShaderGlobals::matrix("_LightmapMatrix"), Mat4(1));
    GameObject* ground = engine.createObject("Ground");
    auto* probe = ground->addComponent<LightmapProbe>();
    const Camera& cam = *engine.find("Cam")->getComponent<Camera>();
    // Calls the hook directly, as nothing is drawn here. A disabled component is passed over, so
    // the second notification leaves the count at 1.
    notifyWillRender(*ground, cam);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(ShaderGlobals::matrix("_LightmapMatrix"), Mat4(2));
    probe->setEnabled(false);
    notifyWillRender(*ground, cam);
    EXPECT_EQ(probe->calls, 1);
    // The fixture's TearDown() does not reset the shader globals, so the test has to do it itself.
    ShaderGlobals::reset();
}

}  // namespace

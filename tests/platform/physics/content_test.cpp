// Physics components built from content: fields, the layer matrix and a wheel's nested settings.
#include <gtest/gtest.h>

#include "physics_test_util.h"

using namespace gw;
using namespace gw::testing;

namespace {

// Loads one scene from text and checks that the values reached the components. No step is run, so
// what is read here is the state right after loading.
TEST(PhysicsContentTest, SceneTextBuildsBodiesTerrainAndSettings) {
    Engine engine;
    // The wheel sits on a child object of the truck and sets just some fields of its nested spring
    // and friction, so nested objects are read field by field.
    const char* scene = R"({"objects": [
      {"name": "Physics", "components": [{"type": "PhysicsSettings", "ignoreLayerPairs": [8, 21], "gravity": [0, -9, 0]}]},
      {"name": "Ground", "position": [-20, 0, -20], "components": [
        {"type": "Terrain", "heightmapResolution": 17, "size": [40, 10, 40]},
        {"type": "TerrainCollider"}]},
      {"name": "Truck", "position": [0, 2, 0], "components": [
        {"type": "BoxCollider", "size": [2, 1, 4], "friction": 0.3},
        {"type": "Rigidbody", "mass": 900, "angularDrag": 0.1}],
       "children": [{"name": "Wheel", "position": [1, -0.5, 1.5], "components": [
        {"type": "WheelCollider", "radius": 0.45, "suspensionSpring": {"spring": 20000, "damper": 3000, "targetPosition": 0.4},
         "sidewaysFriction": {"stiffness": 1.5}}]}]},
      {"name": "Gate", "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 3}]}
    ]})";
    // The checks that follow look objects up by name, so a failed load has to stop the test here.
    ASSERT_NE(engine.loadSceneFromText("physics", scene, LoadMode::Single), nullptr);
    // The text lists 8 before 21; asking the other way round also checks that the pair is
    // symmetric.
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(21, 8));
    EXPECT_FLOAT_EQ(Physics::gravity().y, -9.f);
    GameObject* truck = engine.find("Truck");
    ASSERT_NE(truck, nullptr);
    EXPECT_FLOAT_EQ(truck->getComponent<Rigidbody>()->mass, 900.f);
    // The size array fills x, y and z in order, so z is the third number, 4.
    EXPECT_FLOAT_EQ(truck->getComponent<BoxCollider>()->size.z, 4.f);
    auto* wheel = truck->getComponentInChildren<WheelCollider>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_FLOAT_EQ(wheel->suspensionSpring.spring, 20000.f);
    EXPECT_FLOAT_EQ(wheel->suspensionSpring.targetPosition, 0.4f);
    EXPECT_FLOAT_EQ(wheel->sidewaysFriction.stiffness, 1.5f);
    // The wheel's own object has no Rigidbody; it must find the one on its parent.
    EXPECT_EQ(wheel->attachedRigidbody(), truck->getComponent<Rigidbody>());
    Terrain* t = Terrain::activeTerrain();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->terrainData()->heightmapWidth(), 17);
    // At x = 5, z = 5 the ray is clear of the truck, whose box ends at x = 1 and z = 2, and of the
    // gate's sphere of radius 3 around the origin. What remains is the terrain, which spans -20 to
    // 20.
    auto hit = Physics::raycast({5, 20, 5}, {0, -1, 0}, 100.f, kAllLayers);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->gameObject().name(), "Ground");
    EXPECT_TRUE(engine.find("Gate")->getComponent<SphereCollider>()->isTrigger);
}

}  // namespace

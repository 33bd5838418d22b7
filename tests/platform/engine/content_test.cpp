/*
 * Checks how JSON scene and template files become live objects: each test writes text into a
 * throwaway content folder, has an Engine load it, and inspects the objects, references and log
 * lines that result. Probe is the sample component, and its visit function names the fields the
 * loader may fill. The fixture points the static ResourcePath at the folder before a test and
 * clears it afterwards, so a file must be written before the call that reads it. The last test
 * spawns copies of a template through Pools and takes them back for reuse.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/pool.h"
#include "platform/engine/resource_path.h"

using namespace gw;
namespace fs = std::filesystem;

namespace {

// Not a component, just a struct with a visit function. A list of these checks that nested JSON
// objects are read field by field, references included.
struct Wheel {
    float radius = 0.5f;
    Ref<Transform> mesh;
    void visit(FieldVisitor& v) {
        v("radius", radius);
        v("mesh", mesh);
    }
};

// The strings given to the visitor are the keys used in the JSON below, so renaming one breaks the
// scenes that use it. A field the JSON leaves out keeps its initial value.
struct Probe : Behaviour {
    int count = 0;
    float speed = 1;
    std::string label;
    Vec3 offset{0};
    Color tint;
    Ref<GameObject> target;
    Ref<Probe> other;
    std::vector<Ref<Transform>> points;
    std::vector<Wheel> wheels;
    std::vector<float> ratios;
    // Left out of visit, so a scene file cannot set it; only onCreate does.
    bool sawTargetInCreate = false;

    void visit(FieldVisitor& v) override {
        v("count", count);
        v("speed", speed);
        v("label", label);
        v("offset", offset);
        v("tint", tint);
        v("target", target);
        v("other", other);
        v("points", points);
        v("wheels", wheels);
        v("ratios", ratios);
    }
    // Notes whether the reference was filled at the moment the hook ran. Looking at target after
    // the load could not show that order.
    void onCreate() override { sawTargetInCreate = bool(target); }
};
// Makes the name "Probe" known as a component type, which the "type" entries in the JSON rely on.
GW_REGISTER_COMPONENT(Probe);

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Removing the folder first clears what an aborted run with the same id may have left.
        root = fs::temp_directory_path() / ("gw_content_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "resources" / "Vehicles");
        ResourcePath::setContentRoot(root);
        Log::setEcho(getenv("GW_ECHO") != nullptr);
    }
    void TearDown() override {
        // Echo and content root are static state that outlives the fixture, so both are reset for
        // whatever test runs next.
        Log::setEcho(true);
        ResourcePath::setContentRoot({});
        fs::remove_all(root);
    }
    // Creates no folders, so rel must lie in one made by SetUp. The temporary stream closes at the
    // end of the statement, which puts the text on disk before the caller loads it.
    void write(const fs::path& rel, const std::string& text) {
        std::ofstream(root / rel) << text;
    }
    fs::path root;
    Engine engine;
};

// "Body" is found below the object that holds the component, a leading slash starts at the scene's
// top, and "#Probe" picks a component. Manager comes after Player, so Player's references can be
// resolved only once the later objects exist.
const char* kScene = R"({"objects": [
  {"name": "Player", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
   "components": [{"type": "Probe", "count": 3, "speed": 2.5, "label": "hi", "offset": [1, 0, 0],
                   "tint": "#ff000080", "target": "Body", "other": "/Manager#Probe",
                   "points": ["Body", "/Manager"], "ratios": [3.5, 2.0],
                   "wheels": [{"radius": 0.4, "mesh": "Body"}, {"radius": 0.6}]}],
   "children": [{"name": "Body", "position": [0, 1, 0]}]},
  {"name": "Manager", "active": false, "components": [{"type": "Probe", "enabled": false}]}
]})";

TEST_F(ContentTest, SceneWithFieldsAndReferences) {
    write("scenes/level.json", kScene);
    Scene* s = engine.loadScene("level");
    ASSERT_NE(s, nullptr);
    GameObject* player = engine.find("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(player->layer(), 8);
    auto* p = player->getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "hi");
    // The last two hex digits of the tint are alpha: 0x80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(p->target.get(), engine.find("Player/Body"));
    EXPECT_TRUE(p->sawTargetInCreate);  // references resolve before creation hooks
    ASSERT_TRUE(p->other);
    EXPECT_EQ(p->other->name(), "Manager");
    EXPECT_FALSE(p->other->enabled());
    EXPECT_FALSE(p->other->gameObject().activeSelf());
    ASSERT_EQ(p->points.size(), 2u);
    EXPECT_EQ(p->points[1]->name(), "Manager");
    ASSERT_EQ(p->wheels.size(), 2u);
    EXPECT_FLOAT_EQ(p->wheels[0].radius, 0.4f);
    EXPECT_EQ(p->wheels[0].mesh->name(), "Body");
    // The second wheel names no mesh, which leaves the reference empty and is no error.
    EXPECT_FALSE(p->wheels[1].mesh);
    EXPECT_EQ(p->ratios, (std::vector<float>{3.5f, 2.0f}));
    // Body sits one unit up from Player, on the axis of the 90 degree yaw, so its world x stays
    // Player's 1.
    EXPECT_NEAR(engine.find("Player/Body")->transform().position().x, 1.f, 1e-5);
    EXPECT_NE(engine.dump(*player).find("\"count\": 3"), std::string::npos);
}

TEST_F(ContentTest, AdditiveLoadKeepsScenesAndSingleLoadKeepsOnlySurvivors) {
    write("scenes/a.json", R"({"objects": [{"name": "A"}, {"name": "Keeper"}]})");
    write("scenes/b.json", R"({"objects": [{"name": "B"}]})");
    write("scenes/c.json", R"({"objects": [{"name": "C"}]})");
    engine.loadScene("a");
    // Must be marked before the single load of "c" below, which removes the other objects of both
    // loaded scenes.
    engine.dontDestroyOnLoad(engine.find("Keeper"));
    engine.loadScene("b", LoadMode::Additive);
    EXPECT_NE(engine.find("A"), nullptr);
    EXPECT_NE(engine.find("B"), nullptr);
    EXPECT_EQ(engine.activeScene()->name(), "a");
    engine.loadScene("c");
    EXPECT_EQ(engine.find("A"), nullptr);
    EXPECT_EQ(engine.find("B"), nullptr);
    EXPECT_NE(engine.find("C"), nullptr);
    EXPECT_NE(engine.find("Keeper"), nullptr);
    EXPECT_EQ(engine.activeScene()->name(), "c");
}

TEST_F(ContentTest, AsyncLoadWithHeldActivation) {
    write("scenes/a.json", R"({"objects": [{"name": "A"}]})");
    auto op = engine.loadSceneAsync("a", LoadMode::Additive);
    op->allowSceneActivation = false;
    // Capped at 200 rounds, so a load that never gets ahead fails the test and does not hang it.
    // The sleep gives the load real time, as the 0.01 passed to step is only simulated.
    for (int i = 0; i < 200 && op->progress() < 0.9f; ++i) {
        engine.step(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(engine.find("A"), nullptr);
    op->allowSceneActivation = true;
    engine.step(0.01f);
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(engine.find("A"), nullptr);
}

TEST_F(ContentTest, TemplateInstantiatedTwiceGivesIndependentObjects) {
    write("resources/Vehicles/truck.json",
          R"({"name": "truck", "components": [{"type": "Probe", "count": 1, "target": "Cab"}],
              "children": [{"name": "Cab", "position": [0, 2, 0]}]})");
    GameObject* a = engine.instantiate("Vehicles/truck", {5, 0, 0}, Quat(1, 0, 0, 0));
    GameObject* b = engine.instantiate("Vehicles/truck", {-5, 0, 0}, euler(0, 90, 0));
    ASSERT_TRUE(a && b);
    auto* pa = a->getComponent<Probe>();
    auto* pb = b->getComponent<Probe>();
    pa->count = 7;
    EXPECT_EQ(pb->count, 1);
    // Each copy's target must be its own Cab. The test for null keeps a missing child from being
    // dereferenced.
    EXPECT_EQ(pa->target.get(), a->transform().find("Cab") ? &a->transform().find("Cab")->gameObject() : nullptr);
    EXPECT_EQ(pb->target.get(), &b->transform().find("Cab")->gameObject());
    EXPECT_NEAR(pb->target->transform().position().x, -5.f, 1e-5);

    // A scene node can start from a template and override its fields.
    write("scenes/s.json", R"({"objects": [{"template": "Vehicles/truck", "name": "T2", "position": [0, 0, 9],
        "components": [{"type": "Probe", "count": 42}]}]})");
    engine.loadScene("s", LoadMode::Additive);
    GameObject* t2 = engine.find("T2");
    ASSERT_NE(t2, nullptr);
    // The scene's Probe entry is merged into the one from the template and adds no second
    // component: count becomes 42 while target still comes from the template.
    EXPECT_EQ(t2->getComponents<Probe>().size(), 1u);
    EXPECT_EQ(t2->getComponent<Probe>()->count, 42);
    EXPECT_EQ(t2->getComponent<Probe>()->target->name(), "Cab");
}

TEST_F(ContentTest, BadFilesAreReportedAndLeaveNothingBehind) {
    // text is a whole scene file, expect a fragment that must turn up in the log. The misspelt
    // "cuont" is deliberate: an unknown key has to fail the load.
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"{ not json", "not valid JSON"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "target": "Nowhere"}]}]})", "field 'target'"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "count": "three"}]}]})", "field 'count'"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "cuont": 3}]}]})", "unknown field 'cuont'"},
        {R"({"objects": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})", "unknown component type"},
        {R"({"objects": [{"name": "X", "position": [1, 2]}]})", "'position'"},
        {R"({"objects": [{"name": "X", "template": "../../etc/passwd"}]})", "template"},
    };
    for (const auto& c : cases) {
        write("scenes/bad.json", c.text);
        // Taken before each load, so an X left over from a half-built scene would show up as a
        // higher count.
        size_t before = engine.objectCount();
        LogCapture log;
        EXPECT_EQ(engine.loadScene("bad", LoadMode::Additive), nullptr) << c.text;
        EXPECT_EQ(engine.objectCount(), before) << c.text;
        EXPECT_TRUE(log.contains(c.expect)) << c.text;
        EXPECT_TRUE(log.contains("'bad'")) << c.text;  // names the file
    }
    LogCapture log;
    EXPECT_EQ(engine.instantiate("Vehicles/none"), nullptr);
    EXPECT_EQ(engine.instantiate("/etc/passwd"), nullptr);
    EXPECT_GE(log.errors(), 2);
}

TEST_F(ContentTest, PoolsReuseDespawnedCopies) {
    write("resources/car.json", R"({"name": "car", "components": [{"type": "Probe"}]})");
    GameObject* a = Pools::spawn("traffic", "car", {0, 0, 0}, Quat(1, 0, 0, 0));
    GameObject* b = Pools::spawn("traffic", "car", {1, 0, 0}, Quat(1, 0, 0, 0));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Pools::activeCount("traffic"), 2);
    EXPECT_EQ(Pools::activeComponents<Probe>("traffic").size(), 2u);
    EXPECT_TRUE(Pools::despawn("traffic", a));
    // A copy already handed back is refused, which keeps it from being counted as inactive twice.
    EXPECT_FALSE(Pools::despawn("traffic", a));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(Pools::activeCount("traffic"), 1);
    EXPECT_EQ(Pools::inactiveCount("traffic"), 1);
    GameObject* c = Pools::spawn("traffic", "car", {2, 0, 0}, Quat(1, 0, 0, 0));
    // The same object comes back from the pool, moved to the new position, so pointers kept from
    // before the despawn now refer to the new copy.
    EXPECT_EQ(c, a);
    EXPECT_NEAR(c->transform().position().x, 2.f, 1e-5);
    EXPECT_EQ(Pools::activeCount("traffic"), 2);
    EXPECT_EQ(Pools::activeCount("other"), 0);
}

}  // namespace

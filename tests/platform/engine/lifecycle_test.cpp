/*
 * Pins down when the engine calls a behaviour's hooks, by stepping it with chosen frame times and
 * comparing what small test behaviours recorded. Recorder appends each call to the shared list
 * g_calls, which tests compare in order and clear between phases, while Counter only keeps totals.
 * The times passed to engine.step drive the tests, with no waiting on the real clock. Further
 * tests cover destruction seen through Ref handles, lookups, messages and timed invokes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

using namespace gw;

namespace {

// Global, so the record outlives the Recorder that wrote it: "r.destroy" is read after the
// component is gone.
std::vector<std::string> g_calls;

struct Recorder : Behaviour {
    // On an active object, create and enable are logged inside addComponent, so an id set
    // afterwards shows only in later entries.
    std::string id = "r";
    void onCreate() override { g_calls.push_back(id + ".create"); }
    void onEnable() override { g_calls.push_back(id + ".enable"); }
    void start() override { g_calls.push_back(id + ".start"); }
    void update() override { g_calls.push_back(id + ".update"); }
    void lateUpdate() override { g_calls.push_back(id + ".late"); }
    void fixedUpdate() override { g_calls.push_back(id + ".fixed"); }
    void onDisable() override { g_calls.push_back(id + ".disable"); }
    void onDestroy() override { g_calls.push_back(id + ".destroy"); }
};

struct Counter : Behaviour {
    int starts = 0, updates = 0, fixeds = 0, lates = 0;
    void start() override { ++starts; }
    void update() override { ++updates; }
    void fixedUpdate() override { ++fixeds; }
    void lateUpdate() override { ++lates; }
};

// Only update is overridden; the engine must stop calling the others.
struct UpdateOnly : Behaviour {
    int updates = 0;
    void update() override { ++updates; }
};

// Destroys its own object while its update is running, either by request or on the spot. The count
// goes up first, so no member is touched once the object may be gone.
struct SelfDestroyer : Behaviour {
    bool immediate = false;
    int updates = 0;
    void update() override {
        ++updates;
        if (immediate) gameObject().engine().destroyImmediate(&gameObject());
        else gameObject().engine().destroy(&gameObject());
    }
};

class EngineTest : public ::testing::Test {
protected:
    // The Engine is new for each test, but g_calls is not.
    void SetUp() override { g_calls.clear(); }
    Engine engine;
};

TEST_F(EngineTest, HookOrderWithinFramesFollowsTheFixedStep) {
    engine.time().fixedDeltaTime = 0.02f;
    GameObject* go = engine.createObject("a");
    go->addComponent<Recorder>();
    // On an active object these two run within addComponent; start waits for the next step.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.create", "r.enable"}));
    g_calls.clear();
    engine.step(0.05f);  // two physics steps (0.04 of 0.05), then the frame hooks
    // start comes before the first physics step, not just before the first update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.start", "r.fixed", "r.fixed", "r.update", "r.late"}));
    g_calls.clear();
    engine.step(0.01f);  // accumulator 0.02: one step
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.fixed", "r.update", "r.late"}));
}

TEST_F(EngineTest, CountsOverManyFramesAndStepCap) {
    GameObject* go = engine.createObject("a");
    auto* c = go->addComponent<Counter>();
    for (int i = 0; i < 100; ++i) engine.step(0.0175f);  // half a default step per frame
    EXPECT_EQ(c->starts, 1);
    EXPECT_EQ(c->updates, 100);
    EXPECT_EQ(c->lates, 100);
    // 100 frames of 0.0175 s make 1.75 s, and 1.75 / 0.035 gives 50 physics steps.
    EXPECT_EQ(c->fixeds, 50);
    // A very long frame is cut and capped; it never runs unbounded steps.
    c->fixeds = 0;
    // Uncapped, 100 s would take about 2857 steps of 0.035 s.
    engine.step(100.f);
    EXPECT_LE(c->fixeds, engine.time().maxStepsPerFrame);
    EXPECT_GT(c->fixeds, 0);
}

TEST_F(EngineTest, StartRunsOnceAlsoWhenEnabledLate) {
    GameObject* go = engine.createObject("a");
    auto* c = go->addComponent<Counter>();
    // Disabled before the first step, so start is still owed when the component is enabled later.
    c->setEnabled(false);
    engine.step(0.1f);
    EXPECT_EQ(c->starts, 0);
    EXPECT_EQ(c->updates, 0);
    c->setEnabled(true);
    engine.step(0.1f);
    // Switching off and on between steps must not bring a second start. The two updates come from
    // the two steps taken while enabled.
    c->setEnabled(false);
    c->setEnabled(true);
    engine.step(0.1f);
    EXPECT_EQ(c->starts, 1);
    EXPECT_EQ(c->updates, 2);
}

TEST_F(EngineTest, InactiveObjectsGetNoCallsAndReactivationEnablesAgain) {
    engine.time().fixedDeltaTime = 10.f;  // no physics steps in this test
    GameObject* parent = engine.createObject("p");
    GameObject* child = engine.createObject("c", &parent->transform());
    auto* r = child->addComponent<Recorder>();
    r->id = "c";
    g_calls.clear();
    // Only the parent is switched off, yet the child's component is disabled at once, because
    // activity depends on the whole chain of parents.
    parent->setActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.disable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    g_calls.clear();
    engine.step(0.1f);
    EXPECT_TRUE(g_calls.empty());
    parent->setActive(true);
    engine.step(0.01f);
    // The enable comes from setActive, the other three from the step. start appears only now
    // because the object was inactive during the earlier step.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.enable", "c.start", "c.update", "c.late"}));
}

TEST_F(EngineTest, ComponentAddedToInactiveObjectIsCreatedOnActivation) {
    GameObject* go = engine.createObject("a");
    go->setActive(false);
    go->addComponent<Recorder>();
    // Even onCreate waits until the object is active.
    EXPECT_TRUE(g_calls.empty());
    go->setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.create", "r.enable"}));
}

TEST_F(EngineTest, DeferredDestructionAndEmptyHandles) {
    GameObject* go = engine.createObject("a");
    GameObject* child = engine.createObject("child", &go->transform());
    auto* r = go->addComponent<Recorder>();
    // Handles to the object, its child and its component must all read as empty after the one
    // destroy call, since children and components go with their object.
    Ref<GameObject> h(go), hc(child);
    Ref<Recorder> hr(r);
    engine.step(0.01f);
    g_calls.clear();
    engine.destroy(go);  // outside a frame it runs at once
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.disable", "r.destroy"}));
    EXPECT_FALSE(h);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hr);
    EXPECT_EQ(engine.find("a"), nullptr);
}

TEST_F(EngineTest, DestroyFromInsideHooksIsSafe) {
    for (bool immediate : {false, true}) {
        GameObject* go = engine.createObject("self");
        auto* s = go->addComponent<SelfDestroyer>();
        s->immediate = immediate;
        // Another behaviour after it in the list still runs this frame.
        GameObject* other = engine.createObject("other");
        auto* c = other->addComponent<Counter>();
        Ref<GameObject> h(go);
        engine.step(0.01f);
        EXPECT_FALSE(h) << immediate;
        EXPECT_EQ(c->updates, 1);
        engine.step(0.01f);
        // The second step shows that the removal left the update list intact for the remaining
        // object.
        EXPECT_EQ(c->updates, 2);
        // Removed so that the second round starts without the first round's Counter.
        engine.destroy(other);
    }
}

TEST_F(EngineTest, DelayedDestroy) {
    GameObject* go = engine.createObject("a");
    Ref<GameObject> h(go);
    go->addComponent<Counter>();
    engine.destroy(go, 0.5f);
    // Four steps make 0.4 s, short of the 0.5 s delay.
    for (int i = 0; i < 4; ++i) engine.step(0.1f);
    EXPECT_TRUE(h);
    // Two steps and not one: a sum of 0.1f values may land just below 0.5, while 0.6 is clearly
    // past it.
    engine.step(0.1f);
    engine.step(0.1f);
    EXPECT_FALSE(h);
}

TEST_F(EngineTest, OnlyOverriddenHooksStayOnTheLists) {
    GameObject* go = engine.createObject("a");
    auto* u = go->addComponent<UpdateOnly>();
    // Each 0.05 s frame also holds at least one physics step of 0.035 s, so update has to keep its
    // place while the hooks left at their base versions are passed over.
    for (int i = 0; i < 5; ++i) engine.step(0.05f);
    EXPECT_EQ(u->updates, 5);
}

TEST_F(EngineTest, FindByNamePathTagAndType) {
    GameObject* a = engine.createObject("car");
    GameObject* b = engine.createObject("wheel", &a->transform());
    b->setTag("Player");
    b->addComponent<Counter>();
    EXPECT_EQ(engine.find("car"), a);
    EXPECT_EQ(engine.find("car/wheel"), b);
    EXPECT_EQ(engine.find("car/none"), nullptr);
    EXPECT_EQ(engine.findWithTag("Player"), b);
    EXPECT_EQ(engine.findObjectOfType<Counter>(), b->getComponent<Counter>());
    EXPECT_EQ(a->getComponentInChildren<Counter>(), b->getComponent<Counter>());
    // The search upwards begins with the object itself.
    EXPECT_EQ(b->getComponentInParent<Counter>(), b->getComponent<Counter>());
    // Inactive objects drop out of the searches below unless true is passed to include them.
    b->setActive(false);
    EXPECT_EQ(engine.find("wheel"), nullptr);
    EXPECT_EQ(engine.findObjectOfType<Counter>(), nullptr);
    EXPECT_NE(engine.findObjectOfType<Counter>(true), nullptr);
    EXPECT_EQ(a->getComponentInChildren<Counter>(), nullptr);
    EXPECT_NE(a->getComponentInChildren<Counter>(true), nullptr);
}

// Takes both sent messages and timed invokes, which arrive here by name. The return value tells
// the sender whether the name was handled.
struct Listener : Behaviour {
    std::vector<std::string> got;
    bool receiveMessage(std::string_view name, const std::any& arg) override {
        if (name == "OnJoystick") {
            // any_cast needs the argument to be exactly a float; an int or a double would throw,
            // hence the f suffix in the callers.
            got.push_back("joy " + std::to_string(std::any_cast<float>(arg)));
            return true;
        }
        if (name == "Tick") {
            got.push_back("tick");
            return true;
        }
        return false;
    }
};

TEST_F(EngineTest, MessagesNeedNoReceiver) {
    GameObject* go = engine.createObject("a");
    EXPECT_FALSE(go->sendMessage("OnJoystick", 1.f));
    auto* l = go->addComponent<Listener>();
    EXPECT_TRUE(go->sendMessage("OnJoystick", 0.5f));
    EXPECT_EQ(l->got, (std::vector<std::string>{"joy 0.500000"}));
}

TEST_F(EngineTest, InvokeAfterDelayRepeatedlyAndCancel) {
    GameObject* go = engine.createObject("a");
    auto* l = go->addComponent<Listener>();
    l->invokeRepeating("Tick", 0.25f, 0.5f);
    for (int i = 0; i < 10; ++i) engine.step(0.1f);  // 1.0 s: at 0.25, 0.75
    EXPECT_EQ(l->got.size(), 2u);
    EXPECT_TRUE(l->isInvoking("Tick"));
    l->cancelInvoke("Tick");
    // Without the cancel, this second would bring ticks at 1.25 and 1.75.
    for (int i = 0; i < 10; ++i) engine.step(0.1f);
    EXPECT_EQ(l->got.size(), 2u);
    l->invoke("Tick", 0.f);
    engine.step(0.1f);
    EXPECT_EQ(l->got.size(), 3u);
    // A single invoke is used up once it has fired.
    EXPECT_FALSE(l->isInvoking("Tick"));
}

}  // namespace

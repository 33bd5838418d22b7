// Trigger and collision events: order, tags, kinematic sweeps, and callbacks that destroy, retag or
// deactivate what they are told about.
#include <gtest/gtest.h>

#include "physics_test_util.h"

using namespace gw;
using namespace gw::testing;

namespace {

// Listeners on several objects write into one shared log, so the tests can compare what each side
// heard and in which order.
class EventsTest : public ::testing::Test {
protected:
    std::vector<std::string> log;  // outlives the engine, whose teardown still reports exits
    Engine engine;
    void SetUp() override { engine.time().fixedDeltaTime = 0.02f; }

    // Keeps the address of the vector itself, so clearing the log between phases is fine. One
    // object may carry several listeners with different ids.
    EventLog* listen(GameObject* go, const std::string& id) {
        auto* l = go->addComponent<EventLog>();
        l->out = &log;
        l->id = id;
        return l;
    }
    // The box is made without a mass, so a zone is a static trigger: something that meets it needs
    // a Rigidbody to cause events.
    GameObject* zone(const std::string& name, const Vec3& pos, const Vec3& size, const std::string& tag = "Zone") {
        GameObject* go = box(engine, name, pos, size);
        go->getComponent<BoxCollider>()->isTrigger = true;
        go->setTag(tag);
        return go;
    }
    // Picks the lines that begin with the prefix and keeps their order. The dot matters: "b."
    // matches "b.tenter:Zone" but not "b0.tenter:Zone".
    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& s : log)
            if (s.rfind(prefix, 0) == 0) out.push_back(s);
        return out;
    }
};

TEST_F(EventsTest, FallingBodyEntersAndLeavesTriggerInOrderWithTags) {
    // The zone fills y from 4.5 to 5.5. A ball of radius 0.25 enters with its centre near 5.75 and
    // has left below 4.25, well within the 1.5 s of fall.
    GameObject* z = zone("Zone", {0, 5, 0}, {4, 1, 4}, "Finish");
    GameObject* b = ball(engine, "Ball", {0, 8, 0}, 0.25f);
    b->setTag("Player");
    listen(z, "z");
    listen(b, "b");
    run(engine, 1.5f);
    EXPECT_EQ(only("b."), (std::vector<std::string>{"b.tenter:Zone:Finish", "b.texit:Zone"}));
    EXPECT_EQ(only("z."), (std::vector<std::string>{"z.tenter:Ball:Player", "z.texit:Ball"}));
}

TEST_F(EventsTest, StaticColliderAndStaticTriggerDoNotMeet) {
    GameObject* z = zone("Zone", {0, 0, 0}, {4, 4, 4});
    // The wall lies wholly inside the zone, but neither has a Rigidbody, so the overlap must stay
    // silent.
    box(engine, "Wall", {0, 0, 0}, {1, 1, 1});
    listen(z, "z");
    run(engine, 0.2f);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventsTest, KinematicBodyMovedByPositionSweepsThroughTriggers) {
    // A thin trigger that the body jumps over in one step; the sweep still reports it.
    GameObject* z = zone("Gate", {5, 0, 0}, {0.2f, 4, 4});
    GameObject* k = box(engine, "Truck", {0, 0, 0}, {1, 1, 1}, 1.f);
    k->getComponent<Rigidbody>()->isKinematic = true;
    listen(z, "z");
    // Some steps at a distance first, to show that the sweep reports nothing while the body stands
    // still.
    run(engine, 0.1f);
    EXPECT_TRUE(log.empty());
    // In one step the box goes from around x = 0 to around x = 10. It touches the gate, at 4.9 to
    // 5.1, at neither end, so an overlap test at the final pose would miss it.
    k->transform().setPosition({10, 0, 0});
    engine.step(0.02f);
    EXPECT_EQ(only("z."), (std::vector<std::string>{"z.tenter:Truck:Untagged"}));
    // The exit comes one step after the enter, even though the body was past the gate already.
    engine.step(0.02f);
    EXPECT_EQ(only("z."), (std::vector<std::string>{"z.tenter:Truck:Untagged", "z.texit:Truck"}));
    // Moving into it and staying gives enter, stays, and no exit.
    log.clear();
    k->transform().setPosition({5, 0, 0});
    // A second listener on the same zone records the stays, so the "z." lines still count enters
    // and exits alone.
    listen(z, "s")->stays = true;
    run(engine, 0.1f);
    EXPECT_EQ(only("z.").size(), 1u);
    // Five steps give one enter and up to four stays; three lines are enough to prove that stays
    // repeat.
    EXPECT_GE(only("s.").size(), 3u);
}

TEST_F(EventsTest, CollisionReportsOtherSideContactsAndRelativeVelocity) {
    box(engine, "Ground", {0, -0.5f, 0}, {20, 1, 20})->setLayer(9);
    GameObject* b = ball(engine, "Ball", {0, 3, 0}, 0.5f, 4.f);
    EventLog* bl = listen(b, "b");
    GameObject* ground = engine.find("Ground");
    EventLog* gl = listen(ground, "g");
    run(engine, 1.f);
    ASSERT_FALSE(bl->collisions.empty());
    ASSERT_FALSE(gl->collisions.empty());
    const Collision& c = bl->collisions[0];
    EXPECT_EQ(c.gameObject, ground);
    EXPECT_EQ(c.layer, 9);
    EXPECT_EQ(c.rigidbody, nullptr);
    // The ground has no Rigidbody, so the ball is told of a null body and a mass of 0.
    EXPECT_FLOAT_EQ(c.otherMass, 0.f);
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_NEAR(c.contacts[0].normal.y, 1.f, 1e-3f);  // towards the ball
    EXPECT_NEAR(c.contacts[0].point.y, 0.f, 0.1f);
    // The velocity is that of the other side relative to the listener. A fall of 2.5 m ends at
    // about 7 m/s, so the ground seems to rise at that speed.
    EXPECT_GT(c.relativeVelocity.y, 5.f);  // the ground comes up at the falling ball
    const Collision& g = gl->collisions[0];
    EXPECT_EQ(g.gameObject, b);
    EXPECT_FLOAT_EQ(g.otherMass, 4.f);
    // Each side gets the normal pointing towards itself, so the ground sees the opposite sign.
    EXPECT_NEAR(g.contacts[0].normal.y, -1.f, 1e-3f);
    EXPECT_EQ(only("b.center").size(), 1u);
}

TEST_F(EventsTest, EventsReachTheBodysObjectFromChildColliders) {
    GameObject* z = zone("Zone", {0, 0, 0}, {4, 4, 4});
    (void)z;
    GameObject* car = engine.createObject("Car");
    car->transform().setPosition({0, 5, 0});
    GameObject* part = engine.createObject("Bumper", &car->transform());
    part->addComponent<BoxCollider>();
    car->addComponent<Rigidbody>();
    // The collider is on the child and the Rigidbody on the parent. Both objects must hear of the
    // trigger, and just once each.
    listen(car, "car");
    listen(part, "part");
    run(engine, 1.2f);
    EXPECT_EQ(only("car.tenter").size(), 1u);
    EXPECT_EQ(only("part.tenter").size(), 1u);
}

// Destroys, deactivates or retags things from inside its own callbacks.
struct Vandal : Behaviour {
    enum Act { DestroySelf, DestroyOther, DestroyImmediateSelf, DeactivateOther, Retag } act = DestroySelf;
    int calls = 0;
    void onTriggerEnter(Collider& other) override {
        // Counted before acting, since an act may end this very object.
        ++calls;
        Engine& e = gameObject().engine();
        switch (act) {
            case DestroySelf: e.destroy(&gameObject()); break;
            case DestroyOther: e.destroy(&other.gameObject()); break;
            // The object goes away while its callback is still running, so nothing after the
            // switch may touch a member.
            case DestroyImmediateSelf: e.destroyImmediate(&gameObject()); break;
            case DeactivateOther: other.gameObject().setActive(false); break;
            case Retag: gameObject().setTag("Done"); break;
        }
    }
};

TEST_F(EventsTest, CallbacksMayDestroyDeactivateOrRetag) {
    const Vandal::Act acts[] = {Vandal::DestroySelf, Vandal::DestroyOther, Vandal::DestroyImmediateSelf,
                                Vandal::DeactivateOther, Vandal::Retag};
    for (Vandal::Act act : acts) {
        SCOPED_TRACE(static_cast<int>(act));
        log.clear();
        GameObject* z = zone("Zone", {0, 0, 0}, {4, 4, 4});
        // Several balls enter in the same step, each told by the zone's vandal.
        std::vector<GameObject*> balls;
        for (int i = 0; i < 3; ++i) {
            // The balls start at x = -1, 0 and 1 at the same height, with their undersides at 2.35
            // above the zone's top at 2, so they arrive together.
            balls.push_back(ball(engine, "Ball" + std::to_string(i), {-1.f + i, 2.6f, 0}, 0.25f));
            listen(balls.back(), "b" + std::to_string(i));
        }
        // Some acts delete balls or the zone and leave the raw pointers dangling. The refs test
        // false then, which lets the cleanup below skip what is gone.
        std::vector<Ref<GameObject>> refs(balls.begin(), balls.end());
        const Ref<GameObject> zr(z);
        auto* v = z->addComponent<Vandal>();
        v->act = act;
        listen(z, "z");
        run(engine, 1.f);
        if (act == Vandal::DestroySelf || act == Vandal::DestroyImmediateSelf) {
            // Every ball that had entered heard that the zone went away.
            for (int i = 0; i < 3; ++i) {
                const auto enters = only("b" + std::to_string(i) + ".tenter");
                const auto exits = only("b" + std::to_string(i) + ".texit");
                // A ball that entered needs one exit, and a ball that the zone never met needs
                // none, so the two counts must match either way.
                EXPECT_EQ(enters.size(), exits.size());
            }
        }
        if (act == Vandal::DeactivateOther || act == Vandal::Retag) {
            // The vandal is read just for acts that leave the zone alive. Three calls mean that
            // dealing with one ball did not swallow the enter of another.
            EXPECT_EQ(v->calls, 3);
        }
        if (act == Vandal::DeactivateOther) {
            for (GameObject* b : balls) EXPECT_FALSE(b->activeSelf());
            EXPECT_EQ(only("z.texit").size(), 3u);
        }
        if (act == Vandal::Retag) {
            EXPECT_EQ(z->tag(), "Done");
        }
        for (const Ref<GameObject>& b : refs)
            if (b) engine.destroy(b.get());
        if (zr) engine.destroy(zr.get());
        // The step carries out the pending destroys; after it no contact pair may refer to a dead
        // object.
        engine.step(0.02f);
        EXPECT_EQ(PhysicsWorld::of(engine).contactPairCount(), 0);
    }
}

TEST_F(EventsTest, DisabledOrDestroyedColliderEndsContactsWithExit) {
    box(engine, "Ground", {0, -0.5f, 0}, {20, 1, 20});
    // The centre is one radius above the ground's top, so the balls touch from the start.
    GameObject* a = ball(engine, "A", {0, 0.5f, 0}, 0.5f);
    GameObject* b = ball(engine, "B", {3, 0.5f, 0}, 0.5f);
    listen(engine.find("Ground"), "g");
    run(engine, 0.2f);
    EXPECT_EQ(only("g.center").size(), 2u);
    a->getComponent<SphereCollider>()->setEnabled(false);
    // Checked with no step in between: disabling a collider reports its exit at once, while the
    // destroyed ball below is reported after a step.
    EXPECT_EQ(only("g.cexit"), (std::vector<std::string>{"g.cexit:A"}));
    engine.destroy(b);
    engine.step(0.02f);
    EXPECT_EQ(only("g.cexit"), (std::vector<std::string>{"g.cexit:A", "g.cexit:B"}));
    // Re-enabled, the collider meets the ground again.
    a->getComponent<SphereCollider>()->setEnabled(true);
    run(engine, 0.2f);
    EXPECT_EQ(only("g.center").size(), 3u);
}

TEST_F(EventsTest, TriggerFlagAndLayerChangesAtRunTime) {
    GameObject* z = zone("Zone", {0, 0, 0}, {4, 1, 4});
    GameObject* b = ball(engine, "Ball", {0, 0, 0}, 0.25f);
    b->getComponent<Rigidbody>()->useGravity = false;
    listen(z, "z");
    run(engine, 0.1f);
    EXPECT_EQ(only("z.tenter").size(), 1u);
    // The zone is still on layer 0 here, so this has no effect on it until its layer changes on
    // the next line.
    Physics::ignoreLayerCollision(0, 12);
    z->setLayer(12);
    run(engine, 0.1f);
    EXPECT_EQ(only("z.texit").size(), 1u);
    z->setLayer(0);
    // Layer and flag both change before the next step, so the world sees a solid box at once: one
    // collision enter and no second trigger enter.
    z->getComponent<BoxCollider>()->isTrigger = false;  // now a solid box that the ball sits in
    run(engine, 0.1f);
    EXPECT_EQ(only("z.tenter").size(), 1u);
    EXPECT_EQ(only("z.center").size(), 1u);
}

}  // namespace

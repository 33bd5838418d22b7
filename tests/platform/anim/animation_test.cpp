/*
 * Steps a real Engine by fixed 0.1 s frames and compares the resulting poses, blend weights, event
 * calls and warnings with values worked out by hand. The first fixture builds clips in code and
 * plays them on a parent object whose child "Arm" is what the tracks move, so one x coordinate
 * shows which clip is applied and how far it has run. The second writes JSON clips under a
 * temporary content root and reaches them through scenes loaded from text, for both Animation and
 * Animator. Log echo, the content root and the clip cache outlive a test, so the fixtures set them
 * up and put them back around each one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"
#include "platform/render/mesh_renderer.h"

using namespace gw;
namespace fs = std::filesystem;

namespace {

// Records each message as text, so that a test can compare names, arguments and order in one
// vector. The pointer form of any_cast gives null on a type mismatch instead of throwing: an empty
// argument leaves the bare name, the string x gives "Half(x)" and the int 3 gives
// "AnimationDone(3)". Returning true marks the message as handled, which keeps the "has no
// receiver" warning away.
struct Receiver : Behaviour {
    std::vector<std::string> calls;
    bool receiveMessage(std::string_view name, const std::any& arg) override {
        std::string c(name);
        if (auto* s = std::any_cast<std::string>(&arg)) c += "(" + *s + ")";
        if (auto* i = std::any_cast<int>(&arg)) c += "(" + std::to_string(*i) + ")";
        calls.push_back(c);
        return true;
    }
};

// Makes a clip with two position keys, so x runs linearly from fromX at 0 to toX at `length`.
// Equal ends give a constant pose, which makes blend weights readable straight from x.
std::shared_ptr<AnimationClip> slide(const std::string& name, float length, float fromX, float toX,
                                     WrapMode mode = WrapMode::Default) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->wrapMode = mode;
    TransformTrack t;
    // Must match the name of the child made in SetUp, since the track finds its target by this
    // path below the animated object.
    t.path = "Arm";
    t.position = {{0, Vec3(fromX, 0, 0)}, {length, Vec3(toX, 0, 0)}};
    c->transformTracks.push_back(t);
    c->finish();
    return c;
}

// The engine creates the objects and components; the raw pointers here only refer to them and are
// good as long as the engine keeps them. Each test gets a new engine and thus fresh animation
// states.
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        root = engine.createObject("Panel");
        arm = engine.createObject("Arm", &root->transform());
        anim = root->addComponent<Animation>();
        rec = root->addComponent<Receiver>();
    }
    void TearDown() override { Log::setEcho(true); }
    float armX() const { return arm->transform().localPosition().x; }
    // Each step advances a state by dt times its speed, and the first step after play() already
    // counts in full: five frames give 0.5 s.
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    Engine engine;
    GameObject* root = nullptr;
    GameObject* arm = nullptr;
    Animation* anim = nullptr;
    Receiver* rec = nullptr;
};

TEST_F(AnimationTest, NormalisedTimeAdvancesAndOnceClipStopsAtItsEnd) {
    anim->addClip(slide("open", 2, 0, 10));
    ASSERT_TRUE(anim->play("open"));
    EXPECT_TRUE(anim->isPlaying());
    frames(5);
    AnimationState* s = anim->state("open");
    EXPECT_NEAR(s->time, 0.5f, 1e-5f);
    EXPECT_NEAR(s->normalizedTime(), 0.25f, 1e-5f);
    // A quarter of the way from 0 to 10.
    EXPECT_NEAR(armX(), 2.5f, 1e-4f);

    s->speed = 2;
    frames(7);  // 0.5 + 1.4 s
    // Seven frames at speed 2 add 1.4 s, so the time is 1.9 s of 2 and x is 9.5. The next frame
    // would reach 2.1 s, which is what ends the clip.
    EXPECT_NEAR(armX(), 9.5f, 1e-3f);
    EXPECT_TRUE(anim->isPlaying());
    frames(1);  // past the end: clamped there, then stopped
    EXPECT_NEAR(armX(), 10.f, 1e-4f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FALSE(anim->isPlaying("open"));
    frames(2);
    EXPECT_NEAR(armX(), 10.f, 1e-4f);  // the last pose stays
}

TEST_F(AnimationTest, ScrubbingByNormalisedTime) {
    anim->addClip(slide("steering", 1, -5, 5));
    anim->play("steering");
    AnimationState* s = anim->state("steering");
    // With speed 0 the state is only a pose selector: weight and enabled keep it contributing,
    // while the caller sets the time. At 0.75 x is -5 + 0.75 * 10 = 2.5, however many frames pass.
    s->speed = 0;
    s->weight = 1;
    s->enabled = true;
    s->setNormalizedTime(0.75f);
    frames(3);
    EXPECT_NEAR(armX(), 2.5f, 1e-4f);
    EXPECT_NEAR(s->normalizedTime(), 0.75f, 1e-5f);  // speed 0: time stands
    EXPECT_TRUE(anim->isPlaying());
    s->setNormalizedTime(0.f);
    // Applies the pose at once, without an engine step, so the new time shows in the same frame.
    anim->sample();
    EXPECT_NEAR(armX(), -5.f, 1e-4f);
}

TEST_F(AnimationTest, LoopAndPingPongWrap) {
    anim->addClip(slide("loop", 1, 0, 10, WrapMode::Loop));
    anim->addClip(slide("pp", 1, 0, 10, WrapMode::PingPong));
    anim->play("loop");
    frames(13);  // 1.3 s
    // The state's time is not wrapped, only the time used for the pose is: 1.3 passes read the
    // clip at 0.3, so x is 3.
    EXPECT_NEAR(anim->state("loop")->normalizedTime(), 1.3f, 1e-4f);
    EXPECT_NEAR(armX(), 3.f, 1e-3f);
    EXPECT_TRUE(anim->isPlaying());
    anim->play("pp");
    EXPECT_FALSE(anim->isPlaying("loop"));
    frames(13);
    // The second pass runs backwards, so 1.3 s reads the clip at 2 - 1.3 = 0.7.
    EXPECT_NEAR(armX(), 7.f, 1e-3f);  // on the way back
}

TEST_F(AnimationTest, CrossFadeBlendsThenStopsTheOld) {
    anim->addClip(slide("riding", 1, 0, 0, WrapMode::Loop));
    anim->addClip(slide("standing", 1, 10, 10, WrapMode::Loop));
    anim->play("riding");
    frames(2);
    EXPECT_NEAR(armX(), 0.f, 1e-5f);
    ASSERT_TRUE(anim->crossFade("standing", 1.f));
    // Half of the 1 s fade: weights of 0.5 on x = 0 and 0.5 on x = 10 give 5. Both clips hold
    // still, so the result depends on the weights alone.
    frames(5);
    EXPECT_NEAR(anim->state("standing")->weight, 0.5f, 1e-4f);
    EXPECT_NEAR(armX(), 5.f, 1e-3f);
    EXPECT_TRUE(anim->isPlaying("riding"));
    // Brings the fade to 1.1 s, one frame past its end, so float rounding of the summed steps
    // can't leave the old state alive.
    frames(6);
    EXPECT_FALSE(anim->isPlaying("riding"));
    EXPECT_TRUE(anim->isPlaying("standing"));
    EXPECT_NEAR(armX(), 10.f, 1e-4f);

    // A cross-fade to the state already playing keeps its time.
    const float t = anim->state("standing")->time;
    anim->crossFade("standing", 0.3f);
    frames(1);
    EXPECT_NEAR(anim->state("standing")->time, t + 0.1f, 1e-4f);

    // Both calls name the same unknown clip and share one warning; a failed call must also leave
    // the current state playing.
    LogCapture log;
    EXPECT_FALSE(anim->crossFade("flying", 0.3f));
    EXPECT_FALSE(anim->play("flying"));
    EXPECT_EQ(log.count(LogLevel::Warning), 1);  // once per name
    EXPECT_TRUE(anim->isPlaying("standing"));
}

TEST_F(AnimationTest, ClipEventsCallNamedMethodsOncePerPass) {
    auto c = slide("intro", 1, 0, 1);
    // The argument is a std::string and not a literal because Receiver's any_cast matches the
    // exact type. The times cover the edges: 0 must fire on the first frame, 0.45 falls between
    // the fourth and fifth, and 1 sits on the end of the clip, where playback stops.
    c->events = {{0.f, "LoadMainMenu", {}}, {0.45f, "Half", std::string("x")}, {1.f, "AnimationDone", 3}};
    c->finish();
    anim->addClip(c);
    anim->play("intro");
    frames(1);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"LoadMainMenu"}));
    frames(3);
    EXPECT_EQ(rec->calls.size(), 1u);
    frames(1);
    EXPECT_EQ(rec->calls.back(), "Half(x)");
    // Eleven frames in all, so the clip passes 1 s and the event on its last instant fires before
    // the state stops.
    frames(6);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"LoadMainMenu", "Half(x)", "AnimationDone(3)"}));
    EXPECT_FALSE(anim->isPlaying());

    // Looping: each pass fires again.
    rec->calls.clear();
    auto loop = slide("blink", 1, 0, 1, WrapMode::Loop);
    loop->events = {{0.45f, "Tick", {}}};
    anim->addClip(loop);
    anim->play("blink");
    // Runs 2.5 s in one go, so the event time is crossed in three passes.
    frames(25);
    EXPECT_EQ(rec->calls.size(), 3u);  // 0.45, 1.45, 2.45

    // An event nobody handles is reported once.
    engine.destroyImmediate(rec);
    // The receiver is destroyed and `rec` must not be used from here on. The clip had run to its
    // end, so it plays from the start again and meets all three of its events.
    anim->play("intro");
    LogCapture log;
    frames(12);
    EXPECT_TRUE(log.contains("has no receiver"));
    EXPECT_EQ(log.count(LogLevel::Warning), 3);  // one per function
}

TEST_F(AnimationTest, RotationKeysInterpolateEulerComponentsAcrossFullTurns) {
    auto c = std::make_shared<AnimationClip>();
    c->name = "spin";
    TransformTrack t;
    t.path = "Arm";
    // 0 and 360 degrees are the same orientation, so blending quaternions would show no turn at
    // all. Blending the Euler numbers gives 0.3 * 360 = 108 after three frames; scale is 1 + 0.3 *
    // 2 = 1.6.
    t.rotation = {{0, Vec3(0)}, {1, Vec3(0, 360, 0)}};
    t.scale = {{0, Vec3(1)}, {1, Vec3(3)}};
    c->transformTracks.push_back(t);
    c->finish();
    anim->addClip(c);
    anim->play("spin");
    frames(3);
    EXPECT_NEAR(arm->transform().localEulerAngles().y, 108.f, 1e-2f);
    EXPECT_NEAR(arm->transform().localScale().x, 1.6f, 1e-4f);
}

// The process id in the directory name keeps test processes running at the same time apart, and
// remove_all clears what an earlier run may have left. The cache is cleared on both sides, so no
// test gets a clip parsed from another test's files.
class AnimContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        dir = fs::temp_directory_path() / ("gw_anim_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "anim" / "gear");
        ResourcePath::setContentRoot(dir);
        AnimationClip::clearCache();
    }
    void TearDown() override {
        ResourcePath::setContentRoot({});
        fs::remove_all(dir);
        AnimationClip::clearCache();
        Log::setEcho(true);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything loads it. It creates no directories: `rel` must lie in one made by SetUp.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    fs::path dir;
    Engine engine;
};

TEST_F(AnimContentTest, ClipsFromContentWithColourTracks) {
    // A colour key is time, r, g, b, a and a position key is time, x, y, z. Two tracks may share
    // one path; after 0.5 s alpha is 0.5 and y is 1.
    write("anim/fade_in.json", R"({"wrap": "once", "tracks": [
        {"path": "Icon", "color": [[0, 1, 1, 1, 0], [1, 1, 1, 1, 1]]},
        {"path": "Icon", "position": [[0, 0, 0, 0], [1, 0, 2, 0]]}],
        "events": [{"time": 1, "function": "Shown"}]})");
    // The position key has three numbers where four are needed, so the whole clip is refused.
    write("anim/broken.json", R"({"tracks": [{"path": "A", "position": [[0, 1, 2]]}]})");
    Scene* s = engine.loadSceneFromText("ui", R"({"objects": [{"name": "Popup",
        "components": [{"type": "Animation", "clips": ["fade_in"]}],
        "children": [{"name": "Icon", "components": [{"type": "MeshRenderer"}]}]}]})",
                                        LoadMode::Single);
    ASSERT_NE(s, nullptr);
    auto* anim = engine.find("Popup")->getComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->isPlaying("fade_in"));  // plays automatically
    EXPECT_FLOAT_EQ(anim->state("fade_in")->length(), 1.f);  // from the last key
    LogCapture log;
    for (int i = 0; i < 5; ++i) engine.step(0.1f);
    auto* icon = engine.find("Popup/Icon");
    EXPECT_NEAR(icon->getComponent<MeshRenderer>()->material().color().a, 0.5f, 1e-4f);
    EXPECT_NEAR(icon->transform().localPosition().y, 1.f, 1e-4f);
    EXPECT_EQ(AnimationClip::load("broken"), nullptr);
    EXPECT_EQ(AnimationClip::load("../secrets"), nullptr);
    // One error for the malformed clip and one for the name that climbs out of the clip directory.
    EXPECT_EQ(log.errors(), 2);
}

TEST_F(AnimContentTest, AnimatorIntegerParameterDrivesStates) {
    for (const char* g : {"R", "N", "1"}) {
        // Each clip holds Knob at one x, -1 for R, 0 for N and 1 for "1", so the knob's position
        // tells which state is applied and how far a fade has come.
        const float x = g[0] == 'R' ? -1.f : g[0] == 'N' ? 0.f : 1.f;
        write(std::string("anim/gear/") + g + ".json", R"({"tracks": [{"path": "Knob", "position": [[0, )" +
                                                        std::to_string(x) + R"(, 0, 0], [0.5, )" + std::to_string(x) +
                                                        R"(, 0, 0]]}]})");
    }
    // The parameter starts at 1, which meets the condition of the transition to N. N is already
    // the current state, so no transition starts on the first step.
    Scene* s = engine.loadSceneFromText("hud", R"({"objects": [{"name": "Stick",
        "components": [{"type": "Animator", "defaultState": "N",
            "parameters": [{"name": "GearNumber", "value": 1}],
            "states": [{"name": "R", "clip": "gear/R"}, {"name": "N", "clip": "gear/N"}, {"name": "G1", "clip": "gear/1"}],
            "transitions": [{"to": "R", "duration": 0.2, "conditions": [{"parameter": "GearNumber", "mode": 0, "value": 0}]},
                            {"to": "N", "duration": 0.2, "conditions": [{"parameter": "GearNumber", "value": 1}]},
                            {"to": "G1", "duration": 0.2, "conditions": [{"parameter": "GearNumber", "mode": 2, "value": 1}]}]}],
        "children": [{"name": "Knob"}]}]})",
                                        LoadMode::Single);
    ASSERT_NE(s, nullptr);
    auto* animator = engine.find("Stick")->getComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // Looks before taking the address, so a missing object fails the assertion below instead of
    // dereferencing null.
    Transform* knob = engine.find("Stick/Knob") ? &engine.find("Stick/Knob")->transform() : nullptr;
    ASSERT_NE(knob, nullptr);
    engine.step(0.1f);
    EXPECT_EQ(animator->currentStateName(), "N");
    EXPECT_FALSE(animator->isInTransition());

    animator->setInteger("GearNumber", 2);
    EXPECT_EQ(animator->getInteger("GearNumber"), 2);
    // One step is half of the 0.2 s fade, so x is midway between 0 and 1. Until the fade ends the
    // target is reported as the next state, then as the current one.
    engine.step(0.1f);
    EXPECT_TRUE(animator->isInTransition());
    EXPECT_EQ(animator->nextStateName(), "G1");
    EXPECT_NEAR(knob->localPosition().x, 0.5f, 1e-3f);  // half way through the fade
    engine.step(0.1f);
    EXPECT_EQ(animator->currentStateName(), "G1");
    EXPECT_NEAR(knob->localPosition().x, 1.f, 1e-3f);

    animator->setInteger("GearNumber", 0);
    // The fade needs two steps; the third is spare.
    for (int i = 0; i < 3; ++i) engine.step(0.1f);
    EXPECT_TRUE(animator->isInState("R"));
    EXPECT_NEAR(knob->localPosition().x, -1.f, 1e-3f);

    // Cross-fade by name, whatever the parameters say (they pull back on the next frames).
    animator->setInteger("GearNumber", 5);
    ASSERT_TRUE(animator->crossFade("N", 0.1f));
    // The fade lasts exactly one step, so N is reached before the parameters can pull the state
    // away.
    engine.step(0.1f);
    EXPECT_TRUE(animator->isInState("N"));

    LogCapture log;
    // "Speed" is not declared in the scene: setting it stores nothing, reading it gives 0, and the
    // repeated use does not add warnings. The unknown state accounts for the other one.
    animator->setInteger("Speed", 3);
    animator->setInteger("Speed", 4);
    EXPECT_EQ(animator->getInteger("Speed"), 0);
    EXPECT_FALSE(animator->crossFade("walking9", 0.2f));
    EXPECT_EQ(log.count(LogLevel::Warning), 2);
}

}  // namespace

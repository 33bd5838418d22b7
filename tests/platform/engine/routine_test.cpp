/*
 * Drives coroutine routines by stepping an engine with chosen frame times and reads the log they
 * leave behind. No real clock is involved: even unscaled waits advance by the seconds passed to
 * step(), so a wait can be counted in steps. One Script component both owns the routines and holds
 * their log, and the fixture makes a new engine and script for each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/engine.h"

using namespace gw;

namespace {

struct Script : Behaviour {
    std::vector<std::string> log;
    bool flag = false;

    // Each entry is written once the wait before it has ended, so the last entry tells which wait
    // the routine is in now.
    Routine Waits() {
        log.push_back("begin");
        co_await nextFrame();
        log.push_back("frame");
        co_await seconds(1.f);
        log.push_back("scaled");
        co_await realSeconds(0.5f);
        log.push_back("unscaled");
        co_await until([this] { return flag; });
        log.push_back("until");
        co_await Child();
        log.push_back("after child");
    }
    Routine Child() {
        log.push_back("child");
        co_await nextFrame();
        log.push_back("child end");
    }
    Routine Forever() {
        for (;;) {
            log.push_back("tick");
            co_await nextFrame();
        }
    }
};

class RoutineTest : public ::testing::Test {
protected:
    Engine engine;
    // Must stay below engine, because members are initialised in order and this one calls into it.
    Script* script = engine.createObject("s")->addComponent<Script>();
};

TEST_F(RoutineTest, WaitsInOrderAndRunAtOnceToTheFirstWait) {
    script->startRoutine(script->Waits());
    EXPECT_EQ(script->log, (std::vector<std::string>{"begin"}));
    engine.step(0.1f);
    EXPECT_EQ(script->log.back(), "frame");
    // The one-second wait began in the step that logged "frame". Nine steps bring it to 0.9 s,
    // still short; the tenth completes it.
    for (int i = 0; i < 9; ++i) engine.step(0.1f);
    EXPECT_EQ(script->log.back(), "frame");
    engine.step(0.1f);  // 1.0 s of game time after the wait began
    EXPECT_EQ(script->log.back(), "scaled");
    engine.step(0.6f);
    EXPECT_EQ(script->log.back(), "unscaled");
    engine.step(0.1f);
    EXPECT_EQ(script->log.back(), "unscaled");
    script->flag = true;
    // One step ends the until() wait and runs Child up to its own first wait. The next step
    // finishes Child and resumes the parent as well, with no frame in between.
    engine.step(0.1f);
    EXPECT_EQ(script->log.back(), "child");
    engine.step(0.1f);
    EXPECT_EQ(script->log.back(), "after child");
}

TEST_F(RoutineTest, TimeScaleZeroHoldsScaledWaitsButNotUnscaledOnes) {
    // Kept in a named local because the coroutine reaches the captured this through the lambda
    // object; a temporary would be gone by the first resume.
    auto scaled = [this]() -> Routine {
        co_await seconds(0.5f);
        script->log.push_back("scaled");
    };
    auto real = [this]() -> Routine {
        co_await realSeconds(0.5f);
        script->log.push_back("real");
    };
    script->startRoutine(scaled());
    script->startRoutine(real());
    Time::setTimeScale(0.f);
    // Ten steps make 1.0 s of unscaled time, twice what the real wait needs, while game time stays
    // at 0.
    for (int i = 0; i < 10; ++i) engine.step(0.1f);
    EXPECT_EQ(script->log, (std::vector<std::string>{"real"}));
    EXPECT_FLOAT_EQ(Time::time(), 0.f);
    // Time scale is static state, so this also restores it for later tests. Six steps then give
    // 0.6 s, a margin over 0.5 against rounding.
    Time::setTimeScale(1.f);
    for (int i = 0; i < 6; ++i) engine.step(0.1f);
    EXPECT_EQ(script->log, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(RoutineTest, StopWithTheirOwner) {
    script->startRoutine(script->Forever());
    engine.step(0.1f);
    script->setEnabled(false);  // disabling ends them
    engine.step(0.1f);
    // Taken after the disabling, so an unchanged size later proves that enabling the script again
    // does not revive the routine.
    size_t n = script->log.size();
    script->setEnabled(true);
    engine.step(0.1f);
    EXPECT_EQ(script->log.size(), n);

    RoutineId id = script->startRoutine(script->Forever());
    engine.step(0.1f);
    script->stopRoutine(id);
    n = script->log.size();
    engine.step(0.1f);
    EXPECT_EQ(script->log.size(), n);

    script->startRoutine(script->Forever());
    engine.destroy(&script->gameObject());
    engine.step(0.1f);  // must not touch the destroyed owner
}

}  // namespace

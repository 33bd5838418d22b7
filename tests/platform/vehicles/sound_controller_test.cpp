/*
 * Drives a bare drivetrain through idling, revving, stalling and restarting, and checks which of
 * three audio sources the sound controller has playing. The fixture builds a car with the sources
 * as children, and its frame helper advances drivetrain and engine together. The tests then
 * compare the loop's pitch and volume with the revolutions, and expect the start and stop sounds
 * only when the engine itself changes state.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/vehicles/drivetrain.h"
#include "platform/vehicles/vehicle_sound_controller.h"

using namespace gw;

namespace {

constexpr float kDt = 0.035f;

class SoundControllerTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* car = nullptr;
    Drivetrain* drive = nullptr;
    VehicleSoundController* sound = nullptr;
    AudioSource *loop = nullptr, *startS = nullptr, *stopS = nullptr;

    AudioSource* source(const char* name) {
        GameObject* o = engine.createObject(name, &car->transform());
        auto* s = o->addComponent<AudioSource>();
        // With this off, a source found playing was started by the controller.
        s->playOnAwake = false;
        // Five seconds outlast the longest wait after a trigger (43 frames, about 1.5 s), so a
        // one-shot is still playing when checked.
        s->setClip(AudioClip::createSilent(name, 5.f));
        return s;
    }
    void SetUp() override {
        car = engine.createObject("car");
        // The car stays inactive until the drivetrain flags and all three sources are set, so its
        // components start up fully wired.
        car->setActive(false);
        drive = car->addComponent<Drivetrain>();
        drive->canStall = true;
        drive->autoClutch = false;
        drive->automatic = false;
        sound = car->addComponent<VehicleSoundController>();
        loop = source("engine");
        startS = source("start");
        stopS = source("stop");
        sound->engineSound = loop;
        sound->startSound = startS;
        sound->stopSound = stopS;
        car->setActive(true);
    }
    void frames(int n, DrivetrainInput in = {}) {
        for (int i = 0; i < n; ++i) {
            // The drivetrain moves first, so the engine frame that follows works with this frame's
            // revolutions.
            drive->step(in, kDt);
            engine.step(kDt);
        }
    }
};

TEST_F(SoundControllerTest, EngineLoopFollowsRevolutionsAndStopsWithTheSwitch) {
    frames(10);
    ASSERT_TRUE(drive->engineOn());
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_TRUE(loop->loop);
    const float idlePitch = loop->pitch, idleVolume = loop->volume;
    EXPECT_NEAR(idlePitch, sound->idlePitch, 0.05f);

    DrivetrainInput rev;
    rev.throttle = 1;
    frames(15, rev);  // neutral, revving up
    EXPECT_GT(drive->rpm(), 3000.f);
    EXPECT_GT(loop->pitch, idlePitch + 0.3f);
    EXPECT_GT(loop->volume, idleVolume);
    EXPECT_LE(loop->pitch, sound->maxPitch + 1e-4f);

    const float v = loop->volume;
    sound->volumeFactor = 0.5f;
    frames(1, rev);
    // volumeFor leaves volumeFactor out, so the expected volume is half its result.
    EXPECT_NEAR(loop->volume, 0.5f * sound->volumeFor(drive->rpm(), 0.f), 0.02f);
    EXPECT_LT(loop->volume, v);

    sound->playsounds = false;
    frames(1);
    EXPECT_FALSE(loop->isPlaying());
    sound->playsounds = true;
    frames(1);
    EXPECT_TRUE(loop->isPlaying());
    // The engine ran throughout, so muting and unmuting must not pass for a start or a stall.
    EXPECT_FALSE(startS->isPlaying());
    EXPECT_FALSE(stopS->isPlaying());
}

TEST_F(SoundControllerTest, StallPlaysTheStopSoundAndAStartTheStartSound) {
    drive->shiftTo(2);
    DrivetrainInput pressed;
    // The pedal keeps the engine alive in gear while the car stands still.
    pressed.clutchPedal = 1;
    frames(5, pressed);
    ASSERT_TRUE(drive->engineOn());
    EXPECT_FALSE(stopS->isPlaying());
    DrivetrainInput held;  // clutch released against wheels that do not turn
    frames(30, held);
    ASSERT_FALSE(drive->engineOn());
    EXPECT_TRUE(stopS->isPlaying());
    frames(40);  // the engine winds down
    EXPECT_FALSE(loop->isPlaying());

    // Leaving gear 2 first matters: these frames release the clutch, which has just stalled the
    // engine in that gear.
    drive->shiftTo(1);
    drive->startEngine();
    frames(3);
    EXPECT_TRUE(loop->isPlaying());  // cranking is heard
    frames(40);
    ASSERT_TRUE(drive->engineOn());
    EXPECT_TRUE(startS->isPlaying());
}

}  // namespace

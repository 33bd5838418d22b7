// The joints on a machine-like component over real frames, with a real audio source as loop sound.
#include <gtest/gtest.h>

#include "machines/joints/machine_joints.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"

namespace {

struct BoomRig : gw::Behaviour {
    gw::Ref<gw::Transform> boom;
    float boom_dir = 0;
    float boom_up_angle = 40;
    float boom_down_angle = -30;
    gw::Ref<gw::AudioSource> sound_loop2;
    int moves = 0;
    void fixedUpdate() override {
        moves += MachineJoints::Excavator_boom.Step(boom.get(), boom_dir, boom_down_angle, boom_up_angle, sound_loop2)
                     .moved;
    }
};

TEST(JointSound, LoopSoundPlaysWhileHeldAlsoAgainstTheLimit) {
    gw::Engine engine;
    gw::GameObject* machine = engine.createObject("excavator");
    gw::GameObject* boom = engine.createObject("boom", &machine->transform());
    gw::GameObject* soundObj = engine.createObject("sound_loop2", &machine->transform());
    soundObj->setActive(false);
    auto* source = soundObj->addComponent<gw::AudioSource>();
    source->playOnAwake = false;
    source->loop = true;
    source->setClip(gw::AudioClip::createSilent("hydraulics", 0.5f));
    soundObj->setActive(true);

    auto* rig = machine->addComponent<BoomRig>();
    rig->boom = &boom->transform();
    rig->sound_loop2 = source;

    rig->boom_dir = 1.f;
    for (int i = 0; i < 60; ++i) engine.step(0.035f);
    EXPECT_EQ(rig->moves, 35);  // at the limit band now
    const float a = ReadBackAngle(boom->transform(), JointAxis::X);
    EXPECT_LE(a, -29.f);
    EXPECT_TRUE(source->isPlaying());
    // Held on: the boom stays put and the loop (longer than its clip) keeps playing.
    for (int i = 0; i < 30; ++i) engine.step(0.035f);
    EXPECT_EQ(rig->moves, 35);
    EXPECT_FLOAT_EQ(ReadBackAngle(boom->transform(), JointAxis::X), a);
    EXPECT_TRUE(source->isPlaying());

    rig->boom_dir = 0.25f;  // the dead band's edge counts as let go
    engine.step(0.035f);
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace

/*
 * Plays audio sources on a backend without sound output and checks their clocks, the parameters
 * handed to the backend, and the loading of WAV files. Time moves only through engine.step, so
 * lengths can be counted in 0.1 s frames. A source starts during the first step after play(),
 * which therefore adds nothing to its time; many of the expected counts contain that extra frame.
 * WAV files are built in memory, written below a temporary content root and loaded by name.
 * Listener pause and volume, the content root, the clip cache and log echo are shared state, set
 * before each test and restored after it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"

using namespace gw;
namespace fs = std::filesystem;

namespace {

// A WAV file: header fields given so that tests can break them one at a time.
std::vector<uint8_t> wav(int format, int channels, int rate, int bits, int frames, int blockOverride = 0) {
    // The result is a 44-byte header followed by the data. Nothing is validated here, so a caller
    // can ask for nine channels or a rate of 0 and get a file that says so.
    std::vector<uint8_t> b;
    auto put = [&](uint32_t v, int n) {
        // Lowest byte first, as WAV stores its numbers: 8000 in two bytes is 0x40, 0x1F.
        for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
    };
    // Bytes per frame, for example 2 channels * 16 bits / 8 = 4. Zero means no override; another
    // value makes the header disagree with channels and bits, while the data size below stays
    // right.
    const int block = blockOverride ? blockOverride : channels * bits / 8;
    const uint32_t dataSize = static_cast<uint32_t>(frames * channels * bits / 8);
    tag("RIFF");
    // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8 for the data
    // chunk's own header, then the data.
    put(36 + dataSize, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(format, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * block, 4);
    put(block, 2);
    put(bits, 2);
    tag("data");
    put(dataSize, 4);
    // A predictable pattern, wrapping at 256, from which a test can work out any sample: bytes 2
    // and 3 are 14 and 21.
    for (uint32_t i = 0; i < dataSize; ++i) b.push_back(static_cast<uint8_t>(i * 7));
    return b;
}

// Pause and volume are static on AudioListener, so a new engine does not reset them; a test that
// left them changed would silence or hold the next one.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        AudioListener::setPause(false);
        AudioListener::setVolume(1);
        dir = fs::temp_directory_path() / ("gw_audio_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sounds");
        ResourcePath::setContentRoot(dir);
        AudioClip::clearCache();
    }
    void TearDown() override {
        AudioListener::setPause(false);
        AudioListener::setVolume(1);
        ResourcePath::setContentRoot({});
        fs::remove_all(dir);
        AudioClip::clearCache();
        Log::setEcho(true);
    }
    // The stream is a temporary and closes at the end of the statement, so the file can be loaded
    // right after. Binary mode keeps the bytes unchanged on every platform.
    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / "sounds" / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                     static_cast<std::streamsize>(bytes.size()));
    }
    // Returns a source that is not playing yet, on its own object. The engine creates it, and the
    // caller must not delete it.
    AudioSource* source(float seconds) {
        GameObject* go = engine.createObject("Horn");
        auto* s = go->addComponent<AudioSource>();
        s->setClip(AudioClip::createSilent("silence", seconds));
        return s;
    }
    // Frames until the source stops, at most `limit`.
    int framesUntilStopped(AudioSource* s, int limit = 100) {
        // Returns `limit` when the source is still playing, so a looping source can't hang the
        // test. The count includes the starting frame when play() was just called.
        int n = 0;
        while (s->isPlaying() && n < limit) {
            engine.step(0.1f);
            ++n;
        }
        return n;
    }
    // The cast is to a reference, so a different backend would throw std::bad_cast and fail the
    // test rather than be read as the wrong type.
    SilentAudioBackend& backend() { return dynamic_cast<SilentAudioBackend&>(AudioSystem::of(engine).backend()); }
    fs::path dir;
    Engine engine;
};

TEST_F(AudioTest, SilentClipPlaysForItsLength) {
    AudioSource* s = source(1.f);
    EXPECT_FALSE(s->isPlaying());  // a clip set by code after enabling does not start by itself
    s->play();
    EXPECT_TRUE(s->isPlaying());
    engine.step(0.1f);
    engine.step(0.1f);
    EXPECT_NEAR(s->time(), 0.1f, 1e-5f);  // it started during the first frame, not before it
    // The source stands at 0.1 s and needs nine more frames to reach 1 s. Once it stops its time
    // goes back to 0.
    EXPECT_EQ(framesUntilStopped(s), 9);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.f);

    s->pitch = 2;  // twice as fast
    s->play();
    // One starting frame, then five of 0.2 s each.
    EXPECT_EQ(framesUntilStopped(s), 6);

    s->pitch = 1;
    s->loop = true;
    s->play();
    // Reaching the limit shows that the loop never ended by itself. Of the 30 frames 29 count, and
    // time() is wrapped into the clip, unlike an AnimationState's time.
    EXPECT_EQ(framesUntilStopped(s, 30), 30);
    EXPECT_NEAR(s->time(), 0.9f, 1e-4f);  // 2.9 s into a 1 s loop
    s->stop();
    EXPECT_FALSE(s->isPlaying());

    LogCapture log;
    // A length this large is refused with an error and a null clip instead of being allocated.
    EXPECT_EQ(AudioClip::createSilent("long", 1e6f), nullptr);
    EXPECT_EQ(log.errors(), 1);
    // Length counts frames, not samples, so the second channel does not double it.
    EXPECT_FLOAT_EQ(AudioClip::createSilent("x", 0.5f, 22050, 2)->length(), 0.5f);
}

TEST_F(AudioTest, PauseUnpauseAndOneShots) {
    AudioSource* s = source(1.f);
    s->play();
    engine.step(0.1f);
    engine.step(0.1f);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    // The time must stand still here at the 0.1 s reached before the pause.
    for (int i = 0; i < 5; ++i) engine.step(0.1f);
    EXPECT_NEAR(s->time(), 0.1f, 1e-5f);
    s->unPause();
    EXPECT_TRUE(s->isPlaying());

    s->playOneShot(AudioClip::createSilent("beep", 0.3f));
    EXPECT_EQ(AudioSystem::of(engine).oneShotCount(), 1);
    // The 0.3 s one-shot needs four frames, its start included. The source itself is then near 0.6
    // s of its 1 s, so it must still be playing.
    for (int i = 0; i < 5; ++i) engine.step(0.1f);
    EXPECT_EQ(AudioSystem::of(engine).oneShotCount(), 0);  // its voice went when it ended
    EXPECT_TRUE(s->isPlaying());  // the source's own clip was not disturbed
}

TEST_F(AudioTest, ListenerPauseAndVolume) {
    AudioSource* a = source(1.f);
    AudioSource* ui = source(1.f);
    ui->ignoreListenerPause = true;
    a->play();
    ui->play();
    engine.step(0.1f);
    AudioListener::setPause(true);
    for (int i = 0; i < 5; ++i) engine.step(0.1f);
    // A listener pause differs from the source's own pause(), after which isPlaying() is false:
    // here the source still counts as playing and only its clock is held.
    EXPECT_TRUE(a->isPlaying());  // still playing, only held
    EXPECT_LT(a->time(), 0.05f);
    EXPECT_GT(ui->time(), 0.35f);  // this one runs on

    // A source started while everything is paused waits too.
    AudioSource* late = source(1.f);
    late->play();
    engine.step(0.1f);
    EXPECT_FLOAT_EQ(late->time(), 0.f);

    AudioListener::setPause(false);
    // Two steps, because the first one may only start `late` without advancing it.
    engine.step(0.1f);
    engine.step(0.1f);
    EXPECT_GT(a->time(), 0.05f);
    EXPECT_GT(late->time(), 0.05f);

    AudioListener::setVolume(0);
    engine.step(0.1f);
    EXPECT_FLOAT_EQ(backend().listener().gain, 0.f);
    // Volume is clamped to the range's upper end of 1.
    AudioListener::setVolume(7);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
}

TEST_F(AudioTest, SourceParametersReachTheBackEnd) {
    AudioSource* s = source(2.f);
    s->transform().setPosition({3, 0, 4});
    s->volume = 0.5f;
    s->spatialBlend = 1;
    s->minDistance = 5;
    s->maxDistance = 2;  // below the minimum: raised to it
    s->play();
    GameObject* ears = engine.createObject("Ears");
    ears->addComponent<AudioListener>();
    ears->transform().setPosition({0, 1, 0});
    // The fields are plain values until a step hands them to the backend, so the step must come
    // before params() is read.
    engine.step(0.1f);
    const VoiceParams* p = backend().params(s->voice());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->position, Vec3(3, 0, 4));
    EXPECT_FLOAT_EQ(p->gain, 0.5f);
    EXPECT_FLOAT_EQ(p->spatialBlend, 1.f);
    EXPECT_FLOAT_EQ(p->maxDistance, 5.f);
    EXPECT_EQ(backend().listener().position, Vec3(0, 1, 0));
    // Mute brings the gain to 0 without touching `volume`. The parameters are fetched again after
    // the step rather than read through the old pointer.
    s->mute = true;
    engine.step(0.1f);
    EXPECT_FLOAT_EQ(backend().params(s->voice())->gain, 0.f);

    // A delayed start waits for its real time.
    s->stop();
    // After two steps 0.2 s have passed, less than the delay; the third reaches 0.3 s and the
    // source starts.
    s->playDelayed(0.25f);
    engine.step(0.1f);
    engine.step(0.1f);
    EXPECT_FALSE(s->isPlaying());
    engine.step(0.1f);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, WavFilesLoadWithTheirLength) {
    // Lengths are frames over rate: 4000 / 8000 = 0.5 s, 2205 / 22050 = 0.1 s and 24000 / 48000 =
    // 0.5 s. The three files cover 16-bit, stereo 8-bit and 32-bit float data.
    writeFile("engine.wav", wav(1, 1, 8000, 16, 4000));
    writeFile("beep.wav", wav(1, 2, 22050, 8, 2205));
    writeFile("float.wav", wav(3, 1, 48000, 32, 24000));
    auto e = AudioClip::load("engine");  // the extension is added
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->length(), 0.5f);
    EXPECT_EQ(e->channels(), 1);
    EXPECT_EQ(e->samples().size(), 4000u);
    // Sample 1 is 14 + 21 * 256 = 5390.
    EXPECT_EQ(e->samples()[1], static_cast<int16_t>(7 * 2 | ((7 * 3) << 8)));  // little-endian bytes 14, 21
    // Compares pointers: the second load must return the same clip object, not an equal copy.
    EXPECT_EQ(e, AudioClip::load("engine"));  // cached
    auto b = AudioClip::load("beep.wav");
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->length(), 0.1f);
    EXPECT_EQ(b->channels(), 2);
    // 8-bit WAV data is centred on 128, so byte 0 becomes -128 and then -32768 in 16 bits.
    EXPECT_EQ(b->samples()[0], static_cast<int16_t>(-128 << 8));  // unsigned 8-bit 0 is the lowest
    ASSERT_NE(AudioClip::load("float"), nullptr);
    EXPECT_FLOAT_EQ(AudioClip::load("float")->length(), 0.5f);

    // A clip named in content plays when its source is enabled, and stops when disabled.
    ASSERT_NE(engine.loadSceneFromText("s", R"({"objects": [{"name": "Siren",
        "components": [{"type": "AudioSource", "clip": "engine", "loop": true, "volume": 0.8}]}]})",
                                       LoadMode::Single),
              nullptr);
    auto* siren = engine.find("Siren")->getComponent<AudioSource>();
    EXPECT_TRUE(siren->isPlaying());
    EXPECT_FLOAT_EQ(siren->volume, 0.8f);
    engine.find("Siren")->setActive(false);
    EXPECT_FALSE(siren->isPlaying());
}

TEST_F(AudioTest, BadWavFilesAndNamesAreRefused) {
    std::vector<uint8_t> truncated = wav(1, 1, 8000, 16, 100);
    // Keeps the RIFF header and the format chunk's tag and size, then ends: 16 bytes are announced
    // and none follow.
    truncated.resize(20);
    std::vector<uint8_t> shortData = wav(1, 1, 8000, 16, 100);
    // Of 200 data bytes 149 remain, which is 74 whole 2-byte frames and one odd byte that is
    // dropped.
    shortData.resize(shortData.size() - 51);  // a cut data chunk keeps its whole frames
    const struct {
        const char* file;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"adpcm.wav", wav(2, 1, 8000, 4, 100)},
        {"nine.wav", wav(1, 9, 8000, 16, 100)},
        {"block.wav", wav(1, 2, 8000, 16, 100, 3)},
        {"zero_rate.wav", wav(1, 1, 0, 16, 100)},
        {"twelve.wav", wav(1, 1, 8000, 12, 100)},
        {"truncated.wav", truncated},
        {"text.wav", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}},
    };
    LogCapture log;
    for (const auto& c : bad) {
        writeFile(c.file, c.bytes);
        EXPECT_EQ(AudioClip::load(c.file), nullptr) << c.file;
    }
    // One error per refused file. The three names below, one absent, one with "..", one absolute,
    // add one each and make ten.
    EXPECT_EQ(log.errors(), 7);
    EXPECT_EQ(AudioClip::load("missing"), nullptr);
    EXPECT_EQ(AudioClip::load("../sounds/engine"), nullptr);
    EXPECT_EQ(AudioClip::load("/etc/passwd"), nullptr);
    EXPECT_EQ(log.errors(), 10);

    writeFile("short.wav", shortData);
    auto s = AudioClip::load("short");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frames(), 74);

    // A source without a clip says so and does nothing.
    auto* src = engine.createObject("Mute")->addComponent<AudioSource>();
    // Must not crash or start anything: the source stays stopped and a log line gives the reason.
    src->play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(log.contains("no clip"));
}

}  // namespace

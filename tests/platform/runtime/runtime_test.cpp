// The frame loop in an offscreen window: stepping, drawing, screenshots, quitting; and sound that
// stays silent without a device.

#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/window.h"
#include "platform/render/render_settings.h"
#include "platform/audio/audio_backend.h"
#include "platform/runtime/openal_audio.h"
#include "platform/runtime/render_bridge.h"
#include "platform/runtime/runtime.h"

namespace gwtest {
namespace {

// The camera stands six units in front of the box at the same height, so the box covers the middle
// of the image, where the tests probe for red.
const char* kScene = R"({"objects": [
  {"name": "Cam", "tag": "MainCamera", "position": [0, 1, -6], "components": [{"type": "Camera"}]},
  {"name": "Box", "position": [0, 1, 0], "components": [
    {"type": "MeshFilter", "primitive": "box"},
    {"type": "MeshRenderer", "color": [0.9, 0.05, 0.05, 1]}]}]})";

class RuntimeTest : public ::testing::Test {
protected:
    // A second offscreen window that lives to the end of the process keeps Mesa's driver loaded
    // after each runtime closes its own, so LeakSanitizer can still name the driver's allocations.
    static void keepDriverLoaded() {
        static auto* keeper = new std::unique_ptr<gw::gfx::Window>();
        // An empty pointer means the first call or a failed attempt; in both cases a window is
        // tried for.
        if (*keeper) return;
        gw::gfx::WindowDesc d;
        d.width = 16;
        d.height = 16;
        d.headless = true;
        d.resizable = false;
        *keeper = gw::gfx::Window::create(d);
    }
    void SetUp() override {
        // The keeper must exist before the runtime opens its window, so that the driver stays
        // loaded when that window closes.
        keepDriverLoaded();
        gw::RenderSettings::reset();
        gw::RuntimeOptions o;
        o.window.width = 320;
        o.window.height = 180;
        o.window.headless = true;
        o.window.resizable = false;
        o.audio = false;
        // Each frame advances by exactly this much, whatever the real clock says, which makes
        // lastDelta and the steps repeatable.
        o.fixedDelta = 0.05f;
        o.screenshotDirectory = dir.string();
        runtime = gw::Runtime::create(engine, o);
        if (!runtime) GTEST_SKIP() << "no OpenGL 3.3 context (SDL offscreen driver with Mesa EGL needed)";
    }
    void TearDown() override {
        // The runtime goes first, while the engine it was created with is still alive and before
        // its screenshot folder is deleted. Removing a folder that was never made is not an error.
        runtime.reset();
        std::filesystem::remove_all(dir);
    }
    // One folder per test process: ctest runs the tests of this file side by side.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gw_runtime_shots_" + std::to_string(::getpid()));
    gw::Engine engine;
    std::unique_ptr<gw::Runtime> runtime;
};

// The bounds are wider than those of isRed, leaving room for shading: the box's full red is 229.
bool redAt(const gw::gfx::Image& img, int x, int y) {
    return img.channel(x, y, 0) > 150 && img.channel(x, y, 1) < 80 && img.channel(x, y, 2) < 80;
}

TEST_F(RuntimeTest, FramesStepTheEngineDrawAndSaveScreenshots) {
    ASSERT_TRUE(engine.loadSceneFromText("test", kScene, gw::LoadMode::Single));
    ASSERT_TRUE(runtime->frame());
    ASSERT_TRUE(runtime->frame());
    EXPECT_EQ(engine.time().frameCount, 2);
    EXPECT_FLOAT_EQ(runtime->lastDelta(), 0.05f);
    EXPECT_EQ(runtime->bridge().scene().items.size(), 1u);

    const gw::gfx::Image now = runtime->capture();
    ASSERT_EQ(now.width, 320);
    EXPECT_TRUE(redAt(now, 160, 90));
    EXPECT_EQ(engine.time().frameCount, 2) << "a capture does not step";

    const auto path = (dir / "shot.png").string();
    // The folder is made here because nothing has been saved into it yet when the test asks for a
    // file by path.
    std::filesystem::create_directories(dir);
    // The request only takes effect in the next frame, so the file and lastScreenshot are checked
    // after it.
    runtime->requestScreenshot(path);
    ASSERT_TRUE(runtime->frame());
    EXPECT_EQ(runtime->lastScreenshot(), path);
    const gw::gfx::Image saved = gw::gfx::loadPng(path);
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(redAt(saved, 160, 90));

    // The screenshot key saves into the screenshot directory.
    SDL_Event f12{};
    f12.type = SDL_KEYDOWN;
    f12.key.keysym.sym = SDLK_F12;
    f12.key.keysym.scancode = SDL_SCANCODE_F12;
    // The event goes through SDL's own queue, which the runtime reads during frame(), so the test
    // covers the same path as a real key press.
    SDL_PushEvent(&f12);
    ASSERT_TRUE(runtime->frame());
    EXPECT_NE(runtime->lastScreenshot(), path);
    EXPECT_EQ(std::filesystem::path(runtime->lastScreenshot()).parent_path(), dir);
    EXPECT_TRUE(std::filesystem::exists(runtime->lastScreenshot()));
}

TEST_F(RuntimeTest, QuitsOnWindowCloseAndWhenTheEngineAsks) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The close event is consumed by this call; the second call finds no new event and must still
    // return false.
    EXPECT_FALSE(runtime->frame());
    EXPECT_FALSE(runtime->frame()) << "stays ended";
    EXPECT_FALSE(engine.quitRequested()) << "the caller quits the engine";
}

TEST_F(RuntimeTest, EngineQuitEndsTheLoop) {
    // The opposite direction to the window's close: here the engine's flag is set and no SDL event
    // is sent.
    engine.quit();
    EXPECT_FALSE(runtime->frame());
}

TEST_F(RuntimeTest, TheDemoSceneLoadsAndShowsSomething) {
    // Capturing starts before the scene loads, so errors from loading count as well as those from
    // the three frames.
    gw::LogCapture log;
    ASSERT_TRUE(engine.loadScene("demo"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(runtime->frame());
    EXPECT_EQ(log.errors(), 0);
    EXPECT_GE(runtime->bridge().scene().items.size(), 4u);
    EXPECT_EQ(runtime->bridge().scene().terrains.size(), 1u);
    EXPECT_EQ(runtime->bridge().cameras().size(), 1u);
}

TEST(OpenAlAudioTest, WithoutADeviceTheGameIsSilentAndSaysSoOnce) {
    gw::LogCapture log;
    auto first = gw::OpenAlBackend::create();
    // The silent path can only be tested where no device opens, so a machine with sound skips
    // here.
    if (first) GTEST_SKIP() << "this machine has a sound device: " << first->deviceName();
    auto fallback = gw::makeAudioBackend();
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(dynamic_cast<gw::SilentAudioBackend*>(fallback.get()));
    int said = 0;
    // The comparison is a bool, so each matching line adds one.
    for (const auto& l : log.lines()) said += l.text.find("runs silent") != std::string::npos;
    // Zero is accepted as well: the message may already have been given earlier in this process,
    // before the capture began.
    EXPECT_LE(said, 1) << "said at most once per process";
}

TEST(OpenAlAudioTest, VoicesPlayClipsWhenADeviceExists) {
    auto al = gw::OpenAlBackend::create();
    if (!al) GTEST_SKIP() << "no sound device";
    // 44100 values, left and right in turn, are 22050 stereo frames or half a second.
    std::vector<int16_t> tone(44100 / 2 * 2);
    // The sign flips every 50 values, which is 25 frames, so a full wave takes 50 frames and
    // sounds at 44100 / 50 = 882 Hz. Both channels carry the same wave.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>((i / 50) % 2 ? 3000 : -3000);
    auto clip = gw::AudioClip::fromSamples("tone", tone, 2, 44100);
    const gw::VoiceId v = al->createVoice();
    // Zero is the id that stands for no voice, and the calls below need a real one.
    ASSERT_NE(v, 0u);
    al->setClip(v, clip);
    gw::VoiceParams p;
    p.spatialBlend = 1;  // stereo clip placed in the world: played from its mono mix
    p.position = {0, 0, 5};
    // Looping keeps the half-second clip from running out before its state is checked, however
    // slow the machine is.
    p.loop = true;
    al->setParams(v, p);
    al->play(v, 0.1f);
    EXPECT_EQ(al->state(v), gw::VoiceState::Playing);
    al->pause(v);
    EXPECT_EQ(al->state(v), gw::VoiceState::Paused);
    al->resume(v);
    al->stop(v);
    EXPECT_EQ(al->state(v), gw::VoiceState::Stopped);
    al->destroyVoice(v);
    EXPECT_EQ(al->voiceCount(), 0);
}

}  // namespace
}  // namespace gwtest

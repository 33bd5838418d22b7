#pragma once
// The game's window and its frame: SDL window and GL context, the render bridge, the input feeder
// and the sound device, wired around one gw::Engine.
//
//   gw::Engine engine;
//   auto rt = gw::Runtime::create(engine);   // null (logged) when no window can be had
//   engine.loadScene("demo");
//   while (rt->frame()) {}
//   if (!engine.quitRequested()) engine.quit();
//
// One frame: poll SDL events (window close quits, F11 toggles fullscreen, F12 saves a screenshot,
// the rest goes to the input feeder), publish the input, step the engine by the real time since the
// last frame (capped) or a fixed delta, draw the scene and the UI, save requested screenshots, swap.
// Sound: the engine's AudioSystem gets the OpenAL back end (AudioSystem::setBackendFactory), and
// follows the active AudioListener itself.

#include <memory>
#include <string>

#include "platform/gfx/texture.h"
#include "platform/gfx/window.h"

namespace gw {

class Engine;
class InputFeeder;
class RenderBridge;

struct RuntimeOptions {
    gfx::WindowDesc window;
    bool audio = true;        // sound through OpenAL (silent, with one log line, when there is no device)
    bool controllers = true;  // open game controllers and sensors (off in headless mode)
    float fixedDelta = 0.0f;  // > 0: every frame steps this much (tests, benchmarks, recordings)
    float maxDelta = 0.1f;    // a longer real frame (a stall, a breakpoint) steps only this much
    // Where F12 saves screenshots; empty: "screenshots" beside the preference file.
    std::string screenshotDirectory;
};

class Runtime {
public:
    static std::unique_ptr<Runtime> create(Engine& engine, const RuntimeOptions& options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs one frame; false once the game should end (window closed, requestQuit(), or the engine
    // asked to quit). The caller then calls engine.quit() if the engine has not quit yet.
    bool frame();
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // Saves the next frame as it is drawn (before the swap) to `path`, or into the screenshot
    // directory when empty. The saved path is reported by lastScreenshot() after that frame.
    void requestScreenshot(const std::string& path = "");
    const std::string& lastScreenshot() const { return lastScreenshot_; }
    // Draws the current scene again, without stepping, and returns the image (top row first).
    gfx::Image capture();

    gfx::Window& window() { return *window_; }
    RenderBridge& bridge() { return *bridge_; }
    InputFeeder& input() { return *input_; }
    Engine& engine() { return engine_; }
    float lastDelta() const { return lastDelta_; }
    const std::string& screenshotDirectory() const { return screenshotDir_; }

private:
    explicit Runtime(Engine& engine);
    void pollEvents();
    void updateSizes();
    void saveScreenshotNow();

    Engine& engine_;
    RuntimeOptions options_;
    std::unique_ptr<gfx::Window> window_;
    std::unique_ptr<RenderBridge> bridge_;
    std::unique_ptr<InputFeeder> input_;
    std::string screenshotDir_;
    bool screenshotPending_ = false;
    std::string screenshotPath_;
    std::string lastScreenshot_;
    bool quit_ = false;
    unsigned subsystems_ = 0;  // SDL subsystems this runtime started
    unsigned long long lastCounter_ = 0;
    float lastDelta_ = 0.0f;
};

}  // namespace gw

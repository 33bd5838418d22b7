/*
 * Builds the window, render bridge and input feeder around an engine the caller owns, then drives
 * them one frame at a time. Each frame passes from SDL events through the input feeder to the
 * engine step, and the stepped scene is then drawn and swapped. Closing the window, requestQuit()
 * and the engine's own quit request all meet in one flag, which ends the loop. The GL context must
 * be current before the bridge is made, used or destroyed, so the entry points that touch GL make
 * it current first.
 */
#include "platform/runtime/runtime.h"

#include <algorithm>

#include <SDL.h>

#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/gfx/screenshot.h"
#include "platform/input/input.h"
#include "platform/runtime/input_feeder.h"
#include "platform/runtime/openal_audio.h"
#include "platform/runtime/render_bridge.h"

namespace gw {


std::unique_ptr<Runtime> Runtime::create(Engine& engine, const RuntimeOptions& options) {
    std::unique_ptr<Runtime> rt(new Runtime(engine));
    rt->options_ = options;
    rt->window_ = gfx::Window::create(options.window);
    // An early return destroys the half-built runtime, so the destructor has to cope with members
    // that are still null.
    if (!rt->window_) {
        Log::error("Runtime: no window, so no game; see the lines above for why.");
        return nullptr;
    }
    rt->window_->makeCurrent();
    Log::info("Runtime: drawing with " + rt->window_->glRenderer());
    rt->bridge_ = RenderBridge::create();
    if (!rt->bridge_) return nullptr;
    if (options.controllers && !options.window.headless) {
        // Controllers and sensors are optional (the game plays with the keyboard without them), and
        // each may be missing without the other.
        for (Uint32 system : {Uint32(SDL_INIT_GAMECONTROLLER), Uint32(SDL_INIT_SENSOR)}) {
            if (SDL_InitSubSystem(system) == 0)
                rt->subsystems_ |= system;
            else
                Log::warning(std::string("Runtime: ") + (system == SDL_INIT_SENSOR ? "no sensor support: " : "no controller support: ") +
                             SDL_GetError());
        }
    }
    rt->input_ = std::make_unique<InputFeeder>(InputState::global());
    // Sound sources made from now on play through OpenAL; the engine's audio system starts now so
    // that a missing device is reported at start-up.
    AudioSystem::setBackendFactory(options.audio ? std::function<std::unique_ptr<AudioBackend>()>(makeAudioBackend)
                                                 : nullptr);
    AudioSystem::of(engine);
    rt->screenshotDir_ = options.screenshotDirectory;
    if (rt->screenshotDir_.empty())
        rt->screenshotDir_ = (FilePrefStore::defaultFile().parent_path() / "screenshots").string();
    rt->updateSizes();
    // Timing starts here, so the set-up above does not count towards the first frame's delta.
    rt->lastCounter_ = SDL_GetPerformanceCounter();
    return rt;
}

Runtime::Runtime(Engine& engine) : engine_(engine) {}

Runtime::~Runtime() {
    // GL objects held by the bridge need their context to be freed, so the window goes last.
    if (window_) window_->makeCurrent();
    input_.reset();
    bridge_.reset();
    if (subsystems_) SDL_QuitSubSystem(subsystems_);
    window_.reset();
}

// The two sizes can differ on high-density displays, where one window unit covers several pixels.
// Needs input_ to exist.
void Runtime::updateSizes() { input_->setWindowSize(window_->size(), window_->drawableSize()); }

void Runtime::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            quit_ = true;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
            quit_ = true;
            continue;
        }
        // The key event is not consumed here; it still reaches the window and the input feeder.
        if (gfx::isScreenshotKey(e)) requestScreenshot();
        if (window_->handleEvent(e)) continue;  // F11
        input_->handleEvent(e);
    }
}

bool Runtime::frame() {
    if (quit_) return false;
    window_->makeCurrent();
    pollEvents();
    updateSizes();

    const unsigned long long now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency()));
    // Stored before the cap, so time cut off is dropped, not caught up: with the default maxDelta
    // a 2.5 s stall steps 0.1 s, and the next frame measures afresh.
    lastCounter_ = now;
    if (options_.fixedDelta > 0.0f) dt = options_.fixedDelta;
    dt = std::clamp(dt, 0.0f, options_.maxDelta);
    lastDelta_ = dt;

    input_->update(dt);
    engine_.step(dt);
    if (engine_.quitRequested()) quit_ = true;

    bridge_->renderFrame(engine_, window_->drawableSize());
    // Must come before the swap, after which the back buffer's contents are undefined.
    if (screenshotPending_) saveScreenshotNow();
    window_->swap();
    return !quit_;
}

void Runtime::requestScreenshot(const std::string& path) {
    screenshotPending_ = true;
    screenshotPath_ = path;
}

void Runtime::saveScreenshotNow() {
    screenshotPending_ = false;
    if (screenshotPath_.empty()) {
        lastScreenshot_ = gfx::saveScreenshotInto(*window_, screenshotDir_);
    } else {
        // A failed save leaves lastScreenshot_ empty, so an older path is not taken for this one.
        lastScreenshot_ = gfx::saveScreenshot(*window_, screenshotPath_) ? screenshotPath_ : std::string();
    }
    if (!lastScreenshot_.empty()) Log::info("Runtime: screenshot saved to " + lastScreenshot_);
    screenshotPath_.clear();
}

gfx::Image Runtime::capture() {
    window_->makeCurrent();
    bridge_->renderFrame(engine_, window_->drawableSize());
    return gfx::captureWindow(*window_);
}

}  // namespace gw

// Groundworks: the executable. Opens the window and runs the first scene until the window closes.
//
//   groundworks [--scene NAME] [--headless] [--frames N] [--screenshot FILE]
//
// --headless draws offscreen (no display needed), --frames stops after N frames, and --screenshot
// saves the last frame: together they let a machine without a display check that the game draws.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/runtime/runtime.h"

namespace {

// The loading scene decides: the main menu, or, while there is none, the drive of the test mode
// (GW_MODE, GW_MAP, GW_LEVEL and GW_FREERIDE choose it).
constexpr const char* kFirstScene = "LoadGameplay";

struct Args {
    std::string scene = kFirstScene;
    bool headless = false;
    long frames = -1;
    std::string screenshot;
    bool ok = true;
};

Args parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "groundworks: %s needs a value\n", s.c_str());
                a.ok = false;
                return;
            }
            out = argv[++i];
        };
        if (s == "--scene") {
            value(a.scene);
        } else if (s == "--headless") {
            a.headless = true;
        } else if (s == "--frames") {
            std::string n;
            value(n);
            char* end = nullptr;
            a.frames = std::strtol(n.c_str(), &end, 10);
            if (n.empty() || *end || a.frames < 0) {
                std::fprintf(stderr, "groundworks: --frames takes a count\n");
                a.ok = false;
            }
        } else if (s == "--screenshot") {
            value(a.screenshot);
        } else {
            std::fprintf(stderr, "usage: groundworks [--scene NAME] [--headless] [--frames N] [--screenshot FILE]\n");
            a.ok = false;
        }
    }
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    const Args args = parse(argc, argv);
    if (!args.ok) return 2;
    gw::Prefs::install(std::make_unique<gw::FilePrefStore>(gw::FilePrefStore::defaultFile()));
    gw::Engine engine;

    gw::RuntimeOptions options;
    options.window.headless = args.headless;
    auto runtime = gw::Runtime::create(engine, options);
    if (!runtime) return 1;
    if (!engine.loadScene(args.scene)) {
        gw::Log::error("groundworks: the scene \"" + args.scene + "\" could not be loaded.");
        return 1;
    }
    for (long frame = 0; args.frames < 0 || frame < args.frames; ++frame) {
        if (!args.screenshot.empty() && frame + 1 == args.frames) runtime->requestScreenshot(args.screenshot);
        if (!runtime->frame()) break;
    }
    if (!engine.quitRequested()) engine.quit();
    return 0;
}

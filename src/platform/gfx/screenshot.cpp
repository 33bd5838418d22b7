/*
 * Reads the window's back buffer into an image and saves it as a PNG, either to a given path or
 * under a time-stamped name in a directory.
 */
#include "platform/gfx/screenshot.h"

#include <ctime>
#include <filesystem>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/engine/log.h"
#include "platform/gfx/window.h"

namespace gw::gfx {

Image captureWindow(const Window& window) {
    const glm::ivec2 s = window.drawableSize();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Call this after rendering and before the buffer swap, since the back buffer's contents are
    // undefined afterwards.
    glReadBuffer(GL_BACK);
    return readFramebuffer(0, 0, s.x, s.y);
}

bool saveScreenshot(const Window& window, const std::string& path) {
    const Image img = captureWindow(window);
    if (!savePng(path, img)) return false;
    Log::info("gfx: screenshot saved to " + path);
    return true;
}

std::string saveScreenshotInto(const Window& window, const std::string& directory) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A directory that already exists is not an error here.
    fs::create_directories(directory, ec);
    if (ec) {
        Log::error("gfx: cannot create " + directory + ": " + ec.message());
        return {};
    }
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    fs::path path = fs::path(directory) / (std::string("screenshot-") + stamp + ".png");
    // The stamp only resolves seconds, so a second shot within the same second gets the suffix -2,
    // the next -3.
    for (int n = 2; fs::exists(path) && n < 1000; ++n)
        path = fs::path(directory) / (std::string("screenshot-") + stamp + "-" + std::to_string(n) + ".png");
    return saveScreenshot(window, path.string()) ? path.string() : std::string();
}

bool isScreenshotKey(const SDL_Event& event) {
    // Key repeats are ignored, so holding the key down counts once.
    return event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F12 && !event.key.repeat;
}

}  // namespace gw::gfx

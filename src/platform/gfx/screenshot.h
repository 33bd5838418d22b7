#pragma once
// Screenshots of the window to PNG. Call after drawing a frame and before Window::swap(), while the
// back buffer still holds it.

#include <string>

#include "platform/gfx/texture.h"

union SDL_Event;

namespace gw::gfx {

class Window;

Image captureWindow(const Window& window);
bool saveScreenshot(const Window& window, const std::string& path);
// Saves "screenshot-YYYYMMDD-HHMMSS[-N].png" into the directory (created if missing); returns the
// path, or an empty string (logged) on failure.
std::string saveScreenshotInto(const Window& window, const std::string& directory);
// The screenshot key (F12), for the app's event loop.
bool isScreenshotKey(const SDL_Event& event);

}  // namespace gw::gfx

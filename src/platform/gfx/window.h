#pragma once
// An SDL2 window with an OpenGL 3.3 core context (functions through libepoxy).
// Headless windows use SDL's offscreen video driver (EGL on Mesa's llvmpipe), for tests and benchmarks.

#include <memory>
#include <string>

#include <glm/glm.hpp>

union SDL_Event;
struct SDL_Window;

namespace gw::gfx {

struct WindowDesc {
    std::string title = "Groundworks";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    bool fullscreen = false;
    bool headless = false;  // offscreen driver, no display needed
};

class Window {
public:
    // Returns null (and logs why) when no window or no GL 3.3 core context can be had.
    static std::unique_ptr<Window> create(const WindowDesc& desc);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Pixel size of the default framebuffer (differs from the window size on high-DPI screens).
    glm::ivec2 drawableSize() const;
    glm::ivec2 size() const;
    bool headless() const { return headless_; }

    void setFullscreen(bool on);  // desktop-resolution fullscreen
    bool fullscreen() const;
    void toggleFullscreen() { setFullscreen(!fullscreen()); }
    void setVsync(bool on);
    void setTitle(const std::string& title);

    // Window-level events: F11 toggles fullscreen. Returns true when the event was consumed.
    bool handleEvent(const SDL_Event& event);

    void makeCurrent();
    void swap();

    SDL_Window* sdlWindow() const { return window_; }
    std::string glRenderer() const;  // e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool headless_ = false;
};

}  // namespace gw::gfx

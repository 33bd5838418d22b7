/*
 * Opens an SDL window, gives it an OpenGL core context and checks the version before handing the
 * window out. Window::create starts SDL's video subsystem, sets the context attributes, then makes
 * the window and its context in that order, since SDL needs the earlier step done first. A
 * successful start of video is paired with one quit: the destructor does it once a window exists,
 * and create does it itself when the window could not be opened. Later calls act on the stored
 * window and context, and the GL queries need that context to be current.
 */
#include "platform/gfx/window.h"

#include <cstring>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/engine/log.h"

namespace gw::gfx {

namespace {

// SDL counts video starts, so a true result here must be matched by one SDL_QuitSubSystem. A
// running video driver cannot be exchanged, so a headless request fails when a normal window
// already started video, but succeeds beside another headless one.
bool initVideo(bool headless) {
    if (headless) {
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            const char* driver = SDL_GetCurrentVideoDriver();
            if (!driver || std::strcmp(driver, "offscreen") != 0) {
                Log::error("gfx: a headless window needs SDL's offscreen driver, but video runs on " +
                           std::string(driver ? driver : "none"));
                return false;
            }
        }
        // SDL reads this hint while video starts, so it has to be set before SDL_InitSubSystem.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::error(std::string("gfx: cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<Window> Window::create(const WindowDesc& desc) {
    if (!initVideo(desc.headless)) return nullptr;
    std::unique_ptr<Window> w(new Window());
    w->headless_ = desc.headless;

    // SDL uses these attributes when it creates the window and context; set afterwards they would
    // not affect this window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (desc.headless) flags |= SDL_WINDOW_HIDDEN;
    w->window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  desc.width, desc.height, flags);
    // The destructor quits video only for a non-null window_, so this path has to give back
    // initVideo's start itself.
    if (!w->window_) {
        Log::error(std::string("gfx: cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        Log::error(std::string("gfx: cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
        return nullptr;  // the destructor closes the window
    }
    // epoxy encodes the version as ten times major plus minor, so 3.3 is 33 and 4.6 is 46. The
    // query relies on SDL_GL_CreateContext having made the new context current.
    if (epoxy_gl_version() < 33) {
        Log::error("gfx: OpenGL 3.3 is needed, the driver gives " + std::to_string(epoxy_gl_version()));
        return nullptr;
    }
    w->setVsync(desc.vsync && !desc.headless);
    Log::info("gfx: OpenGL " + std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + " on " +
              w->glRenderer());
    return w;
}

// The context goes before the window it was made for. Both tests matter because create also drops
// half-built windows through here.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

glm::ivec2 Window::drawableSize() const {
    glm::ivec2 s;
    SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
    return s;
}

glm::ivec2 Window::size() const {
    glm::ivec2 s;
    SDL_GetWindowSize(window_, &s.x, &s.y);
    return s;
}

void Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::warning(std::string("gfx: cannot change fullscreen: ") + SDL_GetError());
}

// SDL_WINDOW_FULLSCREEN_DESKTOP includes the bit of SDL_WINDOW_FULLSCREEN, so either kind of
// fullscreen gives true.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::setVsync(bool on) {
    // Adaptive sync first, plain vsync if the driver lacks it.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    // Reached to turn vsync off, or when adaptive sync was refused. Only a failed request to turn
    // it on is logged. The interval belongs to the current context.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on)
        Log::warning(std::string("gfx: vsync not available: ") + SDL_GetError());
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

// Key repeats are skipped, so holding F11 switches once rather than flickering between modes.
bool Window::handleEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
        toggleFullscreen();
        return true;
    }
    return false;
}

void Window::makeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

void Window::swap() { SDL_GL_SwapWindow(window_); }

// glGetString gives null without a current context, which is reported as "unknown".
std::string Window::glRenderer() const {
    const GLubyte* r = glGetString(GL_RENDERER);
    return r ? reinterpret_cast<const char*>(r) : "unknown";
}

}  // namespace gw::gfx

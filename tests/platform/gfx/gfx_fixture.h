#pragma once
// One headless GL window for the whole test program (contexts are slow to make on llvmpipe).

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/renderer.h"
#include "platform/gfx/ui_canvas.h"
#include "platform/gfx/window.h"

namespace gw::gfx::testing {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 360;

class GfxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!window()) {
            WindowDesc d;
            d.width = kWidth;
            d.height = kHeight;
            d.headless = true;
            d.resizable = false;
            window() = Window::create(d);
        }
    }
    void SetUp() override {
        if (!window()) GTEST_SKIP() << "no OpenGL 3.3 context (SDL offscreen driver with Mesa EGL needed)";
        window()->makeCurrent();
        renderer = Renderer::create();
        ASSERT_TRUE(renderer);
    }
    // Kept open to the end of the process: closing it unloads Mesa's driver, and LeakSanitizer could
    // then no longer match the driver's own allocations to lsan_suppressions.cpp.
    static std::unique_ptr<Window>& window() {
        static auto* w = new std::unique_ptr<Window>();
        return *w;
    }
    glm::ivec2 size() const { return window()->drawableSize(); }

    // Renders one frame into the window and returns it.
    Image frame(RenderScene& scene, const std::vector<Camera>& cameras) {
        renderer->beginFrame();
        renderer->render(scene, cameras, size());
        return readFramebuffer(0, 0, size().x, size().y);
    }

    std::unique_ptr<Renderer> renderer;
};

struct Rgb {
    int r, g, b;
};
inline Rgb at(const Image& img, int x, int y) {
    return {img.channel(x, y, 0), img.channel(x, y, 1), img.channel(x, y, 2)};
}
inline bool near(const Rgb& c, const Colour& want, int tolerance = 12) {
    return std::abs(c.r - int(want.r * 255)) <= tolerance && std::abs(c.g - int(want.g * 255)) <= tolerance &&
           std::abs(c.b - int(want.b * 255)) <= tolerance;
}
inline std::string str(const Rgb& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}
// Pixels in the region whose colour passes the test.
template <typename F>
int countPixels(const Image& img, int x0, int y0, int x1, int y1, F&& test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(at(img, x, y)) ? 1 : 0;
    return n;
}

}  // namespace gw::gfx::testing

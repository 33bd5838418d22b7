/*
 * Gives each test a fresh engine and render bridge over a shared window and puts the global render
 * and UI state back to its defaults around it. A test builds its scene with the camera and box
 * helpers, calls frame to step and draw, and checks the returned pixels with the colour functions
 * at the end. The window's context has to be current before the bridge is created. Where no
 * context can be made, the tests skip.
 */
#pragma once
// A headless engine and one offscreen GL window for the whole test program (contexts are slow to
// make on llvmpipe), with helpers that build scenes from components.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/window.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_texture.h"
#include "platform/runtime/render_bridge.h"
#include "platform/ui/ui_root.h"

namespace gwtest {

// Exactly half of the 1280 x 720 UI area, so one window pixel is two UI units. The pixel positions
// in the tests depend on this ratio.
inline constexpr int kWidth = 640;
inline constexpr int kHeight = 360;

class BridgeTest : public ::testing::Test {
protected:
    // This runs once for each suite, derived ones included; the check keeps a later suite from
    // opening a second window. After a failed attempt the pointer is still null and the next suite
    // tries again.
    static void SetUpTestSuite() {
        if (!window()) {
            gw::gfx::WindowDesc d;
            d.width = kWidth;
            d.height = kHeight;
            d.headless = true;
            d.resizable = false;
            window() = gw::gfx::Window::create(d);
        }
    }
    // Kept to the end of the process, as in the gfx tests (Mesa's driver and LeakSanitizer).
    static std::unique_ptr<gw::gfx::Window>& window() {
        static auto* w = new std::unique_ptr<gw::gfx::Window>();
        return *w;
    }
    void SetUp() override {
        gw::RenderSettings::reset();
        gw::RenderTexture::clearNamed();
        gw::UICamera::setReadInput(false);
        gw::UICamera::resetState();
        // The skip leaves only this function, so a derived SetUp must ask IsSkipped() before it
        // goes on. TearDown still runs, with a null bridge.
        if (!window()) GTEST_SKIP() << "no OpenGL 3.3 context (SDL offscreen driver with Mesa EGL needed)";
        window()->makeCurrent();
        bridge = gw::RenderBridge::create();
        ASSERT_TRUE(bridge);
        gw::UIRoot::setScreenSize(gw::Vec2(size()));
    }
    void TearDown() override {
        bridge.reset();
        gw::RenderSettings::reset();
        gw::UICamera::resetState();
    }
    glm::ivec2 size() const { return window()->drawableSize(); }

    gw::Camera* camera(gw::Vec3 pos, gw::Vec3 euler = {0, 0, 0}) {
        gw::GameObject* go = engine.createObject("Camera");
        go->setTag("MainCamera");
        go->transform().setPosition(pos);
        go->transform().setEulerAngles(euler);
        return go->addComponent<gw::Camera>();
    }
    gw::MeshRenderer* box(const std::string& name, gw::Vec3 pos, gw::Color color, gw::Vec3 size = gw::Vec3(1),
                          bool lit = false, const std::string& primitive = "box") {
        gw::GameObject* go = engine.createObject(name);
        go->transform().setPosition(pos);
        auto* f = go->addComponent<gw::MeshFilter>();
        f->primitive = primitive;
        f->size = size;
        auto* r = go->addComponent<gw::MeshRenderer>();
        r->material().setColor(color);
        r->material().setLit(lit);
        return r;
    }
    // Steps one frame (layouts run in it) and draws it; returns the window's pixels.
    gw::gfx::Image frame() {
        // Stepping comes first so that the drawing sees this frame's layouts and component
        // updates.
        engine.step(1.f / 60.f);
        bridge->renderFrame(engine, size());
        return gw::gfx::readFramebuffer(0, 0, size().x, size().y);
    }

    // Declared before the bridge, so it is destroyed after it.
    gw::Engine engine;
    std::unique_ptr<gw::RenderBridge> bridge;
};

struct Rgb {
    int r, g, b;
};
inline Rgb at(const gw::gfx::Image& img, int x, int y) {
    return {img.channel(x, y, 0), img.channel(x, y, 1), img.channel(x, y, 2)};
}
inline bool near(const Rgb& c, const gw::Color& want, int tolerance = 12) {
    // The wanted colour is scaled to 0..255 and cut to a whole number: 0.35 becomes 89, and the
    // default tolerance accepts 77 to 101.
    return std::abs(c.r - int(want.r * 255)) <= tolerance && std::abs(c.g - int(want.g * 255)) <= tolerance &&
           std::abs(c.b - int(want.b * 255)) <= tolerance;
}
inline std::string str(const Rgb& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}
inline bool isRed(const Rgb& c) { return c.r > 180 && c.g < 60 && c.b < 60; }
// The right and bottom limits are excluded, so areas that share an edge count no pixel twice.
// Nothing is clipped: the caller keeps the area inside the image.
template <typename F>
int countPixels(const gw::gfx::Image& img, int x0, int y0, int x1, int y1, F&& test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(at(img, x, y)) ? 1 : 0;
    return n;
}

}  // namespace gwtest

// A window with a few objects on a terrain, a minimap and a label. Not run by the tests.
// `gw_gfx_demo --shot FILE.png` saves the tenth frame and quits (for a look under Xvfb).

#include <cmath>
#include <cstring>
#include <string>

#include <SDL.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/log.h"
#include "platform/gfx/renderer.h"
#include "platform/gfx/screenshot.h"
#include "platform/gfx/ui_canvas.h"
#include "platform/gfx/window.h"

using namespace gw::gfx;

// Runs an interactive loop that rebuilds the scene each frame from long-lived meshes, materials
// and a terrain, draws it with a main and an overhead camera, then lays the UI over it. The window
// is created first because the renderer and the other GL objects need its context, and being
// declared first among them it is destroyed last. Failure to create the window, renderer or UI
// returns 1.
int main(int argc, char** argv) {
    // Three arguments means the program name, the flag and the file; any other count leaves the
    // demo interactive.
    const std::string shotPath = argc == 3 && std::strcmp(argv[1], "--shot") == 0 ? argv[2] : "";
    int frames = 0;
    auto window = Window::create({});
    if (!window) return 1;
    auto renderer = Renderer::create();
    auto ui = UiCanvas::create();
    if (!renderer || !ui) return 1;

    auto terrain = Terrain::create(129, 129, 64, 64);
    terrain->position = {-64, 0, -64};
    terrain->size = {128, 8, 128};
    // Heights stay between 0.25 and 0.75.
    for (int z = 0; z < 129; ++z)
        for (int x = 0; x < 129; ++x) terrain->heights()[z * 129 + x] = 0.5f + 0.25f * std::sin(x * 0.1f) * std::cos(z * 0.1f);
    terrain->updateHeights(0, 0, 129, 129);
    terrain->layers[0].tint = {0.45f, 0.55f, 0.3f, 1};
    auto box = Mesh::create(makeBox());
    auto capsule = Mesh::create(makeCapsule());
    Material red, yellow;
    red.colour = {0.85f, 0.15f, 0.1f, 1};
    yellow.colour = {0.95f, 0.8f, 0.1f, 1};
    auto minimap = RenderTexture::create(256, 256);

    RenderScene scene;
    scene.environment.fog = {true, 30, 120, {0.7f, 0.8f, 0.9f, 1}};
    Camera main, map;
    main.position = {0, 10, -25};
    main.rotation = glm::angleAxis(glm::radians(15.0f), glm::vec3(1, 0, 0));
    map.orthographic = true;
    map.orthographicSize = 40;
    map.position = {0, 60, 0};
    map.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    map.target = minimap.get();
    map.fog = false;
    map.depth = -1;

    bool running = true;
    float t = 0;
    while (running) {
        bool shot = false;
        SDL_Event e;
        // Drains the whole queue before drawing. A screenshot key just sets a flag, since this
        // frame has not been drawn yet.
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) running = false;
            if (isScreenshotKey(e)) shot = true;
            window->handleEvent(e);
        }
        // Time advances a fixed amount per frame, not by the clock, so the tenth frame shows the
        // same pose on every run.
        t += 1.0f / 60.0f;
        // Everything is pushed again below; without the clear, items would pile up frame after
        // frame.
        scene.clear();
        scene.environment.fog.enabled = true;
        scene.terrains.push_back(terrain.get());
        for (int i = 0; i < 12; ++i) {
            // Twelve steps of 0.52 radians make 6.24, almost a full circle, on a ring of radius
            // 12.
            const glm::vec3 p(std::cos(i * 0.52f) * 12, 0, std::sin(i * 0.52f) * 12);
            // The rotation is multiplied on the right, so it acts first and each object spins
            // about its own centre instead of circling the origin.
            const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), p + glm::vec3(0, terrain->sampleHeight(p.x, p.z) + 1, 0)),
                                            t + i, glm::vec3(0, 1, 0));
            scene.items.push_back({i % 2 ? box.get() : capsule.get(), m, i % 2 ? &red : &yellow, 0});
        }
        const Camera cameras[] = {main, map};
        const glm::ivec2 size = window->drawableSize();
        renderer->beginFrame();
        renderer->render(scene, cameras, size);
        ui->begin(size);
        ui->image(*minimap, {1040, 20, 220, 220});
        ui->rectOutline({1040, 20, 220, 220}, {1, 1, 1, 1}, 2);
        // Read before ui->end receives the stats, so the figure leaves out whatever that call
        // records.
        ui->text("Draw calls " + std::to_string(renderer->stats().drawCalls), {20, 20}, 24, {1, 1, 1, 1});
        ui->text("F11 fullscreen   F12 screenshot   Esc quit", {640, 700}, 20, {1, 1, 1, 0.8f}, HAlign::Centre,
                 VAlign::Bottom);
        ui->end(&renderer->stats());
        // Captures come after the UI and before swap, as the back buffer's contents are undefined
        // once swapped.
        if (shot) saveScreenshotInto(*window, ".");
        if (!shotPath.empty() && ++frames == 10) {
            saveScreenshot(*window, shotPath);
            running = false;
        }
        window->swap();
    }
    return 0;
}

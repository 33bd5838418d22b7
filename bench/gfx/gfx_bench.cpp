// Frames at 1280 x 720 on whatever GL the machine has (Mesa's llvmpipe here, no GPU).
// Counters: fps, draw calls and triangles per frame; for the culling scene also the items seen.

#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/log.h"
#include "platform/gfx/renderer.h"
#include "platform/gfx/ui_canvas.h"
#include "platform/gfx/window.h"

namespace {

using namespace gw::gfx;

// Draws two synthetic scenes directly through Renderer into a headless window and reports frame
// rate and renderer counts. The window is created on first use and shared by both benchmarks; if
// creation fails the null result is kept, not retried, and each benchmark skips itself. That check
// comes first because the renderer, meshes and textures need a GL context. Scenes are built before
// the timed loop, each timed frame ends in glFinish, and report() runs after the loop.
Window* window() {
    static std::unique_ptr<Window> w = [] {
        WindowDesc d;
        d.width = 1280;
        d.height = 720;
        d.headless = true;
        d.resizable = false;
        return Window::create(d);
    }();
    return w.get();
}

std::shared_ptr<Texture> checker() {
    std::vector<std::uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Squares are 8 texels wide: texel (0, 0) gives 0 + 0, even, so 120; texel (8, 0)
            // gives 1 + 0, odd, so 200.
            const std::uint8_t v = ((x / 8 + y / 8) % 2) ? 200 : 120;
            std::uint8_t* p = &px[(y * 64 + x) * 4];
            p[0] = v;
            p[1] = v;
            p[2] = v;
            p[3] = 255;
        }
    return Texture::fromRgba(64, 64, px.data());
}

// Call it after the timed loop. The rate counter divides iterations by elapsed time, while the
// other values are the renderer's stats as the last frame left them, not averages over the run.
void report(benchmark::State& state, const Renderer& r) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = r.stats().drawCalls;
    state.counters["triangles"] = static_cast<double>(r.stats().triangles);
    state.counters["visible"] = r.stats().itemsVisible;
    state.counters["culled"] = r.stats().itemsCulled;
}

// A driving scene: textured terrain, a few hundred objects, fog, particles, a line, skid marks,
// a minimap camera into a texture and a UI with text over it.
void BM_TestSceneFrame(benchmark::State& state) {
    if (!window()) return state.SkipWithError("no GL context");
    auto renderer = Renderer::create();
    auto ui = UiCanvas::create();
    auto tex = checker();
    auto terrain = Terrain::create(257, 257, 128, 128);
    terrain->position = {-200, 0, -200};
    terrain->size = {400, 20, 400};
    // The product of sine and cosine lies in -1..1, so heights stay within 0..1. Samples are
    // stored row by row, z first.
    for (int z = 0; z < 257; ++z)
        for (int x = 0; x < 257; ++x) terrain->heights()[z * 257 + x] = 0.5f + 0.5f * std::sin(x * 0.05f) * std::cos(z * 0.07f);
    // heights() is written in place, so the terrain has to be told which rectangle changed, here
    // all of it. The weights below follow the same pattern.
    terrain->updateHeights(0, 0, 257, 257);
    terrain->layers[0] = {tex, {10, 10}, {0, 0}, {0.6f, 0.5f, 0.4f, 1}};
    terrain->layers[1] = {tex, {5, 5}, {0, 0}, {0.4f, 0.6f, 0.3f, 1}};
    // The first weight swings between 0 and 1 while the second stays at 0.5, so the mix of the two
    // layers changes across the map.
    for (int i = 0; i < 128 * 128; ++i) terrain->weights()[i] = glm::vec4(0.5f + 0.5f * std::sin(i * 0.01f), 0.5f, 0, 0);
    terrain->updateWeights(0, 0, 128, 128);

    auto box = Mesh::create(makeBox());
    auto sphere = Mesh::create(makeSphere());
    Material mat{{0.8f, 0.3f, 0.2f, 1}, tex, {1, 1}, {0, 0}, true, false};
    RenderScene scene;
    scene.environment.fog = {true, 50, 250, {0.7f, 0.75f, 0.8f, 1}};
    scene.terrains.push_back(terrain.get());
    for (int i = 0; i < 300; ++i) {
        // Places objects on a spiral: the radius grows from 10 to 159.5 at i = 299, inside the
        // terrain's 200 units each way, so sampleHeight is asked only for points on it.
        const float a = i * 0.7f, r = 10.0f + i * 0.5f;
        const glm::vec3 p(std::cos(a) * r, 0, std::sin(a) * r);
        // Odd objects are boxes and even ones spheres. Items hold raw pointers to the mesh and
        // material, so those must outlive the scene.
        scene.items.push_back({i % 2 ? box.get() : sphere.get(),
                               glm::translate(glm::mat4(1.0f), p + glm::vec3(0, terrain->sampleHeight(p.x, p.z) + 1, 0)), &mat, 0});
    }
    ParticleBatch dust;
    for (int i = 0; i < 500; ++i) dust.particles.push_back({{std::sin(i * 1.3f) * 5, 12 + std::cos(i * 0.7f) * 2, 20 + i * 0.02f}, 0.6f, {0.8f, 0.7f, 0.6f, 0.5f}, 0});
    LineStrip line;
    for (int i = 0; i < 50; ++i) line.points.push_back({i * 1.0f - 25, 15, 30});
    QuadBatch skids;
    for (int i = 0; i < 400; ++i) {
        // The quads are 0.3 long and start 0.3 apart, forming an unbroken strip from z = 0 to 120.
        // The 0.02 lift keeps them from lying exactly in the ground surface.
        const float z = i * 0.3f, y = terrain->sampleHeight(0, z) + 0.02f;
        const Colour c{0.1f, 0.1f, 0.1f, 0.6f};
        skids.vertices.insert(skids.vertices.end(), {{{-0.2f, y, z}, {0, 0}, c}, {{-0.2f, y, z + 0.3f}, {0, 1}, c},
                                                     {{0.2f, y, z + 0.3f}, {1, 1}, c}, {{0.2f, y, z}, {1, 0}, c}});
    }
    // The scene stores addresses of these locals, so they must stay alive and in place while
    // frames are drawn.
    scene.particles.push_back(&dust);
    scene.lines.push_back(&line);
    scene.quads.push_back(&skids);

    auto minimap = RenderTexture::create(256, 256);
    Camera main;
    main.position = {0, terrain->sampleHeight(0, -5) + 4, -5};
    main.rotation = glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0));
    main.farClip = 400;
    Camera map;
    map.orthographic = true;
    map.orthographicSize = 60;
    map.position = {0, 100, 0};
    // Turning 90 degrees about x takes +z to -y, which points the map camera straight down.
    map.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    map.target = minimap.get();
    map.depth = -1;
    // The array holds copies, so a later change to main or map would not reach the frames.
    const Camera cameras[] = {main, map};

    // The order matters: render() fills the minimap before the UI draws it, and the UI goes on top
    // of the finished scene. glFinish waits for the GL work to complete; without it the loop would
    // mostly time the queuing of commands.
    auto frame = [&] {
        renderer->beginFrame();
        renderer->render(scene, cameras, window()->drawableSize());
        ui->begin(window()->drawableSize());
        ui->image(*minimap, {1040, 20, 220, 220}, Colour(1.0f), {0, 0, 1, 1}, 15.0f);
        ui->rect({20, 620, 400, 80}, {0, 0, 0, 0.5f}, 12);
        ui->text("Speed 42 km/h", {40, 640}, 32, Colour(1.0f));
        ui->text("Groundworks", {640, 20}, 48, {1, 0.9f, 0.2f, 1}, HAlign::Centre);
        ui->end(&renderer->stats());
        glFinish();
    };
    frame();  // shaders compile on first use
    for (auto _ : state) frame();
    report(state, *renderer);
}
// Wall time is used because CPU time would by default count just the calling thread and miss work
// done elsewhere while glFinish waits.
BENCHMARK(BM_TestSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// total boxes on a 4 m grid around the camera; a layer cull distance bounds what is drawn.
void BM_CullingBoxGrid(benchmark::State& state) {
    if (!window()) return state.SkipWithError("no GL context");
    const int total = static_cast<int>(state.range(0));
    const float cullDistance = static_cast<float>(state.range(1));
    auto renderer = Renderer::create();
    auto box = Mesh::create(makeBox());
    Material mat;
    mat.colour = {0.7f, 0.6f, 0.2f, 1};
    RenderScene scene;
    // Truncation rounds a total that is not a square down: 10000 gives 100 a side, but 3000 would
    // give 54, or 2916 boxes. The objects counter reports the number really made.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(total)));
    // Subtracting side / 2 centres the grid: with 50 a side, x runs from -100 to 96.
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            scene.items.push_back({box.get(), glm::translate(glm::mat4(1.0f), glm::vec3((x - side / 2) * 4.0f, 0.5f, (z - side / 2) * 4.0f)), &mat, 3});
    Camera cam;
    cam.position = {1, 3, 1};
    // Index 3 must match the layer given to every box above, or the distance would not apply to
    // them.
    cam.layerCullDistances[3] = cullDistance;
    for (auto _ : state) {
        renderer->beginFrame();
        renderer->render(scene, {&cam, 1}, window()->drawableSize());
        glFinish();
    }
    report(state, *renderer);
    state.counters["objects"] = static_cast<double>(scene.items.size());
}
BENCHMARK(BM_CullingBoxGrid)
    ->ArgNames({"boxes", "cull_m"})
    ->Args({2500, 60})
    ->Args({10000, 60})
    ->Args({10000, 30})
    ->Args({10000, 120})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// Written out instead of BENCHMARK_MAIN so that log echo is off before any benchmark runs and
// cannot mix with the results.
int main(int argc, char** argv) {
    gw::Log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Frames of scenes built from components, drawn through the render bridge at 1280 x 720 on whatever
// GL the machine has (Mesa's llvmpipe here, no GPU). Counters: fps, draw calls and triangles per
// frame; for the box grid also the items seen and culled, to show draw calls follow what is in view.

#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/gfx/window.h"
#include "platform/physics/terrain.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_texture.h"
#include "platform/runtime/render_bridge.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/widget.h"

namespace {

using namespace gw;

// Builds scenes out of engine objects and components and times how RenderBridge turns them into
// frames, or just into a list of items. The headless window is created once, on first use, and
// shared; a failed creation stays null and each benchmark then skips. Every benchmark makes its
// own Engine and bridge, but RenderSettings is global and so is reset each time. The engine is
// stepped once before the timed loop and never inside it, so the figures cover the bridge and
// drawing, not the simulation.
gfx::Window* window() {
    static std::unique_ptr<gfx::Window> w = [] {
        gfx::WindowDesc d;
        d.width = 1280;
        d.height = 720;
        d.headless = true;
        d.resizable = false;
        return gfx::Window::create(d);
    }();
    return w.get();
}

// Call after the loop: the counts are the bridge's stats as the last frame left them, while fps is
// iterations over elapsed time.
void report(benchmark::State& state, const RenderBridge& b) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = b.stats().drawCalls;
    state.counters["triangles"] = static_cast<double>(b.stats().triangles);
    state.counters["visible"] = b.stats().itemsVisible;
    state.counters["culled"] = b.stats().itemsCulled;
}

// Tags every camera as the main one, so a caller adding a second camera has to change its tag, as
// the minimap code does.
Camera* addCamera(Engine& e, Vec3 pos, Vec3 euler) {
    GameObject* go = e.createObject("Camera");
    go->setTag("MainCamera");
    go->transform().setPosition(pos);
    go->transform().setEulerAngles(euler);
    return go->addComponent<Camera>();
}

// Boxes made with the same mesh pointer share one mesh. The layer matters to callers that set a
// cull distance per layer; the default is 0.
MeshRenderer* addBox(Engine& e, Vec3 pos, Color c, const std::shared_ptr<const Mesh>& mesh, int layer = 0) {
    GameObject* go = e.createObject("Box");
    go->setLayer(layer);
    go->transform().setPosition(pos);
    go->addComponent<MeshFilter>()->setSharedMesh(mesh);
    auto* r = go->addComponent<MeshRenderer>();
    r->color = c;
    return r;
}

// The position is local to root. The box is 600 wide and one and a half times the font size high,
// so size 32 gives 48.
Label* addLabel(Engine& e, Transform* root, const std::string& text, Vec2 pos, int size) {
    GameObject* go = e.createObject("Label", root);
    go->transform().setLocalPosition({pos, 0});
    auto* l = go->addComponent<Label>();
    l->text = text;
    l->fontSize = size;
    l->size = {600, static_cast<float>(size) * 1.5f};
    return l;
}

// A driving scene: terrain, 300 objects, a sun, fog, dust particles, a minimap camera into a texture
// and a UI with text and the map over it.
void BM_TestSceneFrame(benchmark::State& state) {
    if (!window()) return state.SkipWithError("no GL context");
    Engine engine;
    // Settings outlive the engine, so without a reset the fog set here would carry over into
    // whichever benchmark runs next.
    RenderSettings::reset();
    auto bridge = RenderBridge::create();

    RenderSettings::get().fog = true;
    RenderSettings::get().fogStartDistance = 50;
    RenderSettings::get().fogEndDistance = 250;
    GameObject* sun = engine.createObject("Sun");
    sun->transform().setEulerAngles({50, 30, 0});
    sun->addComponent<Light>()->type = LightType::Directional;

    GameObject* ground = engine.createObject("Ground");
    // Half of the 400-unit size, so the origin lies in the middle of the terrain.
    ground->transform().setPosition({-200, 0, -200});
    auto* terrain = ground->addComponent<Terrain>();
    // The resolutions and size are set before terrainData() is first asked for, and the height
    // block below must have the same 257 x 257 samples.
    terrain->heightmapResolution = 257;
    terrain->alphamapResolution = 128;
    terrain->alphamapLayers = 2;
    terrain->size = {400, 20, 400};
    HeightBlock hills(257, 257);
    // Heights stay within 0..1, and at() takes the row, z, before x.
    for (int z = 0; z < 257; ++z)
        for (int x = 0; x < 257; ++x) hills.at(z, x) = 0.5f + 0.5f * std::sin(x * 0.05f) * std::cos(z * 0.07f);
    terrain->terrainData()->setHeights(0, 0, hills);

    auto box = Mesh::box();
    auto sphere = Mesh::sphere();
    for (int i = 0; i < 300; ++i) {
        // A spiral from radius 10 out to 159.5, which stays on the terrain so that worldHeight has
        // ground to find under each object.
        const float a = i * 0.7f, r = 10.0f + i * 0.5f;
        Vec3 p(std::cos(a) * r, 0, std::sin(a) * r);
        // Needs x and z already set, as the height is looked up at p itself.
        p.y = terrain->worldHeight(p) + 1;
        addBox(engine, p, {0.8f, 0.3f, 0.2f, 1}, i % 2 ? box : sphere);
    }
    GameObject* dust = engine.createObject("Dust");
    dust->transform().setPosition({0, 12, 20});
    auto* ps = dust->addComponent<ParticleSystem>();
    ps->maxParticles = 500;
    ps->looping = true;
    // Emits the full maxParticles at once, so the particle load is there from the first frame
    // instead of building up.
    ps->emit(500);

    Camera* main = addCamera(engine, {0, terrain->worldHeight({0, 0, -5}) + 4, -5}, {10, 0, 0});
    main->farClipPlane = 400;
    Camera* map = addCamera(engine, {0, 100, 0}, {90, 0, 0});
    // Undoes the tag from addCamera, leaving one camera tagged as main.
    map->gameObject().setTag("Untagged");
    map->orthographic = true;
    map->orthographicSize = 60;
    map->depth = -1;
    auto minimap = RenderTexture::create(256, 256, "Minimap");
    // The camera draws into the same texture object that the UITexture below shows, so the map on
    // screen follows what this camera sees.
    map->setTargetTexture(minimap);

    GameObject* ui = engine.createObject("UI");
    ui->addComponent<UIRoot>();
    addLabel(engine, &ui->transform(), "Speed 42 km/h", {-400, -300}, 32);
    addLabel(engine, &ui->transform(), "Groundworks", {0, 320}, 48)->alignment = HAlign::Center;
    GameObject* mapObj = engine.createObject("Map", &ui->transform());
    mapObj->transform().setLocalPosition({510, 230, 0});
    auto* mapTex = mapObj->addComponent<UITexture>();
    mapTex->size = {220, 220};
    mapTex->textureObject = minimap;

    // The single step of the scene. Nothing moves afterwards, so every timed frame draws the same
    // content.
    engine.step(1.f / 60.f);
    // glFinish makes each frame wait for its GL work, so drawing is timed and not just the issuing
    // of commands.
    auto frame = [&] {
        bridge->renderFrame(engine, window()->drawableSize());
        glFinish();
    };
    frame();  // shaders compile and everything uploads on first use
    for (auto _ : state) frame();
    report(state, *bridge);
}
BENCHMARK(BM_TestSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// `boxes` scene objects on a 4 m grid around the camera; a layer cull distance bounds what is drawn,
// so draw calls follow the few hundred boxes in view, not the total.
void BM_CullingBoxGrid(benchmark::State& state) {
    if (!window()) return state.SkipWithError("no GL context");
    const int total = static_cast<int>(state.range(0));
    const float cullDistance = static_cast<float>(state.range(1));
    Engine engine;
    RenderSettings::reset();
    auto bridge = RenderBridge::create();
    auto box = Mesh::box();
    // Rounds down to a whole square: 2500 gives 50 a side. A total that is not a square would make
    // fewer boxes, which is why the objects counter is side * side.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(total)));
    // Centred on the origin: with 100 a side, x and z run from -200 to 196. All boxes go on layer
    // 3.
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            addBox(engine, {(x - side / 2) * 4.0f, 0.5f, (z - side / 2) * 4.0f}, {0.7f, 0.6f, 0.2f, 1}, box, 3);
    Camera* cam = addCamera(engine, {1, 3, 1}, {0, 0, 0});
    // One entry per layer, 32 in all. Index 3 has to match the layer passed to addBox above, or
    // the distance under test would not touch the boxes.
    std::vector<float> d(32, 0.f);
    d[3] = cullDistance;
    cam->setLayerCullDistances(d);
    engine.step(1.f / 60.f);
    // Draws once untimed, so first-use work such as uploads does not count.
    bridge->renderFrame(engine, window()->drawableSize());
    for (auto _ : state) {
        bridge->renderFrame(engine, window()->drawableSize());
        glFinish();
    }
    report(state, *bridge);
    state.counters["objects"] = static_cast<double>(side * side);
}
// The three runs with 10,000 boxes vary just the distance, and the two at 60 vary just the number
// of boxes, so either effect can be read alone.
BENCHMARK(BM_CullingBoxGrid)
    ->ArgNames({"boxes", "cull_m"})
    ->Args({2500, 60})
    ->Args({10000, 60})
    ->Args({10000, 30})
    ->Args({10000, 120})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The walk alone (no drawing): what the bridge costs the CPU per frame for 10,000 scene objects.
void BM_CollectBoxGrid(benchmark::State& state) {
    // Nothing is drawn here, yet the window is still required because the bridge is created
    // against its GL context.
    if (!window()) return state.SkipWithError("no GL context");
    Engine engine;
    RenderSettings::reset();
    auto bridge = RenderBridge::create();
    auto box = Mesh::box();
    // 100 x 100 boxes, all on the default layer and with no cull distance set.
    for (int z = 0; z < 100; ++z)
        for (int x = 0; x < 100; ++x) addBox(engine, {(x - 50) * 4.0f, 0.5f, (z - 50) * 4.0f}, {0.7f, 0.6f, 0.2f, 1}, box);
    addCamera(engine, {1, 3, 1}, {0, 0, 0});
    engine.step(1.f / 60.f);
    // A first walk outside the timing, so the loop measures repeated walks over an unchanged
    // scene.
    bridge->collect(engine);
    for (auto _ : state) {
        bridge->collect(engine);
        // Uses the result, so the compiler cannot treat the walk as dead work.
        benchmark::DoNotOptimize(bridge->scene().items.data());
    }
    state.counters["items"] = static_cast<double>(bridge->scene().items.size());
}
// Keeps the default CPU time, unlike the drawing benchmarks, since the loop never waits for GL.
BENCHMARK(BM_CollectBoxGrid)->Unit(benchmark::kMillisecond);

}  // namespace

// Spelled out instead of BENCHMARK_MAIN so that log echo is off before any engine is created.
int main(int argc, char** argv) {
    gw::Log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// One excavator dig (SubtractNow, Smooth, SetHeights, SetAlphas) with a sphere of radius 1 and the
// default paddings on a 513 x 513 terrain with 4 texture layers, next to a memcpy of the window's
// heights and weights in the same run. The ratio counter is dig time over memcpy time; target: within
// 20x.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/terrain.h"
#include "terrain/deformer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Scene {
    gw::Engine engine;
    std::shared_ptr<gw::TerrainData> data;
    Sodwork::Deformer* deformer = nullptr;

    explicit Scene(bool delayedLod) {
        gw::Log::setEcho(false);
        gw::GameObject* t = engine.createObject("Terrain");
        auto* terrain = t->addComponent<gw::Terrain>();
        // One world unit per heightmap step, one weight cell per step.
        data = std::make_shared<gw::TerrainData>(513, 513, 512, 512, 4, gw::Vec3(512, 100, 512));
        terrain->setTerrainData(data);
        data->setHeights(0, 0, gw::HeightBlock(513, 513, 0.5f));
        gw::GameObject* d = engine.createObject("deformer_sphere");
        d->transform().setPosition({256.3f, 50.4f, 255.8f});
        d->addComponent<gw::SphereCollider>()->radius = 1.f;
        deformer = d->addComponent<Sodwork::Deformer>();
        deformer->useDelayedLOD = delayedLod;
        engine.step(0.02f);
    }
};

// Nanoseconds per memcpy of the window's heights and weights, over enough rounds to be stable.
double memcpyNanos(const Sodwork::Area& a) {
    const std::vector<float>& h = a.terrainHeights.values;
    const std::vector<float>& w = a.terrainAlphas.values;
    std::vector<float> hs(h.size()), ws(w.size());
    constexpr int kRounds = 200000;
    const auto t0 = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        std::memcpy(hs.data(), h.data(), h.size() * sizeof(float));
        std::memcpy(ws.data(), w.data(), w.size() * sizeof(float));
        benchmark::DoNotOptimize(hs.data());
        benchmark::DoNotOptimize(ws.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kRounds;
}

void runDig(benchmark::State& state, bool delayedLod) {
    Scene s(delayedLod);
    Sodwork::Deformer& d = *s.deformer;
    const double copyNs = memcpyNanos(*d.terrainArea);
    int64_t n = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        d.SubtractNow();
        d.Smooth();
        d.SetHeights();
        d.SetAlphas();
        ++n;
    }
    const double digNs = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(n);
    state.counters["memcpy_ns"] = copyNs;
    state.counters["ratio"] = digNs / copyNs;
    state.counters["window_samples"] = static_cast<double>(d.terrainArea->terrainHeights.values.size());
    state.counters["window_weights"] = static_cast<double>(d.terrainArea->terrainAlphas.values.size());
}

void BM_Dig(benchmark::State& state) { runDig(state, true); }
void BM_DigImmediateLOD(benchmark::State& state) { runDig(state, false); }

// The dig plus the once-per-frame application of the delayed level-of-detail update.
void BM_DigAndFrameApply(benchmark::State& state) {
    Scene s(true);
    Sodwork::Deformer& d = *s.deformer;
    for (auto _ : state) {
        d.SubtractNow();
        d.Smooth();
        d.SetHeights();
        d.SetAlphas();
        s.data->applyDelayedHeightmapModification();
    }
}

// A pure move: one window re-read per frame with the maps kept.
void BM_WindowReread(benchmark::State& state) {
    Scene s(true);
    Sodwork::Deformer& d = *s.deformer;
    for (auto _ : state) d.UpdateAreaPosition();
}

// A rotation or scale change: the maps are rebuilt.
void BM_LocalMapsRebuild(benchmark::State& state) {
    Scene s(true);
    Sodwork::Deformer& d = *s.deformer;
    for (auto _ : state) d.UpdateLocalMaps();
}

}  // namespace

BENCHMARK(BM_Dig);
BENCHMARK(BM_DigImmediateLOD);
BENCHMARK(BM_DigAndFrameApply);
BENCHMARK(BM_WindowReread);
BENCHMARK(BM_LocalMapsRebuild);
BENCHMARK_MAIN();

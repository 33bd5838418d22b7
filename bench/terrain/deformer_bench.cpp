// One excavator dig (SubtractNow, Smooth, SetHeights, SetAlphas) with a sphere of radius 1 and the
// default paddings on a 513 x 513 terrain with 4 texture layers, next to a memcpy of the window's
// heights and weights in the same run. The ratio counter is dig time over memcpy time; target: within
// 20x.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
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

// Each iteration times one dig and, right after it, a batch of memcpys of the window's heights and
// weights, so that both see the same machine load; the ratio is taken from the two sums.
void runDig(benchmark::State& state, bool delayedLod) {
    Scene s(delayedLod);
    Sodwork::Deformer& d = *s.deformer;
    const std::vector<float>& h = d.terrainArea->terrainHeights.values;
    const std::vector<float>& w = d.terrainArea->terrainAlphas.values;
    std::vector<float> hs(h.size()), ws(w.size());
    constexpr int kCopies = 16;
    double digNs = 0, copyNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        d.SubtractNow();
        d.Smooth();
        d.SetHeights();
        d.SetAlphas();
        const auto t1 = Clock::now();
        for (int i = 0; i < kCopies; ++i) {
            std::memcpy(hs.data(), h.data(), h.size() * sizeof(float));
            std::memcpy(ws.data(), w.data(), w.size() * sizeof(float));
            benchmark::DoNotOptimize(hs.data());
            benchmark::DoNotOptimize(ws.data());
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        digNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        copyNs += std::chrono::duration<double, std::nano>(t2 - t1).count() / kCopies;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["dig_ns"] = digNs / n;
    state.counters["memcpy_ns"] = copyNs / n;
    state.counters["ratio"] = digNs / copyNs;
    state.counters["window_samples"] = static_cast<double>(h.size());
    state.counters["window_weights"] = static_cast<double>(w.size());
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

// The parts of the dig on their own.
void BM_SmoothVolume(benchmark::State& state) {
    Scene s(true);
    for (auto _ : state) s.deformer->SmoothVolume(1.f);
}
void BM_SubtractVolume(benchmark::State& state) {
    Scene s(true);
    for (auto _ : state) s.deformer->SubtractVolume();
}
void BM_ColliderCentreHeight(benchmark::State& state) {
    Scene s(true);
    for (auto _ : state) benchmark::DoNotOptimize(s.deformer->ColliderCenterTerrainHeight());
}
void BM_SetHeights(benchmark::State& state) {
    Scene s(true);
    for (auto _ : state) s.deformer->SetHeights();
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
BENCHMARK(BM_SmoothVolume);
BENCHMARK(BM_SubtractVolume);
BENCHMARK(BM_SetHeights);
BENCHMARK(BM_ColliderCentreHeight);
BENCHMARK(BM_WindowReread);
BENCHMARK(BM_LocalMapsRebuild);
BENCHMARK_MAIN();

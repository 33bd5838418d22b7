// One frame over 10,000 objects with one trivial behaviour each, against a plain loop calling the same
// virtual function over the same objects; and loading a 10,000-object scene.

#include <benchmark/benchmark.h>

#include <sstream>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

using namespace gw;

namespace {

// Measures what the engine adds to a frame: one benchmark times Engine::step over 10,000 objects
// carrying a Spinner, the next calls update() directly on the same kind of objects. The third
// loads a generated scene whose text names Spinner as a string, so renaming the struct means
// changing that text too.
struct Spinner : Behaviour {
    float angle = 0;
    void update() override { angle += 1.f; }
};
GW_REGISTER_COMPONENT(Spinner);

constexpr int kObjects = 10000;

void BM_EngineFrame(benchmark::State& state) {
    Engine engine;
    // 1000 s is as long as 62,500 of the 0.016 s frames below.
    engine.time().fixedDeltaTime = 1000.f;  // the frame alone, no physics steps
    for (int i = 0; i < kObjects; ++i) engine.createObject("o")->addComponent<Spinner>();
    // Keeps first-frame work out of the timing.
    engine.step(0.016f);
    for (auto _ : state) engine.step(0.016f);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_EngineFrame);

void BM_PlainVirtualLoop(benchmark::State& state) {
    Engine engine;
    std::vector<Behaviour*> list;
    for (int i = 0; i < kObjects; ++i) list.push_back(engine.createObject("o")->addComponent<Spinner>());
    for (auto _ : state) {
        for (Behaviour* b : list) b->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PlainVirtualLoop);

void BM_LoadScene10k(benchmark::State& state) {
    std::ostringstream s;
    s << "{\"objects\": [";
    // No comma goes before object 0, which keeps the array valid JSON.
    for (int i = 0; i < kObjects; ++i)
        s << (i ? "," : "") << "{\"name\": \"o" << i << "\", \"position\": [" << i << ", 0, 0], \"components\": [{\"type\": \"Spinner\"}]}";
    s << "]}";
    const std::string text = s.str();
    for (auto _ : state) {
        // Building and destroying the engine is part of the measured time.
        Engine engine;
        benchmark::DoNotOptimize(engine.loadSceneFromText("big", text, LoadMode::Single));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LoadScene10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

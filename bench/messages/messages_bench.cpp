// Encode and decode of every byte record into a caller's buffer or record, each next to a memcpy of
// the same number of bytes in the same run. Target: within 4x of the memcpy. The allocs counter
// counts heap allocations per iteration inside the timed loop (0 expected, strings over the short
// string capacity aside).

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "frontend/cloudsave/cloud_save_message.h"
#include "multiplayer/messages/messages.h"

namespace {
// Times encoding and decoding of each record type beside a memcpy of equal size. sample() supplies
// one filled record per type, the BM_ templates run it through a fixed stack buffer, and
// RECORD_BENCHMARKS registers the three together. The replaced operator new counts into this
// variable; each benchmark reads it just before and after its loop and hands the difference to
// report(). It is constant-initialised, so allocations made during static initialisation, such as
// by benchmark registration, already find it ready.
std::atomic<long> g_allocations{0};
}

// GCC pairs the inlined malloc with the free below and warns although both sides are replaced here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Replaces the global allocator for the whole program, so allocations inside strings and library
// code are counted too. A request for 0 bytes asks malloc for 1, because malloc(0) may return null
// and that would be taken for failure.
void* operator new(std::size_t n) {
    // Relaxed order is enough: the count is just a total, and no other data is published through
    // it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Both delete forms must release with free, since the memory came from malloc. The compiler may
// call the sized form, so it is replaced as well.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Declared without a body: a record type with no specialisation below fails to link instead of
// being measured with made-up data.
template <class T>
T sample();
template <>
InitMessage sample() {
    InitMessage m;
    m.msg_id = MessageIds::msg_init;
    m.from_host = 1;
    m.map_id = 0;
    m.veh_id = "excavator";
    return m;
}
template <>
SpawnPointMessage sample() { return {MessageIds::msg_spawnpoint, 2}; }
template <>
VehicleHandlerGPGS sample() {
    // These values are all multiples of a quarter, exact in binary even as floats, so the equality
    // check after decoding is not upset by rounding.
    return {MessageIds::msg_vehicle, 101.5, 3.25, -40.75, 1.5, 271.25, 0.5, 4.5, -0.25, 7.75, 33};
}
template <>
VehicleStatsGPGS sample() { return {MessageIds::msg_stats, -50, -50, 2, -50, -50, 0}; }
template <>
ExcavatorHandlerGPGS sample() { return {MessageIds::msg_excavator, 90.5, 15.25, 300.75, 40.5, 1}; }
template <>
DumperHandlerGPGS sample() { return {MessageIds::msg_dumper, 20.5, 0.75}; }
template <>
AddPamantGPGS sample() { return {MessageIds::msg_addpamant}; }
template <>
CathaulHandlerGPGS sample() { return {MessageIds::msg_cathaul, 10.5, 1}; }
template <>
LogTruckHandlerGPGS sample() { return {MessageIds::msg_logtruck, 1}; }
template <>
FlatbedHandlerGPGS sample() { return {MessageIds::msg_flatbed, 1}; }
template <>
TrailerHandlerGPGS sample() { return {MessageIds::msg_trailer, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 20}; }
template <>
ChatGPGS sample() {
    ChatGPGS m;
    m.msg_id = MessageIds::msg_chat;
    // Ten characters but 11 bytes in UTF-8, as the accented letter takes two.
    m.msg_text = "ciao, già!";
    return m;
}
template <>
CloudSaveMessage sample() {
    CloudSaveMessage::LevelTable states{}, stars{};
    // The braces above zero both tables; this then sets the first entry of every row of states,
    // leaving stars all zero.
    for (auto& mode : states) mode[0] = 1;
    CloudSaveMessage m;
    m.xp = 25000;
    m.coins = 140;
    m.level = 3;
    m.levels_info = CloudSaveMessage::BuildLevelsInfo(states, stars);
    return m;
}

using Buffer = std::array<uint8_t, 1024>;

// Takes the total for the whole loop and lets the counter divide it: 3000 allocations over 1000
// iterations show as 3.
void report(benchmark::State& st, size_t bytes, long allocations) {
    st.counters["bytes"] = static_cast<double>(bytes);
    st.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * bytes));
}

template <class T>
void BM_Encode(benchmark::State& st) {
    T record = sample<T>();
    Buffer buf{};
    size_t n = 0;
    // Taken after the record is built, so that allocations made by sample() are not charged to the
    // loop.
    const long before = g_allocations.load();
    for (auto _ : st) {
        // Letting the address escape and then clobbering memory makes the compiler assume the
        // record may have changed, so it cannot encode once and reuse the result.
        benchmark::DoNotOptimize(&record);
        benchmark::ClobberMemory();
        n = record.SerializeTo(buf);
        benchmark::DoNotOptimize(&n);
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    report(st, n, g_allocations.load() - before);
    // A size of 0 is how failure shows. n is rewritten on every pass, so this tests the last one.
    if (n == 0) st.SkipWithError("buffer too small");
}

template <class T>
void BM_Decode(benchmark::State& st) {
    const T sent = sample<T>();
    Buffer buf{};
    const size_t n = sent.SerializeTo(buf);
    // Covers just the n encoded bytes, not the whole 1024-byte buffer.
    const std::span<const uint8_t> in(buf.data(), n);
    T record;
    bool ok = true;
    const long before = g_allocations.load();
    for (auto _ : st) {
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
        // One record is reused for all passes, so its strings can keep their storage. The &=
        // remembers a failure from any pass, while the comparison after the loop checks the last
        // result.
        ok &= T::DeserializeInto(in, record);
        benchmark::DoNotOptimize(&record);
        benchmark::ClobberMemory();
    }
    report(st, n, g_allocations.load() - before);
    if (!ok || !(record == sent)) st.SkipWithError("decode failed");
}

// A plain copy of as many bytes as the record's encoding, for the ratio.
template <class T>
void BM_Memcpy(benchmark::State& st) {
    Buffer src{}, dst{};
    size_t n = sample<T>().SerializedSize();
    const long before = g_allocations.load();
    for (auto _ : st) {
        benchmark::DoNotOptimize(src.data());
        // Hides the size from the compiler, which could otherwise turn the memcpy into a
        // fixed-size copy and make the baseline unfairly fast.
        benchmark::DoNotOptimize(&n);
        benchmark::ClobberMemory();
        std::memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    report(st, n, g_allocations.load() - before);
}

// The hub's receive path: dispatch on byte 0 and read into a variant.
void BM_ReadHubMessage_Vehicle(benchmark::State& st) {
    Buffer buf{};
    const size_t n = sample<VehicleHandlerGPGS>().SerializeTo(buf);
    const std::span<const uint8_t> in(buf.data(), n);
    const long before = g_allocations.load();
    for (auto _ : st) {
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
        // Unlike BM_Decode, this builds and destroys a new result on every pass, and both are
        // timed.
        auto m = ReadHubMessage(in);
        benchmark::DoNotOptimize(&m);
        benchmark::ClobberMemory();
    }
    report(st, n, g_allocations.load() - before);
}

}  // namespace

// Memcpy comes first, so each record's baseline prints directly above its encode and decode. The
// last line carries its own semicolon, hence none at the uses.
#define RECORD_BENCHMARKS(T)            \
    BENCHMARK_TEMPLATE(BM_Memcpy, T);   \
    BENCHMARK_TEMPLATE(BM_Encode, T);   \
    BENCHMARK_TEMPLATE(BM_Decode, T);

RECORD_BENCHMARKS(InitMessage)
RECORD_BENCHMARKS(SpawnPointMessage)
RECORD_BENCHMARKS(VehicleHandlerGPGS)
RECORD_BENCHMARKS(VehicleStatsGPGS)
RECORD_BENCHMARKS(ExcavatorHandlerGPGS)
RECORD_BENCHMARKS(DumperHandlerGPGS)
RECORD_BENCHMARKS(AddPamantGPGS)
RECORD_BENCHMARKS(CathaulHandlerGPGS)
RECORD_BENCHMARKS(LogTruckHandlerGPGS)
RECORD_BENCHMARKS(FlatbedHandlerGPGS)
RECORD_BENCHMARKS(TrailerHandlerGPGS)
RECORD_BENCHMARKS(ChatGPGS)
RECORD_BENCHMARKS(CloudSaveMessage)
BENCHMARK(BM_ReadHubMessage_Vehicle);

BENCHMARK_MAIN();

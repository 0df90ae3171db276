// One main-window tick: a full UpdateNow for the moon with a DX station
// selected, in the standard and the precise ephemeris. The clock steps 10 ms
// per read, as the main timer does, so no tick reuses the previous instant.
// The counter allocs_per_tick is the number of heap allocations of one tick
// after the first.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "core/services.h"
#include "core/state.h"
#include "core/updatenow.h"

// Counting operator new pairs malloc with free by design.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Plain counter: the benchmark runs on one thread.
std::size_t allocations = 0;
}  // namespace

void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace korvo;

void SetUpStations(EphemerisMode mode, FixedClock& clock) {
    ResetSharedState();
    HomeStation.ClockMode = std::string(1, 'U');
    HomeStation.BandIndex = 8;
    HomeStation.MountType = 1;
    HomeStation.TxPeriod = 1;
    HomeStation.TxSequence = 1;
    SelectBand();
    HomeLatitude = 52.0L * RadPerDeg;
    HomeLongitude = 5.0L * RadPerDeg;
    InitSharedState();
    DxStation.DxLatitude = -33.9L * RadPerDeg;
    DxStation.DxLongitude = 151.2L * RadPerDeg;
    DxStation.DxSelected = true;
    Ephemeris = mode;
    ClockReading r;
    r.Year = 2026;
    r.Month = 5;
    r.Day = 17;
    r.Hour = 21;
    r.Minute = 3;
    r.Second = 7;
    r.Millisecond = 40;
    clock.Set(r);
    clock.SetStep(10);
    SetClock(&clock);
}

void MoonTickWithDx(benchmark::State& state, EphemerisMode mode) {
    FixedClock clock;
    SetUpStations(mode, clock);
    UpdateNow();  // the first tick may size the texts
    const std::size_t before = allocations;
    for (auto _ : state) {
        UpdateNow();
        benchmark::DoNotOptimize(PathFigures.DxDoppler);
    }
    const std::size_t after = allocations;
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(after - before), benchmark::Counter::kAvgIterations);
    SetClock(nullptr);
}

void BM_UpdateNowMoonDx_Standard(benchmark::State& state) { MoonTickWithDx(state, EphemerisMode::Standard); }
void BM_UpdateNowMoonDx_Precise(benchmark::State& state) { MoonTickWithDx(state, EphemerisMode::Precise); }

BENCHMARK(BM_UpdateNowMoonDx_Standard)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_UpdateNowMoonDx_Precise)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

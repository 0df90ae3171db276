// The planner's speed goals: a seven-day plan at one-minute steps with a DX
// station (about 10,000 steps) within 20 ms; a year at one-minute steps in
// the precise mode at most 1.5 times the standard theory's year, measured in
// the same run (--benchmark_filter=Year).
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/exttrig.h"
#include "core/planner.h"
#include "core/planstore.h"
#include "core/state.h"

using namespace korvo;

namespace {

void SetUpStations() {
    ResetSharedState();
    InitSharedState();
    HomeStation.UtcZone = 10;
    HomeStation.BandIndex = 2;
    HomeStation.BeamWidth = 3;
    HomeLatitude = -37.8167L * RadPerDeg;
    HomeLongitude = 144.9667L * RadPerDeg;
    SelectBand();
    DxStation.UtcZone = 8;
    DxStation.DxLatitude = -31.95L * RadPerDeg;
    DxStation.DxLongitude = 115.85L * RadPerDeg;
    DxStation.DxSelected = true;
}

TPlannerInputs WeekAtOneMinute(bool dx) {
    TPlannerInputs in;
    in.StartDate = {2024, 1, 10};
    in.EndDate = {2024, 1, 16};
    in.StepMinutes = 1;
    in.MaxSpatialOffset = 90;
    in.DxSelected = dx;
    in.DxZoneKnown = dx;
    return in;
}

void BM_PlannerWeekOneMinuteWithDx(benchmark::State& state) {
    SetUpStations();
    const TPlannerInputs in = WeekAtOneMinute(true);
    std::size_t rows = 0;
    for (auto _ : state) {
        TPlanResult r = RunPlanner(in);
        rows = r.Table.Rows.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PlannerWeekOneMinuteWithDx)->Unit(benchmark::kMillisecond);

// The same kept as the planner window keeps it.
void BM_PlannerWeekOneMinuteWithDxIntoStore(benchmark::State& state) {
    SetUpStations();
    const TPlannerInputs in = WeekAtOneMinute(true);
    std::size_t rows = 0;
    for (auto _ : state) {
        TPlanStore store;
        RunPlanner(in, [&](const TPlanRow& row) { store.Append(row); });
        rows = store.Size();
        benchmark::DoNotOptimize(store);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PlannerWeekOneMinuteWithDxIntoStore)->Unit(benchmark::kMillisecond);

// A year at one-minute steps with a DX station (525,600 steps), the rows
// counted and dropped as korvo-cli drops them once printed; arg 0 the
// standard theory, 1 the precise ephemeris.
void BM_PlannerYearOneMinuteWithDx(benchmark::State& state) {
    SetUpStations();
    TPlannerInputs in = WeekAtOneMinute(true);
    in.EndDate = {2024, 12, 31};
    in.StartDate = {2024, 1, 1};
    in.Ephemeris = state.range(0) ? EphemerisMode::Precise : EphemerisMode::Standard;
    long rows = 0;
    for (auto _ : state) {
        rows = 0;
        RunPlanner(in, [&](const TPlanRow&) { ++rows; });
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetLabel(state.range(0) ? "precise" : "standard");
}
BENCHMARK(BM_PlannerYearOneMinuteWithDx)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlannerWeekOneMinuteHomeOnly(benchmark::State& state) {
    SetUpStations();
    const TPlannerInputs in = WeekAtOneMinute(false);
    for (auto _ : state) benchmark::DoNotOptimize(RunPlanner(in));
}
BENCHMARK(BM_PlannerWeekOneMinuteHomeOnly)->Unit(benchmark::kMillisecond);

void BM_MoonRiseSetWeek(benchmark::State& state) {
    SetUpStations();
    const TPlannerInputs in = WeekAtOneMinute(false);
    for (auto _ : state) benchmark::DoNotOptimize(RunRiseSet(RiseSetBody::Moon, in));
}
BENCHMARK(BM_MoonRiseSetWeek)->Unit(benchmark::kMillisecond);

// Most of a plan's time goes to the 80-bit sines and cosines of the ephemeris
// routines; these two show what a faster argument reduction would give.
void BM_LibrarySinl(benchmark::State& state) {
    long double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::sin(x));
        x += 0.37L;
    }
}
BENCHMARK(BM_LibrarySinl);

void BM_SinExt(benchmark::State& state) {
    long double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SinExt(x));
        x += 0.37L;
    }
}
BENCHMARK(BM_SinExt);

}  // namespace

BENCHMARK_MAIN();

// The sky temperature lookup runs on every 10 ms main tick.
#include <benchmark/benchmark.h>

#include "core/skytable.h"
#include "core/state.h"

namespace {

void BM_SkyTempLookup(benchmark::State& state) {
    korvo::SourceIndex = 1;
    int i = 0;
    for (auto _ : state) {
        korvo::SkyLookupRaHours = korvo::ext(i % 2400) / 100;
        korvo::SkyLookupDecDeg = korvo::ext(i % 5600) / 100 - 28;
        korvo::SkyTempLookup();
        benchmark::DoNotOptimize(korvo::SkyTemperature);
        ++i;
    }
}
BENCHMARK(BM_SkyTempLookup);

}  // namespace

BENCHMARK_MAIN();

// Reading ZELPHAR.ini: a file with many cells beyond the table's 12 columns
// and 450 rows (kept for the next save) must read in time linear in its size,
// as fast per cell as a file whose cells all lie inside the table. Compare the
// two figures of one run: the time per cell (items) stays flat as the count
// grows, and the outside cells cost about what the inside ones do.
//
//   build/bench/bench_stationfile --benchmark_filter=Cells
#include <benchmark/benchmark.h>

#include <string>

#include "core/stationfile.h"

namespace {

// A file of `cells` distinct cells, beyond the table or (the baseline) inside
// it, where the 5,400 cells of the table are written over and over.
std::string FileOfCells(int cells, bool outside) {
    std::string file = "[Grid]\r\nAbout=v3.4.3\r\nAbsoluteColCount=12\r\nAbsoluteRowCount=450\r\n\r\n[Value]\r\n";
    for (int i = 0; i < cells; ++i) {
        const int col = outside ? 12 + i % 20 : i % 12;
        const int row = outside ? i / 20 : (i / 12) % 450;
        file += std::to_string(col) + " " + std::to_string(row) + "=100cell " + std::to_string(i) + "\r\n";
    }
    return file;
}

void Read(benchmark::State& state, bool outside) {
    const int cells = static_cast<int>(state.range(0));
    const std::string file = FileOfCells(cells, outside);
    for (auto _ : state) {
        korvo::StationTable table;
        const korvo::StationLoadResult r = korvo::ParseStationTable(file, table);
        benchmark::DoNotOptimize(r.outsideCells);
    }
    state.SetItemsProcessed(state.iterations() * cells);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void BM_CellsInsideTheTable(benchmark::State& state) { Read(state, false); }
void BM_CellsBeyondTheTable(benchmark::State& state) { Read(state, true); }

// 160,000 cells is the 2.2 MB file that once took 20 s.
BENCHMARK(BM_CellsInsideTheTable)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsBeyondTheTable)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

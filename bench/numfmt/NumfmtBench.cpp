// Cost per cell of rendering a cell's text: General numbers, dates and custom codes, with the
// compiled format taken from the cache as it is for a whole column.
#include "convert/excel/numfmt/Renderer.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using sw::excel::CellValue;
using sw::excel::DateSystem;

constexpr size_t kCells = 4096;

std::vector<CellValue> mixedNumbers()
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    std::uniform_int_distribution<int> whole(0, 100000);
    std::vector<CellValue> cells;
    for (size_t i = 0; i < kCells; ++i) {
        switch (i % 4) {
        case 0:
            cells.emplace_back(static_cast<double>(whole(rng)));
            break; // ids, counts
        case 1:
            cells.emplace_back(static_cast<double>(whole(rng)) / 100);
            break; // prices
        case 2:
            cells.emplace_back(real(rng));
            break; // measurements
        default:
            cells.emplace_back(real(rng) * 1e-9);
            break; // tiny values
        }
    }
    return cells;
}

std::vector<CellValue> dateSerials(bool withTime)
{
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> day(30000, 50000);
    std::uniform_real_distribution<double> time(0, 1);
    std::vector<CellValue> cells;
    for (size_t i = 0; i < kCells; ++i)
        cells.emplace_back(static_cast<double>(day(rng)) + (withTime ? time(rng) : 0.0));
    return cells;
}

void renderColumn(benchmark::State& state, const std::vector<CellValue>& cells, std::string_view code)
{
    const sw::numfmt::Renderer renderer;
    const sw::excel::TextRenderer& r = renderer; // as the readers call it
    for (auto _ : state) {
        for (const auto& cell : cells)
            benchmark::DoNotOptimize(r.render(cell, code, DateSystem::Date1900));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cells.size()));
    state.counters["ns/cell"] = benchmark::Counter(static_cast<double>(state.iterations() * cells.size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GeneralIntegers(benchmark::State& state)
{
    std::vector<CellValue> cells;
    for (size_t i = 0; i < kCells; ++i)
        cells.emplace_back(static_cast<double>(i * 37));
    renderColumn(state, cells, "General");
}
void BM_GeneralMixed(benchmark::State& state)
{
    renderColumn(state, mixedNumbers(), "General");
}
void BM_Date(benchmark::State& state)
{
    renderColumn(state, dateSerials(false), "m/d/yyyy");
}
void BM_DateTime(benchmark::State& state)
{
    renderColumn(state, dateSerials(true), "m/d/yyyy h:mm");
}
void BM_CustomCurrency(benchmark::State& state)
{
    renderColumn(state, mixedNumbers(), "#,##0.00_);[Red](#,##0.00)");
}
void BM_CustomPercent(benchmark::State& state)
{
    renderColumn(state, mixedNumbers(), "0.0%");
}
void BM_Text(benchmark::State& state)
{
    std::vector<CellValue> cells(kCells, CellValue(std::string("Some label")));
    renderColumn(state, cells, "General");
}

} // namespace

BENCHMARK(BM_GeneralIntegers);
BENCHMARK(BM_GeneralMixed);
BENCHMARK(BM_Date);
BENCHMARK(BM_DateTime);
BENCHMARK(BM_CustomCurrency);
BENCHMARK(BM_CustomPercent);
BENCHMARK(BM_Text);

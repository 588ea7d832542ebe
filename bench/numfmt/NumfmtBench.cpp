// Cost per cell of rendering a cell's text: General numbers, dates and custom codes, through
// render() (the code looked up in the cache per cell) and through a compiled handle (as the
// workbook readers call it). Targets: under 40 ns per General number, under 80 ns per date
// or custom-format cell, on the handle path.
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

void countCells(benchmark::State& state, size_t cells)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cells));
    state.counters["ns/cell"] = benchmark::Counter(static_cast<double>(state.iterations() * cells),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Through render(): a code looked up per cell and a new string per cell.
void renderColumn(benchmark::State& state, const std::vector<CellValue>& cells, std::string_view code)
{
    const sw::numfmt::Renderer renderer;
    const sw::excel::TextRenderer& r = renderer;
    for (auto _ : state) {
        for (const auto& cell : cells)
            benchmark::DoNotOptimize(r.render(cell, code, DateSystem::Date1900));
    }
    countCells(state, cells.size());
}

// As the workbook readers call it: the code compiled once per style, numbers and texts
// rendered into a string whose capacity is reused from cell to cell.
void renderColumnCompiled(benchmark::State& state, const std::vector<CellValue>& cells, std::string_view code)
{
    const sw::numfmt::Renderer renderer;
    const sw::excel::TextRenderer& r = renderer;
    const auto compiled = r.compile(code);
    const sw::excel::FormatHandle format{code, compiled.get()};
    std::string text;
    for (auto _ : state) {
        for (const auto& cell : cells) {
            if (const double* number = std::get_if<double>(&cell))
                r.renderNumber(*number, format, DateSystem::Date1900, text);
            else
                r.renderText(std::get<std::string>(cell), format, DateSystem::Date1900, text);
            benchmark::DoNotOptimize(text.data());
        }
    }
    countCells(state, cells.size());
}

std::vector<CellValue> integers()
{
    std::vector<CellValue> cells;
    for (size_t i = 0; i < kCells; ++i)
        cells.emplace_back(static_cast<double>(i * 37));
    return cells;
}

// Each case through both paths: BM_X (render) and BM_X/compiled (handle).
#define SW_NUMFMT_CASE(name, cells, code)                                                                    \
    void BM_##name(benchmark::State& state)                                                                  \
    {                                                                                                        \
        renderColumn(state, cells, code);                                                                    \
    }                                                                                                        \
    void BM_##name##Compiled(benchmark::State& state)                                                        \
    {                                                                                                        \
        renderColumnCompiled(state, cells, code);                                                            \
    }                                                                                                        \
    BENCHMARK(BM_##name);                                                                                    \
    BENCHMARK(BM_##name##Compiled)

const std::vector<CellValue> kIntegers = integers();
const std::vector<CellValue> kMixed = mixedNumbers();
const std::vector<CellValue> kDates = dateSerials(false);
const std::vector<CellValue> kDateTimes = dateSerials(true);
const std::vector<CellValue> kTexts(kCells, CellValue(std::string("Some label")));

SW_NUMFMT_CASE(GeneralIntegers, kIntegers, "General");
SW_NUMFMT_CASE(GeneralMixed, kMixed, "General");
SW_NUMFMT_CASE(Date, kDates, "m/d/yyyy");
SW_NUMFMT_CASE(DateTime, kDateTimes, "m/d/yyyy h:mm");
SW_NUMFMT_CASE(CustomCurrency, kMixed, "#,##0.00_);[Red](#,##0.00)");
SW_NUMFMT_CASE(CustomPercent, kMixed, "0.0%");
SW_NUMFMT_CASE(Text, kTexts, "General");

} // namespace

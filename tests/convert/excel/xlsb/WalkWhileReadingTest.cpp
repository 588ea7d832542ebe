// Walking a binary sheet while it is still being read gives the lines of walking it once read,
// whatever area its BrtWsDim declares.
#include "XlsbTestPackage.h"

#include "convert/Cores.h"
#include "convert/excel/xlsb/XlsbReader.h"
#include "tests/support/TakeBackResults.h"

#include <gtest/gtest.h>

namespace sw::xlsb {
namespace {

using sw::test::CountedResults;
using sw::test::KeptResults;
using test::Bytes;
using test::record;
using test::WorkbookBuilder;

// Rows first..last (1-based) of three cells: a number, a shared string, a real.
std::string rows(uint32_t first, uint32_t last)
{
    std::string records;
    for (uint32_t row = first; row <= last; ++row) {
        records += test::rowHeader(row - 1) + test::rk(0, (row << 2) | 2) + test::shared(1, row % 2) +
                   test::real(2, row + 0.25);
    }
    return records;
}

// A worksheet part declaring rows and columns first..last (1-based) before its cells.
std::string sheetPart(uint32_t lastRow, uint32_t lastColumn, const std::string& cells)
{
    constexpr uint32_t kBeginSheet = 129, kEndSheet = 130, kWsDim = 148, kBeginSheetData = 145,
                       kEndSheetData = 146;
    return record(kBeginSheet) +
           record(kWsDim, Bytes().u32(0).u32(lastRow - 1).u32(0).u32(lastColumn - 1).str()) +
           record(kBeginSheetData) + cells + record(kEndSheetData) + record(kEndSheet);
}

TEST(XlsbWalkWhileReadingTest, LinesAreThoseOfTheSheetReadWholeWhateverItDeclares)
{
    struct Case {
        const char* name;
        uint32_t lastRow;
        uint32_t lastColumn;
        std::string cells;
        bool takenBack;
    };
    const std::vector<Case> cases = {
        {"declared as it is", 7000, 3, rows(1, 7000), false},
        {"fewer columns declared", 7000, 2, rows(1, 7000), true},
        {"fewer rows declared", 6000, 3, rows(1, 7000), true},
        {"a row late", 7000, 3, rows(1, 3000) + rows(3002, 7000) + rows(3001, 3001), true},
        {"the sheet's own strings among the rows", 7000, 3,
         rows(1, 4000) + test::rowHeader(4000) + test::text(0, "own") + rows(4002, 7000), false},
        {"a record cut short after many rows", 7000, 3,
         rows(1, 5000) + test::rowHeader(5000) + record(2, "ab"), true},
    };
    // Two threads, also on a machine with one core: the walk goes while the sheet is read.
    const convert::ThreadBudgetOverride twoThreads(2);
    test::TempDir dir;
    test::TestRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("book.xlsb");
        WorkbookBuilder()
            .sharedStrings({"even", "odd"})
            .worksheetPart("Walked", sheetPart(c.lastRow, c.lastColumn, c.cells))
            .write(path);
        KeptResults kept;
        CountedResults counted;
        const std::vector<std::string> expected =
            sw::test::convertedLines(*openXlsbWorkbook(path, renderer), convert::Scope::EntireWorkbook, kept);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(sw::test::convertedLines(*openXlsbWorkbook(path, renderer), convert::Scope::EntireWorkbook,
                                           counted),
                  expected);
        EXPECT_GE(counted.marks, 1);
        EXPECT_EQ(counted.takenBack, c.takenBack ? 1 : 0);
    }
}

} // namespace
} // namespace sw::xlsb

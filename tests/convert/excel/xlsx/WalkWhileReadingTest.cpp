// Walking a sheet while it is still being read gives the lines of walking it once read: for a
// sheet that declares its area truly, and for one that declares another.
#include "TestPackage.h"

#include "convert/Cores.h"
#include "convert/excel/xlsx/XlsxReader.h"
#include "tests/support/TakeBackResults.h"

#include <gtest/gtest.h>

namespace sw::xlsx {
namespace {

using sw::test::CountedResults;
using sw::test::KeptResults;
using test::kMainNs;
using test::WorkbookBuilder;

// Rows first..last of three cells: a number, a shared string, a number with decimals.
std::string rowsXml(int first, int last)
{
    std::string xml;
    for (int row = first; row <= last; ++row) {
        const std::string r = std::to_string(row);
        xml += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"B" + r +
               "\" t=\"s\"><v>" + std::to_string(row % 2) + "</v></c><c r=\"C" + r + "\"><v>" + r +
               ".25</v></c></row>";
    }
    return xml;
}

std::string sheetXml(const std::string& dimension, const std::string& rows)
{
    const std::string declared = dimension.empty() ? "" : "<dimension ref=\"" + dimension + "\"/>";
    return std::string("<worksheet xmlns=\"") + kMainNs + "\">" + declared + "<sheetData>" + rows +
           "</sheetData></worksheet>";
}

class WalkWhileReadingTest : public ::testing::Test {
protected:
    template <class Results>
    std::vector<std::string> convert(const std::string& path, convert::Scope scope, Results& results)
    {
        return sw::test::convertedLines(*openXlsxWorkbook(path, m_renderer), scope, results);
    }

    test::TempDir m_dir;
    test::TestRenderer m_renderer;
};

TEST_F(WalkWhileReadingTest, LinesAreThoseOfTheSheetReadWholeWhateverItDeclares)
{
    // Two threads, also on a machine with one core: the walk goes while the sheet is read.
    const convert::ThreadBudgetOverride twoThreads(2);
    struct Case {
        const char* name;
        std::string dimension;
        std::string rows;
        bool takenBack; // the lines written while reading are taken back (a failed read's too)
    };
    // 7,000 rows x 3 cells: enough for the lines to be made on threads of their own.
    const std::vector<Case> cases = {
        {"declared as it is", "A1:C7000", rowsXml(1, 7000), false},
        {"declared from a later cell, ending where the sheet does", "B2:C7000", rowsXml(1, 7000), false},
        {"fewer columns declared", "A1:B7000", rowsXml(1, 7000), true},
        {"more columns declared", "A1:D7000", rowsXml(1, 7000), true},
        {"fewer rows declared", "A1:C6000", rowsXml(1, 7000), true},
        {"more rows declared", "A1:C8000", rowsXml(1, 7000), true},
        {"a row late", "A1:C7000", rowsXml(1, 3000) + rowsXml(3002, 7000) + rowsXml(3001, 3001), true},
        {"a row repeated", "A1:C7000", rowsXml(1, 7000) + "<row r=\"5\"><c r=\"C5\"><v>0.5</v></c></row>",
         true},
        {"inline strings among the rows", "A1:C7000",
         rowsXml(1, 4000) + "<row r=\"4001\"><c r=\"A4001\" t=\"inlineStr\"><is><t>own</t></is></c></row>" +
             rowsXml(4002, 7000),
         false},
        {"a single cell declared", "A1", rowsXml(1, 7000), false},
        {"no area declared", "", rowsXml(1, 7000), false},
        {"a fault of the XML after many rows", "A1:C7000",
         rowsXml(1, 5000) + "<row r=\"5001\"><c r=\"A5001\"><v>1</v></row>", true},
        {"a shared string out of range after many rows", "A1:C7000",
         rowsXml(1, 5000) + "<row r=\"5001\"><c r=\"A5001\" t=\"s\"><v>9</v></c></row>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.file("book.xlsx");
        WorkbookBuilder()
            .workbookHead("<bookViews><workbookView activeTab=\"1\"/></bookViews>")
            .worksheet("First", "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>")
            .worksheetXml("Walked", sheetXml(c.dimension, c.rows))
            .worksheetXml("Last", sheetXml("A1:C2", rowsXml(1, 2)))
            .sharedStrings("<si><t>even</t></si><si><t>odd</t></si>")
            .write(path);
        for (const convert::Scope scope : {convert::Scope::EntireWorkbook, convert::Scope::ActiveSheet}) {
            KeptResults kept;
            CountedResults counted;
            const std::vector<std::string> expected = convert(path, scope, kept);
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(convert(path, scope, counted), expected);
            if (scope == convert::Scope::EntireWorkbook) {
                EXPECT_GE(counted.marks, 1);
                EXPECT_EQ(counted.takenBack, c.takenBack ? 1 : 0);
            }
        }
    }
}

} // namespace
} // namespace sw::xlsx

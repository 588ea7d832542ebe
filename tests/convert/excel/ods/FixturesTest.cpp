// Spreadsheets saved by LibreOffice (tests/data/ods, made by make-fixtures.py there): the
// texts each sheet shows, captured once by LibreOffice's own CSV export of the displayed
// texts, must be what the reader gives, the styled cells rendered from their values and
// number styles by the number-format renderer; sheet lists, used ranges and values are
// written by hand from the source workbooks.
#include "OdsTestPackage.h"

#include "convert/excel/numfmt/Renderer.h"
#include "convert/excel/ods/OdsReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace sw::ods {
namespace {

using Grid = std::vector<std::vector<std::string>>;

std::string fixture(const std::string& name)
{
    return std::string(SW_TEST_DATA) + "/ods/" + name;
}

// Reads a CSV file as LibreOffice writes it: comma, fields in quotes where needed with ""
// for a quote, LF line ends, line breaks inside quoted fields.
Grid readShownCsv(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::stringstream whole;
    whole << file.rdbuf();
    const std::string text = whole.str();
    Grid grid(1, std::vector<std::string>(1));
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string& field = grid.back().back();
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            grid.back().emplace_back();
        } else if (c == '\n') {
            grid.emplace_back(1);
        } else {
            field += c;
        }
    }
    if (grid.back().size() == 1 && grid.back()[0].empty())
        grid.pop_back(); // after the last line end
    return grid;
}

struct SheetExpectation {
    std::string name;
    std::string usedRange;
};

struct FixtureExpectation {
    std::string file; // without extension
    std::vector<SheetExpectation> sheets;
    std::string activeSheet;
};

class FixturesTest : public ::testing::Test {
protected:
    numfmt::Renderer m_renderer;
};

TEST_F(FixturesTest, TextsAsLibreOfficeShowsThem)
{
    const std::vector<FixtureExpectation> fixtures = {
        {"values-and-formats", {{"Values", "A1:B24"}}, "Values"},
        {"offset-merged-repeated", {{"Offset", "C3:H14"}}, "Offset"},
        // The source's active second sheet is not carried over: a headless conversion writes
        // no view settings.
        {"three-sheets-one-hidden", {{"Visible", "A1"}, {"Active", "B2"}, {"Hidden", "A1:B1"}}, "Visible"},
    };
    // LibreOffice's CSV export leaves tab characters out of the texts it writes; the cell
    // shows one (the file has a<text:tab/>b).
    const std::map<std::pair<std::string, std::string>, std::string> exportDiffers = {
        {{"Values", "B21"}, "a\tb"},
    };
    for (const FixtureExpectation& expected : fixtures) {
        auto book = openOdsWorkbook(fixture(expected.file + ".ods"), m_renderer);
        ASSERT_EQ(book->Worksheets().size(), expected.sheets.size()) << expected.file;
        EXPECT_EQ(book->ActiveSheet().name(), expected.activeSheet) << expected.file;
        for (size_t i = 0; i < expected.sheets.size(); ++i) {
            excel::Worksheet& sheet = *book->Worksheets()[i];
            const SheetExpectation& sheetExpected = expected.sheets[i];
            ASSERT_EQ(sheet.name(), sheetExpected.name) << expected.file;
            const excel::Range used = sheet.UsedRange();
            EXPECT_EQ(used.address(), sheetExpected.usedRange) << sheet.name();

            // The export runs from A1 to the last used row and column.
            const Grid shown = readShownCsv(fixture(expected.file + "." + sheet.name() + ".shown.csv"));
            EXPECT_EQ(static_cast<int32_t>(shown.size()), used.lastRow()) << sheet.name();
            for (size_t row = 0; row < shown.size(); ++row) {
                EXPECT_EQ(static_cast<int32_t>(shown[row].size()), used.lastColumn()) << sheet.name();
                for (size_t column = 0; column < shown[row].size(); ++column) {
                    const auto r = static_cast<int32_t>(row) + 1;
                    const auto c = static_cast<int32_t>(column) + 1;
                    const std::string address = excel::columnName(c) + std::to_string(r);
                    const auto differs = exportDiffers.find({sheet.name(), address});
                    const std::string want =
                        differs != exportDiffers.end() ? differs->second : shown[row][column];
                    EXPECT_EQ(sheet.cellText(r, c), want) << sheet.name() << "!" << address;
                }
            }
        }
    }
}

TEST_F(FixturesTest, MergedAreasOfTheSourceWorkbook)
{
    // make-fixtures.py merges C5:C6 and C10:F10 of the source; LibreOffice writes them as
    // spanned cells among repeated rows and cells.
    auto book = openOdsWorkbook(fixture("offset-merged-repeated.ods"), m_renderer);
    EXPECT_EQ(book->ActiveSheet().mergedAreas(),
              (std::vector<excel::CellArea>{{5, 3, 6, 3}, {10, 3, 10, 6}}));
    for (const char* file : {"values-and-formats.ods", "three-sheets-one-hidden.ods"}) {
        auto unmerged = openOdsWorkbook(fixture(file), m_renderer);
        for (excel::Worksheet* sheet : unmerged->Worksheets())
            EXPECT_EQ(sheet->mergedAreas(), std::vector<excel::CellArea>{}) << file << " " << sheet->name();
    }
}

TEST_F(FixturesTest, TypedValuesOfTheSourceWorkbook)
{
    auto book = openOdsWorkbook(fixture("values-and-formats.ods"), m_renderer);
    excel::Worksheet& sheet = book->ActiveSheet();
    // Row by label, value as written in the source workbook (make-fixtures.py).
    const std::map<std::string, excel::CellValue> values = {
        {"general", 1234.5},
        {"thousands", 1234.5},
        {"three places", 3.14159},
        {"percent", 0.125},
        {"currency", -3.0},
        {"leading zeros", 42.0},
        {"iso date", 45351.0},
        {"date and time", 45351.75},
        {"time", 0.5},
        {"elapsed", 1.5},
        // LibreOffice turns the source's boolean cells into formulas =TRUE() and =FALSE()
        // whose results are stored as float 1 and 0 (showing TRUE and FALSE).
        {"true", 1.0},
        {"false", 0.0},
        {"text number", std::string("007")},
        {"line break", std::string("first line\nsecond line")},
        {"error", excel::ErrorCode{"#DIV/0!"}},
        {"big", 123456789012.0},
    };
    size_t seen = 0;
    for (int32_t row = 2; row <= sheet.UsedRange().lastRow(); ++row) {
        const auto found = values.find(sheet.cellText(row, 1));
        if (found == values.end())
            continue;
        ++seen;
        EXPECT_EQ(sheet.cell(row, 2).value, found->second) << found->first;
    }
    EXPECT_EQ(seen, values.size());
}

} // namespace
} // namespace sw::ods

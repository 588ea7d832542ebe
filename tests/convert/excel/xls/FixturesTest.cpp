// Reading .xls files that LibreOffice (BIFF8) and Gnumeric (BIFF5) wrote from the sources in
// tests/data/xls (see make_fixtures.sh there). Expected texts are written by hand from what
// the source puts in each cell and how Excel shows it in en-US.
#include "convert/excel/ServerError.h"
#include "convert/excel/numfmt/Renderer.h"
#include "convert/excel/xls/XlsReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sw::xls {
namespace {

std::string fixture(const std::string& name)
{
    return std::string(SW_TEST_DATA) + "/xls/" + name;
}

std::vector<std::string> row(excel::Worksheet& sheet, int32_t row, int32_t first, int32_t last)
{
    std::vector<std::string> texts{"stale"};
    sheet.rowTexts(row, first, last, texts);
    return texts;
}

// types.xls (BIFF8, LibreOffice) and types-biff5.xls (BIFF5, Gnumeric) hold the same cells,
// except characters that code page 1252 lacks: Gnumeric wrote "?" for each in BIFF5.
struct TypesCase {
    const char* file;
    const char* japanese; // J2
    const char* alpha;    // the first character of each 7 in A61 of "Long"
};

void PrintTo(const TypesCase& c, std::ostream* out)
{
    *out << c.file;
}

class TypesFixture : public ::testing::TestWithParam<TypesCase> {
protected:
    std::unique_ptr<excel::Workbook> open() { return openXlsWorkbook(fixture(GetParam().file), m_renderer); }
    numfmt::Renderer m_renderer;
};

TEST_P(TypesFixture, IsRecognised)
{
    EXPECT_TRUE(isXlsFile(fixture(GetParam().file)));
}

TEST_P(TypesFixture, SheetsInTabOrderWithTheThirdActive)
{
    auto book = open();
    std::vector<std::string> names;
    for (excel::Worksheet* sheet : book->Worksheets())
        names.push_back(sheet->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Values", "Hidden", "Offset", "Long"}));
    EXPECT_EQ(book->ActiveSheet().name(), "Offset");
    EXPECT_EQ(book->Worksheets().at(1)->cellText(1, 1), "secret"); // a hidden sheet is still read
    EXPECT_EQ(book->name(), GetParam().file);
}

TEST_P(TypesFixture, NumbersInTheirFormats)
{
    auto book = open();
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(row(sheet, 1, 1, 11),
              (std::vector<std::string>{"42", "3.14", "12.5%", "1,234,567.89", "2024-02-29",
                                        "2/29/2024 18:00", "1/1/2000", "(7)", "123456", "0.01", "1E-300"}));
    EXPECT_EQ(sheet.cell(1, 2).value, excel::CellValue(3.14159));
    EXPECT_EQ(sheet.cell(1, 2).numberFormat, "0.00");
    EXPECT_EQ(sheet.cell(1, 10).value, excel::CellValue(0.01));
    EXPECT_EQ(sheet.cell(1, 11).value, excel::CellValue(1e-300));
}

TEST_P(TypesFixture, BooleansErrorsFormulasAndText)
{
    auto book = open();
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(row(sheet, 2, 1, 10),
              (std::vector<std::string>{"TRUE", "FALSE", "#DIV/0!", "#N/A", "ababab!", "84", "TRUE", "",
                                        "café € 5", GetParam().japanese}));
    EXPECT_EQ(sheet.cell(2, 1).value, excel::CellValue(true));
    EXPECT_EQ(sheet.cell(2, 3).value, excel::CellValue(excel::ErrorCode{"#DIV/0!"}));
    EXPECT_EQ(sheet.cell(2, 5).value, excel::CellValue(std::string("ababab!")));
    EXPECT_EQ(sheet.cell(2, 8).value, excel::CellValue(std::string()));
}

TEST_P(TypesFixture, UsedRangeStartsAtC5AndTakesTheStyledBlank)
{
    auto book = open();
    excel::Worksheet& sheet = *book->Worksheets().at(2);
    EXPECT_EQ(sheet.UsedRange().address(), "C5:F9");
    EXPECT_EQ(row(sheet, 5, 3, 5), (std::vector<std::string>{"42", "43", "44"}));
    EXPECT_EQ(sheet.cell(9, 6), (excel::Cell{{}, "General", ""}));
}

TEST_P(TypesFixture, LongStringsAcrossContinueRecords)
{
    auto book = open();
    excel::Worksheet& sheet = *book->Worksheets().at(3);
    EXPECT_EQ(sheet.UsedRange().address(), "A1:A61");
    for (int r = 0; r < 60; ++r) {
        char head[16];
        std::snprintf(head, sizeof head, "%03d:x", r);
        const std::string expected = head + std::string(295, static_cast<char>('a' + r % 26));
        ASSERT_EQ(sheet.cellText(r + 1, 1), expected) << "row " << r + 1;
    }
    std::string alphas;
    for (int i = 0; i < 1124; ++i)
        alphas += GetParam().alpha + std::string("bcdefg");
    EXPECT_EQ(sheet.cellText(61, 1), alphas);
}

INSTANTIATE_TEST_SUITE_P(Xls, TypesFixture,
                         ::testing::Values(TypesCase{"types.xls", "日本", "\u03b1"},
                                           TypesCase{"types-biff5.xls", "??", "?"}));

TEST(Date1904Fixture, DatesCountFrom1904)
{
    numfmt::Renderer renderer;
    auto book = openXlsWorkbook(fixture("date1904.xls"), renderer);
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    EXPECT_EQ(sheet.cellText(1, 1), "2024-02-29");
    EXPECT_EQ(sheet.cell(1, 1).value, excel::CellValue(43889.0)); // 45351 - 1462 days
    EXPECT_EQ(sheet.cellText(1, 2), "1");
}

} // namespace
} // namespace sw::xls

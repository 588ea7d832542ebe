// Damaged and hostile files: each gives a ServerError that says what is wrong, never a crash,
// a hang or an allocation the file's numbers ask for.
#include "XlsbTestPackage.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/xlsb/XlsbReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace sw::xlsb {
namespace {

using test::Bytes;
using test::record;
using test::rowHeader;
using test::WorkbookBuilder;
using ::testing::HasSubstr;

const std::string kSheet = "xl/worksheets/sheet1.bin";

// The sheet part around `cells`: BrtBeginSheetData (3 bytes), the cells, BrtEndSheetData.
std::string sheetData(const std::string& cells)
{
    return record(145) + cells + record(146);
}

struct BadFile {
    const char* name;
    WorkbookBuilder builder;
    const char* reason; // after "\"PATH\" is not a workbook this program can read: "
};

class BadFileTest : public ::testing::TestWithParam<BadFile> {
protected:
    test::TempDir m_dir;
    test::TestRenderer m_renderer;
};

// Opens the workbook and reads every worksheet's used range, where cell faults surface.
TEST_P(BadFileTest, GivesAClearError)
{
    const std::string path = m_dir.file("bad.xlsb");
    GetParam().builder.write(path);
    try {
        auto book = openXlsbWorkbook(path, m_renderer);
        for (excel::Worksheet* sheet : book->Worksheets())
            (void)sheet->UsedRange();
        FAIL() << "no error";
    } catch (const excel::ServerError& error) {
        EXPECT_EQ(error.what(),
                  "\"" + path + "\" is not a workbook this program can read: " + GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileTest,
    ::testing::Values(
        // BrtBeginSheetData (3) + BrtRowHdr (2 + 17) puts the real cell at offset 22; of its 16
        // bytes 13 remain.
        BadFile{"TruncatedRecord",
                WorkbookBuilder().worksheetPart("S",
                                                [] {
                                                    const std::string whole =
                                                        record(145) + rowHeader(0) + test::real(0, 1.5);
                                                    return whole.substr(0, whole.size() - 3);
                                                }()),
                "record 0x0005 at offset 22 of part xl/worksheets/sheet1.bin claims 16 bytes, but only 13 "
                "remain."},
        BadFile{"LengthPastTheEnd",
                WorkbookBuilder().worksheetPart("S", record(145) + "\x06\xff\xff\x03"
                                                                   "ab"),
                "record 0x0006 at offset 3 of part xl/worksheets/sheet1.bin claims 65535 bytes, but only 2 "
                "remain."},
        BadFile{"RecordTooShortForItsFields",
                WorkbookBuilder().worksheetPart(
                    "S", sheetData(rowHeader(0) + record(5, Bytes().u32(0).u32(0).u16(1).str()))),
                "record 0x0005 at offset 22 of part xl/worksheets/sheet1.bin is too short for its fields (10 "
                "bytes)."},
        BadFile{
            "StringLongerThanItsRecord",
            WorkbookBuilder().worksheetPart(
                "S", sheetData(rowHeader(0) + record(6, Bytes().u32(0).u32(0).u32(1000).u16('a').str()))),
            "record 0x0006 at offset 22 of part xl/worksheets/sheet1.bin holds a string of 1000 characters, "
            "longer than the 2 bytes left in it."},
        BadFile{
            "SharedStringPastTheTable",
            WorkbookBuilder().sharedStrings({"only"}).worksheetPart("S", sheetData(rowHeader(0) +
                                                                                   test::shared(1, 5))),
            "record 0x0007 at offset 22 of part xl/worksheets/sheet1.bin refers to shared string 5, but the "
            "workbook has 1."},
        BadFile{
            "RowPastTheSheet", WorkbookBuilder().worksheetPart("S", sheetData(rowHeader(1048576))),
            "record 0x0000 at offset 3 of part xl/worksheets/sheet1.bin names row 1048577, past the last row "
            "of a sheet."},
        BadFile{
            "ColumnPastTheSheet",
            WorkbookBuilder().worksheetPart("S", sheetData(rowHeader(0) + test::rk(16384, 6))),
            "record 0x0002 at offset 22 of part xl/worksheets/sheet1.bin names column 16385, past the last "
            "column of a sheet."},
        BadFile{
            "ShortCellPastTheLastColumn",
            WorkbookBuilder().worksheetPart("S", sheetData(rowHeader(0) + test::rk(16383, 6) +
                                                           record(12, Bytes().u32(1).str()))),
            "record 0x000c at offset 36 of part xl/worksheets/sheet1.bin names column 16385, past the last "
            "column of a sheet."},
        BadFile{
            "CellBeforeAnyRow", WorkbookBuilder().worksheetPart("S", sheetData(test::rk(0, 6))),
            "record 0x0002 at offset 3 of part xl/worksheets/sheet1.bin is a cell before any row record."},
        BadFile{
            "UnknownErrorCode",
            WorkbookBuilder().worksheetPart("S", sheetData(rowHeader(0) + test::error(0, 0x99))),
            "record 0x0003 at offset 22 of part xl/worksheets/sheet1.bin holds error code 153, which is no "
            "error value."},
        BadFile{"WorkbookPartMissing", WorkbookBuilder().worksheet("S", "").remove("xl/workbook.bin"),
                "its workbook part xl/workbook.bin is missing."},
        BadFile{"NoWorkbookPartNamed",
                WorkbookBuilder()
                    .worksheet("S", "")
                    .remove("xl/workbook.bin")
                    .remove("_rels/.rels")
                    .remove("[Content_Types].xml"),
                "it has no workbook part."},
        BadFile{"SheetPartMissing", WorkbookBuilder().worksheet("S", "").remove(kSheet),
                "part xl/worksheets/sheet1.bin of sheet \"S\" is missing."},
        BadFile{
            "SheetRelationshipMissing",
            WorkbookBuilder().worksheet("S", "").replace(
                "xl/_rels/workbook.bin.rels",
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>"),
            "sheet \"S\" refers to relationship rId1, which its workbook part lacks."},
        BadFile{"WorkbookPartNotBinary",
                WorkbookBuilder().worksheet("S", "").replace("xl/workbook.bin", "<workbook/>"),
                "its workbook part xl/workbook.bin does not begin with a workbook record."},
        BadFile{"NoSheets", WorkbookBuilder(), "it has no sheets."},
        BadFile{"StylesCutShort",
                WorkbookBuilder().worksheet("S", "").styles({}, {0}).replace(
                    "xl/styles.bin", record(617) + record(47, Bytes().u16(0).str())),
                "record 0x002f at offset 3 of part xl/styles.bin is too short for its fields (2 bytes)."},
        BadFile{
            "SharedStringCutShort",
            WorkbookBuilder().worksheet("S", "").sharedStrings({"x"}).replace(
                "xl/sharedStrings.bin", record(19, Bytes().u8(0).u32(3).u16('a').str())),
            "record 0x0013 at offset 0 of part xl/sharedStrings.bin holds a string of 3 characters, longer "
            "than the 2 bytes left in it."}),
    [](const auto& info) { return std::string(info.param.name); });

class BadContainerTest : public ::testing::Test {
protected:
    std::string failure(const std::string& path)
    {
        try {
            (void)openXlsbWorkbook(path, m_renderer);
        } catch (const excel::ServerError& error) {
            return error.what();
        }
        return "no error";
    }
    std::string writeFile(const std::string& bytes) { return m_dir.write("file.xlsb", bytes); }

    test::TempDir m_dir;
    test::TestRenderer m_renderer;
};

TEST_F(BadContainerTest, FilesThatAreNoZipPackage)
{
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"", "the file is empty."},
        {"just some text, not a zip",
         "it is not a zip package (damaged, truncated or another kind of file)."},
        {std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + std::string(504, '\0'),
         "it is a compound (OLE2) file, such as a legacy .xls or an encrypted workbook, not a zip package."},
    };
    for (const auto& c : cases) {
        const std::string path = writeFile(c.bytes);
        EXPECT_EQ(failure(path), "\"" + path + "\" is not a workbook this program can read: " + c.reason);
        EXPECT_FALSE(isXlsbPackage(path));
    }
    const std::string missing = m_dir.file("missing.xlsb");
    EXPECT_EQ(failure(missing), "Cannot open \"" + missing + "\": the file does not exist.");
}

TEST_F(BadContainerTest, APartThatInflatesAThousandfoldIsRead)
{
    // A long repeated shared string deflates about a thousandfold, as real workbooks' parts can.
    const std::string path = m_dir.file("repetitive.xlsb");
    const std::string text(20u << 20, 'x');
    WorkbookBuilder().sharedStrings({text}).worksheet("S", rowHeader(0) + test::shared(0, 0)).write(path);
    EXPECT_EQ(openXlsbWorkbook(path, m_renderer)->Worksheets().at(0)->cellText(1, 1), text);
}

TEST_F(BadContainerTest, EveryTruncationOfASheetGivesCellsOrAClearError)
{
    // Cut a sheet with every kind of cell at every byte: each cut either reads (a cut between
    // records) or names the fault; none may crash or hang.
    const std::string whole = record(129) +
                              sheetData(rowHeader(0) + test::rk(0, 6) + test::real(1, 2.5) +
                                        test::text(2, "text") + test::shared(3, 0) + test::boolean(4, true) +
                                        test::error(5, 7) + test::formulaString(6, "f") + test::blank(7, 1) +
                                        record(17, Bytes().u32(0).wide("short").str())) +
                              record(130);
    size_t readable = 0;
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::string path = m_dir.file("cut.xlsb");
        WorkbookBuilder()
            .sharedStrings({"s"})
            .styles({}, {0, 14})
            .worksheetPart("S", whole.substr(0, cut))
            .write(path);
        try {
            auto book = openXlsbWorkbook(path, m_renderer);
            (void)book->Worksheets().at(0)->UsedRange();
            ++readable;
        } catch (const excel::ServerError& error) {
            EXPECT_THAT(error.what(), HasSubstr("part xl/worksheets/sheet1.bin")) << "cut at " << cut;
        }
    }
    EXPECT_EQ(readable, 15u); // the 15 cuts between records, the empty part included
}

} // namespace
} // namespace sw::xlsb

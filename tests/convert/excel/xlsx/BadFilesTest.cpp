// Files that are no readable workbook end in a ServerError the user can act on.
#include "TestPackage.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/common/ZipPackage.h"
#include "convert/excel/xlsx/XlsxReader.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sw::xlsx {
namespace {

using test::WorkbookBuilder;

// Each test writes its files into m_dir and compares the full error text, so any change to a
// reader message has to be matched here.
class BadFilesTest : public ::testing::Test {
protected:
    // The message of the ServerError that opening and reading every worksheet raises.
    std::string failure(const std::string& path)
    {
        // The worksheets are read inside the try as well, because some errors only surface when a
        // sheet's cells are parsed. Any exception other than ServerError escapes and fails the
        // test.
        try {
            auto book = openXlsxWorkbook(path, m_renderer);
            for (excel::Worksheet* sheet : book->Worksheets())
                (void)sheet->UsedRange();
        } catch (const excel::ServerError& error) {
            return error.what();
        }
        // Returning a fixed string instead of throwing lets EXPECT_EQ print the expected message
        // next to this one.
        return "(no error)";
    }

    std::string writeBook(const std::string& name, const WorkbookBuilder& builder)
    {
        const std::string path = m_dir.file(name);
        builder.write(path);
        return path;
    }

    std::string notReadable(const std::string& path, const std::string& reason)
    {
        // Every not-readable message has this shape: the quoted path, a reason and a closing full
        // stop.
        return "\"" + path + "\" is not a workbook this program can read: " + reason + ".";
    }

    test::TempDir m_dir;
    test::TestRenderer m_renderer;
};

TEST_F(BadFilesTest, FilesThatAreNoZipPackage)
{
    const std::string empty = m_dir.write("empty.xlsx", "");
    EXPECT_EQ(failure(empty), notReadable(empty, "the file is empty"));

    const std::string text = m_dir.write("notes.xlsx", "Dear diary,\nthis is not a workbook.\n");
    EXPECT_EQ(failure(text),
              notReadable(text, "it is not a zip package (damaged, truncated or another kind of file)"));

    std::ifstream whole(
        writeBook("whole.xlsx", WorkbookBuilder().worksheet("S", "<row><c><v>1</v></c></row>")),
        std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // Keeping only the first half drops the zip's central directory, which sits at the end of the
    // file.
    const std::string truncated = m_dir.write("truncated.xlsx", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(failure(truncated),
              notReadable(truncated, "it is not a zip package (damaged, truncated or another kind of file)"));

    const std::string missing = m_dir.file("missing.xlsx");
    // A missing file gets a message of its own, without the not-readable wrapper.
    EXPECT_EQ(failure(missing), "Cannot open \"" + missing + "\": the file does not exist.");
}

TEST_F(BadFilesTest, EncryptedAndLegacyCompoundFiles)
{
    const std::string magic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    std::string streamName;
    // Interleaving zero bytes writes the name as UTF-16LE.
    for (const char c : std::string("EncryptionInfo"))
        streamName += std::string(1, c) + '\0';
    // The directory entry straddles the reader's 64 KiB pieces.
    const std::string encrypted = m_dir.write("secret.xlsx", magic + std::string(65536 - 8 - 7, '\0') +
                                                                 streamName + std::string(4096, '\0'));
    // The 8 leading bytes plus 65521 zeros put the 28-byte name at offset 65529. Its first 7 bytes
    // fall before the 65536 boundary and the other 21 after it.
    EXPECT_EQ(failure(encrypted),
              "\"" + encrypted + "\" is password-protected: save it without a password and try again.");

    // The same leading bytes without the EncryptionInfo name must be reported as a legacy file
    // instead.
    const std::string legacy = m_dir.write("old.xlsx", magic + std::string(4096, '\0'));
    EXPECT_EQ(failure(legacy),
              notReadable(legacy, "it is a legacy binary (OLE2) file, not an Office Open XML package"));
}

TEST_F(BadFilesTest, MissingOrBrokenParts)
{
    const std::string noWorkbook = m_dir.file("noworkbook.xlsx");
    // Only content types are present here, while the next case erases just the workbook part and
    // expects that part to be named as missing.
    test::writeZip(noWorkbook, {{"[Content_Types].xml", "<Types/>"}});
    EXPECT_EQ(failure(noWorkbook), notReadable(noWorkbook, "it has no workbook part"));

    test::Parts parts = WorkbookBuilder().worksheet("S", "").parts();
    std::erase_if(parts, [](const auto& part) { return part.first == "xl/workbook.xml"; });
    const std::string lostWorkbook = m_dir.file("lostworkbook.xlsx");
    test::writeZip(lostWorkbook, parts);
    EXPECT_EQ(failure(lostWorkbook),
              notReadable(lostWorkbook, "its workbook part xl/workbook.xml is missing"));

    parts = WorkbookBuilder().worksheet("S", "").parts();
    std::erase_if(parts, [](const auto& part) { return part.first == "xl/worksheets/sheet1.xml"; });
    const std::string lostSheet = m_dir.file("lostsheet.xlsx");
    test::writeZip(lostSheet, parts);
    EXPECT_EQ(failure(lostSheet),
              notReadable(lostSheet, "part xl/worksheets/sheet1.xml of sheet \"S\" is missing"));

    const std::string noSheets = writeBook("nosheets.xlsx", WorkbookBuilder());
    EXPECT_EQ(failure(noSheets), notReadable(noSheets, "it has no sheets"));
}

TEST_F(BadFilesTest, MalformedSheetContentNamesPartAndCell)
{
    // Notes on the cases: 2023 is no leap year, so 2023-02-29 is no date. A1048577 is one row past
    // 1048576. XFD is the last column, so the cell after it has no column left.
    const struct {
        const char* rows;
        const char* reason;
    } cases[] = {
        {"<row><c><v>1</v></row>",
         "part xl/worksheets/sheet1.xml is not well-formed XML (line 1: mismatched tag)"},
        {R"(<row r="3"><c r="B3" t="s"><v>5</v></c></row>)",
         "cell B3 in part xl/worksheets/sheet1.xml refers to shared string \"5\", which the workbook does "
         "not have"},
        {R"(<row r="2"><c r="C2"><v>12abc</v></c></row>)",
         "cell C2 in part xl/worksheets/sheet1.xml holds \"12abc\" where a number belongs"},
        {R"(<row r="2"><c r="C2" t="b"><v>yes</v></c></row>)",
         "cell C2 in part xl/worksheets/sheet1.xml holds \"yes\" where a boolean belongs"},
        {R"(<row r="2"><c r="C2" t="d"><v>2023-02-29</v></c></row>)",
         "cell C2 in part xl/worksheets/sheet1.xml holds \"2023-02-29\" where an ISO 8601 date belongs"},
        {R"(<row r="2"><c r="C2" t="x"><v>1</v></c></row>)",
         "cell C2 in part xl/worksheets/sheet1.xml has the unknown type \"x\""},
        {R"(<row r="0"><c><v>1</v></c></row>)", "part xl/worksheets/sheet1.xml has a row numbered \"0\""},
        {R"(<row r="1"><c r="A1048577"><v>1</v></c></row>)",
         "part xl/worksheets/sheet1.xml has a cell at \"A1048577\", which is no cell reference"},
        {R"(<row r="1"><c r="XFD1"><v>1</v></c><c><v>2</v></c></row>)",
         "part xl/worksheets/sheet1.xml has cells beyond the last column of row 1"},
    };
    // Every case overwrites bad.xlsx, and the streamed rows text identifies a failing case. With
    // one shared string only index 0 exists, so index 5 is out of range.
    for (const auto& c : cases) {
        const std::string path = writeBook(
            "bad.xlsx", WorkbookBuilder().sharedStrings("<si><t>only</t></si>").worksheet("S", c.rows));
        EXPECT_EQ(failure(path), notReadable(path, c.reason)) << c.rows;
    }
}

TEST_F(BadFilesTest, DoctypeIsRefused)
{
    // The DOCTYPE declares nested entities that the cell uses; the test expects the DOCTYPE itself
    // to be refused.
    const std::string laughs =
        R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;">]>)";
    const std::string path = writeBook(
        "doctype.xlsx",
        WorkbookBuilder().worksheetXml("S", laughs + "<worksheet xmlns=\"" + test::kMainNs +
                                                "\"><sheetData><row><c t=\"inlineStr\"><is><t>&lol2;</t>"
                                                "</is></c></row></sheetData></worksheet>"));
    EXPECT_EQ(
        failure(path),
        notReadable(path, "part xl/worksheets/sheet1.xml contains a DOCTYPE, which workbooks never use"));
}

TEST_F(BadFilesTest, ZipBombsStopAtTheInflateBudgetWhileRepetitivePartsOpen)
{
    // 64 MiB of blanks inside the sheet data deflate about a thousandfold. Honest parts do
    // that too (long repeated strings), so the workbook opens with the default budget.
    const std::string filler(64u << 20, ' ');
    // Even at this high ratio the default budget lets the part open, and cell (1, 1) still reads
    // 1.
    const std::string bomb =
        writeBook("bomb.xlsx", WorkbookBuilder().worksheet("S", "<row><c><v>1</v></c></row>" + filler));
    EXPECT_EQ(openXlsxWorkbook(bomb, m_renderer)->Worksheets().at(0)->cellText(1, 1), "1");

    // Past the budget the part is refused, whether its headers declare its size or lie about
    // it: the bytes that actually come out are counted.
    const std::string part = "xl/worksheets/sheet1.xml";
    const auto readWithBudget = [&](const std::string& path) -> std::string {
        // A package of its own with a 32 MiB budget, half the 64 MiB of blanks in the part, and
        // part names matched in any case.
        const excel::common::ZipPackage package(path, {32u << 20}, excel::common::PartNames::AnyCase);
        try {
            excel::common::ZipPackage::Reader reader(package, part);
            std::vector<char> buffer(1 << 16);
            // Reading to the end in 64 KiB pieces makes the package inflate the whole part, so the
            // budget is reached by the bytes it produces.
            while (reader.read(buffer.data(), buffer.size()) > 0) {
            }
        } catch (const excel::common::FileError& error) {
            return error.what();
        }
        return "(no error)";
    };
    const std::string reason =
        "part " + part +
        " inflates to more than 32 MiB, more than this computer's memory holds (a zip bomb "
        "or a damaged file)";
    EXPECT_EQ(readWithBudget(bomb), reason);

    std::ifstream in(bomb, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Zip local headers keep the uncompressed size at offset 22 and the name at 30; central
    // directory entries keep them at 24 and 46. The while loop skips the headers of other parts
    // until the name matches.
    for (const auto& [signature, sizeAt] :
         {std::pair{std::string("PK\x03\x04"), 22}, {std::string("PK\x01\x02"), 24}}) {
        size_t header = bytes.find(signature);
        while (header != std::string::npos &&
               bytes.compare(header + (sizeAt == 22 ? 30 : 46), part.size(), part) != 0)
            header = bytes.find(signature, header + 1);
        ASSERT_NE(header, std::string::npos);
        // Both headers now claim 4096 bytes, yet the expected reason stays the same.
        bytes.replace(header + sizeAt, 4, std::string("\x00\x10\x00\x00", 4)); // 4096 bytes
    }
    EXPECT_EQ(readWithBudget(m_dir.write("liar.xlsx", bytes)), reason);
}

TEST_F(BadFilesTest, ALargeHonestSheetOpens)
{
    // About 20 MiB of ordinary cells: past the size where the ratio is checked.
    std::string rows;
    // 50000 rows of 12 cells in columns A to L, each value derived from its row and column: row 1,
    // column A gives 7919 % 1000003 = 7919, written as 7919.0.
    for (int r = 1; r <= 50000; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < 12; ++c)
            rows += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + std::to_string(r) + "\"><v>" +
                    std::to_string((r * 7919 + c * 104729) % 1000003) + "." + std::to_string(c) + "</v></c>";
        rows += "</row>";
    }
    ASSERT_GT(rows.size(), 16u << 20);
    const std::string large = writeBook("large.xlsx", WorkbookBuilder().worksheet("S", rows));
    auto book = openXlsxWorkbook(large, m_renderer);
    excel::Worksheet& sheet = *book->Worksheets().at(0);
    // UsedRange spans from A1 to the last cell written.
    EXPECT_EQ(sheet.UsedRange().address(), "A1:L50000");
    // Row 50000, column 12 is L50000, written with c = 11: (395950000 + 1152019) % 1000003 =
    // 100828, so the text is 100828.11. The sum stays below 2^31, so int does not overflow.
    EXPECT_EQ(sheet.cellText(50000, 12), std::to_string((50000 * 7919 + 11 * 104729) % 1000003) + ".11");
}

} // namespace
} // namespace sw::xlsx

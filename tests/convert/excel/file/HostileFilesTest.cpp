// Hostile workbooks: each gives a clear error or its valid part, and the other workbooks of the
// run are still converted.
#include "cli/CliConverter.h"
#include "convert/excel/ServerError.h"
#include "convert/excel/file/FileOpener.h"
#include "convert/excel/numfmt/Renderer.h"
#include "tests/support/ZipWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace sw::excel::file {
namespace {
namespace fs = std::filesystem;
using testing::HasSubstr;

using Parts = test::ZipEntries;
using test::writeZip;

// The SpreadsheetML main namespace, the default on the workbook, worksheet, styleSheet and sst
// roots built below.
const std::string kMain = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
// The relationships namespace, bound to the r: prefix that each sheet element uses for its r:id.
const std::string kRel = R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// An .xlsx package of the given worksheets (sheet XML given whole), with optional styles and
// shared strings.
Parts workbook(const std::vector<std::string>& sheets, const std::string& styles = "",
               const std::string& sharedStrings = "", const std::string& workbookHead = "")
{
    // The content types cover rels and xml parts by extension and override only the workbook
    // part's type.
    std::string types =
        R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>)";
    // workbookHead sits between the XML declaration and the root element, so a case can put a
    // DOCTYPE into the workbook part.
    std::string book =
        R"(<?xml version="1.0"?>)" + workbookHead + "<workbook " + kMain + " " + kRel + "><sheets>";
    std::string rels =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    Parts parts;
    // Sheet i+1 is named S followed by i+1 and tied through the rId of the same number to
    // worksheets/sheet(i+1).xml; with 3000 sheets the last is S3000.
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        book += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        parts.emplace_back("xl/worksheets/sheet" + n + ".xml", sheets[i]);
    }
    book += "</sheets></workbook>";
    // Styles and shared strings get a relationship and a part only when given, so an empty string
    // leaves them out of the package.
    if (!styles.empty()) {
        rels +=
            R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
        parts.emplace_back("xl/styles.xml", "<styleSheet " + kMain + ">" + styles + "</styleSheet>");
    }
    if (!sharedStrings.empty()) {
        rels +=
            R"(<Relationship Id="rIdT" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
        parts.emplace_back("xl/sharedStrings.xml", "<sst " + kMain + ">" + sharedStrings + "</sst>");
    }
    rels += "</Relationships>";
    // The four package and workbook parts go ahead of the sheets, styles and shared strings in the
    // list.
    parts.insert(
        parts.begin(),
        {{"[Content_Types].xml", types},
         {"_rels/.rels",
          R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
         {"xl/workbook.xml", book},
         {"xl/_rels/workbook.xml.rels", rels}});
    return parts;
}

// before goes inside the worksheet ahead of sheetData, where cases put a dimension element or the
// deeply nested elements.
std::string sheet(const std::string& rows, const std::string& before = "")
{
    return "<worksheet " + kMain + ">" + before + "<sheetData>" + rows + "</sheetData></worksheet>";
}

// Excel 2.x-4.0 record streams, built by hand: a record is its type, a 16-bit length and its
// body; the files are found by content, whatever they are called.
std::string le16(uint16_t value)
{
    return {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
}

std::string le32(uint32_t value)
{
    // Low half first, so le32(0x7FFFFFFF) gives the bytes FF FF FF 7F.
    return le16(static_cast<uint16_t>(value & 0xffff)) + le16(static_cast<uint16_t>(value >> 16));
}

std::string biffRecord(uint16_t type, const std::string& body, int length = -1)
{
    // A non-negative length replaces the body's size in the header, which lets a record claim more
    // bytes than follow it.
    return le16(type) + le16(static_cast<uint16_t>(length < 0 ? body.size() : static_cast<size_t>(length))) +
           body;
}

// NUMBER (0x0203, BIFF3/4): row, column, XF, an IEEE double.
std::string biffNumber(uint16_t row, uint16_t column, double value)
{
    // The double's eight bytes are copied as the host stores them. The record is 18 bytes, 4 of
    // header and 14 of body: in Biff3StreamCutInARecord the BOF takes 10, so the second NUMBER
    // starts at 10 + 18 = 28, and substr(0, 9) keeps its header and 5 body bytes, the 5 the
    // expected error names.
    std::string bits(8, '\0');
    std::memcpy(bits.data(), &value, 8);
    return biffRecord(0x0203, le16(row) + le16(column) + le16(0) + bits);
}

std::string biffBof(uint16_t id, uint16_t type)
{
    // A 10-byte record: the header, then a zero, the sheet type and another zero;
    // Biff4RecordLengthPastTheEnd puts its 65535-byte claim right after it, at offset 10.
    return biffRecord(id, le16(0) + le16(type) + le16(0));
}

// An Excel 4.0 workbook of two worksheets S1 and S2 whose sheet headers claim far more bytes
// than the file holds, with a sheets-offset record past the end too.
std::string biff4WorkbookWithLyingCounts()
{
    const std::string eof = biffRecord(0x000A, "");
    // Both claimed counts are 0x7FFFFFFF, far past the file's end; the case expects S2's row in
    // the output all the same.
    std::string book = biffBof(0x0409, 0x0100) + biffRecord(0x008E, le32(0x7FFFFFFF));
    const std::string label = biffRecord(0x0204, le16(0) + le16(1) + le16(0) + le16(1) + "x");
    // Each sheet is a header naming it, then its own BOF, 1.5 in A1, the text x in B1 and EOF; the
    // eof after the loop closes the workbook.
    for (const std::string name : {"S1", "S2"})
        book += biffRecord(0x008F, le32(0x7FFFFFFF) + static_cast<char>(name.size()) + name) +
                biffBof(0x0409, 0x0010) + biffNumber(0, 0, 1.5) + label + eof;
    return book + eof;
}

struct HostileCase {
    std::string name;
    std::function<void(const fs::path&)> write;
    std::string expectedError;       // a part of the error line; empty: the workbook converts
    std::string expectedLine;        // with no error: a line the output holds
    std::string extension = ".xlsx"; // the hostile file's; a text file is read by its extension
    // Lets gtest print a failing case by its name rather than its bytes.
    friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

fs::path tempFolder()
{
    // One folder per process, shared by every test in this file; the first two tests remove it
    // when done and the next call creates it again.
    const fs::path dir = fs::temp_directory_path() / ("sw-hostile-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

std::vector<HostileCase> cases()
{
    // Both helpers return writers that hold their content by value, so the cases keep working
    // after cases() has returned.
    auto zipOf = [](Parts parts) { return [parts](const fs::path& path) { writeZip(path, parts); }; };
    // Utf16OddByteCount has 19 bytes, 2 of mark, 16 for "a,b" CR LF "c,d" and a stray e, which
    // becomes U+FFFD after d; 0xD83D with nothing after it ends the lone-surrogate case; the
    // UTF-32 unit 0x110000 lies one past U+10FFFF. UnterminatedQuote runs its open field to the
    // end of the file, taking the line break, as LF, and "d,e" into it.
    auto bytes = [](std::string content) {
        return [content](const fs::path& path) { std::ofstream(path, std::ios::binary) << content; };
    };
    // 100,000 unclosed x elements, placed before sheetData.
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<x>";
    // 3000 copies of one sheet; the case expects the row of S3000, the last of them.
    std::vector<std::string> thousands(
        3000, sheet(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>)"));
    // An empty expectedError means the workbook must convert: StyleIndexOutOfRange,
    // DimensionClaimsTheWholeSheet and AbsurdFormatCode must still give their values.
    // TwoCellsFarApart spans 16,384 columns by 1,048,576 rows, 17,179,869,184 cells, and must fail
    // with that count.
    return {
        {"NotAZip", bytes(std::string("PK\x03\x04", 4) + std::string(200, '\x7f')),
         "is not a workbook this program can read", ""},
        {"ZeroBytes", bytes(""), "the file is empty", ""},
        {"EntityExpansionBomb",
         zipOf(workbook(
             {sheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&lol9;</t></is></c></row>)")}, "", "",
             R"(<!DOCTYPE workbook [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">)"
             R"(<!ENTITY lol9 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>)")),
         "is not a workbook this program can read", ""},
        {"ExternalEntity",
         zipOf(workbook(
             {R"(<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY x SYSTEM "file:///etc/passwd">]>)" +
              sheet(
                  R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&x;</t></is></c><c r="B1"><v>1</v></c></row>)")})),
         "is not a workbook this program can read", ""},
        {"CellBeyondXFD1048576", zipOf(workbook({sheet(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")})),
         "is not a workbook this program can read", ""},
        {"NegativeRow", zipOf(workbook({sheet(R"(<row r="-1"><c r="A1"><v>1</v></c></row>)")})),
         "is not a workbook this program can read", ""},
        {"SharedStringOutOfRange",
         zipOf(workbook({sheet(R"(<row r="1"><c r="A1" t="s"><v>7</v></c><c r="B1"><v>1</v></c></row>)")}, "",
                        "<si><t>only</t></si>")),
         "is not a workbook this program can read", ""},
        {"StyleIndexOutOfRange",
         zipOf(workbook({sheet(R"(<row r="1"><c r="A1" s="999"><v>0.5</v></c><c r="B1"><v>2</v></c></row>)")},
                        R"(<cellXfs count="1"><xf numFmtId="0"/></cellXfs>)")),
         "", "INSERT INTO 'Table1_S1' VALUES ('0.5','2');"},
        {"DimensionClaimsTheWholeSheet",
         zipOf(workbook({sheet(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>)",
                               R"(<dimension ref="A1:XFD1048576"/>)")})),
         "", "INSERT INTO 'Table1_S1' VALUES ('1','2');"},
        {"TwoCellsFarApart",
         zipOf(workbook({sheet(
             R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="1048576"><c r="XFD1048576"><v>2</v></c></row>)")})),
         "the area A1:XFD1048576 holds 17,179,869,184 cells", ""},
        {"ThousandsOfSheets", zipOf(workbook(thousands)), "", "INSERT INTO 'Table1_S3000' VALUES ('1','2');"},
        {"DeeplyNestedXml", zipOf(workbook({sheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)", nested)})),
         "is not a workbook this program can read", ""},
        {"AbsurdFormatCode",
         zipOf(workbook(
             {sheet(R"(<row r="1"><c r="A1" s="1"><v>3.5</v></c><c r="B1"><v>2</v></c></row>)")},
             "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" + std::string(20000, '0') +
                 std::string(5000, '[') +
                 "\"/></numFmts><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs>")),
         "", "INSERT INTO 'Table1_S1' VALUES ('3.5','2');"},
        // Text files: the valid part is read; what cannot be decoded is U+FFFD.
        {"Utf16OddByteCount",
         bytes(std::string("\xFF\xFE"
                           "a\0,\0b\0\r\0\n\0"
                           "c\0,\0d\0"
                           "e",
                           19)),
         "", "INSERT INTO 'Table1_Utf16OddByteCount' VALUES ('c','d\xEF\xBF\xBD');", ".csv"},
        {"Utf16LoneHighSurrogateAtTheEnd",
         bytes(std::string("\xFF\xFE"
                           "a\0,\0b\0\r\0\n\0"
                           "c\0,\0\x3D\xD8",
                           18)),
         "", "INSERT INTO 'Table1_Utf16LoneHighSurrogateAtTheEnd' VALUES ('c','\xEF\xBF\xBD');", ".csv"},
        {"Utf32PastTheLastCodePoint",
         bytes(std::string("\xFF\xFE\0\0"
                           "a\0\0\0"
                           ",\0\0\0"
                           "\0\0\x11\0",
                           16)),
         "", "INSERT INTO 'Table1_Utf32PastTheLastCodePoint' VALUES ('a','\xEF\xBF\xBD');", ".csv"},
        {"UnterminatedQuote", bytes("x,y\r\na,\"b \"\"c\"\"\r\nd,e"), "",
         "INSERT INTO 'Table1_UnterminatedQuote' VALUES ('a','b \"c\"\nd,e');", ".csv"},
        {"Biff3StreamCutInARecord",
         bytes(biffBof(0x0209, 0x0010) + biffNumber(0, 0, 1) + biffNumber(1, 0, 2).substr(0, 9)),
         "record 0x0203 at offset 28 claims 14 bytes, but the workbook stream ends after 5", ""},
        {"Biff4RecordLengthPastTheEnd",
         bytes(biffBof(0x0409, 0x0010) + biffRecord(0x0203, std::string(14, '\0'), 0xFFFF)),
         "record 0x0203 at offset 10 claims 65535 bytes, but the workbook stream ends after 14", ""},
        {"Biff4WorkbookCountsPastTheEnd", bytes(biff4WorkbookWithLyingCounts()), "",
         "INSERT INTO 'Table1_S2' VALUES ('1.5','x');"},
    };
}

class HostileFilesTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFilesTest, ClearErrorOrTheValidPartAndTheRunGoesOn)
{
    const HostileCase& c = GetParam();
    // Every parameter uses the same folder, removed at the end of each run of this test.
    const fs::path dir = tempFolder();
    // The case's extension decides how a text case is read; the other cases use .xlsx.
    const fs::path hostile = dir / (c.name + c.extension);
    c.write(hostile);
    // The good workbook is listed after the hostile one, so the run must go on past the hostile
    // file to produce the final line checked below.
    const fs::path good = dir / "good.xlsx";
    writeZip(
        good,
        workbook({sheet(
            R"(<row r="1"><c r="A1" t="inlineStr"><is><t>fine</t></is></c><c r="B1"><v>1</v></c></row>)")}));

    cli::CliOptions options;
    // Only INSERT statements are written, so the expected lines are INSERT statements.
    options.conversion.statements.mode = convert::CommandMode::InsertOnly;
    options.workbooks = {hostile.string(), good.string()};
    const numfmt::Renderer renderer;
    FileOpener opener(renderer, standardReaders());
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::convertWorkbooks(options, opener, out, err, false);
    if (c.expectedError.empty()) {
        // On a failure, the error stream is shown.
        EXPECT_EQ(status, cli::kExitOk) << err.str();
        // Output lines end in CR LF.
        EXPECT_THAT(out.str(), HasSubstr(c.expectedLine + "\r\n"));
    } else {
        EXPECT_EQ(status, cli::kExitFailure);
        // An error line names the program and then the hostile path.
        EXPECT_THAT(err.str(), HasSubstr("sheetwright-cli: " + hostile.string() + ": "));
        EXPECT_THAT(err.str(), HasSubstr(c.expectedError));
    }
    // Holds in both branches: the good workbook's statement ends the output.
    EXPECT_THAT(out.str(), testing::EndsWith("INSERT INTO 'Table1_S1' VALUES ('fine','1');\r\n"));
    fs::remove_all(dir);
}

// Each test is named after its case, so case names must be valid test names: letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, HostileFilesTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// Every hostile file in one batch, read several at once: the same lines and messages, in the
// same order, as one at a time.
TEST(HostileBatchTest, ReadingSeveralAtOnceChangesNothing)
{
    const fs::path dir = tempFolder();
    cli::CliOptions options;
    // All cases go into one run, with no good workbook.
    for (const HostileCase& c : cases()) {
        const fs::path hostile = dir / (c.name + c.extension);
        c.write(hostile);
        options.workbooks.push_back(hostile.string());
    }
    std::string first;
    // The run is made with one job and then three; the second must match the first in both
    // streams, joined by a marker line.
    for (const unsigned jobs : {1u, 3u}) {
        options.jobs = jobs;
        std::ostringstream out;
        std::ostringstream err;
        (void)cli::convertWorkbooks(options, standardOpener, out, err, false);
        if (jobs == 1)
            first = out.str() + "--\n" + err.str();
        else
            EXPECT_EQ(out.str() + "--\n" + err.str(), first);
    }
    // At least one case must have reported an error.
    EXPECT_THAT(first, HasSubstr("sheetwright-cli: "));
    fs::remove_all(dir);
}

TEST(TruncatedFilesTest, EveryCutOfASampleGivesAnErrorOrAWorkbook)
{
    for (const char* name : {"Orders.xlsx", "Customers.xls", "Customers.ods"}) {
        // The samples lie two folders above the test data folder.
        const fs::path source = fs::path(SW_TEST_DATA) / ".." / ".." / "samples" / name;
        std::ifstream in(source, std::ios::binary);
        const std::string whole{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(whole.empty()) << source;
        const fs::path cut = tempFolder() / (std::string("cut-") + name);
        const numfmt::Renderer renderer;
        FileOpener opener(renderer, standardReaders());
        // Cuts start at 0, so the empty file is tried, and step by 61 bytes; the whole file is
        // never written, since size stays below its length.
        for (size_t size = 0; size < whole.size(); size += 61) {
            // Truncated and rewritten for each cut; the temporary stream is closed before the
            // opener reads it.
            std::ofstream(cut, std::ios::binary | std::ios::trunc)
                .write(whole.data(), static_cast<std::streamsize>(size));
            try {
                auto book = opener.open(cut.string());
                // Opening alone is not enough: every sheet's used range is asked for too.
                for (Worksheet* sheet : book->Worksheets())
                    (void)sheet->UsedRange();
            } catch (const ServerError& e) {
                // A cut that fails must fail with a ServerError naming the cut file's path; any
                // other exception ends the test as a failure.
                EXPECT_THAT(e.what(), HasSubstr(cut.string())) << name << " cut at " << size;
            }
        }
        fs::remove(cut);
    }
}

} // namespace
} // namespace sw::excel::file

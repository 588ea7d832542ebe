// Files that are no readable spreadsheet end in a ServerError the user can act on, never in
// a crash, a hang or unbounded memory.
#include "OdsTestPackage.h"

#include "convert/excel/ServerError.h"
#include "convert/excel/ods/OdsReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace sw::ods {
namespace {

class BadFilesTest : public ::testing::Test {
protected:
    std::string failure(const std::string& path)
    {
        try {
            auto book = openOdsWorkbook(path, m_renderer);
            for (excel::Worksheet* sheet : book->Worksheets())
                (void)sheet->UsedRange();
        } catch (const excel::ServerError& error) {
            return error.what();
        }
        return "(no error)";
    }

    std::string writeParts(const std::string& name, const test::Parts& parts)
    {
        const std::string path = m_dir.file(name);
        test::writeZip(path, parts);
        return path;
    }

    std::string writeTables(const std::string& name, const std::string& tables)
    {
        return writeParts(name, test::spreadsheetParts(tables));
    }

    static std::string notReadable(const std::string& path, const std::string& reason)
    {
        return "\"" + path + "\" is not a workbook this program can read: " + reason + ".";
    }

    test::TempDir m_dir;
    test::TestRenderer m_renderer;
};

TEST_F(BadFilesTest, FilesThatAreNoSpreadsheetPackage)
{
    const std::string empty = m_dir.write("empty.ods", "");
    EXPECT_EQ(failure(empty), notReadable(empty, "the file is empty"));

    const std::string text = m_dir.write("notes.ods", "Dear diary,\nthis is not a workbook.\n");
    EXPECT_EQ(failure(text),
              notReadable(text, "it is not a zip package (damaged, truncated or another kind of file)"));

    const std::string missing = m_dir.file("missing.ods");
    EXPECT_EQ(failure(missing), "Cannot open \"" + missing + "\": the file does not exist.");

    const std::string noContent =
        writeParts("nocontent.ods", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}});
    EXPECT_EQ(failure(noContent),
              notReadable(noContent, "it has no content.xml part, so it is no OpenDocument spreadsheet"));
    // OpenDocument part names are case-sensitive: "Content.xml" is not the content part.
    const std::string wrongCase = writeParts(
        "wrongcase.ods", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                          {"Content.xml", test::spreadsheetContent("<table:table table:name=\"S\"/>")}});
    EXPECT_EQ(failure(wrongCase),
              notReadable(wrongCase, "it has no content.xml part, so it is no OpenDocument spreadsheet"));

    const std::string letter = writeParts(
        "letter.ods", {{"content.xml",
                        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:"
                        "office:1.0\"><office:body><office:text/></office:body></office:document-content>"}});
    EXPECT_EQ(failure(letter), notReadable(letter, "it is an OpenDocument file but not a spreadsheet"));

    const std::string noTables = writeTables("notables.ods", "");
    EXPECT_EQ(failure(noTables), notReadable(noTables, "it has no tables"));
}

TEST_F(BadFilesTest, MalformedXml)
{
    const std::string broken =
        writeParts("broken.ods", {{"content.xml", "<office:document-content><unclosed>"}});
    EXPECT_EQ(failure(broken),
              notReadable(broken, "part content.xml is not well-formed XML (line 1: unbound prefix)"));

    const std::string doctype = writeParts(
        "doctype.ods",
        {{"content.xml", "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                         "<x>&b;</x>"}});
    EXPECT_EQ(failure(doctype),
              notReadable(doctype, "part content.xml contains a DOCTYPE, which workbooks never use"));

    // A damaged settings.xml only loses the active table.
    test::Parts parts =
        test::spreadsheetParts("<table:table table:name=\"A\"/><table:table table:name=\"B\"/>");
    parts.emplace_back("settings.xml", "<office:document-settings><broken");
    const std::string settings = writeParts("settings.ods", parts);
    EXPECT_EQ(openOdsWorkbook(settings, m_renderer)->ActiveSheet().name(), "A");
}

TEST_F(BadFilesTest, ValuesThatDoNotFitTheirType)
{
    struct Case {
        std::string cell;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"<table:table-cell/><table:table-cell office:value-type=\"float\" office:value=\"abc\"/>",
         "table \"T\" cell B2 has office:value-type \"float\" but its office:value \"abc\" does not fit it"},
        {"<table:table-cell office:value-type=\"percentage\"/>",
         "table \"T\" cell A2 has office:value-type \"percentage\" but its office:value is missing"},
        {"<table:table-cell office:value-type=\"date\" office:date-value=\"2023-02-30\"/>",
         "table \"T\" cell A2 has office:value-type \"date\" but its office:date-value \"2023-02-30\" does "
         "not fit it"},
        {"<table:table-cell office:value-type=\"time\" office:time-value=\"P1Y\"/>",
         "table \"T\" cell A2 has office:value-type \"time\" but its office:time-value \"P1Y\" does not fit "
         "it"},
        {"<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"yes\"/>",
         "table \"T\" cell A2 has office:value-type \"boolean\" but its office:boolean-value \"yes\" does "
         "not fit it"},
        {"<table:table-cell table:number-columns-repeated=\"x\"/>",
         "table \"T\" has a cell whose table:number-columns-repeated is \"x\", not a positive whole number"},
        {"<table:table-cell table:number-columns-repeated=\"0\"/>",
         "table \"T\" has a cell whose table:number-columns-repeated is \"0\", not a positive whole number"},
        {"<table:table-cell office:value-type=\"string\"><text:p><text:s "
         "text:c=\"-1\"/></text:p></table:table-cell>",
         "table \"T\" cell A2 has a text:s whose text:c is \"-1\", not a positive whole number"},
    };
    for (const Case& c : cases) {
        const std::string path =
            writeTables("values.ods",
                        "<table:table table:name=\"T\"><table:table-row><table:table-cell/></table:table-row>"
                        "<table:table-row>" +
                            c.cell + "</table:table-row></table:table>");
        EXPECT_EQ(failure(path), notReadable(path, c.reason)) << c.cell;
    }
    const std::string rows = writeTables(
        "rows.ods",
        "<table:table table:name=\"T\"><table:table-row table:number-rows-repeated=\"-5\"/></table:table>");
    EXPECT_EQ(failure(rows),
              notReadable(rows, "table \"T\" has a row whose table:number-rows-repeated is \"-5\", "
                                "not a positive whole number"));
}

TEST_F(BadFilesTest, ContentPastTheLastRowOrColumn)
{
    const std::string limits =
        "table \"T\" has content past the last row or column a worksheet holds (row 1048576, column 16384)";
    const std::string cell = "<table:table-cell office:value-type=\"float\" office:value=\"1\"/>";
    const std::string rows = writeTables(
        "rows.ods", "<table:table table:name=\"T\"><table:table-row table:number-rows-repeated=\"1048576\"/>"
                    "<table:table-row>" +
                        cell + "</table:table-row></table:table>");
    EXPECT_EQ(failure(rows), notReadable(rows, limits));

    const std::string columns = writeTables(
        "columns.ods", "<table:table table:name=\"T\"><table:table-row>"
                       "<table:table-cell table:number-columns-repeated=\"99999999999999999999999\"/>" +
                           cell + "</table:table-row></table:table>");
    EXPECT_EQ(failure(columns), notReadable(columns, limits));

    // Empty repeats past the end, however long, are fine.
    const std::string empty = writeTables(
        "empty.ods",
        "<table:table table:name=\"T\"><table:table-row>" + cell +
            "<table:table-cell table:number-columns-repeated=\"999999999999\"/></table:table-row>"
            "<table:table-row table:number-rows-repeated=\"99999999999\"/><table:table-row/></table:table>");
    EXPECT_EQ(failure(empty), "(no error)");
}

TEST_F(BadFilesTest, HostileNumberStylesKeepTheStoredText)
{
    struct Case {
        const char* what;
        std::string styles; // content.xml's automatic styles; cells use cell style "ce"
        std::string shown;  // by the echoing renderer: "VALUE|CODE", or the stored text
    };
    const auto style = [](const std::string& name, const std::string& body) {
        return "<number:number-style style:name=\"" + name + "\">" + body + "</number:number-style>";
    };
    const auto map = [](const std::string& target) {
        return "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"" + target + "\"/>";
    };
    const std::string digit = "<number:number number:decimal-places=\"0\" number:min-integer-digits=\"1\"/>";
    const std::string cell =
        "<style:style style:name=\"ce\" style:family=\"table-cell\" style:data-style-name=\"N\"/>";
    const std::vector<Case> cases = {
        // A map applies its style's own elements, so a loop of maps ends at its first step.
        {"a map to its own style", style("N", digit + map("N")) + cell, "7|0;0"},
        {"maps in a cycle",
         style("N", digit + map("M")) + style("M", "<number:text>m</number:text>" + map("N")) + cell,
         "7|\"m\";0"},
        {"a hundred thousand integer digits",
         style("N", "<number:number number:decimal-places=\"0\" number:min-integer-digits=\"100000\"/>") +
             cell,
         "stored"},
        {"decimal places past any integer",
         style("N", "<number:number number:decimal-places=\"18446744073709551617\"/>") + cell, "stored"},
        {"a thousand maps",
         style(
             "N", digit +
                      [&] {
                          std::string maps;
                          for (int i = 0; i < 1000; ++i)
                              maps += map("N");
                          return maps;
                      }()) +
             cell,
         "stored"},
        {"parent styles in a cycle",
         "<style:style style:name=\"ce\" style:family=\"table-cell\" style:parent-style-name=\"p\"/>"
         "<style:style style:name=\"p\" style:family=\"table-cell\" style:parent-style-name=\"ce\"/>" +
             style("N", digit),
         "stored"},
        {"a cell style that names itself its parent",
         "<style:style style:name=\"ce\" style:family=\"table-cell\" style:parent-style-name=\"ce\"/>",
         "stored"},
    };
    for (const Case& c : cases) {
        const std::string path = writeParts(
            "styles.ods",
            {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
             {"content.xml",
              test::spreadsheetContent(
                  "<table:table table:name=\"T\"><table:table-row><table:table-cell table:style-name=\"ce\" "
                  "office:value-type=\"float\" office:value=\"7\"><text:p>stored</text:p></table:table-cell>"
                  "</table:table-row></table:table>",
                  c.styles)}});
        const auto start = std::chrono::steady_clock::now();
        auto book = openOdsWorkbook(path, m_renderer);
        EXPECT_EQ(book->ActiveSheet().cellText(1, 1), c.shown) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
    }

    // Columns only lend their default styles: a damaged repeat count of one is no error.
    const std::string columns = writeTables(
        "columns.ods",
        "<table:table table:name=\"T\"><table:table-column table:number-columns-repeated=\"0\"/>"
        "<table:table-column table:number-columns-repeated=\"x\"/><table:table-row><table:table-cell "
        "office:value-type=\"float\" office:value=\"7\"><text:p>7</text:p></table:table-cell>"
        "</table:table-row></table:table>");
    EXPECT_EQ(openOdsWorkbook(columns, m_renderer)->ActiveSheet().cellText(1, 1), "7");

    // A damaged styles.xml loses only its styles.
    test::Parts parts =
        test::spreadsheetParts("<table:table table:name=\"T\"><table:table-row><table:table-cell "
                               "table:style-name=\"Common\" office:value-type=\"float\" office:value=\"7\">"
                               "<text:p>stored</text:p></table:table-cell></table:table-row></table:table>");
    parts.emplace_back("styles.xml", test::stylesPart("<number:number-style style:name=\"N\">") + "<broken");
    EXPECT_EQ(openOdsWorkbook(writeParts("damaged.ods", parts), m_renderer)->ActiveSheet().cellText(1, 1),
              "stored");
}

TEST_F(BadFilesTest, BombsCostNothing)
{
    // Deflate shrinks 20 MB of one byte about a thousandfold, as it does a real sheet of long
    // repeated strings: read, since what a part may inflate to is bounded by memory.
    const std::string repetitive = writeParts(
        "repetitive.ods",
        {{"content.xml",
          test::spreadsheetContent("<table:table table:name=\"T\"><table:table-row>"
                                   "<table:table-cell office:value-type=\"string\"><text:p>" +
                                   std::string(20u << 20, 'a') +
                                   "</text:p></table:table-cell></table:table-row></table:table>")}});
    EXPECT_EQ(failure(repetitive), "(no error)");

    // A few bytes of XML per cell asking for a million spaces each.
    std::string cells;
    for (int i = 0; i < 100; ++i)
        cells +=
            "<table:table-cell office:value-type=\"string\"><text:p><text:s text:c=\"1000000\"/></text:p>"
            "</table:table-cell>";
    const std::string spaces = writeTables("spaces.ods", "<table:table table:name=\"T\"><table:table-row>" +
                                                             cells + "</table:table-row></table:table>");
    EXPECT_EQ(
        failure(spaces),
        notReadable(spaces,
                    "table \"T\" cell BP1 asks for more repeated spaces (text:s) than a workbook holds"));
}

TEST_F(BadFilesTest, TruncatedFiles)
{
    // A LibreOffice file cut in half loses its zip directory.
    std::ifstream whole(std::string(SW_TEST_DATA) + "/ods/values-and-formats.ods", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    const std::string half = m_dir.write("half.ods", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(failure(half),
              notReadable(half, "it is not a zip package (damaged, truncated or another kind of file)"));

    // content.xml cut anywhere is malformed XML, reported as such.
    const std::string content = test::spreadsheetContent(
        "<table:table table:name=\"T\"><table:table-row table:number-rows-repeated=\"3\">"
        "<table:table-cell office:value-type=\"float\" office:value=\"1\" "
        "table:number-columns-repeated=\"2\">"
        "<text:p>1<text:s "
        "text:c=\"2\"/></text:p></table:table-cell><table:covered-table-cell/></table:table-row>"
        "</table:table>");
    for (size_t length = 0; length < content.size(); length += 7) {
        const std::string path = writeParts("cut.ods", {{"content.xml", content.substr(0, length)}});
        EXPECT_NE(failure(path).find("part content.xml is not well-formed XML"), std::string::npos) << length;
    }
}

TEST_F(BadFilesTest, PasswordProtected)
{
    test::Parts parts = test::spreadsheetParts("<table:table table:name=\"T\"/>");
    parts[1].second = "\x12\x34 encrypted bytes";
    parts.emplace_back(
        "META-INF/manifest.xml",
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
        "<manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\">"
        "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\" manifest:checksum=\"x\"/>"
        "</manifest:file-entry></manifest:manifest>");
    const std::string path = writeParts("secret.ods", parts);
    EXPECT_EQ(failure(path),
              "\"" + path + "\" is password-protected: save it without a password and try again.");
}

} // namespace
} // namespace sw::ods

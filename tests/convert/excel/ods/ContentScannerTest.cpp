// The content scanner, which takes the usual form of a cell whole, against expat: every form
// of a cell reads alike, and malformed content fails alike, whichever way the bytes are cut.
#include "OdsTestPackage.h"

#include "convert/excel/common/ByteSource.h"
#include "convert/excel/common/ReadErrors.h"
#include "convert/excel/ods/detail/CellFormats.h"
#include "convert/excel/ods/detail/ContentParser.h"
#include "convert/excel/ods/detail/StyleSheet.h"

#include <gtest/gtest.h>

#include <string>

namespace sw::ods::detail {
namespace {

using excel::common::FileError;
using excel::common::MemorySource;

// What a reader made of content.xml: each table's runs of cells with kind, meaning, format,
// number and texts, its merged areas; or the error message.
std::string readAs(const std::string& xml, ContentXml reader, size_t piece)
{
    // The renderer, string pool, formats and style sheet are built fresh for each read. The two
    // readers thus start from the same state, so their string-pool indices and format numbers can
    // be compared as text.
    const test::TestRenderer renderer;
    StringPool texts;
    CellFormats formats(renderer);
    StyleSheet styles(formats.codes());
    try {
        MemorySource source(xml, piece); // at most `piece` bytes a read: tokens straddle reads
        // Only `reader` differs between calls: Expat or the scanner. The source, pieces and every
        // other input are the same.
        const Content content =
            readContentXml(source, "content.xml", texts, renderer, styles, formats, reader);
        // Turns the result into text so that two reads compare with one string equality, and a
        // difference prints readably.
        std::string out;
        for (const Table& table : content.tables) {
            out += "table " + table.name + "\n";
            const auto& used = table.cells.used();
            // used.any guards an empty table. Without any used cells, firstRow and lastRow name no
            // rows to walk.
            for (int32_t row = used.firstRow; used.any && row <= used.lastRow; ++row) {
                // The cursor yields the runs of one row in the order they are stored, each with
                // its first column and count.
                CellRuns::RowCursor cursor = table.cells.row(row);
                int32_t column = 0;
                int32_t count = 0;
                StoredCell cell;
                while (cursor.next(column, count, cell)) {
                    // One line per run, in the form "row,columnxcount kKind mMeaning fFormat
                    // number [value] [text]". value and text are string-pool indices, turned back
                    // into their strings by texts.get. An example is "5000,2x1 k2 m0 f0 0.000000
                    // [row & 5000]".
                    out += std::to_string(row) + "," + std::to_string(column) + "x" + std::to_string(count) +
                           " k" + std::to_string(static_cast<int>(cell.kind)) + " m" +
                           std::to_string(static_cast<int>(cell.meaning)) + " f" +
                           std::to_string(cell.format) + " " + std::to_string(cell.number) + " [" +
                           std::string(texts.get(cell.value)) + "] [" + std::string(texts.get(cell.text)) +
                           "]\n";
                }
            }
            // Merged areas are listed after all cells of their table, as first row and column then
            // last row and column. For example, "merged 1,8:2,9".
            for (const auto& area : table.merged)
                out += "merged " + std::to_string(area.firstRow) + "," + std::to_string(area.firstColumn) +
                       ":" + std::to_string(area.lastRow) + "," + std::to_string(area.lastColumn) + "\n";
        }
        return out;
    } catch (const FileError& error) {
        // A FileError becomes "error: " plus its message. A failed read is then compared between
        // readers like a successful one, and both must give the same message.
        return std::string("error: ") + error.what();
    }
}

// content.xml with one table T of `rows`, and a cell style ce1 showing numbers as "0.00".
std::string content(const std::string& rows)
{
    // Wraps `rows` in table T. N2 shows numbers with two decimal places and at least one integer
    // digit, and ce1 is a table-cell style using N2.
    return test::spreadsheetContent(
        "<table:table table:name=\"T\">" + rows + "</table:table>",
        "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\"/></number:number-style>"
        "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>");
}

// One content case: a label for failure output, the rows of table T, and a fragment the result
// must contain.
struct Case {
    const char* what;
    std::string rows;
    // Agreement alone would pass if both readers erred alike. The fragment pins down what the
    // result must actually say.
    std::string expected; // a fragment of the scanner's result, checked besides agreement
};

// Expat reads each document whole as the reference. The scanner must match it read whole, a byte
// at a time, and seven bytes at a time.
TEST(ContentScannerTest, CellFormsReadAsExpatReadsThem)
{
    // The first five cases are well-formed cells that must read alike. The rest are faults, whose
    // messages must match, including the line number Expat reports.
    const Case cases[] = {
        {"cells of the usual form: each value type, a style, a repeat, a span, a covered cell",
         "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1.5\" "
         "calcext:value-type=\"float\">"
         "<text:p>1.5</text:p></table:table-cell>"
         "<table:table-cell table:style-name=\"ce1\" office:value-type=\"float\" "
         "office:value=\"2\"><text:p>x</text:p>"
         "</table:table-cell>"
         "<table:table-cell office:value-type='date' "
         "office:date-value='2024-02-29T12:00:00'><text:p>d</text:p>"
         "</table:table-cell>"
         "<table:table-cell office:value-type=\"time\" office:time-value=\"PT1H30M\"/>"
         "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>TRUE</text:p>"
         "</table:table-cell>"
         "<table:table-cell office:value-type=\"string\" office:string-value=\"v\" "
         "table:number-columns-repeated=\"2\">"
         "<text:p>shown</text:p></table:table-cell>"
         "<table:table-cell table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\" "
         "office:value-type=\"string\"><text:p>wide</text:p></table:table-cell><table:covered-table-cell/>"
         "<table:table-cell office:value-type=\"float\" office:value=\"3\" calcext:value-type=\"error\">"
         "<text:p>#DIV/0!</text:p></table:table-cell><table:table-cell/><table:table-cell></table:table-cell>"
         "<table:table-cell><text:p>no type</text:p></table:table-cell></table:table-row>",
         "merged 1,8:2,9"},
        {"texts: entities, UTF-8, blanks that collapse, an empty paragraph",
         "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a &amp; b "
         "&lt;&gt;&quot;&apos;</text:p>"
         "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>caf\xC3\xA9 "
         "\xE2\x82\xAC</text:p>"
         "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>  two\n\tspaces  "
         "</text:p>"
         "</table:table-cell><table:table-cell "
         "office:value-type=\"string\"><text:p></text:p></table:table-cell>"
         "</table:table-row>",
         "[two spaces]"},
        {"forms the general path reads: two paragraphs, spans, text:s, character references, CR, CDATA, "
         "a comment, blanks in tags, other attributes and prefixes",
         "<table:table-row><table:table-cell "
         "office:value-type=\"string\"><text:p>one</text:p><text:p>two</text:p>"
         "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>a<text:span>b</text:span>"
         "<text:s text:c=\"2\"/>c</text:p></table:table-cell>"
         "<table:table-cell office:value-type=\"string\"><text:p>&#65;\r\n<![CDATA[<x>]]><!-- c --></text:p>"
         "</table:table-cell><table:table-cell  office:value-type=\"float\"\toffice:value=\"4\" "
         "></table:table-cell >"
         "<table:table-cell office:value-type=\"string\" office:string-value=\"caf\xC3\xA9\" xml:id=\"i\" "
         "table:content-validation-name=\"v&amp;w\"><text:p>x</text:p><office:annotation><text:p>note</"
         "text:p>"
         "</office:annotation></table:table-cell>"
         "<t:table-cell xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "office:value-type=\"float\" "
         "office:value=\"5\"/><table:table-cell xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "o:value-type=\"float\" o:value=\"6\"/><table:table-cell office:value-type=\"string\"><text:p/>"
         "</table:table-cell><table:table-cell "
         "office:value-type=\"string\"><text:h>head</text:h></table:table-cell>"
         "</table:table-row>",
         "1,6x1 k0 m0 f0 5.000000"},
        {"a cell in a default namespace",
         "<table:table-row><table-cell xmlns=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "office:value-type=\"float\" office:value=\"7\"/></table:table-row>",
         "1,1x1 k0 m0 f0 7.000000"},
        {"a cell of another namespace is no cell",
         "<table:table-row><o:table-cell xmlns:o=\"urn:other\" "
         "office:value-type=\"float\" office:value=\"7\"/><table:table-cell office:value-type=\"float\" "
         "office:value=\"8\"/></table:table-row>",
         "1,1x1 k0 m0 f0 8.000000"},
        // Faults: the same message from both readers, and a cell's fault before a later one of the XML.
        {"a value that does not fit its type",
         "<table:table-row><table:table-cell office:value-type=\"float\" "
         "office:value=\"x\"/></table:table-row>",
         "error: table \"T\" cell A1 has office:value-type \"float\" but its office:value \"x\" does not fit "
         "it"},
        {"a missing value",
         "<table:table-row><table:table-cell office:value-type=\"date\"><text:p>d</text:p>"
         "</table:table-cell></table:table-row>",
         "but its office:date-value is missing"},
        {"a malformed repeat",
         "<table:table-row><table:table-cell table:number-columns-repeated=\"0\"/></table:table-row>",
         "error: table \"T\" has a cell whose table:number-columns-repeated is \"0\", not a positive whole "
         "number"},
        {"a cell's fault comes before a later fault of the XML",
         "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"x\"/>"
         "<table:table-cell><text:p>]]></text:p></table:table-cell></table:table-row>",
         "does not fit it"},
        {"one attribute twice",
         "<table:table-row><table:table-cell office:value=\"1\" office:value=\"1\"/></table:table-row>",
         "duplicate attribute"},
        {"one attribute through two prefixes",
         "<table:table-row><table:table-cell xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "office:value=\"1\" o:value=\"1\"/></table:table-row>",
         "duplicate attribute"},
        {"an unbound attribute prefix", "<table:table-row><table:table-cell q:x=\"1\"/></table:table-row>",
         "(line 2: unbound prefix)"},
        {"an unbound paragraph prefix",
         "<table:table-row><table:table-cell><q:p>1</q:p></table:table-cell>"
         "</table:table-row>",
         "unbound prefix"},
        {"malformed UTF-8 in a text",
         "<table:table-row><table:table-cell><text:p>\xC3(</text:p></table:table-cell>"
         "</table:table-row>",
         "not well-formed (invalid token)"},
        {"an undefined entity in a text",
         "<table:table-row><table:table-cell><text:p>&nbsp;</text:p>"
         "</table:table-cell></table:table-row>",
         "undefined entity"},
        {"a < in a value", "<table:table-row><table:table-cell office:value=\"<\"/></table:table-row>",
         "invalid token"},
        {"a mismatched end tag", "<table:table-row><table:table-cell><text:p>1</text:p></table:table-row>",
         "mismatched tag"},
        {"a mismatched paragraph end",
         "<table:table-row><table:table-cell><text:p>1</text:h></table:table-cell>"
         "</table:table-row>",
         "mismatched tag"},
        {"the line of a fault",
         "\n<table:table-row>\n<table:table-cell office:value=\"1\"\noffice:value=\"2\"/>"
         "</table:table-row>",
         "(line 5: duplicate attribute)"},
    };
    for (const Case& c : cases) {
        const std::string xml = content(c.rows);
        // The reference is Expat reading the whole document in one piece.
        const std::string reference = readAs(xml, ContentXml::Expat, xml.size());
        const std::string whole = readAs(xml, ContentXml::Scanner, xml.size());
        EXPECT_EQ(whole, reference) << c.what;
        // One byte per read splits every tag, attribute, entity and UTF-8 sequence across reads.
        EXPECT_EQ(readAs(xml, ContentXml::Scanner, 1), reference) << c.what << " (read a byte at a time)";
        // Seven bytes per read cuts tokens at places that shift from tag to tag, unlike the
        // one-byte case.
        EXPECT_EQ(readAs(xml, ContentXml::Scanner, 7), reference) << c.what << " (read 7 bytes at a time)";
        // Only the whole-read result is searched. The piecewise reads already equal the reference,
        // so the fragment holds for all of them once it holds here.
        EXPECT_NE(whole.find(c.expected), std::string::npos) << c.what << "\n" << whole;
    }
}

// 5000 rows give enough content for the scanner to refill its buffer many times. A second document
// checks that a declared single-byte encoding is converted.
TEST(ContentScannerTest, ManyRowsAcrossBufferRefillsAndOtherEncodings)
{
    // Cells cut at every place by the scanner's refills, and the same in ISO-8859-1.
    std::string rows;
    // Each row has a float cell styled ce1 and a string cell whose text holds the &amp; entity.
    for (int r = 1; r <= 5000; ++r)
        rows +=
            "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"" +
            std::to_string(r) + "\" table:style-name=\"ce1\"><text:p>" + std::to_string(r) +
            "</text:p></table:table-cell><table:table-cell office:value-type=\"string\"><text:p>row &amp; " +
            std::to_string(r) + "</text:p></table:table-cell></table:table-row>";
    const std::string xml = content(rows);
    const std::string reference = readAs(xml, ContentXml::Expat, xml.size());
    // Row 5000's string cell must show its entity decoded, with format 0 because it has no style.
    EXPECT_NE(reference.find("5000,2x1 k2 m0 f0 0.000000 [row & 5000]"), std::string::npos);
    // The scanner must match Expat with pieces of 4093 bytes and of 1 << 20 bytes.
    for (size_t piece : {size_t{4093}, size_t{1} << 20})
        EXPECT_EQ(readAs(xml, ContentXml::Scanner, piece), reference) << "pieces of " << piece;

    // \xE9 is a single byte, which is not valid UTF-8 on its own, so this text only reads under
    // ISO-8859-1.
    std::string latin =
        content("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>caf\xE9"
                "</text:p></table:table-cell></table:table-row>");
    // Replaces the first "UTF-8" in the content with "ISO-8859-1".
    latin.replace(latin.find("UTF-8"), 5, "ISO-8859-1");
    // Read three bytes at a time, the text must come back as "café" in UTF-8, the bytes C3 A9, so
    // the scanner converts the declared encoding.
    EXPECT_NE(readAs(latin, ContentXml::Scanner, 3).find("[caf\xC3\xA9]"), std::string::npos);
}

} // namespace
} // namespace sw::ods::detail

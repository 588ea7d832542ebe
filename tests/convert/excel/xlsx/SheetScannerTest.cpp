// The worksheet cell scanner against expat: every XML form a writer may use reads alike, and
// malformed parts fail alike, whichever way the bytes are cut into pieces.
#include "TestPackage.h"

#include "convert/excel/common/ReadAhead.h"
#include "convert/excel/xlsx/detail/SheetParser.h"
#include "convert/excel/xlsx/detail/Styles.h"
#include "convert/excel/xlsx/detail/Xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace sw::xlsx::detail {
namespace {

using excel::common::CellStore;
using excel::common::ReadAhead;

// What a reader made of a part: each stored cell with its row, column, kind, format and
// value (strings by content), then the used bounds; or the error message.
std::string readAs(const std::string& xml, SheetXml reader, size_t piece, bool ahead = false)
{
    // Two styles are registered, General then 0.00, so s='0' and s='1' name real styles; the
    // blanks case, whose first cell has s="1", expects f1 in its line.
    NumberFormats formats;
    formats.addStyle(formats.intern("General"));
    formats.addStyle(formats.intern("0.00"));
    // There are only two shared strings, so t='s' with value 0 or 1 resolves by content, while
    // value 2 is out of range, which the fault cases expect as an error naming shared string "2".
    StringPool strings;
    strings.add("shared zero");
    strings.add("shared one");
    SheetContent content;
    // A reference taken before reading: readWorksheetXml fills content, and the cells are read
    // back from it afterwards.
    const CellStore& cells = content.cells;
    const std::string part = "xl/worksheets/sheet1.xml";
    try {
        MemorySource memory(xml, piece); // at most `piece` bytes a read: tokens straddle reads
        // The ahead path layers a ReadAhead over the same memory source and passes the same
        // options, so only the way bytes arrive differs; expectAgreement labels this result as
        // read on a second thread.
        if (ahead) {
            ReadAhead readAhead(memory, 7, 3);
            readWorksheetXml(readAhead, part, {formats, 2, excel::DateSystem::Date1900}, content, reader);
        } else {
            readWorksheetXml(memory, part, {formats, 2, excel::DateSystem::Date1900}, content, reader);
        }
    } catch (const FileError& error) {
        // Only FileError is caught, and its message becomes the whole result, so fault cases
        // compare message texts across readers; any other exception fails the test.
        return std::string("error: ") + error.what();
    }
    const auto& used = cells.bounds();
    std::string out;
    // Rows are walked from the first used row to the last; when used.any is false no row is
    // visited, and only merged lines can appear.
    for (int32_t row = used.firstRow; used.any && row <= used.lastRow; ++row) {
        CellStore::RowCursor cursor = cells.row(row);
        StoredCell cell;
        while (cursor.next(cell)) {
            // Each cell prints as row,column kKIND fFORMAT value, with the kind as its integer, so
            // the expected fragments depend on the CellKind numbering.
            out += std::to_string(row) + "," + std::to_string(cell.column) + " k" +
                   std::to_string(static_cast<int>(cell.kind)) + " f" + std::to_string(cell.format) + " ";
            // Texts print by content, shared ones from the pool built above and sheet texts from
            // the part's own pool in content.strings, so readers that number strings differently
            // still agree; other kinds print their raw payload.
            if (cell.kind == CellKind::SharedText)
                out.append("\"").append(strings.get(static_cast<uint32_t>(cell.payload))).append("\"");
            else if (cell.kind == CellKind::SheetText)
                out.append("\"")
                    .append(content.strings.get(static_cast<uint32_t>(cell.payload)))
                    .append("\"");
            else
                out += std::to_string(cell.payload);
            out += "\n";
        }
    }
    // The used line comes only when a cell was stored, but merged lines always follow, as in the
    // case with an empty sheetData.
    if (used.any)
        out += "used " + std::to_string(used.firstRow) + "," + std::to_string(used.firstColumn) + ":" +
               std::to_string(used.lastRow) + "," + std::to_string(used.lastColumn);
    for (const auto& area : content.merged)
        out += "\nmerged " + std::to_string(area.firstRow) + "," + std::to_string(area.firstColumn) + ":" +
               std::to_string(area.lastRow) + "," + std::to_string(area.lastColumn);
    return out;
}

// A std::string copy, so that string literals can be joined to it with +, which two const char
// pointers would not allow.
const std::string kMain = test::kMainNs;

// Wraps rows in a worksheet with the transitional main namespace as its default and no XML
// declaration.
std::string sheet(const std::string& rows)
{
    return "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

struct Case {
    // Labels the case in failure messages.
    const char* what;
    std::string xml;
    std::string expected; // a fragment of the scanner's result, checked besides agreement
};

// Both readers, with the part in one piece and cut at every byte, give one result.
void expectAgreement(const Case& c)
{
    // The part size plus one lets a single read hold the whole part; expat's result on it is the
    // reference that every scanner run must equal.
    const std::string reference = readAs(c.xml, SheetXml::Expat, c.xml.size() + 1);
    const std::string whole = readAs(c.xml, SheetXml::Scanner, c.xml.size() + 1);
    EXPECT_EQ(whole, reference) << c.what;
    // One byte per read makes every token, reference and multi-byte character straddle reads.
    EXPECT_EQ(readAs(c.xml, SheetXml::Scanner, 1), reference) << c.what << " (read a byte at a time)";
    EXPECT_EQ(readAs(c.xml, SheetXml::Scanner, 5, true), reference) << c.what << " (read on a second thread)";
    // Agreement alone would pass if both readers erred alike, so the fragment pins the scanner's
    // actual output.
    EXPECT_NE(whole.find(c.expected), std::string::npos) << c.what << "\n" << whole;
}

TEST(SheetScannerTest, XmlFormsReadAsExpatReadsThem)
{
    // The Strict namespace URI; its case expects the same cell the transitional namespace would
    // give.
    const std::string strict = "http://purl.oclc.org/ooxml/spreadsheetml/main";
    // In the namespace case, the cells in urn:other and in no namespace are skipped without taking
    // a column, so the fourth <c> is stored at column 2. In the tab case, attribute value
    // normalisation turns the tab into a blank, and "A 1" is no reference. In the CDATA case, the
    // comment and PI drop out and the three text pieces join as 123.
    const Case cases[] = {
        {"prefixed elements",
         "<x:worksheet xmlns:x='" + kMain +
             "'><x:sheetData><x:row r='2'><x:c r='B2'><x:v>7</x:v>"
             "</x:c></x:row></x:sheetData></x:worksheet>",
         "2,2 k6 f0 7"},
        {"Strict namespace and a prefix declared on the row",
         "<worksheet xmlns='" + strict + "'><sheetData><s:row xmlns:s='" + strict +
             "'><s:c><s:v>1</s:v></s:c></s:row></sheetData></worksheet>",
         "1,1 k6 f0 1"},
        {"a default namespace that changes below: those cells are not SpreadsheetML",
         sheet("<row><c><v>1</v></c><c xmlns='urn:other'><v>2</v></c><c "
               "xmlns=''><v>3</v></c><c><v>4</v></c></row>"),
         "1,2 k6 f0 4"},
        {"references in text and attributes",
         sheet("<row r=\"&#49;\"><c r='&#x41;1' "
               "t='inlineStr'><is><t>&lt;&amp;&gt;&apos;&quot;&#233;&#x1F600;</t>"
               "</is></c></row>"),
         "\"<&>'\"\xC3\xA9\xF0\x9F\x98\x80\""},
        {"CDATA, comments and processing instructions inside values",
         sheet("<row><c><v><!-- c -->1<?pi data?>2<![CDATA[3]]></v></c><c "
               "t='str'><v><![CDATA[<&>]]></v></c></row>"),
         "1,1 k6 f0 123"},
        {"line ends normalised in text and CDATA, character references kept",
         sheet("<row><c t='inlineStr'><is><t>a\r\nb\rc&#13;d<![CDATA[e\r\nf]]></t></is></c></row>"),
         "\"a\nb\nc\rd"},
        {"blanks in tags and attribute values",
         sheet("<row\n r = '1' ><c\tr=\"A1\"\ts=\"1\"\r\n><v >5</v ></c ><c r='B1' t='str'><v>x</v></c></row "
               ">"),
         "1,1 k6 f1 5"},
        {"a cell reference holding a tab is normalised to a blank, which no reference has",
         sheet("<row><c r='A\t1'><v>1</v></c></row>"),
         "error: part xl/worksheets/sheet1.xml has a cell at \"A 1\""},
        {"rich text, phonetic runs, shared strings, booleans, errors, dates, styles",
         sheet("<row r='3'><c r='C3' "
               "t='inlineStr'><is><r><t>ab</t></r><rPh><t>x</t></rPh><r><t>c</t></r></is></c>"
               "<c r='D3' t='s'><v>1</v></c><c r='E3' t='b'><v>1</v></c><c r='F3' t='e'><v>#N/A</v></c>"
               "<c r='G3' t='d'><v>1900-03-01</v></c><c r='H3' s='1'/><c r='I3'><f>1+1</f></c><c "
               "r='J3'/></row>"),
         "used 3,3:3,9"},
        {"an XML declaration, a byte order mark, a comment and PI before the root",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<!-- made by hand -->\n<?app "
         "x?>" +
             sheet("<row><c><v>1.5</v></c></row>") + "\n<!-- after -->\n",
         "1,1 k7 f0 15"},
        {"a part in ISO-8859-1 goes to expat",
         "<?xml version='1.0' encoding='ISO-8859-1'?>" +
             sheet("<row><c t='inlineStr'><is><t>caf\xE9</t></is></c></row>"),
         "\"caf\xC3\xA9\""},
        {"elements of other namespaces and unknown elements are skipped",
         "<worksheet xmlns='" + kMain +
             "' xmlns:mc='urn:mc' xmlns:x14ac='urn:x14ac'><sheetPr/><dimension ref='A1:Z9'/>"
             "<sheetData><row "
             "x14ac:dyDescent='0.25'><mc:c><v>9</v></mc:c><c><extra><v>8</v></extra><v>7</v></c></row>"
             "</sheetData><mc:AlternateContent><mc:Choice/></mc:AlternateContent></worksheet>",
         "1,1 k6 f0 7\nused 1,1:1,1"},
        {"merged areas after the cells, with escaped and single-quoted references",
         "<worksheet xmlns='" + kMain +
             "'><sheetData/><mergeCells><mergeCell ref='A1:B&#x32;'/>"
             "<x:mergeCell xmlns:x='urn:other' ref='C1:D1'/><mergeCell "
             "ref=\"C3:C4\"></mergeCell></mergeCells></worksheet>",
         "merged 1,1:2,2\nmerged 3,3:4,3"},
        {"cells of the usual form, and forms close to it that the general path reads",
         sheet(
             "<row r='4'><c r='A4' s='1' t='n'><v>-1.5E3</v></c><c  t=\"s\"   r=\"B4\"><v>1</v></c>"
             "<c r='C4' s='1'/><c><f>A4*2</f><v>3</v></c><c r='E4'><v></v></c><c r='F4' "
             "t='str'><v>a\tb\nc</v></c>"
             "<c r='G4'><f t='shared' si='0'>A4</f><v>4</v></c><c r='H4'><f>T[x]</f><v>5</v></c>"
             "<c r='I4' cm='1'><v>6</v></c><c r = 'J4'><v>7</v></c><c r='K4'><v>8</v> </c><c r='L4'><v/></c>"
             "<c r='M4'></c><c r='N4' s='1'><f>1</f></c><c r='O4' t='str'><v>&amp;</v></c></row>"),
         "4,15 k4 f0 \"&\""},
        {"a cell in another default namespace between SpreadsheetML cells",
         sheet("<row><c><v>1</v></c><x xmlns='urn:other'><c><v>2</v></c></x><c><v>3</v></c></row>"),
         "1,2 k6 f0 3"},
        {"faults in cells of the usual form", sheet("<row><c r='A1' t='s'><v>2</v></c></row>"),
         "error: cell A1 in part xl/worksheets/sheet1.xml refers to shared string \"2\""},
        {"a cell's fault comes before a later fault of the XML",
         sheet("<row><c r='A1' t='s'><v>2</v></c><c><v>]]></v></c></row>"), "refers to shared string \"2\""},
        {"a duplicate attribute in a cell of the usual form",
         sheet("<row><c r='A1' s='1' r='A1'><v>1</v></c></row>"), "duplicate attribute"},
        // Malformed parts fail with the same message from both readers.
        {"a DOCTYPE", "<!DOCTYPE worksheet>" + sheet(""), "contains a DOCTYPE, which workbooks never use"},
        {"a mismatched tag", sheet("<row><c><v>1</v></row>"), "(line 1: mismatched tag)"},
        {"an unbound prefix", sheet("<row><q:c/></row>"), "unbound prefix"},
        {"an undefined entity", sheet("<row><c><v>&nbsp;</v></c></row>"), "undefined entity"},
        {"a reference to no character", sheet("<row><c><v>&#0;</v></c></row>"),
         "reference to invalid character"},
        {"a duplicate attribute", sheet("<row><c r='A1' r='A1'/></row>"), "duplicate attribute"},
        {"a < in an attribute value", sheet("<row><c r='<'/></row>"), "invalid token"},
        {"malformed UTF-8 in text", sheet("<row><c t='str'><v>\xC3(</v></c></row>"), "invalid token"},
        {"a surrogate in UTF-8", sheet("<row><c t='str'><v>\xED\xA0\x80</v></c></row>"), "invalid token"},
        {"a control character", sheet("<row><c><v>\x01</v></c></row>"), "invalid token"},
        {"]]> in text", sheet("<row><c><v>]]></v></c></row>"), "invalid token"},
        {"-- inside a comment", sheet("<!-- a -- b -->"), "invalid token"},
        {"a second declaration", sheet("<?xml version='1.0'?>"),
         "XML or text declaration not at start of entity"},
        {"two colons in a name", sheet("<a:b:c xmlns:a='urn:a'/>"), "invalid token"},
        {"undeclaring a prefix", sheet("<row xmlns:p=''/>"), "must not undeclare prefix"},
        {"text after the root", sheet("") + "x", "junk after document element"},
        {"a second root", sheet("") + "<worksheet/>", "junk after document element"},
        {"an unclosed root", "<worksheet xmlns='" + kMain + "'><sheetData>", "(line 1: no element found)"},
        {"no root at all", "<!-- only a comment -->", "no element found"},
        {"the line of a fault", sheet("<row>\n<c>\n<v>1</v>\n</row>"), "(line 4: mismatched tag)"},
    };
    // expectAgreement uses EXPECT rather than ASSERT, so a failing case reports its failure and
    // the remaining cases still run.
    for (const Case& c : cases)
        expectAgreement(c);
}

TEST(SheetScannerTest, UnicodeAndLongTokensAcrossBufferRefills)
{
    // Tokens longer than the scanner's first buffer, and many rows, cut at odd places.
    std::string rows;
    // 300 KiB of text in a single <t>, followed at once by a three-byte UTF-8 character, so that
    // character may be cut by a refill.
    const std::string longText(300 * 1024, 'x');
    rows += "<row r='1'><c t='inlineStr'><is><t>" + longText + "\xE6\x9D\xB1</t></is></c></row>";
    // A comment of about 600 KiB: each dash is followed by a blank, so "--", which a comment must
    // not contain, never appears and the comment stays well formed.
    rows += "<!--";
    for (int i = 0; i < 300 * 1024; ++i)
        rows += " -"; // a comment of dashes that never pair
    rows += " -->";
    // Rows 2 to 2999 each hold an inline string with an entity and a CRLF, then an untyped number
    // from std::to_string of r*0.5, such as 1.000000 for row 2. With row 1's single cell, the used
    // bounds come to 1,1:2999,2.
    for (int r = 2; r < 3000; ++r)
        rows += "<row r='" + std::to_string(r) + "'><c r='A" + std::to_string(r) +
                "' t='inlineStr'><is><t>\xC3\xA9&amp;" + std::to_string(r) + "\r\n</t></is></c><c><v>" +
                std::to_string(r * 0.5) + "</v></c></row>";
    const Case c{"long tokens", sheet(rows), "used 1,1:2999,2"};
    // Pieces of 4093 bytes cut the part at places that shift from read to read, while 1 MiB pieces
    // cut it far less often.
    for (size_t piece : {size_t{4093}, size_t{1} << 20}) {
        EXPECT_EQ(readAs(c.xml, SheetXml::Scanner, piece), readAs(c.xml, SheetXml::Expat, c.xml.size()))
            << "pieces of " << piece;
    }
    // The read-ahead path is checked only for the used bounds, not for equality with expat.
    const std::string ahead = readAs(c.xml, SheetXml::Scanner, 8192, true);
    EXPECT_NE(ahead.find(c.expected), std::string::npos) << ahead.substr(0, 300);
}

} // namespace
} // namespace sw::xlsx::detail

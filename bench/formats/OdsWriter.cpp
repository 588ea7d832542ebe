// The benchmark workbook as an OpenDocument spreadsheet, content.xml laid out the way
// LibreOffice Calc saves it: every cell with its typed value, calcext:value-type and its
// displayed text in a text:p; number, date, percentage, boolean and currency styles named
// through automatic cell styles; the formula column as table:formula with its cached value.
#include "../common/BenchRows.h"
#include "Writers.h"
#include "ZipOut.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sw::bench {
namespace {

constexpr const char* kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\""
    " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\""
    " xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\"";

// The data styles of the columns and the cell styles naming them: ce1 #,##0.00, ce2 m/d/yyyy,
// ce3 yyyy-mm-dd hh:mm:ss, ce4 0.00%, ce5 boolean, ce6 0, ce7 currency, red when negative.
constexpr const char* kAutomaticStyles =
    "<office:automatic-styles>"
    "<style:style style:name=\"co1\" style:family=\"table-column\"><style:table-column-properties "
    "fo:break-before=\"auto\" style:column-width=\"0.889in\"/></style:style>"
    "<style:style style:name=\"ro1\" style:family=\"table-row\"><style:table-row-properties "
    "style:row-height=\"0.178in\" fo:break-before=\"auto\" "
    "style:use-optimal-row-height=\"true\"/></style:style>"
    "<style:style style:name=\"ta1\" style:family=\"table\" style:master-page-name=\"Default\">"
    "<style:table-properties table:display=\"true\" style:writing-mode=\"lr-tb\"/></style:style>"
    "<number:number-style style:name=\"N4\"><number:number number:decimal-places=\"2\" "
    "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\" "
    "number:grouping=\"true\"/></number:number-style>"
    "<number:date-style style:name=\"N36\"><number:month/><number:text>/</number:text><number:day/>"
    "<number:text>/</number:text><number:year number:style=\"long\"/></number:date-style>"
    "<number:date-style style:name=\"N50\"><number:year number:style=\"long\"/><number:text>-</number:text>"
    "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
    "<number:text> </number:text><number:hours number:style=\"long\"/><number:text>:</number:text>"
    "<number:minutes number:style=\"long\"/><number:text>:</number:text><number:seconds "
    "number:style=\"long\"/>"
    "</number:date-style>"
    "<number:percentage-style style:name=\"N11\"><number:number number:decimal-places=\"2\" "
    "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\"/><number:text>%</number:text>"
    "</number:percentage-style>"
    "<number:boolean-style style:name=\"N99\"><number:boolean/></number:boolean-style>"
    "<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"0\" "
    "number:min-decimal-places=\"0\" number:min-integer-digits=\"1\"/></number:number-style>"
    "<number:currency-style style:name=\"N122P0\" style:volatile=\"true\"><number:currency-symbol "
    "number:language=\"en\" number:country=\"US\">$</number:currency-symbol><number:number "
    "number:decimal-places=\"2\" number:min-decimal-places=\"2\" number:min-integer-digits=\"1\" "
    "number:grouping=\"true\"/></number:currency-style>"
    "<number:currency-style style:name=\"N122\"><style:text-properties fo:color=\"#ff0000\"/>"
    "<number:text>-</number:text><number:currency-symbol number:language=\"en\" number:country=\"US\">$"
    "</number:currency-symbol><number:number number:decimal-places=\"2\" number:min-decimal-places=\"2\" "
    "number:min-integer-digits=\"1\" number:grouping=\"true\"/><style:map style:condition=\"value()&gt;=0\" "
    "style:apply-style-name=\"N122P0\"/></number:currency-style>"
    "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
    "style:data-style-name=\"N4\"/>"
    "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
    "style:data-style-name=\"N36\"/>"
    "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
    "style:data-style-name=\"N50\"/>"
    "<style:style style:name=\"ce4\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
    "style:data-style-name=\"N11\"/>"
    "<style:style style:name=\"ce5\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
    "style:data-style-name=\"N99\"/>"
    "<style:style style:name=\"ce6\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
    "style:data-style-name=\"N1\"/>"
    "<style:style style:name=\"ce7\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
    "style:data-style-name=\"N122\"/>"
    "</office:automatic-styles>";

// The start of a cell: style, value type and value attributes; the text and end follow.
void cellStart(std::string& out, const char* style, const char* type)
{
    out += "<table:table-cell";
    if (style) {
        out += " table:style-name=\"";
        out += style;
        out += '"';
    }
    out += " office:value-type=\"";
    out += type;
    out += '"';
}

// The value-type mirror, the displayed text and the end of the cell.
void cellEnd(std::string& out, const char* type, const std::string& text)
{
    out += " calcext:value-type=\"";
    out += type;
    out += "\"><text:p>";
    out += text;
    out += "</text:p></table:table-cell>";
}

void floatCell(std::string& out, const char* style, const char* type, double value, const std::string& text)
{
    cellStart(out, style, type);
    out += " office:value=\"";
    appendNumber(out, value);
    out += '"';
    cellEnd(out, type, text);
}

void stringCell(std::string& out, const std::string& escaped)
{
    out += "<table:table-cell office:value-type=\"string\"";
    cellEnd(out, "string", escaped);
}

void writeRow(std::string& out, int64_t sheetRow, const BenchRow& row, std::string& text)
{
    out += "<table:table-row table:style-name=\"ro1\">";
    text.clear();
    appendInteger(text, row.id);
    floatCell(out, nullptr, "float", static_cast<double>(row.id), text);
    text.clear();
    appendGrouped(text, row.priceCents);
    floatCell(out, "ce1", "float", row.price(), text);

    cellStart(out, "ce2", "date");
    out += " office:date-value=\"";
    appendIsoDate(out, row.date);
    out += '"';
    text.clear();
    appendDate(text, row.date);
    cellEnd(out, "date", text);

    cellStart(out, "ce3", "date");
    out += " office:date-value=\"";
    appendIsoDate(out, 40000 + row.stampDay);
    out += 'T';
    appendTime(out, row.stampSecond);
    out += '"';
    text.clear();
    appendIsoDate(text, 40000 + row.stampDay);
    text += ' ';
    appendTime(text, row.stampSecond);
    cellEnd(out, "date", text);

    text.clear();
    appendPercent(text, row.rateBasis);
    floatCell(out, "ce4", "percentage", row.rate(), text);
    stringCell(out, "Category " + std::to_string(row.category) + " &amp; sons");
    stringCell(out, customerText(row.customer));

    cellStart(out, "ce5", "boolean");
    out += row.active ? " office:boolean-value=\"true\"" : " office:boolean-value=\"false\"";
    cellEnd(out, "boolean", row.active ? "TRUE" : "FALSE");

    out += "<table:table-cell table:formula=\"of:=[.B";
    appendInteger(out, sheetRow);
    out += "]*[.E";
    appendInteger(out, sheetRow);
    out += "]\" office:value-type=\"float\" office:value=\"";
    appendNumber(out, row.amount());
    out += '"';
    text.clear();
    appendGeneral(text, row.amount());
    cellEnd(out, "float", text);

    text.clear();
    appendGeneral(text, row.reading);
    floatCell(out, nullptr, "float", row.reading, text);
    text.clear();
    appendInteger(text, row.count);
    floatCell(out, "ce6", "float", row.count, text);

    cellStart(out, "ce7", "currency");
    out += " office:currency=\"USD\" office:value=\"";
    appendNumber(out, row.balance());
    out += '"';
    text.clear();
    appendCurrency(text, row.balanceCents);
    cellEnd(out, "currency", text);
    out += "</table:table-row>";
}

void writeContent(int64_t rows, const std::string& path)
{
    std::ofstream file(path, std::ios::binary);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content";
    out += kNamespaces;
    out += " office:version=\"1.3\"><office:scripts/><office:font-face-decls/>";
    out += kAutomaticStyles;
    out +=
        "<office:body><office:spreadsheet><table:calculation-settings table:automatic-find-labels=\"false\"/>"
        "<table:table table:name=\"Data\" table:style-name=\"ta1\"><table:table-column "
        "table:style-name=\"co1\" "
        "table:number-columns-repeated=\"12\" table:default-cell-style-name=\"Default\"/>"
        "<table:table-row table:style-name=\"ro1\">";
    for (const char* title : kTitles)
        stringCell(out, title);
    out += "</table:table-row>";
    RowSource source;
    std::string text;
    for (int64_t i = 0; i < rows; ++i) {
        writeRow(out, i + 2, source.next(), text);
        if (out.size() > (1u << 20)) {
            file << out;
            out.clear();
        }
    }
    out += "</table:table><table:named-expressions/></office:spreadsheet></office:body></"
           "office:document-content>";
    file << out;
    if (!file.flush())
        throw std::runtime_error("cannot write " + path);
}

std::string stylesPart()
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles") + kNamespaces +
           " office:version=\"1.3\"><office:styles><style:default-style style:family=\"table-cell\">"
           "<style:paragraph-properties style:tab-stop-distance=\"0.5in\"/></style:default-style>"
           "<number:number-style style:name=\"N0\"><number:number number:min-integer-digits=\"1\"/>"
           "</number:number-style><style:style style:name=\"Default\" style:family=\"table-cell\"/>"
           "</office:styles><office:automatic-styles/><office:master-styles/></office:document-styles>";
}

std::string manifest()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
           "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
           "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" "
           "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
           "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
           "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
           "</manifest:manifest>";
}

} // namespace

void writeOds(int64_t rows, const std::string& path)
{
    const std::string contentPath = path + ".content.xml";
    writeContent(rows, contentPath);
    ZipOut zip(path);
    zip.addText("mimetype", "application/vnd.oasis.opendocument.spreadsheet", true);
    zip.addText("styles.xml", stylesPart());
    zip.addFile("content.xml", contentPath);
    zip.addText("META-INF/manifest.xml", manifest());
    try {
        zip.close();
    } catch (...) {
        std::filesystem::remove(contentPath);
        throw;
    }
    std::filesystem::remove(contentPath);
}

} // namespace sw::bench

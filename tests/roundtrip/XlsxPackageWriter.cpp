#include "XlsxPackageWriter.h"

#include <zip.h>

#include <cstdio>
#include <stdexcept>

namespace sw::roundtrip {
namespace {

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";

std::string hex4(uint32_t unit)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", unit);
    return buffer;
}

std::string escape(uint32_t unit)
{
    return "_x" + hex4(unit) + "_";
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// True when `text` holds "_xHHHH" at `at`. Written as it is, that underscore would start an
// escape whenever an underscore follows, and one does when the next character is escaped.
bool escapeLooksAt(const std::string& text, size_t at)
{
    if (at + 6 > text.size() || text[at] != '_' || text[at + 1] != 'x')
        return false;
    for (size_t i = at + 2; i < at + 6; ++i) {
        if (!isHex(text[i]))
            return false;
    }
    return true;
}

// The code point of the UTF-8 sequence at `at`, moving `at` past it. The generator makes
// valid UTF-8 only.
uint32_t decodeUtf8(const std::string& text, size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
    for (size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
    at += length;
    return code;
}

void addPart(zip_t* archive, const std::string& name, const std::string& content)
{
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        throw std::runtime_error("cannot add part " + name);
    }
}

} // namespace

std::string columnLetters(size_t column)
{
    std::string letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return letters;
}

std::string xstring(const std::string& text, std::mt19937_64& random)
{
    std::bernoulli_distribution rarely(0.02);
    std::bernoulli_distribution half(0.5);
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        const uint32_t code = decodeUtf8(text, at);
        if (code == '_' && escapeLooksAt(text, start)) {
            out += escape('_');
        } else if (code == '&') {
            out += "&amp;";
        } else if (code == '<') {
            out += "&lt;";
        } else if (code == '>') {
            out += "&gt;";
        } else if (code == '"') {
            out += "&quot;";
        } else if (code == '\r') {
            // A literal CR would come back as LF (XML 1.0, 2.11): only an escape keeps it.
            out += half(random) ? escape(code) : "&#13;";
        } else if ((code < 0x20 && code != '\t' && code != '\n') || rarely(random)) {
            if (code > 0xffff) {
                const uint32_t offset = code - 0x10000;
                out += escape(0xd800 + (offset >> 10));
                out += escape(0xdc00 + (offset & 0x3ff));
            } else {
                out += escape(code);
            }
        } else {
            out.append(text, start, at - start);
        }
    }
    return out;
}

void writeXlsx(const std::filesystem::path& path, const std::vector<SheetPart>& sheets,
               const PackageExtras& extras)
{
    std::string types =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    std::string workbook = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
                           "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelationships + "\">" +
                           (extras.date1904 ? "<workbookPr date1904=\"1\"/>" : "") + "<sheets>";
    std::string workbookRels =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
        "<Relationships xmlns=\"" + kPackageRelationships + "\">";
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        types +=
            "<Override PartName=\"/xl/worksheets/sheet" + number +
            ".xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        workbook +=
            "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + number + "\" r:id=\"rId" + number + "\"/>";
        workbookRels += "<Relationship Id=\"rId" + number + "\" Type=\"" + kRelationships +
                        "/worksheet\" Target=\"worksheets/sheet" + number + ".xml\"/>";
    }
    if (!extras.stylesXml.empty()) {
        types += "<Override PartName=\"/xl/styles.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
        workbookRels += "<Relationship Id=\"rIdStyles\" Type=\"" + std::string(kRelationships) +
                        "/styles\" Target=\"styles.xml\"/>";
    }
    types += "</Types>";
    workbook += "</sheets></workbook>";
    workbookRels += "</Relationships>";
    const std::string rootRels =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
        "<Relationships xmlns=\"" + kPackageRelationships + "\"><Relationship Id=\"rId1\" Type=\"" +
        kRelationships + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create " + path.string());
    try {
        addPart(archive, "[Content_Types].xml", types);
        addPart(archive, "_rels/.rels", rootRels);
        addPart(archive, "xl/workbook.xml", workbook);
        addPart(archive, "xl/_rels/workbook.xml.rels", workbookRels);
        for (size_t i = 0; i < sheets.size(); ++i)
            addPart(archive, "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheets[i].xml);
        if (!extras.stylesXml.empty())
            addPart(archive, "xl/styles.xml", extras.stylesXml);
    } catch (...) {
        zip_discard(archive);
        throw;
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.string());
    }
}

void writeXlsx(const std::filesystem::path& path, const WorkbookModel& workbook, std::mt19937_64& random)
{
    std::bernoulli_distribution half(0.5);
    std::vector<SheetPart> parts;
    for (const SheetModel& sheet : workbook.sheets) {
        std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
                          "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
        for (size_t r = 0; r < sheet.cells.size(); ++r) {
            const std::string rowNumber = std::to_string(r + 1);
            std::string row;
            for (size_t c = 0; c < sheet.cells[r].size(); ++c) {
                const auto& cell = sheet.cells[r][c];
                if (!cell)
                    continue;
                row += "<c r=\"" + columnLetters(c + 1) + rowNumber + "\" t=\"inlineStr\"><is>";
                if (cell->empty() && half(random))
                    row += "<t/>";
                else
                    row += "<t xml:space=\"preserve\">" + xstring(*cell, random) + "</t>";
                row += "</is></c>";
            }
            if (!row.empty())
                xml += "<row r=\"" + rowNumber + "\">" + row + "</row>";
        }
        xml += "</sheetData></worksheet>";
        parts.push_back({xstring(sheet.name, random), std::move(xml)});
    }
    writeXlsx(path, parts);
}

} // namespace sw::roundtrip

// Writes a benchmark workbook: a header row and N rows x 12 mixed columns (numbers with
// formats, dates, date-times, percents, shared-string text, booleans, a formula column with
// cached values), the sheet XML written by hand the way Excel lays it out and deflated by
// libzip.
//
//   sw_xlsx_make_workbook 200000 /tmp/bench-200k.xlsx
#include "../common/BenchRows.h"

#include <zip.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

using sw::bench::appendInteger;
using sw::bench::appendNumber;
using sw::bench::BenchRow;
using sw::bench::kCategories;
using sw::bench::kCustomers;

void cellStart(std::string& out, char column, int64_t row, int style, const char* type = nullptr)
{
    out += "<c r=\"";
    out += column;
    appendInteger(out, row);
    out += '"';
    if (style != 0) {
        out += " s=\"";
        appendInteger(out, style);
        out += '"';
    }
    if (type) {
        out += " t=\"";
        out += type;
        out += '"';
    }
    out += '>';
}

// Styles (cellXfs index): 0 General, 1 #,##0.00, 2 m/d/yyyy, 3 yyyy-mm-dd hh:mm:ss,
// 4 0.00%, 5 0, 6 a currency code with a red negative section.
const char* kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\\ hh:mm:ss\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"[$$-409]#,##0.00;[Red]\\-[$$-409]#,##0.00\"/></numFmts>"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
    "<borders count=\"1\"><border/></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"7\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"4\" applyNumberFormat=\"1\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"164\" applyNumberFormat=\"1\"/><xf numFmtId=\"10\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"1\" applyNumberFormat=\"1\"/><xf numFmtId=\"165\" applyNumberFormat=\"1\"/></cellXfs>"
    "</styleSheet>";

// A cell holding a number, a whole number or a shared-string index in <v>.
void numberCell(std::string& out, char column, int64_t row, int style, double value)
{
    cellStart(out, column, row, style);
    out += "<v>";
    appendNumber(out, value);
    out += "</v></c>";
}

void integerCell(std::string& out, char column, int64_t row, int style, int64_t value,
                 const char* type = nullptr)
{
    cellStart(out, column, row, style, type);
    out += "<v>";
    appendInteger(out, value);
    out += "</v></c>";
}

void writeRow(std::string& out, int64_t row, const BenchRow& values)
{
    out += "<row r=\"";
    appendInteger(out, row);
    out += "\" spans=\"1:12\">";
    integerCell(out, 'A', row, 0, values.id);
    numberCell(out, 'B', row, 1, values.price());
    integerCell(out, 'C', row, 2, values.date);
    numberCell(out, 'D', row, 3, values.stamp());
    numberCell(out, 'E', row, 4, values.rate());
    integerCell(out, 'F', row, 0, 12 + values.category, "s");
    integerCell(out, 'G', row, 0, 12 + kCategories + values.customer, "s");
    cellStart(out, 'H', row, 0, "b");
    out += values.active ? "<v>1</v></c>" : "<v>0</v></c>";
    cellStart(out, 'I', row, 0);
    out += "<f>B";
    appendInteger(out, row);
    out += "*E";
    appendInteger(out, row);
    out += "</f><v>";
    appendNumber(out, values.amount());
    out += "</v></c>";
    numberCell(out, 'J', row, 0, values.reading);
    integerCell(out, 'K', row, 5, values.count);
    numberCell(out, 'L', row, 6, values.balance());
    out += "</row>";
}

std::string sharedStrings()
{
    std::string out =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"") +
        kMainNs + "\">";
    for (const char* title : sw::bench::kTitles)
        out += std::string("<si><t>") + title + "</t></si>";
    for (int i = 0; i < kCategories; ++i) {
        std::string category = sw::bench::categoryText(i);
        category.replace(category.find('&'), 1, "&amp;");
        out += "<si><t>" + category + "</t></si>";
    }
    for (int i = 0; i < kCustomers; ++i)
        out += "<si><t>" + sw::bench::customerText(i) + "</t></si>";
    return out + "</sst>";
}

void add(zip_t* archive, const char* name, zip_source_t* source)
{
    if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
        std::cerr << "cannot add " << name << ": " << zip_strerror(archive) << "\n";
        std::exit(1);
    }
}

void addText(zip_t* archive, const char* name, const std::string& text, std::vector<std::string>& keep)
{
    keep.push_back(text);
    add(archive, name, zip_source_buffer(archive, keep.back().data(), keep.back().size(), 0));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: sw_xlsx_make_workbook ROWS FILE.xlsx\n";
        return 2;
    }
    const int64_t rows = std::atoll(argv[1]);
    const std::string path = argv[2];
    const std::string sheetPath = path + ".sheet1.xml";
    {
        std::ofstream sheet(sheetPath, std::ios::binary);
        std::string out =
            std::string(
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"") +
            kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><dimension ref=\"A1:L" + std::to_string(rows + 1) +
            "\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
            "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData><row r=\"1\" spans=\"1:12\">";
        for (int column = 0; column < 12; ++column) {
            cellStart(out, static_cast<char>('A' + column), 1, 0, "s");
            out += "<v>" + std::to_string(column) + "</v></c>";
        }
        out += "</row>";
        sw::bench::RowSource values;
        for (int64_t row = 2; row <= rows + 1; ++row) {
            writeRow(out, row, values.next());
            if (out.size() > (1u << 20)) {
                sheet << out;
                out.clear();
            }
        }
        out +=
            "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
            "footer=\"0.3\"/></worksheet>";
        sheet << out;
    }
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        std::cerr << "cannot create " << path << "\n";
        return 1;
    }
    std::vector<std::string> keep;
    keep.reserve(8);
    addText(archive, "[Content_Types].xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
            "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
            "ContentType=\"application/"
            "xml\"/><Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>",
            keep);
    addText(archive, "_rels/.rels",
            std::string("<Relationships xmlns=\"") + kPackageRelNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                kRelNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>",
            keep);
    addText(archive, "xl/workbook.xml",
            std::string("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs +
                "\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets><sheet name=\"Data\" "
                "sheetId=\"1\" "
                "r:id=\"rId1\"/></sheets></workbook>",
            keep);
    addText(archive, "xl/_rels/workbook.xml.rels",
            std::string("<Relationships xmlns=\"") + kPackageRelNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                kRelNs + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                kRelNs + "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"" + kRelNs +
                "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>",
            keep);
    addText(archive, "xl/styles.xml", kStyles, keep);
    addText(archive, "xl/sharedStrings.xml", sharedStrings(), keep);
    add(archive, "xl/worksheets/sheet1.xml", zip_source_file(archive, sheetPath.c_str(), 0, -1));
    const int closed = zip_close(archive);
    std::filesystem::remove(sheetPath);
    if (closed != 0) {
        std::cerr << "cannot write " << path << "\n";
        return 1;
    }
    return 0;
}

// The benchmark rows as a spreadsheet saves them as CSV: the texts its formats show, a field
// in double quotes where it holds a comma, lines ended by CR LF.
#include "../common/BenchRows.h"
#include "Writers.h"

#include <fstream>
#include <stdexcept>

namespace sw::bench {
namespace {

void writeRow(std::string& out, const BenchRow& row)
{
    appendInteger(out, row.id);
    out += ",\"";
    appendGrouped(out, row.priceCents);
    out += "\",";
    appendDate(out, row.date);
    out += ',';
    appendIsoDate(out, 40000 + row.stampDay);
    out += ' ';
    appendTime(out, row.stampSecond);
    out += ',';
    appendPercent(out, row.rateBasis);
    out += ',';
    out += categoryText(row.category);
    out += ',';
    out += customerText(row.customer);
    out += row.active ? ",TRUE," : ",FALSE,";
    appendGeneral(out, row.amount());
    out += ',';
    appendGeneral(out, row.reading);
    out += ',';
    appendInteger(out, row.count);
    out += ",\"";
    appendCurrency(out, row.balanceCents);
    out += "\"\r\n";
}

} // namespace

void writeCsv(int64_t rows, const std::string& path)
{
    std::ofstream file(path, std::ios::binary);
    std::string out;
    for (int column = 0; column < kColumns; ++column) {
        out += column == 0 ? "" : ",";
        out += kTitles[column];
    }
    out += "\r\n";
    RowSource source;
    for (int64_t i = 0; i < rows; ++i) {
        writeRow(out, source.next());
        if (out.size() > (1u << 20)) {
            file << out;
            out.clear();
        }
    }
    file << out;
    if (!file.flush())
        throw std::runtime_error("cannot write " + path);
}

} // namespace sw::bench

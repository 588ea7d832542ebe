/*
 * Builds the --report JSON from the run's workbook records and writes it through AtomicFile.
 */
#include "cli/RunRecord.h"

#include "cli/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace sw::cli {

std::string reportJson(const std::vector<WorkbookRecord>& records)
{
    // ordered_json keeps keys in insertion order, so each entry reads path, status, then output or
    // step and reason, seconds, sheets, tables.
    nlohmann::ordered_json workbooks = nlohmann::ordered_json::array();
    for (const WorkbookRecord& record : records) {
        nlohmann::ordered_json entry;
        entry["path"] = record.path;
        entry["status"] = record.converted ? "converted" : "failed";
        if (record.converted) {
            entry["output"] = record.output;
        } else {
            entry["step"] = record.step;
            entry["reason"] = record.reason;
        }
        entry["seconds"] = record.seconds;
        nlohmann::ordered_json sheets = nlohmann::ordered_json::array();
        nlohmann::ordered_json tables = nlohmann::ordered_json::array();
        for (const sql::TableSummary& table : record.tables) {
            // Each sheet is listed once, in the order its first table appears: two tables from
            // "Orders" give one "Orders".
            if (std::find(sheets.begin(), sheets.end(), table.sheet) == sheets.end())
                sheets.push_back(table.sheet);
            nlohmann::ordered_json columns = nlohmann::ordered_json::array();
            for (size_t k = 0; k < table.columns.size(); ++k)
                columns.push_back({{"name", table.columns[k]}, {"type", table.types.at(k)}});
            tables.push_back(
                {{"name", table.name}, {"sheet", table.sheet}, {"rows", table.rows}, {"columns", columns}});
        }
        entry["sheets"] = sheets;
        entry["tables"] = tables;
        workbooks.push_back(entry);
    }
    const nlohmann::ordered_json report = {{"workbooks", workbooks}};
    // Indents by 2 and keeps non-ASCII text as it is; bytes that are not valid UTF-8 become U+FFFD
    // instead of throwing, and a newline ends the text.
    return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void writeReport(const std::string& path, const std::vector<WorkbookRecord>& records)
{
    AtomicFile file(path);
    // The whole text is built before anything is written to the file.
    const std::string text = reportJson(records);
    file.stream().write(text.data(), static_cast<std::streamsize>(text.size()));
    file.commit();
}

} // namespace sw::cli

// The --report file: one record per workbook of a run, as JSON, for a job runner that retries
// what failed and checks what loaded.
#pragma once

#include "convert/sql/StatementWriter.h"

#include <string>
#include <vector>

namespace sw::cli {

struct WorkbookRecord {
    std::string path;
    std::string output; // the file its lines went to; "-" for standard output
    bool converted = false;
    std::string step;   // of a failure: "open" or "convert"
    std::string reason; // of a failure, as the message on standard error says it
    std::vector<sql::TableSummary> tables;
    double seconds = 0;
};

// The report as JSON text:
//   {"workbooks": [{"path": "orders.xlsx", "status": "converted", "output": "-", "seconds": 0.42,
//                   "sheets": ["Orders"], "tables": [{"name": "Table1_Orders", "sheet": "Orders",
//                   "rows": 120, "columns": [{"name": "Id", "type": "BIGINT"}, ...]}]},
//                  {"path": "gone.xlsx", "status": "failed", "step": "open",
//                   "reason": "the file does not exist.", "seconds": 0.0, "sheets": [], "tables": []}]}
// Texts that are not UTF-8 (a path can be any bytes) have U+FFFD for what is not.
[[nodiscard]] std::string reportJson(const std::vector<WorkbookRecord>& records);

// Writes reportJson to `path`, replacing the file once complete; throws std::runtime_error
// naming the reason when it cannot.
void writeReport(const std::string& path, const std::vector<WorkbookRecord>& records);

} // namespace sw::cli

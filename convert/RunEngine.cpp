#include "convert/RunEngine.h"

#include "convert/excel/ServerAccess.h"

#include <memory>

namespace sw::convert {
namespace {

// Gives up what a failed workbook wrote since `saved` and says what became of it.
LinesLeft abandonWorkbook(sql::StatementWriter& writer, const sql::StatementWriter::Checkpoint& saved,
                          const ResultsSink& results, uint64_t written)
{
    if (results.broken())
        return LinesLeft::OutputBroken;
    if (writer.abandon(saved))
        return LinesLeft::RolledBack;
    if (written == 0)
        return LinesLeft::None;
    return saved.mark ? LinesLeft::TakenBack : LinesLeft::Stayed;
}

// Walks the open workbook in the scope of the options; false when the report gave no block.
bool walkWorkbook(excel::Application& application, excel::Workbook& workbook,
                  const ConversionOptions& options, const WalkTarget& target, RunReport& report)
{
    switch (options.scope) {
    case Scope::EntireWorkbook:
        ConvertEntireWorkbook(workbook, options, target);
        return true;
    case Scope::ActiveSheet:
        ConvertActiveSheet(workbook, options, target);
        return true;
    case Scope::Block: {
        const std::optional<excel::Range> block = report.blockFor(application, workbook);
        if (!block)
            return false;
        ConvertBlock(workbook, *block, options, target);
        return true;
    }
    case Scope::None:
        return true;
    }
    return true;
}

} // namespace

RunOutcome runConversion(const WorkbookPaths& paths, const ConversionOptions& options, excel::Server& server,
                         ResultsSink& results, RunReport& report)
{
    RunOutcome outcome;
    outcome.workbooks = paths.count();
    sql::StatementWriter writer(options.statements, results);
    // Emptying the results belongs to the run's first walk of a whole workbook or sheet, before
    // that workbook's lines are marked, so no other workbook's lines are lost.
    bool clearFirst = options.scope == Scope::EntireWorkbook || options.scope == Scope::ActiveSheet;

    for (int32_t number = 1; number <= outcome.workbooks && !outcome.cancelled && !results.broken();
         ++number) {
        std::string path;
        try {
            path = paths.path(number);
        } catch (...) {
            ++outcome.failed;
            report.failed({number, path, RunStep::ListPath, std::current_exception()});
            continue;
        }
        if (!report.startWorkbook(number, outcome.workbooks, path)) {
            outcome.cancelled = true;
            break;
        }
        {
            std::unique_ptr<excel::Application> application;
            excel::Workbook* workbook = nullptr;
            try {
                application = excel::OpenWorkbook(server, path);
                excel::WorkbookList& open = application->Workbooks();
                workbook = &open.item(open.count());
            } catch (...) {
                ++outcome.failed;
                report.failed({number, path, RunStep::Open, std::current_exception()});
                report.closed(number);
                continue;
            }
            if (clearFirst) {
                writer.clearResults();
                clearFirst = false;
            }
            // A workbook that fails leaves no rows: its lines are taken back where the results can
            // do that, else each workbook is a transaction of its own and the failed one's is
            // rolled back.
            const sql::StatementWriter::Checkpoint saved = writer.checkpoint();
            try {
                const WalkTarget target{writer, paths.firstPlace() + number - 1, ClearResults::No, &report};
                const bool walked = walkWorkbook(*application, *workbook, options, target, report);
                application->Quit();
                if (!saved.mark)
                    writer.commit();
                results.checkWritten();
                const std::vector<sql::TableSummary> tables = writer.takeTableSummaries();
                if (walked) {
                    ++outcome.converted;
                    report.converted(number, path, tables, writer.takeNotes());
                } else {
                    ++outcome.declined;
                }
            } catch (const RunCancelled&) {
                outcome.cancelled = true;
            } catch (...) {
                const std::exception_ptr fault = std::current_exception();
                const uint64_t written = writer.linesSince(saved);
                const LinesLeft left = abandonWorkbook(writer, saved, results, written);
                (void)writer.takeTableSummaries(); // of rows that are gone or rolled back
                ++outcome.failed;
                report.failed({number, path, RunStep::Walk, fault, written, left});
            }
        }
        report.closed(number);
    }
    // The rows of an unfinished multi-row INSERT and the COMMIT of an open transaction.
    if (!results.broken()) {
        try {
            writer.finish();
            results.checkWritten();
        } catch (...) {
            report.finishFailed(std::current_exception());
        }
    }
    return outcome;
}

} // namespace sw::convert

// The conversion run that every caller drives (the window's "Start Converting", the command
// line, the SQL output dialog's preview): each listed workbook in order, opened in a fresh
// server instance, walked in the chosen scope and written through one statement writer. The
// engine decides what becomes of a workbook that fails (its lines taken back where the results
// can do that, else its own transaction rolled back); the caller only hears of it through a
// RunReport and words it in its own way.
#pragma once

#include "convert/ConversionOptions.h"
#include "convert/Excel1.h"
#include "convert/ResultsSink.h"
#include "convert/excel/Application.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace sw::convert {

// The workbooks of a run, counted from 1.
class WorkbookPaths {
public:
    virtual ~WorkbookPaths() = default;
    [[nodiscard]] virtual int32_t count() const = 0;
    // The place of workbook 1 among all the workbooks of a batch that is run in parts, for the
    // table names' {n}.
    [[nodiscard]] virtual int32_t firstPlace() const { return 1; }
    // The path of workbook `number`; may throw, which fails that workbook alone.
    [[nodiscard]] virtual std::string path(int32_t number) const = 0;
};

// Paths held in a vector.
class PathList final : public WorkbookPaths {
public:
    explicit PathList(const std::vector<std::string>& paths, int32_t firstPlace = 1)
        : m_paths(paths), m_firstPlace(firstPlace)
    {
    }
    [[nodiscard]] int32_t count() const override { return static_cast<int32_t>(m_paths.size()); }
    [[nodiscard]] int32_t firstPlace() const override { return m_firstPlace; }
    [[nodiscard]] std::string path(int32_t number) const override
    {
        return m_paths.at(static_cast<size_t>(number - 1));
    }

private:
    const std::vector<std::string>& m_paths;
    int32_t m_firstPlace;
};

// The step of a workbook that failed.
enum class RunStep {
    ListPath, // its path could not be taken from the list
    Open,     // it did not open
    Walk,     // its cells could not be converted, or its lines not written
};

// What became of the lines a failed workbook had written.
enum class LinesLeft {
    None,         // it had written none
    TakenBack,    // they were taken out of the results
    RolledBack,   // they stay, ending in ROLLBACK: loading them adds none of its rows
    Stayed,       // they stay, without a transaction to roll back
    OutputBroken, // the output takes nothing more, a ROLLBACK neither: the run ends
};

struct WorkbookFailure {
    int32_t number = 0;
    const std::string& path;
    RunStep step = RunStep::Open;
    std::exception_ptr fault;  // what the step threw
    uint64_t linesWritten = 0; // lines it had written before the fault
    LinesLeft linesLeft = LinesLeft::None;
};

// How a run ended.
struct RunOutcome {
    int32_t workbooks = 0;  // listed
    int32_t failed = 0;     // not opened or not converted
    int32_t declined = 0;   // block scope: no block was given
    bool cancelled = false; // the report stopped the run
    int32_t converted = 0;  // converted completely
};

// What a run tells its caller, and what it asks. The progress calls of RunProgress come from the
// thread that runs the engine; every default lets the run go on.
class RunReport : public RunProgress {
public:
    bool startWorkbook(int32_t number, int32_t total, const std::string& path) override
    {
        (void)number, (void)total, (void)path;
        return true;
    }
    bool rowDone() override { return true; }
    bool keepGoing() override { return true; }

    // The block to convert of `workbook`, just opened in `application`; none skips the workbook
    // (counted as declined). Throwing fails the workbook.
    [[nodiscard]] virtual std::optional<excel::Range> blockFor(excel::Application& application,
                                                               excel::Workbook& workbook)
    {
        (void)application, (void)workbook;
        return std::nullopt;
    }
    // Workbook `number` was converted completely: `tables` are the tables it wrote to, with
    // their rows, and `notes` what the writer noted of its tables and columns (names changed,
    // types chosen).
    virtual void converted(int32_t number, const std::string& path,
                           const std::vector<sql::TableSummary>& tables,
                           const std::vector<std::string>& notes)
    {
        (void)number, (void)path, (void)tables, (void)notes;
    }
    virtual void failed(const WorkbookFailure& failure) = 0;
    // The run is done with workbook `number`, converted or not, and has released it.
    virtual void closed(int32_t number) { (void)number; }
    // Writing the lines held back at the end of the run failed.
    virtual void finishFailed(std::exception_ptr fault) = 0;
};

// Runs the conversion of `paths` with `options` through `server` into `results`. Throws only
// what the report's own calls throw. In the entire-workbook and active-sheet scopes the results
// are emptied once, by the first walk of the run, so every workbook's lines are kept; the block
// scope appends to what the results hold. A RunCancelled out of the report's progress ends the
// run at that row: the lines made so far stay and are finished (the COMMIT of an open
// transaction).
RunOutcome runConversion(const WorkbookPaths& paths, const ConversionOptions& options, excel::Server& server,
                         ResultsSink& results, RunReport& report);

} // namespace sw::convert

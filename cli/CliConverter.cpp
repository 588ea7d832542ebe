#include "cli/CliConverter.h"

#include "cli/AtomicFile.h"
#include "cli/RunRecord.h"
#include "cli/StandardInput.h"

#include "convert/Cores.h"
#include "convert/ExceptionText.h"
#include "convert/Pipeline.h"
#include "convert/RunEngine.h"
#include "convert/excel/ServerError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

namespace sw::cli {
namespace {

// Writes each line with CR LF as it comes; the command line never clears what it wrote, and
// takes lines back only from a file.
class StreamResults final : public convert::ResultsSink {
public:
    StreamResults(std::ostream& out, AtomicFile* file, std::ostream& err, std::string_view lineEnd,
                  bool progress)
        : m_out(out), m_file(file), m_err(err), m_lineEnd(lineEnd), m_progress(progress)
    {
    }

    void clear() override {}
    [[nodiscard]] std::optional<uint64_t> mark() override
    {
        if (!m_file)
            return std::nullopt;
        m_linesAtMark = m_lines;
        return m_file->size();
    }
    void takeBack(uint64_t mark) override
    {
        m_file->truncate(mark);
        m_lines = m_linesAtMark;
    }
    void append(std::string_view line) override
    {
        m_out.write(line.data(), static_cast<std::streamsize>(line.size()));
        m_out.write(m_lineEnd.data(), static_cast<std::streamsize>(m_lineEnd.size()));
        ++m_lines;
        if (!m_out && m_writeError == 0)
            m_writeError = errno != 0 ? errno : EIO;
        if (m_progress && m_lines % 10000 == 0)
            showProgress();
    }
    // Whether a write failed: the run stops, as nothing more can reach the output.
    [[nodiscard]] bool broken() const override { return m_writeError != 0; }
    // Throws, with the system's reason, when a write failed.
    void checkWritten() override
    {
        if (m_writeError == 0 && !m_file) {
            m_out.flush();
            if (!m_out)
                m_writeError = errno != 0 ? errno : EIO;
        }
        if (m_writeError != 0)
            throw std::runtime_error(std::string("cannot write to ") +
                                     (m_file ? "the output file" : "standard output") + ": " +
                                     std::strerror(m_writeError));
    }
    void startWorkbook(size_t number, size_t total)
    {
        m_workbook = number;
        m_total = total;
        m_lines = 0;
        if (m_progress)
            showProgress();
    }
    void finish()
    {
        if (m_progress)
            m_err << "\r\033[K" << std::flush;
    }

private:
    void showProgress()
    {
        m_err << "\rsheetwright-cli: workbook " << m_workbook << " of " << m_total << ", " << m_lines
              << " lines\033[K" << std::flush;
    }

    std::ostream& m_out;
    AtomicFile* m_file;
    std::ostream& m_err;
    std::string_view m_lineEnd;
    bool m_progress;
    size_t m_workbook = 0;
    size_t m_total = 0;
    size_t m_lines = 0;
    size_t m_linesAtMark = 0; // of the last mark()
    int m_writeError = 0;     // errno of the first write that failed
};

// The message of `fault`; for a workbook that could not be read, without the path the line
// already names.
std::string describeFailure(const std::exception_ptr& fault)
{
    try {
        std::rethrow_exception(fault);
    } catch (const excel::WorkbookReadError& error) {
        return error.reason();
    } catch (...) {
        return convert::describeCurrentException();
    }
}

// "1 line", "12 lines".
std::string lineCount(uint64_t lines)
{
    return std::to_string(lines) + (lines == 1 ? " line" : " lines");
}

// What the run tells, on standard error: one line for each workbook that fails, with what
// became of its lines, and the writer's notes of each one converted; and a record of each
// workbook for --report.
class CliReport final : public convert::RunReport {
public:
    CliReport(const CliOptions& options, StreamResults& results, std::ostream& err, OpenAhead* ahead)
        : m_options(options), m_results(results), m_err(err), m_ahead(ahead)
    {
    }

    bool startWorkbook(int32_t number, int32_t total, const std::string& path) override
    {
        m_results.startWorkbook(static_cast<size_t>(number), static_cast<size_t>(total));
        WorkbookRecord& record = m_records.emplace_back();
        record.path = path;
        record.output = m_options.output.value_or("-");
        m_started = std::chrono::steady_clock::now();
        return true;
    }
    std::optional<excel::Range> blockFor(excel::Application&, excel::Workbook& workbook) override
    {
        return excel::blockAt(workbook, m_options.block.value());
    }
    void converted(int32_t, const std::string& path, const std::vector<sql::TableSummary>& tables,
                   const std::vector<std::string>& notes) override
    {
        m_records.back().converted = true;
        m_records.back().tables = tables;
        m_records.back().seconds = secondsSinceStart();
        if (!notes.empty())
            m_results.finish(); // the progress line gives way
        for (const std::string& note : notes)
            m_err << "sheetwright-cli: " << path << ": " << note << "\n";
    }
    void failed(const convert::WorkbookFailure& failure) override
    {
        WorkbookRecord& record = m_records.back();
        record.step = failure.step == convert::RunStep::Walk ? "convert" : "open";
        record.reason = describeFailure(failure.fault);
        record.seconds = secondsSinceStart();
        tell(failure.path, failure.fault);
        if (failure.linesLeft == convert::LinesLeft::RolledBack)
            m_err << "sheetwright-cli: " << failure.path << ": " << lineCount(failure.linesWritten)
                  << " of it went out before the failure; its transaction ends in ROLLBACK\n";
        else if (failure.linesLeft == convert::LinesLeft::Stayed)
            m_err << "sheetwright-cli: " << failure.path << ": " << lineCount(failure.linesWritten)
                  << " of it went out before the failure and stay (--transaction, or -o FILE, "
                     "leaves none)\n";
    }
    void closed(int32_t) override
    {
        if (m_ahead)
            m_ahead->done();
    }
    void finishFailed(std::exception_ptr fault) override { tell("output", fault); }

    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] std::vector<WorkbookRecord> takeRecords() { return std::move(m_records); }

private:
    [[nodiscard]] double secondsSinceStart() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    }

    void tell(const std::string& subject, const std::exception_ptr& fault)
    {
        m_results.finish();
        m_err << "sheetwright-cli: " << subject << ": " << describeFailure(fault) << "\n";
        m_status = kExitFailure;
    }

    const CliOptions& m_options;
    StreamResults& m_results;
    std::ostream& m_err;
    OpenAhead* m_ahead;
    int m_status = kExitOk;
    std::vector<WorkbookRecord> m_records;
    std::chrono::steady_clock::time_point m_started;
};

// What a run did: its exit status, how many workbooks it converted, and the record of each.
struct RunOutcome {
    int status = kExitOk;
    int32_t converted = 0;
    std::vector<WorkbookRecord> records;
};

// A run that could not start.
RunOutcome failedRun()
{
    RunOutcome outcome;
    outcome.status = kExitFailure;
    return outcome;
}

// Converts every workbook in argument order through the run engine; `ahead` is told when each
// is done with.
RunOutcome convertInOrder(const CliOptions& options, excel::WorkbookOpener& opener, OpenAhead* ahead,
                          std::ostream& out, AtomicFile* file, std::ostream& err, bool progress)
{
    excel::EmbeddedServer server(opener, nullptr);
    StreamResults results(out, file, err, options.conversion.lineEnd, progress);
    CliReport report(options, results, err, ahead);
    const convert::PathList paths(options.workbooks, options.firstPlace);
    const convert::RunOutcome outcome =
        convert::runConversion(paths, options.conversion, server, results, report);
    results.finish();
    return {report.status(), outcome.converted, report.takeRecords()};
}

RunOutcome convertAll(const CliOptions& options, const OpenerFactory& makeOpener, std::ostream& out,
                      std::ostream& err, bool progress, AtomicFile* file)
{
    const unsigned jobs = options.jobs != 0 ? options.jobs : static_cast<unsigned>(convert::defaultJobs());
    if (jobs == 1 || options.workbooks.size() <= 1) {
        const std::unique_ptr<excel::WorkbookOpener> opener = makeOpener();
        return convertInOrder(options, *opener, nullptr, out, file, err, progress);
    }
    OpenAhead ahead(options.workbooks, options.conversion.scope, jobs, makeOpener);
    return convertInOrder(options, ahead, &ahead, out, file, err, progress);
}

} // namespace

int convertWorkbooks(const CliOptions& options, excel::WorkbookOpener& opener, std::ostream& out,
                     std::ostream& err, bool progress, AtomicFile* file)
{
    return convertInOrder(options, opener, nullptr, out, file, err, progress).status;
}

int convertWorkbooks(const CliOptions& options, const OpenerFactory& makeOpener, std::ostream& out,
                     std::ostream& err, bool progress, AtomicFile* file)
{
    return convertAll(options, makeOpener, out, err, progress, file).status;
}

namespace {

// "STEM.sql" for each stem, a name given already followed by -2, -3, ...
std::vector<std::string> sqlFileNames(const std::vector<std::string>& stems)
{
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const std::string& stem : stems) {
        std::string name = stem + ".sql";
        for (int n = 2; !taken.insert(name).second; ++n)
            name = stem + "-" + std::to_string(n) + ".sql";
        names.push_back(std::move(name));
    }
    return names;
}

// A worksheet's name as a file name: what a path cannot hold (a slash, a control character, a
// name of only dots) made "_".
std::string sheetFileStem(const std::string& sheet)
{
    std::string stem = sheet;
    for (char& c : stem) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    }
    if (stem.find_first_not_of('.') == std::string::npos)
        stem = "_" + stem;
    return stem;
}

// The worksheets of the workbook at `path` that --split sheet gives a file each: those --sheet
// picks, else every one. Empty when the workbook does not open (its run then reports why).
std::vector<std::string> sheetsToSplit(const CliOptions& options, const std::string& path,
                                       const OpenerFactory& makeOpener)
{
    if (!options.conversion.sheets.empty())
        return options.conversion.sheets;
    std::vector<std::string> names;
    try {
        const std::unique_ptr<excel::WorkbookOpener> opener = makeOpener();
        const std::unique_ptr<excel::Workbook> book = opener->open(path);
        for (const excel::Worksheet* sheet : book->Worksheets())
            names.push_back(sheet->name());
    } catch (...) {
        names.clear();
    }
    return names;
}

} // namespace

std::vector<std::string> outputNames(const std::vector<std::string>& workbooks)
{
    std::vector<std::string> stems;
    for (const std::string& path : workbooks) {
        std::string stem = path == kStandardInput ? "stdin" : std::filesystem::path(path).stem().string();
        stems.push_back(stem.empty() ? "workbook" : stem);
    }
    return sqlFileNames(stems);
}

namespace {

RunOutcome runAll(const CliOptions& options, const OpenerFactory& makeOpener, std::ostream& out,
                  std::ostream& err, bool progress);

// Adds what one run did to what the runs before it did.
void addOutcome(RunOutcome& whole, RunOutcome part)
{
    whole.status = std::max(whole.status, part.status);
    whole.converted += part.converted;
    for (WorkbookRecord& record : part.records)
        whole.records.push_back(std::move(record));
}

// Workbook `index` of the batch as a run of its own into `file`; with --split sheet into a
// folder named as that file would be, with a file per worksheet. Messages go to `messages`.
RunOutcome convertIntoFolder(const CliOptions& options, size_t index, const std::filesystem::path& file,
                             const OpenerFactory& makeOpener, std::ostream& messages)
{
    CliOptions one = options;
    one.workbooks = {options.workbooks[index]};
    one.output = file.string();
    one.outputDir.reset();
    one.splitSheets = false;
    one.jobs = 1;
    one.firstPlace = static_cast<int32_t>(index) + 1;
    std::ostringstream unused;
    const std::vector<std::string> sheets = options.splitSheets
                                                ? sheetsToSplit(options, one.workbooks[0], makeOpener)
                                                : std::vector<std::string>{};
    if (sheets.empty())
        return runAll(one, makeOpener, unused, messages, false);

    std::vector<std::string> stems;
    for (const std::string& sheet : sheets)
        stems.push_back(sheetFileStem(sheet));
    const std::vector<std::string> sheetFiles = sqlFileNames(stems);
    const std::filesystem::path folder = file.parent_path() / file.stem();
    std::error_code ignored; // a folder that cannot be made fails each file's run
    std::filesystem::create_directories(folder, ignored);
    RunOutcome whole;
    for (size_t k = 0; k < sheets.size(); ++k) {
        one.conversion.sheets = {sheets[k]};
        one.output = (folder / sheetFiles[k]).string();
        addOutcome(whole, runAll(one, makeOpener, unused, messages, false));
    }
    return whole;
}

// Each workbook into a file of its own in options.outputDir: the workbooks are independent, so
// up to `jobs` are converted at once, each as a run of its own; their messages come in
// argument order.
RunOutcome convertToFolder(const CliOptions& options, const OpenerFactory& makeOpener, std::ostream& err)
{
    std::error_code failed;
    std::filesystem::create_directories(*options.outputDir, failed);
    if (failed) {
        err << "sheetwright-cli: --output-dir " << *options.outputDir << ": " << failed.message() << "\n";
        return failedRun();
    }
    const std::vector<std::string> names = outputNames(options.workbooks);
    struct Converted {
        RunOutcome outcome;
        std::string messages;
    };
    const auto count = static_cast<int64_t>(options.workbooks.size());
    const int jobs = static_cast<int>(options.jobs != 0 ? options.jobs : convert::defaultJobs());
    convert::Pipeline<Converted> runs(
        static_cast<size_t>(jobs),
        [&](convert::Pipeline<Converted>::Feed& feed) {
            while (std::optional<convert::Pipeline<Converted>::Slot> slot = feed.claim()) {
                const auto index = static_cast<size_t>(slot->index());
                std::ostringstream messages;
                slot->item.outcome = convertIntoFolder(
                    options, index, std::filesystem::path(*options.outputDir) / names[index], makeOpener,
                    messages);
                slot->item.messages = messages.str();
                feed.deliver(std::move(*slot));
            }
        },
        static_cast<int>(std::min<int64_t>(jobs, count)), count);
    RunOutcome all;
    while (std::optional<Converted> done = runs.next()) {
        err << done->messages;
        addOutcome(all, std::move(done->outcome));
    }
    return all;
}

RunOutcome runAll(const CliOptions& options, const OpenerFactory& makeOpener, std::ostream& out,
                  std::ostream& err, bool progress)
{
    if (options.outputDir)
        return convertToFolder(options, makeOpener, err);
    if (!options.output)
        return convertAll(options, makeOpener, out, err, progress, nullptr);
    try {
        AtomicFile file(*options.output);
        RunOutcome outcome = convertAll(options, makeOpener, file.stream(), err, progress, &file);
        // A file that no workbook went into stays as it was.
        if (outcome.converted > 0)
            file.commit();
        return outcome;
    } catch (const std::exception& e) {
        err << "sheetwright-cli: " << e.what() << "\n";
        return failedRun();
    }
}

} // namespace

int runConversion(const CliOptions& options, const OpenerFactory& makeOpener, std::ostream& out,
                  std::ostream& err, bool progress)
{
    const RunOutcome outcome = runAll(options, makeOpener, out, err, progress);
    if (!options.report)
        return outcome.status;
    try {
        writeReport(*options.report, outcome.records);
        return outcome.status;
    } catch (const std::exception& e) {
        err << "sheetwright-cli: --report " << *options.report << ": " << e.what() << "\n";
        return kExitFailure;
    }
}

} // namespace sw::cli

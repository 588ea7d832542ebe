#include "cli/CliConverter.h"

#include "cli/AtomicFile.h"

#include "BuildConfig.h"
#include "convert/ColumnTypes.h"
#include "convert/Excel1.h"
#include "convert/ExceptionText.h"
#include "convert/TableNameTemplate.h"
#include "convert/excel/ServerAccess.h"
#include "convert/excel/ServerError.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <thread>

namespace sw::cli {
namespace {
using convert::ClearResults;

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
    [[nodiscard]] bool failed() const { return m_writeError != 0; }
    // Throws, with the system's reason, when a write failed.
    void checkWritten()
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

// The block the --block reference names, in the most recently opened workbook.
class FixedBlockPrompt final : public excel::BlockPrompt {
public:
    explicit FixedBlockPrompt(std::optional<std::string> reference) : m_reference(std::move(reference)) {}
    std::optional<std::string> askForBlock(std::string_view, excel::Workbook&) override
    {
        return m_reference;
    }

private:
    std::optional<std::string> m_reference;
};

void convertOne(const CliOptions& options, excel::Application& app, convert::WalkTarget target)
{
    excel::Workbook& workbook = app.Workbooks().item(app.Workbooks().count());
    switch (options.conversion.scope) {
    case convert::Scope::EntireWorkbook:
        convert::ConvertEntireWorkbook(workbook, options.conversion, target);
        break;
    case convert::Scope::ActiveSheet:
        convert::ConvertActiveSheet(workbook, options.conversion, target);
        break;
    case convert::Scope::Block: {
        // Asked directly, not through the silent prompt, so a bad reference is named.
        const std::optional<excel::Range> block =
            app.InputBox(excel::kBlockPromptText, excel::Application::kReferenceInput);
        if (!block)
            throw excel::ServerError("no block given");
        convert::ConvertBlock(workbook, *block, options.conversion, target);
        break;
    }
    case convert::Scope::None:
        break;
    }
}

// The current exception's message; for a workbook that could not be read, without the path
// the line already names.
std::string describeFailure()
{
    try {
        throw;
    } catch (const excel::WorkbookReadError& error) {
        return error.reason();
    } catch (...) {
        return convert::describeCurrentException();
    }
}

// What a run did: its exit status, and how many workbooks it converted.
struct RunOutcome {
    int status = kExitOk;
    size_t converted = 0;
};

// "1 line", "12 lines".
std::string lineCount(uint64_t lines)
{
    return std::to_string(lines) + (lines == 1 ? " line" : " lines");
}

// Converts every workbook in argument order; `ahead` is told when each is done with. A workbook
// that fails gives no lines: they are cut off the file again, or on a stream that cannot take
// them back its open transaction is rolled back (each workbook is then a transaction of its
// own) and the message says what was written.
RunOutcome convertInOrder(const CliOptions& options, excel::WorkbookOpener& opener, OpenAhead* ahead,
                          std::ostream& out, AtomicFile* file, std::ostream& err, bool progress)
{
    FixedBlockPrompt prompt(options.block);
    excel::EmbeddedServer server(opener, &prompt);
    StreamResults results(out, file, err, options.conversion.lineEnd, progress);
    sql::StatementWriter writer(options.conversion.statements, results);
    RunOutcome outcome;
    auto report = [&](const std::string& subject) {
        results.finish();
        err << "sheetwright-cli: " << subject << ": " << describeFailure() << "\n";
        outcome.status = kExitFailure;
    };
    for (size_t i = 0; i < options.workbooks.size() && !results.failed(); ++i) {
        const std::string& path = options.workbooks[i];
        results.startWorkbook(i + 1, options.workbooks.size());
        const sql::StatementWriter::Checkpoint saved = writer.checkpoint();
        try {
            std::unique_ptr<excel::Application> app = excel::OpenWorkbook(server, path);
            convertOne(options, *app, {writer, static_cast<int32_t>(i + 1), ClearResults::No});
            app->Quit();
            if (!saved.mark)
                writer.commit();
            results.checkWritten();
            ++outcome.converted;
            const std::vector<std::string> notes = writer.takeNotes();
            if (!notes.empty())
                results.finish(); // the progress line gives way
            for (const std::string& note : notes)
                err << "sheetwright-cli: " << path << ": " << note << "\n";
        } catch (...) {
            report(path);
            const uint64_t written = writer.linesSince(saved);
            if (results.failed()) {
                // Nothing reaches the output any more, a ROLLBACK neither: the run ends here.
            } else if (writer.abandon(saved))
                err << "sheetwright-cli: " << path << ": " << lineCount(written)
                    << " of it went out before the failure; its transaction ends in ROLLBACK\n";
            else if (!saved.mark && written > 0)
                err << "sheetwright-cli: " << path << ": " << lineCount(written)
                    << " of it went out before the failure and stay (--transaction, or -o FILE, "
                       "leaves none)\n";
        }
        if (ahead)
            ahead->done();
    }
    try {
        if (!results.failed()) { // else the workbook that met the fault named it
            writer.finish();
            results.checkWritten();
        }
    } catch (...) {
        report("output");
    }
    results.finish();
    return outcome;
}

RunOutcome convertAll(const CliOptions& options, const OpenerFactory& makeOpener, std::ostream& out,
                      std::ostream& err, bool progress, AtomicFile* file)
{
    const unsigned jobs =
        options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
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

int runConversion(const CliOptions& options, const OpenerFactory& makeOpener, std::ostream& out,
                  std::ostream& err, bool progress)
{
    if (!options.output)
        return convertAll(options, makeOpener, out, err, progress, nullptr).status;
    try {
        AtomicFile file(*options.output);
        const RunOutcome outcome = convertAll(options, makeOpener, file.stream(), err, progress, &file);
        // A file that no workbook went into stays as it was.
        if (outcome.converted > 0)
            file.commit();
        return outcome.status;
    } catch (const std::exception& e) {
        err << "sheetwright-cli: " << e.what() << "\n";
        return kExitFailure;
    }
}

} // namespace sw::cli

#include "cli/CliConverter.h"

#include "BuildConfig.h"
#include "convert/Excel1.h"
#include "convert/excel/ServerAccess.h"
#include "convert/excel/ServerError.h"
#include "platform/ErrorReport.h"

#include <CLI/CLI.hpp>
#include <map>

namespace sw::cli {
namespace {
using convert::ClearResults;

// Writes each line with CR LF as it comes; the command line never clears what it wrote.
class StreamResults final : public convert::ResultsSink {
public:
    StreamResults(std::ostream& out, std::ostream& err, bool progress) : m_out(out), m_err(err), m_progress(progress) {}

    void clear() override {}
    void append(std::string_view line) override
    {
        m_out.write(line.data(), static_cast<std::streamsize>(line.size()));
        m_out.write("\r\n", 2);
        if (m_progress && ++m_lines % 10000 == 0)
            showProgress();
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
        m_err << "\rsheetwright-cli: workbook " << m_workbook << " of " << m_total << ", " << m_lines << " lines\033[K"
              << std::flush;
    }

    std::ostream& m_out;
    std::ostream& m_err;
    bool m_progress;
    size_t m_workbook = 0;
    size_t m_total = 0;
    size_t m_lines = 0;
};

// The block the --block reference names, in the most recently opened workbook.
class FixedBlockPrompt final : public excel::BlockPrompt {
public:
    explicit FixedBlockPrompt(std::optional<std::string> reference) : m_reference(std::move(reference)) {}
    std::optional<std::string> askForBlock(std::string_view, excel::Workbook&) override { return m_reference; }

private:
    std::optional<std::string> m_reference;
};

void convertOne(const CliOptions& options, excel::Application& app, StreamResults& results)
{
    excel::Workbook& workbook = app.Workbooks().item(app.Workbooks().count());
    switch (options.conversion.scope) {
    case convert::Scope::EntireWorkbook:
        convert::ConvertEntireWorkbook(workbook, options.conversion, results, ClearResults::No);
        break;
    case convert::Scope::ActiveSheet:
        convert::ConvertActiveSheet(workbook, options.conversion, results, ClearResults::No);
        break;
    case convert::Scope::Block: {
        // Asked directly, not through the silent prompt, so a bad reference is named.
        const std::optional<excel::Range> block = app.InputBox(excel::kBlockPromptText, excel::Application::kReferenceInput);
        if (!block)
            throw excel::ServerError("no block given");
        convert::ConvertBlock(workbook, *block, options.conversion, results);
        break;
    }
    case convert::Scope::None:
        break;
    }
}

} // namespace

ParseResult parseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CLI::App app{"Converts the cells of spreadsheet workbooks into SQL CREATE TABLE and INSERT INTO lines.",
                 "sheetwright-cli"};
    CliOptions options;
    std::string scope = "entire";
    std::string mode = "create";
    bool noSemicolon = false;
    std::string output;
    app.add_option("-s,--scope", scope, "entire: every worksheet; active: the active sheet; block: --block")
        ->check(CLI::IsMember({"entire", "active", "block"}))
        ->capture_default_str();
    app.add_option("-b,--block", options.block,
                   "with --scope block: an A1-style range, optionally with a sheet: 'Sheet 2'!B2:D5; "
                   "without a sheet, the active sheet");
    app.add_option("-m,--mode", mode, "create: CREATE TABLE line first; insert: INSERT lines only")
        ->check(CLI::IsMember({"create", "insert"}))
        ->capture_default_str();
    app.add_option("-t,--table", options.conversion.tableName, "table name")->capture_default_str();
    app.add_option("-d,--delimiter", options.conversion.delimiter, "table and field delimiting text")
        ->capture_default_str();
    app.add_flag("--no-semicolon", noSemicolon, "no \";\" at line ends");
    app.add_option("-o,--output", output, "output file (default: standard output)");
    app.add_option("--max-cells", options.conversion.maxCells,
                   "refuse to convert an area of more cells than this")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("WORKBOOK", options.workbooks, "workbook files")->required();
    app.set_version_flag("--version", std::string("sheetwright-cli ") + build::kVersion);

    ParseResult result;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        result.exitStatus = app.exit(e, out, err) == 0 ? kExitOk : kExitUsage;
        return result;
    }
    static const std::map<std::string, convert::Scope> scopes = {
        {"entire", convert::Scope::EntireWorkbook}, {"active", convert::Scope::ActiveSheet}, {"block", convert::Scope::Block}};
    options.conversion.scope = scopes.at(scope);
    options.conversion.mode =
        mode == "insert" ? convert::CommandMode::InsertOnly : convert::CommandMode::CreateTableThenInsert;
    options.conversion.semicolon = !noSemicolon;
    if (!output.empty())
        options.output = output;
    if ((options.conversion.scope == convert::Scope::Block) != options.block.has_value()) {
        err << "sheetwright-cli: --block and --scope block go together\n";
        result.exitStatus = kExitUsage;
        return result;
    }
    result.options = std::move(options);
    return result;
}

int convertWorkbooks(const CliOptions& options, excel::WorkbookOpener& opener, std::ostream& out,
                     std::ostream& err, bool progress)
{
    FixedBlockPrompt prompt(options.block);
    excel::EmbeddedServer server(opener, &prompt);
    StreamResults results(out, err, progress);
    int status = kExitOk;
    for (size_t i = 0; i < options.workbooks.size(); ++i) {
        const std::string& path = options.workbooks[i];
        results.startWorkbook(i + 1, options.workbooks.size());
        try {
            std::unique_ptr<excel::Application> app = excel::OpenWorkbook(server, path);
            convertOne(options, *app, results);
            app->Quit();
        } catch (...) {
            results.finish();
            err << "sheetwright-cli: " << path << ": " << platform::describeCurrentException() << "\n";
            status = kExitFailure;
        }
    }
    results.finish();
    return status;
}

} // namespace sw::cli

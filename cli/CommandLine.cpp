/*
 * Turns argv into CliOptions. Each entry of the option table becomes a CLI11 option, and the
 * command line's own options are slotted into --help right after the table entry they belong with.
 * Once CLI11 has parsed, a profile file is applied first, and each option given on the command
 * line then overwrites it through the option's access. The --files-from list is appended to the
 * workbooks, and dialect defaults are filled in where neither source chose a value. Every
 * combination is then checked: any problem ends the run with a message on err and kExitUsage
 * instead of options.
 */
#include "cli/CommandLine.h"

#include "cli/StandardInput.h"

#include "BuildConfig.h"
#include "convert/Profile.h"
#include "convert/sql/Dialect.h"
#include "convert/sql/Names.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <utility>

namespace sw::cli {
namespace {

// A whole number from `least` to `most`, with the limits' messages of the option table.
CLI::Validator wholeNumber(int64_t least, int64_t most = std::numeric_limits<int64_t>::max())
{
    // CLI11 counts an empty returned string as valid, so an absent problem becomes "" and a
    // present one is the message CLI11 prints; "N" is the description shown for the option.
    return CLI::Validator(
        [least, most](std::string& text) -> std::string {
            return convert::numberProblem(text, least, most).value_or(std::string());
        },
        "N");
}

// The paths a --files-from list holds: one per line (a CR before the LF dropped), or with
// `nulSeparated` between NUL bytes; empty entries are left out. "-" reads standard input.
// Throws std::runtime_error with the system's reason when the list cannot be read.
std::vector<std::string> readPathList(const std::string& list, bool nulSeparated)
{
    // Left unopened for "-", where std::cin is read instead.
    std::ifstream file;
    if (list != "-") {
        file.open(list, std::ios::binary);
        if (!file)
            throw std::runtime_error(std::strerror(errno));
    }
    std::istream& in = list == "-" ? std::cin : file;
    std::vector<std::string> paths;
    // With NUL separation a path keeps any newlines or CRs it holds. With lines,
    // "a.xlsx\r\n\r\nb.xlsx" gives {"a.xlsx", "b.xlsx"}: the CR is dropped and the blank middle
    // line is left out.
    for (std::string path; std::getline(in, path, nulSeparated ? '\0' : '\n');) {
        if (!nulSeparated && path.ends_with('\r'))
            path.pop_back();
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    // Reaching the end of the list sets only eofbit and failbit, so badbit alone marks a read that
    // went wrong.
    if (in.bad())
        throw std::runtime_error(std::strerror(errno));
    return paths;
}

} // namespace

ParseResult parseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                             convert::OptionTable table)
{
    CLI::App app{"Converts the cells of spreadsheet workbooks into SQL CREATE TABLE and INSERT INTO lines.",
                 "sheetwright-cli"};
    CliOptions options;
    const convert::ConversionOptions defaults;
    // What each option of the table is given: one text, or the texts of a repeatable option.
    std::vector<std::string> texts(table.size());
    std::vector<std::vector<std::string>> lists(table.size());
    // given[i] stays null for a table entry without flags, which the second loop skips; byFlag
    // finds an option by its long flag, for count() and for the --transaction exclusion.
    std::vector<CLI::Option*> given(table.size(), nullptr);
    std::map<std::string, CLI::Option*, std::less<>> byFlag;
    // A flag the table lacks counts as given zero times, so the checks below treat it as absent.
    const auto count = [&](std::string_view flag) {
        const auto found = byFlag.find(flag);
        return found == byFlag.end() ? size_t{0} : found->second->count();
    };

    // The command line's own options, which set no conversion option: each comes in --help after
    // the table's option named with it (or at the end when the table has none of that name).
    bool noTransaction = false;
    std::string output;
    std::string filesFrom;
    std::string outputDir;
    std::string report;
    std::string profile;
    std::string split = "workbook";
    bool nulSeparated = false;
    // Each entry adds its options once its flag's table option has been added; for example
    // --output, --output-dir, --split, --report, --files-from, -0 and --jobs all follow --values
    // in --help.
    std::vector<std::pair<std::string, std::function<void()>>> ownOptions = {
        {"--scope",
         [&] {
             app.add_option("--profile", profile,
                            "start from the options a profile file holds (the window's File > Save Options "
                            "As...); options given here take precedence");
             app.add_option(
                 "-b,--block", options.block,
                 "with --scope block: an A1-style range, optionally with a sheet: 'Sheet 2'!B2:D5; "
                 "without a sheet, the active sheet");
         }},
        {"--transaction",
         [&] {
             // The exclusion is set only when --transaction is already in byFlag, which holds when
             // this runs right after it; when run at the end, --no-transaction stands alone.
             CLI::Option* noOption = app.add_flag("--no-transaction", noTransaction,
                                                  "no transaction, also with a database's dialect");
             if (const auto transaction = byFlag.find("--transaction"); transaction != byFlag.end())
                 noOption->excludes(transaction->second);
         }},
        {"--values",
         [&] {
             app.add_option("-o,--output", output, "output file (default: standard output)");
             app.add_option("--output-dir", outputDir,
                            "one file of lines per workbook in this folder, named after the workbook "
                            "(orders.xlsx: orders.sql; a name used before gets -2, -3, ...)");
             app.add_option("--split", split,
                            "with --output-dir: a file per workbook, or per worksheet (sheet: a folder "
                            "per workbook, named as its file would be, with a file per sheet)")
                 ->check(CLI::IsMember({"workbook", "sheet"}))
                 ->capture_default_str();
             app.add_option("--report", report,
                            "a JSON file with a record of each workbook: converted or why not, its "
                            "tables with their columns, types and rows, its time");
             app.add_option("--files-from", filesFrom,
                            "more workbooks, one path per line of this file (- for standard input)");
             app.add_flag("-0,--null-separated", nulSeparated,
                          "with --files-from: the paths are separated by NUL bytes, as find -print0 writes "
                          "them");
             app.add_option(
                    "-j,--jobs", options.jobs,
                    "workbooks read at once (default: one per core); the output is the same in any case")
                 ->check(wholeNumber(1, 1024));
         }},
    };
    // std::exchange nulls each adder as it runs, so every own option is added exactly once; an
    // empty `after` adds all those still waiting, which the call after the loop relies on for
    // names the table lacks.
    const auto addOwnOptions = [&](std::string_view after) {
        for (auto& [flag, add] : ownOptions) {
            if (add && (after.empty() || flag == after))
                std::exchange(add, nullptr)();
        }
    };

    for (size_t i = 0; i < table.size(); ++i) {
        const convert::Option& option = table[i];
        if (option.flags.empty())
            continue;
        CLI::Option* added = nullptr;
        switch (option.kind) {
        case convert::OptionKind::Switch:
            added = app.add_flag(option.flags, option.help);
            break;
        case convert::OptionKind::Texts:
            // One text each time it is given, so that a workbook after it stays a workbook.
            added = app.add_option(option.flags, lists[i], option.help)
                        ->expected(1)
                        ->allow_extra_args(false)
                        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            break;
        default:
            // Seeded with the default's stored text, so capture_default_str can show it in --help.
            texts[i] = convert::storedText(option, defaults);
            added = app.add_option(option.flags, texts[i], option.help);
            // Numbers are range-checked. A case-insensitive word list is a transform, so a
            // matching text is replaced by the member it matched. Any other word list must match
            // exactly.
            if (option.kind == convert::OptionKind::Number)
                added->type_name("INT")->check(wholeNumber(option.least, option.most));
            else if (!option.words.empty() && option.wordsIgnoreCase)
                added->transform(CLI::IsMember(option.words, CLI::ignore_case));
            else if (!option.words.empty())
                added->check(CLI::IsMember(option.words));
            if (option.helpShowsDefault)
                added->capture_default_str();
            break;
        }
        given[i] = added;
        byFlag[option.longFlag()] = added;
        addOwnOptions(option.longFlag());
    }
    addOwnOptions({});
    // Added after every option, so the texts left over after the options are the workbooks.
    app.add_option("WORKBOOK", options.workbooks, "workbook files; - reads one from standard input");
    app.set_version_flag("--version", std::string("sheetwright-cli ") + build::kVersion);

    ParseResult result;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help and --version; app.exit prints them and returns 0, which
        // becomes kExitOk, while a real parse error becomes kExitUsage.
        result.exitStatus = app.exit(e, out, err) == 0 ? kExitOk : kExitUsage;
        return result;
    }
    // Returns the result with no options, so the run ends with kExitUsage.
    auto usageError = [&](const std::string& message) {
        err << "sheetwright-cli: " << message << "\n";
        result.exitStatus = kExitUsage;
        return result;
    };

    // A profile first, then each option given takes its text; CLI11 checked the words and numbers
    // already, the option's own check the rest.
    convert::ConversionOptions& conversion = options.conversion;
    std::map<std::string, std::string> profiled;
    // The profile is applied before the loop below, so any option given on the command line
    // overwrites the profile's value; all of the profile's problems go into one message, each on
    // an indented line.
    if (!profile.empty()) {
        std::ifstream file(profile, std::ios::binary);
        if (!file)
            return usageError("--profile " + profile + ": cannot read it: " + std::strerror(errno));
        profiled = convert::profileSettings(std::string(std::istreambuf_iterator<char>(file), {}));
        std::string problems;
        for (const std::string& problem : convert::applyProfile(profiled, conversion))
            problems += "\n  " + problem;
        if (!problems.empty())
            return usageError("--profile " + profile + ":" + problems);
    }
    // True when the value was picked, on the command line or in the profile; the dialect defaults
    // below fill in only what neither chose.
    const auto chosen = [&](std::string_view flag, const char* key) {
        return count(flag) > 0 || profiled.contains(key);
    };
    for (size_t i = 0; i < table.size(); ++i) {
        const convert::Option& option = table[i];
        // An option not given keeps the profile's value or the default.
        if (!given[i] || given[i]->count() == 0)
            continue;
        if (option.kind == convert::OptionKind::Switch) {
            // A switch is only ever set on; one not given leaves the value as it was.
            option.access.set({"True"}, conversion);
            continue;
        }
        if (option.kind == convert::OptionKind::Texts) {
            // Every item is checked before the list replaces the option's value; the first bad
            // item ends the run, and the message names it.
            for (const std::string& item : lists[i]) {
                if (const auto problem = option.check ? option.check(item) : std::nullopt)
                    return usageError(option.longFlag() + " " + item + ": " + *problem);
            }
            option.access.set(lists[i], conversion);
            continue;
        }
        // CLI11 checked only the range or word list; the option's own check covers the rest of the
        // text.
        if (const auto problem = option.check ? option.check(texts[i]) : std::nullopt)
            return usageError(option.longFlag() + ": " + *problem);
        option.access.set({texts[i]}, conversion);
    }
    // An empty text counts as not given: with --output "" the lines still go to standard output.
    if (!output.empty())
        options.output = output;
    if (!outputDir.empty())
        options.outputDir = outputDir;
    if (!report.empty())
        options.report = report;
    options.splitSheets = split == "sheet";
    // --split sheet makes one file per worksheet, so it needs a folder and a scope that walks
    // every sheet.
    if (options.splitSheets && !options.outputDir)
        return usageError("--split sheet goes with --output-dir");
    if (options.splitSheets && conversion.scope != convert::Scope::EntireWorkbook)
        return usageError("--split sheet goes with --scope entire");
    if (options.output && options.outputDir)
        return usageError("--output and --output-dir: give one place for the lines");
    // Standard input can be read once: either as the one workbook "-" or as the --files-from list,
    // never both and never twice.
    const auto standardInputs = std::ranges::count(options.workbooks, std::string(kStandardInput));
    if (standardInputs > 1 || (standardInputs == 1 && filesFrom == "-"))
        return usageError("standard input holds one workbook or the --files-from list, once");
    if (nulSeparated && filesFrom.empty())
        return usageError("--null-separated goes with --files-from");
    if (!filesFrom.empty()) {
        try {
            // Listed paths come after the workbooks named on the command line, in the list's
            // order.
            for (std::string& path : readPathList(filesFrom, nulSeparated))
                options.workbooks.push_back(std::move(path));
        } catch (const std::exception& e) {
            return usageError("--files-from " + filesFrom + ": cannot read it: " + e.what());
        }
    }
    // Checked after the list is read, so --files-from alone can name every workbook.
    if (options.workbooks.empty())
        return usageError("no workbook given: name them, or list them with --files-from");

    sql::StatementOptions& statements = conversion.statements;
    // A script for a database loads fastest as one transaction of multi-row INSERTs: piped into
    // its client, 50,000 rows take 0.4 to 1.1 s so, and 12 to 43 s one autocommitted row at a
    // time. The custom and ANSI dialects keep the window's one row per INSERT.
    if (statements.dialect != sql::DialectId::Custom && statements.dialect != sql::DialectId::Ansi) {
        // For example, --dialect postgresql with no --rows-per-insert anywhere gets kBatchedRows
        // rows per INSERT and a transaction, while --no-transaction or an explicit --transaction
        // keeps that choice.
        if (!chosen("--rows-per-insert", "Rows Per Insert"))
            statements.rowsPerInsert = convert::kBatchedRows;
        if (!chosen("--transaction", "Transaction") && !noTransaction)
            statements.transaction = true;
    }
    // Every conflict handling other than Error decides by the key which rows clash, so it needs
    // --primary-key.
    if (statements.onConflict != sql::OnConflict::Error && statements.primaryKey.empty())
        return usageError("--on-conflict " + std::string(sql::onConflictName(statements.onConflict)) +
                          " needs --primary-key: the key tells which rows conflict");
    if (statements.insertForm == sql::InsertForm::Copy) {
        if (statements.dialect != sql::DialectId::Postgresql)
            return usageError("--insert-form copy goes with --dialect postgresql: COPY ... FROM stdin is "
                              "PostgreSQL's");
        if (statements.onConflict != sql::OnConflict::Error)
            return usageError("--insert-form copy cannot go with --on-conflict: COPY fails on a key that "
                              "is there already; use INSERT lines for that");
        if (!statements.semicolon)
            return usageError("--insert-form copy needs the \";\" that ends the COPY line: psql sends "
                              "the statement there and reads the data lines after it");
    }
    if (!statements.schema.empty()) {
        const sql::Dialect chosen(statements.dialect, statements.delimiter);
        // Bytes below 0x20 and 0x7f count as control characters; a name of blanks only is refused
        // too, before the dialect's own name rules are asked.
        const bool control = std::any_of(statements.schema.begin(), statements.schema.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        });
        if (sql::trimBlanks(statements.schema).empty() || control)
            return usageError("--schema: the schema name is empty or holds a control character");
        if (const auto problem = chosen.nameProblem(statements.schema))
            return usageError("--schema: the name " + *problem);
    }
    if (count("--create") > 0 && statements.mode == convert::CommandMode::InsertOnly)
        return usageError("--create goes with --mode create: --mode insert writes no CREATE TABLE");
    if (!conversion.sheets.empty() && conversion.scope != convert::Scope::EntireWorkbook)
        return usageError("--sheet goes with --scope entire: the other scopes name their sheet themselves");
    // Comparing the two truths catches both mismatches: --scope block without --block, and --block
    // with any other scope.
    if ((conversion.scope == convert::Scope::Block) != options.block.has_value())
        return usageError("--block and --scope block go together");
    // Only the custom dialect may go without a table name; every other dialect needs one that is
    // not all blanks.
    if (statements.dialect != sql::DialectId::Custom && sql::trimBlanks(conversion.tableName).empty())
        return usageError("--table: the table name is empty; --dialect " +
                          std::string(sql::dialectName(statements.dialect)) + " needs one");
    // Only a run that passed every check carries options, with exitStatus left at kExitOk.
    result.options = std::move(options);
    return result;
}

} // namespace sw::cli

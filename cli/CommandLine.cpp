#include "cli/CommandLine.h"

#include "BuildConfig.h"
#include "convert/ColumnTypes.h"
#include "convert/TableNameTemplate.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <limits>
#include <map>

namespace sw::cli {
namespace {

// Rows in one INSERT by default with a database's dialect.
constexpr int64_t kBatchedRows = 500;

// A whole number from `least` to `most`, checked on the text itself so that a value past the
// type's range is refused rather than cut.
CLI::Validator wholeNumber(int64_t least, int64_t most = std::numeric_limits<int64_t>::max())
{
    return CLI::Validator(
        [least, most](std::string& text) -> std::string {
            int64_t value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (error == std::errc::result_out_of_range)
                return text.starts_with('-') ? "must be at least " + std::to_string(least)
                                             : "must be at most " + std::to_string(most);
            if (error != std::errc() || end != text.data() + text.size())
                return "must be a whole number";
            if (value < least)
                return "must be at least " + std::to_string(least);
            if (value > most)
                return "must be at most " + std::to_string(most);
            return {};
        },
        "N");
}

std::vector<std::string> dialectNames()
{
    std::vector<std::string> names;
    for (const sql::DialectId id : sql::allDialects())
        names.emplace_back(sql::dialectName(id));
    return names;
}

} // namespace

ParseResult parseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CLI::App app{"Converts the cells of spreadsheet workbooks into SQL CREATE TABLE and INSERT INTO lines.",
                 "sheetwright-cli"};
    CliOptions options;
    sql::StatementOptions& statements = options.conversion.statements;
    std::string scope = "entire";
    std::string mode = "create";
    std::string dialect = "custom";
    std::string create = "plain";
    std::string eol = "crlf";
    std::string empty = "text";
    std::string blank = "text";
    std::string errors = "text";
    std::string types = "text";
    std::string values = "displayed";
    std::string readOrder = "rows";
    convert::TableOptions& tables = options.conversion.tables;
    bool noSemicolon = false;
    std::string output;
    app.add_option("-s,--scope", scope, "entire: every worksheet; active: the active sheet; block: --block")
        ->check(CLI::IsMember({"entire", "active", "block"}))
        ->capture_default_str();
    app.add_option("-b,--block", options.block,
                   "with --scope block: an A1-style range, optionally with a sheet: 'Sheet 2'!B2:D5; "
                   "without a sheet, the active sheet");
    app.add_option(
           "--read-order", readOrder,
           "rows: each row of cells is one INSERT, left to right; columns: each column is one, top to "
           "bottom, with as many fields as the area has rows")
        ->check(CLI::IsMember({"rows", "columns"}))
        ->capture_default_str();
    app.add_option("-m,--mode", mode, "create: CREATE TABLE line first; insert: INSERT lines only")
        ->check(CLI::IsMember({"create", "insert"}))
        ->capture_default_str();
    app.add_option("-t,--table", options.conversion.tableName, "table name")->capture_default_str();
    app.add_option("--table-name", options.conversion.tableNameTemplate,
                   "table name of each area, from {table} (--table), {sheet}, {file} (without extension) and "
                   "{n} (the workbook's place); default {table}_{sheet} with --scope entire, else {table}");
    app.add_option("--dialect", dialect,
                   "the database the SQL is for: " + sql::dialectNameList() +
                       "; custom quotes names with --delimiter")
        ->transform(CLI::IsMember(dialectNames(), CLI::ignore_case))
        ->capture_default_str();
    app.add_option("-d,--delimiter", statements.delimiter,
                   "with --dialect custom: table and field delimiting text")
        ->capture_default_str();
    app.add_flag("--no-semicolon", noSemicolon, "no \";\" at line ends");
    CLI::Option* createOption =
        app.add_option("--create", create, "with --mode create: plain, if-not-exists or drop-and-create")
            ->check(CLI::IsMember({"plain", "if-not-exists", "drop-and-create"}))
            ->capture_default_str();
    CLI::Option* rowsOption =
        app.add_option("--rows-per-insert", statements.rowsPerInsert,
                       "rows in one INSERT (within the dialect's limit); default 1, and " +
                           std::to_string(kBatchedRows) + " with a database's dialect")
            ->check(wholeNumber(1));
    app.add_option("--max-statement-bytes", statements.maxStatementBytes,
                   "a multi-row INSERT ends before it grows past this many bytes")
        ->check(wholeNumber(1024, int64_t{1} << 40))
        ->capture_default_str();
    app.add_flag("--column-list", statements.columnList, "name the columns in every INSERT");
    bool noTransaction = false;
    CLI::Option* transactionOption =
        app.add_flag("--transaction", statements.transaction,
                     "one transaction around all the output (the default with a database's dialect)");
    app.add_flag("--no-transaction", noTransaction, "no transaction, also with a database's dialect")
        ->excludes(transactionOption);
    app.add_option("--commit-every", statements.commitEvery, "commit after every N rows")
        ->check(wholeNumber(1));
    std::string onConflict = "error";
    std::string primaryKey;
    app.add_option("--schema", statements.schema,
                   "the schema of every table (\"staging\".\"orders\"); --create if-not-exists and "
                   "drop-and-create make it where the database can");
    app.add_option("--primary-key", primaryKey,
                   "NAME[,NAME...]: the primary key, by header text, column name or column letter");
    app.add_option("--not-null", statements.notNull, "a column that takes no NULL (repeatable)");
    app.add_option("--on-conflict", onConflict,
                   "a row whose key is there already: error, ignore (keep the row there) or update it")
        ->check(CLI::IsMember({"error", "ignore", "update"}))
        ->capture_default_str();
    app.add_option("--eol", eol, "line ends: crlf or lf")
        ->check(CLI::IsMember({"crlf", "lf"}))
        ->capture_default_str();
    app.add_flag("--header", tables.headerRow,
                 "the first row of each area names the columns and is not inserted");
    app.add_flag("--trim", tables.trimArea, "walk the smallest rectangle that holds every non-empty cell");
    app.add_flag("--skip-empty-rows", tables.skipEmptyRows, "no INSERT for a row whose cells are all empty");
    app.add_flag("--fill-merged", tables.fillMerged,
                 "every cell of a merged area holds its top-left cell's value");
    app.add_option("--empty", empty, "an empty cell is: text ('') or null")
        ->check(CLI::IsMember({"text", "null"}))
        ->capture_default_str();
    app.add_option("--blank", blank, "a cell of only blanks (spaces, tabs, line breaks) is: text or null")
        ->check(CLI::IsMember({"text", "null"}))
        ->capture_default_str();
    std::vector<std::string> columnTypes;
    app.add_option("--type", columnTypes,
                   "NAME=TYPE: a column's type whatever its cells suggest (repeatable); NAME a header text, "
                   "column name or column letter, TYPE text, integer, bigint, decimal(P,S), float, boolean, "
                   "date, timestamp or time");
    app.add_option("--null", tables.nullTexts, "a cell text that becomes NULL (repeatable), e.g. N/A");
    app.add_option("--errors", errors, "an error cell (#N/A, ...) is: text or null")
        ->check(CLI::IsMember({"text", "null"}))
        ->capture_default_str();
    app.add_option("--types", types,
                   "column types: text, or infer (each column's type from all its cells' stored values)")
        ->check(CLI::IsMember({"text", "infer"}))
        ->capture_default_str();
    app.add_option("--values", values,
                   "what text columns hold: displayed (as shown), raw (stored values) or iso (raw, with "
                   "dates and times in ISO 8601)")
        ->check(CLI::IsMember({"displayed", "raw", "iso"}))
        ->capture_default_str();
    app.add_option("-o,--output", output, "output file (default: standard output)");
    app.add_option("-j,--jobs", options.jobs,
                   "workbooks read at once (default: one per core); the output is the same in any case")
        ->check(wholeNumber(1, 1024));
    app.add_option("--max-cells", options.conversion.maxCells,
                   "refuse to convert an area of more cells than this")
        ->check(wholeNumber(1))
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
    static const std::map<std::string, convert::Scope> scopes = {{"entire", convert::Scope::EntireWorkbook},
                                                                 {"active", convert::Scope::ActiveSheet},
                                                                 {"block", convert::Scope::Block}};
    options.conversion.scope = scopes.at(scope);
    options.conversion.readOrder =
        readOrder == "columns" ? convert::ReadOrder::Columns : convert::ReadOrder::Rows;
    statements.mode =
        mode == "insert" ? convert::CommandMode::InsertOnly : convert::CommandMode::CreateTableThenInsert;
    statements.semicolon = !noSemicolon;
    statements.dialect = *sql::dialectFromName(dialect);
    // A script for a database loads fastest as one transaction of multi-row INSERTs: piped into
    // its client, 50,000 rows take 0.4 to 1.1 s so, and 12 to 43 s one autocommitted row at a
    // time. The custom and ANSI dialects keep the window's one row per INSERT.
    if (statements.dialect != sql::DialectId::Custom && statements.dialect != sql::DialectId::Ansi) {
        if (rowsOption->count() == 0)
            statements.rowsPerInsert = kBatchedRows;
        if (transactionOption->count() == 0 && !noTransaction)
            statements.transaction = true;
    }
    statements.create = *sql::createFormFromName(create);
    options.conversion.lineEnd = *convert::lineEndFromName(eol);
    tables.emptyAsNull = empty == "null";
    tables.blankAsNull = blank == "null";
    tables.errorsAsNull = errors == "null";
    tables.inferTypes = types == "infer";
    tables.values = *convert::valueModeFromName(values);
    if (!output.empty())
        options.output = output;
    auto usageError = [&](const std::string& message) {
        err << "sheetwright-cli: " << message << "\n";
        result.exitStatus = kExitUsage;
        return result;
    };
    statements.onConflict = *sql::onConflictFromName(onConflict);
    for (size_t at = 0; at < primaryKey.size();) {
        const size_t comma = std::min(primaryKey.find(',', at), primaryKey.size());
        statements.primaryKey.emplace_back(
            sql::trimBlanks(std::string_view(primaryKey).substr(at, comma - at)));
        at = comma + 1;
    }
    for (const std::string& column : statements.primaryKey) {
        if (column.empty())
            return usageError("--primary-key: an empty column name in \"" + primaryKey + "\"");
    }
    if (statements.onConflict != sql::OnConflict::Error && statements.primaryKey.empty())
        return usageError("--on-conflict " + onConflict +
                          " needs --primary-key: the key tells which rows conflict");
    if (!statements.schema.empty()) {
        const sql::Dialect chosen(statements.dialect, statements.delimiter);
        const bool control = std::any_of(statements.schema.begin(), statements.schema.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        });
        if (sql::trimBlanks(statements.schema).empty() || control)
            return usageError("--schema: the schema name is empty or holds a control character");
        if (const auto problem = chosen.nameProblem(statements.schema))
            return usageError("--schema: the name " + *problem);
    }
    for (const std::string& choice : columnTypes) {
        const size_t equals = choice.rfind('=');
        const std::optional<sql::ColumnType> type =
            equals == std::string::npos ? std::nullopt
                                        : convert::columnTypeFromName(choice.substr(equals + 1));
        if (!type || sql::trimBlanks(choice.substr(0, equals)).empty())
            return usageError("--type " + choice +
                              ": give NAME=TYPE, TYPE one of text, integer, bigint, "
                              "decimal(P,S), float, boolean, date, timestamp, time");
        tables.columnTypes.emplace_back(choice.substr(0, equals), *type);
    }
    if (createOption->count() > 0 && statements.mode == convert::CommandMode::InsertOnly)
        return usageError("--create goes with --mode create: --mode insert writes no CREATE TABLE");
    if ((options.conversion.scope == convert::Scope::Block) != options.block.has_value())
        return usageError("--block and --scope block go together");
    if (const auto problem = convert::templateProblem(options.conversion.tableNameTemplate))
        return usageError("--table-name: " + *problem);
    if (statements.dialect != sql::DialectId::Custom && sql::trimBlanks(options.conversion.tableName).empty())
        return usageError("--table: the table name is empty; --dialect " + dialect + " needs one");
    result.options = std::move(options);
    return result;
}

} // namespace sw::cli

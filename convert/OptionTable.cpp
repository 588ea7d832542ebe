#include "convert/OptionTable.h"

#include "convert/ColumnTypes.h"
#include "convert/TableNameTemplate.h"
#include "convert/sql/Dialect.h"
#include "convert/sql/Names.h"

#include <algorithm>
#include <charconv>

namespace sw::convert {
namespace {

// Accessors for a field of ConversionOptions, given as a lambda that returns a reference to it
// for both a const and a changeable ConversionOptions:  [](auto& o) -> auto& { return o.x; }

template <typename Field> OptionAccess switchField(Field field)
{
    return {[field](const OptionTexts& t, ConversionOptions& o) { field(o) = t.at(0) == "True"; },
            [field](const ConversionOptions& o) { return OptionTexts{field(o) ? "True" : "False"}; }};
}

template <typename Field> OptionAccess numberField(Field field)
{
    return {[field](const OptionTexts& t, ConversionOptions& o) {
                (void)std::from_chars(t.at(0).data(), t.at(0).data() + t.at(0).size(), field(o));
            },
            [field](const ConversionOptions& o) { return OptionTexts{std::to_string(field(o))}; }};
}

template <typename Field> OptionAccess textField(Field field)
{
    return {[field](const OptionTexts& t, ConversionOptions& o) { field(o) = t.at(0); },
            [field](const ConversionOptions& o) { return OptionTexts{field(o)}; }};
}

template <typename Field> OptionAccess textsField(Field field)
{
    return {[field](const OptionTexts& t, ConversionOptions& o) { field(o) = t; },
            [field](const ConversionOptions& o) { return OptionTexts(field(o)); }};
}

// A word option: `fromName` the value a word names, `name` the word of a value.
template <typename Field, typename FromName, typename Name>
OptionAccess wordField(Field field, FromName fromName, Name name)
{
    return {[field, fromName](const OptionTexts& t, ConversionOptions& o) { field(o) = *fromName(t.at(0)); },
            [field, name](const ConversionOptions& o) { return OptionTexts{std::string(name(field(o)))}; }};
}

// "text" or "null", for what an empty, blank or error cell becomes.
template <typename Field> OptionAccess textOrNull(Field field)
{
    return {[field](const OptionTexts& t, ConversionOptions& o) { field(o) = t.at(0) == "null"; },
            [field](const ConversionOptions& o) { return OptionTexts{field(o) ? "null" : "text"}; }};
}

std::vector<std::string> dialectWords()
{
    std::vector<std::string> words;
    for (const sql::DialectId id : sql::allDialects())
        words.emplace_back(sql::dialectName(id));
    return words;
}

// The texts of a --type choice: NAME=TYPE, TYPE as columnTypeFromName takes it.
std::string columnTypeName(const sql::ColumnType& type)
{
    using Kind = sql::ColumnType::Kind;
    switch (type.kind) {
    case Kind::Text:
        return "text";
    case Kind::Integer:
        return "integer";
    case Kind::BigInt:
        return "bigint";
    case Kind::Decimal:
        return type.precision > 0
                   ? "decimal(" + std::to_string(type.precision) + "," + std::to_string(type.scale) + ")"
                   : "decimal";
    case Kind::Float:
        return "float";
    case Kind::Boolean:
        return "boolean";
    case Kind::Date:
        return "date";
    case Kind::Timestamp:
        return "timestamp";
    case Kind::Time:
        return "time";
    }
    return "text";
}

// The comma-separated names of --primary-key, each without its surrounding blanks.
std::vector<std::string> keyColumns(const std::string& text)
{
    std::vector<std::string> columns;
    for (size_t at = 0; at < text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        columns.emplace_back(sql::trimBlanks(std::string_view(text).substr(at, comma - at)));
        at = comma + 1;
    }
    return columns;
}

std::vector<Option> makeTable()
{
    std::vector<Option> table;
    table.push_back({
        .flags = "-s,--scope",
        .help = "entire: every worksheet; active: the active sheet; block: --block",
        .kind = OptionKind::Word,
        .words = {"entire", "active", "block"},
        .access = {[](const OptionTexts& t, ConversionOptions& o) {
                       o.scope = t.at(0) == "block"    ? Scope::Block
                                 : t.at(0) == "active" ? Scope::ActiveSheet
                                                       : Scope::EntireWorkbook;
                   },
                   [](const ConversionOptions& o) {
                       return OptionTexts{o.scope == Scope::Block         ? "block"
                                          : o.scope == Scope::ActiveSheet ? "active"
                                                                          : "entire"};
                   }},
    });
    table.push_back({
        .flags = "--sheet",
        .help = "with --scope entire: only this worksheet, by its name or its place (1 for the first); "
                "repeatable, converted in the order given",
        .kind = OptionKind::Texts,
        .access = textsField([](auto& o) -> auto& { return o.sheets; }),
    });
    table.push_back({
        .flags = "--read-order",
        .help = "rows: each row of cells is one INSERT, left to right; columns: each column is one, top to "
                "bottom, with as many fields as the area has rows",
        .kind = OptionKind::Word,
        .words = {"rows", "columns"},
        .access = {[](const OptionTexts& t, ConversionOptions& o) {
                       o.readOrder = t.at(0) == "columns" ? ReadOrder::Columns : ReadOrder::Rows;
                   },
                   [](const ConversionOptions& o) {
                       return OptionTexts{o.readOrder == ReadOrder::Columns ? "columns" : "rows"};
                   }},
    });
    table.push_back({
        .flags = "-m,--mode",
        .help = "create: CREATE TABLE line first; insert: INSERT lines only",
        .kind = OptionKind::Word,
        .words = {"create", "insert"},
        .access = {[](const OptionTexts& t, ConversionOptions& o) {
                       o.statements.mode =
                           t.at(0) == "insert" ? CommandMode::InsertOnly : CommandMode::CreateTableThenInsert;
                   },
                   [](const ConversionOptions& o) {
                       return OptionTexts{o.statements.mode == CommandMode::InsertOnly ? "insert" : "create"};
                   }},
    });
    table.push_back({
        .flags = "-t,--table",
        .help = "table name",
        .kind = OptionKind::Text,
        .access = textField([](auto& o) -> auto& { return o.tableName; }),
    });
    table.push_back({
        .flags = "--table-name",
        .help = "table name of each area, from {table} (--table), {sheet}, {file} (without extension) and "
                "{n} (the workbook's place); default {table}_{sheet} with --scope entire, else {table}",
        .helpShowsDefault = false,
        .key = "Table Name Template",
        .label = "Table &name template",
        .toolTip = "The name of each table from {table} (the Table Name box), {sheet}, {file} (without "
                   "extension) and {n} (the workbook's place in the list). Empty: {table}_{sheet} for the "
                   "entire workbook, else {table}.",
        .dialogRow = 8,
        .kind = OptionKind::Text,
        .check = [](const std::string& text) { return templateProblem(text); },
        .checkWants = "a table name template",
        .access = textField([](auto& o) -> auto& { return o.tableNameTemplate; }),
    });
    table.push_back({
        .flags = "--dialect",
        .help = "the database the SQL is for: " + sql::dialectNameList() +
                "; custom quotes names with --delimiter",
        .key = "Dialect",
        .label = "&Dialect",
        .toolTip = "The database the SQL is for: its quotes around names, its types and limits. "
                   "\"custom\" quotes names with the Table and Field Delimiting Character.",
        .dialogRow = 1,
        .kind = OptionKind::Word,
        .words = dialectWords(),
        .wordsIgnoreCase = true,
        .access = wordField(
            [](auto& o) -> auto& { return o.statements.dialect; }, sql::dialectFromName, sql::dialectName),
    });
    table.push_back({
        .flags = "-d,--delimiter",
        .help = "with --dialect custom: table and field delimiting text",
        .kind = OptionKind::Text,
        .access = textField([](auto& o) -> auto& { return o.statements.delimiter; }),
    });
    table.push_back({
        .flags = "--no-semicolon",
        .help = "no \";\" at line ends",
        .kind = OptionKind::Switch,
        .access = {
            [](const OptionTexts& t, ConversionOptions& o) { o.statements.semicolon = t.at(0) != "True"; },
            [](const ConversionOptions& o) {
                return OptionTexts{o.statements.semicolon ? "False" : "True"};
            }},
    });
    table.push_back({
        .flags = "--create",
        .help = "with --mode create: plain, if-not-exists or drop-and-create",
        .key = "Create Form",
        .label = "C&reate form",
        .toolTip = "How a table is created: CREATE TABLE; CREATE TABLE IF NOT EXISTS; or "
                   "DROP TABLE IF EXISTS first, each in the dialect's own form.",
        .dialogRow = 2,
        .kind = OptionKind::Word,
        .words = {"plain", "if-not-exists", "drop-and-create"},
        .access = wordField(
            [](auto& o) -> auto& { return o.statements.create; }, sql::createFormFromName,
            sql::createFormName),
    });
    table.push_back({
        .flags = "--rows-per-insert",
        .help = "rows in one INSERT (within the dialect's limit); default 1, and " +
                std::to_string(kBatchedRows) + " with a database's dialect",
        .helpShowsDefault = false,
        .key = "Rows Per Insert",
        .label = "Rows per &INSERT",
        .toolTip = "How many rows one INSERT carries (within the dialect's limit); 1 "
                   "writes one INSERT per row.",
        .dialogRow = 3,
        .kind = OptionKind::Number,
        .least = 1,
        .access = numberField([](auto& o) -> auto& { return o.statements.rowsPerInsert; }),
    });
    table.push_back({
        .flags = "--max-statement-bytes",
        .help = "a multi-row INSERT ends before it grows past this many bytes",
        .key = "Max Statement Bytes",
        .label = "Max statement &bytes",
        .toolTip = "A multi-row INSERT ends before it grows past this many bytes.",
        .dialogRow = 4,
        .kind = OptionKind::Number,
        // 1 GiB: the largest packet any of the databases takes, and within the dialog's int.
        .least = 1024,
        .most = int64_t{1} << 30,
        .access = numberField([](auto& o) -> auto& { return o.statements.maxStatementBytes; }),
    });
    table.push_back({
        .flags = "--column-list",
        .help = "name the columns in every INSERT",
        .key = "Column List",
        .label = "Column &list in INSERT",
        .toolTip = "Names the columns in every INSERT: INSERT INTO t (c1,c2) VALUES ...",
        .dialogRow = 5,
        .kind = OptionKind::Switch,
        .access = switchField([](auto& o) -> auto& { return o.statements.columnList; }),
    });
    table.push_back({
        .flags = "--transaction",
        .help = "one transaction around all the output (the default with a database's dialect)",
        .key = "Transaction",
        .label = "&Transaction",
        .toolTip = "One transaction around everything written (BEGIN ... COMMIT).",
        .dialogRow = 6,
        .kind = OptionKind::Switch,
        .access = switchField([](auto& o) -> auto& { return o.statements.transaction; }),
    });
    table.push_back({
        .flags = "--commit-every",
        .help = "commit after every N rows",
        .helpShowsDefault = false,
        .key = "Commit Every",
        .label = "Commit &every (rows)",
        .toolTip = "A COMMIT after every so many rows; 0 for none.",
        .dialogRow = 7,
        .kind = OptionKind::Number,
        .least = 0, // the default: no COMMIT but the last
        .access = numberField([](auto& o) -> auto& { return o.statements.commitEvery; }),
    });
    table.push_back({
        .flags = "--schema",
        .help = "the schema of every table (\"staging\".\"orders\"); --create if-not-exists and "
                "drop-and-create make it where the database can",
        .helpShowsDefault = false,
        .kind = OptionKind::Text,
        .access = textField([](auto& o) -> auto& { return o.statements.schema; }),
    });
    table.push_back({
        .flags = "--primary-key",
        .help = "NAME[,NAME...]: the primary key, by header text, column name or column letter",
        .helpShowsDefault = false,
        .kind = OptionKind::Text,
        .check = [](const std::string& text) -> std::optional<std::string> {
            for (const std::string& column : keyColumns(text)) {
                if (column.empty())
                    return "an empty column name in \"" + text + "\"";
            }
            return std::nullopt;
        },
        .checkWants = "a list of column names",
        .access = {
            [](const OptionTexts& t, ConversionOptions& o) { o.statements.primaryKey = keyColumns(t.at(0)); },
            [](const ConversionOptions& o) {
                std::string text;
                for (const std::string& column : o.statements.primaryKey)
                    text += (text.empty() ? "" : ",") + column;
                return OptionTexts{text};
            }},
    });
    table.push_back({
        .flags = "--not-null",
        .help = "a column that takes no NULL (repeatable)",
        .kind = OptionKind::Texts,
        .access = textsField([](auto& o) -> auto& { return o.statements.notNull; }),
    });
    table.push_back({
        .flags = "--on-conflict",
        .help = "a row whose key is there already: error, ignore (keep the row there) or update it",
        .kind = OptionKind::Word,
        .words = {"error", "ignore", "update"},
        .access = wordField(
            [](auto& o) -> auto& { return o.statements.onConflict; }, sql::onConflictFromName,
            sql::onConflictName),
    });
    table.push_back({
        .flags = "--insert-form",
        .help = "with --dialect postgresql: insert (INSERT lines) or copy (COPY ... FROM stdin with a data "
                "line per row, which psql loads many times faster)",
        .kind = OptionKind::Word,
        .words = {"insert", "copy"},
        .access = wordField(
            [](auto& o) -> auto& { return o.statements.insertForm; }, sql::insertFormFromName,
            sql::insertFormName),
    });
    table.push_back({
        .flags = "--eol",
        .help = "line ends: crlf or lf",
        .key = "Line Ends",
        .label = "Line en&ds",
        .toolTip = "What ends each line of a saved script: CR LF (Windows) or LF.",
        .dialogRow = 18,
        .kind = OptionKind::Word,
        .words = {"crlf", "lf"},
        .access = {[](const OptionTexts& t, ConversionOptions& o) { o.lineEnd = *lineEndFromName(t.at(0)); },
                   [](const ConversionOptions& o) { return OptionTexts{o.lineEnd == "\n" ? "lf" : "crlf"}; }},
    });
    table.push_back({
        .flags = "--header",
        .help = "the first row of each area names the columns and is not inserted",
        .key = "Header Row",
        .label = "&Header row names the columns",
        .toolTip = "The first row of each area names the columns and is not inserted.",
        .dialogRow = 9,
        .kind = OptionKind::Switch,
        .access = switchField([](auto& o) -> auto& { return o.tables.headerRow; }),
    });
    table.push_back({
        .flags = "--trim",
        .help = "walk the smallest rectangle that holds every non-empty cell",
        .key = "Trim Area",
        .label = "Tri&m to the cells used",
        .toolTip = "Walk the smallest rectangle that holds every non-empty cell instead of starting at A1.",
        .dialogRow = 10,
        .kind = OptionKind::Switch,
        .access = switchField([](auto& o) -> auto& { return o.tables.trimArea; }),
    });
    table.push_back({
        .flags = "--skip-empty-rows",
        .help = "no INSERT for a row whose cells are all empty",
        .key = "Skip Empty Rows",
        .label = "&Skip empty rows",
        .toolTip = "A row whose cells are all empty gives no INSERT.",
        .dialogRow = 11,
        .kind = OptionKind::Switch,
        .access = switchField([](auto& o) -> auto& { return o.tables.skipEmptyRows; }),
    });
    table.push_back({
        .flags = "--fill-merged",
        .help = "every cell of a merged area holds its top-left cell's value",
        .key = "Fill Merged Cells",
        .label = "&Fill merged cells",
        .toolTip = "Every cell of a merged area holds the value of its top-left cell.",
        .dialogRow = 12,
        .kind = OptionKind::Switch,
        .access = switchField([](auto& o) -> auto& { return o.tables.fillMerged; }),
    });
    table.push_back({
        .flags = "--empty",
        .help = "an empty cell is: text ('') or null",
        .key = "Empty Cells",
        .label = "Em&pty cells",
        .toolTip = "What an empty cell becomes: an empty text '' or NULL.",
        .dialogRow = 13,
        .kind = OptionKind::Word,
        .words = {"text", "null"},
        .access = textOrNull([](auto& o) -> auto& { return o.tables.emptyAsNull; }),
    });
    table.push_back({
        .flags = "--blank",
        .help = "a cell of only blanks (spaces, tabs, line breaks) is: text or null",
        .kind = OptionKind::Word,
        .words = {"text", "null"},
        .access = textOrNull([](auto& o) -> auto& { return o.tables.blankAsNull; }),
    });
    table.push_back({
        .flags = "--type",
        .help = "NAME=TYPE: a column's type whatever its cells suggest (repeatable); NAME a header text, "
                "column name or column letter, TYPE text, integer, bigint, decimal(P,S), float, boolean, "
                "date, timestamp or time",
        .kind = OptionKind::Texts,
        .check = [](const std::string& choice) -> std::optional<std::string> {
            const size_t equals = choice.rfind('=');
            if (equals == std::string::npos || !columnTypeFromName(choice.substr(equals + 1)) ||
                sql::trimBlanks(choice.substr(0, equals)).empty())
                return std::string("give NAME=TYPE, TYPE one of text, integer, bigint, decimal(P,S), float, "
                                   "boolean, date, timestamp, time");
            return std::nullopt;
        },
        .checkWants = "a column type",
        .access = {[](const OptionTexts& t, ConversionOptions& o) {
                       o.tables.columnTypes.clear();
                       for (const std::string& choice : t) {
                           const size_t equals = choice.rfind('=');
                           o.tables.columnTypes.emplace_back(choice.substr(0, equals),
                                                             *columnTypeFromName(choice.substr(equals + 1)));
                       }
                   },
                   [](const ConversionOptions& o) {
                       OptionTexts texts;
                       for (const auto& [name, type] : o.tables.columnTypes)
                           texts.push_back(name + "=" + columnTypeName(type));
                       return texts;
                   }},
    });
    table.push_back({
        .flags = "--null",
        .help = "a cell text that becomes NULL (repeatable), e.g. N/A",
        .key = "Null Texts",
        .label = "Texts that mean N&ULL",
        .toolTip = "Cell texts that become NULL, separated by |, e.g. N/A|-",
        .dialogRow = 15,
        .kind = OptionKind::Texts,
        .access = textsField([](auto& o) -> auto& { return o.tables.nullTexts; }),
    });
    table.push_back({
        .flags = "--errors",
        .help = "an error cell (#N/A, ...) is: text or null",
        .key = "Error Cells",
        .label = "Err&or cells",
        .toolTip = "What an error cell (#N/A, #DIV/0!, ...) becomes: its text or NULL.",
        .dialogRow = 14,
        .kind = OptionKind::Word,
        .words = {"text", "null"},
        .access = textOrNull([](auto& o) -> auto& { return o.tables.errorsAsNull; }),
    });
    table.push_back({
        .flags = "--types",
        .help = "column types: text, or infer (each column's type from all its cells' stored values)",
        .key = "Column Types",
        .label = "Column t&ypes",
        .toolTip = "\"text\": every column text. \"infer\": each column's type (integer, "
                   "decimal, date, time, boolean) from all its cells.",
        .dialogRow = 16,
        .kind = OptionKind::Word,
        .words = {"text", "infer"},
        .access = {
            [](const OptionTexts& t, ConversionOptions& o) { o.tables.inferTypes = t.at(0) == "infer"; },
            [](const ConversionOptions& o) { return OptionTexts{o.tables.inferTypes ? "infer" : "text"}; }},
    });
    table.push_back({
        .flags = "--values",
        .help = "what text columns hold: displayed (as shown), raw (stored values) or iso (raw, with "
                "dates and times in ISO 8601)",
        .key = "Value Mode",
        .label = "&Values",
        .toolTip = "What text columns hold: the texts the spreadsheet displays, the stored values, "
                   "or those with dates and times in ISO 8601.",
        .dialogRow = 17,
        .kind = OptionKind::Word,
        .words = {"displayed", "raw", "iso"},
        .access = wordField(
            [](auto& o) -> auto& { return o.tables.values; }, valueModeFromName,
            [](ValueMode mode) {
                return mode == ValueMode::Raw ? "raw" : mode == ValueMode::Iso ? "iso" : "displayed";
            }),
    });
    table.push_back({
        .flags = "--max-cells",
        .help = "refuse to convert an area of more cells than this",
        // Kept only by hand in the settings file, so an unusable value is not worth a message.
        .key = "Max Cells",
        .quietWhenUnusable = true,
        .kind = OptionKind::Number,
        .least = 1,
        .access = numberField([](auto& o) -> auto& { return o.maxCells; }),
    });
    return table;
}

// "which is neither a nor b" for two words, "which is not one of: a, b, c" for more.
std::string notAWord(const std::vector<std::string>& words)
{
    if (words.size() == 2)
        return "which is neither " + words[0] + " nor " + words[1];
    std::string list;
    for (const std::string& word : words)
        list += (list.empty() ? "" : ", ") + word;
    return "which is not one of: " + list;
}

// The word of `words` that `text` is, or nullopt.
std::optional<std::string> matchWord(const Option& option, const std::string& text)
{
    for (const std::string& word : option.words) {
        if (word == text || (option.wordsIgnoreCase && sql::asciiLower(word) == sql::asciiLower(text)))
            return word;
    }
    return std::nullopt;
}

OptionTexts splitStored(const std::string& text)
{
    OptionTexts items;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('|', start), text.size());
        if (end > start)
            items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

} // namespace

std::string Option::longFlag() const
{
    const size_t comma = flags.rfind(',');
    return comma == std::string::npos ? flags : flags.substr(comma + 1);
}

OptionTable optionTable()
{
    static const std::vector<Option> table = makeTable();
    return table;
}

const Option* findByKey(OptionTable table, std::string_view key)
{
    for (const Option& option : table) {
        if (!option.key.empty() && option.key == key)
            return &option;
    }
    return nullptr;
}

std::optional<std::string> numberProblem(std::string_view text, int64_t least, int64_t most)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return text.starts_with('-') ? "must be at least " + std::to_string(least)
                                     : "must be at most " + std::to_string(most);
    if (error != std::errc() || end != text.data() + text.size())
        return std::string("must be a whole number");
    if (value < least)
        return "must be at least " + std::to_string(least);
    if (value > most)
        return "must be at most " + std::to_string(most);
    return std::nullopt;
}

std::optional<std::string> optionTextProblem(const Option& option, const std::string& text)
{
    switch (option.kind) {
    case OptionKind::Switch:
        if (text != "True" && text != "False")
            return std::string("which is neither True nor False");
        return std::nullopt;
    case OptionKind::Number:
        if (!numberProblem(text, option.least, option.most))
            return std::nullopt;
        if (option.most == std::numeric_limits<int64_t>::max())
            return "which is not a whole number of at least " + std::to_string(option.least);
        return "which is not a whole number from " + std::to_string(option.least) + " to " +
               std::to_string(option.most);
    case OptionKind::Word:
    case OptionKind::Choice:
        if (matchWord(option, text))
            return std::nullopt;
        return notAWord(option.words);
    case OptionKind::Text:
    case OptionKind::Texts:
        if (option.check) {
            if (const auto problem = option.check(text))
                return "which is not " + option.checkWants + ": " + *problem;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> checkProblem(const Option& option, const std::string& text)
{
    if (!option.check)
        return std::nullopt;
    if (option.kind != OptionKind::Texts)
        return option.check(text);
    for (const std::string& item : splitStored(text)) {
        if (auto problem = option.check(item))
            return problem;
    }
    return std::nullopt;
}

std::string storedText(const Option& option, const ConversionOptions& options)
{
    const OptionTexts texts = option.access.get(options);
    std::string text;
    for (const std::string& item : texts)
        text += (&item == texts.data() ? "" : "|") + item;
    return text;
}

std::string defaultText(const Option& option)
{
    return storedText(option, ConversionOptions{});
}

std::optional<std::string> applyStoredText(const Option& option, const std::string& text,
                                           ConversionOptions& options)
{
    OptionTexts texts = option.kind == OptionKind::Texts ? splitStored(text) : OptionTexts{text};
    for (std::string& item : texts) {
        if (auto problem = optionTextProblem(option, item))
            return problem;
        if (const auto word = matchWord(option, item))
            item = *word;
    }
    option.access.set(texts, options);
    return std::nullopt;
}

std::span<const Setting* const> windowSettings()
{
    namespace s = settings;
    static constexpr const Setting* kAll[] = {
        &s::ReadOption,     &s::Type,     &s::Option,         &s::Include,   &s::TableName,
        &s::TableDelimited, &s::Snapshot, &s::WindowGeometry, &s::Extension, &s::LastFolder};
    return kAll;
}

std::vector<std::string>
applyStoredSettings(const std::function<std::optional<std::string>(const std::string& key)>& stored,
                    ConversionOptions& options, OptionTable table)
{
    std::vector<std::string> problems;
    for (const Option& option : table) {
        if (option.key.empty())
            continue;
        const std::optional<std::string> text = stored(option.key);
        if (!text)
            continue;
        const auto problem = applyStoredText(option, *text, options);
        if (problem && !option.quietWhenUnusable)
            problems.push_back("The setting \"" + option.key + "\" holds \"" + *text + "\", " + *problem +
                               ".");
    }
    return problems;
}

} // namespace sw::convert

// The statement writer: takes one table at a time (its name, its column names, its rows of
// values) and writes the lines of a script in a dialect: CREATE TABLE in the form asked for,
// INSERT with one or many rows, and the transaction around them. One writer serves a whole run,
// so a table that several areas map to is created once.
#pragma once

#include "convert/ResultsSink.h"
#include "convert/sql/Dialect.h"
#include "convert/sql/Names.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sw::sql {

// InsertOnly: only INSERT lines. CreateTableThenInsert: a CREATE TABLE line before each table.
enum class CommandMode { InsertOnly, CreateTableThenInsert };

// How a table is created: CREATE TABLE; CREATE TABLE IF NOT EXISTS; DROP TABLE IF EXISTS then
// CREATE TABLE (each in the dialect's own form).
enum class CreateForm { Plain, IfNotExists, DropAndCreate };

// What an INSERT does with a row whose key a row of the table has already: fail, keep the row
// there, or update that row with this one's values.
enum class OnConflict { Error, Ignore, Update };

// How rows are written: INSERT lines (Values), or for PostgreSQL a COPY ... FROM stdin with one
// data line per row, which psql loads many times faster. COPY cannot handle conflicts: a table
// with a key and an on-conflict rule keeps its INSERT lines, as other dialects do.
enum class InsertForm { Values, Copy };

struct StatementOptions {
    DialectId dialect = DialectId::Custom;
    std::string delimiter = "'"; // the custom dialect's text around names
    CommandMode mode = CommandMode::CreateTableThenInsert;
    CreateForm create = CreateForm::Plain;
    bool semicolon = true;   // end every statement with ";"
    bool columnList = false; // INSERT INTO t (c1,c2) VALUES ...
    // Rows one INSERT may carry, within the dialect's limit and maxStatementBytes; 1 gives one
    // INSERT line per row.
    int64_t rowsPerInsert = 1;
    // A multi-row INSERT ends before it grows past this many bytes (a row longer than that still
    // gets its statement): 1 MiB stays under MySQL's smallest usual max_allowed_packet.
    int64_t maxStatementBytes = kDefaultMaxStatementBytes;
    bool transaction = false; // one transaction around everything written
    int64_t commitEvery = 0;  // > 0: a COMMIT after every so many rows (and a transaction around them)
    // The schema every table is in ("" for none): "staging"."orders". The create forms
    // if-not-exists and drop-and-create make it first where the database can.
    std::string schema;
    // Columns, by header text, column name or the sheet's column letter: the table's primary
    // key, and those that take no NULL. A table without every key column gets no key.
    std::vector<std::string> primaryKey;
    std::vector<std::string> notNull;
    OnConflict onConflict = OnConflict::Error; // with a primary key
    InsertForm insertForm = InsertForm::Values;

    static constexpr int64_t kDefaultMaxStatementBytes = 1 << 20;
};

// "error", "ignore", "update", as the command line spells them.
[[nodiscard]] std::string_view onConflictName(OnConflict choice);
[[nodiscard]] std::optional<OnConflict> onConflictFromName(std::string_view name);

// "insert", "copy", as the command line spells them.
[[nodiscard]] std::string_view insertFormName(InsertForm form);
[[nodiscard]] std::optional<InsertForm> insertFormFromName(std::string_view name);

// "plain", "if-not-exists", "drop-and-create", as the command line and the settings spell them.
[[nodiscard]] std::string_view createFormName(CreateForm form);
[[nodiscard]] std::optional<CreateForm> createFormFromName(std::string_view name);

// A table or a value the dialect cannot take, or a table asked for with two shapes; the message
// names the table, the sheet or the cell.
class StatementError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a table's cells come from, for messages that name a cell.
struct TableSource {
    std::string sheet;
    int32_t firstRow = 1;
    int32_t firstColumn = 1;
    bool byColumns = false; // each row of the table is a column of the sheet
};

struct TableLayout {
    std::string name; // as wanted: the writer trims, shortens and quotes it
    std::vector<std::string> columns;
    TableSource source;
    // One per column; none: every column is text. Values of other types come in the canonical
    // texts of ColumnType.
    std::vector<ColumnType> types;
    // The header cells' texts the columns were named from; none: the columns are the names.
    std::vector<std::string> headers;
};

// The cell of the sheet that holds field `field` of line `line` of a table from `source`.
//   cellAddress({"S", 4, 2, false}, 1, 2) == "D5"
[[nodiscard]] std::string cellAddress(const TableSource& source, int32_t line, size_t field);

// The column names a table gets when its cells give none: fld1, fld2, ... fldN.
[[nodiscard]] std::vector<std::string> numberedColumns(size_t count);

// The column of `table` that `name` names: by its header text, its name in `names` or the
// sheet's column letter (where each row of the table is a row of the sheet); nullopt for none.
//   columnNamed("B", table, names) == 1 for a table whose area starts in column A
[[nodiscard]] std::optional<size_t> columnNamed(std::string_view name, const TableLayout& table,
                                                const std::vector<std::string>& names);

// What the lines of a workbook did to one table: its rows of one sheet.
struct TableSummary {
    std::string name;  // as the script names it, without quotes or schema
    std::string sheet; // the sheet its rows came from
    std::vector<std::string> columns;
    std::vector<std::string> types; // as declared, e.g. "text", "BIGINT"
    uint64_t rows = 0;
};

class StatementWriter {
public:
    StatementWriter(const StatementOptions& options, convert::ResultsSink& results);
    // The names handed out refer to the writer's own dialect.
    StatementWriter(const StatementWriter&) = delete;
    StatementWriter& operator=(const StatementWriter&) = delete;

    // Starts a table; the rows that follow are its rows. The first table of a name gets its
    // CREATE TABLE statement (in the creating mode); a later one of the same name and as many
    // columns adds its rows to it. Throws StatementError, before any line, when the name cannot
    // be written or the table has another number of columns already.
    void beginTable(const TableLayout& table);

    // One row of the current table, one value per column; where `nulls` is given, a value whose
    // entry is true is written NULL. Throws StatementError naming the cell when a value cannot be
    // written; the rows before it are kept.
    void addRow(const std::vector<std::string>& values, const std::vector<bool>* nulls = nullptr);
    // A row of the sheet that gives no INSERT: the rows after it keep their place in messages.
    void skipRow() { ++m_rowOfTable; }

    // Writes what is still held back (the rows of an unfinished INSERT, the open transaction's
    // COMMIT). Call it once at the end of a run, also after a failure.
    void finish();

    // Empties the results the lines go to; tables made so far stay made.
    void clearResults() { m_results.clear(); }

    // One line for each table and column made since the last call whose name is not the one
    // asked for (trimmed, cut, kept apart, a line break made a blank) and each typed column:
    //   sheet "Data": column "Unit\r\nprice" → "Unit price" NUMERIC
    [[nodiscard]] std::vector<std::string> takeNotes();
    // The tables written to since the last call, each with its sheet and the rows it was given,
    // in the order they were first written to.
    [[nodiscard]] std::vector<TableSummary> takeTableSummaries();
    // Adds a note of the walk's own on a table of sheet `sheet`.
    void note(std::string_view sheet, std::string_view text);

    // Ends the open transaction now (after the rows held back): where the results cannot take
    // lines back, each workbook is a transaction of its own, so that a failed one can be rolled
    // back alone.
    void commit();

    struct Checkpoint;
    // The state of the writer now, and where the lines written so far end when the results can
    // take lines back.
    [[nodiscard]] Checkpoint checkpoint() const;
    // Takes back every line written since `saved` and returns to that state; `saved` must hold
    // a mark of the results.
    void takeBack(const Checkpoint& saved);
    // Gives up what was written since `saved`, for a workbook that failed: its lines are taken
    // back where the results can do that; otherwise the rows held back are dropped and an open
    // transaction is rolled back. Returns true when a ROLLBACK was written.
    bool abandon(const Checkpoint& saved);
    // The lines written since `saved`, where they were not taken back.
    [[nodiscard]] uint64_t linesSince(const Checkpoint& saved) const;

    [[nodiscard]] const Dialect& dialect() const { return m_dialect; }

private:
    struct Table {
        std::string quotedName;           // with its schema
        std::vector<std::string> columns; // the names given, unquoted
        size_t columnCount = 0;
        std::vector<ColumnType> types; // none: all text
        std::vector<std::string> quotedColumns;
        std::vector<size_t> key; // the primary key's columns
        std::vector<bool> notNull;
        // An INSERT is insertHead, the rows joined by rowSeparator, then insertTail (for a
        // MERGE, with its ";"). Oracle's INSERT ALL gives each row its insertHead
        // (" INTO t VALUES ") instead; a MERGE takes its rows as a table of values.
        std::string insertHead;
        std::string rowSeparator = ",";
        std::string insertTail;
        bool eachRowInserts = false; // Oracle's INSERT ALL: each row names the table
        bool rowsAsSelects = false;  // Oracle's MERGE: each row SELECT v "c",... FROM DUAL
        std::string copyHead;        // "COPY t (c1,c2) FROM stdin;": rows as COPY data lines
    };

    // Room a statement keeps for what ends it: " SELECT 1 FROM DUAL" and ";".
    static constexpr size_t kStatementEndBytes = 20;

    [[nodiscard]] std::string terminated(std::string_view statement) const;
    // Hands a line to the results, cut where it is longer than the dialect's client reads.
    void appendLine(std::string_view line);
    void startSession();
    void writeLine(std::string_view line);
    void writeDdlLine(std::string_view line);
    void writeStatement(std::string_view statement);
    void writeConditional(const std::string& statement);
    void commitIfOpen();
    [[nodiscard]] std::string checkedTableName(const TableLayout& table);
    // The names the table's columns get.
    [[nodiscard]] std::vector<std::string> givenColumns(const TableLayout& table) const;
    // The type column `column` of `table` is declared with.
    [[nodiscard]] std::string declaredType(const Table& table, size_t column) const;
    // The CREATE TABLE statement, without its terminator: the columns' types and NOT NULL, the
    // primary key, the dialect's table options.
    [[nodiscard]] std::string FormatCreateTable(const Table& table) const;
    // The columns of `table` that `names` name (see columnNamed); none unless every name is found.
    [[nodiscard]] std::vector<size_t> columnsNamed(const std::vector<std::string>& names,
                                                   const TableLayout& table,
                                                   const std::vector<std::string>& given) const;
    // Sets the INSERT's head, row form and tail for the table's conflict handling.
    void shapeInsert(Table& table) const;
    void createSchemaOnce();
    void createTable(const std::string& name, const Table& table);
    void checkValues(const std::vector<std::string>& values, const std::vector<bool>* nulls) const;
    [[nodiscard]] ColumnType::Kind kindOf(size_t column) const;
    void appendRow(std::string& out, const std::vector<std::string>& values,
                   const std::vector<bool>* nulls) const;
    // Adds the row to the INSERT being filled, which is written once full.
    void insertRow(const std::vector<std::string>& values, const std::vector<bool>* nulls);
    // Writes the row as a COPY data line, after the COPY line when it is the first.
    void copyRow(const std::vector<std::string>& values, const std::vector<bool>* nulls);
    // Ends the COPY data an open COPY reads.
    void endCopy();
    void flushInsert();

    StatementOptions m_options;
    Dialect m_dialect;
    convert::ResultsSink& m_results;
    NameRegistry m_tableNames;
    std::map<std::string, Table> m_tables; // by the name given
    const Table* m_current = nullptr;
    TableSource m_source;
    int32_t m_rowOfTable = 0; // rows of the current table so far

    bool m_sessionReady = false;
    bool m_schemaMade = false;
    bool m_transactionOpen = false;
    int64_t m_rowsSinceCommit = 0;
    std::vector<std::string> m_createdInTransaction; // tables made since the transaction opened

    size_t m_rowLimit = 1; // rows in one INSERT of the current table
    std::string m_pending; // the INSERT being filled
    size_t m_pendingRows = 0;
    bool m_copyOpen = false;                    // the lines written last are COPY data
    std::string m_line;                         // Oracle's INSERT ALL or a COPY data line, reused
    std::vector<std::string> m_notes;           // see takeNotes
    std::vector<TableSummary> m_summaries;      // see takeTableSummaries
    size_t m_summary = static_cast<size_t>(-1); // the current table's, when m_summaries holds it
    uint64_t m_linesWritten = 0;
};

struct StatementWriter::Checkpoint {
    std::optional<uint64_t> mark; // of the results, where they can take lines back
    NameRegistry tableNames;
    std::map<std::string, Table> tables;
    std::optional<std::string> current; // the key of the current table in `tables`
    TableSource source;
    int32_t rowOfTable = 0;
    bool sessionReady = false;
    bool schemaMade = false;
    bool transactionOpen = false;
    int64_t rowsSinceCommit = 0;
    std::vector<std::string> createdInTransaction;
    size_t rowLimit = 1;
    std::string pending;
    size_t pendingRows = 0;
    bool copyOpen = false;
    size_t notes = 0;
    std::vector<TableSummary> summaries;
    size_t summary = 0; // notes taken so far are not taken back
    uint64_t linesWritten = 0;
};

} // namespace sw::sql

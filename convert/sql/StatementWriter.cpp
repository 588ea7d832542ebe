/*
 * Turns the tables of a conversion into an SQL script for one dialect. beginTable names a table,
 * its columns and its key and, in create mode, writes its CREATE TABLE; addRow then turns each row
 * into a COPY line or adds it to a pending INSERT or MERGE, which a row-count or byte cap flushes;
 * finish flushes the last statement and commits. Every line goes through appendLine, which wraps
 * and counts it, and most go through writeLine, which first writes the session setup and opens a
 * transaction when one is asked for. checkpoint and takeBack save and restore the whole state,
 * including lines already handed to the results sink, while abandon drops held-back rows and rolls
 * back where lines cannot be taken back.
 */
#include "convert/sql/StatementWriter.h"

#include "convert/excel/Range.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace sw::sql {
namespace {

// The base name used when a table name is empty after trimming; the registry may still add "_2"
// and so on.
constexpr std::string_view kDefaultTableName = "Table1";

// A text with its control characters written as \r, \n, \t or \xHH, for a message line.
std::string visibleText(std::string_view text)
{
    // Message lines stay on one line and show what a name really holds. For example a byte 0x1B
    // becomes \x1B: 0x1B >> 4 is 1 and 0x1B & 15 is 11, so the digits are "1" and "B".
    std::string visible;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '\r')
            visible += "\\r";
        else if (c == '\n')
            visible += "\\n";
        else if (c == '\t')
            visible += "\\t";
        else if (code < 0x20 || code == 0x7f) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            visible += "\\x";
            visible += kHex[code >> 4];
            visible += kHex[code & 15];
        } else
            visible += c;
    }
    return visible;
}

std::string quoteForMessage(std::string_view name)
{
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '"';
    quoted += name;
    quoted += '"';
    return quoted;
}

} // namespace

namespace {

// The spellings of a choice of the command line and the settings, in the order of its enum.
constexpr std::array<std::string_view, 3> kOnConflictNames = {"error", "ignore", "update"};
// The position of each spelling is the value of its enum, so these arrays must follow the enums'
// order.
constexpr std::array<std::string_view, 3> kCreateFormNames = {"plain", "if-not-exists", "drop-and-create"};
constexpr std::array<std::string_view, 2> kInsertFormNames = {"insert", "copy"};

// A text as a field of COPY's text format: a backslash, a tab and the line breaks escaped, every
// other byte as it is ("COPY", PostgreSQL documentation, "Text Format").
void appendCopyText(std::string& out, std::string_view text)
{
    // Only these four bytes change, so a field never breaks a line or the tab-separated layout. A
    // NULL is written \N by copyRow, which this escaping keeps apart from a text holding a
    // backslash and an N.
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// Maps a spelling to the enum value at the same index. The comparison is exact, so "Update" is not
// found, and the result is nullopt.
template <class Choice>
std::optional<Choice> choiceNamed(std::span<const std::string_view> names, std::string_view name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return std::nullopt;
    return static_cast<Choice>(found - names.begin());
}

} // namespace

// The enum value indexes the array directly; a value outside the array's size is not checked.
std::string_view onConflictName(OnConflict choice)
{
    return kOnConflictNames[static_cast<size_t>(choice)];
}

std::optional<OnConflict> onConflictFromName(std::string_view name)
{
    return choiceNamed<OnConflict>(kOnConflictNames, name);
}

std::string_view insertFormName(InsertForm form)
{
    return kInsertFormNames[static_cast<size_t>(form)];
}

std::optional<InsertForm> insertFormFromName(std::string_view name)
{
    return choiceNamed<InsertForm>(kInsertFormNames, name);
}

std::string_view createFormName(CreateForm form)
{
    return kCreateFormNames[static_cast<size_t>(form)];
}

std::optional<CreateForm> createFormFromName(std::string_view name)
{
    return choiceNamed<CreateForm>(kCreateFormNames, name);
}

std::string cellAddress(const TableSource& source, int32_t line, size_t field)
{
    const auto across = static_cast<int32_t>(field);
    return source.byColumns
               ? excel::columnName(source.firstColumn + line) + std::to_string(source.firstRow + across)
               : excel::columnName(source.firstColumn + across) + std::to_string(source.firstRow + line);
}

// Positional names counting from 1: a count of 3 gives fld1, fld2, fld3, and a count of 0 gives an
// empty list.
std::vector<std::string> numberedColumns(size_t count)
{
    std::vector<std::string> names;
    names.reserve(count);
    for (size_t k = 1; k <= count; ++k)
        names.push_back("fld" + std::to_string(k));
    return names;
}

// m_tableNames is built from m_dialect, so m_dialect must be declared before it for the registry
// to see a constructed dialect.
StatementWriter::StatementWriter(const StatementOptions& options, convert::ResultsSink& results)
    : m_options(options), m_dialect(options.dialect, options.delimiter), m_results(results),
      m_tableNames(m_dialect)
{
}

StatementWriter::Checkpoint StatementWriter::checkpoint() const
{
    // The current table is saved by name, not as a pointer, because a pointer into m_tables would
    // not point into the copy that takeBack puts back.
    std::optional<std::string> current;
    for (const auto& [name, table] : m_tables) {
        if (&table == m_current)
            current = name;
    }
    // Notes are saved only as a count, because notes are only ever added or taken, and a count is
    // enough to drop the later ones.
    return Checkpoint{
        m_results.mark(),       m_tableNames,   m_tables,     std::move(current), m_source,
        m_rowOfTable,           m_sessionReady, m_schemaMade, m_transactionOpen,  m_rowsSinceCommit,
        m_createdInTransaction, m_rowLimit,     m_pending,    m_pendingRows,      m_copyOpen,
        m_notes.size(),         m_summaries,    m_summary,    m_linesWritten};
}

void StatementWriter::takeBack(const Checkpoint& saved)
{
    // A checkpoint made from a sink that cannot mark its output has no mark, and only abandon can
    // handle it.
    if (!saved.mark)
        throw std::logic_error("lines were taken back from results that cannot take them back");
    m_results.takeBack(*saved.mark);
    m_tableNames = saved.tableNames;
    m_tables = saved.tables;
    // at() throws if the saved name is missing from the restored tables, which cannot happen when
    // both come from the same checkpoint.
    m_current = saved.current ? &m_tables.at(*saved.current) : nullptr;
    m_source = saved.source;
    m_rowOfTable = saved.rowOfTable;
    m_sessionReady = saved.sessionReady;
    m_schemaMade = saved.schemaMade;
    m_transactionOpen = saved.transactionOpen;
    m_rowsSinceCommit = saved.rowsSinceCommit;
    m_createdInTransaction = saved.createdInTransaction;
    m_rowLimit = saved.rowLimit;
    m_pending = saved.pending;
    m_pendingRows = saved.pendingRows;
    m_copyOpen = saved.copyOpen;
    m_summaries = saved.summaries;
    m_summary = saved.summary;
    // The minimum covers notes that takeNotes removed after the checkpoint: resize never grows the
    // list back.
    m_notes.resize(std::min(m_notes.size(), saved.notes));
    m_linesWritten = saved.linesWritten;
}

// Both counters count physical lines, so a wrapped statement counts once per part.
uint64_t StatementWriter::linesSince(const Checkpoint& saved) const
{
    return m_linesWritten - saved.linesWritten;
}

// Returns true only when a ROLLBACK line was written. When the sink can take lines back, nothing
// abandoned stays in the output, so the result is false.
bool StatementWriter::abandon(const Checkpoint& saved)
{
    if (saved.mark) {
        takeBack(saved);
        return false;
    }
    // The rows held back were never written; the lines written stay, and what they changed is
    // undone as far as the transaction reaches.
    m_notes.resize(std::min(m_notes.size(), saved.notes));
    endCopy(); // else the ROLLBACK would be read as data
    m_pending.clear();
    m_pendingRows = 0;
    m_current = nullptr;
    // Without an open transaction the lines already written stand as they are, and nothing else
    // can be undone.
    if (!m_transactionOpen)
        return false;
    appendLine(terminated(m_dialect.rollbackTransaction()));
    m_transactionOpen = false;
    m_rowsSinceCommit = 0;
    // Tables made in the transaction are gone with it, where making a table does not commit.
    if (!m_dialect.ddlCommits()) {
        for (const std::string& name : m_createdInTransaction)
            m_tables.erase(name);
    }
    m_createdInTransaction.clear();
    return true;
}

std::vector<TableSummary> StatementWriter::takeTableSummaries()
{
    m_summary = static_cast<size_t>(-1); // the current table's rows go uncounted until it begins again
    return std::exchange(m_summaries, {});
}

std::vector<std::string> StatementWriter::takeNotes()
{
    return std::exchange(m_notes, {});
}

// The sheet name is made visible, so a name holding a line break still gives one message line.
void StatementWriter::note(std::string_view sheet, std::string_view text)
{
    m_notes.push_back("sheet " + quoteForMessage(visibleText(sheet)) + ": " + std::string(text));
}

void StatementWriter::commit()
{
    // Pending rows are flushed first so that they fall inside the transaction being committed. The
    // next line written will open a new transaction, through writeLine.
    flushInsert();
    commitIfOpen();
    m_rowsSinceCommit = 0;
}

// Only the option decides the ";". Callers that must always end in one, such as a MERGE or a
// PL/SQL block, handle that themselves.
std::string StatementWriter::terminated(std::string_view statement) const
{
    std::string line(statement);
    if (m_options.semicolon)
        line += ';';
    return line;
}

void StatementWriter::appendLine(std::string_view line)
{
    // A line within the limit, or any line when the dialect has no limit, is written whole. Longer
    // lines are cut by wrapStatement, and each part counts as a line.
    const size_t limit = m_dialect.maxLineBytes();
    if (limit == 0 || line.size() <= limit) {
        m_results.append(line);
        ++m_linesWritten;
        return;
    }
    for (const std::string_view part : wrapStatement(line, limit)) {
        m_results.append(part);
        ++m_linesWritten;
    }
}

void StatementWriter::startSession()
{
    if (m_sessionReady)
        return;
    // The flag is set before the setup is written, so that the setup statements cannot start the
    // setup again.
    m_sessionReady = true;
    for (const std::string_view setup : m_dialect.sessionSetup())
        appendLine(terminated(setup));
}

// Writes a line; the session's setup and the transaction's opening come before the first.
void StatementWriter::writeLine(std::string_view line)
{
    startSession();
    // A commit interval implies transactions even without the transaction option, because commit()
    // only ends a transaction that writeLine opened.
    const bool transactional = m_options.transaction || m_options.commitEvery > 0;
    if (transactional && !m_transactionOpen) {
        m_transactionOpen = true;
        if (const std::string_view begin = m_dialect.beginTransaction(); !begin.empty())
            appendLine(terminated(begin));
    }
    appendLine(line);
}

// A line that makes or drops a table. Where that commits, it stands outside any transaction:
// one opened before it would end there, and the rows after it would each commit alone.
void StatementWriter::writeDdlLine(std::string_view line)
{
    // Where DDL does not commit, the statement joins the open transaction like any other line, and
    // can be rolled back with it.
    if (!m_dialect.ddlCommits()) {
        writeLine(line);
        return;
    }
    // Pending rows are written and committed before the DDL, because the DDL's implicit commit
    // would otherwise end their transaction unseen. startSession is called here because this path
    // skips writeLine, and no transaction is opened for the DDL.
    flushInsert();
    commitIfOpen();
    startSession();
    appendLine(line);
}

void StatementWriter::writeStatement(std::string_view statement)
{
    writeLine(terminated(statement));
}

void StatementWriter::commitIfOpen()
{
    if (!m_transactionOpen)
        return;
    appendLine(terminated(m_dialect.commitTransaction()));
    m_transactionOpen = false;
    // Tables made in a committed transaction no longer go away with a later rollback, so abandon
    // must not forget them.
    m_createdInTransaction.clear();
}

std::string StatementWriter::checkedTableName(const TableLayout& table)
{
    // The trimmed name is checked, because that is the name the registry will give. An empty
    // result gets the default name from nameFor.
    const std::string_view wanted = m_dialect.trimsNames() ? trimBlanks(table.name) : table.name;
    if (const auto problem = m_dialect.nameProblem(wanted)) {
        std::string message = "the table name " + quoteForMessage(wanted);
        if (!table.source.sheet.empty())
            message += " (sheet " + quoteForMessage(table.source.sheet) + ")";
        throw StatementError(message + " " + *problem + "; change the table name or its template");
    }
    return m_tableNames.nameFor(wanted, kDefaultTableName);
}

// Each table gets a registry of its own, so column names only have to differ within one table. Two
// headers "a" and "a" become "a" and "a_2", and an empty header becomes fld and its 1-based
// position.
std::vector<std::string> StatementWriter::givenColumns(const TableLayout& table) const
{
    NameRegistry names(m_dialect);
    const std::vector<std::string>& columns = table.columns;
    std::vector<std::string> given(columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
        if (const auto problem = m_dialect.nameProblem(columns[k]))
            throw StatementError("the column name " + quoteForMessage(columns[k]) + " " + *problem);
        given[k] = names.nameFor(columns[k], "fld" + std::to_string(k + 1));
    }
    return given;
}

std::optional<size_t> columnNamed(std::string_view name, const TableLayout& table,
                                  const std::vector<std::string>& names)
{
    // Matching is exact and case-sensitive. Given names and trimmed headers are tried on every
    // column before column letters, so a header "B" wins over the sheet's column B.
    const std::string_view wanted = trimBlanks(name);
    for (size_t k = 0; k < names.size(); ++k) {
        const std::string_view header = k < table.headers.size() ? trimBlanks(table.headers[k]) : "";
        if (wanted == names[k] || (!header.empty() && wanted == header))
            return k;
    }
    // A column letter of the sheet, where each row of the table is a row of it.
    for (size_t k = 0; k < names.size() && !table.source.byColumns; ++k) {
        // Each candidate letter is the sheet column of field k, counted from the table's first
        // column.
        if (wanted == excel::columnName(table.source.firstColumn + static_cast<int32_t>(k)))
            return k;
    }
    return std::nullopt;
}

std::vector<size_t> StatementWriter::columnsNamed(const std::vector<std::string>& names,
                                                  const TableLayout& table,
                                                  const std::vector<std::string>& given) const
{
    // All or nothing: one name that matches no column gives an empty list, which callers read as
    // "not found".
    std::vector<size_t> found;
    for (const std::string& name : names) {
        const std::optional<size_t> column = columnNamed(name, table, given);
        if (!column)
            return {};
        found.push_back(*column);
    }
    return found;
}

void StatementWriter::beginTable(const TableLayout& table)
{
    flushInsert(); // the rows of an unfinished table go before anything of this one
    m_current = nullptr;
    const std::string name = checkedTableName(table);
    // Outside create mode no CREATE TABLE is written, and an existing table of another shape is
    // not an error.
    const bool creating = m_options.mode == CommandMode::CreateTableThenInsert;

    // A name already made in this run, for example by an earlier sheet, receives the new rows
    // without a second CREATE.
    auto known = m_tables.find(name);
    if (known != m_tables.end()) {
        // With the same number of columns only the types can differ. With a different count the
        // second check reports the counts instead.
        if (creating && known->second.columnCount == table.columns.size() &&
            known->second.types != table.types) {
            throw StatementError("table " + name +
                                 " was made with other column types than this area of sheet " +
                                 quoteForMessage(table.source.sheet) +
                                 " needs \u2014 give --table-name a {file} or "
                                 "{sheet}");
        }
        if (creating && known->second.columnCount != table.columns.size()) {
            throw StatementError(
                "table " + name + " already has " + std::to_string(known->second.columnCount) +
                " columns; this area of sheet " + quoteForMessage(table.source.sheet) + " has " +
                std::to_string(table.columns.size()) + " \u2014 give --table-name a {file} or {sheet}");
        }
    } else {
        Table made;
        // With a schema the quoted name becomes schema.name, each part quoted on its own.
        if (!m_options.schema.empty()) {
            m_dialect.appendName(made.quotedName, m_options.schema);
            made.quotedName += '.';
        }
        m_dialect.appendName(made.quotedName, name);
        made.columnCount = table.columns.size();
        made.types = table.types;
        const std::vector<std::string> given = givenColumns(table);
        made.columns = given;
        made.quotedColumns.resize(given.size());
        for (size_t k = 0; k < given.size(); ++k)
            m_dialect.appendName(made.quotedColumns[k], given[k]);
        const std::string_view sheet = table.source.sheet;
        // The key is all of --primary-key or nothing. A table lacking even one key column gets no
        // key, and a note says so.
        made.key = columnsNamed(m_options.primaryKey, table, given);
        if (!m_options.primaryKey.empty() && made.key.empty())
            note(sheet, "table " + quoteForMessage(name) +
                            " has not every column of --primary-key: made without a key");
        // --not-null takes each name alone, so a missing column is only noted and the others still
        // apply. Key columns are then forced NOT NULL as well.
        made.notNull.assign(given.size(), false);
        for (const std::string& column : m_options.notNull) {
            const std::vector<size_t> found = columnsNamed({column}, table, given);
            if (found.empty())
                note(sheet, "table " + quoteForMessage(name) + " has no column " + quoteForMessage(column) +
                                " for --not-null");
            for (const size_t k : found)
                made.notNull[k] = true;
        }
        for (const size_t k : made.key)
            made.notNull[k] = true;
        // A table name that was cut, numbered or had line breaks folded is noted with the name it
        // became.
        if (m_dialect.trimsNames() && name != trimBlanks(table.name))
            note(sheet,
                 "table " + quoteForMessage(visibleText(table.name)) + " \u2192 " + quoteForMessage(name));
        // What a column was called on the sheet and what the script calls it, where that is not
        // plain to see: a header text changed, or a type read from the cells.
        for (size_t k = 0; k < given.size(); ++k) {
            const std::string& header = k < table.headers.size() ? table.headers[k] : table.columns[k];
            const bool typed = !table.types.empty() && table.types[k].kind != ColumnType::Kind::Text;
            if (typed || given[k] != trimBlanks(header))
                note(sheet, "column " + quoteForMessage(visibleText(header)) + " \u2192 " +
                                quoteForMessage(given[k]) + " " + declaredType(made, k));
        }
        // The insert statement's fixed parts are built before the table is stored and before any
        // row, since insertRow and copyRow only assemble them.
        shapeInsert(made);
        known = m_tables.emplace(name, std::move(made)).first;
        if (creating)
            createTable(name, known->second);
    }
    // The pointer stays valid while later tables are added, because std::map does not move its
    // elements on insertion.
    m_current = &known->second;
    m_source = table.source;
    m_rowOfTable = 0;
    // There is one summary for each pair of table and sheet, so a table fed from two sheets is
    // summarised twice. An index equal to the size means none was found, and one is added.
    m_summary =
        std::find_if(m_summaries.begin(), m_summaries.end(),
                     [&](const TableSummary& s) { return s.name == name && s.sheet == m_source.sheet; }) -
        m_summaries.begin();
    if (m_summary == m_summaries.size()) {
        TableSummary summary{name, m_source.sheet, m_current->columns, {}, 0};
        for (size_t k = 0; k < m_current->columns.size(); ++k)
            summary.types.push_back(declaredType(*m_current, k));
        m_summaries.push_back(std::move(summary));
    }
    // Rows written as SELECTs joined by UNION ALL skip the dialect's per-INSERT row limit.
    const size_t dialectLimit =
        m_current->rowsAsSelects ? 0 : m_dialect.maxRowsPerInsert(table.columns.size());
    // The option is raised to at least 1 and then lowered to the dialect's limit. For example an
    // option of 0 gives 1, and an option of 500 with a dialect limit of 100 gives 100.
    m_rowLimit = static_cast<size_t>(std::max<int64_t>(m_options.rowsPerInsert, 1));
    if (dialectLimit != 0)
        m_rowLimit = std::min(m_rowLimit, dialectLimit);
}

// A typed column takes the dialect's type name. A text column takes the key text type when it is
// part of the key, since that type fits whole in an index.
std::string StatementWriter::declaredType(const Table& table, size_t column) const
{
    if (!table.types.empty() && table.types[column].kind != ColumnType::Kind::Text)
        return m_dialect.typeName(table.types[column]);
    const bool inKey = std::find(table.key.begin(), table.key.end(), column) != table.key.end();
    return std::string(inKey ? m_dialect.keyTextType() : m_dialect.textType());
}

std::string StatementWriter::FormatCreateTable(const Table& table) const
{
    // Every column and the key clause end in ",", and the last comma is removed after the loop.
    // Columns "a" and "b" with key {0} give CREATE TABLE t ("a" T NOT NULL,"b" T,PRIMARY KEY
    // ("a")), where T is the declared type.
    std::string create = "CREATE TABLE " + table.quotedName + " (";
    for (size_t k = 0; k < table.quotedColumns.size(); ++k) {
        create += table.quotedColumns[k];
        create += ' ';
        create += declaredType(table, k);
        if (table.notNull[k])
            create += " NOT NULL";
        create += ',';
    }
    if (!table.key.empty()) {
        create += "PRIMARY KEY (";
        for (const size_t k : table.key)
            create += table.quotedColumns[k] + ',';
        // The key's last comma becomes its closing bracket. A key is never empty here.
        create.back() = ')';
        create += ',';
    }
    // With no columns there is no key either, so no comma is left, and the result is CREATE TABLE
    // t ().
    if (!table.quotedColumns.empty())
        create.pop_back();
    create += ')';
    create += m_dialect.tableOptions();
    return create;
}

void StatementWriter::shapeInsert(Table& table) const
{
    // An empty column list is written as "()". Otherwise the last comma is turned into ")".
    std::string columnList = "(";
    for (const std::string& column : table.quotedColumns)
        columnList += column + ',';
    if (table.quotedColumns.empty())
        columnList += ')';
    else
        columnList.back() = ')';
    // Conflicts are handled only when the table has a key. An update also needs a column outside
    // the key; when every column is in the key, update acts like ignore.
    const bool handled = !table.key.empty() && m_options.onConflict != OnConflict::Error;
    std::vector<size_t> rest; // the columns an update sets: all but the key's
    for (size_t k = 0; k < table.quotedColumns.size(); ++k) {
        if (std::find(table.key.begin(), table.key.end(), k) == table.key.end())
            rest.push_back(k);
    }
    const bool update = handled && m_options.onConflict == OnConflict::Update && !rest.empty();
    const DialectId id = m_dialect.id();
    // COPY is used only for PostgreSQL with no conflict handling. Any other case falls back to an
    // INSERT or a MERGE.
    if (m_options.insertForm == InsertForm::Copy && id == DialectId::Postgresql && !handled) {
        table.copyHead = "COPY " + table.quotedName + (table.quotedColumns.empty() ? "" : " " + columnList) +
                         " FROM stdin;";
        return;
    }
    // Since handled needs a key, a MERGE always has at least one column, so the comma replacements
    // below always find one.
    const bool merge = handled && (id == DialectId::Sqlserver || id == DialectId::Oracle);
    const std::string& name = table.quotedName;
    if (merge) {
        // MERGE takes the rows as a table of values s, and inserts those whose key t lacks
        // ("MERGE (Transact-SQL)"; "MERGE", Oracle SQL Language Reference).
        std::string on;
        // The key columns are joined with AND: a key (a, b) gives t."a" = s."a" AND t."b" = s."b",
        // with the names as the dialect quotes them.
        for (const size_t k : table.key)
            on += (on.empty() ? "t." : " AND t.") + table.quotedColumns[k] + " = s." + table.quotedColumns[k];
        std::string tail;
        // SQL Server takes a VALUES list aliased with its column list. Oracle has no row
        // constructor there, so each row becomes a SELECT ... FROM DUAL, and the rows are joined
        // by UNION ALL.
        if (id == DialectId::Sqlserver) {
            table.insertHead = "MERGE INTO " + name + " AS t USING (VALUES ";
            tail = ") AS s " + columnList + " ON " + on;
        } else {
            table.insertHead = "MERGE INTO " + name + " t USING (";
            table.rowSeparator = " UNION ALL ";
            table.rowsAsSelects = true;
            tail = ") s ON (" + on + ")";
        }
        if (update) {
            tail += " WHEN MATCHED THEN UPDATE SET ";
            for (const size_t k : rest)
                tail += "t." + table.quotedColumns[k] + " = s." + table.quotedColumns[k] + ',';
            tail.pop_back();
        }
        tail += " WHEN NOT MATCHED THEN INSERT " + columnList + " VALUES (";
        for (const std::string& column : table.quotedColumns)
            tail += "s." + column + ',';
        // flushInsert appends ";" only when the semicolon option is set, so the tail carries its
        // own ";" when that option is off.
        tail.back() = ')';
        // A MERGE ends in ";" in every case ("MERGE (Transact-SQL)").
        table.insertTail = m_options.semicolon ? tail : tail + ';';
        return;
    }
    // In the INSERT ALL form each row repeats " INTO t VALUES", and flushInsert puts "INSERT" or
    // "INSERT ALL" before the first.
    const bool insertAll = m_dialect.multiRowForm() == MultiRowForm::InsertAll;
    table.eachRowInserts = insertAll;
    table.insertHead = insertAll ? " INTO " : "INSERT INTO ";
    // Without an update, MySQL skips rows with duplicate keys through INSERT IGNORE, and needs no
    // tail.
    if (handled && id == DialectId::Mysql && !update)
        table.insertHead = "INSERT IGNORE INTO ";
    table.insertHead += name;
    if (m_options.columnList)
        table.insertHead += " " + columnList;
    table.insertHead += " VALUES ";
    if (!handled)
        return;
    // A MySQL update refers to the incoming value as VALUES(column) in ON DUPLICATE KEY UPDATE.
    if (id == DialectId::Mysql) {
        if (update) {
            table.insertTail = " ON DUPLICATE KEY UPDATE ";
            for (const size_t k : rest)
                table.insertTail += table.quotedColumns[k] + " = VALUES(" + table.quotedColumns[k] + "),";
            table.insertTail.pop_back();
        }
        return;
    }
    // SQLite and PostgreSQL (and the ANSI and custom dialects, in PostgreSQL's words).
    table.insertTail = " ON CONFLICT (";
    // The conflict target lists the key's columns, and the last comma becomes ")". An update then
    // sets every other column from excluded, which holds the incoming row.
    for (const size_t k : table.key)
        table.insertTail += table.quotedColumns[k] + ',';
    table.insertTail.back() = ')';
    if (!update) {
        table.insertTail += " DO NOTHING";
        return;
    }
    table.insertTail += " DO UPDATE SET ";
    for (const size_t k : rest)
        table.insertTail += table.quotedColumns[k] + " = excluded." + table.quotedColumns[k] + ',';
    table.insertTail.pop_back();
}

void StatementWriter::createSchemaOnce()
{
    // A schema is created at most once per writer, and not at all in the plain form, where the
    // script assumes every object exists.
    if (m_schemaMade || m_options.schema.empty() || m_options.create == CreateForm::Plain)
        return;
    m_schemaMade = true;
    std::string quoted;
    m_dialect.appendName(quoted, m_options.schema);
    switch (m_dialect.id()) {
    case DialectId::Postgresql:
    case DialectId::Mysql:
        writeDdlLine(terminated("CREATE SCHEMA IF NOT EXISTS " + quoted));
        return;
    case DialectId::Sqlserver: {
        // CREATE SCHEMA must be a batch of its own: EXEC runs it as one.
        std::string test = "IF SCHEMA_ID(";
        // Both the schema's name and the whole CREATE SCHEMA statement go in as string literals.
        // The schema s gives IF SCHEMA_ID('s') IS NULL EXEC('CREATE SCHEMA [s]').
        m_dialect.appendLiteral(test, m_options.schema);
        test += ") IS NULL EXEC(";
        m_dialect.appendLiteral(test, "CREATE SCHEMA " + quoted);
        test += ')';
        writeDdlLine(terminated(test));
        return;
    }
    default: // an SQLite schema is an attached database, an Oracle one a user
        return;
    }
}

void StatementWriter::createTable(const std::string& name, const Table& table)
{
    createSchemaOnce();
    const std::string create = FormatCreateTable(table);
    switch (m_options.create) {
    case CreateForm::Plain:
        writeDdlLine(terminated(create));
        break;
    case CreateForm::IfNotExists:
        // Drop-and-create writes the conditional drop, then the same plain CREATE.
        writeConditional(m_dialect.createIfNotExists(create, table.quotedName));
        break;
    case CreateForm::DropAndCreate:
        writeConditional(m_dialect.dropIfExists(table.quotedName));
        writeDdlLine(terminated(create));
        break;
    }
    // A table made inside an open transaction is recorded, so that abandon can forget it if the
    // transaction is rolled back.
    if (m_transactionOpen)
        m_createdInTransaction.push_back(name);
}

void StatementWriter::writeConditional(const std::string& statement)
{
    // Other dialects' conditional forms are plain statements that take the usual terminator.
    if (!m_dialect.conditionalFormsAreBlocks()) {
        writeDdlLine(terminated(statement));
        return;
    }
    // A PL/SQL block ends in "END;" of its own, and a script runs it with "/" on its own line.
    writeDdlLine(statement);
    // The "/" follows only when the script writes terminators at all.
    if (m_options.semicolon)
        appendLine("/");
}

void StatementWriter::appendRow(std::string& out, const std::vector<std::string>& values,
                                const std::vector<bool>* nulls) const
{
    // A row is written either as "(v1,v2)" or as Oracle's "SELECT v1 "a",v2 "b" FROM DUAL", where
    // each value carries its column's name as an alias. In the SELECT form the last comma becomes
    // the blank before FROM.
    const bool select = m_current->rowsAsSelects;
    out += select ? "SELECT " : "(";
    for (size_t k = 0; k < values.size(); ++k) {
        // A NULL mark wins over the value. Other values are written as typed literals from their
        // canonical text, or as text literals for text columns.
        if (nulls && (*nulls)[k])
            out += "NULL";
        else if (const ColumnType::Kind kind = kindOf(k); kind != ColumnType::Kind::Text)
            m_dialect.appendTypedLiteral(out, kind, values[k]);
        else
            m_dialect.appendLiteral(out, values[k]);
        if (select) {
            out += ' ';
            out += m_current->quotedColumns[k];
        }
        out += ',';
    }
    if (values.empty())
        out += ')';
    else if (select)
        out.back() = ' ';
    else
        out.back() = ')';
    if (select)
        out += "FROM DUAL";
}

ColumnType::Kind StatementWriter::kindOf(size_t column) const
{
    return m_current->types.empty() ? ColumnType::Kind::Text : m_current->types[column].kind;
}

void StatementWriter::checkValues(const std::vector<std::string>& values,
                                  const std::vector<bool>* nulls) const
{
    for (size_t k = 0; k < values.size(); ++k) {
        // Only non-NULL text cells are checked. The error names the cell through the table's
        // current row, which is only counted up after the row is checked.
        if ((nulls && (*nulls)[k]) || kindOf(k) != ColumnType::Kind::Text)
            continue;
        if (const auto problem = m_dialect.valueProblem(values[k]))
            throw StatementError("sheet " + quoteForMessage(m_source.sheet) + ", cell " +
                                 cellAddress(m_source, m_rowOfTable, k) + ": the cell " + *problem);
    }
}

void StatementWriter::addRow(const std::vector<std::string>& values, const std::vector<bool>* nulls)
{
    // Rows may only be added after beginTable and before abandon; NULL marks must have one entry
    // per value.
    if (m_current == nullptr)
        throw std::logic_error("a row was added outside a table");
    if (nulls && nulls->size() != values.size())
        throw std::logic_error("a row's NULL marks do not match its values");
    checkValues(values, nulls);
    // After takeTableSummaries the index is past the end, so rows go uncounted until the next
    // beginTable.
    if (m_summary < m_summaries.size())
        ++m_summaries[m_summary].rows;
    if (m_current->copyHead.empty())
        insertRow(values, nulls);
    else
        copyRow(values, nulls);
    ++m_rowOfTable;
    // The count runs across tables. With commitEvery 1000, the 1000th row commits and the count
    // starts again at 0.
    if (m_options.commitEvery > 0 && ++m_rowsSinceCommit >= m_options.commitEvery)
        commit();
}

void StatementWriter::insertRow(const std::vector<std::string>& values, const std::vector<bool>* nulls)
{
    const bool eachRowInserts = m_current->eachRowInserts;
    const std::string& separator = m_current->rowSeparator;
    // mark is where this row's text begins, so that the row can be moved into a new statement.
    const size_t mark = m_pending.size();
    if (m_pendingRows == 0 || eachRowInserts)
        m_pending += m_current->insertHead;
    else
        m_pending += separator;
    appendRow(m_pending, values, nulls);
    ++m_pendingRows;

    // A statement that would pass the byte cap ends before this row, which starts the next one.
    const size_t limit = static_cast<size_t>(std::max<int64_t>(m_options.maxStatementBytes, 1));
    // A single row is never split off, so one row larger than the cap is still written, in a
    // statement of its own.
    if (m_pendingRows > 1 && m_pending.size() + kStatementEndBytes + m_current->insertTail.size() > limit) {
        // In the INSERT ALL form the moved text already starts with its own INTO head. Otherwise
        // the separator is dropped, and the table's insert head is put in front.
        std::string row = m_pending.substr(eachRowInserts ? mark : mark + separator.size());
        m_pending.resize(mark);
        --m_pendingRows;
        flushInsert();
        m_pending = eachRowInserts ? std::move(row) : m_current->insertHead + row;
        m_pendingRows = 1;
    }
    // The row limit is checked after any move, so a statement never holds more than m_rowLimit
    // rows.
    if (m_pendingRows >= m_rowLimit)
        flushInsert();
}

void StatementWriter::copyRow(const std::vector<std::string>& values, const std::vector<bool>* nulls)
{
    // The COPY head goes through writeLine, so the session setup and the transaction come before
    // it. Later data lines go straight to appendLine.
    if (!m_copyOpen) {
        writeLine(m_current->copyHead);
        m_copyOpen = true;
    }
    // m_line is a member only so that its buffer is reused from row to row.
    m_line.clear();
    for (size_t k = 0; k < values.size(); ++k) {
        if (k > 0)
            m_line += '\t';
        if (nulls && (*nulls)[k])
            m_line += "\\N";
        else if (kindOf(k) == ColumnType::Kind::Text)
            appendCopyText(m_line, values[k]);
        else
            m_line += values[k]; // a typed value's canonical text holds no tab, break or backslash
    }
    appendLine(m_line);
}

void StatementWriter::endCopy()
{
    if (!m_copyOpen)
        return;
    // "\." on a line of its own ends COPY's data, and it must come before any statement that
    // follows.
    appendLine("\\.");
    m_copyOpen = false;
}

void StatementWriter::flushInsert()
{
    endCopy();
    if (m_pendingRows == 0)
        return;
    // Two rows give INSERT ALL INTO t VALUES (1) INTO t VALUES (2) SELECT 1 FROM DUAL. A single
    // row gives INSERT INTO t VALUES (1).
    if (m_current->eachRowInserts) {
        // Each row was written " INTO t VALUES (...)".
        m_line = m_pendingRows == 1 ? "INSERT" : "INSERT ALL";
        m_line += m_pending;
        if (m_pendingRows > 1)
            m_line += " SELECT 1 FROM DUAL";
        // After the swap m_pending holds the full statement, and m_line keeps the old buffer for
        // reuse.
        m_line.swap(m_pending);
    }
    m_pending += m_current->insertTail;
    if (m_options.semicolon)
        m_pending += ';';
    writeLine(m_pending);
    m_pending.clear();
    m_pendingRows = 0;
}

// The last COPY or statement is flushed before the commit, so it falls inside the transaction.
void StatementWriter::finish()
{
    flushInsert();
    commitIfOpen();
}

} // namespace sw::sql

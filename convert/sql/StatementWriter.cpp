#include "convert/sql/StatementWriter.h"

#include "convert/excel/Range.h"

#include <algorithm>
#include <utility>

namespace sw::sql {
namespace {

constexpr std::string_view kDefaultTableName = "Table1";

// A text with its control characters written as \r, \n, \t or \xHH, for a message line.
std::string visibleText(std::string_view text)
{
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

std::string_view createFormName(CreateForm form)
{
    switch (form) {
    case CreateForm::Plain:
        return "plain";
    case CreateForm::IfNotExists:
        return "if-not-exists";
    case CreateForm::DropAndCreate:
        return "drop-and-create";
    }
    return "plain";
}

std::optional<CreateForm> createFormFromName(std::string_view name)
{
    for (const CreateForm form : {CreateForm::Plain, CreateForm::IfNotExists, CreateForm::DropAndCreate}) {
        if (createFormName(form) == name)
            return form;
    }
    return std::nullopt;
}

std::vector<std::string> numberedColumns(size_t count)
{
    std::vector<std::string> names;
    names.reserve(count);
    for (size_t k = 1; k <= count; ++k)
        names.push_back("fld" + std::to_string(k));
    return names;
}

StatementWriter::StatementWriter(const StatementOptions& options, convert::ResultsSink& results)
    : m_options(options), m_dialect(options.dialect, options.delimiter), m_results(results),
      m_tableNames(m_dialect)
{
}

StatementWriter::Checkpoint StatementWriter::checkpoint() const
{
    std::optional<std::string> current;
    for (const auto& [name, table] : m_tables) {
        if (&table == m_current)
            current = name;
    }
    return Checkpoint{m_results.mark(), m_tableNames,     m_tables,          std::move(current),
                      m_source,         m_rowOfTable,     m_sessionReady,    m_transactionOpen,
                      m_rowsSinceCommit, m_createdInTransaction, m_rowLimit, m_pending,
                      m_pendingRows,    m_notes.size()};
}

void StatementWriter::takeBack(const Checkpoint& saved)
{
    if (!saved.mark)
        throw std::logic_error("lines were taken back from results that cannot take them back");
    m_results.takeBack(*saved.mark);
    m_tableNames = saved.tableNames;
    m_tables = saved.tables;
    m_current = saved.current ? &m_tables.at(*saved.current) : nullptr;
    m_source = saved.source;
    m_rowOfTable = saved.rowOfTable;
    m_sessionReady = saved.sessionReady;
    m_transactionOpen = saved.transactionOpen;
    m_rowsSinceCommit = saved.rowsSinceCommit;
    m_createdInTransaction = saved.createdInTransaction;
    m_rowLimit = saved.rowLimit;
    m_pending = saved.pending;
    m_pendingRows = saved.pendingRows;
    m_notes.resize(std::min(m_notes.size(), saved.notes));
}

bool StatementWriter::abandon(const Checkpoint& saved)
{
    if (saved.mark) {
        takeBack(saved);
        return false;
    }
    // The rows held back were never written; the lines written stay, and what they changed is
    // undone as far as the transaction reaches.
    m_notes.resize(std::min(m_notes.size(), saved.notes));
    m_pending.clear();
    m_pendingRows = 0;
    m_current = nullptr;
    if (!m_transactionOpen)
        return false;
    m_results.append(terminated(m_dialect.rollbackTransaction()));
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

std::vector<std::string> StatementWriter::takeNotes()
{
    return std::exchange(m_notes, {});
}

void StatementWriter::commit()
{
    flushInsert();
    commitIfOpen();
    m_rowsSinceCommit = 0;
}

std::string StatementWriter::terminated(std::string_view statement) const
{
    std::string line(statement);
    if (m_options.semicolon)
        line += ';';
    return line;
}

void StatementWriter::appendLine(std::string_view line)
{
    const size_t limit = m_dialect.maxLineBytes();
    if (limit == 0 || line.size() <= limit) {
        m_results.append(line);
        return;
    }
    for (const std::string_view part : wrapStatement(line, limit))
        m_results.append(part);
}

void StatementWriter::startSession()
{
    if (m_sessionReady)
        return;
    m_sessionReady = true;
    for (const std::string_view setup : m_dialect.sessionSetup())
        appendLine(terminated(setup));
}

// Writes a line; the session's setup and the transaction's opening come before the first.
void StatementWriter::writeLine(std::string_view line)
{
    startSession();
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
    if (!m_dialect.ddlCommits()) {
        writeLine(line);
        return;
    }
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
    m_createdInTransaction.clear();
}

std::string StatementWriter::checkedTableName(const TableLayout& table)
{
    const std::string_view wanted = m_dialect.trimsNames() ? trimBlanks(table.name) : table.name;
    if (const auto problem = m_dialect.nameProblem(wanted)) {
        std::string message = "the table name " + quoteForMessage(wanted);
        if (!table.source.sheet.empty())
            message += " (sheet " + quoteForMessage(table.source.sheet) + ")";
        throw StatementError(message + " " + *problem + "; change the table name or its template");
    }
    return m_tableNames.nameFor(wanted, kDefaultTableName);
}

std::vector<std::string> StatementWriter::quotedColumns(const TableLayout& table)
{
    NameRegistry names(m_dialect);
    const std::vector<std::string>& columns = table.columns;
    std::vector<std::string> quoted(columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
        if (const auto problem = m_dialect.nameProblem(columns[k]))
            throw StatementError("the column name " + quoteForMessage(columns[k]) + " " + *problem);
        const std::string& given = names.nameFor(columns[k], "fld" + std::to_string(k + 1));
        m_dialect.appendName(quoted[k], given);
        // What a column was called on the sheet, and what the script calls it, where that is
        // not plain to see: a header text changed, or a type read from the cells.
        const std::string& header = k < table.headers.size() ? table.headers[k] : columns[k];
        const bool typed = !table.types.empty() && table.types[k].kind != ColumnType::Kind::Text;
        if (typed || given != trimBlanks(header)) {
            m_notes.push_back("sheet " + quoteForMessage(visibleText(table.source.sheet)) + ": column " +
                              quoteForMessage(visibleText(header)) + " \u2192 " + quoteForMessage(given) + " " +
                              (table.types.empty() ? std::string(m_dialect.textType())
                                                   : m_dialect.typeName(table.types[k])));
        }
    }
    return quoted;
}

void StatementWriter::beginTable(const TableLayout& table)
{
    flushInsert(); // the rows of an unfinished table go before anything of this one
    m_current = nullptr;
    const std::string name = checkedTableName(table);
    const bool creating = m_options.mode == CommandMode::CreateTableThenInsert;

    auto known = m_tables.find(name);
    if (known != m_tables.end()) {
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
        m_dialect.appendName(made.quotedName, name);
        made.columnCount = table.columns.size();
        made.types = table.types;
        const std::vector<std::string> columns = quotedColumns(table);
        if (m_dialect.trimsNames() && name != trimBlanks(table.name))
            m_notes.push_back("sheet " + quoteForMessage(visibleText(table.source.sheet)) + ": table " +
                              quoteForMessage(visibleText(table.name)) + " \u2192 " + quoteForMessage(name));
        made.insertHead = m_dialect.multiRowForm() == MultiRowForm::InsertAll ? " INTO " : "INSERT INTO ";
        made.insertHead += made.quotedName;
        if (m_options.columnList) {
            made.insertHead += " (";
            for (const std::string& column : columns)
                made.insertHead += column + ',';
            made.insertHead.back() = ')';
        }
        made.insertHead += " VALUES ";
        known = m_tables.emplace(name, std::move(made)).first;
        if (creating)
            createTable(name, known->second, columns);
    }
    m_current = &known->second;
    m_source = table.source;
    m_rowOfTable = 0;
    const size_t dialectLimit = m_dialect.maxRowsPerInsert(table.columns.size());
    m_rowLimit = static_cast<size_t>(std::max<int64_t>(m_options.rowsPerInsert, 1));
    if (dialectLimit != 0)
        m_rowLimit = std::min(m_rowLimit, dialectLimit);
}

std::string StatementWriter::FormatCreateTable(const Table& table,
                                               const std::vector<std::string>& quotedColumns) const
{
    std::string create = "CREATE TABLE " + table.quotedName + " (";
    for (size_t k = 0; k < quotedColumns.size(); ++k) {
        create += quotedColumns[k];
        create += ' ';
        if (table.types.empty())
            create += m_dialect.textType();
        else
            create += m_dialect.typeName(table.types[k]);
        create += ',';
    }
    if (!quotedColumns.empty())
        create.pop_back();
    create += ')';
    create += m_dialect.tableOptions();
    return create;
}

void StatementWriter::createTable(const std::string& name, const Table& table,
                                  const std::vector<std::string>& quotedColumns)
{
    const std::string create = FormatCreateTable(table, quotedColumns);
    switch (m_options.create) {
    case CreateForm::Plain:
        writeDdlLine(terminated(create));
        break;
    case CreateForm::IfNotExists:
        writeConditional(m_dialect.createIfNotExists(create, table.quotedName));
        break;
    case CreateForm::DropAndCreate:
        writeConditional(m_dialect.dropIfExists(table.quotedName));
        writeDdlLine(terminated(create));
        break;
    }
    if (m_transactionOpen)
        m_createdInTransaction.push_back(name);
}

void StatementWriter::writeConditional(const std::string& statement)
{
    if (!m_dialect.conditionalFormsAreBlocks()) {
        writeDdlLine(terminated(statement));
        return;
    }
    // A PL/SQL block ends in "END;" of its own, and a script runs it with "/" on its own line.
    writeDdlLine(statement);
    if (m_options.semicolon)
        appendLine("/");
}

void StatementWriter::appendRow(std::string& out, const std::vector<std::string>& values,
                                const std::vector<bool>* nulls) const
{
    out += '(';
    for (size_t k = 0; k < values.size(); ++k) {
        if (nulls && (*nulls)[k])
            out += "NULL";
        else if (const ColumnType::Kind kind = kindOf(k); kind != ColumnType::Kind::Text)
            m_dialect.appendTypedLiteral(out, kind, values[k]);
        else
            m_dialect.appendLiteral(out, values[k]);
        out += ',';
    }
    if (values.empty())
        out += ')';
    else
        out.back() = ')';
}

ColumnType::Kind StatementWriter::kindOf(size_t column) const
{
    return m_current->types.empty() ? ColumnType::Kind::Text : m_current->types[column].kind;
}

void StatementWriter::checkValues(const std::vector<std::string>& values,
                                  const std::vector<bool>* nulls) const
{
    for (size_t k = 0; k < values.size(); ++k) {
        if ((nulls && (*nulls)[k]) || kindOf(k) != ColumnType::Kind::Text)
            continue;
        if (const auto problem = m_dialect.valueProblem(values[k])) {
            const int32_t across = static_cast<int32_t>(k);
            const std::string cell =
                m_source.byColumns
                    ? excel::columnName(m_source.firstColumn + m_rowOfTable) + std::to_string(m_source.firstRow + across)
                    : excel::columnName(m_source.firstColumn + across) + std::to_string(m_source.firstRow + m_rowOfTable);
            throw StatementError("sheet " + quoteForMessage(m_source.sheet) + ", cell " + cell +
                                 ": the cell " + *problem);
        }
    }
}

void StatementWriter::addRow(const std::vector<std::string>& values, const std::vector<bool>* nulls)
{
    if (m_current == nullptr)
        throw std::logic_error("a row was added outside a table");
    if (nulls && nulls->size() != values.size())
        throw std::logic_error("a row's NULL marks do not match its values");
    checkValues(values, nulls);
    const bool insertAll = m_dialect.multiRowForm() == MultiRowForm::InsertAll;
    const size_t mark = m_pending.size();
    if (m_pendingRows == 0 || insertAll)
        m_pending += m_current->insertHead;
    else
        m_pending += ',';
    appendRow(m_pending, values, nulls);
    ++m_pendingRows;
    ++m_rowOfTable;

    // A statement that would pass the byte cap ends before this row, which starts the next one.
    const size_t limit = static_cast<size_t>(std::max<int64_t>(m_options.maxStatementBytes, 1));
    if (m_pendingRows > 1 && m_pending.size() + kStatementEndBytes > limit) {
        std::string row = m_pending.substr(insertAll ? mark : mark + 1); // without the ','
        m_pending.resize(mark);
        --m_pendingRows;
        flushInsert();
        m_pending = insertAll ? std::move(row) : m_current->insertHead + row;
        m_pendingRows = 1;
    }
    if (m_pendingRows >= m_rowLimit)
        flushInsert();
    if (m_options.commitEvery > 0 && ++m_rowsSinceCommit >= m_options.commitEvery)
        commit();
}

void StatementWriter::flushInsert()
{
    if (m_pendingRows == 0)
        return;
    if (m_dialect.multiRowForm() == MultiRowForm::InsertAll) {
        // Each row was written " INTO t VALUES (...)".
        m_line = m_pendingRows == 1 ? "INSERT" : "INSERT ALL";
        m_line += m_pending;
        if (m_pendingRows > 1)
            m_line += " SELECT 1 FROM DUAL";
        m_line.swap(m_pending);
    }
    if (m_options.semicolon)
        m_pending += ';';
    writeLine(m_pending);
    m_pending.clear();
    m_pendingRows = 0;
}

void StatementWriter::finish()
{
    flushInsert();
    commitIfOpen();
}

} // namespace sw::sql

#include "convert/sql/StatementWriter.h"

#include "convert/excel/Range.h"

#include <algorithm>

namespace sw::sql {
namespace {

constexpr std::string_view kDefaultTableName = "Table1";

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

std::optional<StatementWriter::Checkpoint> StatementWriter::checkpoint() const
{
    const std::optional<uint64_t> mark = m_results.mark();
    if (!mark)
        return std::nullopt;
    std::optional<std::string> current;
    for (const auto& [name, table] : m_tables) {
        if (&table == m_current)
            current = name;
    }
    return Checkpoint{*mark,        m_tableNames,   m_tables,          std::move(current), m_source,
                      m_rowOfTable, m_sessionReady, m_transactionOpen, m_rowsSinceCommit,  m_rowLimit,
                      m_pending,    m_pendingRows};
}

void StatementWriter::takeBack(const Checkpoint& saved)
{
    m_results.takeBack(saved.mark);
    m_tableNames = saved.tableNames;
    m_tables = saved.tables;
    m_current = saved.current ? &m_tables.at(*saved.current) : nullptr;
    m_source = saved.source;
    m_rowOfTable = saved.rowOfTable;
    m_sessionReady = saved.sessionReady;
    m_transactionOpen = saved.transactionOpen;
    m_rowsSinceCommit = saved.rowsSinceCommit;
    m_rowLimit = saved.rowLimit;
    m_pending = saved.pending;
    m_pendingRows = saved.pendingRows;
}

std::string StatementWriter::terminated(std::string_view statement) const
{
    std::string line(statement);
    if (m_options.semicolon)
        line += ';';
    return line;
}

// Writes a line; the session's setup and the transaction's opening come before the first.
void StatementWriter::writeLine(std::string_view line)
{
    if (!m_sessionReady) {
        m_sessionReady = true;
        if (const std::string_view setup = m_dialect.sessionSetup(); !setup.empty())
            m_results.append(terminated(setup));
    }
    const bool transactional = m_options.transaction || m_options.commitEvery > 0;
    if (transactional && !m_transactionOpen) {
        m_transactionOpen = true;
        if (const std::string_view begin = m_dialect.beginTransaction(); !begin.empty())
            m_results.append(terminated(begin));
    }
    m_results.append(line);
}

void StatementWriter::writeStatement(std::string_view statement)
{
    writeLine(terminated(statement));
}

void StatementWriter::commitIfOpen()
{
    if (!m_transactionOpen)
        return;
    m_results.append(terminated(m_dialect.commitTransaction()));
    m_transactionOpen = false;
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

std::vector<std::string> StatementWriter::quotedColumns(const std::vector<std::string>& columns) const
{
    NameRegistry names(m_dialect);
    std::vector<std::string> quoted(columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
        if (const auto problem = m_dialect.nameProblem(columns[k]))
            throw StatementError("the column name " + quoteForMessage(columns[k]) + " " + *problem);
        m_dialect.appendName(quoted[k], names.nameFor(columns[k], "fld" + std::to_string(k + 1)));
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
        const std::vector<std::string> columns = quotedColumns(table.columns);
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
            createTable(known->second, columns);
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

void StatementWriter::createTable(const Table& table, const std::vector<std::string>& quotedColumns)
{
    const std::string create = FormatCreateTable(table, quotedColumns);
    switch (m_options.create) {
    case CreateForm::Plain:
        writeStatement(create);
        break;
    case CreateForm::IfNotExists:
        writeConditional(m_dialect.createIfNotExists(create, table.quotedName));
        break;
    case CreateForm::DropAndCreate:
        writeConditional(m_dialect.dropIfExists(table.quotedName));
        writeStatement(create);
        break;
    }
}

void StatementWriter::writeConditional(const std::string& statement)
{
    if (!m_dialect.conditionalFormsAreBlocks()) {
        writeStatement(statement);
        return;
    }
    // A PL/SQL block ends in "END;" of its own, and a script runs it with "/" on its own line.
    writeLine(statement);
    if (m_options.semicolon)
        writeLine("/");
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
    if (m_options.commitEvery > 0 && ++m_rowsSinceCommit >= m_options.commitEvery) {
        flushInsert();
        commitIfOpen();
        m_rowsSinceCommit = 0;
    }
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

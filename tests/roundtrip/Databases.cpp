#include "Databases.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace sw::roundtrip {
namespace {

// At most `limit` bytes of `sql` from `at`, for an error message.
std::string excerpt(const std::string& sql, size_t at, size_t limit = 300)
{
    std::string text = sql.substr(std::min(at, sql.size()), limit);
    if (at + limit < sql.size())
        text += "...";
    return text;
}

// The byte offset of the 1-based character position PostgreSQL reports in a UTF-8 text.
size_t byteOffset(const std::string& text, long position)
{
    long characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80 && ++characters == position)
            return i;
    }
    return text.size();
}

class Result {
public:
    explicit Result(PGresult* result) : m_result(result) {}
    ~Result() { PQclear(m_result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* get() const { return m_result; }

private:
    PGresult* m_result;
};

void expectStatus(const Result& result, ExecStatusType wanted, const std::string& sql)
{
    if (PQresultStatus(result.get()) == wanted)
        return;
    std::string message = PQresultErrorMessage(result.get());
    if (const char* position = PQresultErrorField(result.get(), PG_DIAG_STATEMENT_POSITION)) {
        const size_t at = byteOffset(sql, std::strtol(position, nullptr, 10));
        message += "at byte " + std::to_string(at) + ": " + excerpt(sql, at > 100 ? at - 100 : 0);
    }
    throw DatabaseError(message);
}

} // namespace

std::string quoteIdentifier(const std::string& name)
{
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

SqliteDatabase::SqliteDatabase()
{
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK)
        throw DatabaseError("cannot open an SQLite database in memory");
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close(m_db);
}

void SqliteDatabase::execute(const std::string& sql)
{
    const char* next = sql.c_str();
    const char* const end = next + sql.size();
    while (next < end) {
        const char* statementStart = next;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, next, static_cast<int>(end - next), &statement, &next) != SQLITE_OK) {
            throw DatabaseError(std::string(sqlite3_errmsg(m_db)) + " in statement at byte " +
                                std::to_string(statementStart - sql.c_str()) + ": " +
                                excerpt(sql, static_cast<size_t>(statementStart - sql.c_str())));
        }
        if (!statement)
            continue; // only blanks or a comment were left
        const int status = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (status != SQLITE_DONE) {
            throw DatabaseError(std::string(sqlite3_errmsg(m_db)) + " running the statement at byte " +
                                std::to_string(statementStart - sql.c_str()) + ": " +
                                excerpt(sql, static_cast<size_t>(statementStart - sql.c_str())));
        }
    }
}

Tables SqliteDatabase::tables()
{
    std::vector<std::string> names;
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                               static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        sqlite3_finalize(statement);
    }
    Tables tables;
    for (const std::string& name : names) {
        const std::string sql = "SELECT * FROM " + quoteIdentifier(name) + " ORDER BY rowid";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw DatabaseError(std::string(sqlite3_errmsg(m_db)) + ": " + sql);
        Table& table = tables[name];
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c)
            table.fields.emplace_back(sqlite3_column_name(statement, c));
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto& row = table.rows.emplace_back();
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement, c) != SQLITE_TEXT) {
                    sqlite3_finalize(statement);
                    throw DatabaseError("table " + name + " holds a value that is not text in row " +
                                        std::to_string(table.rows.size()) + ", field " + std::to_string(c + 1));
                }
                row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                 static_cast<size_t>(sqlite3_column_bytes(statement, c)));
            }
        }
        sqlite3_finalize(statement);
    }
    return tables;
}

PostgresDatabase::PostgresDatabase(const std::string& connection, const std::string& schema) : m_schema(schema)
{
    m_connection = PQconnectdb(connection.c_str());
    if (PQstatus(m_connection) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(m_connection);
        PQfinish(m_connection);
        throw DatabaseError("cannot connect to PostgreSQL with \"" + connection + "\": " + message);
    }
    PQsetNoticeProcessor(
        m_connection,
        [](void* self, const char* message) { static_cast<PostgresDatabase*>(self)->m_notices.emplace_back(message); },
        this);
    if (PQsetClientEncoding(m_connection, "UTF8") != 0) {
        PQfinish(m_connection);
        throw DatabaseError("the PostgreSQL server does not take UTF-8 from its clients");
    }
    const std::string quoted = quoteIdentifier(m_schema);
    const std::string setup = "DROP SCHEMA IF EXISTS " + quoted + " CASCADE; CREATE SCHEMA " + quoted +
                              "; SET search_path TO " + quoted;
    const Result result(PQexec(m_connection, setup.c_str()));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        const std::string message = PQresultErrorMessage(result.get());
        PQfinish(m_connection);
        throw DatabaseError("cannot make schema " + m_schema + ": " + message);
    }
}

PostgresDatabase::~PostgresDatabase()
{
    const std::string drop = "DROP SCHEMA IF EXISTS " + quoteIdentifier(m_schema) + " CASCADE";
    PQclear(PQexec(m_connection, drop.c_str()));
    PQfinish(m_connection);
}

void PostgresDatabase::execute(const std::string& sql)
{
    const Result result(PQexec(m_connection, sql.c_str()));
    expectStatus(result, PGRES_COMMAND_OK, sql);
}

Tables PostgresDatabase::tables()
{
    const char* const parameters[] = {m_schema.c_str()};
    const std::string listing = "SELECT table_name FROM information_schema.tables WHERE table_schema = $1";
    const Result names(PQexecParams(m_connection, listing.c_str(), 1, nullptr, parameters, nullptr, nullptr, 0));
    expectStatus(names, PGRES_TUPLES_OK, listing);
    Tables tables;
    for (int i = 0; i < PQntuples(names.get()); ++i) {
        const std::string name = PQgetvalue(names.get(), i, 0);
        const std::string sql = "SELECT * FROM " + quoteIdentifier(name);
        const Result rows(PQexec(m_connection, sql.c_str()));
        expectStatus(rows, PGRES_TUPLES_OK, sql);
        Table& table = tables[name];
        const int columns = PQnfields(rows.get());
        for (int c = 0; c < columns; ++c)
            table.fields.emplace_back(PQfname(rows.get(), c));
        for (int r = 0; r < PQntuples(rows.get()); ++r) {
            auto& row = table.rows.emplace_back();
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(rows.get(), r, c))
                    throw DatabaseError("table " + name + " holds NULL in row " + std::to_string(r + 1) +
                                        ", field " + std::to_string(c + 1));
                row.emplace_back(PQgetvalue(rows.get(), r, c),
                                 static_cast<size_t>(PQgetlength(rows.get(), r, c)));
            }
        }
    }
    return tables;
}

} // namespace sw::roundtrip

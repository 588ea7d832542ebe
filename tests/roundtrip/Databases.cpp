/*
 * Gives tests access to SQLite, PostgreSQL and MariaDB. Each class opens or makes a database of
 * its own, runs a whole script with execute, and reads every table back as text with tables. The
 * PostgreSQL and MariaDB constructors drop and make a fresh schema or database under the given
 * name, and their destructors drop it again, so constructing one wipes anything left under that
 * name. Failures come out as DatabaseError with the failing statement's byte offset and an excerpt
 * of the script. For PostgreSQL the offset is found from the reported character position, for
 * MariaDB by counting statements. tables can turn NULLs into a given text; otherwise a NULL
 * throws, and for SQLite so does any value that is not text unless numbersAsText is set.
 */
#include "Databases.h"

#include <libpq-fe.h>
#include <mysql.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace sw::roundtrip {
namespace {

// At most `limit` bytes of `sql` from `at`, for an error message.
std::string excerpt(const std::string& sql, size_t at, size_t limit = 300)
{
    // Clamped so that an offset past the end gives an empty excerpt. "..." marks that more of the
    // script follows.
    std::string text = sql.substr(std::min(at, sql.size()), limit);
    if (at + limit < sql.size())
        text += "...";
    return text;
}

// The byte offset of the 1-based character position PostgreSQL reports in a UTF-8 text.
size_t byteOffset(const std::string& text, long position)
{
    // Every byte that is not a UTF-8 continuation byte (10xxxxxx) starts a character. In "é;", for
    // example, the ";" is character 2 and sits at byte 2.
    long characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80 && ++characters == position)
            return i;
    }
    // A position past the last character gives the size of the text.
    return text.size();
}

// Owns a PGresult and clears it when it goes out of scope, so an exception thrown by expectStatus
// still frees it. Copying is deleted so that the result is cleared only once.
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
        // The excerpt starts up to 100 bytes before the error, so the lead-up to it shows.
        message += "at byte " + std::to_string(at) + ": " + excerpt(sql, at > 100 ? at - 100 : 0);
    }
    throw DatabaseError(message);
}

// Where the comment at byte `at` of a MariaDB script ends, or `at` when none begins there.
size_t mariadbCommentEnd(const std::string& sql, size_t at)
{
    // "#" runs to the end of the line, and "--" is a comment only when a blank follows it. The
    // newline itself is left for the caller.
    if (sql.compare(at, 1, "#") == 0 || (sql.compare(at, 2, "--") == 0 && at + 2 < sql.size() &&
                                         std::isspace(static_cast<unsigned char>(sql[at + 2]))))
        return std::min(sql.find('\n', at), sql.size());
    if (sql.compare(at, 2, "/*") == 0) {
        const size_t end = sql.find("*/", at + 2);
        return end == std::string::npos ? sql.size() : end + 2;
    }
    return at;
}

// The byte offset where the `number`-th (1-based) statement of a MariaDB script begins: past the
// semicolons outside quotes and comments before it, and the blanks and comments after them. It
// only places error messages, so it need not know every corner of the server's grammar.
size_t mariadbStatementOffset(const std::string& sql, long number)
{
    size_t i = 0;
    for (long statement = 1; statement < number && i < sql.size();) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {
            // Quotes end at an undoubled closing quote; in strings a backslash escapes the next byte.
            for (++i; i < sql.size(); ++i) {
                if (sql[i] == '\\' && c != '`')
                    ++i;
                else if (sql[i] == c && (i + 1 == sql.size() || sql[i + 1] != c))
                    break;
                else if (sql[i] == c)
                    ++i;
            }
            // Steps past the closing quote, or past the end when the quote is unclosed; the final
            // min clamps that.
            ++i;
        } else if (const size_t end = mariadbCommentEnd(sql, i); end != i) {
            i = end;
        } else {
            // Only a semicolon outside quotes and comments ends a statement. For number 3, the
            // scan stops just after the second such semicolon.
            if (c == ';')
                ++statement;
            ++i;
        }
    }
    // Blanks and comments after that semicolon are skipped, so the offset lands on the statement's
    // first word.
    while (i < sql.size()) {
        if (std::isspace(static_cast<unsigned char>(sql[i])))
            ++i;
        else if (const size_t end = mariadbCommentEnd(sql, i); end != i)
            i = end;
        else
            break;
    }
    return std::min(i, sql.size());
}

// Reads and frees the results still pending on a MariaDB connection, so that it takes the next
// query after a failure in the middle of a script.
void drainResults(MYSQL* connection)
{
    // Stops when no result is left, or when the next one is itself a failure.
    while (mysql_more_results(connection) && mysql_next_result(connection) == 0)
        mysql_free_result(mysql_store_result(connection));
}

std::string mariadbError(MYSQL* connection)
{
    return "ERROR " + std::to_string(mysql_errno(connection)) + " (" + mysql_sqlstate(connection) +
           "): " + mysql_error(connection);
}

// `name` between two `quote` characters, each `quote` inside it doubled.
std::string quotedWith(const std::string& name, char quote)
{
    // For quote '"', a"b becomes "a""b".
    std::string quoted(1, quote);
    for (const char c : name) {
        quoted += c;
        if (c == quote)
            quoted += quote;
    }
    return quoted + quote;
}

} // namespace

std::string quoteMariadbIdentifier(const std::string& name)
{
    return quotedWith(name, '`');
}

std::string quoteIdentifier(const std::string& name)
{
    return quotedWith(name, '"');
}

SqliteDatabase::SqliteDatabase()
{
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK)
        throw DatabaseError("cannot open an SQLite database in memory");
}

SqliteDatabase::SqliteDatabase(const std::string& path)
{
    if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
        throw DatabaseError("cannot open the SQLite database \"" + path + "\"");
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
        // prepare_v2 compiles only the first statement of what is left and sets next past it, so
        // the loop walks the script one statement at a time.
        if (sqlite3_prepare_v2(m_db, next, static_cast<int>(end - next), &statement, &next) != SQLITE_OK) {
            throw DatabaseError(std::string(sqlite3_errmsg(m_db)) + " in statement at byte " +
                                std::to_string(statementStart - sql.c_str()) + ": " +
                                excerpt(sql, static_cast<size_t>(statementStart - sql.c_str())));
        }
        if (!statement)
            continue; // only blanks or a comment were left
        // Each statement is stepped once, and anything but SQLITE_DONE, including a returned row,
        // throws.
        const int status = sqlite3_step(statement);
        // Finalized before the status is checked, so a throw does not leave the statement behind.
        sqlite3_finalize(statement);
        if (status != SQLITE_DONE) {
            throw DatabaseError(std::string(sqlite3_errmsg(m_db)) + " running the statement at byte " +
                                std::to_string(statementStart - sql.c_str()) + ": " +
                                excerpt(sql, static_cast<size_t>(statementStart - sql.c_str())));
        }
    }
}

Tables SqliteDatabase::tables(const std::optional<std::string>& nullAs, bool numbersAsText)
{
    std::vector<std::string> names;
    {
        sqlite3_stmt* statement = nullptr;
        // Names are all read, and the listing finalized, before any table is queried.
        sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &statement,
                           nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                               static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        sqlite3_finalize(statement);
    }
    Tables tables;
    for (const std::string& name : names) {
        // Rows come back in rowid order, so they can be compared row by row with what was loaded.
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
                // A NULL becomes nullAs when one is given. Otherwise it is caught below as a value
                // that is not text.
                if (nullAs && sqlite3_column_type(statement, c) == SQLITE_NULL) {
                    row.push_back(*nullAs);
                    continue;
                }
                // numbersAsText lets any value through as SQLite's text form of it.
                if (sqlite3_column_type(statement, c) != SQLITE_TEXT && !numbersAsText) {
                    sqlite3_finalize(statement);
                    // The row count is already the 1-based number of this row, since the row was
                    // added above.
                    throw DatabaseError("table " + name + " holds a value that is not text in row " +
                                        std::to_string(table.rows.size()) + ", field " +
                                        std::to_string(c + 1));
                }
                row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                 static_cast<size_t>(sqlite3_column_bytes(statement, c)));
            }
        }
        sqlite3_finalize(statement);
    }
    return tables;
}

PostgresDatabase::PostgresDatabase(const std::string& connection, const std::string& schema)
    : m_schema(schema)
{
    // PQconnectdb gives a connection object to check and finish even when connecting fails.
    m_connection = PQconnectdb(connection.c_str());
    if (PQstatus(m_connection) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(m_connection);
        PQfinish(m_connection);
        throw DatabaseError("cannot connect to PostgreSQL with \"" + connection + "\": " + message);
    }
    // Notices are kept in m_notices instead of being printed. this is passed as the callback's
    // context, so the lambda, which captures nothing, can reach the object.
    PQsetNoticeProcessor(
        m_connection,
        [](void* self, const char* message) {
            static_cast<PostgresDatabase*>(self)->m_notices.emplace_back(message);
        },
        this);
    // UTF-8 is asked for so that cell bytes come back exactly as they were sent.
    if (PQsetClientEncoding(m_connection, "UTF8") != 0) {
        PQfinish(m_connection);
        throw DatabaseError("the PostgreSQL server does not take UTF-8 from its clients");
    }
    const std::string quoted = quoteIdentifier(m_schema);
    // Three statements in one PQexec. The result checked is that of the last, SET, and a failure
    // in any of them stops the rest.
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
    // The result is cleared unchecked, and the connection is finished either way.
    const std::string drop = "DROP SCHEMA IF EXISTS " + quoteIdentifier(m_schema) + " CASCADE";
    PQclear(PQexec(m_connection, drop.c_str()));
    PQfinish(m_connection);
}

void PostgresDatabase::execute(const std::string& sql)
{
    // The whole script goes in one PQexec; a failing statement stops it, and only a command result
    // counts as success.
    const Result result(PQexec(m_connection, sql.c_str()));
    expectStatus(result, PGRES_COMMAND_OK, sql);
}

Tables PostgresDatabase::tables(const std::optional<std::string>& nullAs)
{
    // The schema is sent as a parameter, so its name needs no quoting as a literal.
    const char* const parameters[] = {m_schema.c_str()};
    const std::string listing = "SELECT table_name FROM information_schema.tables WHERE table_schema = $1";
    const Result names(
        PQexecParams(m_connection, listing.c_str(), 1, nullptr, parameters, nullptr, nullptr, 0));
    expectStatus(names, PGRES_TUPLES_OK, listing);
    Tables tables;
    for (int i = 0; i < PQntuples(names.get()); ++i) {
        const std::string name = PQgetvalue(names.get(), i, 0);
        // search_path points at the schema, so the unqualified name finds the table.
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
                if (nullAs && PQgetisnull(rows.get(), r, c)) {
                    row.push_back(*nullAs);
                    continue;
                }
                // Without nullAs a NULL is an error, since PQgetvalue gives an empty string for
                // it, which would pass for empty text.
                if (PQgetisnull(rows.get(), r, c))
                    throw DatabaseError("table " + name + " holds NULL in row " + std::to_string(r + 1) +
                                        ", field " + std::to_string(c + 1));
                // Value and length are taken together, so the whole text is copied by its length.
                row.emplace_back(PQgetvalue(rows.get(), r, c),
                                 static_cast<size_t>(PQgetlength(rows.get(), r, c)));
            }
        }
    }
    return tables;
}

std::map<std::string, std::string> mariadbSettings(const std::string& connection)
{
    std::map<std::string, std::string> settings;
    // Splits on single spaces into key=value settings, so values cannot hold a space. Runs of
    // spaces give empty settings, which are skipped. "socket=/s user=u", for example, gives socket
    // /s and user u.
    for (size_t at = 0; at < connection.size();) {
        const size_t end = std::min(connection.find(' ', at), connection.size());
        const std::string setting = connection.substr(at, end - at);
        at = end + 1;
        if (setting.empty())
            continue;
        const size_t equals = setting.find('=');
        const std::string key = setting.substr(0, equals);
        // Any other key, or a word without "=", throws rather than being ignored.
        if (equals == std::string::npos ||
            (key != "socket" && key != "dbname" && key != "user" && key != "password"))
            throw DatabaseError("cannot read \"" + setting + "\" in the MariaDB connection \"" + connection +
                                '"');
        // A repeated key keeps its last value.
        settings[key] = setting.substr(equals + 1);
    }
    return settings;
}

MariadbDatabase::MariadbDatabase(const std::string& connection, const std::string& database)
    : m_database(database)
{
    const std::map<std::string, std::string> settings = mariadbSettings(connection);
    // The socket is the one setting that must be given.
    if (!settings.contains("socket"))
        throw DatabaseError("the MariaDB connection \"" + connection + "\" names no socket");

    m_connection = mysql_init(nullptr);
    if (!m_connection)
        throw DatabaseError("cannot make a MariaDB client");
    // The socket protocol is forced, so the connection goes through the named socket.
    const unsigned int protocol = MYSQL_PROTOCOL_SOCKET;
    // The scripts send values of over 100 KB and are many megabytes long; the server's limit is
    // raised where it is started.
    const unsigned long maxPacket = 1024UL * 1024 * 1024;
    mysql_options(m_connection, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(m_connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(m_connection, MYSQL_OPT_MAX_ALLOWED_PACKET, &maxPacket);
    const auto setting = [&](const char* key) {
        const auto found = settings.find(key);
        return found == settings.end() ? nullptr : found->second.c_str();
    };
    // Settings not given are passed as null, so the client uses its defaults.
    // CLIENT_MULTI_STATEMENTS lets execute send a whole script as one query.
    if (!mysql_real_connect(m_connection, "localhost", setting("user"), setting("password"),
                            setting("dbname"), 0, setting("socket"), CLIENT_MULTI_STATEMENTS)) {
        const std::string message = mariadbError(m_connection);
        mysql_close(m_connection);
        throw DatabaseError("cannot connect to MariaDB with \"" + connection + "\": " + message);
    }
    const std::string quoted = quoteMariadbIdentifier(m_database);
    try {
        // All three statements run through execute, so the connection ends up using the fresh
        // database.
        execute("DROP DATABASE IF EXISTS " + quoted + "; CREATE DATABASE " + quoted +
                " CHARACTER SET utf8mb4; USE " + quoted);
    } catch (const DatabaseError& error) {
        mysql_close(m_connection);
        throw DatabaseError("cannot make database " + m_database + ": " + error.what());
    }
}

MariadbDatabase::~MariadbDatabase()
{
    // Pending results are read first, since the connection takes no new query while any remain.
    drainResults(m_connection);
    const std::string drop = "DROP DATABASE IF EXISTS " + quoteMariadbIdentifier(m_database);
    if (mysql_real_query(m_connection, drop.data(), drop.size()) == 0)
        drainResults(m_connection);
    mysql_close(m_connection);
}

void MariadbDatabase::execute(const std::string& sql)
{
    // fail drains what is left so the connection takes later queries, then places the failing
    // statement by its 1-based number.
    const auto fail = [&](long statement) {
        const std::string message = mariadbError(m_connection);
        drainResults(m_connection);
        const size_t at = mariadbStatementOffset(sql, statement);
        throw DatabaseError(message + " in statement " + std::to_string(statement) + " at byte " +
                            std::to_string(at) + ": " + excerpt(sql, at));
    };
    // An error from the query itself belongs to the first statement.
    if (mysql_real_query(m_connection, sql.data(), sql.size()) != 0)
        fail(1);
    // Each statement has a result to read, with rows or without; the first failure ends the script.
    for (long statement = 1;; ++statement) {
        MYSQL_RES* result = mysql_store_result(m_connection);
        // A null result with a field count of zero is a statement without rows. A null result
        // where rows were due is a failure.
        if (result)
            mysql_free_result(result);
        else if (mysql_field_count(m_connection) != 0)
            fail(statement);
        // mysql_next_result gives -1 when no results are left, 0 when the next statement's result
        // is ready, and above 0 when the next statement failed.
        const int next = mysql_next_result(m_connection);
        if (next < 0)
            return;
        if (next > 0)
            fail(statement + 1);
    }
}

Tables MariadbDatabase::tables(const std::optional<std::string>& nullAs)
{
    // mysql_real_escape_string needs up to twice the input length plus one byte and returns the
    // escaped length, which resize keeps.
    std::string literal(m_database.size() * 2 + 1, '\0');
    literal.resize(
        mysql_real_escape_string(m_connection, literal.data(), m_database.data(), m_database.size()));
    const std::string listing =
        "SELECT table_name FROM information_schema.tables WHERE table_schema = '" + literal + "'";
    std::vector<std::string> names;
    if (mysql_real_query(m_connection, listing.data(), listing.size()) != 0)
        throw DatabaseError(mariadbError(m_connection) + ": " + listing);
    MYSQL_RES* result = mysql_store_result(m_connection);
    if (!result)
        throw DatabaseError(mariadbError(m_connection) + ": " + listing);
    while (MYSQL_ROW row = mysql_fetch_row(result))
        names.emplace_back(row[0], mysql_fetch_lengths(result)[0]);
    mysql_free_result(result);

    Tables tables;
    for (const std::string& name : names) {
        const std::string sql = "SELECT * FROM " + quoteMariadbIdentifier(name);
        if (mysql_real_query(m_connection, sql.data(), sql.size()) != 0)
            throw DatabaseError(mariadbError(m_connection) + ": " + sql);
        result = mysql_store_result(m_connection);
        if (!result)
            throw DatabaseError(mariadbError(m_connection) + ": " + sql);
        Table& table = tables[name];
        const unsigned int columns = mysql_num_fields(result);
        const MYSQL_FIELD* fields = mysql_fetch_fields(result);
        for (unsigned int c = 0; c < columns; ++c)
            table.fields.emplace_back(fields[c].name, fields[c].name_length);
        while (MYSQL_ROW values = mysql_fetch_row(result)) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            auto& row = table.rows.emplace_back();
            for (unsigned int c = 0; c < columns; ++c) {
                // A null pointer in the row is SQL NULL; empty text comes as a non-null pointer of
                // length 0.
                if (!values[c] && nullAs) {
                    row.push_back(*nullAs);
                    continue;
                }
                if (!values[c]) {
                    // The result is freed before throwing, so it is not left behind.
                    mysql_free_result(result);
                    throw DatabaseError("table " + name + " holds NULL in row " +
                                        std::to_string(table.rows.size()) + ", field " +
                                        std::to_string(c + 1));
                }
                row.emplace_back(values[c], lengths[c]);
            }
        }
        mysql_free_result(result);
    }
    return tables;
}

} // namespace sw::roundtrip

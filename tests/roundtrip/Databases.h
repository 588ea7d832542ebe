// The databases the round trip loads SQL into: SQLite in this process, a PostgreSQL server reached
// through libpq and a MariaDB server reached through its C client library. All read tables back
// the same way.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct pg_conn;
struct st_mysql;

namespace sw::roundtrip {

// A table as read back: its field names and its rows of texts in insertion order. Each
// database's tables() reads a NULL as `nullAs` where given, and throws DatabaseError otherwise.
struct Table {
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> rows;
};
using Tables = std::map<std::string, Table>;

// Errors of the databases carry their message and, where known, the SQL around the fault.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteDatabase {
public:
    SqliteDatabase();                                 // an empty database in memory
    explicit SqliteDatabase(const std::string& path); // the database file at `path`
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs every statement of `sql` in order; throws DatabaseError naming the statement that failed.
    void execute(const std::string& sql);

    // Every table with its fields and rows (in rowid order). A value SQLite keeps as a number
    // throws DatabaseError, unless `numbersAsText` (typed columns), which reads it as SQLite
    // writes it.
    [[nodiscard]] Tables tables(const std::optional<std::string>& nullAs = std::nullopt,
                                bool numbersAsText = false);

private:
    sqlite3* m_db = nullptr;
};

// A connection to a PostgreSQL server that works in a schema of its own, dropped at the end,
// so runs that share a server do not see each other's tables.
class PostgresDatabase {
public:
    // `connection` is a libpq connection string; throws DatabaseError when the server is unreachable.
    PostgresDatabase(const std::string& connection, const std::string& schema);
    ~PostgresDatabase();
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    // Runs `sql` as one simple query (all its statements in one transaction).
    void execute(const std::string& sql);

    // Every table of the schema with its fields and rows, in no particular order. A NULL value
    // throws DatabaseError.
    [[nodiscard]] Tables tables(const std::optional<std::string>& nullAs = std::nullopt);

    // The notices the server sent (such as "identifier ... will be truncated").
    [[nodiscard]] const std::vector<std::string>& notices() const { return m_notices; }

private:
    pg_conn* m_connection = nullptr;
    std::string m_schema;
    std::vector<std::string> m_notices;
};

// The settings of a MariaDB connection line such as "socket=/tmp/x/mysqld.sock dbname=sheetwright
// user=root" (keys socket, dbname, user, password; the form tools/mariadb-test-cluster.sh
// prints); throws DatabaseError for another key or a word without "=".
[[nodiscard]] std::map<std::string, std::string> mariadbSettings(const std::string& connection);

// A connection to a MariaDB server that works in a database of its own, dropped at the end, so
// runs that share a server do not see each other's tables.
class MariadbDatabase {
public:
    // `connection` is a line such as "socket=/tmp/x/mysqld.sock dbname=sheetwright user=root"
    // (keys socket, dbname, user, password; the form tools/mariadb-test-cluster.sh prints);
    // throws DatabaseError when the server is unreachable.
    MariadbDatabase(const std::string& connection, const std::string& database);
    ~MariadbDatabase();
    MariadbDatabase(const MariadbDatabase&) = delete;
    MariadbDatabase& operator=(const MariadbDatabase&) = delete;

    // Runs every statement of `sql` in order, in one round trip; the server stops at the first
    // that fails, and the DatabaseError names it by number and shows the SQL where it begins.
    void execute(const std::string& sql);

    // Every table of the database with its fields and rows (in the order the server returns
    // them, which for a table without a key is the insertion order). A NULL value throws
    // DatabaseError.
    [[nodiscard]] Tables tables(const std::optional<std::string>& nullAs = std::nullopt);

private:
    st_mysql* m_connection = nullptr;
    std::string m_database;
};

// A name quoted for MariaDB: in backticks, a backtick doubled.
[[nodiscard]] std::string quoteMariadbIdentifier(const std::string& name);

// A name quoted for SQLite and PostgreSQL alike: in double quotes, a double quote doubled.
[[nodiscard]] std::string quoteIdentifier(const std::string& name);

} // namespace sw::roundtrip

// How one database wants a script spelled: how names are quoted and how long they may be, how a
// text becomes a literal, the words of transactions and table creation, and how several rows go
// into one INSERT. The statement writer asks the dialect; it knows no database itself.
#pragma once

#include "convert/sql/ColumnType.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sw::sql {

enum class DialectId { Custom, Ansi, Sqlite, Postgresql, Mysql, Sqlserver, Oracle };

// Every dialect, in the order help texts list them.
[[nodiscard]] std::span<const DialectId> allDialects();

// The spelling of the command line and the settings: "custom", "ansi", "sqlite", "postgresql",
// "mysql", "sqlserver", "oracle".
//   dialectName(DialectId::Sqlserver) == "sqlserver";  dialectFromName("MySQL") == DialectId::Mysql
[[nodiscard]] std::string_view dialectName(DialectId id);
// Every dialect's name, separated by ", ": for help texts and messages.
[[nodiscard]] std::string dialectNameList();
// Compared without regard to ASCII case; nullopt for an unknown name.
[[nodiscard]] std::optional<DialectId> dialectFromName(std::string_view name);

// The closing delimiter for the custom dialect's delimiting text: ")" for "(", "]" for "[",
// "}" for "{", ">" for "<"; any other text (empty, or several characters) closes with itself.
//   ClosingDelimiter("[") == "]";  ClosingDelimiter("[[") == "[["
[[nodiscard]] std::string ClosingDelimiter(std::string_view delimiter);

// What a database counts when it limits the length of a name.
enum class LengthUnit { Bytes, Characters, Utf16Units };

struct NameLimit {
    LengthUnit unit = LengthUnit::Bytes;
    size_t max = 0; // 0: no limit
    // MySQL and MariaDB keep a table in files named after it, with every character but ASCII
    // letters, digits and "_" spelled in up to five bytes ("@20ac"), and a file name holds 255
    // bytes: 51 euro signs are refused although 64 characters are allowed (found by experiment
    // on MariaDB 10.11). 0: no such limit.
    size_t fileNameBytes = 0;
};

// How one INSERT carries several rows: "VALUES (...),(...)" or Oracle's
// "INSERT ALL INTO t VALUES (...) INTO t VALUES (...) SELECT 1 FROM DUAL".
enum class MultiRowForm { ValuesList, InsertAll };

class Dialect {
public:
    // `customDelimiter` is the custom dialect's delimiting text; the others ignore it.
    explicit Dialect(DialectId id, std::string customDelimiter = "'");

    [[nodiscard]] DialectId id() const { return m_id; }

    // Appends `name` quoted so that no character of it can end the name early (in the custom
    // dialect: between the delimiting text and its closing delimiter, a closing delimiter inside
    // doubled when the delimiter is "'", "\"", "`" or "[").
    //   Dialect(DialectId::Sqlserver).appendName(out, "a]b")  appends  [a]]b]
    void appendName(std::string& out, std::string_view name) const;

    // Appends `text` as a string literal that gives back exactly `text`, also when the script
    // is read by the dialect's own line-oriented client: whatever such a client would act on
    // (a CR it drops, a line that it reads as a command, a variable) is spelled outside the
    // quotes or as an escape. In the mysql, sqlserver and oracle dialects no line break stands
    // inside a literal, so that no line of a script starts inside a text.
    //   Dialect(DialectId::Mysql).appendLiteral(out, "O'Neil\\")  appends  'O''Neil\\'
    //   Dialect(DialectId::Sqlserver).appendLiteral(out, "a\r\nb")  appends  'a' + CHAR(13) + CHAR(10) + 'b'
    void appendLiteral(std::string& out, std::string_view text) const;

    // Why `name` cannot be a name here (a NUL; Oracle: a double quote; MySQL: a character past
    // U+FFFF), or nullopt. The text completes "the name ... ".
    [[nodiscard]] std::optional<std::string> nameProblem(std::string_view name) const;
    // Why `text` cannot be stored as a text value (a NUL where the database cannot hold one), or
    // nullopt. The text completes "the cell ... ".
    [[nodiscard]] std::optional<std::string> valueProblem(std::string_view text) const;

    [[nodiscard]] NameLimit nameLimit() const;
    // The most columns a table may have; 0: no limit known.
    [[nodiscard]] size_t maxColumns() const;
    // Whether the database takes names that differ only in ASCII case for the same name.
    [[nodiscard]] bool foldsNameCase() const;
    // Whether names lose their surrounding blanks (every dialect but custom, which writes the
    // names as typed).
    [[nodiscard]] bool trimsNames() const { return m_id != DialectId::Custom; }

    // The column type that holds any cell text (up to 32,767 characters).
    [[nodiscard]] std::string_view textType() const;
    // The text type of a primary key's column: one an index takes whole (MySQL varchar(255),
    // SQL Server nvarchar(450), Oracle VARCHAR2(4000)), else textType().
    [[nodiscard]] std::string_view keyTextType() const;
    // The declared type of a column; Text gives textType().
    //   Dialect(DialectId::Oracle).typeName({ColumnType::Kind::Decimal, 12, 2}) == "NUMBER(12,2)"
    [[nodiscard]] std::string typeName(const ColumnType& type) const;
    // Whether the dialect has an exact decimal type of any precision and scale (PostgreSQL's
    // NUMERIC), written for a Decimal column of precision 0.
    [[nodiscard]] bool hasUnboundedDecimal() const { return m_id == DialectId::Postgresql; }
    // Whether DECIMAL(precision, scale) is a type of the dialect; a wider one is written Float.
    [[nodiscard]] bool decimalFits(int precision, int scale) const;
    // Appends the canonical text of a value (see ColumnType) as a literal of a column of `kind`.
    //   Dialect(DialectId::Postgresql).appendTypedLiteral(out, ColumnType::Kind::Date, "2024-01-31")
    //   appends  DATE '2024-01-31'
    void appendTypedLiteral(std::string& out, ColumnType::Kind kind, std::string_view canonical) const;
    // What follows the column list of CREATE TABLE ("" for most).
    [[nodiscard]] std::string_view tableOptions() const;
    // The statements that run before any other, so that the script means the same whatever the
    // server's and the session's defaults (the character set, what a backslash means).
    [[nodiscard]] std::span<const std::string_view> sessionSetup() const;
    // Whether CREATE TABLE and DROP TABLE commit the open transaction (MySQL, Oracle), so that a
    // transaction must start after them.
    [[nodiscard]] bool ddlCommits() const;
    // The longest line a script may have for the dialect's client; 0: no limit. Statements
    // are then cut over several lines at blanks outside quotes (see wrapStatement).
    [[nodiscard]] size_t maxLineBytes() const;
    // The statements around a transaction; Oracle has no opening one ("").
    [[nodiscard]] std::string_view beginTransaction() const;
    [[nodiscard]] std::string_view commitTransaction() const;
    [[nodiscard]] std::string_view rollbackTransaction() const;

    [[nodiscard]] MultiRowForm multiRowForm() const;
    // The most rows one INSERT may carry for a table of `columns` columns; 0: no limit.
    [[nodiscard]] size_t maxRowsPerInsert(size_t columns) const;

    // The statements of the three ways of creating a table, each without its terminator, for a
    // CREATE TABLE statement `create` (as written by the statement writer) of the table whose
    // quoted name is `quotedName`. Oracle's forms are PL/SQL blocks (see isBlock).
    [[nodiscard]] std::string createIfNotExists(std::string_view create, std::string_view quotedName) const;
    [[nodiscard]] std::string dropIfExists(std::string_view quotedName) const;
    // Whether the conditional forms are PL/SQL blocks, which end in "END;" and which a script
    // runs with "/" on a line of its own.
    [[nodiscard]] bool conditionalFormsAreBlocks() const { return m_id == DialectId::Oracle; }

private:
    DialectId m_id;
    std::string m_open;  // custom dialect: the delimiting text
    std::string m_close; // and its closing delimiter
    bool m_doubleCloseInNames = false;
};

// `statement` cut into lines of at most `maxBytes` bytes where a line may end: at a blank (which
// goes) or after a comma, outside quotes ('...' and "..."), and never after a ";", which ends a
// statement at the end of a line in SQL*Plus. A stretch without such a place stays whole.
//   wrapStatement("INSERT INTO t VALUES (1,2)", 12) == {"INSERT INTO", "t VALUES (1,", "2)"}
[[nodiscard]] std::vector<std::string_view> wrapStatement(std::string_view statement, size_t maxBytes);

} // namespace sw::sql

#include "convert/sql/Dialect.h"

#include "convert/sql/Names.h"

#include <algorithm>
#include <array>

namespace sw::sql {
namespace {

constexpr std::array kDialects = {DialectId::Custom,     DialectId::Ansi,  DialectId::Sqlite,
                                  DialectId::Postgresql, DialectId::Mysql, DialectId::Sqlserver,
                                  DialectId::Oracle};

// Appends `text` with every occurrence of `quote` written twice, a run at a time.
void appendDoubling(std::string& out, std::string_view text, char quote)
{
    size_t start = 0;
    for (size_t at = text.find(quote); at != std::string_view::npos; at = text.find(quote, at + 1)) {
        out.append(text.substr(start, at + 1 - start));
        out += quote;
        start = at + 1;
    }
    out.append(text.substr(start));
}

void appendQuoted(std::string& out, std::string_view text, char open, char close)
{
    out += open;
    appendDoubling(out, text, close);
    out += close;
}

// '...' with every ' inside doubled: the string literal of standard SQL.
void appendStringLiteral(std::string& out, std::string_view text)
{
    appendQuoted(out, text, '\'', '\'');
}

// MySQL in its default mode reads a backslash in a literal as an escape ("String Literals",
// MySQL Reference Manual), so it is written twice. Control characters that a client acts on
// are written as escapes too: the mysql and mariadb clients drop the CR at the end of every
// line they read, also inside a literal, so CR and LF are written \r and \n (and no line of the
// script starts inside a text); a NUL is \0, so that no client reading C strings cuts the
// statement there; Ctrl-Z is \Z, which ends the input on Windows.
void appendMysqlLiteral(std::string& out, std::string_view text)
{
    static constexpr std::string_view kEscaped("'\\\0\r\n\x1a", 6);
    out += '\'';
    size_t start = 0;
    for (size_t at = text.find_first_of(kEscaped); at != std::string_view::npos;
         at = text.find_first_of(kEscaped, at + 1)) {
        out.append(text.substr(start, at - start));
        switch (text[at]) {
        case '\'':
            out += "''";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\x1a':
            out += "\\Z";
            break;
        default:
            out += "\\0";
            break;
        }
        start = at + 1;
    }
    out.append(text.substr(start));
    out += '\'';
}

bool isAscii(std::string_view text)
{
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// C0 controls and DEL: what line-reading clients strip, split lines at or act on.
bool isControlCharacter(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7f;
}

// The length of the UTF-8 character that starts with `lead`; 1 for a byte that starts none.
size_t characterBytes(unsigned char lead)
{
    return lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
}

// How a dialect spells a text as several pieces joined together, so that what a line-oriented
// client would act on never stands inside quotes: each character for which `spellOutside`
// gives a call (CHAR(13), CHR(38), ...) is written as that call, and the rest as literals of at
// most `maxPieceBytes` bytes (0: no limit), with `join` between the pieces.
struct PieceSpelling {
    std::string_view join;
    size_t maxPieceBytes = 0;
    // The call that stands for `c`, or "" when `c` stays inside a literal.
    std::string (*spellOutside)(char c);
    // Whether a literal piece must end before `text[at]` although the character stays inside:
    // SQL Server's "$(" is cut between "$" and "(".
    bool (*cutBefore)(std::string_view text, size_t at);
    // Appends a literal piece; `longText` when the whole text is long enough to need pieces of
    // the dialect's large-object type.
    void (*appendPiece)(std::string& out, std::string_view piece, bool longText);
    // Wraps a call piece when the whole text is long (Oracle: TO_CLOB(CHR(10))).
    void (*appendCall)(std::string& out, const std::string& call, bool longText);
    size_t longTextBytes = 0; // texts of more bytes are long; 0: none is
};

void appendInPieces(std::string& out, std::string_view text, const PieceSpelling& spelling)
{
    const bool longText = spelling.longTextBytes != 0 && text.size() > spelling.longTextBytes;
    bool first = true;
    const auto join = [&] {
        if (!first)
            out += spelling.join;
        first = false;
    };
    size_t start = 0;      // of the literal piece being gathered
    size_t pieceBytes = 0; // the bytes it takes once written, quotes doubled
    const auto endPiece = [&](size_t end) {
        if (end > start) {
            join();
            spelling.appendPiece(out, text.substr(start, end - start), longText);
        }
        start = end;
        pieceBytes = 0;
    };
    for (size_t at = 0; at < text.size();) {
        if (const std::string call = spelling.spellOutside(text[at]); !call.empty()) {
            endPiece(at);
            join();
            spelling.appendCall(out, call, longText);
            start = ++at;
            continue;
        }
        const size_t bytes = std::min(characterBytes(static_cast<unsigned char>(text[at])), text.size() - at);
        const size_t written = text[at] == '\'' ? 2 : bytes;
        if ((spelling.maxPieceBytes != 0 && pieceBytes + written > spelling.maxPieceBytes) ||
            (spelling.cutBefore != nullptr && spelling.cutBefore(text, at)))
            endPiece(at);
        pieceBytes += written;
        at += bytes;
    }
    endPiece(text.size());
    if (first)
        spelling.appendPiece(out, {}, false); // the empty text
}

void appendCallAsIs(std::string& out, const std::string& call, bool)
{
    out += call;
}

// The sqlite3 shell drops the CR at the end of every line it reads, also inside a literal
// (seen with SQLite 3.40): CR is written char(13), outside the quotes.
const PieceSpelling kSqlitePieces{
    "||",
    0,
    [](char c) { return c == '\r' ? std::string("char(13)") : std::string(); },
    nullptr,
    [](std::string& out, std::string_view piece, bool) { appendStringLiteral(out, piece); },
    appendCallAsIs,
    0};

// sqlcmd reads a script line by line: a line that starts with GO or ":" is its own command
// (":!!" runs a shell command), "$(NAME)" anywhere is replaced by a variable, and T-SQL takes a
// backslash before a line break for a line continuation ("sqlcmd Utility", "Use sqlcmd with
// scripting variables", "Backslash (Line Continuation) (Transact-SQL)"). So no control
// character stands inside quotes (CHAR(13), CHAR(10), ... instead: no line of the script starts
// inside a text), and "$(" is cut in two. Concatenated pieces would be cut at 8,000 bytes unless
// one of them is of a max type, so a long text starts as nvarchar(max).
constexpr size_t kSqlserverShortText = 4000;
const PieceSpelling kSqlserverPieces{
    " + ",
    0,
    [](char c) {
        return isControlCharacter(c) ? "CHAR(" + std::to_string(static_cast<unsigned char>(c)) + ")"
                                     : std::string();
    },
    [](std::string_view text, size_t at) { return at > 0 && text[at] == '(' && text[at - 1] == '$'; },
    [](std::string& out, std::string_view piece, bool longText) {
        if (longText)
            out += "CONVERT(nvarchar(max), ";
        // Without N a literal is converted to the database's code page and loses every
        // character outside it ("nchar and nvarchar (Transact-SQL)").
        if (!isAscii(piece))
            out += 'N';
        appendStringLiteral(out, piece);
        if (longText)
            out += ')';
    },
    appendCallAsIs,
    kSqlserverShortText};

// SQL*Plus reads a script line by line, at most 2,499 bytes a line: a line ending in ";" or
// holding only "/" or "." ends a statement, one starting with "#" runs a command, and "&"
// anywhere asks for a substitution variable ("SQL*Plus User's Guide and Reference"). So control
// characters and "&" are written as CHR(n) outside the quotes, and a text becomes pieces the
// writer can put on lines of their own. Oracle's text literals hold at most 4,000 bytes
// ("Literals", Oracle Database SQL Language Reference), and text joined with || at most as
// much: a longer text is joined as CLOB pieces.
constexpr size_t kOraclePieceBytes = 1000;
constexpr size_t kOracleLiteralBytes = 4000;
const PieceSpelling kOraclePieces{" || ",
                                  kOraclePieceBytes,
                                  [](char c) {
                                      return isControlCharacter(c) || c == '&'
                                                 ? "CHR(" + std::to_string(static_cast<unsigned char>(c)) +
                                                       ")"
                                                 : std::string();
                                  },
                                  nullptr,
                                  [](std::string& out, std::string_view piece, bool longText) {
                                      if (longText)
                                          out += "TO_CLOB(";
                                      appendStringLiteral(out, piece);
                                      if (longText)
                                          out += ')';
                                  },
                                  [](std::string& out, const std::string& call, bool longText) {
                                      out += longText ? "TO_CLOB(" + call + ")" : call;
                                  },
                                  kOracleLiteralBytes};

bool holdsControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), isControlCharacter);
}

bool holdsNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

// Four-byte UTF-8 sequences start with a byte of 0xF0 or above.
bool holdsSupplementaryCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0xf0; });
}

// SQL Server has no CREATE TABLE IF NOT EXISTS, and DROP TABLE IF EXISTS only from 2016 on:
// OBJECT_ID of the quoted name with type 'U' (a user table) tests both ("OBJECT_ID
// (Transact-SQL)").
std::string sqlserverObjectTest(std::string_view quotedName, std::string_view test)
{
    std::string text = "IF OBJECT_ID(N";
    appendStringLiteral(text, quotedName);
    text += ", N'U') ";
    text += test;
    return text;
}

// A statement as an Oracle PL/SQL block that runs it and ignores the one error code `ignored`
// (ORA-00942 "table or view does not exist", ORA-00955 "name is already used"): before 23ai
// Oracle has no IF [NOT] EXISTS.
std::string oracleIgnoring(std::string_view statement, int ignored)
{
    // The statement as text pieces (CLOB pieces when long): a wide table's CREATE passes both
    // the 32,767 bytes of a PL/SQL literal and SQL*Plus's line.
    std::string block = "BEGIN EXECUTE IMMEDIATE ";
    appendInPieces(block, statement, kOraclePieces);
    block += "; EXCEPTION WHEN OTHERS THEN IF SQLCODE != -" + std::to_string(ignored) +
             " THEN RAISE; END IF; END;";
    return block;
}

} // namespace

std::span<const DialectId> allDialects()
{
    return kDialects;
}

std::string_view dialectName(DialectId id)
{
    // In the order of DialectId.
    static constexpr std::array<std::string_view, kDialects.size()> kNames = {
        "custom", "ansi", "sqlite", "postgresql", "mysql", "sqlserver", "oracle"};
    return kNames[static_cast<size_t>(id)];
}

std::string dialectNameList()
{
    std::string list;
    for (const DialectId id : kDialects)
        list += (list.empty() ? "" : ", ") + std::string(dialectName(id));
    return list;
}

std::optional<DialectId> dialectFromName(std::string_view name)
{
    const std::string wanted = asciiLower(name);
    for (const DialectId id : kDialects) {
        if (dialectName(id) == wanted)
            return id;
    }
    return std::nullopt;
}

std::string ClosingDelimiter(std::string_view delimiter)
{
    if (delimiter == "(")
        return ")";
    if (delimiter == "[")
        return "]";
    if (delimiter == "{")
        return "}";
    if (delimiter == "<")
        return ">";
    return std::string(delimiter);
}

Dialect::Dialect(DialectId id, std::string customDelimiter) : m_id(id)
{
    if (id == DialectId::Custom) {
        m_close = ClosingDelimiter(customDelimiter);
        m_open = std::move(customDelimiter);
        // The quoting characters of SQL dialects double a closing delimiter inside a name, so
        // that the name cannot end early; other delimiters wrap the name as it is.
        m_doubleCloseInNames = m_open == "'" || m_open == "\"" || m_open == "`" || m_open == "[";
    }
}

void Dialect::appendName(std::string& out, std::string_view name) const
{
    switch (m_id) {
    case DialectId::Custom:
        out += m_open;
        if (m_doubleCloseInNames)
            appendDoubling(out, name, m_close.front());
        else
            out += name;
        out += m_close;
        return;
    case DialectId::Mysql:
        appendQuoted(out, name, '`', '`');
        return;
    case DialectId::Sqlserver:
        appendQuoted(out, name, '[', ']');
        return;
    default:
        appendQuoted(out, name, '"', '"');
        return;
    }
}

void Dialect::appendLiteral(std::string& out, std::string_view text) const
{
    switch (m_id) {
    case DialectId::Mysql:
        appendMysqlLiteral(out, text);
        return;
    case DialectId::Sqlite:
        if (text.find('\r') == std::string_view::npos) // the usual text, at the speed of the plain form
            appendStringLiteral(out, text);
        else
            appendInPieces(out, text, kSqlitePieces);
        return;
    case DialectId::Sqlserver:
        // The usual text, short and without what sqlcmd acts on, in one piece at once.
        if (text.size() <= kSqlserverShortText && !holdsControlCharacter(text) &&
            text.find("$(") == std::string_view::npos)
            kSqlserverPieces.appendPiece(out, text, false);
        else
            appendInPieces(out, text, kSqlserverPieces);
        return;
    case DialectId::Oracle:
        if (text.size() * 2 <= kOraclePieceBytes && !holdsControlCharacter(text) &&
            text.find('&') == std::string_view::npos)
            appendStringLiteral(out, text);
        else
            appendInPieces(out, text, kOraclePieces);
        return;
    default:
        appendStringLiteral(out, text);
        return;
    }
}

std::optional<std::string> Dialect::nameProblem(std::string_view name) const
{
    if (m_id == DialectId::Custom)
        return std::nullopt;
    if (holdsNul(name))
        return "holds a NUL character, which no database takes in a name";
    if (m_id == DialectId::Oracle && name.find('"') != std::string_view::npos)
        return "holds a double quote, which Oracle does not take in a name";
    // A name cannot be cut into pieces as a text can: what a client would act on is refused.
    if (m_id == DialectId::Oracle && name.find('&') != std::string_view::npos)
        return "holds \"&\", which SQL*Plus reads as a substitution variable in a name";
    if (m_id == DialectId::Sqlserver && name.find("$(") != std::string_view::npos)
        return "holds \"$(\", which sqlcmd reads as a scripting variable in a name";
    if (m_id == DialectId::Mysql && holdsSupplementaryCharacter(name))
        return "holds a character past U+FFFF (such as an emoji), which MySQL and MariaDB do not take in a "
               "name";
    return std::nullopt;
}

std::optional<std::string> Dialect::valueProblem(std::string_view text) const
{
    if (m_id == DialectId::Custom || m_id == DialectId::Mysql || !holdsNul(text))
        return std::nullopt;
    return "holds a NUL character (U+0000), which " + std::string(dialectName(m_id)) +
           " cannot store in a text: remove it from the cell, or choose the mysql dialect";
}

NameLimit Dialect::nameLimit() const
{
    switch (m_id) {
    // NAMEDATALEN - 1 ("Identifiers and Key Words", PostgreSQL documentation).
    case DialectId::Postgresql:
        return {LengthUnit::Bytes, 63};
    // "Identifier Length Limits", MySQL Reference Manual.
    case DialectId::Mysql:
        return {LengthUnit::Characters, 64, 250};
    // sysname, nvarchar(128) ("Database identifiers", SQL Server documentation).
    case DialectId::Sqlserver:
        return {LengthUnit::Utf16Units, 128};
    // 128 bytes from 12.2 on ("Database Object Names and Qualifiers", Oracle SQL Language Reference).
    case DialectId::Oracle:
        return {LengthUnit::Bytes, 128};
    default:
        return {};
    }
}

size_t Dialect::maxColumns() const
{
    switch (m_id) {
    // "Appendix K. PostgreSQL Limits".
    case DialectId::Postgresql:
        return 1600;
    // InnoDB, the default engine, takes 1,017 columns although the server allows 4,096 ("Limits on
    // Table Column Count and Row Size", MySQL Reference Manual).
    case DialectId::Mysql:
        return 1017;
    // SQL Server's capacity limits: 1,024 columns in a table that is not a wide one.
    case DialectId::Sqlserver:
        return 1024;
    // "Logical Database Limits", Oracle Database Reference.
    case DialectId::Oracle:
        return 1000;
    // SQLITE_MAX_COLUMN ("Limits In SQLite").
    case DialectId::Sqlite:
        return 2000;
    default:
        return 0;
    }
}

bool Dialect::foldsNameCase() const
{
    return m_id == DialectId::Sqlite || m_id == DialectId::Mysql || m_id == DialectId::Sqlserver;
}

std::string_view Dialect::textType() const
{
    switch (m_id) {
    case DialectId::Mysql:
        return "mediumtext"; // text holds 65,535 bytes: too few for 32,767 characters
    case DialectId::Sqlserver:
        return "nvarchar(max)";
    case DialectId::Oracle:
        return "CLOB";
    default:
        return "text";
    }
}

std::string_view Dialect::keyTextType() const
{
    switch (m_id) {
    // An index key holds 3,072 bytes in InnoDB, 255 characters of utf8mb4 within it.
    case DialectId::Mysql:
        return "varchar(255)";
    // A clustered index key holds 900 bytes.
    case DialectId::Sqlserver:
        return "nvarchar(450)";
    // A CLOB cannot be a key.
    case DialectId::Oracle:
        return "VARCHAR2(4000)";
    default:
        return textType();
    }
}

std::string Dialect::typeName(const ColumnType& type) const
{
    // The names of the column types of each dialect; DATE is DATE everywhere. Timestamps and
    // times keep milliseconds, the finest a spreadsheet shows; Oracle has no time of day, which
    // an interval from midnight holds.
    struct TypeNames {
        const char* integer;
        const char* bigint;
        const char* decimal;
        const char* floating;
        const char* boolean;
        const char* timestamp;
        const char* time;
    };
    static const TypeNames standard{"INTEGER", "BIGINT",    "DECIMAL", "DOUBLE PRECISION",
                                    "BOOLEAN", "TIMESTAMP", "TIME"};
    static const TypeNames sqlite{"INTEGER", "INTEGER", "DECIMAL", "REAL", "BOOLEAN", "TIMESTAMP", "TIME"};
    static const TypeNames postgresql{"INTEGER", "BIGINT",    "NUMERIC", "DOUBLE PRECISION",
                                      "BOOLEAN", "TIMESTAMP", "TIME"};
    static const TypeNames mysql{"INTEGER", "BIGINT",      "DECIMAL", "DOUBLE",
                                 "BOOLEAN", "DATETIME(3)", "TIME(3)"};
    static const TypeNames sqlserver{"int", "BIGINT",       "DECIMAL", "float(53)",
                                     "bit", "datetime2(3)", "time(3)"};
    static const TypeNames oracle{"NUMBER(10)",
                                  "NUMBER(19)",
                                  "NUMBER",
                                  "BINARY_DOUBLE",
                                  "NUMBER(1)",
                                  "TIMESTAMP(3)",
                                  "INTERVAL DAY(0) TO SECOND(3)"};
    const TypeNames& names = m_id == DialectId::Sqlite       ? sqlite
                             : m_id == DialectId::Postgresql ? postgresql
                             : m_id == DialectId::Mysql      ? mysql
                             : m_id == DialectId::Sqlserver  ? sqlserver
                             : m_id == DialectId::Oracle     ? oracle
                                                             : standard;
    using Kind = ColumnType::Kind;
    switch (type.kind) {
    case Kind::Text:
        break;
    case Kind::Integer:
        return names.integer;
    case Kind::BigInt:
        return names.bigint;
    case Kind::Decimal:
        if (type.precision == 0) // unbounded
            return names.decimal;
        return std::string(names.decimal) + "(" + std::to_string(type.precision) + "," +
               std::to_string(type.scale) + ")";
    case Kind::Float:
        return names.floating;
    case Kind::Boolean:
        return names.boolean;
    case Kind::Date:
        return "DATE";
    case Kind::Timestamp:
        return names.timestamp;
    case Kind::Time:
        return names.time;
    }
    return std::string(textType());
}

bool Dialect::decimalFits(int precision, int scale) const
{
    switch (m_id) {
    // "Numeric Types", PostgreSQL documentation: up to 1,000 digits with a declared precision.
    case DialectId::Postgresql:
        return precision <= 1000;
    // "Fixed-Point Types", MySQL Reference Manual: 65 digits, 30 after the point.
    case DialectId::Mysql:
        return precision <= 65 && scale <= 30;
    // "decimal and numeric (Transact-SQL)", "Data Types" (Oracle): 38 digits.
    case DialectId::Sqlserver:
    case DialectId::Oracle:
    case DialectId::Ansi:
    case DialectId::Custom:
        return precision <= 38;
    // SQLite keeps any number as an integer or a double whatever the declared precision.
    case DialectId::Sqlite:
        return true;
    }
    return false;
}

void Dialect::appendTypedLiteral(std::string& out, ColumnType::Kind kind, std::string_view canonical) const
{
    using Kind = ColumnType::Kind;
    const bool sqlserver = m_id == DialectId::Sqlserver;
    // SQLite has no DATE '...' literal; the custom dialect writes dates and times as plain
    // strings too, which SQLite, PostgreSQL and MySQL all take for a column of such a type.
    const bool sqlite = m_id == DialectId::Sqlite || m_id == DialectId::Custom;
    switch (kind) {
    case Kind::Text:
        appendLiteral(out, canonical);
        return;
    case Kind::Integer:
    case Kind::BigInt:
    case Kind::Decimal:
        out += canonical;
        return;
    case Kind::Float:
        out += canonical;
        // Oracle reads a number without a suffix as NUMBER, which ends at 1e126.
        if (m_id == DialectId::Oracle)
            out += 'd';
        return;
    case Kind::Boolean:
        if (sqlserver || m_id == DialectId::Oracle)
            out += canonical;
        else
            out += canonical == "1" ? "TRUE" : "FALSE";
        return;
    case Kind::Date:
        if (!sqlserver && !sqlite)
            out += "DATE ";
        break;
    case Kind::Timestamp:
        if (sqlserver) { // ISO 8601 with a T is read the same under every language setting
            out += '\'';
            out += canonical.substr(0, 10);
            out += 'T';
            out += canonical.substr(11);
            out += '\'';
            return;
        }
        if (!sqlite)
            out += "TIMESTAMP ";
        break;
    case Kind::Time:
        if (m_id == DialectId::Oracle) {
            out += "INTERVAL '0 ";
            out += canonical;
            out += "' DAY TO SECOND(3)";
            return;
        }
        if (!sqlserver && !sqlite)
            out += "TIME ";
        break;
    }
    out += '\'';
    out += canonical;
    out += '\'';
}

std::string_view Dialect::tableOptions() const
{
    return m_id == DialectId::Mysql ? " DEFAULT CHARSET=utf8mb4" : "";
}

std::span<const std::string_view> Dialect::sessionSetup() const
{
    // PostgreSQL: the script is UTF-8, and a backslash in a literal is an ordinary character,
    // whatever the server's or the client's defaults say.
    static constexpr std::array<std::string_view, 2> kPostgresql = {"SET client_encoding = 'UTF8'",
                                                                    "SET standard_conforming_strings = on"};
    // MySQL: the connection's character set, so that four-byte characters arrive unchanged, and
    // backslash escapes meaning what the literals mean by them even where the server's mode
    // has NO_BACKSLASH_ESCAPES.
    static constexpr std::array<std::string_view, 2> kMysql = {
        "SET NAMES utf8mb4",
        "SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '')"};
    switch (m_id) {
    case DialectId::Postgresql:
        return kPostgresql;
    case DialectId::Mysql:
        return kMysql;
    default:
        return {};
    }
}

bool Dialect::ddlCommits() const
{
    return m_id == DialectId::Mysql || m_id == DialectId::Oracle;
}

size_t Dialect::maxLineBytes() const
{
    // SQL*Plus refuses a line of more than 2,499 bytes; lines are cut well before that.
    return m_id == DialectId::Oracle ? 2000 : 0;
}

std::string_view Dialect::beginTransaction() const
{
    switch (m_id) {
    case DialectId::Sqlite:
    case DialectId::Postgresql:
        return "BEGIN";
    case DialectId::Sqlserver:
        return "BEGIN TRANSACTION";
    case DialectId::Oracle:
        return ""; // a transaction begins with the first change
    default:
        return "START TRANSACTION";
    }
}

std::string_view Dialect::commitTransaction() const
{
    return m_id == DialectId::Sqlserver ? "COMMIT TRANSACTION" : "COMMIT";
}

std::string_view Dialect::rollbackTransaction() const
{
    return m_id == DialectId::Sqlserver ? "ROLLBACK TRANSACTION" : "ROLLBACK";
}

MultiRowForm Dialect::multiRowForm() const
{
    return m_id == DialectId::Oracle ? MultiRowForm::InsertAll : MultiRowForm::ValuesList;
}

size_t Dialect::maxRowsPerInsert(size_t columns) const
{
    switch (m_id) {
    // "Table Value Constructor (Transact-SQL)": at most 1,000 rows.
    case DialectId::Sqlserver:
        return 1000;
    // A multitable insert names at most 999 target columns in all its INTO clauses
    // ("INSERT", Oracle SQL Language Reference).
    case DialectId::Oracle:
        return std::max<size_t>(1, 999 / std::max<size_t>(columns, 1));
    default:
        return 0;
    }
}

std::string Dialect::createIfNotExists(std::string_view create, std::string_view quotedName) const
{
    switch (m_id) {
    case DialectId::Oracle:
        return oracleIgnoring(create, 955);
    case DialectId::Sqlserver:
        return sqlserverObjectTest(quotedName, "IS NULL ") + std::string(create);
    default: {
        std::string text(create);
        text.insert(std::string_view("CREATE TABLE ").size(), "IF NOT EXISTS ");
        return text;
    }
    }
}

std::string Dialect::dropIfExists(std::string_view quotedName) const
{
    const std::string drop = "DROP TABLE " + std::string(quotedName);
    switch (m_id) {
    case DialectId::Oracle:
        return oracleIgnoring(drop, 942);
    case DialectId::Sqlserver:
        return sqlserverObjectTest(quotedName, "IS NOT NULL ") + drop;
    default:
        return "DROP TABLE IF EXISTS " + std::string(quotedName);
    }
}

std::vector<std::string_view> wrapStatement(std::string_view statement, size_t maxBytes)
{
    std::vector<std::string_view> lines;
    size_t lineStart = 0;
    // The last place the line may end, and where the next line then starts (after a blank,
    // which goes, or after a comma, which stays).
    size_t cutEnd = std::string_view::npos;
    size_t cutNext = 0;
    const auto cutBefore = [&](size_t end, size_t next) {
        if (end - lineStart > maxBytes && cutEnd != std::string_view::npos) {
            lines.push_back(statement.substr(lineStart, cutEnd - lineStart));
            lineStart = cutNext;
        }
        cutEnd = end;
        cutNext = next;
    };
    char quote = 0;
    for (size_t at = 0; at < statement.size(); ++at) {
        const char c = statement[at];
        if (quote != 0) {
            quote = c == quote ? 0 : quote; // a doubled quote closes and opens again
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ' ' && at > 0 && statement[at - 1] != ';') {
            cutBefore(at, at + 1);
        } else if (c == ',') {
            cutBefore(at + 1, at + 1);
        }
    }
    cutBefore(statement.size(), statement.size());
    lines.push_back(statement.substr(lineStart));
    return lines;
}

} // namespace sw::sql

// Expected texts are written by hand from each database's documented rules; the real databases
// on this machine (SQLite, PostgreSQL, MariaDB) check the same forms again in the round trip.
#include "convert/sql/Dialect.h"

#include <gtest/gtest.h>

namespace sw::sql {
namespace {

std::string name(DialectId id, std::string_view text, std::string delimiter = "'")
{
    std::string out;
    Dialect(id, std::move(delimiter)).appendName(out, text);
    return out;
}

std::string literal(DialectId id, std::string_view text)
{
    std::string out;
    Dialect(id).appendLiteral(out, text);
    return out;
}

TEST(DialectTest, NamesAndDialectSpellings)
{
    for (const DialectId id : allDialects()) {
        EXPECT_EQ(dialectFromName(dialectName(id)), id);
    }
    EXPECT_EQ(dialectFromName("PostgreSQL"), DialectId::Postgresql);
    EXPECT_EQ(dialectFromName("postgres"), std::nullopt);
    EXPECT_EQ(dialectFromName(""), std::nullopt);
}

struct QuotingCase {
    DialectId dialect;
    std::string_view text;
    std::string_view name;    // as appendName writes it
    std::string_view literal; // as appendLiteral writes it
};

void PrintTo(const QuotingCase& c, std::ostream* out)
{
    *out << dialectName(c.dialect) << " " << testing::PrintToString(std::string(c.text));
}

class QuotingTest : public testing::TestWithParam<QuotingCase> {};

TEST_P(QuotingTest, NoCharacterEndsANameOrALiteralEarly)
{
    EXPECT_EQ(name(GetParam().dialect, GetParam().text), GetParam().name);
    EXPECT_EQ(literal(GetParam().dialect, GetParam().text), GetParam().literal);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuotingTest,
    testing::Values(
        // Standard SQL: "..." with "" inside, '...' with '' inside; a backslash is an ordinary character.
        QuotingCase{DialectId::Ansi, R"(a"b'c\d)", R"("a""b'c\d")", R"('a"b''c\d')"},
        QuotingCase{DialectId::Sqlite, "it's \"x\"", R"("it's ""x""")", R"('it''s "x"')"},
        QuotingCase{DialectId::Postgresql, "C:\\dir\\", R"("C:\dir\")", R"('C:\dir\')"},
        QuotingCase{DialectId::Postgresql, "line\r\nbreak\ttab", "\"line\r\nbreak\ttab\"",
                    "'line\r\nbreak\ttab'"},
        // MySQL: `...` with `` inside; in a literal a backslash is an escape, so it is doubled,
        // and a NUL is written \0 ("String Literals", MySQL Reference Manual).
        QuotingCase{DialectId::Mysql, "a`b\\c'd", "`a``b\\c'd`", R"('a`b\\c''d')"},
        QuotingCase{DialectId::Mysql, std::string_view("x\0y", 3), std::string_view("`x\0y`", 5),
                    R"('x\0y')"},
        QuotingCase{DialectId::Mysql, "\\'", "`\\'`", R"('\\''')"},
        // SQL Server: [...] with ]] inside ("QUOTENAME (Transact-SQL)"); N'...' only for text
        // beyond ASCII ("nchar and nvarchar (Transact-SQL)").
        QuotingCase{DialectId::Sqlserver, "a]b[c", "[a]]b[c]", "'a]b[c'"},
        QuotingCase{DialectId::Sqlserver, "Zoë's", "[Zoë's]", "N'Zoë''s'"},
        QuotingCase{DialectId::Sqlserver, "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x98\x80",
                    "[\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x98\x80]",
                    "N'\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x98\x80'"},
        // Oracle: "..." and '...' ("Database Object Names and Qualifiers", "Literals"); what
        // SQL*Plus acts on ("&", line breaks) as CHR(n) outside the quotes.
        QuotingCase{DialectId::Oracle, "O'Neil & Co", "\"O'Neil & Co\"", "'O''Neil ' || CHR(38) || ' Co'"},
        QuotingCase{DialectId::Oracle, "a;\n/\n.", "\"a;\n/\n.\"",
                    "'a;' || CHR(10) || '/' || CHR(10) || '.'"},
        QuotingCase{DialectId::Oracle, "\n", "\"\n\"", "CHR(10)"},
        QuotingCase{DialectId::Oracle, "", "\"\"", "''"},
        // sqlite3 drops a CR before a line's end: CR as char(13); LF stays inside.
        QuotingCase{DialectId::Sqlite, "a\r\nb\r", "\"a\r\nb\r\"", "'a'||char(13)||'\nb'||char(13)"},
        // mysql and mariadb drop it too: CR and LF as escapes, and Ctrl-Z, which ends Windows input.
        QuotingCase{DialectId::Mysql, "a\r\nb\x1a", "`a\r\nb\x1a`", R"('a\r\nb\Z')"},
        // sqlcmd: no control character inside quotes, "$(" cut in two, pieces joined with +.
        QuotingCase{DialectId::Sqlserver, "C:\\temp\\\r\n:!! ls", "[C:\\temp\\\r\n:!! ls]",
                    R"('C:\temp\' + CHAR(13) + CHAR(10) + ':!! ls')"},
        QuotingCase{DialectId::Sqlserver, "$(PATH) é$$(", "[$(PATH) é$$(]", "'$' + N'(PATH) é$$' + '('"},
        // Custom: the delimiting text as typed, values in apostrophes with '' inside.
        QuotingCase{DialectId::Custom, "it's", "'it''s'", "'it''s'"}));

TEST(DialectTest, CustomDelimitersWrapNamesAsTyped)
{
    EXPECT_EQ(ClosingDelimiter("("), ")");
    EXPECT_EQ(ClosingDelimiter("<"), ">");
    EXPECT_EQ(ClosingDelimiter("[["), "[[");
    EXPECT_EQ(ClosingDelimiter(""), "");
    EXPECT_EQ(name(DialectId::Custom, "Table1", "("), "(Table1)");
    EXPECT_EQ(name(DialectId::Custom, "Table1", "{"), "{Table1}");
    EXPECT_EQ(name(DialectId::Custom, "T", "[["), "[[T[[");
    EXPECT_EQ(name(DialectId::Custom, "T", ""), "T");
    // The quoting characters of SQL double their closing character inside a name; others cannot.
    EXPECT_EQ(name(DialectId::Custom, "a]b", "["), "[a]]b]");
    EXPECT_EQ(name(DialectId::Custom, "a\"b", "\""), "\"a\"\"b\"");
    EXPECT_EQ(name(DialectId::Custom, "a`b", "`"), "`a``b`");
    EXPECT_EQ(name(DialectId::Custom, "a>b", "<"), "<a>b>");
}

TEST(DialectTest, LongTextsAreJoinedFromPiecesTheirDatabaseCanHold)
{
    // Oracle: pieces of at most 1,000 bytes as written, cut on character boundaries, CLOB
    // pieces once the text passes the 4,000 bytes of a text literal.
    const std::string text = std::string(999, 'a') + "\xc3\xa9" + "'b";
    EXPECT_EQ(literal(DialectId::Oracle, text), "'" + std::string(999, 'a') + "' || '\xc3\xa9''b'");
    const std::string x1000(1000, 'x');
    EXPECT_EQ(literal(DialectId::Oracle, std::string(4000, 'x')),
              "'" + x1000 + "' || '" + x1000 + "' || '" + x1000 + "' || '" + x1000 + "'");
    EXPECT_EQ(literal(DialectId::Oracle, std::string(2000, 'x') + "\n" + std::string(2000, 'x')),
              "TO_CLOB('" + x1000 + "') || TO_CLOB('" + x1000 + "') || TO_CLOB(CHR(10)) || TO_CLOB('" +
                  x1000 + "') || TO_CLOB('" + x1000 + "')");
    // SQL Server: text joined from pieces is cut at 8,000 bytes unless it starts as nvarchar(max).
    EXPECT_EQ(literal(DialectId::Sqlserver, std::string(3000, 'y') + "\n" + std::string(3000, 'y')),
              "CONVERT(nvarchar(max), '" + std::string(3000, 'y') +
                  "') + CHAR(10) + CONVERT(nvarchar(max), '" + std::string(3000, 'y') + "')");
}

TEST(DialectTest, ProblemsOfNamesAndValues)
{
    const std::string nul("a\0b", 3);
    EXPECT_TRUE(Dialect(DialectId::Postgresql).valueProblem(nul));
    EXPECT_TRUE(Dialect(DialectId::Sqlite).valueProblem(nul));
    EXPECT_FALSE(Dialect(DialectId::Mysql).valueProblem(nul)); // written as \0
    EXPECT_FALSE(Dialect(DialectId::Custom).valueProblem(nul));
    EXPECT_FALSE(Dialect(DialectId::Postgresql).valueProblem("tab\tline\nbreak"));

    EXPECT_TRUE(Dialect(DialectId::Postgresql).nameProblem(nul));
    EXPECT_TRUE(Dialect(DialectId::Oracle).nameProblem("say \"hi\""));
    EXPECT_TRUE(Dialect(DialectId::Oracle).nameProblem("R&D"));
    EXPECT_TRUE(Dialect(DialectId::Sqlserver).nameProblem("cost $(X)"));
    EXPECT_FALSE(Dialect(DialectId::Sqlserver).nameProblem("cost $ (X)"));
    EXPECT_FALSE(Dialect(DialectId::Postgresql).nameProblem("say \"hi\""));
    // MariaDB 10.11 refuses U+1F600 in a name with "Invalid utf8mb4 character string".
    EXPECT_TRUE(Dialect(DialectId::Mysql).nameProblem("smile \xf0\x9f\x98\x80"));
    EXPECT_FALSE(Dialect(DialectId::Mysql).nameProblem("\xef\xbf\xbf"));
}

struct FormCase {
    DialectId dialect;
    std::string_view begin;
    std::string_view commit;
    std::string_view ifNotExists;
    std::string_view drop;
};

class TableFormsTest : public testing::TestWithParam<FormCase> {};

TEST_P(TableFormsTest, TransactionsAndConditionalTableForms)
{
    const FormCase& c = GetParam();
    const Dialect dialect(c.dialect);
    std::string quoted;
    dialect.appendName(quoted, "it's");
    EXPECT_EQ(dialect.beginTransaction(), c.begin);
    EXPECT_EQ(dialect.commitTransaction(), c.commit);
    EXPECT_EQ(dialect.createIfNotExists("CREATE TABLE " + quoted + " (x t)", quoted), c.ifNotExists);
    EXPECT_EQ(dialect.dropIfExists(quoted), c.drop);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TableFormsTest,
    testing::Values(
        FormCase{DialectId::Sqlite, "BEGIN", "COMMIT", R"(CREATE TABLE IF NOT EXISTS "it's" (x t))",
                 R"(DROP TABLE IF EXISTS "it's")"},
        FormCase{DialectId::Postgresql, "BEGIN", "COMMIT", R"(CREATE TABLE IF NOT EXISTS "it's" (x t))",
                 R"(DROP TABLE IF EXISTS "it's")"},
        FormCase{DialectId::Mysql, "START TRANSACTION", "COMMIT", "CREATE TABLE IF NOT EXISTS `it's` (x t)",
                 "DROP TABLE IF EXISTS `it's`"},
        FormCase{DialectId::Ansi, "START TRANSACTION", "COMMIT", R"(CREATE TABLE IF NOT EXISTS "it's" (x t))",
                 R"(DROP TABLE IF EXISTS "it's")"},
        // "BEGIN TRANSACTION (Transact-SQL)"; no CREATE TABLE IF NOT EXISTS and DROP TABLE IF
        // EXISTS only from 2016 on ("DROP TABLE (Transact-SQL)"), so OBJECT_ID with type U
        // ("OBJECT_ID (Transact-SQL)") on the quoted name written as a literal.
        FormCase{DialectId::Sqlserver, "BEGIN TRANSACTION", "COMMIT TRANSACTION",
                 "IF OBJECT_ID(N'[it''s]', N'U') IS NULL CREATE TABLE [it's] (x t)",
                 "IF OBJECT_ID(N'[it''s]', N'U') IS NOT NULL DROP TABLE [it's]"},
        // Before 23ai Oracle has no IF [NOT] EXISTS: the statement runs in a PL/SQL block
        // ("EXECUTE IMMEDIATE Statement", PL/SQL Language Reference) that ignores ORA-00955 or
        // ORA-00942; a transaction begins with the first change ("COMMIT", SQL Language Reference).
        FormCase{
            DialectId::Oracle, "", "COMMIT",
            R"(BEGIN EXECUTE IMMEDIATE 'CREATE TABLE "it''s" (x t)'; EXCEPTION WHEN OTHERS THEN IF SQLCODE != -955 THEN RAISE; END IF; END;)",
            R"(BEGIN EXECUTE IMMEDIATE 'DROP TABLE "it''s"'; EXCEPTION WHEN OTHERS THEN IF SQLCODE != -942 THEN RAISE; END IF; END;)"}),
    [](const testing::TestParamInfo<FormCase>& info) {
        return std::string(dialectName(info.param.dialect));
    });

TEST(DialectTest, RowLimitsOfOneInsert)
{
    // "Table Value Constructor (Transact-SQL)": at most 1,000 rows in a VALUES list.
    EXPECT_EQ(Dialect(DialectId::Sqlserver).maxRowsPerInsert(3), 1000U);
    // "INSERT" (Oracle SQL Language Reference, 11g): at most 999 target columns in all INTO clauses.
    EXPECT_EQ(Dialect(DialectId::Oracle).maxRowsPerInsert(3), 333U);
    EXPECT_EQ(Dialect(DialectId::Oracle).maxRowsPerInsert(1000), 1U);
    EXPECT_EQ(Dialect(DialectId::Postgresql).maxRowsPerInsert(3), 0U);
}

struct TypedCase {
    DialectId dialect;
    std::string_view integer, decimal, flag, date, timestamp, time; // type names
    std::string_view trueLiteral, dateLiteral, timestampLiteral, timeLiteral;
};

class TypedColumnsTest : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedColumnsTest, TypesAndLiteralsOfTheDialect)
{
    using Kind = ColumnType::Kind;
    const TypedCase& c = GetParam();
    const Dialect dialect(c.dialect);
    EXPECT_EQ(dialect.typeName({Kind::Integer, 0, 0}), c.integer);
    EXPECT_EQ(dialect.typeName({Kind::Decimal, 12, 2}), c.decimal);
    EXPECT_EQ(dialect.typeName({Kind::Boolean, 0, 0}), c.flag);
    EXPECT_EQ(dialect.typeName({Kind::Date, 0, 0}), c.date);
    EXPECT_EQ(dialect.typeName({Kind::Timestamp, 0, 0}), c.timestamp);
    EXPECT_EQ(dialect.typeName({Kind::Time, 0, 0}), c.time);
    const auto literal = [&](Kind kind, std::string_view canonical) {
        std::string out;
        dialect.appendTypedLiteral(out, kind, canonical);
        return out;
    };
    EXPECT_EQ(literal(Kind::Boolean, "1"), c.trueLiteral);
    EXPECT_EQ(literal(Kind::Date, "2024-01-31"), c.dateLiteral);
    EXPECT_EQ(literal(Kind::Timestamp, "2024-01-31 13:05:00.250"), c.timestampLiteral);
    EXPECT_EQ(literal(Kind::Time, "13:05:00"), c.timeLiteral);
    EXPECT_EQ(literal(Kind::Decimal, "-1080.19"), "-1080.19");
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedColumnsTest,
    testing::Values(
        TypedCase{DialectId::Sqlite, "INTEGER", "DECIMAL(12,2)", "BOOLEAN", "DATE", "TIMESTAMP", "TIME",
                  "TRUE", "'2024-01-31'", "'2024-01-31 13:05:00.250'", "'13:05:00'"},
        TypedCase{DialectId::Postgresql, "INTEGER", "NUMERIC(12,2)", "BOOLEAN", "DATE", "TIMESTAMP", "TIME",
                  "TRUE", "DATE '2024-01-31'", "TIMESTAMP '2024-01-31 13:05:00.250'", "TIME '13:05:00'"},
        TypedCase{DialectId::Mysql, "INTEGER", "DECIMAL(12,2)", "BOOLEAN", "DATE", "DATETIME(3)", "TIME(3)",
                  "TRUE", "DATE '2024-01-31'", "TIMESTAMP '2024-01-31 13:05:00.250'", "TIME '13:05:00'"},
        // "Data types (Transact-SQL)": bit, date, datetime2, time; no DATE '...' literal, and
        // datetime2 reads ISO 8601 with a T whatever the language setting ("datetime2 (Transact-SQL)").
        TypedCase{DialectId::Sqlserver, "int", "DECIMAL(12,2)", "bit", "DATE", "datetime2(3)", "time(3)", "1",
                  "'2024-01-31'", "'2024-01-31T13:05:00.250'", "'13:05:00'"},
        // "Data Types" (Oracle SQL Language Reference): no BOOLEAN before 23ai and no time of day,
        // which an INTERVAL DAY TO SECOND holds.
        TypedCase{DialectId::Oracle, "NUMBER(10)", "NUMBER(12,2)", "NUMBER(1)", "DATE", "TIMESTAMP(3)",
                  "INTERVAL DAY(0) TO SECOND(3)", "1", "DATE '2024-01-31'",
                  "TIMESTAMP '2024-01-31 13:05:00.250'", "INTERVAL '0 13:05:00' DAY TO SECOND(3)"}),
    [](const testing::TestParamInfo<TypedCase>& info) {
        return std::string(dialectName(info.param.dialect));
    });

} // namespace
} // namespace sw::sql

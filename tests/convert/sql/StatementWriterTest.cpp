#include "convert/sql/StatementWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sw::sql {
namespace {
using convert::VectorResults;
using testing::ElementsAre;
using testing::HasSubstr;

// The lines of one run: each table is (name, columns, rows), in order.
struct Table {
    std::string name;
    size_t columns;
    std::vector<std::vector<std::string>> rows;
    std::string sheet = "Sheet1";
};

std::vector<std::string> write(const StatementOptions& options, const std::vector<Table>& tables)
{
    VectorResults results;
    StatementWriter writer(options, results);
    for (const Table& table : tables) {
        writer.beginTable({table.name, numberedColumns(table.columns), {table.sheet, 1, 1}, {}});
        for (const auto& row : table.rows)
            writer.addRow(row);
    }
    writer.finish();
    return results.lines;
}

StatementOptions dialect(DialectId id)
{
    StatementOptions options;
    options.dialect = id;
    return options;
}

TEST(StatementWriterTest, CustomDialectKeepsTheLinesOfTheWindow)
{
    StatementOptions options; // custom, "'", CREATE TABLE first, semicolons
    EXPECT_THAT(write(options, {{"Table1_Sheet1", 2, {{"a", "b"}, {"c", "O'Brien"}}}}),
                ElementsAre("CREATE TABLE 'Table1_Sheet1' ('fld1' text,'fld2' text);",
                            "INSERT INTO 'Table1_Sheet1' VALUES ('a','b');",
                            "INSERT INTO 'Table1_Sheet1' VALUES ('c','O''Brien');"));
    options.delimiter = "";
    options.semicolon = false;
    EXPECT_THAT(write(options, {{"", 1, {{""}}}}),
                ElementsAre("CREATE TABLE  (fld1 text)", "INSERT INTO  VALUES ('')"));
    options.delimiter = "[";
    options.mode = CommandMode::InsertOnly;
    EXPECT_THAT(write(options, {{" T ", 3, {{"", "", ""}}}}),
                ElementsAre("INSERT INTO [ T ] VALUES ('','','')"));
    options.delimiter = "'";
    options.mode = CommandMode::CreateTableThenInsert;
    const auto twelve = write(options, {{"T", 12, {}}});
    EXPECT_THAT(twelve,
                ElementsAre("CREATE TABLE 'T' ('fld1' text,'fld2' text,'fld3' text,'fld4' text,'fld5' text,"
                            "'fld6' text,'fld7' text,'fld8' text,'fld9' text,'fld10' text,'fld11' text,"
                            "'fld12' text)"));
}

TEST(StatementWriterTest, EachDialectsTableAndRowLines)
{
    StatementOptions options = dialect(DialectId::Mysql);
    options.columnList = true;
    EXPECT_THAT(write(options, {{"T", 2, {{"a\\", "b"}}}}),
                ElementsAre("SET NAMES utf8mb4;",
                            "CREATE TABLE `T` (`fld1` mediumtext,`fld2` mediumtext) DEFAULT CHARSET=utf8mb4;",
                            "INSERT INTO `T` (`fld1`,`fld2`) VALUES ('a\\\\','b');"));
    EXPECT_THAT(write(dialect(DialectId::Sqlserver), {{"T", 1, {{"é"}}}}),
                ElementsAre("CREATE TABLE [T] ([fld1] nvarchar(max));", "INSERT INTO [T] VALUES (N'é');"));
    EXPECT_THAT(write(dialect(DialectId::Oracle), {{"T", 1, {{"x"}}}}),
                ElementsAre("CREATE TABLE \"T\" (\"fld1\" CLOB);", "INSERT INTO \"T\" VALUES ('x');"));
}

TEST(StatementWriterTest, MultiRowInsertsRespectRowsBytesAndTheDialectsLimit)
{
    StatementOptions options = dialect(DialectId::Postgresql);
    options.mode = CommandMode::InsertOnly;
    options.rowsPerInsert = 2;
    EXPECT_THAT(write(options, {{"T", 1, {{"a"}, {"b"}, {"c"}}}, {"U", 1, {{"d"}}}}),
                ElementsAre("INSERT INTO \"T\" VALUES ('a'),('b');", "INSERT INTO \"T\" VALUES ('c');",
                            "INSERT INTO \"U\" VALUES ('d');"));

    // A statement ends before the row that would take it past the byte cap; a row longer than
    // the cap still gets a statement of its own.
    options.rowsPerInsert = 100;
    options.maxStatementBytes = 1024;
    const std::string big(600, 'x');
    const std::string huge(2000, 'y');
    EXPECT_THAT(write(options, {{"T", 1, {{"a"}, {big}, {big}, {huge}, {"z"}}}}),
                ElementsAre("INSERT INTO \"T\" VALUES ('a'),('" + big + "');",
                            "INSERT INTO \"T\" VALUES ('" + big + "');",
                            "INSERT INTO \"T\" VALUES ('" + huge + "');", "INSERT INTO \"T\" VALUES ('z');"));

    StatementOptions sqlserver = dialect(DialectId::Sqlserver);
    sqlserver.mode = CommandMode::InsertOnly;
    sqlserver.rowsPerInsert = 5000;
    const auto many = write(sqlserver, {{"T", 1, std::vector<std::vector<std::string>>(2500, {"v"})}});
    ASSERT_EQ(many.size(), 3U); // 1,000 + 1,000 + 500
    EXPECT_EQ(std::count(many[0].begin(), many[0].end(), '('), 1000);
    EXPECT_EQ(std::count(many[2].begin(), many[2].end(), '('), 500);
}

TEST(StatementWriterTest, OracleWritesSeveralRowsAsInsertAll)
{
    StatementOptions options = dialect(DialectId::Oracle);
    options.mode = CommandMode::InsertOnly;
    options.rowsPerInsert = 3;
    options.columnList = true;
    EXPECT_THAT(
        write(options, {{"T", 1, {{"a"}, {"b"}, {"c"}, {"d"}}}}),
        ElementsAre("INSERT ALL INTO \"T\" (\"fld1\") VALUES ('a') INTO \"T\" (\"fld1\") VALUES ('b') "
                    "INTO \"T\" (\"fld1\") VALUES ('c') SELECT 1 FROM DUAL;",
                    "INSERT INTO \"T\" (\"fld1\") VALUES ('d');"));
}

TEST(StatementWriterTest, TransactionsAndCommits)
{
    StatementOptions options = dialect(DialectId::Sqlite);
    options.mode = CommandMode::InsertOnly;
    options.transaction = true;
    EXPECT_THAT(write(options, {{"T", 1, {{"a"}, {"b"}}}}),
                ElementsAre("BEGIN;", "INSERT INTO \"T\" VALUES ('a');", "INSERT INTO \"T\" VALUES ('b');",
                            "COMMIT;"));
    EXPECT_THAT(write(options, {}), ElementsAre()); // nothing written, nothing to commit

    options.transaction = false;
    options.commitEvery = 2;
    options.rowsPerInsert = 10;
    EXPECT_THAT(write(options, {{"T", 1, {{"a"}, {"b"}, {"c"}}}}),
                ElementsAre("BEGIN;", "INSERT INTO \"T\" VALUES ('a'),('b');", "COMMIT;", "BEGIN;",
                            "INSERT INTO \"T\" VALUES ('c');", "COMMIT;"));

    StatementOptions sqlserver = dialect(DialectId::Sqlserver);
    sqlserver.transaction = true;
    sqlserver.semicolon = false;
    EXPECT_THAT(write(sqlserver, {{"T", 1, {{"a"}}}}),
                ElementsAre("BEGIN TRANSACTION", "CREATE TABLE [T] ([fld1] nvarchar(max))",
                            "INSERT INTO [T] VALUES ('a')", "COMMIT TRANSACTION"));
    // The session's setup comes before the transaction.
    StatementOptions mysql = dialect(DialectId::Mysql);
    mysql.mode = CommandMode::InsertOnly;
    mysql.transaction = true;
    EXPECT_THAT(write(mysql, {{"T", 1, {{"a"}}}}), ElementsAre("SET NAMES utf8mb4;", "START TRANSACTION;",
                                                               "INSERT INTO `T` VALUES ('a');", "COMMIT;"));
    StatementOptions oracle = dialect(DialectId::Oracle);
    oracle.mode = CommandMode::InsertOnly;
    oracle.transaction = true;
    EXPECT_THAT(write(oracle, {{"T", 1, {{"a"}}}}),
                ElementsAre("INSERT INTO \"T\" VALUES ('a');", "COMMIT;"));
}

TEST(StatementWriterTest, CreateForms)
{
    StatementOptions options = dialect(DialectId::Postgresql);
    options.create = CreateForm::DropAndCreate;
    EXPECT_THAT(write(options, {{"T", 1, {}}}),
                ElementsAre("DROP TABLE IF EXISTS \"T\";", "CREATE TABLE \"T\" (\"fld1\" text);"));
    options.create = CreateForm::IfNotExists;
    EXPECT_THAT(write(options, {{"T", 1, {}}}),
                ElementsAre("CREATE TABLE IF NOT EXISTS \"T\" (\"fld1\" text);"));

    // Oracle's PL/SQL blocks end in END; and run with "/" on a line of its own.
    StatementOptions oracle = dialect(DialectId::Oracle);
    oracle.create = CreateForm::DropAndCreate;
    EXPECT_THAT(
        write(oracle, {{"T", 1, {}}}),
        ElementsAre("BEGIN EXECUTE IMMEDIATE 'DROP TABLE \"T\"'; EXCEPTION WHEN OTHERS THEN IF SQLCODE != "
                    "-942 THEN RAISE; END IF; END;",
                    "/", "CREATE TABLE \"T\" (\"fld1\" CLOB);"));
}

TEST(StatementWriterTest, ATableNameUsedAgainAddsRowsToTheTableMadeFirst)
{
    StatementOptions options = dialect(DialectId::Sqlite);
    EXPECT_THAT(write(options, {{"T", 2, {{"a", "b"}}, "Book1"}, {"T", 2, {{"c", "d"}}, "Book2"}}),
                ElementsAre("CREATE TABLE \"T\" (\"fld1\" text,\"fld2\" text);",
                            "INSERT INTO \"T\" VALUES ('a','b');", "INSERT INTO \"T\" VALUES ('c','d');"));

    VectorResults results;
    StatementWriter writer(options, results);
    writer.beginTable({"T", numberedColumns(5), {"One", 1, 1}, {}});
    try {
        writer.beginTable({"T", numberedColumns(3), {"Two", 1, 1}, {}});
        FAIL() << "expected a StatementError";
    } catch (const StatementError& e) {
        EXPECT_STREQ(e.what(), "table T already has 5 columns; this area of sheet \"Two\" has 3 \u2014 give "
                               "--table-name a {file} or {sheet}");
    }
    EXPECT_EQ(results.lines.size(), 1U); // only the first table's CREATE TABLE
}

TEST(StatementWriterTest, NamesAreTrimmedShortenedAndKeptApart)
{
    // PostgreSQL keeps 63 bytes of a name; two names alike in those get a numbered suffix.
    StatementOptions options = dialect(DialectId::Postgresql);
    options.mode = CommandMode::InsertOnly;
    const std::string a(70, 'a');
    const auto lines = write(options, {{a + "1", 1, {{"x"}}}, {a + "2", 1, {{"y"}}}, {a + "1", 1, {{"z"}}}});
    EXPECT_THAT(lines, ElementsAre("INSERT INTO \"" + a.substr(0, 63) + "\" VALUES ('x');",
                                   "INSERT INTO \"" + a.substr(0, 61) + "_2\" VALUES ('y');",
                                   "INSERT INTO \"" + a.substr(0, 63) + "\" VALUES ('z');"));
    // A cut never splits a character: 31 two-byte characters and one more byte do not fit in 63.
    std::string umlauts;
    for (int i = 0; i < 40; ++i)
        umlauts += "\xc3\xbc";
    EXPECT_EQ(write(options, {{umlauts, 1, {{"x"}}}})[0],
              "INSERT INTO \"" + umlauts.substr(0, 62) + "\" VALUES ('x');");
    // Blanks around a name go; an empty name becomes the default one.
    EXPECT_EQ(write(options, {{" \tT ", 1, {{"x"}}}})[0], "INSERT INTO \"T\" VALUES ('x');");
    EXPECT_EQ(write(options, {{"  ", 1, {{"x"}}}})[0], "INSERT INTO \"Table1\" VALUES ('x');");

    // SQLite takes names alike but for ASCII case for one: the second is kept apart.
    StatementOptions sqlite = dialect(DialectId::Sqlite);
    EXPECT_THAT(
        write(sqlite, {{"Data", 1, {}}, {"DATA", 1, {}}}),
        ElementsAre("CREATE TABLE \"Data\" (\"fld1\" text);", "CREATE TABLE \"DATA_2\" (\"fld1\" text);"));

    // MySQL counts characters, and no table's file name may pass 255 bytes: 50 euro signs at most.
    StatementOptions mysql = dialect(DialectId::Mysql);
    mysql.mode = CommandMode::InsertOnly;
    std::string euros;
    for (int i = 0; i < 64; ++i)
        euros += "\xe2\x82\xac";
    EXPECT_EQ(write(mysql, {{euros, 1, {{"x"}}}})[1],
              "INSERT INTO `" + euros.substr(0, 50 * 3) + "` VALUES ('x');");
    EXPECT_EQ(write(mysql, {{std::string(64, 'm') + "tail", 1, {{"x"}}}})[1],
              "INSERT INTO `" + std::string(64, 'm') + "` VALUES ('x');");
}

TEST(StatementWriterTest, WhatADialectCannotTakeIsNamedAndNothingOfItIsWritten)
{
    StatementOptions options = dialect(DialectId::Postgresql);
    VectorResults results;
    StatementWriter writer(options, results);
    writer.beginTable({"T", numberedColumns(3), {"Prices", 4, 2}, {}});
    writer.addRow({"a", "b", "c"});
    try {
        writer.addRow({"d", std::string("e\0f", 3), "g"});
        FAIL() << "expected a StatementError";
    } catch (const StatementError& e) {
        EXPECT_THAT(e.what(),
                    HasSubstr("sheet \"Prices\", cell C5: the cell holds a NUL character (U+0000), which "
                              "postgresql cannot store"));
    }
    writer.finish();
    EXPECT_THAT(results.lines, ElementsAre("CREATE TABLE \"T\" (\"fld1\" text,\"fld2\" text,\"fld3\" text);",
                                           "INSERT INTO \"T\" VALUES ('a','b','c');"));

    StatementOptions oracle = dialect(DialectId::Oracle);
    VectorResults none;
    StatementWriter oracleWriter(oracle, none);
    EXPECT_THROW(oracleWriter.beginTable({"Table1_Say \"hi\"", numberedColumns(1), {"Say \"hi\"", 1, 1}, {}}),
                 StatementError);
    EXPECT_TRUE(none.lines.empty());
}

} // namespace
} // namespace sw::sql

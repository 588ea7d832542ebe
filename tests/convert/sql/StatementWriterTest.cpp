/*
 * Checks the SQL statement writer by driving it in the order the converter uses: build it with
 * options and a results sink, call beginTable for each table, addRow for each of its rows, and end
 * with finish. The emitted lines are then compared. Most cases go through write(), which removes
 * the dialect's session setup so that only the table and row lines remain. Two sinks appear.
 * VectorResults can take lines back. StreamLikeResults cannot, so a failed workbook's lines stay
 * and the writer must end them with ROLLBACK. Other cases call checkpoint, abandon, commit,
 * takeNotes and wrapStatement directly.
 */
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
    // Passed as given: blanks, line breaks and over-long names are left for the writer to trim,
    // replace or cut.
    std::string name;
    // A count only: numberedColumns turns it into the names fld1, fld2 and so on, as the expected
    // lines show.
    size_t columns;
    // Cells of each row in column order; an empty list leaves the table with only its CREATE TABLE
    // line.
    std::vector<std::vector<std::string>> rows;
    // Used only in the sheet origin; ATableNameUsedAgainAddsRowsToTheTableMadeFirst sets it to
    // tell two same-named tables apart.
    std::string sheet = "Sheet1";
};

// The lines after the session's setup, which SessionSetupComesFirst shows.
std::vector<std::string> write(const StatementOptions& options, const std::vector<Table>& tables)
{
    // Kept local, so every call starts with no lines and no tables already made.
    VectorResults results;
    StatementWriter writer(options, results);
    for (const Table& table : tables) {
        // The origin {sheet, 1, 1} is the 1-based row and column of the first cell. The two
        // trailing braces are left empty here; RenamedCutAndTypedColumnsAreNoted fills them with a
        // column type and a second list of names.
        writer.beginTable({table.name, numberedColumns(table.columns), {table.sheet, 1, 1}, {}, {}});
        for (const auto& row : table.rows)
            writer.addRow(row);
    }
    // Needed: rows still held for a multi-row statement, a COPY's end line and a closing COMMIT
    // only appear here.
    writer.finish();
    // The min keeps the erase inside the vector when fewer lines were written than the setup has.
    const size_t setup = std::min(results.lines.size(), Dialect(options.dialect).sessionSetup().size());
    // Iterator arithmetic takes a signed difference, hence the cast from size_t.
    results.lines.erase(results.lines.begin(), results.lines.begin() + static_cast<std::ptrdiff_t>(setup));
    return results.lines;
}

// Results that cannot take lines back, as standard output.
class StreamLikeResults final : public convert::ResultsSink {
public:
    // Does nothing, so lines already sent stay. That is why abandon must write ROLLBACK for this
    // sink instead of removing lines.
    void clear() override {}
    // Builds an owned string from the view, so the stored line does not depend on the writer's
    // buffer after the call.
    void append(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// Only the dialect changes; mode, delimiter, semicolons and batching keep their defaults.
StatementOptions dialect(DialectId id)
{
    StatementOptions options;
    options.dialect = id;
    return options;
}

// The custom dialect puts its one delimiter on both sides of every name and doubles a quote inside
// a value (O'Brien becomes 'O''Brien').
TEST(StatementWriterTest, CustomDialectKeepsTheLinesOfTheWindow)
{
    StatementOptions options; // custom, "'", CREATE TABLE first, semicolons
    EXPECT_THAT(write(options, {{"Table1_Sheet1", 2, {{"a", "b"}, {"c", "O'Brien"}}}}),
                ElementsAre("CREATE TABLE 'Table1_Sheet1' ('fld1' text,'fld2' text);",
                            "INSERT INTO 'Table1_Sheet1' VALUES ('a','b');",
                            "INSERT INTO 'Table1_Sheet1' VALUES ('c','O''Brien');"));
    // With no delimiter the names stand bare, and an empty table name leaves two blanks between
    // CREATE TABLE and the column list.
    options.delimiter = "";
    options.semicolon = false;
    EXPECT_THAT(write(options, {{"", 1, {{""}}}}),
                ElementsAre("CREATE TABLE  (fld1 text)", "INSERT INTO  VALUES ('')"));
    // "[" is closed by "]". Unlike PostgreSQL in NamesAreTrimmedShortenedAndKeptApart, this
    // dialect keeps the blanks around " T ", and the empty name above is not replaced by a
    // default.
    options.delimiter = "[";
    options.mode = CommandMode::InsertOnly;
    EXPECT_THAT(write(options, {{" T ", 3, {{"", "", ""}}}}),
                ElementsAre("INSERT INTO [ T ] VALUES ('','','')"));
    options.delimiter = "'";
    options.mode = CommandMode::CreateTableThenInsert;
    // A table with no rows still gets its CREATE TABLE; the twelve columns keep their numeric
    // order, so fld10 comes after fld9.
    const auto twelve = write(options, {{"T", 12, {}}});
    EXPECT_THAT(twelve,
                ElementsAre("CREATE TABLE 'T' ('fld1' text,'fld2' text,'fld3' text,'fld4' text,'fld5' text,"
                            "'fld6' text,'fld7' text,'fld8' text,'fld9' text,'fld10' text,'fld11' text,"
                            "'fld12' text)"));
}

// Each dialect has its own name quotes, text type and value escaping. MySQL doubles the backslash
// in a\, SQL Server writes this value as N'é', and Oracle uses CLOB.
TEST(StatementWriterTest, EachDialectsTableAndRowLines)
{
    StatementOptions options = dialect(DialectId::Mysql);
    // columnList repeats the column names in each INSERT, after the table name.
    options.columnList = true;
    EXPECT_THAT(write(options, {{"T", 2, {{"a\\", "b"}}}}),
                ElementsAre("CREATE TABLE `T` (`fld1` mediumtext,`fld2` mediumtext) DEFAULT CHARSET=utf8mb4;",
                            "INSERT INTO `T` (`fld1`,`fld2`) VALUES ('a\\\\','b');"));
    EXPECT_THAT(write(dialect(DialectId::Sqlserver), {{"T", 1, {{"é"}}}}),
                ElementsAre("CREATE TABLE [T] ([fld1] nvarchar(max));", "INSERT INTO [T] VALUES (N'é');"));
    EXPECT_THAT(write(dialect(DialectId::Oracle), {{"T", 1, {{"x"}}}}),
                ElementsAre("CREATE TABLE \"T\" (\"fld1\" CLOB);", "INSERT INTO \"T\" VALUES ('x');"));
}

TEST(StatementWriterTest, SessionSetupComesFirst)
{
    VectorResults results;
    // Built straight on VectorResults so that the setup lines are kept and can be seen first.
    StatementWriter writer(dialect(DialectId::Mysql), results);
    writer.beginTable({"T", numberedColumns(1), {"S", 1, 1}, {}, {}});
    writer.finish();
    EXPECT_THAT(results.lines,
                ElementsAre("SET NAMES utf8mb4;",
                            "SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '');",
                            "CREATE TABLE `T` (`fld1` mediumtext) DEFAULT CHARSET=utf8mb4;"));
    // sessionSetup gives statements without semicolons; the writer adds one when semicolons are
    // on, as WhatADialectCannotTakeIsNamedAndNothingOfItIsWritten shows.
    EXPECT_THAT(Dialect(DialectId::Postgresql).sessionSetup(),
                ElementsAre("SET client_encoding = 'UTF8'", "SET standard_conforming_strings = on"));
    // SQLite has no setup, so write() removes nothing for it.
    EXPECT_THAT(Dialect(DialectId::Sqlite).sessionSetup(), ElementsAre());
}

// Three rows at two per statement give 2 + 1. Starting table U ends T's statement, so no INSERT
// ever mixes two tables.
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
    // Trace: ('a') plus one 600-byte row is about 640 bytes; a second 600-byte row would pass
    // 1024, so the statement ends there. The 2000-byte row goes out alone, and 'z' cannot join it.
    options.maxStatementBytes = 1024;
    const std::string big(600, 'x');
    const std::string huge(2000, 'y');
    EXPECT_THAT(write(options, {{"T", 1, {{"a"}, {big}, {big}, {huge}, {"z"}}}}),
                ElementsAre("INSERT INTO \"T\" VALUES ('a'),('" + big + "');",
                            "INSERT INTO \"T\" VALUES ('" + big + "');",
                            "INSERT INTO \"T\" VALUES ('" + huge + "');", "INSERT INTO \"T\" VALUES ('z');"));

    // Although 5000 rows per insert are asked for, SQL Server's statements stop at 1000 rows.
    StatementOptions sqlserver = dialect(DialectId::Sqlserver);
    sqlserver.mode = CommandMode::InsertOnly;
    sqlserver.rowsPerInsert = 5000;
    // 2500 rows at 1000 per statement gives 1000 + 1000 + 500.
    const auto many = write(sqlserver, {{"T", 1, std::vector<std::vector<std::string>>(2500, {"v"})}});
    ASSERT_EQ(many.size(), 3U); // 1,000 + 1,000 + 500
    // Counting '(' counts rows here: the table name, the INSERT words and the value "v" hold no
    // parenthesis.
    EXPECT_EQ(std::count(many[0].begin(), many[0].end(), '('), 1000);
    EXPECT_EQ(std::count(many[2].begin(), many[2].end(), '('), 500);
}

// With several rows, Oracle uses INSERT ALL, closed by SELECT 1 FROM DUAL. A lone leftover row
// (four rows at three per statement) gets a plain INSERT.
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
    // transaction wraps the whole run in one BEGIN and one COMMIT.
    options.transaction = true;
    EXPECT_THAT(write(options, {{"T", 1, {{"a"}, {"b"}}}}),
                ElementsAre("BEGIN;", "INSERT INTO \"T\" VALUES ('a');", "INSERT INTO \"T\" VALUES ('b');",
                            "COMMIT;"));
    // An empty run opens no transaction, so neither BEGIN nor COMMIT is written.
    EXPECT_THAT(write(options, {}), ElementsAre()); // nothing written, nothing to commit

    options.transaction = false;
    // commitEvery counts rows. After 'a' and 'b' the writer commits, and that also ends the
    // INSERT, even though it could take 10 rows.
    options.commitEvery = 2;
    options.rowsPerInsert = 10;
    EXPECT_THAT(write(options, {{"T", 1, {{"a"}, {"b"}, {"c"}}}}),
                ElementsAre("BEGIN;", "INSERT INTO \"T\" VALUES ('a'),('b');", "COMMIT;", "BEGIN;",
                            "INSERT INTO \"T\" VALUES ('c');", "COMMIT;"));

    // SQL Server spells the pair BEGIN TRANSACTION / COMMIT TRANSACTION; semicolon = false drops
    // the semicolon from every line, these included.
    StatementOptions sqlserver = dialect(DialectId::Sqlserver);
    sqlserver.transaction = true;
    sqlserver.semicolon = false;
    EXPECT_THAT(write(sqlserver, {{"T", 1, {{"a"}}}}),
                ElementsAre("BEGIN TRANSACTION", "CREATE TABLE [T] ([fld1] nvarchar(max))",
                            "INSERT INTO [T] VALUES ('a')", "COMMIT TRANSACTION"));
    // MySQL and Oracle commit at every CREATE TABLE: it stands before the transaction, and a
    // later table's ends the transaction before it in the open, so that no row is committed
    // alone.
    StatementOptions mysql = dialect(DialectId::Mysql);
    // Trace: T's CREATE TABLE, then START TRANSACTION, T's rows and COMMIT. U's CREATE TABLE comes
    // only after that COMMIT, and a new transaction is opened for U's row.
    mysql.transaction = true;
    EXPECT_THAT(write(mysql, {{"T", 1, {{"a"}, {"b"}}}, {"U", 1, {{"c"}}}}),
                ElementsAre("CREATE TABLE `T` (`fld1` mediumtext) DEFAULT CHARSET=utf8mb4;",
                            "START TRANSACTION;", "INSERT INTO `T` VALUES ('a');",
                            "INSERT INTO `T` VALUES ('b');", "COMMIT;",
                            "CREATE TABLE `U` (`fld1` mediumtext) DEFAULT CHARSET=utf8mb4;",
                            "START TRANSACTION;", "INSERT INTO `U` VALUES ('c');", "COMMIT;"));
    // With no CREATE TABLE, Oracle gets no opening line at all; only the closing COMMIT marks the
    // transaction.
    StatementOptions oracle = dialect(DialectId::Oracle);
    oracle.mode = CommandMode::InsertOnly;
    oracle.transaction = true;
    EXPECT_THAT(write(oracle, {{"T", 1, {{"a"}}}}),
                ElementsAre("INSERT INTO \"T\" VALUES ('a');", "COMMIT;"));
}

TEST(StatementWriterTest, CreateForms)
{
    StatementOptions options = dialect(DialectId::Postgresql);
    // DropAndCreate puts a DROP TABLE IF EXISTS line before the CREATE TABLE.
    options.create = CreateForm::DropAndCreate;
    EXPECT_THAT(write(options, {{"T", 1, {}}}),
                ElementsAre("DROP TABLE IF EXISTS \"T\";", "CREATE TABLE \"T\" (\"fld1\" text);"));
    // IfNotExists writes no DROP; it puts the condition into the CREATE TABLE line itself.
    options.create = CreateForm::IfNotExists;
    EXPECT_THAT(write(options, {{"T", 1, {}}}),
                ElementsAre("CREATE TABLE IF NOT EXISTS \"T\" (\"fld1\" text);"));

    // Oracle's PL/SQL blocks end in END; and run with "/" on a line of its own.
    StatementOptions oracle = dialect(DialectId::Oracle);
    // Oracle's drop is a PL/SQL block that re-raises every error except the one code it tests. The
    // "/" line that runs the block stands between it and the CREATE TABLE.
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
    // Same name and same column count: the second area writes no CREATE TABLE and its row goes
    // into the table made first.
    EXPECT_THAT(write(options, {{"T", 2, {{"a", "b"}}, "Book1"}, {"T", 2, {{"c", "d"}}, "Book2"}}),
                ElementsAre("CREATE TABLE \"T\" (\"fld1\" text,\"fld2\" text);",
                            "INSERT INTO \"T\" VALUES ('a','b');", "INSERT INTO \"T\" VALUES ('c','d');"));

    VectorResults results;
    StatementWriter writer(options, results);
    // Five columns first, then three under the same name, so the second beginTable must fail.
    writer.beginTable({"T", numberedColumns(5), {"One", 1, 1}, {}, {}});
    try {
        writer.beginTable({"T", numberedColumns(3), {"Two", 1, 1}, {}, {}});
        FAIL() << "expected a StatementError";
    } catch (const StatementError& e) {
        // The message names the table, both counts and the sheet, and points to the {file} and
        // {sheet} fields of --table-name.
        EXPECT_STREQ(e.what(), "table T already has 5 columns; this area of sheet \"Two\" has 3 \u2014 give "
                               "--table-name a {file} or {sheet}");
    }
    // SQLite has no session setup, so the single line is T's CREATE TABLE; the refused table added
    // nothing.
    EXPECT_EQ(results.lines.size(), 1U); // only the first table's CREATE TABLE
}

TEST(StatementWriterTest, NamesAreTrimmedShortenedAndKeptApart)
{
    // PostgreSQL keeps 63 bytes of a name; two names alike in those get a numbered suffix.
    StatementOptions options = dialect(DialectId::Postgresql);
    options.mode = CommandMode::InsertOnly;
    const std::string a(70, 'a');
    // Trace: both 71-byte names cut to the same 63 a's. The second gets "_2" and is cut to 61
    // bytes so that name and suffix fit in 63. The third repeats the first source name and reuses
    // its table.
    const auto lines = write(options, {{a + "1", 1, {{"x"}}}, {a + "2", 1, {{"y"}}}, {a + "1", 1, {{"z"}}}});
    EXPECT_THAT(lines, ElementsAre("INSERT INTO \"" + a.substr(0, 63) + "\" VALUES ('x');",
                                   "INSERT INTO \"" + a.substr(0, 61) + "_2\" VALUES ('y');",
                                   "INSERT INTO \"" + a.substr(0, 63) + "\" VALUES ('z');"));
    // A line break in a name becomes a blank: no line of a script starts inside a name.
    EXPECT_EQ(write(options, {{"Unit\r\nprice\nlist", 1, {{"x"}}}})[0],
              "INSERT INTO \"Unit price list\" VALUES ('x');");
    // A cut never splits a character: 31 two-byte characters and one more byte do not fit in 63.
    std::string umlauts;
    // 40 two-byte characters make 80 bytes. A cut at 63 would split the 32nd character, so the
    // name ends at 62.
    for (int i = 0; i < 40; ++i)
        umlauts += "\xc3\xbc";
    EXPECT_EQ(write(options, {{umlauts, 1, {{"x"}}}})[0],
              "INSERT INTO \"" + umlauts.substr(0, 62) + "\" VALUES ('x');");
    // Blanks around a name go; an empty name becomes the default one.
    EXPECT_EQ(write(options, {{" \tT ", 1, {{"x"}}}})[0], "INSERT INTO \"T\" VALUES ('x');");
    // A name that is blank after trimming becomes "Table1" here, unlike the empty name the custom
    // dialect kept.
    EXPECT_EQ(write(options, {{"  ", 1, {{"x"}}}})[0], "INSERT INTO \"Table1\" VALUES ('x');");

    // SQLite takes names alike but for ASCII case for one: the second is kept apart.
    StatementOptions sqlite = dialect(DialectId::Sqlite);
    // SQLite treats "DATA" as the same name as "Data", so the second table gets the "_2" suffix.
    EXPECT_THAT(
        write(sqlite, {{"Data", 1, {}}, {"DATA", 1, {}}}),
        ElementsAre("CREATE TABLE \"Data\" (\"fld1\" text);", "CREATE TABLE \"DATA_2\" (\"fld1\" text);"));

    // MySQL counts characters, and no table's file name may pass 255 bytes: 50 euro signs at most.
    StatementOptions mysql = dialect(DialectId::Mysql);
    mysql.mode = CommandMode::InsertOnly;
    std::string euros;
    // 64 three-byte characters: few enough characters, but 192 bytes, so the byte rule cuts them
    // to 50 (150 bytes).
    for (int i = 0; i < 64; ++i)
        euros += "\xe2\x82\xac";
    EXPECT_EQ(write(mysql, {{euros, 1, {{"x"}}}})[0],
              "INSERT INTO `" + euros.substr(0, 50 * 3) + "` VALUES ('x');");
    // 68 ASCII characters are cut at the 64-character limit.
    EXPECT_EQ(write(mysql, {{std::string(64, 'm') + "tail", 1, {{"x"}}}})[0],
              "INSERT INTO `" + std::string(64, 'm') + "` VALUES ('x');");
}

TEST(StatementWriterTest, WhatADialectCannotTakeIsNamedAndNothingOfItIsWritten)
{
    StatementOptions options = dialect(DialectId::Postgresql);
    VectorResults results;
    StatementWriter writer(options, results);
    // Origin row 4, column 2: the second row lands on row 5, and its second cell on column C,
    // hence cell C5.
    writer.beginTable({"T", numberedColumns(3), {"Prices", 4, 2}, {}, {}});
    writer.addRow({"a", "b", "c"});
    try {
        // std::string("e\0f", 3) keeps the NUL inside the string; a plain literal would end at it.
        writer.addRow({"d", std::string("e\0f", 3), "g"});
        FAIL() << "expected a StatementError";
    } catch (const StatementError& e) {
        EXPECT_THAT(e.what(),
                    HasSubstr("sheet \"Prices\", cell C5: the cell holds a NUL character (U+0000), which "
                              "postgresql cannot store"));
    }
    // The exception left no partial statement: finish writes only the earlier row, which shows the
    // writer stays usable after the error.
    writer.finish();
    EXPECT_THAT(results.lines,
                ElementsAre("SET client_encoding = 'UTF8';", "SET standard_conforming_strings = on;",
                            "CREATE TABLE \"T\" (\"fld1\" text,\"fld2\" text,\"fld3\" text);",
                            "INSERT INTO \"T\" VALUES ('a','b','c');"));

    // A table name holding a double quote, Oracle's name quote, is refused before any line is
    // written, setup included.
    StatementOptions oracle = dialect(DialectId::Oracle);
    VectorResults none;
    StatementWriter oracleWriter(oracle, none);
    EXPECT_THROW(
        oracleWriter.beginTable({"Table1_Say \"hi\"", numberedColumns(1), {"Say \"hi\"", 1, 1}, {}, {}}),
        StatementError);
    EXPECT_TRUE(none.lines.empty());
}

TEST(StatementWriterTest, AFailedWorkbookIsTakenBackOrRolledBack)
{
    StatementOptions options = dialect(DialectId::Sqlite);
    options.transaction = true;
    options.rowsPerInsert = 10;
    // Takes a checkpoint, starts a table, adds one row and then abandons. abandon returns true
    // only when it wrote a ROLLBACK, as the two sinks below show.
    const auto failAfterOneRow = [](StatementWriter& writer) {
        const StatementWriter::Checkpoint saved = writer.checkpoint();
        writer.beginTable({"Bad", numberedColumns(1), {"S", 1, 1}, {}, {}});
        writer.addRow({"lost"});
        return writer.abandon(saved);
    };
    const auto good = [](StatementWriter& writer, const std::string& row) {
        writer.beginTable({"Good", numberedColumns(1), {"S", 1, 1}, {}, {}});
        writer.addRow({row});
    };

    // Results that take lines back lose every line of the failed workbook.
    VectorResults file;
    // VectorResults can take lines back, so abandoning removes Bad's CREATE TABLE; its row had not
    // been written yet.
    StatementWriter toFile(options, file);
    good(toFile, "a");
    EXPECT_FALSE(failAfterOneRow(toFile));
    good(toFile, "b");
    // One BEGIN and one COMMIT span the good workbooks, because the failed one left nothing
    // behind.
    toFile.finish();
    EXPECT_THAT(file.lines, ElementsAre("BEGIN;", "CREATE TABLE \"Good\" (\"fld1\" text);",
                                        "INSERT INTO \"Good\" VALUES ('a');",
                                        "INSERT INTO \"Good\" VALUES ('b');", "COMMIT;"));

    // Elsewhere each workbook is its own transaction; the failed one's ends in ROLLBACK, its
    // held-back rows are dropped, and a table it made is made again by the next workbook.
    StreamLikeResults stream;
    StatementWriter toStream(options, stream);
    good(toStream, "a");
    // Committing here ends the good workbook's transaction; the failed workbook then opens its own
    // BEGIN.
    toStream.commit();
    // Lines cannot be withdrawn from the stream, so ROLLBACK is written, and the held 'lost' row
    // is dropped without being written.
    EXPECT_TRUE(failAfterOneRow(toStream));
    const StatementWriter::Checkpoint saved = toStream.checkpoint();
    // Bad is made again: the rollback undid its CREATE TABLE, and the writer no longer counts that
    // table as made.
    toStream.beginTable({"Bad", numberedColumns(1), {"S", 1, 1}, {}, {}});
    toStream.addRow({"kept"});
    toStream.commit();
    // The transaction was already committed, so abandon writes nothing and returns false.
    EXPECT_FALSE(toStream.abandon(saved)); // nothing open: nothing to roll back
    toStream.finish();
    EXPECT_THAT(stream.lines, ElementsAre("BEGIN;", "CREATE TABLE \"Good\" (\"fld1\" text);",
                                          "INSERT INTO \"Good\" VALUES ('a');", "COMMIT;", "BEGIN;",
                                          "CREATE TABLE \"Bad\" (\"fld1\" text);", "ROLLBACK;", "BEGIN;",
                                          "CREATE TABLE \"Bad\" (\"fld1\" text);",
                                          "INSERT INTO \"Bad\" VALUES ('kept');", "COMMIT;"));
}

TEST(StatementWriterTest, CopyWritesADataLinePerRowAndEndsItBeforeAnythingElse)
{
    StatementOptions options = dialect(DialectId::Postgresql);
    options.insertForm = InsertForm::Copy;
    // Every three rows the writer commits; the COPY data ends with its "\." line before that
    // COMMIT.
    options.commitEvery = 3;
    StreamLikeResults results; // a failed workbook is rolled back, not taken back
    StatementWriter writer(options, results);
    writer.beginTable({"T", numberedColumns(2), {"S", 1, 1}, {}, {}});
    // Marks the second cell as NULL, so it becomes \N whatever its text.
    const std::vector<bool> nullSecond = {false, true};
    // In the data line a tab is written as \t, CR as \r and LF as \n; the fields themselves are
    // separated by a real tab.
    writer.addRow({"tab\there", "line\r\nbreak"});
    writer.addRow({"\\.", ""}, &nullSecond); // a backslash-dot field cannot end the data
    // Backslashes are doubled, so text reading \N or \. stays text and cannot end the data or turn
    // into NULL.
    writer.addRow({"C:\\temp\\", "\\N"});    // nor a text reading \N become NULL
    // A NUL is refused with its cell named, and the COPY still ends before the ROLLBACK.
    const StatementWriter::Checkpoint saved = writer.checkpoint();
    // The row with a NUL is refused, and the open COPY stays unended until abandon closes it.
    EXPECT_THROW(writer.addRow({std::string("a\0b", 3), "x"}), StatementError);
    writer.beginTable({"U", numberedColumns(1), {"S", 1, 1}, {}, {}});
    writer.addRow({"u"});
    // Because the stream cannot take lines back, abandon writes "\." to end U's COPY, then
    // ROLLBACK, and returns true.
    EXPECT_TRUE(writer.abandon(saved));
    writer.finish();
    // PostgreSQL's two setup lines are skipped by hand, since this sink is not passed through
    // write().
    const std::vector<std::string> lines(results.lines.begin() + 2, results.lines.end()); // after the setup
    EXPECT_THAT(lines, ElementsAre("BEGIN;", "CREATE TABLE \"T\" (\"fld1\" text,\"fld2\" text);",
                                   "COPY \"T\" (\"fld1\",\"fld2\") FROM stdin;",
                                   "tab\\there\tline\\r\\nbreak", "\\\\.\t\\N", "C:\\\\temp\\\\\t\\\\N",
                                   "\\.", "COMMIT;", "BEGIN;", "CREATE TABLE \"U\" (\"fld1\" text);",
                                   "COPY \"U\" (\"fld1\") FROM stdin;", "u", "\\.", "ROLLBACK;"));

    // Where the key decides what a conflicting row does, the table keeps its INSERT lines.
    options.commitEvery = 0;
    // With a key and a conflict rule, COPY is not used. The key column also gains NOT NULL and a
    // PRIMARY KEY clause.
    options.primaryKey = {"fld1"};
    options.onConflict = OnConflict::Ignore;
    EXPECT_THAT(write(options, {{"K", 1, {{"k"}}}}),
                ElementsAre("CREATE TABLE \"K\" (\"fld1\" text NOT NULL,PRIMARY KEY (\"fld1\"));",
                            "INSERT INTO \"K\" VALUES ('k') ON CONFLICT (\"fld1\") DO NOTHING;"));
}

TEST(StatementWriterTest, OracleLinesStayWithinWhatSqlPlusReads)
{
    StatementOptions options = dialect(DialectId::Oracle);
    options.rowsPerInsert = 50;
    options.create = CreateForm::IfNotExists;
    // Each cell is 30 + 2 + 3000 = 3032 bytes, longer than the 2000-byte line limit checked below,
    // so the writer has to break single values across lines.
    const std::vector<std::string> row(200, std::string(30, 'v') + "&\n" + std::string(3000, 'w'));
    VectorResults results;
    StatementWriter writer(options, results);
    std::vector<std::string> columns;
    // 200 long column names make even the CREATE TABLE far wider than one line.
    for (int k = 0; k < 200; ++k)
        columns.push_back("a rather long column name " + std::to_string(k));
    writer.beginTable({"Wide", columns, {"S", 1, 1}, {}, {}});
    writer.addRow(row);
    writer.addRow(row);
    writer.finish();
    ASSERT_GT(results.lines.size(), 100U);
    for (const std::string& line : results.lines) {
        // Every line of the script, data included, must fit in 2000 bytes.
        EXPECT_LE(line.size(), 2000U);
        EXPECT_NE(line.find_first_not_of(" "), std::string::npos) << "a blank line";
        EXPECT_NE(line.front(), '#');
        // A ';' may end a line only where a statement or PL/SQL block ends, never one inside a
        // broken value.
        EXPECT_TRUE(line.back() != ';' || line.ends_with(");") || line.ends_with("END;") ||
                    line.ends_with("SELECT 1 FROM DUAL;"))
            << line;
    }
    // The single "/" runs the one PL/SQL block that IfNotExists needs on Oracle.
    EXPECT_EQ(std::count(results.lines.begin(), results.lines.end(), "/"), 1);
    EXPECT_EQ(results.lines.back().back(), ';');
}

TEST(StatementWriterTest, RenamedCutAndTypedColumnsAreNoted)
{
    VectorResults results;
    StatementWriter writer(dialect(DialectId::Postgresql), results);
    const std::string longName(70, 'n');
    // The table name " Orders " is trimmed without a note. Only a changed column name or a cut
    // name is noted, together with the type the column gets (Decimal becomes NUMERIC).
    writer.beginTable({" Orders ",
                       {"Unit\r\nprice", "id", "Id", longName},
                       {"Data", 1, 1},
                       {{ColumnType::Kind::Decimal, 0, 0}, {}, {}, {}},
                       {"Unit\r\nprice", "id", "Id", longName}});
    // A 70-byte table name is cut to 63 and noted; the tab in its sheet name is shown as \t in the
    // note.
    writer.beginTable({std::string(70, 't'), {"fld1"}, {"Two\tTabs", 1, 1}, {}, {}});
    EXPECT_THAT(writer.takeNotes(),
                ElementsAre("sheet \"Data\": column \"Unit\\r\\nprice\" \u2192 \"Unit price\" NUMERIC",
                            "sheet \"Data\": column \"" + longName + "\" \u2192 \"" + longName.substr(0, 63) +
                                "\" text",
                            "sheet \"Two\\tTabs\": table \"" + std::string(70, 't') + "\" \u2192 \"" +
                                std::string(63, 't') + "\""));
    // takeNotes empties the list, so a second call gives nothing.
    EXPECT_THAT(writer.takeNotes(), ElementsAre()); // taken once
}

// The keyed forms each database documents: SQLite "UPSERT", PostgreSQL "INSERT ... ON CONFLICT",
// MySQL "INSERT ... ON DUPLICATE KEY UPDATE" and "INSERT IGNORE", SQL Server "MERGE
// (Transact-SQL)", Oracle "MERGE" (SQL Language Reference).
TEST(StatementWriterTest, KeysAndConflictsInEachDialectsForm)
{
    // The schema "s" qualifies every table name in each dialect's own quoting.
    const auto keyed = [](DialectId id, OnConflict conflict) {
        StatementOptions options = dialect(id);
        options.primaryKey = {"id"};
        options.onConflict = conflict;
        options.schema = "s";
        VectorResults results;
        StatementWriter writer(options, results);
        writer.beginTable({"T", {"id", "name"}, {"S", 1, 1}, {}, {}});
        writer.addRow({"1", "a"});
        writer.finish();
        // Removes the dialect's setup lines by count, as write() does.
        const size_t setup = Dialect(id).sessionSetup().size();
        return std::vector<std::string>(results.lines.begin() + static_cast<std::ptrdiff_t>(setup),
                                        results.lines.end());
    };
    EXPECT_THAT(
        keyed(DialectId::Sqlite, OnConflict::Update),
        ElementsAre("CREATE TABLE \"s\".\"T\" (\"id\" text NOT NULL,\"name\" text,PRIMARY KEY (\"id\"));",
                    "INSERT INTO \"s\".\"T\" VALUES ('1','a') ON CONFLICT (\"id\") DO UPDATE SET \"name\" = "
                    "excluded.\"name\";"));
    EXPECT_THAT(keyed(DialectId::Postgresql, OnConflict::Ignore),
                ElementsAre(testing::StartsWith("CREATE TABLE \"s\".\"T\""),
                            "INSERT INTO \"s\".\"T\" VALUES ('1','a') ON CONFLICT (\"id\") DO NOTHING;"));
    // A key column gets a bounded type (varchar(255) here, nvarchar(450) and VARCHAR2(4000)
    // below), while other columns keep the dialect's text type.
    EXPECT_THAT(
        keyed(DialectId::Mysql, OnConflict::Ignore),
        ElementsAre("CREATE TABLE `s`.`T` (`id` varchar(255) NOT NULL,`name` mediumtext,PRIMARY KEY (`id`)) "
                    "DEFAULT CHARSET=utf8mb4;",
                    "INSERT IGNORE INTO `s`.`T` VALUES ('1','a');"));
    EXPECT_THAT(
        keyed(DialectId::Mysql, OnConflict::Update),
        ElementsAre(testing::StartsWith("CREATE TABLE"),
                    "INSERT INTO `s`.`T` VALUES ('1','a') ON DUPLICATE KEY UPDATE `name` = VALUES(`name`);"));
    // SQL Server takes the row in a MERGE: matched rows update the columns outside the key, and
    // rows that do not match are inserted.
    EXPECT_THAT(
        keyed(DialectId::Sqlserver, OnConflict::Update),
        ElementsAre(
            "CREATE TABLE [s].[T] ([id] nvarchar(450) NOT NULL,[name] nvarchar(max),PRIMARY KEY ([id]));",
            "MERGE INTO [s].[T] AS t USING (VALUES ('1','a')) AS s ([id],[name]) ON t.[id] = s.[id] "
            "WHEN MATCHED THEN UPDATE SET t.[name] = s.[name] WHEN NOT MATCHED THEN INSERT ([id],[name]) "
            "VALUES (s.[id],s.[name]);"));
    // With Ignore, Oracle's MERGE has only a WHEN NOT MATCHED branch, so an existing key leaves
    // its row unchanged.
    EXPECT_THAT(
        keyed(DialectId::Oracle, OnConflict::Ignore),
        ElementsAre(
            "CREATE TABLE \"s\".\"T\" (\"id\" VARCHAR2(4000) NOT NULL,\"name\" CLOB,PRIMARY KEY (\"id\"));",
            "MERGE INTO \"s\".\"T\" t USING (SELECT '1' \"id\",'a' \"name\" FROM DUAL) s ON (t.\"id\" = "
            "s.\"id\") WHEN NOT MATCHED THEN INSERT (\"id\",\"name\") VALUES (s.\"id\",s.\"name\");"));
    // A table without the key's columns gets no key.
    StatementOptions options = dialect(DialectId::Sqlite);
    // The key names a column the table lacks: no key, no NOT NULL, plain INSERT.
    options.primaryKey = {"nowhere"};
    options.onConflict = OnConflict::Ignore;
    EXPECT_THAT(write(options, {{"T", 1, {{"a"}}}}),
                ElementsAre("CREATE TABLE \"T\" (\"fld1\" text);", "INSERT INTO \"T\" VALUES ('a');"));
    VectorResults results;
    StatementWriter writer(options, results);
    writer.beginTable({"T", {"a"}, {"S", 1, 1}, {}, {}});
    // The missing key is reported as a note naming the sheet and table, not thrown as an error.
    EXPECT_THAT(
        writer.takeNotes(),
        ElementsAre("sheet \"S\": table \"T\" has not every column of --primary-key: made without a key"));
}

TEST(StatementWriterTest, WrapStatementCutsAtBlanksAndCommasOutsideQuotes)
{
    // Width 12: "INSERT INTO" (11) fits, then "t VALUES (1," (12) ends after a comma, and "2)" is
    // left.
    EXPECT_THAT(wrapStatement("INSERT INTO t VALUES (1,2)", 12),
                ElementsAre("INSERT INTO", "t VALUES (1,", "2)"));
    // A quoted literal is never cut, even when it is longer than the width; it gets a line of its
    // own.
    EXPECT_THAT(wrapStatement("SELECT 'a b, c d' x", 4), ElementsAre("SELECT", "'a b, c d'", "x"));
    // No break after a ';', so the line stays whole although it is wider than 3.
    EXPECT_THAT(wrapStatement("END; END;", 3), ElementsAre("END; END;")); // never after a ";"
    EXPECT_THAT(wrapStatement("short", 100), ElementsAre("short"));
}

} // namespace
} // namespace sw::sql

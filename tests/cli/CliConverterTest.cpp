#include "cli/CliConverter.h"
#include "cli/AtomicFile.h"
#include "cli/StandardInput.h"

#include "convert/excel/file/FileOpener.h"
#include "tests/convert/excel/xlsx/TestPackage.h"
#include "tests/support/MemoryWorkbook.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace sw::cli {
namespace {
using test::MemoryWorkbook;

ParseResult parse(std::vector<const char*> args, std::string* errText = nullptr)
{
    args.insert(args.begin(), "sheetwright-cli");
    std::ostringstream out;
    std::ostringstream err;
    ParseResult result = parseCommandLine(static_cast<int>(args.size()), args.data(), out, err);
    if (errText != nullptr)
        *errText = err.str();
    return result;
}

TEST(CliParseTest, DefaultsMatchTheWindow)
{
    const ParseResult result = parse({"a.xlsx", "b.xlsx"});
    ASSERT_TRUE(result.options);
    const auto& o = result.options->conversion;
    EXPECT_EQ(o.scope, convert::Scope::EntireWorkbook);
    EXPECT_EQ(o.statements.mode, convert::CommandMode::CreateTableThenInsert);
    EXPECT_EQ(o.tableName, "Table1");
    EXPECT_EQ(o.statements.delimiter, "'");
    EXPECT_TRUE(o.statements.semicolon);
    EXPECT_EQ(result.options->workbooks, (std::vector<std::string>{"a.xlsx", "b.xlsx"}));
    EXPECT_FALSE(result.options->output);
}

TEST(CliParseTest, OptionsAndUsageErrors)
{
    const ParseResult result = parse({"-s", "block", "-b", "'Sheet 2'!B2:D5", "-m", "insert", "-t", "", "-d",
                                      "[", "--no-semicolon", "-o", "out.sql", "a.xlsx"});
    ASSERT_TRUE(result.options);
    EXPECT_EQ(result.options->conversion.scope, convert::Scope::Block);
    EXPECT_EQ(result.options->block, "'Sheet 2'!B2:D5");
    EXPECT_EQ(result.options->conversion.statements.mode, convert::CommandMode::InsertOnly);
    EXPECT_EQ(result.options->conversion.tableName, "");
    EXPECT_EQ(result.options->conversion.statements.delimiter, "[");
    EXPECT_FALSE(result.options->conversion.statements.semicolon);
    EXPECT_EQ(result.options->output, "out.sql");
    EXPECT_EQ(result.options->conversion.maxCells, convert::ConversionOptions::kDefaultMaxCells);
    EXPECT_EQ(parse({"--max-cells", "1000", "a.xlsx"}).options->conversion.maxCells, 1000);
    EXPECT_EQ(result.options->conversion.readOrder, convert::ReadOrder::Rows);
    EXPECT_EQ(parse({"--read-order", "columns", "a.xlsx"}).options->conversion.readOrder,
              convert::ReadOrder::Columns);

    for (const auto& args : std::vector<std::vector<const char*>>{{},
                                                                  {"-s", "sideways", "a.xlsx"},
                                                                  {"-s", "block", "a.xlsx"},
                                                                  {"-b", "A1", "a.xlsx"},
                                                                  {"--bogus", "a.xlsx"},
                                                                  {"--max-cells", "0", "a.xlsx"},
                                                                  {"--max-cells", "many", "a.xlsx"},
                                                                  {"--read-order", "diagonal", "a.xlsx"}}) {
        const ParseResult bad = parse(args);
        EXPECT_FALSE(bad.options);
        EXPECT_EQ(bad.exitStatus, kExitUsage);
    }
    EXPECT_EQ(parse({"--help"}).exitStatus, kExitOk);
}

TEST(CliParseTest, StatementOptions)
{
    const ParseResult result =
        parse({"--dialect", "PostgreSQL", "--rows-per-insert", "500", "--max-statement-bytes", "65536",
               "--column-list", "--transaction", "--commit-every", "1000", "--create", "drop-and-create",
               "--table-name", "{file}_{sheet}", "--eol", "lf", "a.xlsx"});
    ASSERT_TRUE(result.options);
    const convert::ConversionOptions& o = result.options->conversion;
    EXPECT_EQ(o.statements.dialect, sql::DialectId::Postgresql);
    EXPECT_EQ(o.statements.rowsPerInsert, 500);
    EXPECT_EQ(o.statements.maxStatementBytes, 65536);
    EXPECT_TRUE(o.statements.columnList);
    EXPECT_TRUE(o.statements.transaction);
    EXPECT_EQ(o.statements.commitEvery, 1000);
    EXPECT_EQ(o.statements.create, sql::CreateForm::DropAndCreate);
    EXPECT_EQ(o.tableNameTemplate, "{file}_{sheet}");
    EXPECT_EQ(o.lineEnd, "\n");

    // A database's dialect batches its rows in one transaction unless told otherwise; the custom
    // and ANSI dialects keep one row per INSERT.
    const auto statementsOf = [](std::vector<const char*> args) {
        args.push_back("a.xlsx");
        return parse(args).options->conversion.statements;
    };
    for (const char* name : {"sqlite", "postgresql", "mysql", "sqlserver", "oracle"}) {
        EXPECT_EQ(statementsOf({"--dialect", name}).rowsPerInsert, 500) << name;
        EXPECT_TRUE(statementsOf({"--dialect", name}).transaction) << name;
    }
    EXPECT_EQ(statementsOf({"--dialect", "sqlite", "--rows-per-insert", "1"}).rowsPerInsert, 1);
    EXPECT_EQ(statementsOf({"--commit-every", "0"}).commitEvery, 0); // none, as the window stores it
    EXPECT_FALSE(statementsOf({"--dialect", "sqlite", "--no-transaction"}).transaction);
    for (const char* name : {"custom", "ansi"}) {
        EXPECT_EQ(statementsOf({"--dialect", name}).rowsPerInsert, 1) << name;
        EXPECT_FALSE(statementsOf({"--dialect", name}).transaction) << name;
    }

    // Each refusal names the option.
    const std::vector<std::pair<std::vector<const char*>, std::string>> refused = {
        {{"--dialect", "db2", "a.xlsx"}, "--dialect"},
        {{"--table-name", "{table}_{tab}", "a.xlsx"},
         "--table-name: unknown placeholder {tab}; use {table}, {sheet}, {file} or {n}"},
        {{"--table-name", "{table", "a.xlsx"}, "--table-name: a \"{\" is not closed"},
        {{"--dialect", "sqlite", "-t", " ", "a.xlsx"},
         "--table: the table name is empty; --dialect sqlite needs one"},
        {{"--rows-per-insert", "0", "a.xlsx"}, "--rows-per-insert: must be at least 1"},
        {{"--rows-per-insert", "99999999999999999999", "a.xlsx"},
         "--rows-per-insert: must be at most 9223372036854775807"},
        {{"--max-cells", "18446744073709551617", "a.xlsx"}, "--max-cells: must be at most"},
        {{"--commit-every", "1.5", "a.xlsx"}, "--commit-every: must be a whole number"},
        {{"-j", "0", "a.xlsx"}, "--jobs: must be at least 1"},
        {{"--max-statement-bytes", "1073741825", "a.xlsx"},
         "--max-statement-bytes: must be at most 1073741824"},
        {{"--mode", "insert", "--create", "plain", "a.xlsx"}, "--create goes with --mode create"},
        {{"--create", "replace", "a.xlsx"}, "--create"},
        {{"--eol", "cr", "a.xlsx"}, "--eol"},
        {{"--transaction", "--no-transaction", "a.xlsx"}, "--transaction"},
        {{"--on-conflict", "update", "a.xlsx"}, "--on-conflict update needs --primary-key"},
        {{"--type", "price=money", "a.xlsx"}, "--type price=money: give NAME=TYPE"},
        {{"--primary-key", "id,,name", "a.xlsx"}, "--primary-key: an empty column name"},
        {{"--schema", "a\nb", "a.xlsx"}, "--schema: the schema name is empty or holds a control character"},
        {{"--dialect", "sqlserver", "--schema", "$(X)", "a.xlsx"}, "--schema: the name holds \"$(\""},
        {{"--insert-form", "copy", "a.xlsx"}, "--insert-form copy goes with --dialect postgresql"},
        {{"-s", "active", "--sheet", "1", "a.xlsx"}, "--sheet goes with --scope entire"},
        {{"--dialect", "postgresql", "--insert-form", "copy", "--primary-key", "id", "--on-conflict",
          "ignore", "a.xlsx"},
         "--insert-form copy cannot go with --on-conflict"},
        {{"--dialect", "postgresql", "--insert-form", "copy", "--no-semicolon", "a.xlsx"},
         "--insert-form copy needs the \";\""},
    };
    for (const auto& [args, message] : refused) {
        std::string errText;
        const ParseResult bad = parse(args, &errText);
        EXPECT_FALSE(bad.options) << message;
        EXPECT_EQ(bad.exitStatus, kExitUsage) << message;
        EXPECT_NE(errText.find(message), std::string::npos) << errText;
    }
    const ParseResult tables = parse({"--header", "--trim", "--skip-empty-rows", "--empty", "null", "--null",
                                      "N/A", "--null", "-", "--errors", "null", "a.xlsx"});
    ASSERT_TRUE(tables.options);
    const convert::TableOptions& t = tables.options->conversion.tables;
    EXPECT_TRUE(t.headerRow && t.trimArea && t.skipEmptyRows && t.emptyAsNull && t.errorsAsNull);
    EXPECT_EQ(t.nullTexts, (std::vector<std::string>{"N/A", "-"}));
    EXPECT_FALSE(parse({"a.xlsx"}).options->conversion.tables.anySet());

    const sql::StatementOptions keyed =
        parse({"--primary-key", " id , B", "--not-null", "name", "--on-conflict", "ignore", "a.xlsx"})
            .options->conversion.statements;
    EXPECT_EQ(keyed.primaryKey, (std::vector<std::string>{"id", "B"}));
    EXPECT_EQ(keyed.notNull, (std::vector<std::string>{"name"}));
    EXPECT_EQ(keyed.onConflict, sql::OnConflict::Ignore);

    // The custom dialect keeps an empty table name, as the window does.
    EXPECT_TRUE(parse({"-t", "", "a.xlsx"}).options);
}

TEST(CliParseTest, WorkbooksFromAListAndStandardInput)
{
    const std::string list = testing::TempDir() + "/sw-cli-list";
    std::ofstream(list, std::ios::binary) << "b.xlsx\r\n\nwith space.ods\n";
    const ParseResult lines = parse({"a.xlsx", "--files-from", list.c_str()});
    ASSERT_TRUE(lines.options);
    EXPECT_EQ(lines.options->workbooks, (std::vector<std::string>{"a.xlsx", "b.xlsx", "with space.ods"}));
    const std::string nul(1, '\0');
    std::ofstream(list, std::ios::binary) << "line\nbreak.xlsx" + nul + nul + "c.csv" + nul;
    const ParseResult nuls = parse({"--files-from", list.c_str(), "-0"});
    ASSERT_TRUE(nuls.options);
    EXPECT_EQ(nuls.options->workbooks, (std::vector<std::string>{"line\nbreak.xlsx", "c.csv"}));

    const std::vector<std::pair<std::vector<const char*>, std::string>> refused = {
        {{}, "no workbook given"},
        {{"-", "a.xlsx", "-"}, "standard input holds one workbook or the --files-from list, once"},
        {{"-", "--files-from", "-"}, "standard input holds one workbook or the --files-from list, once"},
        {{"-0", "a.xlsx"}, "--null-separated goes with --files-from"},
        {{"--files-from", "/nonexistent/list"},
         "--files-from /nonexistent/list: cannot read it: No such file"},
    };
    for (const auto& [args, message] : refused) {
        std::string errText;
        const ParseResult bad = parse(args, &errText);
        EXPECT_EQ(bad.exitStatus, kExitUsage) << message;
        EXPECT_NE(errText.find(message), std::string::npos) << errText;
    }
}

// A workbook on standard input is read as the same file by path would be, whatever its format.
TEST(StandardInputTest, AWorkbookOnStandardInputGivesTheLinesOfItsFile)
{
    const std::string samples = std::string(SW_TEST_DATA) + "/../../samples/";
    for (const std::string name : {"Customers.xlsx", "Customers.xls", "Customers.ods"}) {
        std::ifstream file(samples + name, std::ios::binary);
        StandardInputCopy copy(file);
        CliOptions options;
        options.workbooks = {"-"};
        std::ostringstream fromInput;
        std::ostringstream err;
        EXPECT_EQ(convertWorkbooks(options, copy.openers(excel::file::standardOpener), fromInput, err, false),
                  kExitOk)
            << err.str();
        options.workbooks = {samples + name};
        std::ostringstream fromPath;
        EXPECT_EQ(convertWorkbooks(options, excel::file::standardOpener, fromPath, err, false), kExitOk);
        EXPECT_EQ(fromInput.str(), fromPath.str()) << name;
        EXPECT_FALSE(fromInput.str().empty());
    }
    std::istringstream csv("a,b\r\n1,2\r\n");
    const StandardInputCopy text(csv);
    EXPECT_TRUE(text.path().ends_with("/stdin.csv")) << text.path();
}

TEST(OutputFolderTest, FileNamesComeFromTheWorkbooksWithoutClashes)
{
    EXPECT_EQ(
        outputNames({"a/orders.xlsx", "b/orders.ods", "orders-2.csv", "-", "b/orders.ods", "x/.hidden"}),
        (std::vector<std::string>{"orders.sql", "orders-2.sql", "orders-2-2.sql", "stdin.sql", "orders-3.sql",
                                  ".hidden.sql"}));
}

// Each workbook its own file, made as -o makes one; the report has a record of every workbook,
// in argument order, whatever the jobs.
TEST(OutputFolderTest, EachWorkbookGetsItsOwnFileAndTheReportARecord)
{
    const std::string samples = std::string(SW_TEST_DATA) + "/../../samples/";
    const std::string folder = testing::TempDir() + "/sw-output-folder";
    std::filesystem::remove_all(folder);
    const std::string report = folder + "/report.json";
    const std::vector<std::string> books = {samples + "Customers.xlsx", samples + "Customers.xls",
                                            samples + "missing.xlsx", samples + "Several sheets.xlsx"};
    std::vector<const char*> args = {
        "--output-dir", folder.c_str(),      "--report", report.c_str(), "-j", "2",
        "--table-name", "{file}_{sheet}_{n}"};
    for (const std::string& book : books)
        args.push_back(book.c_str());
    const ParseResult parsed = parse(args);
    ASSERT_TRUE(parsed.options);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runConversion(*parsed.options, excel::file::standardOpener, out, err, false), kExitFailure);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("missing.xlsx: the file does not exist."), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing.sql"));

    // The second workbook is the second of the batch: {n} is 2 in its file.
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    CliOptions alone = *parsed.options;
    alone.outputDir.reset();
    alone.report.reset();
    alone.workbooks = {books[1]};
    alone.firstPlace = 2;
    std::ostringstream aloneOut;
    EXPECT_EQ(convertWorkbooks(alone, excel::file::standardOpener, aloneOut, err, false), kExitOk);
    EXPECT_EQ(read(folder + "/Customers-2.sql"), aloneOut.str());
    EXPECT_NE(aloneOut.str().find("'Customers_Customers_2'"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder + "/Customers.sql"));

    const nlohmann::json records = nlohmann::json::parse(read(report)).at("workbooks");
    ASSERT_EQ(records.size(), books.size());
    std::vector<std::string> statuses;
    for (const auto& record : records)
        statuses.push_back(record.at("status"));
    EXPECT_EQ(statuses, (std::vector<std::string>{"converted", "converted", "failed", "converted"}));
    EXPECT_EQ(records[0].at("output"), folder + "/Customers.sql");
    EXPECT_EQ(records[2].at("step"), "open");
    EXPECT_EQ(records[2].at("reason"), "the file does not exist.");
    const auto& table = records[0].at("tables").at(0);
    EXPECT_EQ(table.at("name"), "Customers_Customers_1");
    EXPECT_EQ(table.at("sheet"), "Customers");
    EXPECT_EQ(table.at("rows"), 6); // the header row and five customers
    EXPECT_EQ(table.at("columns").at(4), (nlohmann::json{{"name", "fld5"}, {"type", "text"}}));
    EXPECT_EQ(records[3].at("sheets"), (nlohmann::json{"Products", "Starts at C3", "Hidden notes"}));
}

// With --split sheet each worksheet gets a file of its own, in a folder named after its workbook,
// holding the lines --sheet gives for that sheet alone.
TEST(OutputFolderTest, SplitBySheetGivesEachWorksheetItsOwnFile)
{
    const std::string book = std::string(SW_TEST_DATA) + "/../../samples/Several sheets.xlsx";
    const std::string folder = testing::TempDir() + "/sw-split-folder";
    std::filesystem::remove_all(folder);
    const ParseResult parsed = parse({"--output-dir", folder.c_str(), "--split", "sheet", book.c_str()});
    ASSERT_TRUE(parsed.options);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runConversion(*parsed.options, excel::file::standardOpener, out, err, false), kExitOk)
        << err.str();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/Several sheets"))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Empty.sql", "Hidden notes.sql", "Products.sql",
                                               "Starts at C3.sql"}));

    CliOptions alone = *parsed.options;
    alone.outputDir.reset();
    alone.splitSheets = false;
    alone.conversion.sheets = {"Starts at C3"};
    std::ostringstream aloneOut;
    EXPECT_EQ(convertWorkbooks(alone, excel::file::standardOpener, aloneOut, err, false), kExitOk);
    std::ifstream split(folder + "/Several sheets/Starts at C3.sql", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(split), {}), aloneOut.str());
    EXPECT_NE(aloneOut.str().find("Table1_Starts at C3"), std::string::npos);

    std::string errText;
    EXPECT_EQ(parse({"--split", "sheet", "a.xlsx"}, &errText).exitStatus, kExitUsage);
    EXPECT_NE(errText.find("--split sheet goes with --output-dir"), std::string::npos);
}

class CliConvertTest : public testing::Test {
protected:
    CliConvertTest()
    {
        MemoryWorkbook first("first.xlsx");
        first.addWorksheet("S").setRows(1, 1, {{"a", "b"}});
        first.addWorksheet("T").setRows(1, 1, {{"x", "y"}, {"z", "w"}});
        opener.add("/w/first.xlsx", first);
        MemoryWorkbook second("second.xlsx");
        second.addWorksheet("S").setRows(1, 1, {{"O'Brien", "é"}});
        opener.add("/w/second.xlsx", second);
    }

    int run(std::vector<const char*> args)
    {
        const ParseResult parsed = parse(std::move(args));
        EXPECT_TRUE(parsed.options);
        return convertWorkbooks(*parsed.options, opener, out, err, false);
    }

    test::MemoryOpener opener;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CliConvertTest, WritesEveryWorkbooksLinesWithCrLf)
{
    EXPECT_EQ(run({"-m", "insert", "/w/first.xlsx", "/w/second.xlsx"}), kExitOk);
    EXPECT_EQ(out.str(), "INSERT INTO 'Table1_S' VALUES ('a','b');\r\n"
                         "INSERT INTO 'Table1_T' VALUES ('x','y');\r\n"
                         "INSERT INTO 'Table1_T' VALUES ('z','w');\r\n"
                         "INSERT INTO 'Table1_S' VALUES ('O''Brien','é');\r\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(CliConvertTest, ReadOrderColumnsMakesAnInsertPerColumn)
{
    EXPECT_EQ(
        run({"-m", "insert", "--read-order", "columns", "-s", "active", "--no-semicolon", "/w/second.xlsx"}),
        kExitOk);
    EXPECT_EQ(out.str(), "INSERT INTO 'Table1' VALUES ('O''Brien')\r\nINSERT INTO 'Table1' VALUES ('é')\r\n");
}

TEST_F(CliConvertTest, FailingWorkbookIsOneLineAndTheOthersGoOn)
{
    EXPECT_EQ(run({"-s", "active", "--no-semicolon", "/w/missing.xlsx", "/w/second.xlsx"}), kExitFailure);
    EXPECT_EQ(err.str(), "sheetwright-cli: /w/missing.xlsx: the file does not exist.\n");
    EXPECT_EQ(out.str(), "CREATE TABLE 'Table1' ('fld1' text,'fld2' text)\r\nINSERT INTO 'Table1' VALUES "
                         "('O''Brien','é')\r\n");
}

TEST_F(CliConvertTest, BlockOnANamedSheetOrTheActiveOne)
{
    EXPECT_EQ(run({"-s", "block", "-b", "T!A2:B2", "-m", "insert", "/w/first.xlsx"}), kExitOk);
    EXPECT_EQ(run({"-s", "block", "-b", "B1", "-m", "insert", "/w/first.xlsx"}), kExitOk);
    EXPECT_EQ(out.str(), "INSERT INTO 'Table1' VALUES ('z','w');\r\nINSERT INTO 'Table1' VALUES ('b');\r\n");
    EXPECT_EQ(run({"-s", "block", "-b", "Nowhere!A1", "/w/first.xlsx"}), kExitFailure);
    EXPECT_EQ(
        err.str(),
        "sheetwright-cli: /w/first.xlsx: Workbook \"first.xlsx\" has no worksheet named \"Nowhere\".\n");
}

TEST_F(CliConvertTest, OneRunMakesEachTableOnceAndNamesTablesFromTheTemplate)
{
    EXPECT_EQ(run({"--dialect", "sqlite", "--eol", "lf", "--transaction", "/w/first.xlsx", "/w/second.xlsx"}),
              kExitOk);
    EXPECT_EQ(out.str(),
              "BEGIN;\n"
              "CREATE TABLE \"Table1_S\" (\"fld1\" text,\"fld2\" text);\n"
              "INSERT INTO \"Table1_S\" VALUES ('a','b');\n"
              "CREATE TABLE \"Table1_T\" (\"fld1\" text,\"fld2\" text);\n"
              "INSERT INTO \"Table1_T\" VALUES ('x','y'),('z','w');\n"
              "COMMIT;\n" // each workbook its own transaction: standard output cannot take lines back
              "BEGIN;\n"
              "INSERT INTO \"Table1_S\" VALUES ('O''Brien','é');\n"
              "COMMIT;\n");
    out.str("");
    EXPECT_EQ(run({"--dialect", "sqlite", "-s", "active", "--table-name", "{file}_{n}", "--no-transaction",
                   "/w/second.xlsx", "/w/first.xlsx"}),
              kExitOk);
    EXPECT_EQ(out.str(), "CREATE TABLE \"second_1\" (\"fld1\" text,\"fld2\" text);\r\n"
                         "INSERT INTO \"second_1\" VALUES ('O''Brien','é');\r\n"
                         "CREATE TABLE \"first_2\" (\"fld1\" text,\"fld2\" text);\r\n"
                         "INSERT INTO \"first_2\" VALUES ('a','b');\r\n");
}

TEST_F(CliConvertTest, AnAreaOfAnotherShapeForAMadeTableIsReportedAndNothingOfItWritten)
{
    MemoryWorkbook wide("wide.xlsx");
    wide.addWorksheet("S").setRows(1, 1, {{"1", "2", "3"}});
    opener.add("/w/wide.xlsx", wide);
    EXPECT_EQ(run({"--dialect", "postgresql", "--no-transaction", "-s", "active", "/w/first.xlsx",
                   "/w/wide.xlsx", "/w/second.xlsx"}),
              kExitFailure);
    EXPECT_EQ(err.str(),
              "sheetwright-cli: /w/wide.xlsx: table Table1 already has 2 columns; this area of sheet "
              "\"S\" has 3 \u2014 give --table-name a {file} or {sheet}\n");
    EXPECT_EQ(out.str(), "SET client_encoding = 'UTF8';\r\n"
                         "SET standard_conforming_strings = on;\r\n"
                         "CREATE TABLE \"Table1\" (\"fld1\" text,\"fld2\" text);\r\n"
                         "INSERT INTO \"Table1\" VALUES ('a','b');\r\n"
                         "INSERT INTO \"Table1\" VALUES ('O''Brien','é');\r\n");
}

TEST_F(CliConvertTest, AFullDiskStopsTheRunWithItsReason)
{
    std::ofstream full("/dev/full");
    ASSERT_TRUE(full.is_open());
    const ParseResult parsed = parse({"/w/first.xlsx", "/w/second.xlsx"});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(convertWorkbooks(*parsed.options, opener, full, err, false), kExitFailure);
    EXPECT_EQ(err.str(),
              "sheetwright-cli: /w/first.xlsx: cannot write to standard output: No space left on device\n");
}

TEST_F(CliConvertTest, AWorkbookFailingMidwayLeavesNoRowsOnStandardOutput)
{
    MemoryWorkbook bad("bad.xlsx");
    bad.addWorksheet("S").setRows(1, 1, {{"1", "2"}, {"3", std::string("a\0b", 3)}});
    opener.add("/w/bad.xlsx", bad);
    EXPECT_EQ(run({"--dialect", "sqlite", "--eol", "lf", "--rows-per-insert", "1", "-s", "active",
                   "/w/bad.xlsx", "/w/second.xlsx"}),
              kExitFailure);
    EXPECT_EQ(out.str(), "BEGIN;\n"
                         "CREATE TABLE \"Table1\" (\"fld1\" text,\"fld2\" text);\n"
                         "INSERT INTO \"Table1\" VALUES ('1','2');\n"
                         "ROLLBACK;\n"
                         "BEGIN;\n"
                         "CREATE TABLE \"Table1\" (\"fld1\" text,\"fld2\" text);\n"
                         "INSERT INTO \"Table1\" VALUES ('O''Brien','é');\n"
                         "COMMIT;\n");
    EXPECT_THAT(err.str(), testing::HasSubstr("/w/bad.xlsx: sheet \"S\", cell B2: the cell holds a NUL"));
    EXPECT_THAT(err.str(), testing::HasSubstr("/w/bad.xlsx: 3 lines of it went out before the failure; its "
                                              "transaction ends in ROLLBACK\n"));
}

class AtomicFileTest : public testing::Test {
protected:
    AtomicFileTest() : dir(std::filesystem::temp_directory_path() / ("sw-atomic-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "out.sql") << "old";
    }
    ~AtomicFileTest() override { std::filesystem::remove_all(dir); }

    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir;
};

TEST_F(AtomicFileTest, ReplacesOnlyOnCommit)
{
    {
        AtomicFile file((dir / "out.sql").string());
        file.stream() << "new";
        EXPECT_EQ(read(dir / "out.sql"), "old");
    }
    EXPECT_EQ(read(dir / "out.sql"), "old");
    {
        AtomicFile file((dir / "out.sql").string());
        file.stream() << "new";
        file.commit();
    }
    EXPECT_EQ(read(dir / "out.sql"), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(AtomicFileTest, WritesLongerThanItsBufferAndItsWriteBackStepComeOutWhole)
{
    std::string expected;
    {
        AtomicFile file((dir / "out.sql").string());
        for (int line = 0; line < 400'000; ++line) {
            const std::string text = "INSERT INTO t VALUES (" + std::to_string(line) + ",'" +
                                     std::string(static_cast<size_t>(line % 40), 'x') + "');\r\n";
            file.stream() << text;
            expected += text;
        }
        file.commit();
    }
    ASSERT_GT(expected.size(), size_t{16} << 20);
    EXPECT_EQ(read(dir / "out.sql"), expected);
}

TEST_F(AtomicFileTest, TakesBackWhatWasWrittenAfterAPoint)
{
    const std::string first(3 << 20, 'a'); // past the buffer: some of it written already
    {
        AtomicFile file((dir / "out.sql").string());
        file.stream() << first;
        const uint64_t mark = file.size();
        EXPECT_EQ(mark, first.size());
        file.stream() << std::string(2 << 20, 'b');
        file.truncate(mark);
        EXPECT_EQ(file.size(), mark);
        file.stream() << "c";
        file.commit();
    }
    EXPECT_EQ(read(dir / "out.sql"), first + "c");
}

// A sheet that declares fewer columns than it holds may be walked while it is read; its
// lines are then cut off the file again and the sheet walked once read: the file holds what
// standard output gets.
TEST_F(AtomicFileTest, LinesOfASheetWalkedAgainAreCutOff)
{
    std::string rows;
    for (int row = 1; row <= 30000; ++row) {
        const std::string r = std::to_string(row);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"B" + r + "\"><v>" + r +
                ".5</v></c></row>";
    }
    rows += "<row r=\"30001\"><c r=\"C30001\"><v>1</v></c></row>";
    const std::string workbook = (dir / "wide.xlsx").string();
    xlsx::test::WorkbookBuilder()
        .worksheetXml("S", std::string("<worksheet xmlns=\"") + xlsx::test::kMainNs +
                               "\"><dimension ref=\"A1:B30001\"/><sheetData>" + rows +
                               "</sheetData></worksheet>")
        .worksheet("T", "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>")
        .write(workbook);
    const std::string output = (dir / "out.sql").string();
    const ParseResult parsed = parse({"-o", output.c_str(), workbook.c_str()});
    ASSERT_TRUE(parsed.options);
    const OpenerFactory makeOpener = [] { return excel::file::standardOpener(); };
    std::ostringstream expected;
    std::ostringstream err;
    ASSERT_EQ(convertWorkbooks(*parsed.options, makeOpener, expected, err, false), kExitOk) << err.str();
    {
        AtomicFile file(output);
        ASSERT_EQ(convertWorkbooks(*parsed.options, makeOpener, file.stream(), err, false, &file), kExitOk)
            << err.str();
        file.commit();
    }
    EXPECT_NE(expected.str().find("'30000','30000.5',''"), std::string::npos);
    EXPECT_EQ(read(output), expected.str());
}

TEST_F(AtomicFileTest, AFileHoldsOnlyWholeWorkbooksAndNoneLeavesItAsItWas)
{
    const std::string output = (dir / "out.sql").string();
    std::ofstream(output) << "old";
    test::MemoryOpener opener;
    MemoryWorkbook good("good.xlsx");
    good.addWorksheet("S").setRows(1, 1, {{"a"}});
    opener.add("/w/good.xlsx", good);
    MemoryWorkbook bad("bad.xlsx");
    bad.addWorksheet("S").setRows(1, 1, {{"1"}, {"2"}, {std::string("\0", 1)}});
    bad.addWorksheet("T").setRows(1, 1, {{"x"}});
    opener.add("/w/bad.xlsx", bad);
    const OpenerFactory makeOpener = [&opener] {
        auto shared = std::make_unique<test::MemoryOpener>(opener);
        return std::unique_ptr<excel::WorkbookOpener>(std::move(shared));
    };
    std::ostringstream out;
    std::ostringstream err;
    const auto runWith = [&](std::vector<const char*> args) {
        args.insert(args.begin(), {"--dialect", "postgresql", "--eol", "lf", "-o", output.c_str()});
        const ParseResult parsed = parse(args);
        EXPECT_TRUE(parsed.options);
        return runConversion(*parsed.options, makeOpener, out, err, false);
    };
    EXPECT_EQ(runWith({"/w/bad.xlsx"}), kExitFailure);
    EXPECT_EQ(read(output), "old");
    EXPECT_EQ(runWith({"/w/bad.xlsx", "/w/good.xlsx", "/w/bad.xlsx"}), kExitFailure);
    EXPECT_EQ(
        read(output),
        "SET client_encoding = 'UTF8';\nSET standard_conforming_strings = on;\nBEGIN;\n"
        "CREATE TABLE \"Table1_S\" (\"fld1\" text);\nINSERT INTO \"Table1_S\" VALUES ('a');\nCOMMIT;\n");
    EXPECT_EQ(out.str(), "");
}

TEST_F(AtomicFileTest, UnwritablePlaceThrows)
{
    EXPECT_THROW(AtomicFile((dir / "no-such-folder" / "out.sql").string()), std::runtime_error);
    EXPECT_THROW(AtomicFile((dir / "out.sql" / "under-a-file.sql").string()), std::runtime_error);
}

} // namespace
} // namespace sw::cli

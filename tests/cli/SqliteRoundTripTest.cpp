/*
 * Loads the SQL produced for three sample workbooks into an in-memory SQLite database. It compares
 * each table, row by row in insertion order, with CSV files holding the texts a spreadsheet
 * program displays. The test runs once per identifier delimiter, so each of four quoting
 * characters must produce SQL that SQLite accepts. readCsv builds the same nested string vectors
 * that Database::select returns, so EXPECT_EQ compares them directly.
 */
#include "cli/CliConverter.h"
#include "convert/excel/file/FileOpener.h"
#include "convert/excel/numfmt/Renderer.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sstream>

namespace sw::cli {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Reads the displayed texts a spreadsheet program exported as CSV (RFC 4180 quoting).
Rows readCsv(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // Starts with one empty row so the first field has a row to go into; each newline outside
    // quotes closes the current row and opens the next.
    Rows rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one literal quote and skips the second
            // character; a single quote ends the quoted part, and commas and newlines there are
            // kept as data.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(std::move(field));
            field.clear();
        } else if (c == '\n') {
            rows.back().push_back(std::move(field));
            field.clear();
            rows.emplace_back();
        } else if (c != '\r') {
            field += c;
        }
    }
    // A trailing newline leaves an empty last row, which is removed.
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

// Owns one in-memory SQLite connection, opened in the constructor and closed in the destructor, so
// each test gets a fresh empty database.
class Database {
public:
    Database() { sqlite3_open(":memory:", &m_db); }
    ~Database() { sqlite3_close(m_db); }
    // Runs the whole script, many statements at once, in one sqlite3_exec call; a failure records
    // a non-fatal test failure with SQLite's message and then frees that message.
    void execute(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << error;
            sqlite3_free(error);
        }
    }
    Rows select(const std::string& table)
    {
        Rows rows;
        sqlite3_stmt* statement = nullptr;
        // The table name is wrapped in double quotes because names such as Orders 2024 contain
        // spaces; ORDER BY rowid returns rows in insertion order.
        const std::string sql = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            rows.emplace_back();
            // Every column is read as text, so stored values are compared as strings with the CSV
            // fields.
            for (int column = 0; column < sqlite3_column_count(statement); ++column)
                rows.back().emplace_back(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
};

// The lines load into SQLite with either quoting of names, and every table reads back the
// texts a spreadsheet program displays for the cells.
class SqliteRoundTripTest : public testing::TestWithParam<std::string> {};

TEST_P(SqliteRoundTripTest, TablesReadBackTheDisplayedTexts)
{
    CliOptions options;
    // The parameter picks the quote character for table and column names; the SQL must load under
    // each.
    options.conversion.statements.delimiter = GetParam();
    const std::string data = SW_TEST_DATA;
    options.workbooks = {data + "/../../samples/Customers.xlsx", data + "/../../samples/Orders.xlsx",
                         data + "/../../samples/Several sheets.xlsx"};
    const numfmt::Renderer renderer;
    excel::file::FileOpener opener(renderer, excel::file::standardReaders());
    std::ostringstream out;
    std::ostringstream err;
    // ASSERT stops the test and prints the messages if conversion fails, since there would be
    // nothing to load.
    ASSERT_EQ(convertWorkbooks(options, opener, out, err, false), kExitOk) << err.str();

    Database db;
    db.execute(out.str());
    // Each expected table name is Table1_ followed by the sheet name, paired with the CSV exported
    // for that sheet.
    for (const auto& [table, csv] : std::vector<std::pair<std::string, std::string>>{
             {"Table1_Customers", "Customers-Customers.csv"},
             {"Table1_Orders 2024", "Orders-Orders 2024.csv"},
             {"Table1_Products", "Several sheets-Products.csv"},
             {"Table1_Starts at C3", "Several sheets-Starts at C3.csv"},
             {"Table1_Hidden notes", "Several sheets-Hidden notes.csv"}}) {
        EXPECT_EQ(db.select(table), readCsv(data + "/samples/displayed/" + csv)) << table;
    }
}

// Four delimiters: single quote, double quote, opening square bracket and backtick.
INSTANTIATE_TEST_SUITE_P(Delimiters, SqliteRoundTripTest, testing::Values("'", "\"", "[", "`"));

} // namespace
} // namespace sw::cli

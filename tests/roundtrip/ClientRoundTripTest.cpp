// Scripts loaded through the databases' own command-line clients (the sqlite3 shell, psql and the
// mariadb client), which read a script line by line and act on some of what they read: cell
// texts and header names that such a client would change or run must come back byte for byte.
#include "Engines.h"
#include "RoundTripSupport.h"
#include "XlsxPackageWriter.h"
#include "convert/sql/Names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace sw::roundtrip {
namespace {

// The client that reads a script of `engine` line by line.
std::string clientOf(Engine engine)
{
    // Only SQLite and PostgreSQL are checked for; any other engine is taken as MariaDB.
    return engine == Engine::Sqlite ? "sqlite3" : engine == Engine::Postgresql ? "psql" : "mariadb";
}

// The texts a client reading lines could act on, as cells. (No NUL: a workbook's _x0000_ is read
// as U+FFFD.)
std::vector<std::string> hostileTexts()
{
    std::vector<std::string> texts = {"a\r\nb",
                                      "lone\rcr",
                                      "cr at the end\r",
                                      "\r\n",
                                      "C:\\temp\\\nnext",
                                      "ends in \\",
                                      "$(X)",
                                      "$(",
                                      "\n:!! echo pwned\n",
                                      "\nGO\n",
                                      "\n/\n",
                                      "\n.\n",
                                      "ends;\nnext;",
                                      "R&D &x",
                                      "#host ls",
                                      "\\. \\q",
                                      "\\! echo pwned",
                                      "-- no comment",
                                      "'quoted' \"x\" `y`",
                                      "\x01\t\x1a\x7f",
                                      "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"};
    std::string long_;
    // A CR LF comes before every ninth piece, and a backslash-newline before every thirteenth
    // piece that is not also ninth. So the break sequences fall deep inside one long cell of 600
    // pieces of 12 bytes each.
    for (int k = 0; k < 600; ++k) // about 7,000 characters
        long_ += (k % 9 == 0 ? "\r\n" : k % 13 == 0 ? "\\\n" : "") + std::string("text 'n' \xc3\xa9 ");
    texts.push_back(long_);
    return texts;
}

// A named set of extra converter arguments. The name also names the test and its schema.
struct Shape {
    std::string name;
    std::vector<std::string> arguments;
};

class ClientRoundTripTest : public testing::TestWithParam<std::tuple<Engine, Shape>> {};

TEST_P(ClientRoundTripTest, TextsAndNamesComeBackThroughTheClient)
{
    const auto& [engine, shape] = GetParam();
    // Each shape gets a schema of its own, so runs of different shapes do not meet on one server.
    const std::string schema = schemaName("client_" + shape.name);
    const char* connection = std::getenv(engine == Engine::Postgresql ? kPostgresVariable : kMariadbVariable);
    // SQLite needs no server. The other engines are skipped when their connection variable is
    // unset or empty.
    if (engine != Engine::Sqlite && (!connection || !*connection))
        GTEST_SKIP() << noServer(engine);

    const WorkDir dir;
    const std::vector<std::string> texts = hostileTexts();
    const std::vector<std::string> header = {"Unit\r\nprice", "$(X) :!!", "a;\n/\n.", "R&D"};
    constexpr size_t kWidth = 4;
    WorkbookModel model;
    SheetModel sheet{"Data", {}};
    // Row 0 of the sheet is the header; it is read as the field names because of --header.
    sheet.cells.emplace_back(header.begin(), header.end());
    Table expected;
    // Field names are expected with their line breaks folded, as the converter's names have them.
    // Cell texts are expected unchanged.
    for (const std::string& name : header)
        expected.fields.push_back(sql::foldLineBreaks(name));
    // Rows of four cells cycle through the texts, wrapping to the start. 22 texts make 6 rows, and
    // the last uses texts 20, 21, 0 and 1.
    for (size_t k = 0; k < texts.size(); k += kWidth) {
        std::vector<std::string> row;
        for (size_t j = 0; j < kWidth; ++j)
            row.push_back(texts[(k + j) % texts.size()]);
        sheet.cells.emplace_back(row.begin(), row.end());
        expected.rows.push_back(row);
    }
    model.sheets.push_back(sheet);
    const std::string book = (dir.path() / "hostile.xlsx").string();
    std::mt19937_64 random(seed());
    writeXlsx(book, model, random);

    // Every shape starts from these arguments, and its own are appended after them.
    std::vector<std::string> arguments = {"--dialect", dialectOf(engine), "--header", "-s", "active"};
    arguments.insert(arguments.end(), shape.arguments.begin(), shape.arguments.end());
    const std::string sql = convert({book}, arguments);
    keepSql(dir, sql);
    const std::string script = (dir.path() / "converted.sql").string();
    const std::string log = (dir.path() / "client.log").string();

    // The database objects live until the end of the test. The PostgreSQL and MariaDB ones are
    // made before the client runs, so their schema or database exists for it.
    std::unique_ptr<SqliteDatabase> sqlite;
    std::unique_ptr<PostgresDatabase> postgres;
    std::unique_ptr<MariadbDatabase> mariadb;
    std::string command;
    switch (engine) {
    case Engine::Sqlite: {
        const std::string file = (dir.path() / "loaded.db").string();
        // -bail makes the shell stop at the first error, so a failing statement shows as a
        // non-zero status.
        command = "sqlite3 -bail " + shellQuoted(file) + " < " + shellQuoted(script);
        break;
    }
    case Engine::Postgresql:
        postgres = std::make_unique<PostgresDatabase>(connection, schema);
        command = psqlCommand(connection, schema, script);
        break;
    case Engine::Mariadb: {
        mariadb = std::make_unique<MariadbDatabase>(connection, schema);
        auto settings = mariadbSettings(connection);
        // Only the socket and the user of the connection are passed. The database named is the one
        // MariadbDatabase just made.
        command = "mariadb --no-defaults --socket=" + shellQuoted(settings["socket"]) + " -u " +
                  shellQuoted(settings["user"]) + " " + shellQuoted(schema) + " < " + shellQuoted(script);
        break;
    }
    }
    // The whole script is loaded twice where it drops and makes its tables.
    const int loads = shape.name == "batched_drop_and_create" ? 2 : 1;
    for (int load = 0; load < loads; ++load) {
        // Output and errors both go to the log. Any output at all fails the test, since a clean
        // load prints nothing.
        const int status = std::system((command + " > " + shellQuoted(log) + " 2>&1").c_str());
        std::ifstream logged(log);
        const std::string said((std::istreambuf_iterator<char>(logged)), std::istreambuf_iterator<char>());
        ASSERT_EQ(status, 0) << clientOf(engine) << " failed: " << said;
        EXPECT_EQ(said, "") << "pwned would show that a text ran as a command";
    }
    try {
        Tables got;
        if (engine == Engine::Sqlite) {
            // The SQLite file is opened only after the client has loaded it.
            sqlite = std::make_unique<SqliteDatabase>((dir.path() / "loaded.db").string());
            got = sqlite->tables();
        } else if (postgres) {
            got = postgres->tables();
        } else {
            got = mariadb->tables();
        }
        // The one sheet must come back as Table1, with the folded header and every text byte for
        // byte.
        expectSameTables({{"Table1", expected}}, got);
    } catch (const DatabaseError& error) {
        FAIL() << clientOf(engine) << ": " << error.what();
    }
}

// The second shape loads twice: three rows per INSERT, inside a transaction, with the table
// dropped and made again on each load.
const Shape kShapes[] = {
    {"one_row_per_insert", {}},
    {"batched_drop_and_create", {"--rows-per-insert", "3", "--transaction", "--create", "drop-and-create"}},
};

INSTANTIATE_TEST_SUITE_P(Clients, ClientRoundTripTest,
                         testing::Combine(testing::Values(Engine::Sqlite, Engine::Postgresql,
                                                          Engine::Mariadb),
                                          testing::ValuesIn(kShapes)),
                         [](const testing::TestParamInfo<std::tuple<Engine, Shape>>& info) {
                             return clientOf(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// PostgreSQL's COPY ... FROM stdin, whose data lines psql passes on to the server as they are.
const Shape kCopyShapes[] = {
    {"copy", {"--insert-form", "copy"}},
    {"copy_lf_committed_every_two_rows", {"--insert-form", "copy", "--eol", "lf", "--commit-every", "2"}},
};

// The COPY shapes run only with PostgreSQL, and their test names are the shape names alone.
INSTANTIATE_TEST_SUITE_P(Copy, ClientRoundTripTest,
                         testing::Combine(testing::Values(Engine::Postgresql),
                                          testing::ValuesIn(kCopyShapes)),
                         [](const testing::TestParamInfo<std::tuple<Engine, Shape>>& info) {
                             return std::get<1>(info.param).name;
                         });

} // namespace
} // namespace sw::roundtrip

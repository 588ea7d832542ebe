// Scripts in the dialects of SQLite, PostgreSQL and MariaDB, loaded into the real databases and
// read back byte for byte: random texts in the values, and table names made of what can end a
// name early (quotes, brackets, backslash, line breaks, tabs, control characters, right-to-left
// text and, where the database takes it, emoji).
#include "RoundTripSupport.h"
#include "XlsxPackageWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <tuple>

namespace sw::roundtrip {
namespace {

enum class Engine { Sqlite, Postgresql, Mariadb };

std::string dialectOf(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        return "sqlite";
    case Engine::Postgresql:
        return "postgresql";
    case Engine::Mariadb:
        return "mysql";
    }
    return "";
}

// A database of any engine, loaded and read back the same way.
class Loaded {
public:
    virtual ~Loaded() = default;
    virtual void execute(const std::string& sql) = 0;
    [[nodiscard]] virtual Tables tables(const std::optional<std::string>& nullAs = std::nullopt) = 0;
};

template <class Database> class LoadedDatabase final : public Loaded {
public:
    template <class... Arguments> explicit LoadedDatabase(Arguments&&... arguments) : m_db(arguments...) {}
    void execute(const std::string& sql) override { m_db.execute(sql); }
    Tables tables(const std::optional<std::string>& nullAs) override { return m_db.tables(nullAs); }

private:
    Database m_db;
};

// The database of `engine` in a schema of its own, or nullptr when its server is not set up.
std::unique_ptr<Loaded> open(Engine engine, const std::string& schema)
{
    const char* variable = engine == Engine::Postgresql ? kPostgresVariable : kMariadbVariable;
    const char* connection = std::getenv(variable);
    switch (engine) {
    case Engine::Sqlite:
        return std::make_unique<LoadedDatabase<SqliteDatabase>>();
    case Engine::Postgresql:
        if (!connection || !*connection)
            return nullptr;
        return std::make_unique<LoadedDatabase<PostgresDatabase>>(std::string(connection), schema);
    case Engine::Mariadb:
        if (!connection || !*connection)
            return nullptr;
        return std::make_unique<LoadedDatabase<MariadbDatabase>>(std::string(connection), schema);
    }
    return nullptr;
}

std::string schemaName(const std::string& test)
{
    return "sw_" + test + "_" + std::to_string(getpid());
}

// The --table text: everything that could end a quoted name early, and text that runs right to
// left. MySQL and MariaDB take no character past U+FFFF in a name, the others get an emoji too.
std::string tablePrefix(Engine engine)
{
    std::string prefix = "T'\"`]\\[\n\t\x01 ;\xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa";
    if (engine != Engine::Mariadb)
        prefix += "\xf0\x9f\x98\x80";
    return prefix;
}

// The name a table gets: trimmed, and in PostgreSQL cut to 63 bytes. The generated names stay
// within MariaDB's limits (64 characters, 250 bytes of file name) and never collide.
std::string tableName(Engine engine, const std::string& full)
{
    return engine == Engine::Postgresql ? trimmed(clipUtf8(trimmed(full), 63)) : trimmed(full);
}

std::string engineName(Engine engine)
{
    return engine == Engine::Mariadb ? "mariadb" : dialectOf(engine);
}

void PrintTo(Engine engine, std::ostream* out)
{
    *out << engineName(engine);
}

// How the statements are shaped, and how many times the script is loaded.
struct Shape {
    std::string name;
    std::vector<std::string> arguments;
    int loads = 1;
};

const Shape kShapes[] = {
    {"one_row_per_insert", {}, 1},
    // Loaded twice: the second load drops the tables and makes them again.
    {"multi_row_transaction_drop_and_create",
     {"--rows-per-insert", "50", "--transaction", "--column-list", "--create", "drop-and-create"},
     2},
    {"commits_and_if_not_exists",
     {"--rows-per-insert", "7", "--commit-every", "20", "--create", "if-not-exists"},
     1},
};

void PrintTo(const Shape& shape, std::ostream* out)
{
    *out << shape.name;
}

class DialectRoundTripTest : public testing::TestWithParam<std::tuple<Engine, Shape>> {};

TEST_P(DialectRoundTripTest, EveryTextAndNameComesBackIdentical)
{
    const auto& [engine, shape] = GetParam();
    std::unique_ptr<Loaded> db = open(engine, schemaName(shape.name));
    if (!db)
        GTEST_SKIP() << "no " << engineName(engine) << " server: tools/test.sh starts one for the tests";
    const uint64_t runSeed = seed();
    SCOPED_TRACE(traceText(runSeed));
    const WorkDir dir;
    const std::string prefix = tablePrefix(engine);
    const GeneratedRun run = makeRun(runSeed, dir, {prefix, engine == Engine::Mariadb});

    std::vector<std::string> arguments = {"--dialect", dialectOf(engine), "--table", prefix};
    arguments.insert(arguments.end(), shape.arguments.begin(), shape.arguments.end());
    const std::string sql = convert(run.paths, arguments);
    keepSql(dir, sql);
    try {
        for (int load = 0; load < shape.loads; ++load)
            db->execute(sql);
        expectSameTables(
            expectedTables(run, prefix, [&](const std::string& name) { return tableName(engine, name); }),
            db->tables(), RowOrder::Any);
    } catch (const DatabaseError& error) {
        FAIL() << engineName(engine) << ": " << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DialectRoundTripTest,
                         testing::Combine(testing::Values(Engine::Sqlite, Engine::Postgresql,
                                                          Engine::Mariadb),
                                          testing::ValuesIn(kShapes)),
                         [](const testing::TestParamInfo<std::tuple<Engine, Shape>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// Three workbooks with the same sheets: a run in each scope makes one table of each name, so the
// script loads whole, with the rows of every workbook.
class SameSheetsTest : public testing::TestWithParam<Engine> {};

TEST_P(SameSheetsTest, EveryScopeLoadsTheRowsOfAllThreeWorkbooks)
{
    const Engine engine = GetParam();
    const WorkDir dir;
    std::vector<std::string> paths;
    for (const char* book : {"north", "south", "west"}) {
        WorkbookModel model;
        model.sheets.push_back({"Sales", {{"id", "amount"}, {std::string(book) + "-1", "10"}}});
        model.sheets.push_back({"Notes", {{"note", std::string("from ") + book}}});
        paths.push_back((dir.path() / (std::string(book) + ".xlsx")).string());
        std::mt19937_64 random(1);
        writeXlsx(paths.back(), model, random);
    }
    const auto rowsOf = [](std::initializer_list<std::string> cells, size_t width) {
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> row;
        for (const std::string& cell : cells) {
            row.push_back(cell);
            if (row.size() == width)
                rows.push_back(std::exchange(row, {}));
        }
        return rows;
    };
    const Table sales{{"fld1", "fld2"},
                      rowsOf({"id", "amount", "north-1", "10", "id", "amount", "south-1", "10", "id",
                              "amount", "west-1", "10"},
                             2)};
    const Table notes{{"fld1", "fld2"},
                      rowsOf({"note", "from north", "note", "from south", "note", "from west"}, 2)};
    const Table block{{"fld1"}, rowsOf({"north-1", "south-1", "west-1"}, 1)};

    const std::vector<std::pair<std::vector<std::string>, Tables>> scopes = {
        {{"--scope", "entire"}, {{"Table1_Sales", sales}, {"Table1_Notes", notes}}},
        {{"--scope", "active"}, {{"Table1", sales}}},
        {{"--scope", "block", "--block", "'Sales'!A2"}, {{"Table1", block}}},
    };
    for (const auto& [scope, expected] : scopes) {
        SCOPED_TRACE(scope[1]);
        std::unique_ptr<Loaded> db = open(engine, schemaName("same_sheets_" + scope[1]));
        if (!db)
            GTEST_SKIP() << "no " << engineName(engine) << " server: tools/test.sh starts one for the tests";
        std::vector<std::string> arguments = {"--dialect", dialectOf(engine), "--rows-per-insert", "2"};
        arguments.insert(arguments.end(), scope.begin(), scope.end());
        const std::string sql = convert(paths, arguments);
        keepSql(dir, sql, scope[1] + ".sql");
        try {
            db->execute(sql);
            expectSameTables(expected, db->tables(), RowOrder::Any);
        } catch (const DatabaseError& error) {
            ADD_FAILURE() << engineName(engine) << ": " << error.what();
        }
    }
}

// A sheet laid out by hand: an empty row and column before the header, a header with blanks, an
// empty name, names alike but for case and a name full of quotes, an empty row and placeholders
// in the data. Its table loads with the header's names and NULLs where asked.
class TableOptionsRoundTripTest : public testing::TestWithParam<Engine> {};

TEST_P(TableOptionsRoundTripTest, HeaderNamesAndNullsComeBack)
{
    const Engine engine = GetParam();
    std::unique_ptr<Loaded> db = open(engine, schemaName("table_options"));
    if (!db)
        GTEST_SKIP() << "no " << engineName(engine) << " server: tools/test.sh starts one for the tests";
    const WorkDir dir;
    const std::string path = (dir.path() / "report.xlsx").string();
    const std::string quoted = "it's \"q\" `b` [x] \\ \xd7\xa2\xd7\x91";
    WorkbookModel model;
    model.sheets.push_back({"Report",
                            {{std::nullopt},
                             {std::nullopt, " Name ", "name", "", quoted},
                             {std::nullopt, "Ann", "", "N/A", "x\ty"},
                             {std::nullopt, "", "", "", ""},
                             {std::nullopt, "Bob", "b", "c", "line\nbreak"}}});
    std::mt19937_64 random(1);
    writeXlsx(path, model, random);

    const std::string sql =
        convert({path}, {"--dialect", dialectOf(engine), "--scope", "active", "--header", "--trim",
                         "--skip-empty-rows", "--empty", "null", "--null", "N/A"});
    keepSql(dir, sql);
    const std::string null = "<NULL>";
    try {
        db->execute(sql);
        Tables expected;
        expected["Table1"] = {{"Name", "name_2", "fld3", quoted},
                              {{"Ann", null, null, "x\ty"}, {"Bob", "b", "c", "line\nbreak"}}};
        expectSameTables(expected, db->tables(null), RowOrder::Any);
    } catch (const DatabaseError& error) {
        FAIL() << engineName(engine) << ": " << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TableOptionsRoundTripTest,
                         testing::Values(Engine::Sqlite, Engine::Postgresql, Engine::Mariadb),
                         [](const testing::TestParamInfo<Engine>& info) { return engineName(info.param); });

INSTANTIATE_TEST_SUITE_P(Engines, SameSheetsTest,
                         testing::Values(Engine::Sqlite, Engine::Postgresql, Engine::Mariadb),
                         [](const testing::TestParamInfo<Engine>& info) { return engineName(info.param); });

} // namespace
} // namespace sw::roundtrip

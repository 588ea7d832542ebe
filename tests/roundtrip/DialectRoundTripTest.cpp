// Scripts in the dialects of SQLite, PostgreSQL and MariaDB, loaded into the real databases and
// read back byte for byte: random texts in the values, and table names made of what can end a
// name early (quotes, brackets, backslash, line breaks, tabs, control characters, right-to-left
// text and, where the database takes it, emoji).
#include "Engines.h"
#include "RoundTripSupport.h"
#include "XlsxPackageWriter.h"
#include "convert/sql/Names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <tuple>
#include <type_traits>

namespace sw::roundtrip {
namespace {

// A database of any engine, loaded and read back the same way.
class Loaded {
public:
    virtual ~Loaded() = default;
    virtual void execute(const std::string& sql) = 0;
    [[nodiscard]] virtual Tables tables(const std::optional<std::string>& nullAs = std::nullopt) = 0;
    // The tables with numbers, dates and times read as the database writes them as text.
    [[nodiscard]] virtual Tables typedTables(const std::string& nullAs) = 0;
};

template <class Database> class LoadedDatabase final : public Loaded {
public:
    template <class... Arguments> explicit LoadedDatabase(Arguments&&... arguments) : m_db(arguments...) {}
    void execute(const std::string& sql) override { m_db.execute(sql); }
    Tables tables(const std::optional<std::string>& nullAs) override { return m_db.tables(nullAs); }
    Tables typedTables(const std::string& nullAs) override
    {
        if constexpr (std::is_same_v<Database, SqliteDatabase>)
            return m_db.tables(nullAs, true);
        else
            return m_db.tables(nullAs);
    }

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
    const std::string name = trimmed(sql::foldLineBreaks(trimmed(full)));
    return engine == Engine::Postgresql ? trimmed(clipUtf8(name, 63)) : name;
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
        GTEST_SKIP() << noServer(engine);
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
            GTEST_SKIP() << noServer(engine);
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
        GTEST_SKIP() << noServer(engine);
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

// A cell of the typed workbook: its XML, and how its value reads back from the database.
struct TypedCell {
    std::string xml;      // the <c> element without its reference
    std::string expected; // as read back; kNull for NULL
};

constexpr const char* kNull = "<NULL>";

TypedCell number(const std::string& value, int style, std::string expected)
{
    return {" s=\"" + std::to_string(style) + "\"><v>" + value + "</v></c>", std::move(expected)};
}
TypedCell text(const std::string& value)
{
    return {" t=\"inlineStr\"><is><t>" + value + "</t></is></c>", value};
}
TypedCell boolean(bool value)
{
    return {" t=\"b\"><v>" + std::string(value ? "1" : "0") + "</v></c>", value ? "1" : "0"};
}
TypedCell error(const std::string& code)
{
    return {" t=\"e\"><v>" + code + "</v></c>", code};
}
TypedCell none()
{
    return {"", kNull};
}

// Number formats of the typed workbook, by style index: 0 General, 1 m/d/yyyy, 2 a date-time to
// the millisecond, 3 h:mm:ss, 4 five digits with leading zeros, 5 text (@), 6 #,##0.00.
const std::string kTypedStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts count=\"4\">"
    "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd hh:mm:ss.000\"/><numFmt numFmtId=\"165\" "
    "formatCode=\"h:mm:ss\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"00000\"/><numFmt numFmtId=\"167\" "
    "formatCode=\"#,##0.00\"/></numFmts>"
    "<cellXfs count=\"7\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"164\" applyNumberFormat=\"1\"/><xf numFmtId=\"165\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"166\" applyNumberFormat=\"1\"/><xf numFmtId=\"49\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"167\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";

// A worksheet part holding `rows` (<row> elements).
std::string worksheetXml(const std::string& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

// How a column's values are compared: as texts, as doubles, as times whose fraction of a
// second may come back with trailing zeros, as booleans that may come back as t and f.
enum class Compare { Text, Double, Clock, Boolean };

std::string normalized(std::string value, Compare how)
{
    if (value == kNull)
        return value;
    if (how == Compare::Double) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17g", std::strtod(value.c_str(), nullptr));
        return buffer;
    }
    if (how == Compare::Clock && value.find('.') != std::string::npos) {
        while (value.back() == '0')
            value.pop_back();
        if (value.back() == '.')
            value.pop_back();
    }
    if (how == Compare::Boolean && (value == "t" || value == "f"))
        return value == "t" ? "1" : "0";
    return value;
}

struct TypedColumn {
    std::string header;
    Compare how;
    std::vector<TypedCell> cells;
};

// Each column is one rule of the type inference; every value must come back as the cell holds it.
std::vector<TypedColumn> typedColumns()
{
    return {
        {"id", Compare::Text, {number("1", 0, "1"), number("2", 0, "2"), number("-3", 0, "-3")}},
        {"big",
         Compare::Text,
         {number("3000000000", 0, "3000000000"), number("9007199254740992", 0, "9007199254740992"),
          number("-5", 0, "-5")}},
        {"price",
         Compare::Double,
         {number("1080.19", 6, "1080.19"), number("0.1", 6, "0.1"),
          number("12345678.125", 6, "12345678.125")}},
        {"day",
         Compare::Text,
         {number("45322", 1, "2024-01-31"), number("61", 1, "1900-03-01"), number("1", 1, "1900-01-01")}},
        {"moment",
         Compare::Clock,
         {number("45322.5", 2, "2024-01-31 12:00:00"),
          number("45322.250002893519", 2, "2024-01-31 06:00:00.25"),
          number("45322", 2, "2024-01-31 00:00:00")}},
        {"clock",
         Compare::Clock,
         {number("0.375", 3, "09:00:00"), number("0.999988425925926", 3, "23:59:59"),
          number("0", 3, "00:00:00")}},
        {"zip",
         Compare::Text,
         {number("2134", 4, "02134"), number("90210", 4, "90210"), number("501", 4, "00501")}},
        {"flag", Compare::Boolean, {boolean(true), boolean(false), boolean(true)}},
        {"mixed", Compare::Text, {number("1", 0, "1"), text("a"), number("2", 0, "2")}},
        {"as text", Compare::Text, {number("123", 5, "123"), number("7", 5, "7"), number("0.5", 5, "0.5")}},
        {"leap day",
         Compare::Text,
         {number("45322", 1, "1/31/2024"), number("60", 1, "2/29/1900"), number("1", 1, "1/1/1900")}},
        {"sparse", Compare::Text, {number("5", 0, "5"), none(), {text("N/A").xml, kNull}}},
        {"huge",
         Compare::Double,
         {number("1E+300", 0, "1e300"), number("1.5", 0, "1.5"), number("-2.5E-300", 0, "-2.5e-300")}},
        {"error", Compare::Text, {error("#N/A"), number("1", 0, "1"), text("x")}},
    };
}

class TypedRoundTripTest : public testing::TestWithParam<Engine> {};

// A workbook of one sheet "Typed": the columns' headers in row 1, their cells below.
void writeTypedWorkbook(const std::string& path, const std::vector<TypedColumn>& columns)
{
    std::string rows;
    for (size_t r = 0; r <= columns.front().cells.size(); ++r) {
        rows += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (size_t c = 0; c < columns.size(); ++c) {
            const std::string cell = r == 0 ? text(columns[c].header).xml : columns[c].cells[r - 1].xml;
            if (!cell.empty())
                rows += "<c r=\"" + columnLetters(c + 1) + std::to_string(r + 1) + "\"" + cell;
        }
        rows += "</row>";
    }
    writeXlsx(path, {{"Typed", worksheetXml(rows)}}, {kTypedStyles, false});
}

TEST_P(TypedRoundTripTest, EveryValueComesBackAsTheCellHoldsIt)
{
    const Engine engine = GetParam();
    std::unique_ptr<Loaded> db = open(engine, schemaName("typed"));
    if (!db)
        GTEST_SKIP() << noServer(engine);
    const std::vector<TypedColumn> columns = typedColumns();
    const WorkDir dir;
    const std::string path = (dir.path() / "typed.xlsx").string();
    writeTypedWorkbook(path, columns);

    const std::string sql = convert({path}, {"--dialect", dialectOf(engine), "--scope", "active", "--header",
                                             "--types", "infer", "--null", "N/A", "--rows-per-insert", "2"});
    keepSql(dir, sql);
    try {
        db->execute(sql);
        const Tables tables = db->typedTables(kNull);
        ASSERT_EQ(tables.size(), 1U);
        const Table& table = tables.begin()->second;
        ASSERT_EQ(table.fields.size(), columns.size());
        ASSERT_EQ(table.rows.size(), columns.front().cells.size());
        // The rows in their order of id, which comes back exact.
        std::vector<std::vector<std::string>> rows = table.rows;
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return std::stol(a[0]) < std::stol(b[0]); });
        const std::vector<size_t> order = {2, 0, 1}; // ids -3, 1, 2
        for (size_t c = 0; c < columns.size(); ++c) {
            EXPECT_EQ(table.fields[c], columns[c].header);
            for (size_t r = 0; r < order.size(); ++r) {
                const std::string& expected = columns[c].cells[order[r]].expected;
                EXPECT_EQ(normalized(rows[r][c], columns[c].how), normalized(expected, columns[c].how))
                    << "column " << columns[c].header << ", id " << rows[r][0];
            }
        }
    } catch (const DatabaseError& error) {
        FAIL() << engineName(engine) << ": " << error.what();
    }
}

// PostgreSQL's COPY data lines, loaded by psql, give the same typed table as INSERT lines.
TEST(CopyRoundTripTest, TypedValuesComeBackAsFromInsertLines)
{
    const char* connection = std::getenv(kPostgresVariable);
    if (!connection || !*connection)
        GTEST_SKIP() << noServer(Engine::Postgresql);
    const std::vector<TypedColumn> columns = typedColumns();
    const WorkDir dir;
    const std::string path = (dir.path() / "typed.xlsx").string();
    writeTypedWorkbook(path, columns);
    const std::vector<std::string> options = {"--dialect", "postgresql", "--scope", "active", "--header",
                                              "--types",   "infer",      "--null",  "N/A"};

    PostgresDatabase inserted(connection, schemaName("copy_insert"));
    PostgresDatabase copied(connection, schemaName("copy_copy"));
    std::vector<std::string> copy = options;
    copy.insert(copy.end(), {"--insert-form", "copy"});
    const std::string script = (dir.path() / "copy.sql").string();
    std::ofstream(script, std::ios::binary) << convert({path}, copy);
    const std::string log = (dir.path() / "psql.log").string();
    const int status = std::system(
        (psqlCommand(connection, schemaName("copy_copy"), script) + " > " + shellQuoted(log) + " 2>&1")
            .c_str());
    std::ifstream logged(log);
    ASSERT_EQ(status, 0) << std::string(std::istreambuf_iterator<char>(logged), {});
    try {
        inserted.execute(convert({path}, options));
        expectSameTables(inserted.tables(kNull), copied.tables(kNull));
        ASSERT_EQ(copied.tables(kNull).begin()->second.rows.size(), columns.front().cells.size());
    } catch (const DatabaseError& error) {
        FAIL() << error.what();
    }
}

// A table made from whole prices shown with cents, then loaded again with a later month's
// workbook of the same shape (--create if-not-exists): its cents and a larger price fit, and
// times kept to the millisecond come back as stored, also where the format shows whole seconds.
TEST_P(TypedRoundTripTest, ALaterRunOfTheSameShapeFitsTheTableTheFirstMade)
{
    const Engine engine = GetParam();
    std::unique_ptr<Loaded> db = open(engine, schemaName("second_run"));
    if (!db)
        GTEST_SKIP() << noServer(engine);
    const WorkDir dir;
    const auto month = [&](const std::string& name,
                           const std::vector<std::pair<std::string, std::string>>& rows) {
        std::string xml = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>price</t></is></c>"
                          "<c r=\"B1\" t=\"inlineStr\"><is><t>at</t></is></c></row>";
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::string n = std::to_string(r + 2);
            xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\" s=\"6\"><v>" + rows[r].first +
                   "</v></c><c r=\"B" + n + "\" s=\"3\"><v>" + rows[r].second + "</v></c></row>";
        }
        const std::string path = (dir.path() / (name + ".xlsx")).string();
        writeXlsx(path, {{"Prices", worksheetXml(xml)}}, {kTypedStyles, false});
        return path;
    };
    // 12:00:00.5 and 23:59:59.6, shown h:mm:ss.
    const std::string noon = "0.50000578703703704";
    const std::string lastSecond = "0.99999537037037037";
    const std::string may = month("may", {{"5", noon}, {"12", "0.25"}});
    const std::string june = month("june", {{"5.99", lastSecond}, {"1234567.89", "0.75"}});
    try {
        for (const std::string& path : {may, june}) {
            const std::string sql =
                convert({path}, {"--dialect", dialectOf(engine), "--scope", "active", "--header", "--types",
                                 "infer", "--create", "if-not-exists"});
            keepSql(dir, sql, std::filesystem::path(path).stem().string() + ".sql");
            db->execute(sql);
        }
        const Tables tables = db->typedTables(kNull);
        ASSERT_EQ(tables.size(), 1U);
        std::vector<std::vector<std::string>> rows = tables.begin()->second.rows;
        for (auto& row : rows) {
            row[0] = normalized(row[0], Compare::Double);
            row[1] = normalized(row[1], Compare::Clock);
        }
        std::sort(rows.begin(), rows.end());
        const auto d = [](const char* text) { return normalized(text, Compare::Double); };
        EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{d("12"), "06:00:00"},
                                                               {d("1234567.89"), "18:00:00"},
                                                               {d("5"), "12:00:00.5"},
                                                               {d("5.99"), "23:59:59.6"}}));
    } catch (const DatabaseError& error) {
        FAIL() << engineName(engine) << ": " << error.what();
    }
}

// A .csv file's columns typed from their texts, loaded and read back as they were spelled; the
// columns whose texts are ambiguous or would lose something stay text.
TEST_P(TypedRoundTripTest, TextFilesAreTypedFromTheirTexts)
{
    const Engine engine = GetParam();
    std::unique_ptr<Loaded> db = open(engine, schemaName("typed_csv"));
    if (!db)
        GTEST_SKIP() << noServer(engine);
    const WorkDir dir;
    const std::string path = (dir.path() / "export.csv").string();
    std::ofstream(path, std::ios::binary)
        << "id,price,paid,day,at,clock,zip,amount,note\r\n"
           "1,12,true,2024-01-31,2024-01-31 13:05,13:05,02134,\"1,200\",  \r\n"
           "2,3.10,FALSE,2024/02/29,2024-02-29T08:00:00.25,23:59:59.6,90210,5,x\r\n"
           "3,,,,,,,,\r\n";
    const std::string sql =
        convert({path}, {"--dialect", dialectOf(engine), "--header", "--types", "infer", "--blank", "null"});
    keepSql(dir, sql);
    // Typed but for zip (leading zeros), amount (a thousands separator) and note.
    const std::string create = sql.substr(sql.find("CREATE TABLE"), sql.find('\n', sql.find("CREATE TABLE")));
    const std::string textType = engine == Engine::Mariadb ? "mediumtext" : "text";
    size_t texts = 0;
    for (size_t at = create.find(" " + textType); at != std::string::npos;
         at = create.find(" " + textType, at + 1))
        ++texts;
    EXPECT_EQ(texts, 3U) << create;
    EXPECT_NE(create.find("BOOLEAN"), std::string::npos) << create;
    try {
        db->execute(sql);
        const Tables tables = db->typedTables(kNull);
        ASSERT_EQ(tables.size(), 1U);
        std::vector<std::vector<std::string>> rows = tables.begin()->second.rows;
        std::sort(rows.begin(), rows.end());
        ASSERT_EQ(rows.size(), 3U);
        const std::vector<Compare> how = {Compare::Text, Compare::Double, Compare::Boolean,
                                          Compare::Text, Compare::Clock,  Compare::Clock,
                                          Compare::Text, Compare::Text,   Compare::Text};
        const std::vector<std::vector<std::string>> expected = {
            {"1", "12", "1", "2024-01-31", "2024-01-31 13:05:00", "13:05:00", "02134", "1,200", kNull},
            {"2", "3.10", "0", "2024-02-29", "2024-02-29 08:00:00.25", "23:59:59.6", "90210", "5", "x"},
            {"3", kNull, kNull, kNull, kNull, kNull, "", "", ""}};
        for (size_t r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(rows[r].size(), how.size());
            for (size_t c = 0; c < how.size(); ++c) {
                // SQLite and MariaDB write a timestamp with a T or a space; compare the clock.
                std::string got = rows[r][c];
                if (c == 4 && got.size() > 10)
                    got[10] = ' ';
                EXPECT_EQ(normalized(got, how[c]), normalized(expected[r][c], how[c]))
                    << "row " << r << ", column " << c;
            }
        }
    } catch (const DatabaseError& error) {
        FAIL() << engineName(engine) << ": " << error.what();
    }
}

// A keyed table in a named schema, loaded by a first workbook and then by a second one that
// repeats a key: each conflict choice keeps or updates the row there, or refuses the load.
TEST_P(TypedRoundTripTest, KeysConflictsAndSchemasInEachDatabase)
{
    const Engine engine = GetParam();
    const WorkDir dir;
    const auto book = [&](const std::string& name,
                          const std::vector<std::vector<std::optional<std::string>>>& rows) {
        WorkbookModel model;
        model.sheets.push_back({"People", rows});
        const std::string path = (dir.path() / (name + ".xlsx")).string();
        std::mt19937_64 random(1);
        writeXlsx(path, model, random);
        return path;
    };
    const std::string first = book("first", {{"id", "name"}, {"1", "a"}, {"2", "b"}});
    const std::string second = book("second", {{"id", "name"}, {"2", "B"}, {"3", "c"}});
    for (const char* conflict : {"update", "ignore", "error"}) {
        SCOPED_TRACE(conflict);
        const std::string schema = schemaName(std::string("keys_") + conflict);
        std::unique_ptr<Loaded> db = open(engine, schema);
        if (!db)
            GTEST_SKIP() << noServer(engine);
        const std::vector<std::string> arguments = {"--dialect",
                                                    dialectOf(engine),
                                                    "--scope",
                                                    "active",
                                                    "--header",
                                                    "--create",
                                                    "if-not-exists",
                                                    "--schema",
                                                    engine == Engine::Sqlite ? "main" : schema,
                                                    "--primary-key",
                                                    "A",
                                                    "--not-null",
                                                    "name",
                                                    "--on-conflict",
                                                    conflict};
        try {
            db->execute(convert({first}, arguments));
            const std::string again = convert({second}, arguments);
            keepSql(dir, again, std::string(conflict) + ".sql");
            if (std::string(conflict) == "error") {
                EXPECT_THROW(db->execute(again), DatabaseError);
                continue;
            }
            db->execute(again);
            Tables expected;
            expected["Table1"] = {
                {"id", "name"},
                {{"1", "a"}, {"2", std::string(conflict) == "update" ? "B" : "b"}, {"3", "c"}}};
            expectSameTables(expected, db->tables(), RowOrder::Any);
        } catch (const DatabaseError& error) {
            FAIL() << engineName(engine) << ": " << error.what();
        }
    }
}

// The 1904 date system: serial 0 is the first of January 1904.
TEST(TypedRoundTripTest1904, DaysCountFrom1904)
{
    const WorkDir dir;
    const std::string path = (dir.path() / "mac.xlsx").string();
    const std::string xml = worksheetXml("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c></row>"
                                         "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>43860</v></c></row>");
    writeXlsx(path, {{"Mac", xml}}, {kTypedStyles, true});
    const std::string sql = convert({path}, {"--dialect", "sqlite", "--scope", "active", "--types", "infer"});
    SqliteDatabase db;
    try {
        db.execute(sql);
        Tables expected;
        expected["Table1"] = {{"fld1"}, {{"1904-01-01"}, {"2024-01-31"}}};
        expectSameTables(expected, db.tables(kNull, true));
    } catch (const DatabaseError& error) {
        FAIL() << "SQLite: " << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TypedRoundTripTest,
                         testing::Values(Engine::Sqlite, Engine::Postgresql, Engine::Mariadb),
                         [](const testing::TestParamInfo<Engine>& info) { return engineName(info.param); });

INSTANTIATE_TEST_SUITE_P(Engines, SameSheetsTest,
                         testing::Values(Engine::Sqlite, Engine::Postgresql, Engine::Mariadb),
                         [](const testing::TestParamInfo<Engine>& info) { return engineName(info.param); });

} // namespace
} // namespace sw::roundtrip

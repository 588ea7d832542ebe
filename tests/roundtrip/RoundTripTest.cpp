// The round trip through real databases: random texts written into .xlsx workbooks, converted
// by the command-line converter, executed in SQLite and PostgreSQL, and read back unchanged.
#include "RoundTripSupport.h"
#include "XlsxPackageWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

namespace sw::roundtrip {
namespace {

// Every sheet with a CREATE TABLE line first, names in the custom dialect's delimiters.
std::vector<std::string> customDialect(const std::string& delimiter)
{
    return {"--scope", "entire", "--mode", "create", "--delimiter", delimiter};
}

std::string asWritten(const std::string& name)
{
    return name;
}

struct DelimiterCase {
    std::string name;
    std::string delimiter;
};

void PrintTo(const DelimiterCase& c, std::ostream* out)
{
    *out << c.delimiter;
}

class SqliteRoundTripTest : public testing::TestWithParam<DelimiterCase> {};

TEST_P(SqliteRoundTripTest, EveryTextComesBackIdentical)
{
    const uint64_t runSeed = seed();
    SCOPED_TRACE(traceText(runSeed));
    const WorkDir dir;
    const GeneratedRun run = makeRun(runSeed, dir);
    std::cout << "Round trip of " << run.textCount << " texts, " << traceText(runSeed) << "\n";

    const std::string sql = convert(run.paths, customDialect(GetParam().delimiter));
    keepSql(dir, sql);
    SqliteDatabase db;
    try {
        db.execute(sql);
        expectSameTables(expectedTables(run, "Table1", asWritten), db.tables());
    } catch (const DatabaseError& error) {
        FAIL() << "SQLite: " << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Delimiters, SqliteRoundTripTest,
                         testing::Values(DelimiterCase{"apostrophe", "'"},
                                         DelimiterCase{"double_quote", "\""}, DelimiterCase{"bracket", "["},
                                         DelimiterCase{"backquote", "`"}),
                         [](const testing::TestParamInfo<DelimiterCase>& info) { return info.param.name; });

// PostgreSQL takes only the double quote around names, and keeps the first 63 bytes of a name
// (NAMEDATALEN - 1), cut at a character boundary. Its tables keep no order: a row that does not
// fit the last page goes to a new one, and later smaller rows may fill an earlier page, so the
// rows are compared as a multiset (each row whole).
TEST(PostgresRoundTripTest, EveryTextComesBackIdentical)
{
    const char* connection = std::getenv(kPostgresVariable);
    if (!connection || !*connection)
        GTEST_SKIP() << kPostgresVariable << " is not set: start a server with "
                     << "tools/postgres-test-cluster.sh start and set it to the connection string it prints";
    const uint64_t runSeed = seed();
    SCOPED_TRACE(traceText(runSeed));
    const WorkDir dir;
    const GeneratedRun run = makeRun(runSeed, dir);
    std::cout << "Round trip of " << run.textCount << " texts, " << traceText(runSeed) << "\n";

    const std::string sql = convert(run.paths, customDialect("\""));
    keepSql(dir, sql);
    try {
        PostgresDatabase db(connection, "sw_roundtrip_" + std::to_string(getpid()));
        db.execute(sql);
        expectSameTables(
            expectedTables(run, "Table1", [](const std::string& name) { return clipUtf8(name, 63); }),
            db.tables(), RowOrder::Any);
        std::set<std::string> truncated; // one notice per statement naming the table
        for (const std::string& notice : db.notices()) {
            if (notice.find("will be truncated") != std::string::npos)
                truncated.insert(notice);
        }
        const Tables unclipped = expectedTables(run, "Table1", asWritten);
        const auto longNames = std::count_if(unclipped.begin(), unclipped.end(),
                                             [](const auto& table) { return table.first.size() > 63; });
        std::cout << "PostgreSQL cut " << truncated.size() << " table names to 63 bytes, of " << longNames
                  << " longer names\n";
    } catch (const DatabaseError& error) {
        FAIL() << "PostgreSQL: " << error.what();
    }
}

// A carriage return in a cell text survives the XML of a sheet only as an escape: XML 1.0
// (2.11) turns a literal CR LF or CR into LF before our reader sees it, as it does for Excel.
TEST(XlsxLineEndsTest, CarriageReturnComesBackOnlyFromAnEscape)
{
    const WorkDir dir;
    const std::string path = (dir.path() / "line ends.xlsx").string();
    const std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row "
        "r=\"1\">"
        "<c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">a\r\nb</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">a\rb</t></is></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">a_x000D_b</t></is></c>"
        "<c r=\"D1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">a&#13;b</t></is></c>"
        "<c r=\"E1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">a_x000D_\nb</t></is></c>"
        "<c r=\"F1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">a&#13;&#10;b</t></is></c>"
        "<c r=\"G1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">\r\n</t></is></c>"
        "<c r=\"H1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">_x005F_x000D_</t></is></c>"
        "</row></sheetData></worksheet>";
    writeXlsx(path, {{"Line ends", sheet}});

    const std::string sql = convert({path}, customDialect("\""));
    SqliteDatabase db;
    try {
        db.execute(sql);
        Tables expected;
        expected["Table1_Line ends"] = {
            {"fld1", "fld2", "fld3", "fld4", "fld5", "fld6", "fld7", "fld8"},
            {{"a\nb", "a\nb", "a\rb", "a\rb", "a\r\nb", "a\r\nb", "\n", "_x000D_"}}};
        expectSameTables(expected, db.tables());
    } catch (const DatabaseError& error) {
        FAIL() << "SQLite: " << error.what();
    }
}

} // namespace
} // namespace sw::roundtrip

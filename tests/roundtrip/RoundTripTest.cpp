// The round trip through real databases: random texts written into .xlsx workbooks, converted
// by the command-line converter, executed in SQLite and PostgreSQL, and read back unchanged.
#include "Databases.h"
#include "TextGenerator.h"
#include "XlsxPackageWriter.h"

#include "cli/CliConverter.h"
#include "convert/excel/file/FileOpener.h"
#include "convert/excel/numfmt/Renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace sw::roundtrip {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kDefaultSeed = 20240611;
constexpr const char* kSeedVariable = "SW_ROUNDTRIP_SEED";
constexpr const char* kPostgresVariable = "SW_TEST_POSTGRES";

uint64_t seed()
{
    const char* text = std::getenv(kSeedVariable);
    return text && *text ? std::strtoull(text, nullptr, 10) : kDefaultSeed;
}

// A fresh directory for the workbooks of one test, removed at the end unless the test failed,
// so a failing run leaves its workbooks and SQL behind to look at.
class WorkDir {
public:
    WorkDir()
    {
        std::string pattern = (fs::temp_directory_path() / "sw_roundtrip_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a directory from " + pattern);
        m_path = pattern;
    }
    ~WorkDir()
    {
        if (testing::Test::HasFailure()) {
            std::cout << "The workbooks and SQL of this run are kept in " << m_path << "\n";
            return;
        }
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    [[nodiscard]] const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The generated workbooks of one run, written to files.
struct GeneratedRun {
    std::vector<WorkbookModel> books;
    std::vector<std::string> paths;
    size_t textCount = 0;
};

GeneratedRun makeRun(uint64_t runSeed, const WorkDir& dir)
{
    TextGenerator generator(runSeed);
    GeneratedRun run;
    run.books = generator.workbooks(8, 120, 8);
    for (size_t i = 0; i < run.books.size(); ++i) {
        const fs::path path = dir.path() / ("book" + std::to_string(i + 1) + ".xlsx");
        writeXlsx(path, run.books[i], generator.random());
        run.paths.push_back(path.string());
        for (const SheetModel& sheet : run.books[i].sheets) {
            for (const auto& row : sheet.cells)
                run.textCount += row.size();
        }
    }
    return run;
}

// What the databases must hold: a table "Table1_<sheet name>" for each sheet whose cells reach
// beyond A1 (the walker leaves a sheet out when its used range ends at A1), spanning A1 to the
// last row and column that hold a cell, fields fld1..fldN, a left-out cell read as "".
// `nameBytes` clips table names the way the database does.
Tables expectedTables(const GeneratedRun& run, size_t nameBytes)
{
    Tables tables;
    for (const WorkbookModel& book : run.books) {
        for (const SheetModel& sheet : book.sheets) {
            size_t rows = 0;
            size_t columns = 0;
            for (size_t r = 0; r < sheet.cells.size(); ++r) {
                for (size_t c = 0; c < sheet.cells[r].size(); ++c) {
                    if (sheet.cells[r][c]) {
                        rows = std::max(rows, r + 1);
                        columns = std::max(columns, c + 1);
                    }
                }
            }
            if (rows <= 1 && columns <= 1)
                continue;
            Table& table = tables[clipUtf8("Table1_" + sheet.name, nameBytes)];
            for (size_t c = 0; c < columns; ++c)
                table.fields.push_back("fld" + std::to_string(c + 1));
            for (size_t r = 0; r < rows; ++r) {
                auto& row = table.rows.emplace_back();
                for (size_t c = 0; c < columns; ++c)
                    row.push_back(c < sheet.cells[r].size() ? sheet.cells[r][c].value_or("") : "");
            }
        }
    }
    return tables;
}

// A text shown with its control characters made visible; a long text only around `at`.
std::string visible(const std::string& text, size_t at = 0)
{
    const size_t start = at > 60 ? at - 60 : 0;
    std::string shown = start > 0 ? "..." : "";
    for (size_t i = start; i < text.size() && i < start + 160; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\t')
            shown += "\\t";
        else if (c == '\\')
            shown += "\\\\";
        else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        } else
            shown += static_cast<char>(c);
    }
    if (start + 160 < text.size())
        shown += "...";
    return "\"" + shown + "\" (" + std::to_string(text.size()) + " bytes)";
}

enum class RowOrder { Insertion, Any };

// Compares every table; reports at most a few differing texts in full. With RowOrder::Any the
// rows of each table are compared sorted, and cells are named by their place in that order.
void expectSameTables(Tables expected, Tables got, RowOrder order = RowOrder::Insertion)
{
    if (order == RowOrder::Any) {
        for (auto* tables : {&expected, &got}) {
            for (auto& [name, table] : *tables)
                std::sort(table.rows.begin(), table.rows.end());
        }
    }
    const std::string rowWord = order == RowOrder::Any ? " (in sorted order)" : "";
    for (const auto& [name, table] : got) {
        if (!expected.count(name))
            ADD_FAILURE() << "unexpected table " << visible(name);
    }
    int reported = 0;
    for (const auto& [name, want] : expected) {
        const auto found = got.find(name);
        if (found == got.end()) {
            ADD_FAILURE() << "missing table " << visible(name);
            continue;
        }
        const Table& have = found->second;
        EXPECT_EQ(have.fields, want.fields) << "table " << visible(name);
        if (have.rows.size() != want.rows.size()) {
            ADD_FAILURE() << "table " << visible(name) << " has " << have.rows.size() << " rows, not "
                          << want.rows.size();
            continue;
        }
        for (size_t r = 0; r < want.rows.size(); ++r) {
            if (have.rows[r].size() != want.rows[r].size())
                continue; // reported by the fields
            for (size_t c = 0; c < want.rows[r].size(); ++c) {
                const std::string& a = want.rows[r][c];
                const std::string& b = have.rows[r][c];
                if (a == b)
                    continue;
                if (++reported > 10)
                    continue;
                const size_t at = static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                                      a.begin());
                ADD_FAILURE() << "table " << visible(name) << ", cell " << columnLetters(c + 1) << r + 1 << rowWord
                              << ": texts differ from byte " << at << "\n  expected " << visible(a, at)
                              << "\n  got      " << visible(b, at);
            }
        }
    }
    if (reported > 10)
        ADD_FAILURE() << reported << " texts differ in all";
}

// The SQL the command-line converter makes of the workbooks: every sheet, CREATE TABLE first.
std::string convert(const std::vector<std::string>& paths, const std::string& delimiter)
{
    std::vector<const char*> argv = {"sheetwright-cli", "--scope", "entire", "--mode", "create", "--delimiter",
                                     delimiter.c_str()};
    for (const std::string& path : paths)
        argv.push_back(path.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const cli::ParseResult parsed = cli::parseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    if (!parsed.options) {
        ADD_FAILURE() << "the command line was refused: " << err.str();
        return {};
    }
    const numfmt::Renderer renderer;
    excel::file::FileOpener opener(renderer, excel::file::standardReaders());
    EXPECT_EQ(cli::convertWorkbooks(*parsed.options, opener, out, err, false), cli::kExitOk);
    EXPECT_EQ(err.str(), "");
    return out.str();
}

void keepSql(const WorkDir& dir, const std::string& sql)
{
    std::ofstream(dir.path() / "converted.sql", std::ios::binary) << sql;
}

std::string traceText(uint64_t runSeed)
{
    return "seed " + std::to_string(runSeed) + " (run again with " + kSeedVariable + "=" +
           std::to_string(runSeed) + ")";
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

    const std::string sql = convert(run.paths, GetParam().delimiter);
    keepSql(dir, sql);
    SqliteDatabase db;
    try {
        db.execute(sql);
        expectSameTables(expectedTables(run, std::string::npos), db.tables());
    } catch (const DatabaseError& error) {
        FAIL() << "SQLite: " << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Delimiters, SqliteRoundTripTest,
                         testing::Values(DelimiterCase{"apostrophe", "'"}, DelimiterCase{"double_quote", "\""},
                                         DelimiterCase{"bracket", "["}, DelimiterCase{"backquote", "`"}),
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

    const std::string sql = convert(run.paths, "\"");
    keepSql(dir, sql);
    try {
        PostgresDatabase db(connection, "sw_roundtrip_" + std::to_string(getpid()));
        db.execute(sql);
        expectSameTables(expectedTables(run, 63), db.tables(), RowOrder::Any);
        std::set<std::string> truncated; // one notice per statement naming the table
        for (const std::string& notice : db.notices()) {
            if (notice.find("will be truncated") != std::string::npos)
                truncated.insert(notice);
        }
        const Tables unclipped = expectedTables(run, std::string::npos);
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
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">"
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

    const std::string sql = convert({path}, "\"");
    SqliteDatabase db;
    try {
        db.execute(sql);
        Tables expected;
        expected["Table1_Line ends"] = {{"fld1", "fld2", "fld3", "fld4", "fld5", "fld6", "fld7", "fld8"},
                                        {{"a\nb", "a\nb", "a\rb", "a\rb", "a\r\nb", "a\r\nb", "\n", "_x000D_"}}};
        expectSameTables(expected, db.tables());
    } catch (const DatabaseError& error) {
        FAIL() << "SQLite: " << error.what();
    }
}

} // namespace
} // namespace sw::roundtrip

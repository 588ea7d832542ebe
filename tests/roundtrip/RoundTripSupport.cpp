#include "RoundTripSupport.h"

#include "XlsxPackageWriter.h"

#include "cli/CliConverter.h"
#include "convert/excel/file/FileOpener.h"
#include "convert/excel/numfmt/Renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace sw::roundtrip {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kDefaultSeed = 20240611;
constexpr const char* kSeedVariable = "SW_ROUNDTRIP_SEED";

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

} // namespace

uint64_t seed()
{
    const char* text = std::getenv(kSeedVariable);
    return text && *text ? std::strtoull(text, nullptr, 10) : kDefaultSeed;
}

std::string traceText(uint64_t runSeed)
{
    return "seed " + std::to_string(runSeed) + " (run again with " + kSeedVariable + "=" +
           std::to_string(runSeed) + ")";
}

WorkDir::WorkDir()
{
    std::string pattern = (fs::temp_directory_path() / "sw_roundtrip_XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a directory from " + pattern);
    m_path = pattern;
}

WorkDir::~WorkDir()
{
    if (testing::Test::HasFailure()) {
        std::cout << "The workbooks and SQL of this run are kept in " << m_path << "\n";
        return;
    }
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

GeneratedRun makeRun(uint64_t runSeed, const WorkDir& dir, const NameOptions& names)
{
    TextGenerator generator(runSeed);
    GeneratedRun run;
    run.books = generator.workbooks(8, 120, 8, names);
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

Tables expectedTables(const GeneratedRun& run, const std::string& prefix,
                      const std::function<std::string(const std::string&)>& tableName)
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
            const bool holdsA1 = rows == 1 && columns == 1 && !sheet.cells[0][0]->empty();
            if (rows <= 1 && columns <= 1 && !holdsA1)
                continue;
            Table& table = tables[tableName(prefix + "_" + sheet.name)];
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

void expectSameTables(Tables expected, Tables got, RowOrder order)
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
                const size_t at = static_cast<size_t>(
                    std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
                ADD_FAILURE() << "table " << visible(name) << ", cell " << columnLetters(c + 1) << r + 1
                              << rowWord << ": texts differ from byte " << at << "\n  expected "
                              << visible(a, at) << "\n  got      " << visible(b, at);
            }
        }
    }
    if (reported > 10)
        ADD_FAILURE() << reported << " texts differ in all";
}

std::string convert(const std::vector<std::string>& paths, const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv = {"sheetwright-cli"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    for (const std::string& path : paths)
        argv.push_back(path.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const cli::ParseResult parsed =
        cli::parseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    if (!parsed.options) {
        ADD_FAILURE() << "the command line was refused: " << err.str();
        return {};
    }
    const numfmt::Renderer renderer;
    excel::file::FileOpener opener(renderer, excel::file::standardReaders());
    EXPECT_EQ(cli::convertWorkbooks(*parsed.options, opener, out, err, false), cli::kExitOk);
    // Nothing but the notes of renamed and typed columns.
    std::istringstream said(err.str());
    for (std::string line; std::getline(said, line);)
        EXPECT_TRUE(line.find("\u2192") != std::string::npos) << line;
    return out.str();
}

void keepSql(const WorkDir& dir, const std::string& sql, const std::string& name)
{
    std::ofstream(dir.path() / name, std::ios::binary) << sql;
}

} // namespace sw::roundtrip

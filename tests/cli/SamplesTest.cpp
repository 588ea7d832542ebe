/*
 * Checks the converter end to end against the sample workbooks. The command-line path
 * convertWorkbooks must print exactly the stored expected SQL with no messages. A batch that adds
 * a missing and an empty workbook must then fail and give identical output and messages for 1, 2
 * and 4 jobs in both scopes. The second test runs each option set through runConversion, which
 * writes a file, and through handlers::RunConversion, which uses a window-side server and fake
 * message boxes. It requires the joined window lines to equal that file.
 */
#include "cli/CliConverter.h"
#include "convert/excel/file/FileOpener.h"
#include "convert/excel/numfmt/Renderer.h"
#include "handlers/ConversionRun.h"
#include "platform/fakes/FakeMessageBoxes.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace sw::cli {
namespace {

// Reads the whole file in binary mode so line endings are compared byte for byte; a file that does
// not open yields an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The expected lines were made from the cell texts a desktop spreadsheet program displays for
// the samples (tests/data/samples/displayed), not by this program. The three Customers workbooks
// make one table, created once.
TEST(SamplesTest, EverySampleWorkbookGivesTheLinesASpreadsheetShows)
{
    CliOptions options;
    // The samples sit two directories above SW_TEST_DATA, while the expected outputs sit under it.
    const std::string samples = std::string(SW_TEST_DATA) + "/../../samples/";
    for (const char* name : {"Customers.xlsx", "Orders.xlsx", "Several sheets.xlsx", "Block example.xlsx",
                             "Customers.xls", "Customers.ods"})
        options.workbooks.push_back(samples + name);
    const numfmt::Renderer renderer;
    // An opener built from a renderer and the standard readers; the batch runs below pass
    // excel::file::standardOpener instead.
    excel::file::FileOpener opener(renderer, excel::file::standardReaders());
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(convertWorkbooks(options, opener, out, err, false), kExitOk);
    // No message is allowed on a clean run, so any text written to err fails the test.
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str(), readFile(std::string(SW_TEST_DATA) + "/samples/expected-entire-workbook.sql"));

    // Read several at once, with a missing and an empty workbook among them: the same lines
    // and messages in the same order, whatever the jobs.
    const std::string empty = testing::TempDir() + "/sw-samples-empty.xlsx";
    // Flushing a truncating stream creates a zero-byte file, and the temporary stream closes at
    // the end of the statement.
    std::ofstream(empty, std::ios::binary | std::ios::trunc).flush();
    // Inserting at position 2 puts the missing file between Orders.xlsx and Several sheets.xlsx,
    // so output after it must not shift; Orders.xlsx is added again at the end as a duplicate.
    options.workbooks.insert(options.workbooks.begin() + 2, samples + "missing.xlsx");
    options.workbooks.push_back(empty);
    options.workbooks.push_back(samples + "Orders.xlsx");
    for (const convert::Scope scope : {convert::Scope::EntireWorkbook, convert::Scope::ActiveSheet}) {
        options.conversion.scope = scope;
        std::string first;
        // The one-job result is stored in first for each scope, and every later job count must
        // match it exactly.
        for (const unsigned jobs : {1u, 2u, 4u}) {
            options.jobs = jobs;
            std::ostringstream batchOut;
            std::ostringstream batchErr;
            // The missing and empty files make the run return kExitFailure.
            EXPECT_EQ(convertWorkbooks(options, excel::file::standardOpener, batchOut, batchErr, false),
                      kExitFailure);
            // Output and messages are joined with a separator so one comparison covers both
            // streams.
            const std::string both = batchOut.str() + "\n--\n" + batchErr.str();
            if (jobs == 1) {
                first = both;
                const std::string messages = batchErr.str();
                // Only the one-job run checks the message texts; the other job counts inherit them
                // through the equality check.
                EXPECT_NE(messages.find("missing.xlsx: the file does not exist.\n"), std::string::npos)
                    << messages;
                EXPECT_NE(messages.find("empty.xlsx: it is not a workbook"), std::string::npos) << messages;
            } else {
                EXPECT_EQ(both, first) << jobs << " jobs";
            }
        }
    }
}

// The window and the command line's -o FILE are two callers of one run: for the same workbooks
// and options they make the same lines, also around a workbook that does not open.
TEST(SamplesTest, TheWindowMakesTheLinesOfTheCommandLine)
{
    const std::string samples = std::string(SW_TEST_DATA) + "/../../samples/";
    CliOptions cli;
    for (const char* name : {"Customers.xlsx", "Orders.xlsx", "missing.xlsx", "Several sheets.xlsx",
                             "Block example.xlsx", "Customers.xls", "Customers.ods"})
        cli.workbooks.push_back(samples + name);
    // The window gets the same paths, missing.xlsx included, as a PathList built once for all
    // option sets.
    const convert::PathList listed(cli.workbooks);

    // Set 0 keeps every default; sets 1 to 3 change dialect, transactions and type inference, rows
    // per insert and header handling, or read order and table naming, so both callers are compared
    // on several non-default paths.
    const auto optionSets = [] {
        std::vector<convert::ConversionOptions> sets(4);
        sets[1].statements.dialect = sql::DialectId::Sqlite;
        sets[1].statements.transaction = true;
        sets[1].tables.inferTypes = true;
        sets[2].statements.dialect = sql::DialectId::Postgresql;
        sets[2].statements.rowsPerInsert = 3;
        sets[2].tables.headerRow = true;
        sets[2].tables.emptyAsNull = true;
        sets[3].readOrder = convert::ReadOrder::Columns;
        sets[3].tableNameTemplate = "{file}_{sheet}_{n}";
        return sets;
    }();
    // options is a copy per iteration, so setting its scope leaves optionSets unchanged.
    for (convert::ConversionOptions options : optionSets) {
        for (const convert::Scope scope : {convert::Scope::EntireWorkbook, convert::Scope::ActiveSheet}) {
            options.scope = scope;
            cli.conversion = options;
            // One file path is reused for every combination; runConversion writes it and readFile
            // reads it back before the next iteration.
            cli.output = testing::TempDir() + "/sw-window-and-cli.sql";
            std::ostringstream out;
            std::ostringstream err;
            (void)runConversion(cli, excel::file::standardOpener, out, err, false);

            const numfmt::Renderer renderer;
            excel::file::FileOpener opener(renderer, excel::file::standardReaders());
            excel::EmbeddedServer server(opener, nullptr);
            platform::fakes::FakeMessageBoxes boxes;
            handlers::RunServices services{server, boxes, "", nullptr};
            convert::VectorResults window;
            (void)handlers::RunConversion(listed, options, window, services);
            std::string windowText;
            // The window keeps lines without endings, so options.lineEnd is appended to each to
            // rebuild the file text.
            for (const std::string& line : window.lines)
                windowText += line + options.lineEnd;
            // The failure message names the dialect and the numeric scope to show which
            // combination differs.
            EXPECT_EQ(windowText, readFile(*cli.output))
                << sql::dialectName(options.statements.dialect) << ", scope " << static_cast<int>(scope);
        }
    }
}

} // namespace
} // namespace sw::cli

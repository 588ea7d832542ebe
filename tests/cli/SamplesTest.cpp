#include "cli/CliConverter.h"
#include "convert/excel/file/FileOpener.h"
#include "convert/excel/numfmt/Renderer.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace sw::cli {
namespace {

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
    const std::string samples = std::string(SW_TEST_DATA) + "/../../samples/";
    for (const char* name : {"Customers.xlsx", "Orders.xlsx", "Several sheets.xlsx", "Block example.xlsx",
                             "Customers.xls", "Customers.ods"})
        options.workbooks.push_back(samples + name);
    const numfmt::Renderer renderer;
    excel::file::FileOpener opener(renderer, excel::file::standardReaders());
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(convertWorkbooks(options, opener, out, err, false), kExitOk);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str(), readFile(std::string(SW_TEST_DATA) + "/samples/expected-entire-workbook.sql"));
}

} // namespace
} // namespace sw::cli

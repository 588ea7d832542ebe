// sheetwright-cli: converts workbooks to SQL lines from the command line.
#include "cli/CliConverter.h"
#include "cli/StandardInput.h"
#include "convert/excel/file/FileOpener.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv)
{
    using namespace sw;
    // Unsyncing the C++ streams from C stdio makes the large output to std::cout faster; output
    // from here on goes through the iostreams.
    std::ios::sync_with_stdio(false);
    const cli::ParseResult parsed = cli::parseCommandLine(argc, argv, std::cout, std::cerr);
    // Parsing gives no options when it has already answered or refused the command line, so its
    // own exit status is returned without converting.
    if (!parsed.options)
        return parsed.exitStatus;
    const cli::CliOptions& options = *parsed.options;

    // Each reading thread gets an opener with a renderer of its own.
    cli::OpenerFactory makeOpener = [] { return excel::file::standardOpener(); };
    // Progress is drawn only when standard error is a terminal, which keeps redirected logs free
    // of it.
    const bool progress = isatty(STDERR_FILENO) != 0;
    std::unique_ptr<cli::StandardInputCopy> standardInput;
    // When any workbook is named by kStandardInput, standard input is copied once before
    // conversion starts, and the opener factory is replaced by the one the copy builds around the
    // original.
    if (std::ranges::find(options.workbooks, cli::kStandardInput) != options.workbooks.end()) {
        try {
            standardInput = std::make_unique<cli::StandardInputCopy>(std::cin);
        } catch (const std::exception& e) {
            std::cerr << "sheetwright-cli: " << e.what() << "\n";
            // A failed copy ends the run before any line is written.
            return cli::kExitFailure;
        }
        makeOpener = standardInput->openers(std::move(makeOpener));
    }

    return cli::runConversion(options, makeOpener, std::cout, std::cerr, progress);
}

// sheetwright-cli: converts workbooks to SQL lines from the command line.
#include "cli/CliConverter.h"
#include "convert/excel/file/FileOpener.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    using namespace sw;
    std::ios::sync_with_stdio(false);
    const cli::ParseResult parsed = cli::parseCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.options)
        return parsed.exitStatus;
    const cli::CliOptions& options = *parsed.options;

    // Each reading thread gets an opener with a renderer of its own.
    const cli::OpenerFactory makeOpener = [] { return excel::file::standardOpener(); };
    const bool progress = isatty(STDERR_FILENO) != 0;

    return cli::runConversion(options, makeOpener, std::cout, std::cerr, progress);
}

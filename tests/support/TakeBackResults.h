// Results for the tests of walks that write lines while a sheet is still being read: one kind
// that cannot take lines back (a walk over it reads each sheet whole first), and one that can,
// counting how often it was asked to; and the lines of a whole conversion into either.
#pragma once

#include "convert/Excel1.h"
#include "convert/ExceptionText.h"
#include "convert/ResultsSink.h"
#include "convert/excel/Workbook.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sw::test {

class KeptResults final : public convert::ResultsSink {
public:
    void clear() override { lines.clear(); }
    void append(std::string_view line) override { lines.emplace_back(line); }

    std::vector<std::string> lines;
};

class CountedResults final : public convert::ResultsSink {
public:
    void clear() override { lines.clear(); }
    void append(std::string_view line) override { lines.emplace_back(line); }
    std::optional<uint64_t> mark() override
    {
        ++marks;
        return lines.size();
    }
    void takeBack(uint64_t mark) override
    {
        ++takenBack;
        lines.resize(static_cast<size_t>(mark));
    }

    std::vector<std::string> lines;
    int marks = 0;
    int takenBack = 0;
};

// The lines of converting `book` with `scope` into `results` (rows held back across a sheet's
// end, 100 to an INSERT), and the message of a failure last.
template <class Results>
std::vector<std::string> convertedLines(excel::Workbook& book, convert::Scope scope, Results& results)
{
    convert::ConversionOptions options;
    options.statements.rowsPerInsert = 100;
    sql::StatementWriter writer(options.statements, results);
    std::string failure;
    try {
        const convert::WalkTarget target{writer, 1, convert::ClearResults::No};
        if (scope == convert::Scope::ActiveSheet)
            convert::ConvertActiveSheet(book, options, target);
        else
            convert::ConvertEntireWorkbook(book, options, target);
    } catch (...) {
        failure = "error: " + convert::describeCurrentException();
    }
    writer.finish(); // as after a failure too: the rows held back come out
    if (!failure.empty())
        results.lines.push_back(failure);
    return results.lines;
}

} // namespace sw::test

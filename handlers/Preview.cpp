#include "handlers/Preview.h"

#include "convert/ExceptionText.h"
#include "convert/RunEngine.h"

namespace sw::handlers {
namespace {
using convert::Scope;

// Keeps the first lines; once a line past them comes, the walk stops at the next row.
class FirstLines final : public convert::ResultsSink {
public:
    explicit FirstLines(size_t limit) : m_limit(limit) {}
    void clear() override { lines.clear(); }
    void append(std::string_view line) override
    {
        if (lines.size() == m_limit)
            more = true;
        else
            lines.emplace_back(line);
    }
    std::vector<std::string> lines;
    bool more = false; // a line past the limit came

private:
    size_t m_limit;
};

// Stops the run once the preview is full, and keeps the reason a workbook gives no lines.
class PreviewReport final : public convert::RunReport {
public:
    explicit PreviewReport(const FirstLines& lines) : m_lines(lines) {}
    bool rowDone() override { return !m_lines.more; }
    void failed(const convert::WorkbookFailure& failure) override
    {
        problem = convert::describeException(failure.fault);
    }
    void finishFailed(std::exception_ptr fault) override { problem = convert::describeException(fault); }

    std::string problem;

private:
    const FirstLines& m_lines;
};

} // namespace

PreviewResult previewLines(excel::Server& server, const std::string& path,
                           const convert::ConversionOptions& options, size_t maxLines)
{
    // The block is asked for only when converting: the preview shows the active sheet.
    convert::ConversionOptions shown = options;
    if (shown.scope == Scope::Block)
        shown.scope = Scope::ActiveSheet;
    FirstLines first(maxLines);
    PreviewReport report(first);
    const std::vector<std::string> paths{path};
    (void)convert::runConversion(convert::PathList(paths), shown, server, first, report);
    return {std::move(first.lines), first.more, std::move(report.problem)};
}

} // namespace sw::handlers

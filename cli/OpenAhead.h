// Opens the workbooks of a batch ahead of their conversion, several at once on threads of
// their own, and hands them out in argument order: reading a workbook (inflating, parsing,
// storing its cells) is most of the work and needs nothing from the others, while the walk
// that writes the lines stays on one thread, so the output is the same whatever the jobs.
#pragma once

#include "convert/ConversionOptions.h"
#include "convert/Pipeline.h"
#include "convert/excel/Application.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sw::cli {

// Makes an opener for one thread; each thread keeps its own (a renderer serves one thread).
using OpenerFactory = std::function<std::unique_ptr<excel::WorkbookOpener>()>;

// A WorkbookOpener over the batch: open(path) returns the workbook of the next path in
// order, read ahead on `jobs` - 1 threads (or rethrows what reading it threw); a workbook the
// walk already waits for is handed over as soon as it is open, its cells unread, so that the
// walk may read them while it walks them. Each workbook travels with the opener that read it,
// which goes back to the reading threads only once the walk is done with the workbook: a
// workbook being walked and its opener are never used by two threads at once, and at most
// `jobs` workbooks are in memory.
//
//   OpenAhead ahead(paths, scope, 2, [&] { return makeOpener(); });
//   for (const std::string& path : paths) {
//       auto book = ahead.open(path); // in order
//       ... walk it ...
//       ahead.done();                  // its opener may read the next
//   }
class OpenAhead final : public excel::WorkbookOpener {
public:
    OpenAhead(std::vector<std::string> paths, convert::Scope scope, unsigned jobs, OpenerFactory makeOpener);

    // The next workbook in order; `path` must be its path.
    [[nodiscard]] std::unique_ptr<excel::Workbook> open(const std::string& path) override;
    // The walk is done with the workbook open() gave last (and has released it).
    void done();

private:
    // A workbook as a reading thread opened it, with the opener that did.
    struct Opened {
        std::unique_ptr<excel::WorkbookOpener> opener;
        std::unique_ptr<excel::Workbook> book;
        std::exception_ptr failure;
    };
    void read(convert::Pipeline<Opened>::Feed& feed);

    const std::vector<std::string> m_paths;
    const convert::Scope m_scope;
    const OpenerFactory m_makeOpener;
    std::atomic<int64_t> m_awaited = -1; // the path open() waits for
    // The walk's own: the path open() gives next, and the opener of the workbook it gave last.
    size_t m_next = 0;
    std::unique_ptr<excel::WorkbookOpener> m_walkedOpener;
    convert::Pipeline<Opened> m_pipeline; // last: its threads use the members above
};

} // namespace sw::cli

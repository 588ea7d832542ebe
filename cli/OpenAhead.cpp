/*
 * Runs the read-ahead behind OpenAhead. Pipeline threads claim slots, open each slot's path with
 * the slot's opener and read its first cells. On the walk's thread, open() takes the results in
 * index order and done() hands the opener back for reuse, with m_awaited the one value both sides
 * share.
 */
#include "cli/OpenAhead.h"

#include "convert/excel/Workbook.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace sw::cli {
namespace {

// Reads the cells the walk of `scope` will read first, so that this happens on the reading
// thread. Failures are left for the walk, which meets them again and reports them.
void readCellsAhead(excel::Workbook& book, convert::Scope scope)
{
    // Asking for UsedRange is what gets the sheet's cells read; any scope other than the two below
    // reads nothing ahead.
    try {
        if (scope == convert::Scope::EntireWorkbook) {
            for (excel::Worksheet* sheet : book.Worksheets())
                (void)sheet->UsedRange();
        } else if (scope == convert::Scope::ActiveSheet) {
            (void)book.ActiveSheet().UsedRange();
        }
    } catch (...) {
    }
}

// Threads that read ahead while the walk works on one more workbook.
int readingThreads(unsigned jobs)
{
    // For example, jobs 0 or 1 gives one reading thread, and jobs 4 gives three.
    return static_cast<int>(std::max(jobs, 2u) - 1);
}

} // namespace

OpenAhead::OpenAhead(std::vector<std::string> paths, convert::Scope scope, unsigned jobs,
                     OpenerFactory makeOpener)
    : m_paths(std::move(paths)), m_scope(scope), m_makeOpener(std::move(makeOpener)),
      m_pipeline(
          static_cast<size_t>(readingThreads(jobs)), [this](auto& feed) { read(feed); }, readingThreads(jobs),
          static_cast<int64_t>(m_paths.size()))
{
}

void OpenAhead::read(convert::Pipeline<Opened>::Feed& feed)
{
    while (std::optional<convert::Pipeline<Opened>::Slot> slot = feed.claim()) {
        Opened& opened = slot->item;
        try {
            // A recycled slot brings back the opener done() returned, so new openers are made only
            // for slots that never had one.
            if (!opened.opener)
                opened.opener = m_makeOpener();
            opened.book = opened.opener->open(m_paths[static_cast<size_t>(slot->index())]);
            // The workbook open() is already waiting for is delivered with its cells unread, so
            // the walk reads them itself.
            if (m_awaited.load() != slot->index())
                readCellsAhead(*opened.book, m_scope);
        } catch (...) {
            opened.failure = std::current_exception();
        }
        feed.deliver(std::move(*slot));
    }
}

std::unique_ptr<excel::Workbook> OpenAhead::open(const std::string& path)
{
    if (m_next >= m_paths.size() || m_paths[m_next] != path)
        throw std::logic_error("workbooks opened out of their order: " + path);
    // Set before waiting, so a reading thread that opens this path now skips the read-ahead.
    m_awaited = static_cast<int64_t>(m_next);
    std::optional<Opened> opened = m_pipeline.next();
    if (!opened)
        throw std::logic_error("the reading threads ended before " + path);
    ++m_next;
    // Taken before any rethrow, so done() can return the opener even after a failed open.
    m_walkedOpener = std::move(opened->opener);
    if (opened->failure)
        std::rethrow_exception(opened->failure);
    return std::move(opened->book);
}

void OpenAhead::done()
{
    if (m_walkedOpener)
        m_pipeline.recycle({std::move(m_walkedOpener), nullptr, nullptr});
}

} // namespace sw::cli

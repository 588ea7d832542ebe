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

} // namespace

OpenAhead::OpenAhead(std::vector<std::string> paths, convert::Scope scope, unsigned jobs,
                     const OpenerFactory& makeOpener)
    : m_paths(std::move(paths)), m_scope(scope)
{
    const size_t threads = std::max<size_t>(1, std::min<size_t>(jobs, m_paths.size()));
    m_slots.resize(threads);
    for (size_t k = 0; k < threads; ++k) {
        m_slots[k].opener = makeOpener();
        m_slots[k].index = k;
    }
    for (size_t k = 0; k < threads; ++k)
        m_threads.emplace_back([this, k] { run(k); });
}

OpenAhead::~OpenAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void OpenAhead::run(size_t k)
{
    Slot& slot = m_slots[k];
    for (;;) {
        size_t index = 0;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopping || slot.free; });
            if (m_stopping || slot.index >= m_paths.size())
                return;
            index = slot.index;
            slot.free = false;
        }
        std::unique_ptr<excel::Workbook> book;
        std::exception_ptr failure;
        try {
            book = slot.opener->open(m_paths[index]);
            // A workbook the walk waits for already goes to it unread: the walk may then read
            // its sheets while it walks them, on two cores.
            bool awaited = false;
            {
                const std::lock_guard lock(m_mutex);
                awaited = m_awaited == index;
            }
            if (!awaited)
                readCellsAhead(*book, m_scope);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            slot.book = std::move(book);
            slot.failure = std::move(failure);
            slot.ready = true;
        }
        m_changed.notify_all();
    }
}

std::unique_ptr<excel::Workbook> OpenAhead::open(const std::string& path)
{
    if (m_next >= m_paths.size() || m_paths[m_next] != path)
        throw std::logic_error("workbooks opened out of their order: " + path);
    Slot& slot = m_slots[m_next % m_slots.size()];
    std::unique_lock lock(m_mutex);
    m_awaited = m_next;
    m_changed.wait(lock, [&] { return slot.ready; });
    m_awaited = kNone;
    slot.ready = false;
    ++m_next;
    m_walking = true;
    if (slot.failure)
        std::rethrow_exception(std::exchange(slot.failure, nullptr));
    return std::move(slot.book);
}

void OpenAhead::done()
{
    if (!m_walking)
        return;
    m_walking = false;
    Slot& slot = m_slots[(m_next - 1) % m_slots.size()];
    {
        const std::lock_guard lock(m_mutex);
        slot.index += m_slots.size();
        slot.free = true;
    }
    m_changed.notify_all();
}

} // namespace sw::cli

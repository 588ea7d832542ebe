// Makes the lines of a table on threads of their own, a block at a time, while the caller
// writes the lines before: reading and rendering the cells, and building the statements, each
// take a good share of a conversion, and on two cores they overlap. With one making thread,
// only it reads the sheet (and the workbook's formats) until the lines are done; with more,
// each makes whole blocks. The caller gets every line in order, so the output is the same as
// when one thread does everything.
//
//   LinesAhead<std::vector<std::string>> rows(1, 1000, 12, [&](int32_t row, auto& texts) {
//       sheet.rowTexts(row, 1, 12, texts);
//   });
//   while (rows.next(texts)) writer.addRow(texts);
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace sw::convert {

// Whether making lines on a second thread pays for an area of that many cells here: not on
// one core, nor for a small area.
[[nodiscard]] bool linesAheadPay(int64_t cells);

template <class Line> class LinesAhead {
public:
    // Fills a line, reusing what a line handed back holds.
    using Make = std::function<void(int32_t index, Line& line)>;

    // Lines first..last of `cellsPerLine` cells each, made by `make`: on `makers` threads of
    // their own when `ahead` (and threads can be had), else each when asked. More than one
    // maker needs a `make` that may run on several threads at once.
    LinesAhead(int32_t first, int32_t last, size_t cellsPerLine, Make make, bool ahead = true, int makers = 1)
        : m_make(std::move(make)), m_first(first), m_next(first), m_last(last),
          m_linesPerBlock(static_cast<int32_t>(
              std::clamp<size_t>(kCellsPerBlock / std::max<size_t>(cellsPerLine, 1), 1, kMaxLinesPerBlock))),
          m_blocks(last < first ? 0 : (int64_t{last} - first) / m_linesPerBlock + 1)
    {
        if (!ahead)
            return;
        m_threads.reserve(static_cast<size_t>(std::max(makers, 1))); // no allocation once threads run
        for (int i = 0; i < std::max(makers, 1); ++i) {
            try {
                m_threads.emplace_back([this] { makeBlocks(); });
            } catch (const std::system_error&) {
                break; // no more threads to be had: the ones running make every block
            }
        }
        const std::lock_guard lock(m_mutex);
        m_makers = static_cast<int>(m_threads.size());
    }
    // Stops the making threads, also when the caller stops early.
    ~LinesAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    LinesAhead(const LinesAhead&) = delete;
    LinesAhead& operator=(const LinesAhead&) = delete;

    // Replaces `line` with the next line; false after the last. Rethrows what making a line
    // threw, at that line, and gives no lines after it.
    bool next(Line& line)
    {
        if (m_threads.empty()) {
            if (m_next > m_last)
                return false;
            const int32_t index = m_next++;
            try {
                m_make(index, line);
            } catch (...) {
                m_next = m_last + 1;
                throw;
            }
            return true;
        }
        while (m_at >= m_current.lines.size()) {
            if (m_current.failure) {
                m_failed = true; // blocks made after the failing one are not handed out
                std::rethrow_exception(std::exchange(m_current.failure, nullptr));
            }
            if (m_failed)
                return false;
            std::unique_lock lock(m_mutex);
            if (!m_current.lines.empty())
                m_spare.push_back(std::move(m_current.lines));
            m_changed.wait(lock, [&] { return m_made.contains(m_taken) || m_makersDone == m_makers; });
            const auto made = m_made.find(m_taken);
            if (made == m_made.end()) {
                if (m_queueFailure)
                    std::rethrow_exception(std::exchange(m_queueFailure, nullptr));
                return false;
            }
            m_current = std::move(made->second);
            m_made.erase(made);
            ++m_taken;
            m_at = 0;
            lock.unlock();
            m_changed.notify_all();
        }
        std::swap(line, m_current.lines[m_at++]);
        return true;
    }

private:
    // Cells in one block, and blocks made ahead of the caller: small enough that the memory
    // they hold does not count, also for the widest lines, large enough that the threads
    // rarely wait for each other.
    static constexpr size_t kCellsPerBlock = 64 * 1024;
    static constexpr size_t kMaxLinesPerBlock = 256;
    static constexpr int64_t kBlocksAhead = 4;

    struct Block {
        std::vector<Line> lines;
        std::exception_ptr failure; // thrown by the line after the last of `lines`
    };

    // Claims blocks in order, makes them and puts them where the caller takes them in order.
    void makeBlocks()
    {
        try {
            for (;;) {
                Block block;
                int64_t index = 0;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] {
                        return m_stopping || m_claimed >= m_blocks || m_claimed - m_taken < kBlocksAhead;
                    });
                    if (m_stopping || m_claimed >= m_blocks)
                        break;
                    index = m_claimed++;
                    if (!m_spare.empty()) {
                        block.lines = std::move(m_spare.back());
                        m_spare.pop_back();
                    }
                }
                const int64_t first = m_first + index * m_linesPerBlock;
                const auto last =
                    static_cast<int32_t>(std::min<int64_t>(m_last, first + m_linesPerBlock - 1));
                size_t done = 0;
                try {
                    block.lines.resize(static_cast<size_t>(last - first + 1));
                    for (auto line = static_cast<int32_t>(first); line <= last; ++line, ++done)
                        m_make(line, block.lines[done]);
                } catch (...) {
                    block.lines.resize(done);
                    block.failure = std::current_exception();
                }
                const std::lock_guard lock(m_mutex);
                if (block.failure)
                    m_blocks = std::min(m_blocks, index + 1); // nothing after a line that cannot be made
                m_made.emplace(index, std::move(block));
                m_changed.notify_all();
            }
        } catch (...) {
            // Out of memory for the queue itself: the caller gets the lines queued, then this.
            const std::lock_guard lock(m_mutex);
            if (!m_queueFailure)
                m_queueFailure = std::current_exception();
            m_blocks = std::min(m_blocks, m_claimed);
        }
        const std::lock_guard lock(m_mutex);
        ++m_makersDone;
        m_changed.notify_all();
    }
    const Make m_make;
    const int32_t m_first;
    int32_t m_next; // the next line to make, when no thread makes them
    const int32_t m_last;
    const int32_t m_linesPerBlock;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int64_t m_blocks;                // blocks to make: fewer once a line fails
    int64_t m_claimed = 0;           // blocks a maker has started
    int64_t m_taken = 0;             // blocks the caller has taken
    std::map<int64_t, Block> m_made; // made blocks by index, until the caller takes them
    // Blocks of lines handed back, their memory reused: lines freed on the caller's thread
    // would make the making threads allocate every line anew.
    std::vector<std::vector<Line>> m_spare;
    std::exception_ptr m_queueFailure; // a making thread's own, past the lines' failures
    int m_makers = 0;                  // the making threads started
    int m_makersDone = 0;              // those of them done: all, and no more blocks come
    bool m_stopping = false;
    // The caller's own, on cache lines of their own: it writes them line after line, while
    // the making threads write theirs.
    alignas(128) Block m_current;
    size_t m_at = 0;
    bool m_failed = false;
    std::vector<std::thread> m_threads;
};

} // namespace sw::convert

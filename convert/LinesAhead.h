// Makes the lines of a table on a second thread, a block at a time, while the caller writes
// the lines before: reading and rendering the cells, and building the statements, each take a
// good share of a conversion, and on two cores they overlap. Only the making thread reads the
// sheet (and the workbook's formats) until the lines are done, and the caller gets every line
// in order, so the output is the same as when one thread does both.
//
//   LinesAhead<std::vector<std::string>> rows(1, 1000, 12, [&](int32_t row, auto& texts) {
//       sheet.rowTexts(row, 1, 12, texts);
//   });
//   while (rows.next(texts)) writer.addRow(texts);
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace sw::convert {

// The cores this process may run on, which may be fewer than the machine has.
[[nodiscard]] int usableCores();

// Whether making lines on a second thread pays for an area of that many cells here: not on
// one core, nor for a small area.
[[nodiscard]] bool linesAheadPay(int64_t cells);

template <class Line>
class LinesAhead {
public:
    // Fills a line, reusing what a line handed back holds.
    using Make = std::function<void(int32_t index, Line& line)>;

    // Lines first..last of `cellsPerLine` cells each, made by `make`: on a second thread when
    // `ahead` (and a thread can be had), else each when asked.
    LinesAhead(int32_t first, int32_t last, size_t cellsPerLine, Make make, bool ahead = true)
        : m_make(std::move(make)), m_next(first), m_last(last),
          m_linesPerBlock(static_cast<int32_t>(
              std::clamp<size_t>(kCellsPerBlock / std::max<size_t>(cellsPerLine, 1), 1, kMaxLinesPerBlock)))
    {
        if (!ahead)
            return;
        try {
            m_thread = std::thread([this] { makeBlocks(); });
        } catch (const std::system_error&) {
            // No thread to be had: every line is made when asked.
        }
    }
    // Stops the making thread, also when the caller stops early.
    ~LinesAhead()
    {
        if (!m_thread.joinable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    LinesAhead(const LinesAhead&) = delete;
    LinesAhead& operator=(const LinesAhead&) = delete;

    // Replaces `line` with the next line; false after the last. Rethrows what making a line
    // threw, at that line, and gives no lines after it.
    bool next(Line& line)
    {
        if (!m_thread.joinable()) {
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
            if (m_current.failure)
                std::rethrow_exception(std::exchange(m_current.failure, nullptr));
            std::unique_lock lock(m_mutex);
            if (!m_current.lines.empty())
                m_spare.push_back(std::move(m_current.lines));
            m_changed.wait(lock, [&] { return !m_ready.empty() || m_finished; });
            if (m_ready.empty()) {
                if (m_queueFailure)
                    std::rethrow_exception(std::exchange(m_queueFailure, nullptr));
                return false;
            }
            m_current = std::move(m_ready.front());
            m_ready.pop_front();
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
    static constexpr size_t kBlocksAhead = 4;

    struct Block {
        std::vector<Line> lines;
        std::exception_ptr failure; // thrown by the line after the last of `lines`
    };

    void makeBlocks()
    {
        try {
            while (m_next <= m_last) {
                Block block;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] { return m_stopping || m_ready.size() < kBlocksAhead; });
                    if (m_stopping)
                        return;
                    if (!m_spare.empty()) {
                        block.lines = std::move(m_spare.back());
                        m_spare.pop_back();
                    }
                }
                const int32_t last = std::min(m_last, m_next + m_linesPerBlock - 1);
                size_t done = 0;
                try {
                    block.lines.resize(static_cast<size_t>(last - m_next + 1));
                    for (; m_next <= last; ++m_next, ++done)
                        m_make(m_next, block.lines[done]);
                } catch (...) {
                    block.lines.resize(done);
                    block.failure = std::current_exception();
                    m_next = m_last + 1; // nothing after a line that cannot be made
                }
                const std::lock_guard lock(m_mutex);
                m_ready.push_back(std::move(block));
                m_changed.notify_all();
            }
        } catch (...) {
            // Out of memory for the queue itself: the caller gets the lines queued, then this.
            const std::lock_guard lock(m_mutex);
            m_queueFailure = std::current_exception();
        }
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    }

    const Make m_make;
    int32_t m_next; // the next line to make: the making thread's own once it runs
    const int32_t m_last;
    const int32_t m_linesPerBlock;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Block> m_ready;
    // Blocks of lines handed back, their memory reused: lines freed on the caller's thread
    // would make the making thread allocate every line anew.
    std::vector<std::vector<Line>> m_spare;
    std::exception_ptr m_queueFailure; // the making thread's own, past the lines' failures
    bool m_finished = false;           // the making thread made its last block
    bool m_stopping = false;
    Block m_current;
    size_t m_at = 0;
    std::thread m_thread; // last: starts once everything it uses is set up
};

} // namespace sw::convert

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

#include "convert/Pipeline.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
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
              std::clamp<size_t>(kCellsPerBlock / std::max<size_t>(cellsPerLine, 1), 1, kMaxLinesPerBlock)))
    {
        if (!ahead)
            return;
        const int64_t blocks = last < first ? 0 : (int64_t{last} - first) / m_linesPerBlock + 1;
        try {
            m_blocks = std::make_unique<Blocks>(
                kBlocksAhead, [this](typename Blocks::Feed& feed) { makeBlocks(feed); }, std::max(makers, 1),
                blocks);
        } catch (const std::system_error&) {
            // No thread to be had: each line is made when asked.
        }
    }
    LinesAhead(const LinesAhead&) = delete;
    LinesAhead& operator=(const LinesAhead&) = delete;

    // Replaces `line` with the next line; false after the last. Rethrows what making a line
    // threw, at that line, and gives no lines after it.
    bool next(Line& line)
    {
        if (!m_blocks) {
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
        while (m_at >= m_current.size()) {
            // Blocks handed back keep their lines' memory: lines freed on this thread would
            // make the making threads allocate every line anew.
            if (!m_current.empty())
                m_blocks->recycle(std::move(m_current));
            std::optional<std::vector<Line>> block = m_blocks->next();
            if (!block) {
                m_current.clear();
                m_at = 0;
                return false;
            }
            m_current = std::move(*block);
            m_at = 0;
        }
        std::swap(line, m_current[m_at++]);
        return true;
    }

private:
    // Cells in one block, and blocks made ahead of the caller: small enough that the memory
    // they hold does not count, also for the widest lines, large enough that the threads
    // rarely wait for each other.
    static constexpr size_t kCellsPerBlock = 64 * 1024;
    static constexpr size_t kMaxLinesPerBlock = 256;
    static constexpr size_t kBlocksAhead = 4;

    using Blocks = Pipeline<std::vector<Line>>;

    // On each making thread: claims blocks in order and makes their lines. A line that cannot
    // be made ends its block, and its failure follows the lines before it.
    void makeBlocks(typename Blocks::Feed& feed) const
    {
        while (std::optional<typename Blocks::Slot> slot = feed.claim()) {
            const int64_t first = m_first + slot->index() * m_linesPerBlock;
            const auto last = static_cast<int32_t>(std::min<int64_t>(m_last, first + m_linesPerBlock - 1));
            std::vector<Line>& lines = slot->item;
            lines.resize(static_cast<size_t>(last - first + 1));
            size_t done = 0;
            std::exception_ptr failure;
            try {
                for (auto line = static_cast<int32_t>(first); line <= last; ++line, ++done)
                    m_make(line, lines[done]);
            } catch (...) {
                failure = std::current_exception();
            }
            // Handed on once the handler is left: this thread lets go of the exception before
            // the consumer may free it.
            const bool failed = failure != nullptr;
            if (failed)
                lines.resize(done);
            feed.deliver(std::move(*slot), std::move(failure));
            if (failed)
                return;
        }
    }

    const Make m_make;
    const int32_t m_first;
    int32_t m_next; // the next line to make, when no thread makes them
    const int32_t m_last;
    const int32_t m_linesPerBlock;
    // The caller's: the block it takes lines from, and the next line of it.
    std::vector<Line> m_current;
    size_t m_at = 0;
    // Last, so that its threads stop before the rest goes.
    std::unique_ptr<Blocks> m_blocks;
};

} // namespace sw::convert

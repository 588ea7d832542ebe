// Opens the workbooks of a batch ahead of their conversion, several at once on threads of
// their own, and hands them out in argument order: reading a workbook (inflating, parsing,
// storing its cells) is most of the work and needs nothing from the others, while the walk
// that writes the lines stays on one thread, so the output is the same whatever the jobs.
#pragma once

#include "convert/ConversionOptions.h"
#include "convert/excel/Application.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sw::cli {

// Makes an opener for one thread; each thread keeps its own (a renderer serves one thread).
using OpenerFactory = std::function<std::unique_ptr<excel::WorkbookOpener>()>;

// A WorkbookOpener over the batch: open(path) returns the workbook of the next path in
// order, read ahead by one of `jobs` threads (or rethrows what reading it threw); a workbook
// the walk already waits for is handed over as soon as it is open, its cells unread. Thread k
// reads paths k, k + jobs, ...; it reads its next only when the walk is done with its last,
// so that the workbook being walked and the thread's opener are never used at once, and at
// most `jobs` workbooks are in memory.
//
//   OpenAhead ahead(paths, scope, 2, [&] { return makeOpener(); });
//   for (const std::string& path : paths) {
//       auto book = ahead.open(path); // in order
//       ... walk it ...
//       ahead.done();                  // its thread may read the next
//   }
class OpenAhead final : public excel::WorkbookOpener {
public:
    OpenAhead(std::vector<std::string> paths, convert::Scope scope, unsigned jobs,
              const OpenerFactory& makeOpener);
    ~OpenAhead() override;
    OpenAhead(const OpenAhead&) = delete;
    OpenAhead& operator=(const OpenAhead&) = delete;

    // The next workbook in order; `path` must be its path.
    [[nodiscard]] std::unique_ptr<excel::Workbook> open(const std::string& path) override;
    // The walk is done with the workbook open() gave last (and has released it).
    void done();

private:
    struct Slot {
        std::unique_ptr<excel::WorkbookOpener> opener;
        std::unique_ptr<excel::Workbook> book;
        std::exception_ptr failure;
        size_t index = 0;   // the path the slot reads or has read
        bool ready = false; // book or failure holds path `index`
        bool free = true;   // the walk is done with the slot's last workbook
    };
    void run(size_t slot);

    std::vector<std::string> m_paths;
    convert::Scope m_scope;
    std::vector<Slot> m_slots;
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t m_next = 0;        // the path open() gives next
    size_t m_awaited = kNone; // the path open() waits for
    bool m_walking = false;   // open() gave a workbook that done() has not released
    bool m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::thread> m_threads;
};

} // namespace sw::cli

// Items made on threads of their own and taken by one consumer in order: the stage threads
// claim numbered slots, fill them in any order, and the consumer gets them by number. At most
// `bound` slots are claimed and not yet taken, so the stages never run further ahead than
// that. A stage that throws ends the stream at the slot it held: the consumer gets every item
// before it, then the exception. The consumer may stop the stages (cancel(), or destroying the
// pipeline), and a stage may end the stream early by giving up a slot or returning; either way
// the stage threads are joined before the pipeline goes.
//
//   Pipeline<std::string> words(4, [&](Pipeline<std::string>::Feed& feed) {
//       for (std::string word; in >> word;)
//           if (!feed.push(std::move(word)))
//               return; // the consumer stopped
//   });
//   while (std::optional<std::string> word = words.next())
//       use(*word);
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace sw::convert {

template <class Item> class Pipeline {
public:
    class Feed;

    // One numbered place in the stream, claimed by a stage. It holds an item handed back by the
    // consumer (see recycle()) when there is one, else a new one, to be filled and delivered.
    // A slot given up undelivered ends the stream there.
    class Slot {
    public:
        Slot(Slot&& other) noexcept
            : item(std::move(other.item)), m_feed(std::exchange(other.m_feed, nullptr)),
              m_index(other.m_index), m_exceptions(other.m_exceptions)
        {
        }
        Slot& operator=(Slot&&) = delete;
        Slot(const Slot&) = delete;
        ~Slot()
        {
            if (m_feed)
                m_feed->giveUp(m_index, std::uncaught_exceptions() > m_exceptions);
        }
        [[nodiscard]] int64_t index() const { return m_index; }

        Item item;

    private:
        friend class Pipeline;
        Slot(Feed* feed, int64_t index, Item recycled)
            : item(std::move(recycled)), m_feed(feed), m_index(index),
              m_exceptions(std::uncaught_exceptions())
        {
        }

        Feed* m_feed; // none once delivered
        int64_t m_index;
        int m_exceptions; // thrown and not yet caught when claimed
    };

    // What one stage thread gets: only that thread uses it.
    class Feed {
    public:
        Feed(const Feed&) = delete;
        Feed& operator=(const Feed&) = delete;

        // Waits for room and claims the next slot; none once the consumer stopped the stages or
        // the stream ended before it.
        [[nodiscard]] std::optional<Slot> claim()
        {
            settle();
            std::optional<int64_t> index = m_pipeline.claim(m_stop);
            if (!index)
                return std::nullopt;
            return Slot(this, *index, m_pipeline.spare());
        }
        // Hands the slot's item on; `after` is thrown to the consumer once it took the item,
        // and ends the stream there.
        void deliver(Slot slot, std::exception_ptr after = nullptr)
        {
            slot.m_feed = nullptr;
            m_pipeline.deliver(slot.m_index, std::move(slot.item), std::move(after));
        }
        // Claims a slot and delivers `item` in it; false once the stream takes no more items.
        bool push(Item item)
        {
            std::optional<Slot> slot = claim();
            if (!slot)
                return false;
            slot->item = std::move(item);
            deliver(std::move(*slot));
            return true;
        }
        // Set once the consumer stops the stages, for a stage that waits on something else.
        [[nodiscard]] std::stop_token stopToken() const { return m_stop; }

    private:
        friend class Pipeline;
        Feed(Pipeline& pipeline, std::stop_token stop) : m_pipeline(pipeline), m_stop(std::move(stop)) {}

        // A slot given up undelivered ends the stream there. While an exception unwinds the
        // stage, the end waits: the exception, once caught, takes the slot's place.
        void giveUp(int64_t index, bool unwinding)
        {
            if (!m_givenUp || index < *m_givenUp)
                m_givenUp = index;
            if (!unwinding)
                settle();
        }
        void settle()
        {
            if (m_givenUp)
                m_pipeline.endAt(*std::exchange(m_givenUp, std::nullopt));
        }

        Pipeline& m_pipeline;
        std::stop_token m_stop;
        std::optional<int64_t> m_givenUp; // the first slot given up and not yet ended at
    };

    using Stage = std::function<void(Feed&)>;
    static constexpr size_t kUnbounded = std::numeric_limits<size_t>::max();
    static constexpr int64_t kEndless = std::numeric_limits<int64_t>::max();

    // Runs `stage` on `threads` threads of its own (as many as can be had, at least one: else
    // std::system_error), each claiming slots until the stream ends. At most `bound` slots are
    // claimed ahead of the consumer, and at most `items` in all.
    Pipeline(size_t bound, Stage stage, int threads = 1, int64_t items = kEndless)
        : m_stage(std::move(stage)), m_bound(bound == 0 ? 1 : bound), m_limit(items),
          m_running(threads < 1 ? 1 : threads)
    {
        const int wanted = m_running;
        m_threads.reserve(static_cast<size_t>(wanted));
        for (int i = 0; i < wanted; ++i) {
            try {
                m_threads.emplace_back([this](std::stop_token stop) { run(std::move(stop)); });
            } catch (const std::system_error&) {
                {
                    const std::lock_guard lock(m_mutex);
                    m_running -= wanted - i; // those not started are done
                }
                if (m_threads.empty())
                    throw;
                break; // no more threads to be had: the ones running claim every slot
            }
        }
    }
    // Stops the stages and waits for them.
    ~Pipeline() { stop(); }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // The stage threads that run.
    [[nodiscard]] int threads() const { return static_cast<int>(m_threads.size()); }

    // The consumer's side, from one thread at a time. The next item in order; none at the end
    // of the stream. Rethrows what a stage threw, after the items before it, and then gives
    // none.
    [[nodiscard]] std::optional<Item> next()
    {
        if (m_pendingFailure)
            std::rethrow_exception(std::exchange(m_pendingFailure, nullptr));
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock,
                       [&] { return m_made.contains(m_taken) || m_taken >= m_limit || m_running == 0; });
        const auto made = m_made.find(m_taken);
        if (made == m_made.end()) {
            m_limit = m_taken; // nothing comes after a stream's end
            return std::nullopt;
        }
        Made got = std::move(made->second);
        m_made.erase(made);
        if (got.failure || !got.item)
            m_limit = m_taken; // the failure ends the stream: later slots are not handed out
        else
            ++m_taken;
        m_made.erase(m_made.lower_bound(m_limit), m_made.end());
        lock.unlock();
        m_changed.notify_all();
        if (got.item) {
            m_pendingFailure = std::move(got.failure);
            return std::move(got.item);
        }
        if (got.failure)
            std::rethrow_exception(got.failure);
        return std::nullopt;
    }
    // Hands an item back for a stage to fill again: its memory is reused.
    void recycle(Item item)
    {
        const std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(item));
    }
    // Stops the stages: slots they claim from now on are refused. The consumer then gets what
    // was delivered in order before the first slot missing.
    void cancel()
    {
        for (std::jthread& thread : m_threads)
            thread.request_stop();
    }
    // Cancels and waits for the stage threads.
    void stop()
    {
        cancel();
        for (std::jthread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }

private:
    struct Made {
        std::optional<Item> item;
        std::exception_ptr failure; // thrown after `item`, or in its place
    };

    void run(std::stop_token stop)
    {
        Feed feed(*this, stop);
        std::exception_ptr failure;
        try {
            m_stage(feed);
            feed.settle();
        } catch (...) {
            failure = std::current_exception();
        }
        // Recorded once the handler is left: this thread lets go of the exception before the
        // consumer may free it.
        if (failure) {
            // The failure takes the place of the slot the stage gave up, or else of the next
            // slot no stage has claimed.
            const std::lock_guard lock(m_mutex);
            const int64_t at = std::min(feed.m_givenUp.value_or(m_claimed), m_limit);
            m_made[at] = {std::nullopt, std::move(failure)};
            m_limit = at + 1;
            m_made.erase(m_made.upper_bound(at), m_made.end());
            m_claimed = std::max(m_claimed, m_limit);
        }
        {
            const std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_changed.notify_all();
    }

    // The number of the next slot, once there is room for it.
    std::optional<int64_t> claim(const std::stop_token& stop)
    {
        std::unique_lock lock(m_mutex);
        const bool room = m_changed.wait(lock, stop, [&] {
            return m_claimed >= m_limit || static_cast<uint64_t>(m_claimed - m_taken) < m_bound;
        });
        if (!room || stop.stop_requested() || m_claimed >= m_limit)
            return std::nullopt;
        return m_claimed++;
    }

    // An item handed back, else a new one.
    Item spare()
    {
        const std::lock_guard lock(m_mutex);
        if (m_spare.empty())
            return Item{};
        Item item = std::move(m_spare.back());
        m_spare.pop_back();
        return item;
    }

    void deliver(int64_t index, Item item, std::exception_ptr after)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (index >= m_limit)
                return; // the stream ended before: the item is not wanted
            m_made[index] = {std::move(item), std::move(after)};
            if (m_made[index].failure)
                m_limit = index + 1;
        }
        m_changed.notify_all();
    }

    // A slot given up: the stream ends before it.
    void endAt(int64_t index)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (index < m_limit) {
                m_limit = index;
                m_made.erase(m_made.lower_bound(m_limit), m_made.end());
            }
        }
        m_changed.notify_all();
    }

    const Stage m_stage;
    const uint64_t m_bound;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    int64_t m_limit;                // slots in the stream: fewer once it ends early
    int64_t m_claimed = 0;          // slots a stage has claimed
    int64_t m_taken = 0;            // slots the consumer has taken
    std::map<int64_t, Made> m_made; // delivered slots by number, until the consumer takes them
    std::vector<Item> m_spare;      // items handed back
    int m_running;                  // stage threads not yet done
    // The consumer's own: the failure delivered with the item it took last.
    std::exception_ptr m_pendingFailure;
    std::vector<std::jthread> m_threads;
};

} // namespace sw::convert

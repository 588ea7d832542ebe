// The pipeline hands items on in order from one stage thread or several, never lets the stages
// run more than its bound ahead, passes a stage's exception on after the items before it, and
// stops from either side without hanging, also while a stage waits for room.
#include "convert/Pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace sw::convert {
namespace {

using Numbers = Pipeline<int64_t>;

// A stage that fills each slot with its number, on however many threads.
void numbers(Numbers::Feed& feed)
{
    while (std::optional<Numbers::Slot> slot = feed.claim()) {
        slot->item = slot->index();
        feed.deliver(std::move(*slot));
    }
}

TEST(PipelineTest, ItemsComeInOrderFromEveryStageThread)
{
    for (const int threads : {1, 2, 5}) {
        for (const size_t bound : {size_t{1}, size_t{3}, Numbers::kUnbounded}) {
            Numbers pipeline(bound, numbers, threads, 2000);
            int64_t expected = 0;
            while (const std::optional<int64_t> got = pipeline.next())
                ASSERT_EQ(*got, expected++) << threads << " threads, bound " << bound;
            EXPECT_EQ(expected, 2000) << threads << " threads, bound " << bound;
            EXPECT_FALSE(pipeline.next()); // and stays at the end
        }
    }
}

TEST(PipelineTest, StagesClaimNoMoreThanTheBoundAheadOfTheConsumer)
{
    for (const auto& [threads, bound] :
         {std::pair{1, size_t{1}}, std::pair{1, size_t{4}}, std::pair{3, size_t{4}}}) {
        std::atomic<int64_t> claimed{0};
        Numbers pipeline(
            bound,
            [&](Numbers::Feed& feed) {
                while (std::optional<Numbers::Slot> slot = feed.claim()) {
                    ++claimed;
                    slot->item = slot->index();
                    feed.deliver(std::move(*slot));
                }
            },
            threads, 500);
        // The stages fill the room they have, and then wait for the consumer.
        while (claimed.load() < static_cast<int64_t>(bound))
            std::this_thread::yield();
        int64_t taken = 0;
        while (pipeline.next()) {
            ++taken;
            // Until the next take, the consumer has taken `taken` items: the stages may have
            // claimed the bound beyond them, and not one more.
            ASSERT_LE(claimed.load(), taken + static_cast<int64_t>(bound)) << threads << " threads";
        }
        EXPECT_EQ(taken, 500);
    }
}

TEST(PipelineTest, AStagesExceptionComesAfterTheItemsBeforeIt)
{
    // Thrown out of the stage while it holds a slot, thrown out with no slot held (by the one
    // stage thread, after it delivered the item before), and delivered with the last item.
    enum class How { HoldingSlot, NoSlot, WithItem };
    for (const How how : {How::HoldingSlot, How::NoSlot, How::WithItem}) {
        for (const int threads : {1, 3}) {
            if (how == How::NoSlot && threads > 1)
                continue; // which slot would be next is up to the threads
            Numbers pipeline(
                2,
                [how](Numbers::Feed& feed) {
                    while (std::optional<Numbers::Slot> slot = feed.claim()) {
                        if (how == How::NoSlot && slot->index() == 99) {
                            slot->item = 99;
                            feed.deliver(std::move(*slot));
                            throw std::runtime_error("at 100");
                        }
                        if (slot->index() == 100) {
                            if (how == How::WithItem) {
                                slot->item = 100;
                                // The error made first: a copy of it left on this thread
                                // would share its text with the one the consumer reads.
                                std::exception_ptr failure =
                                    std::make_exception_ptr(std::runtime_error("at 100"));
                                feed.deliver(std::move(*slot), std::move(failure));
                                return;
                            }
                            throw std::runtime_error("at 100");
                        }
                        slot->item = slot->index();
                        feed.deliver(std::move(*slot));
                    }
                },
                threads);
            const int64_t items = how == How::WithItem ? 101 : 100;
            int64_t taken = 0;
            try {
                while (const std::optional<int64_t> got = pipeline.next())
                    ASSERT_EQ(*got, taken++);
                ADD_FAILURE() << "the end came without the exception";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "at 100");
            }
            EXPECT_EQ(taken, items) << static_cast<int>(how) << ", " << threads << " threads";
            EXPECT_FALSE(pipeline.next()); // nothing after the failure
        }
    }
}

TEST(PipelineTest, TheConsumerStopsTheStagesAlsoWhileTheyWaitForRoom)
{
    // Destroyed with the stages waiting for room, for their slot to be taken, or for nothing.
    for (const int taken : {0, 1, 10}) {
        for (const int threads : {1, 3}) {
            Numbers pipeline(2, numbers, threads); // endless: only stopping ends the stages
            for (int i = 0; i < taken; ++i)
                ASSERT_EQ(pipeline.next(), i);
        } // the destructor returns
    }
    // Cancelled, the stream ends after what was delivered in order.
    Numbers pipeline(3, numbers, 2);
    ASSERT_EQ(pipeline.next(), 0);
    pipeline.cancel();
    int64_t expected = 1;
    while (const std::optional<int64_t> got = pipeline.next())
        ASSERT_EQ(*got, expected++);
    EXPECT_LE(expected, 4); // no more than the bound beyond the one taken
}

TEST(PipelineTest, AStageEndsTheStreamEarly)
{
    // Returning, or giving up a slot while other threads fill later ones.
    for (const bool givesUpSlot : {false, true}) {
        Numbers pipeline(
            4,
            [givesUpSlot](Numbers::Feed& feed) {
                while (std::optional<Numbers::Slot> slot = feed.claim()) {
                    if (slot->index() == 50) {
                        if (givesUpSlot)
                            continue; // the slot goes undelivered
                        return;
                    }
                    slot->item = slot->index();
                    feed.deliver(std::move(*slot));
                }
            },
            givesUpSlot ? 3 : 1);
        int64_t expected = 0;
        while (const std::optional<int64_t> got = pipeline.next())
            ASSERT_EQ(*got, expected++);
        EXPECT_EQ(expected, 50) << givesUpSlot;
    }
    // A stage waiting on something of its own is told through its stop token.
    std::atomic<bool> sawStop{false};
    {
        Numbers pipeline(1, [&](Numbers::Feed& feed) {
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            never.wait(lock, feed.stopToken(), [] { return false; });
            sawStop = feed.stopToken().stop_requested();
        });
    }
    EXPECT_TRUE(sawStop);
}

TEST(PipelineTest, HandedBackItemsAreFilledAgain)
{
    Pipeline<std::vector<int>> pipeline(
        1,
        [](Pipeline<std::vector<int>>::Feed& feed) {
            while (std::optional<Pipeline<std::vector<int>>::Slot> slot = feed.claim()) {
                slot->item.assign(100, static_cast<int>(slot->index()));
                feed.deliver(std::move(*slot));
            }
        },
        1, 20);
    std::optional<std::vector<int>> first = pipeline.next();
    ASSERT_TRUE(first);
    const int* memory = first->data();
    pipeline.recycle(std::move(*first));
    bool reused = false;
    int expected = 1;
    while (std::optional<std::vector<int>> got = pipeline.next()) {
        ASSERT_EQ(*got, std::vector<int>(100, expected++));
        reused = reused || got->data() == memory;
        pipeline.recycle(std::move(*got));
    }
    EXPECT_EQ(expected, 20);
    EXPECT_TRUE(reused);
}

} // namespace
} // namespace sw::convert

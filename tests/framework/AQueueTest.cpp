/*
 * Checks that the queue hands event pointers back in the order they went in, both when more wait
 * than the set capacity and when the capacity is set below the number waiting. The tests own the
 * events and compare them by address.
 */
#include "framework/base/AQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/AEvent.h"

namespace {

// Fills past the capacity (and through wrap-around) and checks that every
// entry comes out once, in order.
TEST(QueueTest, NeverLosesEntriesWhenFullOrWrapped) {
    struct Case {
        std::size_t capacity;
        std::size_t before;  // taken out first, so that the ring has wrapped
        std::size_t count;
    };
    // In {4, 3, 9} three entries pass through first, then nine go into a queue set to hold four.
    // {0, 0, 5} needs a capacity of zero to take entries too.
    for (const Case c : {Case{1000, 0, 1000}, Case{1000, 0, 1001}, Case{1000, 0, 2500},
                         Case{4, 3, 9}, Case{0, 0, 5}}) {
        std::vector<std::unique_ptr<AEvent>> events(c.before + c.count);
        for (auto& e : events) e = std::make_unique<AEvent>();
        // Declared after the events, so it is destroyed before the objects it points to.
        AQueue queue;
        queue.SetCapacity(c.capacity);
        for (std::size_t i = 0; i < c.before; ++i) queue.Enqueue(events[i].get());
        for (std::size_t i = 0; i < c.before; ++i) ASSERT_EQ(queue.Dequeue(), events[i].get());
        for (std::size_t i = c.before; i < events.size(); ++i) queue.Enqueue(events[i].get());
        EXPECT_EQ(queue.Count(), c.count) << c.capacity << "/" << c.count;
        for (std::size_t i = c.before; i < events.size(); ++i) {
            ASSERT_EQ(queue.Dequeue(), events[i].get()) << "entry " << i;
        }
        EXPECT_TRUE(queue.IsEmpty());
        EXPECT_EQ(queue.Dequeue(), nullptr);
    }
}

TEST(QueueTest, ChangingTheCapacityKeepsWaitingEntries) {
    AEvent a, b, c;
    AQueue queue;
    queue.SetCapacity(2);
    queue.Enqueue(&a);
    queue.Dequeue();
    queue.Enqueue(&b);
    queue.Enqueue(&c);
    // Two entries wait when the capacity drops to 1.
    queue.SetCapacity(1);
    EXPECT_EQ(queue.Count(), 2u);
    EXPECT_EQ(queue.Dequeue(), &b);
    EXPECT_EQ(queue.Dequeue(), &c);
}

}  // namespace

/*
 * Checks the growing array template and its sorted, string, real, pointer and record forms by
 * driving small arrays through inserts, removals and resizes and comparing count, capacity and
 * contents. Two helpers build an array from a list and copy one out to a vector, so that whole
 * contents are compared at once. Each test makes its own arrays, and the random input comes from
 * generators with fixed seeds, so the tests depend on no order and fail repeatably. The
 * large-array test repeats the basic operations with sizes on both sides of an allocator
 * threshold.
 */
#include "framework/base/ABlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "framework/base/ASortedRecordBlock.h"

namespace {

std::vector<int> Items(const ASortedBlock& b) { return {b.begin(), b.end()}; }

// Appends in the order given and does not sort, so items meant for the sorted searches have to be
// passed in ascending order.
ASortedBlock Of(std::initializer_list<int> items) {
    ASortedBlock b;
    for (int v : items) b.InsertAt(v, -1);
    return b;
}

// Each step goes from c to c + c/2 + 1 in whole numbers: 4 gives 4 + 2 + 1 = 7, then 7 + 3 + 1 =
// 11. The added one is what lets an array of capacity 0 or 1 grow at all.
TEST(ABlockTest, AppendingOneAtATimeGrowsByHalfPlusOne) {
    ASortedBlock b;
    EXPECT_EQ(b.Capacity(), 0);
    std::vector<int> capacities;
    for (int i = 0; i < 12; ++i) {
        b.InsertAt(i, -1);
        if (capacities.empty() || capacities.back() != b.Capacity()) {
            capacities.push_back(b.Capacity());
        }
    }
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 7, 11, 17}));
    EXPECT_EQ(b.Count(), 12);
}

TEST(ABlockTest, GrowMakesTheCapacityLargerThanTheRequest) {
    struct Case {
        int start, request, expected;
    };
    // The growth step repeats until the capacity exceeds the request: from 0 with a request of 5
    // it passes 1, 2 and 4 and stops at 7. A capacity already above the request, 8 against 3,
    // stays as it is.
    for (const Case& c : {Case{0, 0, 1}, Case{1, 1, 2}, Case{4, 10, 11}, Case{0, 5, 7},
                          Case{8, 3, 8}}) {
        ASortedBlock b;
        b.SetCapacity(c.start);
        b.Grow(c.request);
        EXPECT_EQ(b.Capacity(), c.expected) << c.start << " asked for " << c.request;
    }
}

TEST(ABlockTest, SetCapacityKeepsItemsThatFitAndFreesAtZero) {
    ASortedBlock b = Of({1, 2, 3, 4});
    EXPECT_EQ(b.SetCapacity(2), 2);
    EXPECT_EQ(Items(b), (std::vector<int>{1, 2}));
    EXPECT_EQ(b.SetCapacity(5), 5);
    // Raising the count exposes slots that held 3 and 4 before the capacity was cut to 2; the old
    // values must not come back.
    b.SetCount(4);
    EXPECT_EQ(Items(b), (std::vector<int>{1, 2, 0, 0}));  // new slots are defaults
    b.SetCapacity(0);
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.Data(), nullptr);
}

// For an insertion, -1 means after the last item and -2 before it, while for a removal -1 is the
// last item itself. Both calls return the new count, and removing from an empty array returns 0
// and does nothing else.
TEST(ABlockTest, NegativeIndexesCountFromTheEnd) {
    ASortedBlock b;
    EXPECT_EQ(b.InsertAt(1, -1), 1);  // appends on an empty array
    b.InsertAt(2, -1);
    b.InsertAt(3, -1);
    EXPECT_EQ(b.InsertAt(9, -2), 4);  // before the last
    EXPECT_EQ(Items(b), (std::vector<int>{1, 2, 9, 3}));
    b.InsertAt(7, 0);
    EXPECT_EQ(Items(b), (std::vector<int>{7, 1, 2, 9, 3}));
    EXPECT_EQ(b.RemoveAt(-1), 4);  // the last
    EXPECT_EQ(b.RemoveAt(1), 3);
    EXPECT_EQ(Items(b), (std::vector<int>{7, 2, 9}));
    ASortedBlock empty;
    EXPECT_EQ(empty.RemoveAt(-1), 0);
}

TEST(ABlockTest, ShrinkingTheCountRestoresDefaultSlots) {
    AStringBlock b;
    b.InsertAt("alpha", -1);
    b.InsertAt("beta", -1);
    b.InsertAt("gamma", -1);
    // Dropped slots have to be reset when the count shrinks or when it grows again, or "beta" and
    // "gamma" would reappear at the next line.
    b.SetCount(1);
    b.SetCount(3);
    EXPECT_EQ(b[0], "alpha");
    EXPECT_EQ(b[1], "");
    EXPECT_EQ(b[2], "");
    b.RemoveAt(0);
    b.SetCount(1);
    EXPECT_EQ(b[0], "");
    EXPECT_EQ(b.IndexOf(""), 0);
    EXPECT_EQ(b.IndexOf("alpha"), -1);
}

TEST(ABlockTest, CopiesCarryCapacityCountAndItems) {
    AStringBlock a;
    a.InsertAt("x", -1);
    a.InsertAt("y", -1);
    a.InsertAt("z", -1);
    AStringBlock copy(a);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Capacity(), a.Capacity());
    // Writing through the copy shows that the two arrays share no storage.
    copy[0] = "changed";
    EXPECT_EQ(a[0], "x");
    AStringBlock assigned;
    assigned.InsertAt("old", -1);
    assigned = a;
    EXPECT_EQ(std::vector<std::string>(assigned.begin(), assigned.end()),
              (std::vector<std::string>{"x", "y", "z"}));
}

// Arrays of plain items from a few megabytes on take their storage from the
// large-array allocator; they must behave as small ones do, through every
// change of capacity across that size, and give their storage back the way
// it came (the sanitizers check the pairing).
TEST(ABlockTest, LargeArraysOfPlainItemsBehaveAsSmallOnes) {
    // The smallest item count whose bytes reach the large-array threshold; the cases below sit
    // just under it, on it and above it.
    constexpr int kLarge = static_cast<int>(LargeArrayAllocator<double>::kLargeBytes / sizeof(double));
    const struct {
        int first, second;
    } cases[] = {
        {kLarge - 1, kLarge},      // small to large
        {kLarge, kLarge - 1},      // large to small
        {kLarge + 1, 3 * kLarge},  // large to larger
        {3 * kLarge, kLarge + 7},  // large to smaller, still large
        {10, kLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        ARealBlock b(c.first);
        EXPECT_EQ(b.Capacity(), c.first);
        b.SetCount(c.first - 1);
        // New slots must read 0.0, and the values written are never 0.0, so a kept item can't be
        // mistaken for a default one later.
        for (int i = 0; i < b.Count(); ++i) {
            ASSERT_EQ(b[i], 0.0);
            b[i] = i + 0.5;
        }
        if (static_cast<std::size_t>(c.first) * sizeof(double) >= LargeArrayAllocator<double>::kLargeBytes) {
            // Placed for huge pages.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.Data()) % LargeArrayAllocator<double>::kHugePage, 0u);
        }
        const ARealBlock copy(b);
        EXPECT_EQ(copy.Capacity(), b.Capacity());
        EXPECT_NE(copy.Data(), b.Data());
        b.SetCapacity(c.second);
        // A smaller capacity cuts the count down to itself; a larger one leaves the count alone.
        // From 10 to kLarge, 9 items are kept and every slot from index 9 on must read 0.0.
        const int kept = std::min(c.first - 1, c.second);
        ASSERT_EQ(b.Count(), kept);
        b.SetCount(c.second - 1);
        for (int i = 0; i < c.second - 1; ++i) ASSERT_EQ(b[i], i < kept ? i + 0.5 : 0.0) << i;
        for (int i = 0; i < copy.Count(); ++i) ASSERT_EQ(copy[i], i + 0.5) << i;
        ARealBlock moved(std::move(b));
        EXPECT_EQ(moved.Count(), c.second - 1);
        // Moving hands the storage over, so the source must hold none, or both arrays would free
        // it.
        EXPECT_EQ(b.Data(), nullptr);
        moved = copy;
        EXPECT_EQ(moved.Count(), copy.Count());
        EXPECT_EQ(moved.Last(), copy.Last());
        moved.Clear();
        EXPECT_EQ(moved.Data(), nullptr);
    }
    // Pointers are plain items too: null by default.
    APtrBlock pointers(kLarge);
    pointers.SetCount(kLarge - 1);
    EXPECT_EQ(std::count(pointers.begin(), pointers.end(), nullptr), kLarge - 1);
}

// Returns the item's index in either case: 1 for the 6 already there, 2 for the 7 just appended.
TEST(ABlockTest, AddUniqueAppendsOnlyAbsentItems) {
    ASortedBlock b = Of({5, 6});
    EXPECT_EQ(b.AddUnique(6), 1);
    EXPECT_EQ(b.AddUnique(7), 2);
    EXPECT_EQ(Items(b), (std::vector<int>{5, 6, 7}));
}

// The eleven inserts hold eight distinct values, and the three repeats leave no trace. UpperBound
// gives the index of the first item greater than its argument, so it is 5 for the 7 at index 4 and
// equals the count when nothing is greater. Before any storage exists it gives -1 rather than 0.
TEST(ABlockTest, SortedInsertKeepsOrderAndRefusesDuplicates) {
    ASortedBlock b;
    EXPECT_EQ(b.UpperBound(3), -1);  // no storage yet
    EXPECT_EQ(b.FindSorted(3), -1);
    for (int v : {5, 1, 9, 3, 7, 3, 5, 11, 2, 8, 1}) b.InsertSorted(v);
    EXPECT_EQ(Items(b), (std::vector<int>{1, 2, 3, 5, 7, 8, 9, 11}));
    int capacity = b.Capacity();
    EXPECT_FALSE(b.InsertSorted(7));
    EXPECT_EQ(b.Count(), 8);
    EXPECT_EQ(b.Capacity(), capacity);
    EXPECT_EQ(b.FindSorted(7), 4);
    EXPECT_EQ(b.FindSorted(6), -1);
    EXPECT_EQ(b.FindSorted(0), -1);
    EXPECT_EQ(b.FindSorted(12), -1);
    EXPECT_EQ(b.UpperBound(0), 0);
    EXPECT_EQ(b.UpperBound(7), 5);
    EXPECT_EQ(b.UpperBound(100), 8);
    EXPECT_TRUE(b.RemoveEqual(3));
    EXPECT_FALSE(b.RemoveEqual(3));
    EXPECT_EQ(Items(b), (std::vector<int>{1, 2, 5, 7, 8, 9, 11}));
}

TEST(ABlockTest, UpperBoundOfARunOfEqualItemsIsAfterTheRun) {
    // Long enough that the search halves before scanning.
    ASortedBlock b;
    // InsertAt is used because InsertSorted refuses the duplicates this test needs. The 2s fill
    // indexes 1 to 8, so the upper bound is 9, and FindSorted reports the last of the run, 8.
    for (int v : {1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9}) b.InsertAt(v, -1);
    EXPECT_EQ(b.UpperBound(2), 9);
    EXPECT_EQ(b.UpperBound(9), 18);
    EXPECT_EQ(b.UpperBound(0), 0);
    EXPECT_EQ(b.FindSorted(2), 8);
}

TEST(ABlockTest, SortAgreesWithTheStandardSort) {
    std::mt19937 random(7);
    for (int n : {0, 1, 2, 10, 11, 50, 1000}) {
        ASortedBlock b;
        std::vector<int> expected;
        for (int i = 0; i < n; ++i) {
            // Only 40 values, -20 to 19, are possible, so 1000 items must contain long runs of
            // equal ones.
            int v = static_cast<int>(random() % 40) - 20;  // many equal items
            b.InsertAt(v, -1);
            expected.push_back(v);
        }
        b.Sort();
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Items(b), expected) << n;
        // Descending with a callback.
        b.Sort([](const int& x, const int& y) { return y < x ? -1 : (x < y ? 1 : 0); });
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(Items(b), expected) << n;
        // A null callback is the items' own order.
        ASortedBlock::Compare none = nullptr;
        b.Sort(none);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(Items(b), expected) << n;
    }
}

TEST(ABlockTest, RecordsOrderByKeyThenTag) {
    ASortedRecordBlock b;
    EXPECT_EQ(b.UpperBound({1.0, 0}), -1);
    for (const ASortedRecord& r : {ASortedRecord{2.0, 3}, ASortedRecord{1.0, -2},
                                   ASortedRecord{2.0, -1}, ASortedRecord{0.5, 4}}) {
        EXPECT_TRUE(b.InsertSorted(r));
    }
    // The last two fields differ from the stored record's, yet it is refused: they take no part in
    // the ordering.
    EXPECT_FALSE(b.InsertSorted({2.0, 3, 7, 7}));  // same key and tag
    ASSERT_EQ(b.Count(), 4);
    EXPECT_EQ(b[0], (ASortedRecord{0.5, 4}));
    EXPECT_EQ(b[1], (ASortedRecord{1.0, -2}));
    EXPECT_EQ(b[2], (ASortedRecord{2.0, -1}));
    EXPECT_EQ(b[3], (ASortedRecord{2.0, 3}));
    EXPECT_EQ(b.UpperBound({2.0, 3}), 4);
    // Tag 0 falls between the stored tags -1 and 3 of key 2.0, so the bound is index 3, ahead of
    // the record with tag 3.
    EXPECT_EQ(b.UpperBound({2.0, 0}), 3);
    b.Clear();
    EXPECT_EQ(b.Capacity(), 0);
}

// NaN compares false with everything, so these keys have no consistent order and a sort that
// trusts its comparisons could run past the ends. The resulting order is therefore not checked,
// only that no record is lost.
TEST(ABlockTest, SortingRecordsWithNotANumberKeysStaysInBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ASortedRecordBlock b;
    std::mt19937 random(3);
    for (int i = 0; i < 200; ++i) {
        double key = i % 7 == 0 ? nan : static_cast<double>(random() % 50);
        b.InsertAt({key, static_cast<int>(random() % 1000)}, -1);
    }
    b.Sort();
    EXPECT_EQ(b.Count(), 200);
    int nans = 0;
    for (const ASortedRecord& r : b) nans += std::isnan(r.key) ? 1 : 0;
    // Every seventh index from 0 to 196 got a NaN key, which makes 28 + 1 = 29.
    EXPECT_EQ(nans, 29);
}

// Counts the living objects in a variable of the test, which must outlive them; the child class
// keeps a second count that falls only if its own destructor runs.
struct Counted {
    explicit Counted(int& live) : live_(live) { ++live_; }
    virtual ~Counted() { --live_; }
    int& live_;
};
struct CountedChild : Counted {
    CountedChild(int& live, int& children) : Counted(live), children_(children) { ++children_; }
    ~CountedChild() override { --children_; }
    int& children_;
};

TEST(ABlockTest, DeleteAllDeletesThroughVirtualDestructors) {
    int live = 0;
    int children = 0;
    ABlock<Counted*> b;
    b.InsertAt(new Counted(live), -1);
    // A null item must be passed over by the deletion, though it takes a slot like any other.
    b.InsertAt(nullptr, -1);
    b.InsertAt(new CountedChild(live, children), -1);
    EXPECT_EQ(live, 2);
    b.DeleteAll();
    EXPECT_EQ(live, 0);
    EXPECT_EQ(children, 0);
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.Capacity(), 0);

    APtrBlock untyped;
    untyped.InsertAt(new Counted(live), -1);
    // The pointer array does not know what its items point to, so the caller names the type whose
    // destructor is to run.
    untyped.DeleteItemsAndClear<Counted>();
    EXPECT_EQ(live, 0);
}

TEST(ABlockTest, MinMaxOfReals) {
    ARealBlock r;
    double lo = 7;
    double hi = 7;
    // With no items the result is false and the caller's value stays at 7, so the outputs mean
    // something only after true.
    EXPECT_FALSE(r.MinMax(lo, hi));
    EXPECT_EQ(lo, 7);
    for (double v : {3.5, -2.0, 8.25, 0.0}) r.InsertAt(v, -1);
    EXPECT_TRUE(r.MinMax(lo, hi));
    EXPECT_EQ(lo, -2.0);
    EXPECT_EQ(hi, 8.25);
}

}  // namespace

#include "framework/base/AMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A value that counts its live instances, so that the tests see when the
// map frees an entry.
struct Tracked {
    Tracked() = default;
    explicit Tracked(int v, std::shared_ptr<int> live) : value(v), live_(std::move(live)) {
        ++*live_;
    }
    Tracked(const Tracked& o) : value(o.value), live_(o.live_) {
        if (live_) ++*live_;
    }
    Tracked& operator=(const Tracked& o) {
        if (this != &o) {
            if (live_) --*live_;
            value = o.value;
            live_ = o.live_;
            if (live_) ++*live_;
        }
        return *this;
    }
    ~Tracked() {
        if (live_) --*live_;
    }
    int value = 0;
    std::shared_ptr<int> live_;
};

template <class V>
std::vector<std::uintptr_t> Keys(AIdMap<V>& map) {
    std::vector<std::uintptr_t> keys;
    for (AMapIter it(map); it.Next();) keys.push_back(it.Key());
    return keys;
}

TEST(AMapTest, LookupInsertsTheDefaultAndWalksInKeyOrder) {
    AIdMap<int> map(-1);
    EXPECT_EQ(map.Lookup(30), -1);
    map.Lookup(10) = 1;
    map.Lookup(20) = 2;
    // Negative integer keys order as large unsigned values.
    map.Lookup(static_cast<std::uintptr_t>(-5)) = 3;
    EXPECT_EQ(map.Count(), 4);
    EXPECT_EQ(Keys(map), (std::vector<std::uintptr_t>{10, 20, 30, static_cast<std::uintptr_t>(-5)}));
    EXPECT_EQ(map.Lookup(20), 2);
    EXPECT_EQ(map.Count(), 4);
}

TEST(AMapTest, NameKeysOrderAsUnsignedBytesShorterFirst) {
    ANameMap<int> map;
    for (const char* key : {"b", "ab", "a", "\xe9t\xe9", "B", "abc"}) map.Lookup(key) = 1;
    std::vector<std::string> keys;
    for (AMapIter it(map); it.Next();) keys.push_back(it.Key());
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "abc", "b", "\xe9t\xe9"}));
}

TEST(AMapTest, FindAndRemove) {
    ANameMap<int> map;
    map.Lookup("one") = 1;
    map.Lookup("two") = 2;
    {
        AMapIter found = map.Find("two");
        ASSERT_TRUE(found.AtEntry());
        EXPECT_EQ(found.Value(), 2);
        found.Value() = 22;
        AMapIter absent = map.Find("three");
        EXPECT_FALSE(absent.AtEntry());
    }
    EXPECT_EQ(map.Lookup("two"), 22);
    EXPECT_EQ(map.Remove("three"), 0);
    EXPECT_EQ(map.Remove("one"), 1);
    EXPECT_EQ(map.Remove("one"), 0);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_FALSE(map.Find("one").AtEntry());
}

TEST(AMapTest, RemovalWhileIteratingIsSkippedAndDeferredUntilTheLastIteratorGoes) {
    auto live = std::make_shared<int>(0);
    AIdMap<Tracked> map;
    for (int k = 1; k <= 5; ++k) map.Lookup(k) = Tracked(k * 10, live);
    ASSERT_EQ(*live, 5);
    {
        AMapIter outer(map);
        ASSERT_TRUE(outer.Next());
        EXPECT_EQ(outer.Key(), 1u);
        std::vector<std::uintptr_t> seen;
        {
            AMapIter inner(map);
            EXPECT_EQ(map.IteratorCount(), 2);
            EXPECT_EQ(map.Remove(3), 1);
            EXPECT_EQ(map.Count(), 4);
            EXPECT_EQ(*live, 5);  // only marked
            while (inner.Next()) {
                seen.push_back(inner.Key());
                if (inner.Key() == 4) inner.Remove();
            }
            EXPECT_EQ(seen, (std::vector<std::uintptr_t>{1, 2, 4, 5}));
        }
        EXPECT_EQ(*live, 5);  // the outer iterator still walks
        EXPECT_EQ(map.Count(), 3);
        seen.clear();
        while (outer.Next()) seen.push_back(outer.Key());
        EXPECT_EQ(seen, (std::vector<std::uintptr_t>{2, 5}));
        // Looking a removed key up revives it with the default value.
        EXPECT_EQ(map.Lookup(3).value, 0);
        EXPECT_EQ(map.Count(), 4);
    }
    EXPECT_EQ(map.IteratorCount(), 0);
    EXPECT_EQ(*live, 3);  // entry 4 freed; 3 came back without a tracked value
    EXPECT_EQ(Keys(map), (std::vector<std::uintptr_t>{1, 2, 3, 5}));
}

TEST(AMapTest, IteratorsOutliveTheirMapAndMoveBetweenMaps) {
    auto first = std::make_unique<ANameMap<int>>();
    ANameMap<int> second;
    first->Lookup("a") = 1;
    second.Lookup("b") = 2;
    AMapIter it(*first);
    AMapIter other(second);
    ASSERT_TRUE(it.Next());
    it = other;  // now registered on the second map
    EXPECT_EQ(first->IteratorCount(), 0);
    EXPECT_EQ(second.IteratorCount(), 2);
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.Key(), "b");
    AMapIter stranded(*first);
    first.reset();
    EXPECT_EQ(stranded.Map(), nullptr);
    EXPECT_FALSE(stranded.Next());
}

TEST(AMapTest, AssignmentReplacesEveryEntryEvenWhileIterated) {
    ANameMap<int> target;
    target.Lookup("old") = 1;
    target.Lookup("kept") = 2;
    ANameMap<int> source;
    source.Lookup("kept") = 20;
    source.Lookup("new") = 30;
    AMapIter walking(target);
    target = source;
    EXPECT_EQ(target.Count(), 2);
    std::vector<std::string> keys;
    while (walking.Next()) keys.push_back(walking.Key() + "=" + std::to_string(walking.Value()));
    EXPECT_EQ(keys, (std::vector<std::string>{"kept=20", "new=30"}));
    ANameMap<int> copy(target);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Lookup("new"), 30);
}

TEST(AMapTest, ReplaceAllTakesPairsInAnyOrderAndKeepsTheFirstOfAKey) {
    AMap<int, std::string> map;
    map.Lookup(9) = "old";
    map.ReplaceAll({{3, "c"}, {1, "a"}, {2, "b"}, {1, "again"}});
    std::vector<int> keys;
    for (AMapIter it(map); it.Next();) keys.push_back(it.Key());
    EXPECT_EQ(keys, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(*map.Get(1), "a");
    // While an iterator walks the map the old entries are only marked.
    AMapIter walking(map);
    ASSERT_TRUE(walking.Next());
    map.ReplaceAll({{5, "e"}, {5, "f"}});
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(*map.Get(5), "e");
    EXPECT_FALSE(map.Contains(1));
}

}  // namespace

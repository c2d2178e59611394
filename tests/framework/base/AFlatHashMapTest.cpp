#include "framework/base/AFlatHashMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Random insertions (plain and find-or-insert), replacements and removals
// against std::unordered_map, checking every key ever used after each step
// that removes: the shifting back of entries after a removal must leave
// every other key findable.
template <class Key>
void AgreeWithAStandardMap(const std::vector<Key>& keys, std::uint32_t seed) {
    AFlatHashMap<Key, std::int32_t> flat;
    std::unordered_map<Key, std::int32_t> plain;
    std::mt19937 random(seed);
    for (int step = 0; step < 20000; ++step) {
        const Key key = keys[random() % keys.size()];
        const auto value = static_cast<std::int32_t>(random() % 1000);
        switch (random() % 5) {
            case 0: EXPECT_EQ(flat.Insert(key, value), plain.emplace(key, value).second); break;
            case 4: {
                // Finds the present value, or stores the given one.
                const auto [found, stored] = flat.FindOrInsert(key, value);
                const auto [expected, emplaced] = plain.emplace(key, value);
                EXPECT_EQ(stored, emplaced);
                ASSERT_NE(found, nullptr);
                EXPECT_EQ(*found, expected->second);
                EXPECT_EQ(flat.Find(key), found) << "the answer is the stored entry";
                break;
            }
            case 1:
                flat.Assign(key, value);
                plain[key] = value;
                break;
            default: {
                EXPECT_EQ(flat.Erase(key), plain.erase(key) == 1);
                for (const Key k : keys) {
                    const std::int32_t* found = flat.Find(k);
                    const auto expected = plain.find(k);
                    ASSERT_EQ(found != nullptr, expected != plain.end()) << "step " << step;
                    if (found != nullptr) {
                        EXPECT_EQ(*found, expected->second);
                    }
                }
                break;
            }
        }
        ASSERT_EQ(flat.Size(), plain.size());
    }
    std::size_t seen = 0;
    flat.ForEach([&](Key key, std::int32_t value) {
        ++seen;
        EXPECT_EQ(plain.at(key), value);
    });
    EXPECT_EQ(seen, plain.size());
}

TEST(AFlatHashMapTest, IntegerKeysBehaveAsAStandardMap) {
    std::vector<std::int32_t> keys;
    for (std::int32_t i = 1; i <= 300; ++i) keys.push_back(i);  // a running count
    for (std::int32_t i = 1; i <= 40; ++i) keys.push_back(-i * 7919);
    keys.push_back(INT32_MAX);
    AgreeWithAStandardMap(keys, 3);
}

// Pointers as objects lie in memory: close together, and far apart with
// strides that are multiples of large powers of two (which would pile up
// in one place of a table indexed by low address bits alone).
TEST(AFlatHashMapTest, PointerKeysBehaveAsAStandardMap) {
    static char block[1 << 16];
    std::vector<const char*> keys;
    for (int i = 0; i < 200; ++i) keys.push_back(block + 48 * i);
    for (int i = 0; i < 100; ++i) {
        keys.push_back(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(0x100000000ull) +
                                                     static_cast<std::uintptr_t>(i) * (1ull << 24)));
    }
    AgreeWithAStandardMap(keys, 5);
}

// Objects read from a large project lie at a few regular strides in memory
// (an element, then its nodes, made one after the other).  Kept in their
// order, their entries fill long runs of the table that every later lookup
// must walk past: a reopen of a million objects took seconds in the probes.
TEST(AFlatHashMapTest, ObjectsMadeInARowSpreadOverTheTable) {
    struct Case {
        std::uintptr_t stride;  // bytes from one object to the next
        int strides;            // kinds of objects made in turn
    };
    for (const Case c : {Case{16, 1}, Case{48, 1}, Case{96, 2}, Case{112, 3}, Case{4096, 1}, Case{1 << 20, 1}}) {
        AFlatHashMap<const char*, std::int32_t> flat;
        std::uintptr_t at = 0x7f0000000000ull;
        for (std::int32_t i = 0; i < 200000; ++i) {
            // Later kinds a little larger, as a node is beside an element.
            at += c.stride + static_cast<std::uintptr_t>(i % c.strides) * 32;
            ASSERT_TRUE(flat.Insert(reinterpret_cast<const char*>(at), i));
        }
        EXPECT_LE(flat.LongestRun(), 200u) << "stride " << c.stride << " x" << c.strides;
        EXPECT_EQ(*flat.Find(reinterpret_cast<const char*>(at)), 199999);
    }
    AFlatHashMap<std::int32_t, std::int32_t> ids;
    for (std::int32_t id = 1; id <= 200000; ++id) ids.Insert(id * 64, id);
    EXPECT_LE(ids.LongestRun(), 200u);
}

}  // namespace

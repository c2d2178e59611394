#include "framework/base/AFlatHashMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Random insertions, replacements and removals against std::unordered_map,
// checking every key ever used after each step that removes: the shifting
// back of entries after a removal must leave every other key findable.
template <class Key>
void AgreeWithAStandardMap(const std::vector<Key>& keys, std::uint32_t seed) {
    AFlatHashMap<Key, std::int32_t> flat;
    std::unordered_map<Key, std::int32_t> plain;
    std::mt19937 random(seed);
    for (int step = 0; step < 20000; ++step) {
        const Key key = keys[random() % keys.size()];
        const auto value = static_cast<std::int32_t>(random() % 1000);
        switch (random() % 4) {
            case 0: EXPECT_EQ(flat.Insert(key, value), plain.emplace(key, value).second); break;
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

}  // namespace

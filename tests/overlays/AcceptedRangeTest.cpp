// The accepted nodes and their range, made in runs of whole words and
// followed in order, against one plain pass over every value.
#include "overlays/AAcceptedRange.h"

#include "overlays/AOverlayValidRangInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The plain pass: the first accepted value starts the range, and each later
// one replaces an end only when it compares beyond it.
struct PlainPass {
    std::vector<std::uint64_t> bits;
    double lowest = 0.0;
    double highest = 0.0;
};

PlainPass Plain(const std::vector<double>& values, const AOverlayValidRangInfo& conditions) {
    PlainPass pass;
    pass.bits.assign((values.size() + 63) / 64, 0);
    bool any = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        if (!conditions.Accepts(v)) continue;
        pass.bits[i >> 6] |= std::uint64_t{1} << (i & 63);
        if (!any || v > pass.highest) pass.highest = v;
        if (!any || v < pass.lowest) pass.lowest = v;
        any = true;
    }
    return pass;
}

// The same bits, not a number and sign of zero included.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// 64 * words values of v, with the values of changes put at their places.
std::vector<double> Filled(std::size_t words, double v, std::vector<std::pair<std::size_t, double>> changes) {
    std::vector<double> values(words * 64 - 5, v);
    for (const auto& [at, value] : changes) values[at] = value;
    return values;
}

TEST(AcceptedRangeTest, RunsFollowedInOrderGiveThePlainPass) {
    const double negativeNaN = -kNaN;
    const struct {
        const char* name;
        std::vector<double> values;
    } cases[] = {
        {"a not-a-number first", Filled(6, 1.0, {{0, kNaN}, {200, 9.0}, {300, -9.0}})},
        {"a not-a-number first in a later run", Filled(6, 1.0, {{0, 5.0}, {130, negativeNaN}, {131, 50.0}})},
        {"a later run starting with one", Filled(6, 2.0, {{128, kNaN}, {129, 70.0}, {256, -70.0}})},
        {"zeros of both signs", Filled(6, 0.0, {{3, -0.0}, {64, -0.0}, {200, -0.0}})},
        {"a negative zero first", Filled(6, -0.0, {{100, 0.0}, {300, 0.0}})},
        {"equal extremes in several runs", Filled(6, 3.0, {{10, 8.0}, {150, 8.0}, {20, -8.0}, {330, -8.0}})},
        {"nothing but not-a-number", Filled(3, kNaN, {})},
        {"nothing accepted", Filled(3, -1.0, {})},
        {"accepted only in the last run", Filled(6, -1.0, {{360, 4.0}, {362, 2.0}})},
        // Ends of equal value and other bits, the first a few places before
        // the other (in a later lane of eight than the other's).
        {"a negative zero before a zero above the rest", Filled(6, -1.0, {{69, -0.0}, {74, 0.0}, {200, -0.0}})},
        {"a zero before a negative zero below the rest", Filled(6, 1.0, {{69, 0.0}, {74, -0.0}, {301, 0.0}})},
        {"zeros both ways among not-a-numbers",
         Filled(6, kNaN, {{1, 7.0}, {70, -0.0}, {73, 0.0}, {75, 8.0}, {130, 0.0}, {133, -0.0}, {140, -4.0}})},
    };
    AOverlayValidRangInfo everything;
    AOverlayValidRangInfo positive;
    positive.SetType1(AOverlayValidRangInfo::kGreaterOrEqual);
    positive.SetValue1(0.0);
    for (const auto& c : cases) {
        for (const AOverlayValidRangInfo* conditions : {&everything, &positive}) {
            SCOPED_TRACE(testing::Message() << c.name << (conditions == &positive ? ", only >= 0" : ""));
            const PlainPass plain = Plain(c.values, *conditions);
            const std::size_t words = plain.bits.size();
            // The runs end at each of these words (the last at the end).
            const std::vector<std::vector<std::size_t>> splits = {{}, {1}, {2}, {2, 4}, {1, 2, 3, 4, 5}, {3}};
            for (const std::vector<std::size_t>& ends : splits) {
                std::vector<std::uint64_t> bits(words, ~std::uint64_t{0});
                AAcceptedRange range;
                std::size_t first = 0;
                std::vector<std::size_t> all = ends;
                all.push_back(words);
                for (const std::size_t end : all) {
                    if (end <= first || end > words) continue;
                    range.Follow(AAcceptedRange::MarkAccepted(c.values, *conditions, bits.data(), first, end));
                    first = end;
                }
                SCOPED_TRACE(testing::Message() << ends.size() + 1 << " runs");
                EXPECT_EQ(bits, plain.bits);
                EXPECT_TRUE(SameBits(range.Lowest(), plain.lowest)) << range.Lowest() << " " << plain.lowest;
                EXPECT_TRUE(SameBits(range.Highest(), plain.highest)) << range.Highest() << " " << plain.highest;
            }
        }
    }
}

}  // namespace

/*
 * Checks the flag word of XGraphicObject, its reading from older formats, and its selecting,
 * containment and drawing rules. The flag tests use plain objects; the others use RectObject,
 * which supplies bounds and counts redraws, so that a call without effect can be told from one
 * that worked. Tables of cases feed the parameterised tests. Selecting, containment and drawing
 * are called with a null view, so those paths must work without one.
 */
#include <gtest/gtest.h>

#include "SelectionTestSupport.h"
#include "document/layers/XGraphicObject.h"
#include "tests/framework/base/StreamTestSupport.h"

namespace selection_test {
namespace {

struct OptionsCase {
    const char* name;
    bool option1, option2, option3;
    std::uint32_t flags;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class XGraphicObjectOptions : public testing::TestWithParam<OptionsCase> {};

TEST_P(XGraphicObjectOptions, ANewObjectIsMarkedAndVisibleWithItsOptions) {
    const OptionsCase& c = GetParam();
    XGraphicObject object(c.option1, c.option2, c.option3);
    EXPECT_EQ(object.GetGraphicFlags(), c.flags);
    EXPECT_EQ(object.GetOption1(), c.option1 ? 1 : 0);
    EXPECT_EQ(object.GetOption2(), c.option2 ? 1 : 0);
    EXPECT_EQ(object.GetOption3(), c.option3 ? 1 : 0);
}

// Every new object starts with 0xA0, and the options add 0x01, 0x04 and 0x10: all three give 0xA0
// + 0x15 = 0xB5. The names must stay unique and alphanumeric, as GoogleTest builds test names from
// them.
INSTANTIATE_TEST_SUITE_P(Cases, XGraphicObjectOptions,
                         testing::Values(OptionsCase{"None", false, false, false, 0xA0},
                                         OptionsCase{"All", true, true, true, 0xB5},
                                         OptionsCase{"First", true, false, false, 0xA1},
                                         OptionsCase{"Second", false, true, false, 0xA4},
                                         OptionsCase{"Third", false, false, true, 0xB0}),
                         [](const testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

TEST(XGraphicObject, UserBitsLieAboveTheFixedBits) {
    XGraphicObject object;
    object.SetUserFlag(3);
    // User bit 3 lands on 0x8000 and leaves the fixed 0xA0 as it was.
    EXPECT_EQ(object.GetGraphicFlags(), 0xA0u | 0x8000u);
    EXPECT_EQ(object.TestUserFlag(3), 1);
    EXPECT_EQ(object.TestUserFlag(2), 0);
    EXPECT_TRUE(HasUserFlagPredicate(3)(&object));
    object.ClearUserFlag(3);
    EXPECT_EQ(object.GetGraphicFlags(), 0xA0u);
    EXPECT_FALSE(HasUserFlagPredicate(3)(&object));
}

struct FlagsVersionCase {
    const char* name;
    int version;
    std::uint32_t stored;
    std::uint32_t read;
};

void PrintTo(const FlagsVersionCase& c, std::ostream* os) { *os << c.name; }

class XGraphicObjectReadFlags : public testing::TestWithParam<FlagsVersionCase> {};

TEST_P(XGraphicObjectReadFlags, OldFilesReadAsVisible) {
    const FlagsVersionCase& c = GetParam();
    MemoryFile file;
    XGraphicObject written;
    written.SetGraphicFlags(c.stored);
    streamtest::WriteThrough(file, 1, [&](AStream& s) { written.WriteFlags(s); });
    // Hand the stream an older writer's format version.
    const std::string version = std::to_string(c.version);
    // The stream begins with its version as text. Each version in the table has two digits, like
    // the current one, so two characters are overwritten and nothing behind them shifts.
    file.bytes.replace(0, version.size(), version);
    XGraphicObject object;
    streamtest::ReadThrough(file, 1, [&](AStream& s) {
        // Proves that the patched version is the one being read. A failure leaves only the lambda,
        // so the comparison of flags below still runs.
        ASSERT_EQ(s.GetVersion().DataVersion(), c.version);
        object.ReadFlags(s);
    });
    EXPECT_EQ(object.GetGraphicFlags(), c.read);
}

// Bit 0x80 is visibility. Version 28 gets it added, 0x22 | 0x80 = 0xA2; from 29 on the stored word
// stands. The plain 0x22 also shows that reading replaces the 0xA0 of a new object instead of
// merging with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, XGraphicObjectReadFlags,
    testing::Values(FlagsVersionCase{"Version28SetsVisible", 28, 0x22, 0xA2},
                    FlagsVersionCase{"Version29KeepsTheStoredBit", 29, 0x22, 0x22},
                    FlagsVersionCase{"CurrentVersionKeepsVisible", 82, 0x8082, 0x8082}),
    [](const testing::TestParamInfo<FlagsVersionCase>& info) { return std::string(info.param.name); });

TEST(XGraphicObject, SelectingAndDeselectingRedrawOnlyOnAChange) {
    RectObject object(ALocalRect{0, 0, 10, 10});
    object.Select(nullptr);
    // The repeated call must not raise the redraw count, which therefore goes 1, 2, 3 over the
    // three real changes.
    object.Select(nullptr);
    EXPECT_EQ(object.IsSelected(), 1);
    EXPECT_EQ(object.redraws, 1);
    object.Deselect(nullptr);
    object.Deselect(nullptr);
    EXPECT_EQ(object.IsSelected(), 0);
    EXPECT_EQ(object.redraws, 2);
    object.ToggleSelect(nullptr);
    EXPECT_EQ(object.IsSelected(), 1);
    EXPECT_EQ(object.redraws, 3);
}

struct InsideCase {
    const char* name;
    ALocalRect bounds;
    int inside;
};

void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.name; }

class XGraphicObjectInsideRect : public testing::TestWithParam<InsideCase> {};

TEST_P(XGraphicObjectInsideRect, InsideOrEmpty) {
    RectObject object(GetParam().bounds);
    EXPECT_EQ(object.IsInsideRect(nullptr, ALocalRect{10, 10, 100, 50}), GetParam().inside);
}

// The tested area spans x 10 to 110 and y 10 to 60. Equal bounds count as inside, while width 101
// ends at 111 and does not. Bounds with no width or no height count as inside wherever they lie.
INSTANTIATE_TEST_SUITE_P(
    Cases, XGraphicObjectInsideRect,
    testing::Values(InsideCase{"ZeroWidthFarAway", ALocalRect{500, 500, 0, 20}, 1},
                    InsideCase{"ZeroHeightFarAway", ALocalRect{-500, 0, 20, 0}, 1},
                    InsideCase{"EdgesTouching", ALocalRect{10, 10, 100, 50}, 1},
                    InsideCase{"OnePixelOut", ALocalRect{10, 10, 101, 50}, 0},
                    InsideCase{"Outside", ALocalRect{200, 10, 10, 10}, 0}),
    [](const testing::TestParamInfo<InsideCase>& info) { return std::string(info.param.name); });

TEST(XGraphicObject, DrawingNeedsVisibilityAndAStrictOverlap) {
    struct Counting : RectObject {
        using RectObject::RectObject;
        // Counts instead of drawing, so the calls show just the decision of DrawIfInRect.
        void Draw(AView*, const ALocalRect&, int) override { ++draws; }
        int draws = 0;
    };
    Counting object(ALocalRect{10, 10, 10, 10});
    object.DrawIfInRect(nullptr, 0, ALocalRect{20, 10, 5, 5}, 0);  // touches the right edge only
    EXPECT_EQ(object.draws, 0);
    // The object covers pixels 10 to 19, so an area starting at 19,19 shares exactly one pixel
    // with it, and that is enough.
    object.DrawIfInRect(nullptr, 0, ALocalRect{19, 19, 5, 5}, 0);
    EXPECT_EQ(object.draws, 1);
    object.SetVisible(0);
    // The same area as before, so only the visibility can account for the count staying at 1.
    object.DrawIfInRect(nullptr, 0, ALocalRect{19, 19, 5, 5}, 0);
    EXPECT_EQ(object.draws, 1);
}

}  // namespace
}  // namespace selection_test

/*
 * Checks the argument, environment, memory and character helpers by calling them directly and
 * comparing what they return. Much of what they work on is shared by the whole process: the
 * argument vector, the translate procedures, the environment and the planned allocation failure. A
 * test that changes any of it therefore has to undo the change, or the next test starts from it.
 */
#include "kit/core/args.h"
#include "kit/core/char.h"
#include "kit/core/env.h"
#include "kit/core/ptr.h"
#include "kit/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

TEST(ArgsTest, KeepsACopyOfTheVector) {
    char first[] = "velmo";
    char second[] = "model.lwb";
    const char* vector[] = {first, second, nullptr};
    ARGS_Init(2, vector);
    first[0] = 'X';  // the caller's storage may go away
    EXPECT_EQ(ARGS_GetNum(), 2);
    ARGS_Init(3, vector);  // a null entry ends the vector early
    EXPECT_EQ(ARGS_GetNum(), 2);
    // A null vector is accepted with a count of zero, and it replaces the earlier arguments.
    ARGS_Init(0, nullptr);
    EXPECT_EQ(ARGS_GetNum(), 0);
}

std::optional<std::string> TranslatePath(std::string_view name) {
    if (name == "KITTEST_PATH") return std::string("from-path-proc");
    return std::nullopt;
}

// Also answers KITTEST_PATH, so the value returned for that name shows which of the two procedures
// was asked first.
std::optional<std::string> TranslateAll(std::string_view name) {
    if (name.substr(0, 8) == "KITTEST_") return std::string("from-all-proc");
    return std::nullopt;
}

class EnvTest : public testing::Test {
protected:
    // Runs after a failed assertion too. Some tests register nothing, so removing an unregistered
    // procedure has to be harmless.
    void TearDown() override {
        ENV_UnregisterTranslateProc(TranslatePath);
        ENV_UnregisterTranslateProc(TranslateAll);
        unsetenv("KITTEST_PATH");
        unsetenv("KITTEST_OTHER");
    }
};

TEST_F(EnvTest, DefaultTranslationIsTheEnvironment) {
    EXPECT_EQ(ENV_DefTranslate("KITTEST_PATH"), std::nullopt);
    setenv("KITTEST_PATH", "/a;/b", 1);
    EXPECT_EQ(ENV_DefTranslate("KITTEST_PATH"), "/a;/b");
    EXPECT_EQ(ENV_Translate("KITTEST_PATH"), "/a;/b");
    // A variable set to nothing is still set: the answer is an empty string, not nullopt.
    setenv("KITTEST_OTHER", "", 1);
    EXPECT_EQ(ENV_DefTranslate("KITTEST_OTHER"), "");
    EXPECT_EQ(ENV_DefTranslate("KITTEST_PATH=x"), std::nullopt);
}

TEST_F(EnvTest, ProceduresComeBeforeTheDefaultNewestFirst) {
    setenv("KITTEST_PATH", "env", 1);
    setenv("KITTEST_OTHER", "env-other", 1);
    ENV_RegisterTranslateProc(TranslateAll, 1);
    ENV_RegisterTranslateProc(TranslatePath, 1);
    EXPECT_EQ(ENV_Translate("KITTEST_PATH"), "from-path-proc");
    // The newest procedure answers none: the next one serves the name.
    EXPECT_EQ(ENV_Translate("KITTEST_OTHER"), "from-all-proc");
    // Neither procedure knows HOME. Comparing with the default lookup holds whether or not HOME is
    // set.
    EXPECT_EQ(ENV_Translate("HOME"), ENV_DefTranslate("HOME"));
    // Registered again behind the others: the older one now answers first.
    ENV_RegisterTranslateProc(TranslatePath, 0);
    EXPECT_EQ(ENV_Translate("KITTEST_PATH"), "from-all-proc");
    ENV_UnregisterTranslateProc(TranslateAll);
    EXPECT_EQ(ENV_Translate("KITTEST_PATH"), "from-path-proc");
    // One removal is enough after two registrations: the second moved the procedure instead of
    // adding an entry, or it would still answer below.
    ENV_UnregisterTranslateProc(TranslatePath);
    EXPECT_EQ(ENV_Translate("KITTEST_PATH"), "env");
}

TEST(PtrTest, NewBlocksAreZeroedAndResizingKeepsTheContent) {
    auto* block = static_cast<unsigned char*>(PTR_New(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(block[i], 0) << i;
    for (int i = 0; i < 64; ++i) block[i] = static_cast<unsigned char>(i);
    // Growing may move the block, so the call takes the pointer's address and updates it.
    ASSERT_TRUE(PTR_SetSize(&block, 1 << 20));
    for (int i = 0; i < 64; ++i) ASSERT_EQ(block[i], i);
    ASSERT_TRUE(PTR_SetSize(&block, 10));
    for (int i = 0; i < 10; ++i) ASSERT_EQ(block[i], i);
    PTR_Dispose(block);
    PTR_Dispose(nullptr);
}

TEST(PtrTest, ImpossibleSizesAnswerNullAndLeaveTheBlockAlone) {
    EXPECT_EQ(PTR_New(SIZE_MAX), nullptr);
    // The cast comes before the addition, which would overflow as a signed sum.
    EXPECT_EQ(PTR_New(static_cast<std::size_t>(PTRDIFF_MAX) + 1), nullptr);
    auto* block = static_cast<char*>(PTR_New(4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abc", 4);
    char* before = block;
    // After a failed resize the caller still owns the old block and must dispose of it.
    EXPECT_FALSE(PTR_SetSize(&block, SIZE_MAX));
    EXPECT_EQ(block, before);
    EXPECT_STREQ(block, "abc");
    PTR_Dispose(block);
}

TEST(PtrTest, ZeroSizeGivesDistinctUsableBlocks) {
    void* a = PTR_New(0);
    void* b = PTR_New(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    PTR_Dispose(a);
    PTR_Dispose(b);
}

TEST(PtrTest, TheTestDriverFailsOneChosenCall) {
    // The argument is the number of calls let through first: with 1, the second call fails and the
    // third works again.
    kit::testing::FailNextPtrNew(1);
    void* first = PTR_New(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(PTR_New(8), nullptr);
    void* after = PTR_New(8);
    EXPECT_NE(after, nullptr);
    kit::testing::FailNextPtrNew();
    kit::testing::Reset();  // cancels the failure not yet met
    void* kept = PTR_New(8);
    EXPECT_NE(kept, nullptr);
    for (void* block : {first, after, kept}) PTR_Dispose(block);
}

TEST(CharTest, TextThatIsNotUtf8IsReadAsLatin1) {
    // Latin-1 bytes from 0x80 up become two bytes: 0xfc turns into c3 bc. Literals are split where
    // a following letter such as c would extend the hex escape.
    const struct {
        const char* text;
        bool utf8;
        const char* shown;
    } cases[] = {
        {"plain", true, "plain"},
        {"", true, ""},
        {"Br\xc3\xbc" "cke", true, "Br\xc3\xbc" "cke"},
        {"\xe2\x82\xac 5", true, "\xe2\x82\xac 5"},
        {"Br\xfc" "cke", false, "Br\xc3\xbc" "cke"},
        // Cut short, overlong, or a lone continuation byte.
        {"\xc3", false, "\xc3\x83"},
        {"\xc0\xaf", false, "\xc3\x80\xc2\xaf"},
        {"\xb0" "C", false, "\xc2\xb0" "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CHAR_IsUtf8(c.text), c.utf8);
        EXPECT_EQ(CHAR_ToUtf8(c.text), c.shown);
    }
}

TEST(CharTest, AsciiBlanks) {
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) EXPECT_TRUE(CHAR_AsciiIsSpace(c)) << c;
    // 0x85 and 0xa0 are blanks in Latin-1 but not in ASCII; -96 is 0xa0 held in a signed char.
    for (int c : {0, int{'a'}, int{'0'}, int{'_'}, 0x1c, 0x85, 0xa0, -96}) {
        EXPECT_FALSE(CHAR_AsciiIsSpace(c)) << c;
    }
}

}  // namespace

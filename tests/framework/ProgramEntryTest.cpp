/*
 * Checks the pieces that a program start is built from: cutting the command line into words,
 * answering environment names for the kit, and running registered start-up functions. SplitLine
 * runs the splitter on a private copy and hands back strings that outlive the argument vector. The
 * environment answers are remembered after the first request, so the tests must make the code
 * forget them before a new value counts. The start-up functions leave one letter each in a shared
 * string, from which their order is read.
 */
#include "framework/ProgramEntry.h"

#include "framework/SystemServices.h"
#include "kit/core/env.h"
#include "kit/platform/folders.h"
#include "tests/framework/ScopedEnv.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using fwtest::ScopedEnv;

// Splits a copy of the line; answers the count and the entries after the
// program's file, checking that the vector ends with a null entry.
struct Split {
    // Stays at -1 if the splitter never writes a count, which no expected value matches.
    int count = -1;
    std::string programFile;
    std::vector<std::string> words;
};

Split SplitLine(const char* line) {
    std::vector<char> text;
    // The splitter writes into the text it is given, so a literal cannot be passed. The + 1 takes
    // the closing null along.
    if (line != nullptr) text.assign(line, line + std::char_traits<char>::length(line) + 1);
    Split result;
    char** vector = nullptr;
    SplitCommandLine(nullptr, line != nullptr ? text.data() : nullptr, &result.count, &vector);
    EXPECT_NE(vector, nullptr);
    if (vector == nullptr) return result;
    result.programFile = vector[0];
    // Entry 0 is the program's file, so the words start at 1. They are copied because the entries
    // point into the local text and the vector is freed below.
    for (int i = 1; i < result.count; ++i) result.words.emplace_back(vector[i]);
    EXPECT_EQ(vector[result.count], nullptr);
    FreeArgumentVector(vector);
    return result;
}

using Words = std::vector<std::string>;

TEST(SplitCommandLineTest, OnlyBlanksSeparateWords) {
    struct Case {
        const char* line;
        Words words;
    };
    // Quotes and tabs are ordinary characters here, so a quoted path with a blank in it becomes
    // two words that keep their quotes. Null, empty and blank lines give no words at all.
    const Case cases[] = {
        {"a  b", {"a", "b"}},
        {"\"C:\\My Models\\pit.lwb\"", {"\"C:\\My", "Models\\pit.lwb\""}},
        {"", {}},
        {"    ", {}},
        {nullptr, {}},
        {"  lead trail  ", {"lead", "trail"}},
        {"tab\tinside 'single quoted'", {"tab\tinside", "'single", "quoted'"}},
        {"x", {"x"}},
    };
    for (const Case& c : cases) {
        const Split split = SplitLine(c.line);
        const std::string label = c.line != nullptr ? c.line : "(null)";
        // The count includes the program's file: "a  b" gives 3, and an empty line gives 1.
        EXPECT_EQ(split.count, static_cast<int>(c.words.size()) + 1) << label;
        EXPECT_EQ(split.words, c.words) << label;
        EXPECT_EQ(split.programFile, kit::ProgramFile()) << label;
    }
}

TEST(SplitCommandLineTest, ManyWordsAreAllKept) {
    std::string line;
    Words expected;
    for (int i = 0; i < 300; ++i) {
        expected.push_back("w" + std::to_string(i));
        // Every seventh word is followed by three blanks, so runs of blanks are met in a long line
        // too.
        line += expected.back() + (i % 7 == 0 ? "   " : " ");
    }
    const Split split = SplitLine(line.c_str());
    EXPECT_EQ(split.count, 301);
    EXPECT_EQ(split.words, expected);
}

TEST(SplitCommandLineTest, WordsAreCutInPlaceInTheText) {
    char text[] = "one two";
    int count = 0;
    char** vector = nullptr;
    SplitCommandLine(nullptr, text, &count, &vector);
    // In "one two" the first word starts at offset 0, the blank at offset 3 becomes a null, and
    // the second word starts at offset 4. The vector points into the caller's text, which must
    // therefore live as long as the vector is used.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(vector[1], text);
    EXPECT_EQ(vector[2], text + 4);
    EXPECT_EQ(text[3], '\0');
    FreeArgumentVector(vector);
}

class TranslateEnvironmentNameTest : public testing::Test {
protected:
    void SetUp() override {
        ForgetSystemSettings();
        ForgetEnvironmentTranslation();
    }
    void TearDown() override {
        // Done here so that the function is also taken out when the test that installs it stops
        // early.
        ENV_UnregisterTranslateProc(&TranslateEnvironmentName);
        ForgetEnvironmentTranslation();
    }
};

TEST_F(TranslateEnvironmentNameTest, ToolkitPathEndsWithTheProgramFolder) {
    const std::string folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    struct Case {
        std::optional<std::string> value;
        std::string expected;
    };
    // The program folder is joined on with a semicolon, but stands alone, without a leading
    // semicolon, when the variable is unset or empty.
    const Case cases[] = {
        {"/usr/share/velmo;/home/u/res", "/usr/share/velmo;/home/u/res;" + folder},
        {std::nullopt, folder},
        {"", folder},
    };
    for (const Case& c : cases) {
        ScopedEnv env("ND_PATH", c.value);
        // Without this the second case would get the answer remembered from the first.
        ForgetEnvironmentTranslation();
        EXPECT_EQ(TranslateEnvironmentName("ND_PATH"), c.expected) << c.value.value_or("(unset)");
    }
}

TEST_F(TranslateEnvironmentNameTest, ToolkitPathIsWorkedOutOnce) {
    ScopedEnv env("ND_PATH", "/first");
    const std::optional<std::string> first = TranslateEnvironmentName("ND_PATH");
    ScopedEnv later("ND_PATH", "/second");
    EXPECT_EQ(TranslateEnvironmentName("ND_PATH"), first);
}

TEST_F(TranslateEnvironmentNameTest, OtherNamesAreLeftToTheDefault) {
    ScopedEnv menu("ND_NATIVEMENU", "1");
    ScopedEnv other("VELMO_TEST_NAME", "value");
    // The answer is 0 although the environment says 1.
    EXPECT_EQ(TranslateEnvironmentName("ND_NATIVEMENU"), "0");
    // A name must match in full and in case. No value means that the function has no answer, even
    // for VELMO_TEST_NAME, which is set.
    for (const char* name : {"VELMO_TEST_NAME", "ND_PATHS", "ND_PAT", "nd_path", "", "HOME"}) {
        EXPECT_EQ(TranslateEnvironmentName(name), std::nullopt) << name;
    }
}

TEST_F(TranslateEnvironmentNameTest, InstalledInFrontOfTheKitsTranslation) {
    ScopedEnv path("ND_PATH", "/res");
    ScopedEnv other("VELMO_TEST_NAME", "value");
    ENV_RegisterTranslateProc(&TranslateEnvironmentName, 1);
    EXPECT_EQ(ENV_Translate("ND_PATH"), "/res;" + GetProgramFolder());
    EXPECT_EQ(ENV_Translate("ND_NATIVEMENU"), "0");
    // Here the missing answer passes the name on to the kit's own translation, which finds the
    // value in the environment.
    EXPECT_EQ(ENV_Translate("VELMO_TEST_NAME"), "value");
}

std::string gCalls;
void CallA() { gCalls += 'a'; }
void CallB() { gCalls += 'b'; }
void CallLate() { gCalls += 'l'; }
ARegistrationList* gListUnderTest = nullptr;
// Adds to the list while RunAll is walking it, which the run has to survive.
void CallAndRegisterLate() {
    gCalls += 'r';
    gListUnderTest->Add(&CallLate);
}

TEST(StartupFunctionsTest, RunInTheOrderOfRegistration) {
    ARegistrationList list;
    gListUnderTest = &list;
    // CallB is registered twice and runs twice. The order is b, r, a, b, and then l, because
    // CallLate goes to the end of the list and is still reached in the same run.
    for (AStartupFunction f : {&CallB, &CallAndRegisterLate, &CallA, &CallB}) list.Add(f);
    gCalls.clear();
    list.RunAll();
    EXPECT_EQ(gCalls, "brabl");
    // The list is local to the test, so the pointer must not outlast it.
    gListUnderTest = nullptr;
}

TEST(StartupFunctionsTest, RegistrarsAppendToTheProgramsList) {
    ARegistrationList& list = StartupFunctionList();
    // The program's list may already hold functions registered elsewhere, so positions are counted
    // from its present length.
    const int before = list.Count();
    RegisterStartupFunction first(&CallA);
    RegisterStartupFunction second(&CallB);
    ASSERT_EQ(list.Count(), before + 2);
    EXPECT_EQ(list[before], &CallA);
    EXPECT_EQ(list[before + 1], &CallB);
}

}  // namespace

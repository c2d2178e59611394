// Generated and damaged texts end in their value or in a message line, never
// in a crash: deep nesting is refused by the parser, and long chains are
// parsed, compiled, walked, evaluated and deleted without recursion.
#include "expression/AExpression.h"

#include "ExpressionTestSupport.h"
#include "expression/AParser.h"
#include "expression/ExpressionValues.h"
#include "kit/core/err.h"
#include "tests/support/ChildProcesses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace expr;

namespace {

std::string Repeat(const std::string& piece, std::size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t k = 0; k < count; ++k) text += piece;
    return text;
}

const std::string kTooDeep =
    "* The formula is nested too deeply: more than 1000 brackets, signs or calls inside each other.\n";

const std::string kTooLong = "* The formula is too long: more than 8388608 operands, operators and brackets.\n";

const std::string kUnknownThenTrailing =
    "* Unknown character encountered.\n* Unknown character encountered when expecting one of: +, -, *, /.\n";

// "x + c + x + c ..." of ten megabytes: 82 000 terms (a recursive walk fell
// over at 75 000), padded with blanks to keep the test fast; and its value at
// x = 0.5 summed in the same order.
struct LongSum {
    std::string text = "x";
    double value = 0.5;
    LongSum() {
        const std::string pair = " + 12345678.9012345 + x" + std::string(233, ' ');
        text.reserve(10u << 20);
        while (text.size() + pair.size() <= (10u << 20)) {
            text += pair;
            value = value + 12345678.9012345;
            value = value + 0.5;
        }
    }
};

struct Case {
    std::string name;
    std::string text;
    // The value at x = 0.5, or the message that the parse must leave.
    double value = 0.0;
    std::string message;
};

std::vector<Case> Cases() {
    static const LongSum sum;
    return {
        {"Parentheses999", Repeat("(", 999) + "x" + Repeat(")", 999), 0.5, ""},
        {"Parentheses1000", Repeat("(", 1000) + "x" + Repeat(")", 1000), 0.0, kTooDeep},
        {"Parentheses100000", Repeat("(", 100000) + "1" + Repeat(")", 100000), 0.0, kTooDeep},
        {"UnaryMinus100000", Repeat("-", 100000) + "1", 0.0, kTooDeep},
        {"Not100000", Repeat("!", 100000) + "1", 0.0, kTooDeep},
        {"Calls100000", Repeat("h(", 100000) + "1" + Repeat(")", 100000), 0.0, kTooDeep},
        {"UnaryMinus998", Repeat("-", 998) + "x", 0.5, ""},
        {"Sum10MB", sum.text, sum.value, ""},
        // 16.8 MB of "1+1+...": refused before a node is built.
        {"Ones8388608", Repeat("1+", 8388607) + "1", 0.0, kTooLong},
        // The bound counts operands and operators alike: a sum of one term
        // more than 4 194 304 is refused (the README says so).
        {"Ones4194305", Repeat("1+", 4194304) + "1", 0.0, kTooLong},
        {"Name64KB", Repeat("n", 65536), 0.0,
         "* Unknown Layer or Parameter name encountered: '" + Repeat("n", 65536) + "'.\n"},
        {"InvalidUtf8", "1 + \xC3\x28 + \xFF\xFE", 0.0, kUnknownThenTrailing},
        {"EmbeddedNul", std::string("1 +\0 2", 6), 0.0, kUnknownThenTrailing},
    };
}

class HostileText : public testing::TestWithParam<Case> {};

TEST_P(HostileText, EndsInItsValueOrAMessage) {
    const Case& c = GetParam();
    TestOwner owner;
    auto* context = new TestContext;
    owner.AddFunctionContext(context);
    context->Add("x", RealHandler(), [](GeneralValueList&, AEvaluateContext& cx, GeneralValue& r) {
        SetReal(r, cx.fX);
    }, 0).field = AFunctionContext::kFieldX;
    context->Add("h", RealHandler(), [](GeneralValueList& a, AEvaluateContext&, GeneralValue& r) { r = a[0]; });

    AExpression expression(&owner, nullptr);
    expression.SetText(c.text);
    std::string message;
    ERR_Clear();
    const int parsed = expression.Validate(message, 0x7fff, 1);
    AEvaluateContext cx(0.5, 0.0, 1);
    GeneralValue result;
    if (c.message.empty()) {
        ASSERT_EQ(parsed, 1) << message.substr(0, 200) << kit::DescribeError(kit::PendingError()).substr(0, 300);
        expression.Evaluate(cx, result);
        EXPECT_EQ(TypeOf(result), kRealType);
        EXPECT_EQ(RealOf(result), c.value);
        // The walks over the tree do not recurse along the chain either.
        EXPECT_EQ(expression.RefersTo("x", nullptr, 1), 1);
        EXPECT_EQ(expression.BeginRename(), 1);
        EXPECT_EQ(expression.ApplyRename("x", "y"), 0);
    } else {
        EXPECT_EQ(parsed, 0);
        EXPECT_EQ(message.substr(0, 1000), c.message.substr(0, 1000));
        EXPECT_EQ(message.size(), c.message.size());
        EXPECT_EQ(kit::PendingError().messageId, AParser::kParseFailedMessage);
        expression.Evaluate(cx, result);
        EXPECT_EQ(TypeOf(result), kNaNType);
    }
    ERR_Clear();
}

INSTANTIATE_TEST_SUITE_P(Texts, HostileText, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A formula for which memory runs out ends in the language's error, with
// what was built freed, when it is checked; when it is read to be
// evaluated, the memory error passes on (to the command's frames, which
// show the memory alert) and no value is made of it, wherever in the parse
// the memory ran out: at an operand, or at an operator's node, whose
// failure the check names as the operator's.  The parser's seams make the
// allocation fail.
TEST(FormulaMemory, RunningOutWhileParsingEndsInAMessage) {
    const struct {
        const char* where;
        void (*fail)(std::int32_t);
        std::string message;
    } seams[] = {
        {"an operand", &AParser::FailAllocationAfterOperandsForTesting, AParser::kNoMemoryLine},
        {"an operator", &AParser::FailOperatorAfterForTesting, "* Bad operands for operator '+'.\n"},
    };
    TestOwner owner;
    const std::string text = Repeat("1 + ", 999) + "1";
    for (const auto& seam : seams) {
        for (const std::int32_t count : {0, 1, 500, 998}) {
            SCOPED_TRACE(std::string(seam.where) + " after " + std::to_string(count));
            seam.fail(count);
            AExpression expression(&owner, nullptr);
            expression.SetText(text);
            std::string message;
            ERR_Clear();
            EXPECT_EQ(expression.Validate(message, 0x7fff, 1), 0);
            EXPECT_EQ(message, seam.message);
            EXPECT_EQ(kit::PendingError().messageId, AParser::kParseFailedMessage);
            EXPECT_TRUE(AParser::RanOutOfMemory(kit::PendingError()));
            for (const std::int32_t quiet : {0, 1}) {
                seam.fail(count);
                AEvaluateContext quietOrNot(0.5, 0.0, quiet);
                GeneralValue lost;
                EXPECT_THROW(expression.Evaluate(quietOrNot, lost), std::bad_alloc);
                EXPECT_FALSE(AParser::RanOutOfMemory(kit::PendingError())) << "no language's error is left";
            }
            AEvaluateContext cx(0.5, 0.0, 1);
            GeneralValue result;
            // With the memory back, the same text is a number.
            seam.fail(-1);
            expression.Evaluate(cx, result);
            EXPECT_EQ(TypeOf(result), kIntegerType);
            EXPECT_EQ(IntOf(result), 1000);
            ERR_Clear();
        }
    }
}

// The parse and the evaluation of a sum of a million terms with the memory
// held to 50 to 250 MB (tests/children/ParseUnderMemoryLimit.cpp): every
// limit ends in the value, in the language's error (the parse ran out) or
// in the memory error passed on (the evaluation ran out; never a value),
// the small ones in the error and the large ones in the value.
// (A child takes 5 to 20 s under the sanitizers: five limits.)
TEST(FormulaMemory, AParseUnderAMemoryLimitEndsInItsValueOrTheError) {
    std::vector<std::vector<std::string>> limits;
    for (int megabytes = 50; megabytes <= 250; megabytes += 50) limits.push_back({std::to_string(megabytes)});
    const std::vector<testsupport::ChildEnd> ends = testsupport::RunChildren(VELMO_PARSE_UNDER_MEMORY_LIMIT, limits, 3);
    const std::string error = "error " + std::to_string(AParser::kParseFailedMessage) + " ";
    for (std::size_t k = 0; k < limits.size(); ++k) {
        SCOPED_TRACE(limits[k][0] + " MB");
        EXPECT_EQ(ends[k].status, 0) << "signal " << ends[k].signal << ": " << ends[k].output;
        EXPECT_TRUE(ends[k].output == "value 1000000\n" || ends[k].output == "memory\n" ||
                    ends[k].output.starts_with(error))
            << ends[k].output;
    }
    EXPECT_TRUE(ends.front().output.starts_with(error)) << ends.front().output;
    EXPECT_EQ(ends.back().output, "value 1000000\n");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// How much memory the process holds at most since the mark, in bytes:
// writing 5 to clear_refs starts the high-water mark again from what is
// resident now.
class ResidentPeak {
public:
    ResidentPeak() {
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        fStart = Field("VmRSS:");
    }
    std::uint64_t Growth() const {
        const std::uint64_t peak = Field("VmHWM:");
        return peak > fStart ? peak - fStart : 0;
    }

private:
    static std::uint64_t Field(const char* name) {
        std::FILE* f = std::fopen("/proc/self/status", "r");
        if (f == nullptr) return 0;
        char line[256];
        std::uint64_t kilobytes = 0;
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::strncmp(line, name, std::strlen(name)) == 0) {
                kilobytes = std::strtoull(line + std::strlen(name), nullptr, 10);
                break;
            }
        }
        std::fclose(f);
        return kilobytes << 10;
    }
    std::uint64_t fStart = 0;
};

// The program within 4 GB: a child process parses and evaluates the 16.8 MB
// formula, and one of millions of operands, and ends normally.  Without the
// address sanitizer the child runs in a 4 GB address space; the sanitizer
// reserves terabytes of shadow memory at start, with which no address-space
// limit can coexist, so there the child's resident peak is held to 4 GB.
TEST(FormulaMemory, LongFormulasEndInAValueOrAMessageWithinFourGigabytes) {
    constexpr rlim_t kFourGigabytes = rlim_t{4} << 30;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!kAddressSanitizer) {
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = kFourGigabytes;
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        }
        const ResidentPeak peak;
        TestOwner owner;
        // Four million operands take long under the sanitizer; a million
        // shows the same there.
        const std::size_t parsedOperands = kAddressSanitizer ? 1000000 : 4000000;
        for (const std::size_t operands : {std::size_t{8388608}, parsedOperands}) {
            AExpression expression(&owner, nullptr);
            expression.SetText(Repeat("1+", operands - 1) + "1");
            std::string message;
            const int parsed = expression.Validate(message, 0x7fff, 1);
            if (operands > AParser::kMaxTokens / 2 && (parsed != 0 || message != kTooLong)) _exit(4);
            AEvaluateContext cx(0.5, 0.0, 1);
            GeneralValue result;
            expression.Evaluate(cx, result);
            if (operands <= AParser::kMaxTokens / 2 &&
                (TypeOf(result) != kIntegerType || IntOf(result) != static_cast<std::int32_t>(operands)))
                _exit(5);
            ERR_Clear();
        }
        if (peak.Growth() >= kFourGigabytes) _exit(6);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

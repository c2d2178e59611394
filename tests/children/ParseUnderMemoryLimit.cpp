// A child process of the expression tests (FormulaMemory in
// tests/expression/AExpressionLimitsTest.cpp): parses and evaluates the sum
// "1+1+...+1" of a million terms with the memory it may take beyond what it
// holds at the start held to the number of megabytes given, and writes what
// the formula ended in: "value 1000000", "error <message id> <first line>"
// for the language's error of a parse that ran out, or "memory" when the
// evaluation ran out and passed the memory error on (std::bad_alloc, which
// the command's frames turn into the memory alert; never a value).  Exit
// status 0 when it ended in one of those, 1 for anything else.
//
// The memory is held as MemoryLimit.h says.
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/AParseNode.h"
#include "expression/AParser.h"
#include "expression/ExpressionValues.h"
#include "framework/base/GeneralValue.h"
#include "kit/core/err.h"
#include "tests/children/MemoryLimit.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: parse_under_memory_limit <megabytes>\n", stderr);
        return 2;
    }
    const std::size_t limit = std::strtoull(argv[1], nullptr, 10) << 20;
    constexpr std::int32_t kTerms = 1000000;
    std::string text;
    for (std::int32_t i = 1; i < kTerms; ++i) text += "1+";
    text += "1";

    AExpression expression(nullptr, nullptr);
    expression.SetText(text);
    text.clear();
    text.shrink_to_fit();
    std::string message;
    message.reserve(256);
    AEvaluateContext context(0.0, 0.0, 1);
    GeneralValue result;

    if (!memorylimit::Arm(limit)) return 2;
    ERR_Clear();
    const int parsed = expression.Validate(message, 0x7fff, 1);
    bool ranOut = false;
    if (parsed != 0) {
        try {
            expression.Evaluate(context, result);
        } catch (const std::bad_alloc&) {
            ranOut = true;
        }
    }
    memorylimit::Disarm();
    if (ranOut) {
        std::puts("memory");
        return 0;
    }
    const kit::ErrorRecord error = kit::PendingError();

    if (parsed != 0 && expr::TypeOf(result) == kIntegerType && expr::IntOf(result) == kTerms) {
        std::printf("value %d\n", expr::IntOf(result));
        return 0;
    }
    // The parse ran out.
    const std::string line = parsed == 0 ? message : error.args[0];
    const bool noMemory =
        line == AParser::kNoMemoryLine || line == "* Bad operands for operator '+'.\n";
    const bool failed = parsed == 0 || expr::TypeOf(result) == kNaNType;
    std::printf("error %d %s", error.messageId, line.c_str());
    return failed && noMemory && error.messageId == AParser::kParseFailedMessage ? 0 : 1;
}

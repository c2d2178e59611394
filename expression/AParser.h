// The expression parser: a hand-written lexer and a recursive-descent parser
// with one token of look-ahead.  It types every node as it builds it, inserts
// the conversions that the operand types call for, resolves names through the
// expression's function owner, and converts the result to the wanted type.
//
// It does not stop at the first error: it collects message lines, each
// beginning with "* ", and any line makes the whole parse fail.  A failed
// parse leaves the pending error (severity 3, code 5002, message 5011, "@1"
// the collected lines) and raises nothing; so does a text too long for the
// parser's bound or for the memory there is.
#pragma once

#include "framework/base/AObject.h"
#include "kit/core/err.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ADataHandler;
class AFunction;
class AFunctionContext;
class AParseNode;
class ParseNodeBlock;
class XFunctionAware;

class AParser : public AObject {
public:
    // Token codes; characters that stand for themselves are their own code.
    enum Token : std::int32_t {
        kNot = '!',
        kAnd = '&',
        kOpenRound = '(',
        kCloseRound = ')',
        kTimes = '*',
        kPlus = '+',
        kComma = ',',
        kMinus = '-',
        kDivide = '/',
        kOpenSquare = '[',
        kCloseSquare = ']',
        kOr = '|',
        kName = 256,
        kReal = 257,
        kDot = 258,
        kInteger = 259,
        kString = 260,
        kNotAvailable = 261,
        kEnd = 262,
        kEqual = 263,
        kNotEqual = 264,
        kGreater = 265,
        kGreaterEqual = 266,
        kLessEqual = 267,
        kLess = 268,
        kUnknown = 269,
    };

    // Error code and message ids of the expression language.
    static constexpr int kErrorSeverity = 3;
    static constexpr int kErrorCode = 5002;
    static constexpr int kParseFailedMessage = 5011;
    // How deeply brackets, unary operators, argument lists and suffixes may
    // nest.  Far above any formula written by hand; it keeps a generated
    // formula from exhausting the stack.  Left-to-right chains ("a + b + ...")
    // do not nest and have no limit.
    static constexpr std::int32_t kMaxNesting = 1000;
    // How many tokens (operands, operators, brackets, commas) a formula may
    // hold: some eight million, a text of 8 MB and more, whose tree and
    // program take about a gigabyte.  A longer text is refused with a
    // message before any of it is built, instead of exhausting the memory.
    static constexpr std::int32_t kMaxTokens = 1 << 23;
    // The line of a formula for which memory could not be had.
    static const char* const kNoMemoryLine;
    // Whether the error is the one a parse that ran out of memory leaves.
    static bool RanOutOfMemory(const kit::ErrorRecord& error);

    // For tests: the parse runs out of memory after this many more
    // operands (negative: never).
    static void FailAllocationAfterOperandsForTesting(std::int32_t operands);
    // For tests: the node of the operator after this many more typed
    // operators finds no memory (negative: never).
    static void FailOperatorAfterForTesting(std::int32_t operators);

    AParser(std::string text, XFunctionAware* owner, std::int32_t initialFlags);
    ~AParser() override;

    AParser(const AParser&) = delete;
    AParser& operator=(const AParser&) = delete;

    // Parses the whole text.  Answers the root of the tree, owned by the
    // caller, or null when the text does not parse (the pending error is then
    // set).  `wanted` is the handler of the result type the caller wants, or
    // null.  `dollarNames` (names written between "$" signs) is not supported
    // and must be null.
    AParseNode* Parse(ADataHandler* wanted, std::int32_t* dollarNames = nullptr);

    const std::string& MessageText() const { return fMessages; }

    // The lexer: reads the next token and answers its code.
    std::int32_t NextToken();
    // The character at the position as a signed byte (bytes 0x80..0xFF are
    // negative), -1 at the end; reading past the end still advances.
    std::int32_t NextChar();
    void UnreadChar();

    // What the most recent tokens left behind.
    const std::string& TokenText() const { return fTokenText; }
    double NumberValue() const { return fNumber; }
    std::int32_t TokenStart() const { return fTokenStart; }

private:
    struct Resolution {
        AFunctionContext* context = nullptr;
        XFunctionAware* owner = nullptr;
        void* descriptor = nullptr;
        ADataHandler* handler = nullptr;
        std::int32_t type = 0;
    };

    bool AtEnd() const;
    // Counts the text's tokens; false, with the message line collected,
    // when there are more than kMaxTokens.
    bool WithinTokenBound();
    std::int32_t LexNumber();
    std::int32_t LexName();

    void Collect(const std::string& line, bool counts = true);
    bool GivingUp() const { return fMessageCount > 5; }

    AParseNode* ParseOr();
    AParseNode* ParseAnd();
    AParseNode* ParseEquality();
    AParseNode* ParseRelation();
    AParseNode* ParseAdditive();
    AParseNode* ParseMultiplicative();
    AParseNode* ParsePrimary(XFunctionAware* owner, const Resolution* before);
    AParseNode* ParseName(XFunctionAware* owner, const Resolution* before);

    // The call node of a resolved name, taking the arguments over.
    std::unique_ptr<AFunction> MakeCall(const std::string& name, Resolution& found,
                                        std::unique_ptr<ParseNodeBlock>& args);
    // Converts the finished tree to the type the caller wants.
    static void ConvertToWanted(std::unique_ptr<AParseNode>& tree, ADataHandler* wanted);

    AParseNode* MakeTyped(std::int32_t op, AParseNode* left, AParseNode* right, bool stringsAllowed);

    bool ResolveName(XFunctionAware* start, const std::string& name, ParseNodeBlock& args,
                     std::int32_t callKind, Resolution& found, std::string& message);

    std::string fText;
    std::int32_t fPosition = 0;
    XFunctionAware* fOwner = nullptr;
    std::int32_t fToken = 0;
    std::string fTokenText;
    double fNumber = 0.0;
    std::int32_t fTokenStart = 0;
    std::string fMessages;
    std::int32_t fMessageCount = 0;
    // Whether an allocation failed anywhere in the parse, whatever line
    // the failure left among the messages.
    bool fRanOutOfMemory = false;
    std::vector<std::int32_t> fFlags;
    std::int32_t fNesting = 0;
};

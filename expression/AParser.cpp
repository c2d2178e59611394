/*
 * Turns the text of one formula into a typed tree of nodes, or into a pending error. Parse first
 * lexes the whole text to bound its size, rewinds, and then descends from ParseOr, the loosest
 * operator level, to ParsePrimary and ParseName, which call back up to ParseOr for brackets and
 * arguments. Each level finds in fToken the first token not yet used and leaves it so for its
 * caller. It answers a raw pointer that the caller owns, or null for a failed operand; the null
 * climbs to the root while parsing goes on to collect further messages. GiveUp, and allocation
 * failures that no operator level handles, end the descent early and reach the same error exit in
 * Parse.
 */
#include "expression/AParser.h"

#include "expression/AFunctionContext.h"
#include "expression/AParseNode.h"
#include "expression/XFunctionAware.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/CharClasses.h"
#include "kit/core/err.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <new>
#include <string>

namespace {

// Characters that end a name.
bool EndsName(int c) {
    // Blanks, dots and digits are not listed, so a name runs through them: "Layer 1.Width+2"
    // starts with the single name "Layer 1.Width", which ResolveName later splits at the dot.
    switch (c) {
    case '+': case '-': case '/': case '*': case '(': case ')': case '[': case ']':
    case '<': case '>': case '!': case '&': case '|': case '=': case ',':
        return true;
    default:
        return false;
    }
}

bool IsAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Converts a number text as the C library's "%lf" would, in the C locale.
double ToDouble(const std::string& text) {
    double value = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity or zero, like strtod.
        const std::size_t e = text.find_first_of("eE");
        // from_chars leaves value untouched when out of range, so the sign of the exponent picks
        // the result: "1e-400" has '-' after the 'e' and gives 0, "1e400" gives HUGE_VAL.
        const bool negativeExponent = e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-';
        return negativeExponent ? 0.0 : HUGE_VAL;
    }
    if (ec != std::errc()) return 0.0;
    return value;
}

// Consulted after a comma in an argument list, so that a stray comma is reported there; the first
// argument goes to ParseOr unchecked.
bool IsArgumentStart(std::int32_t token) {
    switch (token) {
    case '(': case '-': case AParser::kName: case AParser::kNotAvailable:
    case AParser::kReal: case AParser::kInteger: case AParser::kString:
        return true;
    default:
        return false;
    }
}

// Answers 0 for a node without a handler, so callers can compare the code without a null test of
// their own.
std::int32_t HandlerCode(AParseNode* node) {
    ADataHandler* handler = node->ResultHandler();
    return handler != nullptr ? handler->TypeCode() : 0;
}

// An operand that refers to a layer parameter whose values are to be read.
bool IsReferenceToRead(AParseNode* node) {
    return HandlerCode(node) == kLayerParamType && node->ResultType() != kLayerParamType;
}

// ParseName stores the null of a failed argument in the list like any other answer; this finds
// such holes before the list is shown to a context.
bool AnyMissing(const ParseNodeBlock& args) {
    for (std::int32_t i = 0; i < args.Count(); ++i) {
        if (args.At(i) == nullptr) return true;
    }
    return false;
}

}  // namespace

AParser::AParser(std::string text, XFunctionAware* owner, std::int32_t initialFlags)
    : fText(std::move(text)), fOwner(owner) {
    // The bottom entry stays for the parser's whole life, so ResolveName can read fFlags.back()
    // outside any argument list too.
    fFlags.push_back(initialFlags);
}

AParser::~AParser() = default;

// --- Lexer -----------------------------------------------------------------

bool AParser::AtEnd() const { return fPosition >= static_cast<std::int32_t>(fText.size()); }

// The position moves even when there is nothing to read, so one UnreadChar undoes one NextChar at
// the end of the text as well: a final "<" reads -1, steps back, and the next token is kEnd.
std::int32_t AParser::NextChar() {
    const std::int32_t at = fPosition++;
    if (at < 0 || at >= static_cast<std::int32_t>(fText.size())) return -1;
    return static_cast<signed char>(fText[static_cast<std::size_t>(at)]);
}

void AParser::UnreadChar() { --fPosition; }

// Skips blanks, notes the token's start and answers its code. Names and strings leave their text
// in fTokenText and numbers their value in fNumber, and a later token overwrites them, so a caller
// copies what it needs before reading on.
std::int32_t AParser::NextToken() {
    // Blanks between tokens.
    while (!AtEnd()) {
        const char c = fText[static_cast<std::size_t>(fPosition)];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++fPosition;
    }
    fTokenStart = fPosition;
    // The end is told by the position, so that a 0xFF byte is not taken for
    // the end of the text.
    if (AtEnd()) {
        ++fPosition;
        return kEnd;
    }
    const std::int32_t c = NextChar();
    switch (c) {
    case '&': case '(': case ')': case '*': case '+': case ',': case '-': case '/':
    case '[': case ']': case '|':
        return c;
    // Two-character operators are tried first; a character that does not complete one is put back
    // to begin the next token.
    case '!':
        if (NextChar() == '=') return kNotEqual;
        UnreadChar();
        return kNot;
    case '<': {
        const std::int32_t next = NextChar();
        if (next == '=') return kLessEqual;
        if (next == '>') return kNotEqual;
        UnreadChar();
        return kLess;
    }
    case '>':
        if (NextChar() == '=') return kGreaterEqual;
        UnreadChar();
        return kGreater;
    case '=':
        return kEqual;
    case '"': {
        std::string raw;
        while (!AtEnd()) {
            const char ch = fText[static_cast<std::size_t>(fPosition++)];
            if (ch == '"') break;
            raw += ch;
            // The character after a backslash is taken along unseen, so an escaped quote does not
            // end the string. The backslash stays in raw, because UnescapeText does the decoding
            // afterwards.
            if (ch == '\\' && !AtEnd()) raw += fText[static_cast<std::size_t>(fPosition++)];
        }
        fTokenText = UnescapeText(raw);
        return kString;
    }
    // Accepts "$na" and "$n/a" in either case. Otherwise the look-ahead is undone one character at
    // a time until the position is again just behind the '$', which is where LexName expects it;
    // the '$' then becomes the first character of a name.
    case '$': {
        const std::int32_t first = NextChar();
        if (first == 'n' || first == 'N') {
            const std::int32_t second = NextChar();
            if (second == 'a' || second == 'A') return kNotAvailable;
            if (second == '/') {
                const std::int32_t third = NextChar();
                if (third == 'a' || third == 'A') return kNotAvailable;
                UnreadChar();
            }
            UnreadChar();
        }
        UnreadChar();
        return LexName();
    }
    case '\'': {
        // Quotes let a name hold operators and brackets, since the search looks for nothing but
        // the closing quote. Without one, the rest of the text is swallowed and a single kUnknown
        // results, instead of a run of tokens from the middle of a name.
        const std::string::size_type close = fText.find('\'', static_cast<std::size_t>(fPosition));
        if (close == std::string::npos) {
            fPosition = static_cast<std::int32_t>(fText.size());
            return kUnknown;
        }
        fTokenText = fText.substr(static_cast<std::size_t>(fPosition), close - static_cast<std::size_t>(fPosition));
        fPosition = static_cast<std::int32_t>(close) + 1;
        return kName;
    }
    default:
        break;
    }
    // LexNumber reads its first character itself, so that character is put back; LexName, by
    // contrast, counts on it having been consumed. A lone '.' comes this way too and returns as
    // kDot.
    if (IsDigit(c) || c == '.') {
        UnreadChar();
        return LexNumber();
    }
    // Under the Hebrew set-up the high letter bytes start names too.
    const bool hebrewLetter = c < 0 && IsHebrewOn() && IsHighLetterByte(static_cast<unsigned char>(c));
    if (IsAsciiLetter(c) || c == '_' || hebrewLetter) return LexName();
    return kUnknown;
}

// Gathers digits, an optional point and an optional exponent into a text of its own and converts
// that once. No sign is read in front: "-5" is a kMinus token followed by the number 5.
std::int32_t AParser::LexNumber() {
    std::string text;
    bool digits = false;
    bool point = false;
    bool exponent = false;
    auto peek = [this]() -> int {
        return AtEnd() ? -1 : static_cast<unsigned char>(fText[static_cast<std::size_t>(fPosition)]);
    };
    while (IsDigit(peek())) {
        text += static_cast<char>(peek());
        ++fPosition;
        digits = true;
    }
    if (peek() == '.') {
        text += '.';
        ++fPosition;
        point = true;
        while (IsDigit(peek())) {
            text += static_cast<char>(peek());
            ++fPosition;
            digits = true;
        }
    }
    // An exponent needs a digit before it. In "f(1).e" the text is just "." at this point, so the
    // 'e' is left alone and begins the name after the dot.
    if (digits && (peek() == 'e' || peek() == 'E')) {
        exponent = true;
        text += static_cast<char>(peek());
        ++fPosition;
        if (peek() == '+' || peek() == '-' || IsDigit(peek())) {
            text += static_cast<char>(peek());
            ++fPosition;
            while (IsDigit(peek())) {
                text += static_cast<char>(peek());
                ++fPosition;
            }
        }
    }
    fNumber = ToDouble(text);
    if (text == ".") return kDot;
    // kInteger promises a value that fits 32 bits, and ParsePrimary casts on the strength of it.
    // "2147483647" is an integer, "2147483648" becomes kReal, and so do "5." and "1e3" because of
    // how they are written.
    if (!point && !exponent && fNumber >= -2147483648.0 && fNumber <= 2147483647.0) return kInteger;
    return kReal;
}

std::int32_t AParser::LexName() {
    // The first character is taken whatever it is; then everything up to an
    // operator, a bracket, a comma or the end.
    const std::int32_t start = fPosition - 1;
    // The cast keeps high bytes positive for EndsName, which lists none of them, so they continue
    // a name whatever the language set-up.
    while (!AtEnd() && !EndsName(static_cast<unsigned char>(fText[static_cast<std::size_t>(fPosition)]))) {
        ++fPosition;
    }
    fTokenText = fText.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(fPosition - start));
    while (!fTokenText.empty() && fTokenText.back() == ' ') fTokenText.pop_back();
    return kName;
}

// --- Messages --------------------------------------------------------------

void AParser::Collect(const std::string& line, bool counts) {
    // A line with counts false still fails the parse, because Parse tests the text as well, but it
    // does not bring GivingUp nearer, which turns true at the sixth counted line.
    fMessages += line;
    if (counts) ++fMessageCount;
}

// --- Parser ----------------------------------------------------------------

namespace {

// Thrown by the additive and multiplicative levels to end the parse once too
// many lines were collected.
struct GiveUp {};

}  // namespace

const char* const AParser::kNoMemoryLine = "* There is not enough memory for a formula this long.\n";

// The record of a parse that ran out of memory carries the memory line as
// its last argument too, which the message does not show: the operator
// levels leave their own line for the failure.
constexpr int kMemoryMarkArg = 3;

// Two places are looked at because a failure caught in Parse replaces all messages with the memory
// line, while one caught in ParseAdditive or ParseMultiplicative leaves "Bad operands" in args[0]
// and shows only in the marker argument.
bool AParser::RanOutOfMemory(const kit::ErrorRecord& error) {
    return error.messageId == kParseFailedMessage &&
           (error.args[0] == kNoMemoryLine || error.args[kMemoryMarkArg] == kNoMemoryLine);
}

namespace {

// Both counters are shared by all parsers in the process, and -1 means off. The test "x >= 0 &&
// x-- == 0" fires once: set to 2, it lets two pass, throws on the third and is left at -1.
std::int32_t gOperandsBeforeFailure = -1;
std::int32_t gOperatorsBeforeFailure = -1;

}  // namespace

void AParser::FailAllocationAfterOperandsForTesting(std::int32_t operands) { gOperandsBeforeFailure = operands; }

void AParser::FailOperatorAfterForTesting(std::int32_t operators) { gOperatorsBeforeFailure = operators; }

// A trial run of the lexer with no nodes built. It stops at the first token past the limit, then
// rewinds so that Parse can start over, and gives back the buffer of the last token text, which
// may be as long as the formula.
bool AParser::WithinTokenBound() {
    std::int32_t tokens = 0;
    while (NextToken() != kEnd) {
        if (++tokens > kMaxTokens) break;
    }
    fPosition = 0;
    fTokenText.clear();
    fTokenText.shrink_to_fit();
    if (tokens <= kMaxTokens) return true;
    Collect("* The formula is too long: more than " + std::to_string(kMaxTokens) +
            " operands, operators and brackets.\n");
    return false;
}

// Messages and their count are not cleared at the start, so an object serves for one parse. An
// empty text builds no tree and therefore ends in the error exit with no message lines.
AParseNode* AParser::Parse(ADataHandler* wanted, std::int32_t* /*dollarNames*/) {
    std::unique_ptr<AParseNode> tree;
    try {
        if (!WithinTokenBound()) throw GiveUp{};
        fToken = NextToken();
        if (fToken != kEnd) {
            tree.reset(ParseOr());
            // A complete expression must use up the text. In "1 2" ParseOr returns after the 1
            // with the 2 still in fToken, so the tree is dropped.
            if (fToken != kEnd) {
                tree.reset();
                Collect("* Unknown character encountered when expecting one of: +, -, *, /.\n", false);
            }
        }
        if (tree && fMessages.empty() && fMessageCount == 0) ConvertToWanted(tree, wanted);
    } catch (const GiveUp&) {
        tree.reset();
    } catch (const std::bad_alloc&) {
        // What was built goes first, so that the message has room.
        tree.reset();
        // Earlier lines are discarded so that the message consists of the memory line alone, which
        // is what RanOutOfMemory compares with.
        fMessages.clear();
        fMessages.shrink_to_fit();
        Collect(kNoMemoryLine);
        fRanOutOfMemory = true;
    } catch (const kit::Failure&) {
        // A failure raised from below, for instance while a name is looked up, stops here. The
        // empty tree then leads to the error exit even if no line was collected.
        ERR_Catched();
        tree.reset();
        ERR_Recover();
    }
    if (!tree || !fMessages.empty() || fMessageCount > 0) {
        tree.reset();
        kit::ErrorRecord& error = kit::PendingError();
        // The record is cleared before it is filled, so that no argument of an earlier error
        // remains; a stale marker argument would make RanOutOfMemory answer true.
        error = kit::ErrorRecord{};
        error.severity = kErrorSeverity;
        error.code = kErrorCode;
        error.messageId = kParseFailedMessage;
        error.args[0] = fMessages;
        if (fRanOutOfMemory) error.args[kMemoryMarkArg] = kNoMemoryLine;
        return nullptr;
    }
    return tree.release();
}

// Called for a tree that parsed without messages. A layer parameter reference is kept when the
// caller wants a reference; with no wanted type, or when its result type already matches,
// AConvertToValue is put over it. On a type mismatch the conversion below is put directly over the
// reference instead.
void AParser::ConvertToWanted(std::unique_ptr<AParseNode>& tree, ADataHandler* wanted) {
    const bool reference = HandlerCode(tree.get()) == kLayerParamType;
    const std::int32_t want = wanted != nullptr ? wanted->TypeCode() : 0;
    if (reference && (wanted == nullptr || want != kLayerParamType)) {
        if (wanted == nullptr || tree->ResultType() == want) tree.reset(NewOver<AConvertToValue>(tree.release()));
    }
    // The low four bits of the wanted code are masked off before the choice, so codes that differ
    // just there get the same conversion. Booleans share the integer conversion.
    if (wanted != nullptr && tree->ResultType() != want) {
        // Timed types and references take the tree as it is.
        switch (want & ~0xf) {
        case kBooleanType:
        case kIntegerType: tree.reset(NewOver<AConvertToInteger>(tree.release())); break;
        case kRealType: tree.reset(NewOver<AConvertToFloat>(tree.release())); break;
        case kStringType: tree.reset(NewOver<AConvertToString>(tree.release())); break;
        default: break;
        }
    }
}

// Lowest precedence: "a | b & c" groups as a | (b & c), since ParseAnd has taken "b & c" before
// the loop looks for the next '|'. The loop makes chains group from the left.
AParseNode* AParser::ParseOr() {
    std::unique_ptr<AParseNode> left(ParseAnd());
    while (fToken == kOr) {
        fToken = NextToken();
        std::unique_ptr<AParseNode> right(ParseAnd());
        // After a failed operand, left stays null for the rest of the chain. The remaining
        // operands are still parsed for their messages, and their nodes are freed when right goes
        // out of scope.
        if (!left || !right) {
            left.reset();
            continue;
        }
        left.reset(AsLogical(left.release()));
        right.reset(AsLogical(right.release()));
        left.reset(NewOver<ABoolOr>(left.release(), right.release()));
    }
    return left.release();
}

AParseNode* AParser::ParseAnd() {
    std::unique_ptr<AParseNode> left(ParseEquality());
    while (fToken == kAnd) {
        fToken = NextToken();
        std::unique_ptr<AParseNode> right(ParseEquality());
        if (!left || !right) {
            left.reset();
            continue;
        }
        left.reset(AsLogical(left.release()));
        right.reset(AsLogical(right.release()));
        left.reset(NewOver<ABoolAnd>(left.release(), right.release()));
    }
    return left.release();
}

// Binds looser than the relations, so "1 < 2 = 1" compares the outcome of 1 < 2 with 1. Chains
// group from the left as well: "a = b = c" compares the result of a = b with c.
AParseNode* AParser::ParseEquality() {
    std::unique_ptr<AParseNode> left(ParseRelation());
    while (fToken == kEqual || fToken == kNotEqual) {
        const std::int32_t op = fToken;
        fToken = NextToken();
        std::unique_ptr<AParseNode> right(ParseRelation());
        if (!left || !right) {
            left.reset();
            continue;
        }
        // Strings are allowed here, so a single string operand makes both sides be compared as
        // strings.
        left.reset(MakeTyped(op, left.release(), right.release(), true));
    }
    return left.release();
}

AParseNode* AParser::ParseRelation() {
    std::unique_ptr<AParseNode> left(ParseAdditive());
    while (fToken == kGreater || fToken == kGreaterEqual || fToken == kLessEqual || fToken == kLess) {
        const std::int32_t op = fToken;
        fToken = NextToken();
        std::unique_ptr<AParseNode> right(ParseAdditive());
        if (!left || !right) {
            left.reset();
            continue;
        }
        left.reset(MakeTyped(op, left.release(), right.release(), true));
    }
    return left.release();
}

AParseNode* AParser::ParseAdditive() {
    std::unique_ptr<AParseNode> left(ParseMultiplicative());
    while (fToken == kPlus || fToken == kMinus) {
        const std::int32_t op = fToken;
        fToken = NextToken();
        std::unique_ptr<AParseNode> right(ParseMultiplicative());
        if (!left || !right) {
            left.reset();
            continue;
        }
        try {
            // '+' accepts strings but '-' does not: "12" + 1 works on two strings, whereas "12" -
            // 1 falls through to the integer kind and converts the string.
            left.reset(MakeTyped(op, left.release(), right.release(), op == kPlus));
        } catch (const std::bad_alloc&) {
            // Running out of memory for one operator is treated like a bad operand, and parsing
            // goes on. The flag records the real cause, since the collected line does not tell it.
            left.reset();
            fRanOutOfMemory = true;
            // The cast yields the operator's character because these token codes are the
            // characters themselves.
            Collect(std::string("* Bad operands for operator '") + static_cast<char>(op) + "'.\n");
            if (GivingUp()) throw GiveUp{};
        }
    }
    return left.release();
}

AParseNode* AParser::ParseMultiplicative() {
    // Operands come straight from ParsePrimary, so signs and '!' bind tighter than every binary
    // operator: "-a * b" is (-a) * b. Names start from the parser's own owner here, even inside
    // the arguments of a qualified call.
    std::unique_ptr<AParseNode> left(ParsePrimary(fOwner, nullptr));
    while (fToken == kTimes || fToken == kDivide) {
        const std::int32_t op = fToken;
        fToken = NextToken();
        std::unique_ptr<AParseNode> right(ParsePrimary(fOwner, nullptr));
        if (!left || !right) {
            left.reset();
            continue;
        }
        try {
            // Division works on reals whatever the operands are, so 7 / 2 gives 3.5;
            // multiplication picks its kind from the operands in MakeTyped.
            if (op == kDivide) {
                left.reset(AsReal(left.release()));
                right.reset(AsReal(right.release()));
                left.reset(NewOver<AFloatDivide>(left.release(), right.release()));
            } else {
                left.reset(MakeTyped(op, left.release(), right.release(), false));
            }
        } catch (const std::bad_alloc&) {
            left.reset();
            fRanOutOfMemory = true;
            Collect(std::string("* Bad operands for operator '") + static_cast<char>(op) + "'.\n");
            if (GivingUp()) throw GiveUp{};
        }
    }
    return left.release();
}

// Brings both operands to one kind and builds the operator node for it. String wins if allowed,
// then real, and everything else, booleans included, becomes integer: in 1 + 2.5 the kind is real
// and the 1 gets an AConvertToFloat.
AParseNode* AParser::MakeTyped(std::int32_t op, AParseNode* leftNode, AParseNode* rightNode,
                               bool stringsAllowed) {
    // Both nodes are taken into ownership before anything can throw, because the callers have
    // already released them.
    std::unique_ptr<AParseNode> left(leftNode);
    std::unique_ptr<AParseNode> right(rightNode);
    if (gOperatorsBeforeFailure >= 0 && gOperatorsBeforeFailure-- == 0) throw std::bad_alloc();
    const std::int32_t l = left->ResultType();
    const std::int32_t r = right->ResultType();
    std::int32_t kind;
    if (stringsAllowed && (l == kStringType || r == kStringType)) {
        kind = kStringType;
    } else if (l == kRealType || r == kRealType) {
        kind = kRealType;
    } else {
        kind = kIntegerType;
    }
    auto adapt = [kind](std::unique_ptr<AParseNode>& node) {
        if (node->ResultType() == kind) {
            // Equal types need no conversion, but a reference must still be read to give its
            // value; where the types differ, the conversion node is put over the reference
            // directly.
            if (IsReferenceToRead(node.get())) node.reset(NewOver<AConvertToValue>(node.release()));
            return;
        }
        switch (kind) {
        case kStringType: node.reset(NewOver<AConvertToString>(node.release())); break;
        case kRealType: node.reset(NewOver<AConvertToFloat>(node.release())); break;
        default: node.reset(NewOver<AConvertToInteger>(node.release())); break;
        }
    };
    adapt(left);
    adapt(right);
    AParseNode* a = left.release();
    AParseNode* b = right.release();
    return MakeBinaryNode(op, kind, a, b);
}

// Parses one operand with its leading signs, leaving fToken behind it. The owner and the earlier
// resolution matter for a name alone, where they carry the left side of a dot; nested operands
// start afresh from fOwner.
AParseNode* AParser::ParsePrimary(XFunctionAware* owner, const Resolution* before) {
    // Every nested construct passes through here; past the limit the parse
    // ends at once.
    struct Level {
        std::int32_t& nesting;
        explicit Level(std::int32_t& n) : nesting(n) { ++nesting; }
        ~Level() { --nesting; }
    } level(fNesting);
    // The guard has already counted this call, so 999 brackets around a number pass and 1000 do
    // not. Its destructor also runs when GiveUp unwinds, which keeps fNesting balanced.
    if (fNesting > kMaxNesting) {
        Collect("* The formula is nested too deeply: more than " + std::to_string(kMaxNesting) +
                " brackets, signs or calls inside each other.\n");
        throw GiveUp{};
    }
    if (gOperandsBeforeFailure >= 0 && gOperandsBeforeFailure-- == 0) throw std::bad_alloc();
    switch (fToken) {
    case kNot: {
        fToken = NextToken();
        AParseNode* operand = ParsePrimary(fOwner, nullptr);
        if (operand == nullptr) return nullptr;
        return NewOver<ABoolNot>(AsLogical(operand));
    }
    case kPlus:
        // A leading plus adds no node and does not check the operand's type.
        fToken = NextToken();
        return ParsePrimary(fOwner, nullptr);
    case kMinus: {
        fToken = NextToken();
        std::unique_ptr<AParseNode> operand(ParsePrimary(fOwner, nullptr));
        if (!operand) return nullptr;
        // The reference is read first, so that the choice between integer and real negation is
        // made on the value node.
        if (IsReferenceToRead(operand.get())) operand.reset(NewOver<AConvertToValue>(operand.release()));
        if (operand->ResultType() == kIntegerType) return NewOver<AIntUMinus>(operand.release());
        if (operand->ResultType() == kRealType) return NewOver<AFloatUMinus>(operand.release());
        return nullptr;
    }
    case kOpenRound:
    case kOpenSquare: {
        // Brackets must close in kind: "(a]" is reported just like a missing bracket.
        const std::int32_t closer = fToken == kOpenRound ? kCloseRound : kCloseSquare;
        fToken = NextToken();
        std::unique_ptr<AParseNode> inner(ParseOr());
        if (fToken != closer) {
            Collect("* A ')' or ']' is missing at end of the parameter list of the function or array " +
                    fTokenText + ".\n");
            if (GivingUp()) inner.reset();
        }
        fToken = NextToken();
        return inner.release();
    }
    case kInteger: {
        // Copied before reading on, because a number as the next token would overwrite fNumber.
        const double value = fNumber;
        fToken = NextToken();
        return new AINumber(static_cast<std::int32_t>(value));
    }
    case kReal: {
        const double value = fNumber;
        fToken = NextToken();
        return new AFNumber(value);
    }
    case kNotAvailable:
        fToken = NextToken();
        return AFNumber::NotAvailable();
    case kString: {
        std::string text = fTokenText;
        fToken = NextToken();
        return new AString(text);
    }
    case kName:
        return ParseName(owner, before);
    default:
        // The offending token is not consumed. The loops above do not know it and return, so for
        // "1 + ?" Parse finds it still in fToken and adds its own line.
        Collect("* Unknown character encountered.\n");
        return nullptr;
    }
}

// Parses a name with its optional argument list and dot suffix, and answers a call node even for a
// plain layer or parameter name. The name and its start are copied first, since the next token
// replaces both fields.
AParseNode* AParser::ParseName(XFunctionAware* owner, const Resolution* before) {
    const std::string name = fTokenText;
    const std::int32_t start = fTokenStart;
    fToken = NextToken();

    auto args = std::make_unique<ParseNodeBlock>();
    Resolution found;
    // In a suffix, the lookup starts from the descriptor found for the part before the dot.
    if (before != nullptr) found.descriptor = before->descriptor;
    std::string lookupMessages;
    std::unique_ptr<AFunction> node;

    if (fToken == kOpenRound || fToken == kOpenSquare) {
        const bool round = fToken == kOpenRound;
        const std::int32_t closer = round ? kCloseRound : kCloseSquare;
        const char closerChar = round ? ')' : ']';
        const std::int32_t pushed = owner != nullptr ? owner->ArgumentFlags(name) : 0;
        // The flags hold while the arguments are parsed and also while this function itself is
        // looked up, since they are popped after ResolveName. Nested calls stack their own on top.
        if (pushed != 0) fFlags.push_back(pushed);
        bool gaveUp = false;

        fToken = NextToken();
        if (fToken != closer) {
            for (;;) {
                args->InsertAt(ParseOr());
                if (fToken == kComma) {
                    fToken = NextToken();
                    if (IsArgumentStart(fToken)) continue;
                    Collect("* A bad character was detected after ',' within the parameter list of the function '" +
                            name + "' - did you forget a '" + closerChar + "' ?\n");
                    gaveUp = GivingUp();
                    break;
                }
                if (fToken != closer) {
                    Collect("* The parameter list of the function '" + name + "' is not complete - did you forget a '" +
                            closerChar + "' ?\n");
                    gaveUp = GivingUp();
                }
                break;
            }
        }
        fToken = NextToken();
        // An argument that did not parse has already made the parse fail;
        // the contexts are not shown a list with holes in it.
        if (AnyMissing(*args)) gaveUp = true;
        // The call kind tells the contexts how the name was written: 0 without a list, 1 with
        // round and 2 with square brackets. After giving up, neither a lookup nor a further
        // message follows.
        if (!gaveUp && owner != nullptr &&
            ResolveName(owner, name, *args, round ? 1 : 2, found, lookupMessages)) {
            node = MakeCall(name, found, args);
        } else if (!gaveUp) {
            // A context's own explanation takes the place of the general "Unknown function" line.
            if (!lookupMessages.empty()) {
                Collect(lookupMessages);
            } else {
                Collect("* Unknown function '" + name + "' encountered.\n");
            }
        }
        if (pushed != 0) fFlags.pop_back();
    } else {
        if (owner != nullptr && ResolveName(owner, name, *args, 0, found, lookupMessages)) {
            node = MakeCall(name, found, args);
        } else if (!lookupMessages.empty()) {
            Collect(lookupMessages);
        } else {
            Collect("* Unknown Layer or Parameter name encountered: '" + name + "'.\n");
        }
    }
    if (!node) return nullptr;
    node->SetPlace(start, static_cast<std::int32_t>(name.size()));

    // A dot after a call or a quoted name: the name after it is resolved
    // relative to the call before the dot.
    if (fToken == kDot) {
        // Dots inside an unquoted name never get here, as LexName keeps them in the name. In
        // "f(1).Width" the suffix starts at the owner that answered for f.
        fToken = NextToken();
        if (fToken == kName) {
            AParseNode* suffix = ParsePrimary(found.owner, &found);
            if (suffix == nullptr) return nullptr;
            node->SetSuffix(suffix);
        }
    }
    return node.release();
}

std::unique_ptr<AFunction> AParser::MakeCall(const std::string& name, Resolution& found,
                                             std::unique_ptr<ParseNodeBlock>& args) {
    std::unique_ptr<AFunction> node;
    try {
        node = std::make_unique<AFunction>(found.context, name, found.descriptor, found.handler, found.type,
                                           args.get());
    } catch (const std::bad_alloc&) {
        // The context's descriptor goes back to it; the arguments are freed
        // with their list.
        found.context->ReleaseDescriptor(&found.descriptor);
        throw;
    }
    // Released after the node exists: had the constructor thrown, the caller's pointer would still
    // own the list, and at no time do both free it.
    args.release();
    return node;
}

// Walks a dotted name from left to right: for "A.B.C" the start resolves A, its answer resolves B,
// and FindFunction on that owner looks up C. The start must not be null; both callers test it. On
// false, message holds whatever the lookup wrote and stays empty for an unknown qualifier, so the
// caller falls back on its general line.
bool AParser::ResolveName(XFunctionAware* start, const std::string& name, ParseNodeBlock& args,
                          std::int32_t callKind, Resolution& found, std::string& message) {
    XFunctionAware* owner = start;
    std::string rest = name;
    bool qualified = false;
    for (std::string::size_type dot = rest.find('.'); dot != std::string::npos; dot = rest.find('.')) {
        const std::string qualifier = rest.substr(0, dot);
        rest.erase(0, dot + 1);
        void* extra = found.descriptor;
        owner = owner->ResolvePrefix(qualifier, qualified ? 1 : 0, &extra);
        if (owner == nullptr) return false;
        qualified = true;
    }
    XFunctionAware* answering = nullptr;
    AFunctionContext* context =
        owner->FindFunction(rest, args, callKind, qualified ? 1 : 0, fFlags.back(), &found.descriptor,
                            &found.handler, &found.type, message, &answering);
    if (context == nullptr) return false;
    found.context = context;
    // The owner kept for a following suffix is the one that answered, or the one asked if none was
    // named.
    found.owner = answering != nullptr ? answering : owner;
    return true;
}

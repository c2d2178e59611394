#include "expression/AParseNode.h"

#include "expression/AEvaluateContext.h"
#include "expression/AFunctionContext.h"
#include "expression/AParser.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "kit/core/err.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace expr;

namespace {

// The result of an operator with a special operand: a real special value
// with the larger of the two marks, so "$N/A" wins over "$NaN".
bool EitherSpecial(const GeneralValue& left, const GeneralValue& right, GeneralValue& result) {
    const std::int32_t mark = std::max(SpecialMark(left), SpecialMark(right));
    if (mark == 0) return false;
    SetSpecial(result, mark);
    return true;
}

// Both special "$N/A" values compare equal; any other special operand makes
// "=" false.
int SpecialEquals(const GeneralValue& left, const GeneralValue& right) {
    return SpecialMark(left) == 2 && SpecialMark(right) == 2 ? 1 : 0;
}

std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// Byte order of two texts as unsigned bytes, the shorter first when one
// begins the other.
int CompareTexts(const std::string& a, const std::string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    const int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string TextOrSpecial(const GeneralValue& value) {
    return IsSpecial(value) ? SpecialText(value) : TextOf(value);
}

// Ends an error inside an arithmetic node: the result is "$NaN" and the
// pending error names the operation.
void ArithmeticFailed(GeneralValue& result, int messageId, const char* operation) {
    ERR_Catched();
    SetNaN(result);
    kit::ErrorRecord& error = kit::PendingError();
    error.severity = AParser::kErrorSeverity;
    error.code = AParser::kErrorCode;
    error.messageId = static_cast<std::uint16_t>(messageId);
    for (std::string& arg : error.args) arg.clear();
    if (operation != nullptr) error.args[0] = operation;
    ERR_Recover();
}

}  // namespace

// --- AParseNode ------------------------------------------------------------

AParseNode::AParseNode() { fFlags |= kNoDependents; }
AParseNode::~AParseNode() = default;
void AParseNode::Evaluate(GeneralValue&, AEvaluateContext&) {}
int AParseNode::IsSingleTerm() const { return 0; }
int AParseNode::IsConstant() const { return 1; }
int AParseNode::IsFunctionCall() const { return 0; }
int AParseNode::RefersTo(const std::string&, const std::string&, void*) { return 0; }
void AParseNode::BeginRename() {}
void AParseNode::PrepareRename(const std::string&, const std::string&, const std::string&,
                               std::span<void* const>) {}
int AParseNode::ApplyRename(std::string&, const std::string&, const std::string&) { return 0; }
void AParseNode::SetSuffix(AParseNode*) {}
std::int32_t AParseNode::ResultType() const {
    ADataHandler* handler = ResultHandler();
    return handler != nullptr ? handler->TypeCode() : kRealType;
}

// --- ParseNodeBlock --------------------------------------------------------

ParseNodeBlock::~ParseNodeBlock() { DeleteAll(); }

std::int32_t ParseNodeBlock::InsertAt(AParseNode* node, std::int32_t index) {
    const auto count = static_cast<std::int32_t>(fItems.size());
    if (index < 0) index += count + 1;
    index = std::clamp(index, 0, count);
    fItems.insert(fItems.begin() + index, node);
    return Count();
}

void ParseNodeBlock::DeleteAll() {
    for (AParseNode* node : fItems) delete node;
    fItems.clear();
}

// --- AUnary, ADyad ---------------------------------------------------------

AUnary::~AUnary() { delete fOperand; }
int AUnary::IsSingleTerm() const { return fOperand->IsSingleTerm(); }
int AUnary::IsConstant() const { return fOperand->IsConstant(); }
int AUnary::RefersTo(const std::string& text, const std::string& name, void* item) {
    return fOperand->RefersTo(text, name, item);
}
void AUnary::BeginRename() { fOperand->BeginRename(); }
void AUnary::PrepareRename(const std::string& text, const std::string& oldName, const std::string& newName,
                           std::span<void* const> items) {
    fOperand->PrepareRename(text, oldName, newName, items);
}
int AUnary::ApplyRename(std::string& text, const std::string& oldName, const std::string& newName) {
    return fOperand->ApplyRename(text, oldName, newName);
}

ADyad::~ADyad() {
    delete fLeft;
    delete fRight;
}
int ADyad::IsSingleTerm() const { return 0; }
int ADyad::IsConstant() const { return fLeft->IsConstant() && fRight->IsConstant() ? 1 : 0; }
// The right operand first: its names stand later in the text, so renaming
// runs from the end of the text towards its start.
int ADyad::RefersTo(const std::string& text, const std::string& name, void* item) {
    return fRight->RefersTo(text, name, item) || fLeft->RefersTo(text, name, item) ? 1 : 0;
}
void ADyad::BeginRename() {
    fRight->BeginRename();
    fLeft->BeginRename();
}
void ADyad::PrepareRename(const std::string& text, const std::string& oldName, const std::string& newName,
                          std::span<void* const> items) {
    fRight->PrepareRename(text, oldName, newName, items);
    fLeft->PrepareRename(text, oldName, newName, items);
}
int ADyad::ApplyRename(std::string& text, const std::string& oldName, const std::string& newName) {
    const int right = fRight->ApplyRename(text, oldName, newName);
    const int left = fLeft->ApplyRename(text, oldName, newName);
    return right || left ? 1 : 0;
}

// --- Literals --------------------------------------------------------------

void ALiteral::Evaluate(GeneralValue& result, AEvaluateContext&) { result = fValue; }
int ALiteral::IsSingleTerm() const { return 1; }
int ALiteral::IsConstant() const { return 1; }

AFNumber::AFNumber(const GeneralValue& value) { fValue = value; }
AFNumber::AFNumber(double value) { SetReal(fValue, value); }
AFNumber* AFNumber::NotAvailable() {
    GeneralValue value;
    SetNotAvailable(value);
    return new AFNumber(value);
}
ADataHandler* AFNumber::ResultHandler() const { return RealHandler(); }

AINumber::AINumber(const GeneralValue& value) { fValue = value; }
AINumber::AINumber(std::int32_t value) { SetInteger(fValue, value); }
ADataHandler* AINumber::ResultHandler() const { return IntegerHandler(); }

AString::AString(const std::string& text) { SetString(fValue, text); }
ADataHandler* AString::ResultHandler() const { return StringHandler(); }

// --- Arithmetic ------------------------------------------------------------

#define VELMO_ARITHMETIC(Name, Handler, Compute, Operation)                       \
    void Name::Evaluate(GeneralValue& result, AEvaluateContext& context) {        \
        try {                                                                     \
            GeneralValue left;                                                    \
            GeneralValue right;                                                   \
            fLeft->Evaluate(left, context);                                       \
            fRight->Evaluate(right, context);                                     \
            if (EitherSpecial(left, right, result)) return;                       \
            Compute;                                                              \
        } catch (const kit::Failure&) {                                           \
            ArithmeticFailed(result, kArithmeticMessage, Operation);              \
        }                                                                         \
    }                                                                             \
    ADataHandler* Name::ResultHandler() const { return Handler(); }

VELMO_ARITHMETIC(AIntPlus, IntegerHandler, SetInteger(result, Wrap(Bits(IntOf(left)) + Bits(IntOf(right)))),
                 "adding")
VELMO_ARITHMETIC(AIntMinus, IntegerHandler, SetInteger(result, Wrap(Bits(IntOf(left)) - Bits(IntOf(right)))),
                 "substructing")
VELMO_ARITHMETIC(AIntTimes, IntegerHandler, SetInteger(result, Wrap(Bits(IntOf(left)) * Bits(IntOf(right)))),
                 "multiplying")
VELMO_ARITHMETIC(AFloatPlus, RealHandler, SetReal(result, RealOf(left) + RealOf(right)), "adding")
VELMO_ARITHMETIC(AFloatMinus, RealHandler, SetReal(result, RealOf(left) - RealOf(right)), "substructing")
VELMO_ARITHMETIC(AFloatTimes, RealHandler, SetReal(result, RealOf(left) * RealOf(right)), "multiplying")

#undef VELMO_ARITHMETIC

void AStringPlus::Evaluate(GeneralValue& result, AEvaluateContext& context) {
    try {
        GeneralValue left;
        GeneralValue right;
        fLeft->Evaluate(left, context);
        fRight->Evaluate(right, context);
        SetString(result, TextOrSpecial(left) + TextOrSpecial(right));
    } catch (const kit::Failure&) {
        ArithmeticFailed(result, kArithmeticMessage, "adding");
    }
}
ADataHandler* AStringPlus::ResultHandler() const { return StringHandler(); }

// The divisor is evaluated first; a zero or not-a-number divisor fails the
// division.  Whatever error ends here, the message is the division-by-zero
// one when the divisor is known and its payload is zero or not a number (as
// that of a special divisor is), else the one that names the division.
void AFloatDivide::Evaluate(GeneralValue& result, AEvaluateContext& context) {
    GeneralValue right;
    bool divisorKnown = false;
    auto zeroPayload = [&right] {
        const double divisor = RealOf(right);
        return divisor == 0.0 || std::isnan(divisor);
    };
    try {
        fRight->Evaluate(right, context);
        divisorKnown = true;
        if (!IsSpecial(right) && zeroPayload()) {
            kit::Raise(AParser::kErrorSeverity, AParser::kErrorCode, kDivisionByZeroMessage);
        }
        GeneralValue left;
        fLeft->Evaluate(left, context);
        if (EitherSpecial(left, right, result)) return;
        SetReal(result, RealOf(left) / RealOf(right));
    } catch (const kit::Failure&) {
        if (divisorKnown && zeroPayload()) {
            ArithmeticFailed(result, kDivisionByZeroMessage, nullptr);
        } else {
            ArithmeticFailed(result, kArithmeticMessage, "dividing");
        }
    }
}
ADataHandler* AFloatDivide::ResultHandler() const { return RealHandler(); }

// --- Relations -------------------------------------------------------------

#define VELMO_RELATION(Name, Read, Test)                                          \
    void Name::Evaluate(GeneralValue& result, AEvaluateContext& context) {        \
        GeneralValue left;                                                        \
        GeneralValue right;                                                       \
        fLeft->Evaluate(left, context);                                           \
        fRight->Evaluate(right, context);                                         \
        if (EitherSpecial(left, right, result)) return;                           \
        const auto a = Read(left);                                                \
        const auto b = Read(right);                                               \
        SetInteger(result, (Test) ? 1 : 0);                                       \
    }                                                                             \
    ADataHandler* Name::ResultHandler() const { return BooleanHandler(); }

#define VELMO_EQUALITY(Name, Read, Test, Negate)                                  \
    void Name::Evaluate(GeneralValue& result, AEvaluateContext& context) {        \
        GeneralValue left;                                                        \
        GeneralValue right;                                                       \
        fLeft->Evaluate(left, context);                                           \
        fRight->Evaluate(right, context);                                         \
        int equal;                                                                \
        if (IsSpecial(left) || IsSpecial(right)) {                                \
            equal = SpecialEquals(left, right);                                   \
        } else {                                                                  \
            const auto a = Read(left);                                            \
            const auto b = Read(right);                                           \
            equal = (Test) ? 1 : 0;                                               \
        }                                                                         \
        SetInteger(result, Negate ? 1 - equal : equal);                           \
    }                                                                             \
    ADataHandler* Name::ResultHandler() const { return BooleanHandler(); }

VELMO_RELATION(AIntRelationGT, IntOf, a > b)
VELMO_RELATION(AIntRelationGE, IntOf, a >= b)
VELMO_RELATION(AIntRelationLE, IntOf, a <= b)
VELMO_RELATION(AIntRelationLT, IntOf, a < b)
VELMO_RELATION(AFloatRelationGT, RealOf, a > b)
VELMO_RELATION(AFloatRelationGE, RealOf, a >= b)
VELMO_RELATION(AFloatRelationLE, RealOf, a <= b)
VELMO_RELATION(AFloatRelationLT, RealOf, a < b)
VELMO_RELATION(AStringRelationGT, TextOf, CompareTexts(a, b) > 0)
VELMO_RELATION(AStringRelationGE, TextOf, CompareTexts(a, b) >= 0)
VELMO_RELATION(AStringRelationLE, TextOf, CompareTexts(a, b) <= 0)
VELMO_RELATION(AStringRelationLT, TextOf, CompareTexts(a, b) < 0)
VELMO_EQUALITY(AIntRelationEQ, IntOf, a == b, false)
VELMO_EQUALITY(AIntRelationNE, IntOf, a == b, true)
VELMO_EQUALITY(AFloatRelationEQ, RealOf, a == b, false)
VELMO_EQUALITY(AFloatRelationNE, RealOf, a == b, true)
VELMO_EQUALITY(AStringRelationEQ, TextOf, a == b, false)
VELMO_EQUALITY(AStringRelationNE, TextOf, a == b, true)

#undef VELMO_RELATION
#undef VELMO_EQUALITY

// --- Logic -----------------------------------------------------------------

// The right operand is evaluated only when the left does not decide; an
// operand that is not evaluated counts as 0.
void ABoolAnd::Evaluate(GeneralValue& result, AEvaluateContext& context) {
    GeneralValue left;
    GeneralValue right;
    fLeft->Evaluate(left, context);
    if (IntOf(left) != 0) {
        fRight->Evaluate(right, context);
    } else {
        SetInteger(right, 0);
    }
    if (EitherSpecial(left, right, result)) return;
    SetInteger(result, IntOf(left) != 0 && IntOf(right) != 0 ? 1 : 0);
}
ADataHandler* ABoolAnd::ResultHandler() const { return BooleanHandler(); }

void ABoolOr::Evaluate(GeneralValue& result, AEvaluateContext& context) {
    GeneralValue left;
    GeneralValue right;
    fLeft->Evaluate(left, context);
    if (IntOf(left) == 0) {
        fRight->Evaluate(right, context);
    } else {
        SetInteger(right, 0);
    }
    if (EitherSpecial(left, right, result)) return;
    SetInteger(result, IntOf(left) != 0 || IntOf(right) != 0 ? 1 : 0);
}
ADataHandler* ABoolOr::ResultHandler() const { return BooleanHandler(); }

void ABoolNot::Evaluate(GeneralValue& result, AEvaluateContext& context) {
    fOperand->Evaluate(result, context);
    if (IsSpecial(result)) return;
    SetInteger(result, IntOf(result) == 0 ? 1 : 0);
}
ADataHandler* ABoolNot::ResultHandler() const { return BooleanHandler(); }

void AIntUMinus::Evaluate(GeneralValue& result, AEvaluateContext& context) {
    fOperand->Evaluate(result, context);
    if (IsSpecial(result)) return;
    SetInteger(result, Wrap(0u - Bits(IntOf(result))));
}
ADataHandler* AIntUMinus::ResultHandler() const { return IntegerHandler(); }

void AFloatUMinus::Evaluate(GeneralValue& result, AEvaluateContext& context) {
    fOperand->Evaluate(result, context);
    if (IsSpecial(result)) return;
    SetReal(result, -RealOf(result));
}
ADataHandler* AFloatUMinus::ResultHandler() const { return RealHandler(); }

// --- Conversions -----------------------------------------------------------

void AConvertToInteger::Evaluate(GeneralValue& result, AEvaluateContext& context) {
    GeneralValue value;
    fOperand->Evaluate(value, context);
    if (IsSpecial(value)) {
        result = value;
        return;
    }
    fOperand->ResultHandler()->ToInteger(value, result, &context, 0);
}
ADataHandler* AConvertToInteger::ResultHandler() const { return IntegerHandler(); }

void AConvertToFloat::Evaluate(GeneralValue& result, AEvaluateContext& context) {
    GeneralValue value;
    fOperand->Evaluate(value, context);
    if (IsSpecial(value)) {
        result = value;
        return;
    }
    HandlerFor(TypeOf(value))->ToReal(value, result, &context, 0);
}
ADataHandler* AConvertToFloat::ResultHandler() const { return RealHandler(); }

void AConvertToString::Evaluate(GeneralValue& result, AEvaluateContext& context) {
    GeneralValue value;
    fOperand->Evaluate(value, context);
    if (IsSpecial(value)) {
        SetString(result, SpecialText(value));
        return;
    }
    fOperand->ResultHandler()->Format(value, result, &context, nullptr);
}
ADataHandler* AConvertToString::ResultHandler() const { return StringHandler(); }

void AConvertToValue::Evaluate(GeneralValue& result, AEvaluateContext& context) {
    GeneralValue reference;
    fOperand->Evaluate(reference, context);
    if (auto* resolver = dynamic_cast<XReferenceResolver*>(fOperand->ResultHandler())) {
        resolver->ResolveInto(reference, result, context);
    } else {
        SetNotAvailable(result);
    }
}
ADataHandler* AConvertToValue::ResultHandler() const { return HandlerFor(fOperand->ResultType()); }

XReferenceResolver::~XReferenceResolver() = default;

// --- AFunction -------------------------------------------------------------

AFunction::AFunction(AFunctionContext* context, const std::string& name, void* descriptor,
                     ADataHandler* resultHandler, std::int32_t resultType, ParseNodeBlock* arguments)
    : fContext(context),
      fName(name),
      fDescriptor(descriptor),
      fResultHandler(resultHandler != nullptr ? resultHandler : HandlerFor(resultType)),
      fResultType(resultType),
      fArguments(arguments != nullptr ? arguments : new ParseNodeBlock) {}

AFunction::~AFunction() {
    if (fSuffix == nullptr) {
        if (fContext != nullptr) fContext->ReleaseDescriptor(&fDescriptor);
    } else {
        delete fSuffix;
    }
    delete fArguments;
}

void AFunction::Evaluate(GeneralValue& result, AEvaluateContext& context) {
    AEvaluateContext working(context);
    GeneralValueList ownValues;
    const bool shared = !fValuesInUse;
    GeneralValueList& values = shared ? fValues : ownValues;
    fValuesInUse = true;
    auto release = [&] {
        values.clear();
        if (shared) fValuesInUse = false;
    };
    bool entered = false;
    try {
        fContext->EnterArguments(fName, context, fDescriptor, *fArguments);
        entered = true;
        const std::int32_t count = fArguments->Count();
        values.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            values.emplace_back();
            if (fContext->ArgumentIsEvaluated(i, fDescriptor) != 0) {
                working = context;
                fArguments->At(i)->Evaluate(values.back(), working);
            } else {
                MakeUnevaluated(values.back(), fArguments->At(i));
            }
        }
        working = context;
        if (fSuffix == nullptr) {
            fContext->CallFunction(fName, values, fDescriptor, working, result);
        } else {
            void* descriptor = fDescriptor;
            fContext->PrepareSuffix(fName, values, &descriptor, working);
            fSuffix->Evaluate(result, context);
        }
        fContext->LeaveArguments(fName, context, fDescriptor, *fArguments);
        release();
    } catch (const kit::Failure&) {
        ERR_Catched();
        release();
        if (entered) fContext->LeaveArguments(fName, context, fDescriptor, *fArguments);
        SetNaN(result);
        ERR_Recover();
    }
}

int AFunction::IsSingleTerm() const { return fContext->IsSingleTermCall(); }

int AFunction::IsConstant() const {
    for (std::int32_t i = 0; i < fArguments->Count(); ++i) {
        if (fArguments->At(i)->IsConstant() == 0) return 0;
    }
    return fContext->IsConstantCall(fDescriptor) != 0 ? 1 : 0;
}

int AFunction::IsFunctionCall() const { return 1; }

int AFunction::RefersTo(const std::string& text, const std::string& name, void* item) {
    for (std::int32_t i = 0; i < fArguments->Count(); ++i) {
        if (fArguments->At(i)->RefersTo(text, name, item) != 0) return 1;
    }
    if (fContext->DescriptorMatches(item, fDescriptor) == 0) return 0;
    if (fNameStart < 0 || static_cast<std::size_t>(fNameStart) > text.size()) return 0;
    const std::string::size_type at = text.find(name, static_cast<std::size_t>(fNameStart));
    return at != std::string::npos && static_cast<std::int64_t>(at) < std::int64_t{fNameStart} + fNameLength ? 1 : 0;
}

void AFunction::BeginRename() {
    for (std::int32_t i = fArguments->Count() - 1; i >= 0; --i) fArguments->At(i)->BeginRename();
    fRenameMark = 0;
    fRenameState = 0;
}

void AFunction::PrepareRename(const std::string& text, const std::string& oldName, const std::string& newName,
                              std::span<void* const> items) {
    for (std::int32_t i = fArguments->Count() - 1; i >= 0; --i) {
        fArguments->At(i)->PrepareRename(text, oldName, newName, items);
    }
    for (void* item : items) {
        if (fRenameMark != 0) break;
        if (fContext->DescriptorMatches(item, fDescriptor) == 0) continue;
        fRenameMark = fContext->NameOccursAt(text, oldName, newName, fNameStart, fNameLength, item, fDescriptor,
                                             &fRenameState);
    }
}

int AFunction::ApplyRename(std::string& text, const std::string& oldName, const std::string& newName) {
    int replaced = 0;
    for (std::int32_t i = fArguments->Count() - 1; i >= 0; --i) {
        if (fArguments->At(i)->ApplyRename(text, oldName, newName) != 0) replaced = 1;
    }
    if (fRenameMark != 0) {
        fContext->ReplaceNameInText(text, oldName, newName, fNameStart, fNameLength, fRenameState);
        replaced = 1;
    }
    AFunction::BeginRename();
    return replaced;
}

void AFunction::SetSuffix(AParseNode* suffix) {
    delete fSuffix;
    fSuffix = suffix;
    if (suffix != nullptr) fResultType = suffix->ResultType();
}

ADataHandler* AFunction::ResultHandler() const { return fResultHandler; }
std::int32_t AFunction::ResultType() const { return fResultType; }

// --- Building helpers ------------------------------------------------------

AParseNode* AsLogical(AParseNode* node) {
    if (node->ResultHandler() == BooleanHandler()) return node;
    return new AConvertToInteger(node);
}

AParseNode* AsReal(AParseNode* node) {
    if (node->ResultHandler() == RealHandler()) return node;
    return new AConvertToFloat(node);
}

AParseNode* MakeBinaryNode(std::int32_t op, std::int32_t type, AParseNode* left, AParseNode* right) {
    const int column = type == kStringType ? 2 : type == kRealType ? 1 : 0;
    switch (op) {
    case '+':
        if (column == 2) return new AStringPlus(left, right);
        if (column == 1) return new AFloatPlus(left, right);
        return new AIntPlus(left, right);
    case '-':
        if (column == 1) return new AFloatMinus(left, right);
        return new AIntMinus(left, right);
    case '*':
        if (column == 1) return new AFloatTimes(left, right);
        return new AIntTimes(left, right);
    case AParser::kEqual:
        if (column == 2) return new AStringRelationEQ(left, right);
        if (column == 1) return new AFloatRelationEQ(left, right);
        return new AIntRelationEQ(left, right);
    case AParser::kNotEqual:
        if (column == 2) return new AStringRelationNE(left, right);
        if (column == 1) return new AFloatRelationNE(left, right);
        return new AIntRelationNE(left, right);
    case AParser::kGreater:
        if (column == 2) return new AStringRelationGT(left, right);
        if (column == 1) return new AFloatRelationGT(left, right);
        return new AIntRelationGT(left, right);
    case AParser::kGreaterEqual:
        if (column == 2) return new AStringRelationGE(left, right);
        if (column == 1) return new AFloatRelationGE(left, right);
        return new AIntRelationGE(left, right);
    case AParser::kLessEqual:
        if (column == 2) return new AStringRelationLE(left, right);
        if (column == 1) return new AFloatRelationLE(left, right);
        return new AIntRelationLE(left, right);
    case AParser::kLess:
        if (column == 2) return new AStringRelationLT(left, right);
        if (column == 1) return new AFloatRelationLT(left, right);
        return new AIntRelationLT(left, right);
    default:
        delete left;
        delete right;
        return nullptr;
    }
}

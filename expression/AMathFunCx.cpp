/*
 * Supplies the bodies of the mathematical functions and registers them by name in the constructor.
 * Functions of plain reals are small bodies that answer false on a domain error; RealCall wraps
 * them for ordinary calls, and the bare body is registered beside the wrapper. If and Index
 * receive their branches as nodes and evaluate the chosen one, after their resolvers have settled
 * a result type. DefaultValue and Interpolate change a context field around the evaluation of
 * their argument. The values they replace and the seed of Rand are static, so all instances share
 * them.
 */
#include "expression/AMathFunCx.h"

#include "expression/AEvaluateContext.h"
#include "expression/AParser.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/core/err.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <vector>

using namespace expr;

namespace {

// The parameter list of FunctionCallback, spelled once for the callbacks below; a change of that
// type has to be made here too. The object and the registry have no name here, so a body that
// needs one of them has to name it first.
#define VELMO_MATH_ARGS                                                                                  \
    [[maybe_unused]] const double *position, [[maybe_unused]] GeneralValueList &arguments,               \
        [[maybe_unused]] ALWFunctionDesc &function, std::intptr_t, AStringMapFunCx &,                     \
        [[maybe_unused]] AEvaluateContext &context, GeneralValue &result

// --- Functions of plain reals -----------------------------------------------
//
// Each answers false where the call gives no plain real: a domain error,
// which the call then raises with the message the function names.

template <double (*F)(double)>
bool OfOne(const double* x, std::int32_t, double& result) {
    // The count is not looked at: the functions built on this are registered with exactly one
    // argument, so x[0] exists.
    result = F(x[0]);
    return true;
}

// These wrappers have the one signature that OfOne takes as its template argument. The std
// functions are overloaded, and the standard does not promise that their addresses can be taken.
double Absolute(double x) { return std::fabs(x); }
double Exponential(double x) { return std::exp(x); }
double Sine(double x) { return std::sin(x); }
double Cosine(double x) { return std::cos(x); }
double Tangent(double x) { return std::tan(x); }
double ArcTangent(double x) { return std::atan(x); }
double SineH(double x) { return std::sinh(x); }
double CosineH(double x) { return std::cosh(x); }
double TangentH(double x) { return std::tanh(x); }
double FloorOf(double x) { return std::floor(x); }
double CeilOf(double x) { return std::ceil(x); }
// Negative zero compares equal to 0.0, so it gives plain 0.0.
double SignOf(double x) { return x > 0.0 ? 1.0 : x == 0.0 ? 0.0 : -1.0; }
// Halves away from zero.
double RoundOf(double x) { return x >= 0.0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5); }

bool SquareRoot(const double* x, std::int32_t, double& result) {
    // The root of a negative number is NaN, but it comes with false, and RealCall raises the error
    // before it would store the value. A NaN argument fails the comparison as well.
    result = std::sqrt(x[0]);
    return x[0] >= 0.0;
}

bool NaturalLog(const double* x, std::int32_t, double& result) {
    // Zero is refused along with the negative numbers, because its logarithm would be minus
    // infinity. The 0.0 only fills the result that goes with false.
    result = x[0] > 0.0 ? std::log(x[0]) : 0.0;
    return x[0] > 0.0;
}

bool DecimalLog(const double* x, std::int32_t, double& result) {
    result = x[0] > 0.0 ? std::log10(x[0]) : 0.0;
    return x[0] > 0.0;
}

bool ArcSine(const double* x, std::int32_t, double& result) {
    // Both ends belong to the range: ASin(1) is half of pi, while ASin(1.0001) answers false.
    result = std::asin(x[0]);
    return x[0] >= -1.0 && x[0] <= 1.0;
}

bool ArcCosine(const double* x, std::int32_t, double& result) {
    result = std::acos(x[0]);
    return x[0] >= -1.0 && x[0] <= 1.0;
}

// 0 to any power is 0, also to a negative one.
bool Power(const double* x, std::int32_t, double& result) {
    // The test has to come before std::pow, which would give 1 for Power(0, 0) and infinity for
    // Power(0, -1); both are 0 here.
    result = x[0] == 0.0 ? 0.0 : std::pow(x[0], x[1]);
    return true;
}

// The quotient truncated toward zero.
bool Div(const double* x, std::int32_t, double& result) {
    // Div(-7, 2) divides to -3.5 and gives -3, where rounding down would give -4.
    result = x[1] != 0.0 ? std::trunc(x[0] / x[1]) : 0.0;
    return x[1] != 0.0;
}

// The remainder with the sign of the dividend.
bool Mod(const double* x, std::int32_t, double& result) {
    // Mod(-7, 3) is -1 and Mod(7, -3) is 1, which fits the truncated quotient of Div.
    result = x[1] != 0.0 ? std::fmod(x[0], x[1]) : 0.0;
    return x[1] != 0.0;
}

bool ATan2(const double* x, std::int32_t, double& result) {
    // std::atan2 answers two zeros with an ordinary number, so the test below is what turns that
    // case into a domain error. A single zero is allowed: ATan2(1, 0) is half of pi.
    result = std::atan2(x[0], x[1]);
    return x[0] != 0.0 || x[1] != 0.0;
}

// The first number, replaced by each later one that is strictly smaller
// (larger).
template <bool kMinimum>
bool Extreme(const double* x, std::int32_t count, double& result) {
    // At least one argument must be there, which the registrations of Min and Max ensure with a
    // required count of 1. Min(3, 1, 2) starts at 3, takes 1 and keeps it against 2.
    result = x[0];
    for (std::int32_t i = 1; i < count; ++i) {
        if (kMinimum ? x[i] < result : x[i] > result) result = x[i];
    }
    return true;
}

// The error of a function of plain reals that answered false.
[[noreturn]] void DomainError(int messageId, const char* name) {
    // The messages differ in the texts they are given: three for a zero divisor, none for two
    // zeros, the function's name for the others. The cases have no break and rely on kit::Raise
    // not returning.
    switch (messageId) {
    case kZeroDivisorMessage:
        kit::Raise(AParser::kErrorSeverity, AParser::kErrorCode, messageId, "second", name, "non-zero");
    case kBothZeroMessage:
        kit::Raise(AParser::kErrorSeverity, AParser::kErrorCode, messageId);
    default:
        kit::Raise(AParser::kErrorSeverity, AParser::kErrorCode, messageId, name);
    }
}

// The call of a function of plain reals: its arguments read as numbers
// (a special argument counts as its payload), in a frame of its own when it
// has a domain error (kMessage) or the function asks for one anyway.
template <RealFunction F, int kMessage = 0, bool kOwnFrame = kMessage != 0>
void RealCall(VELMO_MATH_ARGS) {
    auto body = [&] {
        double inPlace[4];
        std::vector<double> more;
        double* x = inPlace;
        // Up to four arguments stay on the stack. Among the functions called this way only Min and
        // Max can have more, and a fifth argument moves all of them to the vector.
        if (arguments.size() > std::size(inPlace)) {
            more.resize(arguments.size());
            x = more.data();
        }
        for (std::size_t i = 0; i < arguments.size(); ++i) x[i] = RealOf(arguments[i]);
        double value = 0.0;
        // The error leaves the body before SetReal, so a refused call does not store the filler
        // value that came with false.
        if (!F(x, static_cast<std::int32_t>(arguments.size()), value)) DomainError(kMessage, function.Name());
        SetReal(result, value);
    };
    // A function with a message must have its own frame, because that is where the raised error
    // ends and becomes the result of this call. Without a frame the body runs directly in that of
    // the caller.
    if constexpr (kOwnFrame) {
        RunInOwnFrame(result, body);
    } else {
        body();
    }
}

// Coordinate 0 is x and 1 is y. DirectField recognizes the two functions by the addresses of these
// instantiations, so X and Y have to stay registered with them.
template <int kCoordinate>
void Position(VELMO_MATH_ARGS) {
    SetReal(result, position[kCoordinate]);
}

// --- Rand --------------------------------------------------------------------

std::uint32_t& RandomSeed() {
    // The clock is read when this function is first called, and SeedRandom then simply overwrites
    // the value. The cast keeps the low 32 bits of the milliseconds.
    static std::uint32_t seed = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    return seed;
}

void Rand(VELMO_MATH_ARGS) {
    // Scales 0 to 32767 onto 0 to 1 with both ends included, so a caller that multiplies by n can
    // also get n itself.
    SetReal(result, AMathFunCx::NextRandom() * (1.0 / 32767.0));
}

// --- Lazy choices ------------------------------------------------------------

// Evaluates the node of an unevaluated argument into the result, in a copy of
// the call's context.
void EvaluateChosen(const GeneralValue& argument, AEvaluateContext& context, GeneralValue& result) {
    // The argument must hold a node, so only positions declared with kUnevaluatedArgument may be
    // passed here.
    AEvaluateContext copy(context);
    UnevaluatedNode(argument)->Evaluate(result, copy);
}

void If(VELMO_MATH_ARGS) {
    // The branch that is not chosen is never evaluated, so an error in it cannot occur: If(X() =
    // 0, 0, 1 / X()) does not divide at x = 0. Any condition other than 0 chooses argument 1.
    RunInOwnFrame(result, [&] { EvaluateChosen(arguments[IntOf(arguments[0]) != 0 ? 1 : 2], context, result); });
}

void Index(VELMO_MATH_ARGS) {
    RunInOwnFrame(result, [&] {
        const std::int64_t last = static_cast<std::int64_t>(arguments.size()) - 1;
        // An index outside the list is moved to the nearest end instead of being an error. In
        // Index(5, a, b) there are three arguments, so last is 2 and b is chosen; Index(0, a, b)
        // chooses a.
        const std::int64_t chosen = std::min<std::int64_t>(std::max<std::int32_t>(IntOf(arguments[0]), 1), last);
        EvaluateChosen(arguments[static_cast<std::size_t>(chosen)], context, result);
    });
}

// Looks at the type of the node's result, not at its class. The node must have a result handler,
// as the pointer is used unchecked.
bool IsReference(const AParseNode* node) { return node->ResultHandler()->TypeCode() == kLayerParamType; }

// A reference branch stands for the value it names.
AParseNode* AsValue(AParseNode* node) { return IsReference(node) ? new AConvertToValue(node) : node; }

std::int32_t TypeOfNode(const AParseNode* node) { return node->ResultHandler()->TypeCode(); }

// A node that has the type already comes back itself, otherwise a conversion built over it. The
// caller has to put the returned pointer in the place of the old one.
AParseNode* ConvertedTo(std::int32_t type, AParseNode* node) {
    if (TypeOfNode(node) == type) return node;
    switch (type) {
    case kStringType:
        return new AConvertToString(node);
    case kRealType:
        return new AConvertToFloat(node);
    default:
        return new AConvertToInteger(node);
    }
}

ADataHandler* IfResultType(std::int32_t mode, ParseNodeBlock& arguments) {
    // Mode 1 leaves the nodes alone and reads the type from the first branch.
    if (mode == 1) return arguments.Count() > 1 && arguments.At(1) != nullptr ? arguments.At(1)->ResultHandler() : nullptr;
    // A call is rejected before any branch is replaced, so a null answer leaves the arguments as
    // they were.
    if (arguments.Count() < 3 || arguments.At(1) == nullptr || arguments.At(2) == nullptr) return nullptr;
    const bool firstIsReference = IsReference(arguments.At(1));
    const bool secondIsReference = IsReference(arguments.At(2));
    // Two references stay references, so the chosen one is handed on unresolved and the result
    // still names a parameter.
    if (firstIsReference && secondIsReference) return HandlerFor(kLayerParamType);
    // With one reference at most, the result has to be a value. The branches are wrapped before
    // their types are read, because a wrapped reference reports the type of the value it names.
    arguments.SetAt(1, AsValue(arguments.At(1)));
    arguments.SetAt(2, AsValue(arguments.At(2)));
    const std::int32_t a = TypeOfNode(arguments.At(1));
    const std::int32_t b = TypeOfNode(arguments.At(2));
    // String wins over real, and real over integer. If(c, 1, 2.5) gets its 1 converted to a real;
    // If(c, 1, "a") gets it converted to a string.
    std::int32_t common = kIntegerType;
    if (a == kStringType || b == kStringType) {
        common = kStringType;
    } else if (a == kRealType || b == kRealType) {
        common = kRealType;
    } else {
        return IntegerHandler();  // integer and boolean branches stay as they are
    }
    arguments.SetAt(1, ConvertedTo(common, arguments.At(1)));
    arguments.SetAt(2, ConvertedTo(common, arguments.At(2)));
    return HandlerFor(common);
}

ADataHandler* IndexResultType(std::int32_t mode, ParseNodeBlock& arguments) {
    if (mode == 1) return arguments.Count() > 1 && arguments.At(1) != nullptr ? arguments.At(1)->ResultHandler() : nullptr;
    const std::int32_t n = arguments.Count();
    if (n < 2) return nullptr;
    // This first pass only looks, so a missing node rejects the call before the second pass starts
    // to replace nodes.
    bool allReferences = true;
    for (std::int32_t i = 1; i < n; ++i) {
        if (arguments.At(i) == nullptr) return nullptr;
        allReferences = allReferences && IsReference(arguments.At(i));
    }
    if (allReferences) return HandlerFor(kLayerParamType);
    bool anyString = false;
    bool anyReal = false;
    for (std::int32_t i = 1; i < n; ++i) {
        arguments.SetAt(i, AsValue(arguments.At(i)));
        anyString = anyString || TypeOfNode(arguments.At(i)) == kStringType;
        anyReal = anyReal || TypeOfNode(arguments.At(i)) == kRealType;
    }
    // The common type depends on all the values, not on the chosen one, since the index is known
    // only at evaluation. Index(i, 1, 2.5, "a") is a string for every i. Without strings and reals
    // the last value decides.
    const std::int32_t common = anyString ? kStringType : anyReal ? kRealType : TypeOfNode(arguments.At(n - 1));
    for (std::int32_t i = 1; i < n; ++i) arguments.SetAt(i, ConvertedTo(common, arguments.At(i)));
    return ADataHandlerManager::FindByCode(common);
}

// --- DefaultValue and Interpolate --------------------------------------------

// DefaultValue sets the context's ignore-overrides flag to 1 for its
// argument, Interpolate its mode word to 2 (the interpretation method
// "Interpolate"); each keeps the values it replaced on a stack of its own, so
// that calls nest.
template <std::int32_t AEvaluateContext::*kField, std::int32_t kValue>
struct ContextSwitch {
    // The static belongs to one instantiation, which is why DefaultValue and Interpolate do not
    // mix their saved values.
    static std::vector<std::int32_t>& Saved() {
        static std::vector<std::int32_t> stack;
        return stack;
    }
    static void Enter(AEvaluateContext& context, ParseNodeBlock&, AStringMapFunCx&) {
        // In DefaultValue(DefaultValue(p)) with the flag at 0, the outer call saves 0 and the
        // inner one saves 1. The inner Leave puts back 1, so the flag stays set until the outer
        // Leave restores 0. Each Enter therefore needs its Leave.
        Saved().push_back(context.*kField);
        context.*kField = kValue;
    }
    static void Leave(AEvaluateContext& context, ParseNodeBlock&, AStringMapFunCx&) {
        std::vector<std::int32_t>& stack = Saved();
        assert(!stack.empty());
        // Where asserts are compiled out, a Leave without its Enter changes nothing.
        if (stack.empty()) return;
        context.*kField = stack.back();
        stack.pop_back();
    }
};

using DefaultValueSwitch = ContextSwitch<&AEvaluateContext::fIgnoreOverrides, 1>;
using InterpolateSwitch = ContextSwitch<&AEvaluateContext::fMode, 2>;

void PassOn(VELMO_MATH_ARGS) {
    // The argument was evaluated between the two hooks, under the changed context, so only its
    // value is left to hand on.
    result = arguments[0];
}

// --- IsNA, IsNAN, IsNumber ---------------------------------------------------

// The value of the argument; a reference gives the value it names.
void EvaluateTested(const GeneralValue& argument, AEvaluateContext& context, GeneralValue& value) {
    EvaluateChosen(argument, context, value);
    if (value.Type() != kLayerParamType) return;
    // The copy is needed because value is both the reference to resolve and the place for the
    // answer.
    GeneralValue reference = value;
    if (auto* resolver = dynamic_cast<XReferenceResolver*>(HandlerFor(kLayerParamType))) {
        resolver->ResolveInto(reference, value, context);
    } else {
        // A reference that nothing can resolve counts as not available.
        SetNotAvailable(value);
    }
}

// The answer is 1 when the value's special mark is kMark. If the evaluation fails, the answer is
// kOnError: IsNAN counts a failure as NaN and gives 1, IsNA and IsNumber give 0.
template <std::int32_t kMark, std::int32_t kOnError>
void TestState(VELMO_MATH_ARGS) {
    RunInOwnFrame(
        result,
        [&] {
            GeneralValue value;
            EvaluateTested(arguments[0], context, value);
            SetInteger(result, SpecialMark(value) == kMark ? 1 : 0);
        },
        [](GeneralValue& value) { SetInteger(value, kOnError); });
}

#undef VELMO_MATH_ARGS

// --- Argument lists ------------------------------------------------------------

const char* const kNumberName[] = {"Number", nullptr};
// Name lists end with null and type lists with 0. The function entries keep these pointers without
// copying, so the arrays must be static.
const char* const kPowerNames[] = {"Base", "Exponent", nullptr};
const char* const kNoNames[] = {nullptr};
const char* const kTwoNumberNames[] = {"Number1", "Number2", nullptr};
const char* const kATan2Names[] = {"Delta_Y", "Delta_X", nullptr};
const char* const kIfNames[] = {"Condition", "True_Value", "False_Value", nullptr};
const char* const kIndexNames[] = {"Index", "Numbers...", nullptr};
const char* const kExpressionName[] = {"Expression", nullptr};
const char* const kNumbersName[] = {"Numbers...", nullptr};

const std::int32_t kOneReal[] = {kRealType, 0};
// Also serves Min and Max: they require one argument, and ArgumentType reads every later position
// at entry 1.
const std::int32_t kTwoReals[] = {kRealType, kRealType, 0};
const std::int32_t kNoTypes[] = {0};
const std::int32_t kIfTypes[] = {kBooleanType, kUnevaluatedArgument, kUnevaluatedArgument, 0};
// Index requires two arguments, so position 2 and all later ones are read at the third entry and
// reach the body as nodes.
const std::int32_t kIndexTypes[] = {kIntegerType, kUnevaluatedArgument, kUnevaluatedArgument, 0};
const std::int32_t kOneUnevaluated[] = {kUnevaluatedArgument, 0};

}  // namespace

AMathFunCx::AMathFunCx(ALayer* layer) : AStringMapFunCx(layer) {
    SetFlagsMask(0x7fff);
    // A function of reals, called through its plain-real body.
    auto real = [this](const char* name, FunctionCallback callback, RealFunction body, std::int32_t required,
                       std::int32_t optional, const char* const* names, const std::int32_t* types) {
        // The entry is registered first, because SetRealFunction refers to it by name.
        RegisterFunction(name, callback, kRealType, required, optional, names, types, nullptr, 0);
        SetRealFunction(name, body);
    };
    auto plain = [this](const char* name, FunctionCallback callback, const char* const* names,
                        const std::int32_t* types) {
        // These functions take no arguments and get no plain-real body: their results come from
        // the seed or the position, which such a body is not given.
        RegisterFunction(name, callback, kRealType, 0, 0, names, types, nullptr, 0);
    };
    // The body is named twice, inside RealCall and by itself. Both must be the same function, or a
    // call and a compiled evaluation would give different results.
    real("Abs", &RealCall<OfOne<Absolute>>, &OfOne<Absolute>, 1, 0, kNumberName, kOneReal);
    real("Power", &RealCall<Power>, &Power, 2, 0, kPowerNames, kTwoReals);
    plain("Rand", &Rand, kNoNames, kNoTypes);
    real("Sqrt", &RealCall<SquareRoot, kNegativeArgumentMessage>, &SquareRoot, 1, 0, kNumberName, kOneReal);
    real("Div", &RealCall<Div, kZeroDivisorMessage>, &Div, 2, 0, kTwoNumberNames, kTwoReals);
    real("Mod", &RealCall<Mod, kZeroDivisorMessage>, &Mod, 2, 0, kTwoNumberNames, kTwoReals);
    real("Exp", &RealCall<OfOne<Exponential>>, &OfOne<Exponential>, 1, 0, kNumberName, kOneReal);
    real("Log", &RealCall<NaturalLog, kNegativeArgumentMessage>, &NaturalLog, 1, 0, kNumberName, kOneReal);
    real("Log10", &RealCall<DecimalLog, kNegativeArgumentMessage>, &DecimalLog, 1, 0, kNumberName, kOneReal);
    real("Sin", &RealCall<OfOne<Sine>>, &OfOne<Sine>, 1, 0, kNumberName, kOneReal);
    real("Cos", &RealCall<OfOne<Cosine>>, &OfOne<Cosine>, 1, 0, kNumberName, kOneReal);
    // Tan, like ATan and Round, has no domain error but still runs in a frame of its own.
    real("Tan", &RealCall<OfOne<Tangent>, 0, true>, &OfOne<Tangent>, 1, 0, kNumberName, kOneReal);
    real("ASin", &RealCall<ArcSine, kOutOfDomainMessage>, &ArcSine, 1, 0, kNumberName, kOneReal);
    real("ACos", &RealCall<ArcCosine, kOutOfDomainMessage>, &ArcCosine, 1, 0, kNumberName, kOneReal);
    real("ATan", &RealCall<OfOne<ArcTangent>, 0, true>, &OfOne<ArcTangent>, 1, 0, kNumberName, kOneReal);
    real("ATan2", &RealCall<ATan2, kBothZeroMessage>, &ATan2, 2, 0, kATan2Names, kTwoReals);
    real("SinH", &RealCall<OfOne<SineH>>, &OfOne<SineH>, 1, 0, kNumberName, kOneReal);
    real("CosH", &RealCall<OfOne<CosineH>>, &OfOne<CosineH>, 1, 0, kNumberName, kOneReal);
    real("TanH", &RealCall<OfOne<TangentH>>, &OfOne<TangentH>, 1, 0, kNumberName, kOneReal);
    // The result type 0 is only a placeholder, since the resolver finds the type from the
    // branches.
    RegisterFunction("If", &If, 0, 3, 0, kIfNames, kIfTypes, &IfResultType, 0);
    RegisterFunction("Index", &Index, 0, 2, -1, kIndexNames, kIndexTypes, &IndexResultType, 0);
    RegisterFunctionWithHooks("DefaultValue", &PassOn, &DefaultValueSwitch::Enter, &DefaultValueSwitch::Leave,
                              kRealType, 1, 0, kExpressionName, kOneReal, nullptr, 0);
    RegisterFunctionWithHooks("Interpolate", &PassOn, &InterpolateSwitch::Enter, &InterpolateSwitch::Leave,
                              kRealType, 1, 0, kExpressionName, kOneReal, nullptr, 0);
    RegisterFunction("IsNA", &TestState<valuetype::kNA, 0>, kBooleanType, 1, 0, kExpressionName, kOneUnevaluated,
                     nullptr, 0);
    RegisterFunction("IsNAN", &TestState<valuetype::kNaN, 1>, kBooleanType, 1, 0, kExpressionName,
                     kOneUnevaluated, nullptr, 0);
    RegisterFunction("IsNumber", &TestState<0, 0>, kBooleanType, 1, 0, kExpressionName, kOneUnevaluated, nullptr,
                     0);
    plain("X", &Position<0>, kNoNames, kNoTypes);
    plain("Y", &Position<1>, kNoNames, kNoTypes);
    real("Min", &RealCall<Extreme<true>>, &Extreme<true>, 1, -1, kNumbersName, kTwoReals);
    real("Max", &RealCall<Extreme<false>>, &Extreme<false>, 1, -1, kNumbersName, kTwoReals);
    real("Floor", &RealCall<OfOne<FloorOf>>, &OfOne<FloorOf>, 1, 0, kNumberName, kOneReal);
    real("Ceil", &RealCall<OfOne<CeilOf>>, &OfOne<CeilOf>, 1, 0, kNumberName, kOneReal);
    real("Round", &RealCall<OfOne<RoundOf>, 0, true>, &OfOne<RoundOf>, 1, 0, kNumberName, kOneReal);
    real("Sign", &RealCall<OfOne<SignOf>>, &OfOne<SignOf>, 1, 0, kNumberName, kOneReal);
}

AMathFunCx::~AMathFunCx() = default;

void AMathFunCx::CategoryName(std::string& out) { out = "Mathematical"; }

std::int32_t AMathFunCx::DirectField(void* descriptor) {
    // The descriptor must be an ALWFunctionDesc, as the cast is unchecked.
    const FunctionCallback callback = static_cast<const ALWFunctionDesc*>(descriptor)->Callback();
    if (callback == &Position<0>) return kFieldX;
    if (callback == &Position<1>) return kFieldY;
    return kNoField;
}

void AMathFunCx::SeedRandom(std::uint32_t seed) { RandomSeed() = seed; }

std::int32_t AMathFunCx::NextRandom() {
    std::uint32_t& seed = RandomSeed();
    // The unsigned product wraps modulo 2 to the 32nd, which the generator relies on. The answer
    // is bits 16 to 30 of the new seed: seed 1 becomes 2745024 and gives 41.
    seed = seed * 214013u + 2531011u;
    return static_cast<std::int32_t>((seed >> 16) & 0x7fffu);
}

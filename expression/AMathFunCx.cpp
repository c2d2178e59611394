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

// --- Frames and errors -----------------------------------------------------

[[noreturn]] void DomainError(int messageId, const char* a1 = nullptr, const char* a2 = nullptr,
                              const char* a3 = nullptr) {
    kit::Raise(AParser::kErrorSeverity, AParser::kErrorCode, messageId, a1 != nullptr ? a1 : "",
               a2 != nullptr ? a2 : "", a3 != nullptr ? a3 : "");
}

double Arg(const GeneralValueList& arguments, std::size_t i) { return RealOf(arguments[i]); }

// --- Plain real functions --------------------------------------------------

#define VELMO_MATH_ARGS                                                                                      \
    const double *position, GeneralValueList &arguments, ALWFunctionDesc &, std::intptr_t, AStringMapFunCx &, \
        AEvaluateContext &context, GeneralValue &result

template <double (*F)(double)>
void Unary(VELMO_MATH_ARGS) {
    (void)position;
    (void)context;
    SetReal(result, F(Arg(arguments, 0)));
}

double Absolute(double x) { return std::fabs(x); }
double Exponential(double x) { return std::exp(x); }
double Sine(double x) { return std::sin(x); }
double Cosine(double x) { return std::cos(x); }
double SineH(double x) { return std::sinh(x); }
double CosineH(double x) { return std::cosh(x); }
double TangentH(double x) { return std::tanh(x); }
double FloorOf(double x) { return std::floor(x); }
double CeilOf(double x) { return std::ceil(x); }
double SignOf(double x) { return x > 0.0 ? 1.0 : x == 0.0 ? 0.0 : -1.0; }

// The same in a frame of its own.
template <double (*F)(double)>
void UnaryInFrame(VELMO_MATH_ARGS) {
    (void)position;
    (void)context;
    RunInOwnFrame(result, [&] { SetReal(result, F(Arg(arguments, 0))); });
}

double SquareRoot(double x) {
    if (x < 0.0) DomainError(kNegativeArgumentMessage, "Sqrt");
    return std::sqrt(x);
}
double NaturalLog(double x) {
    if (x <= 0.0) DomainError(kNegativeArgumentMessage, "Log");
    return std::log(x);
}
double DecimalLog(double x) {
    if (x <= 0.0) DomainError(kNegativeArgumentMessage, "Log10");
    return std::log10(x);
}
double Tangent(double x) { return std::tan(x); }
double ArcTangent(double x) { return std::atan(x); }
double ArcSine(double x) {
    if (x < -1.0 || x > 1.0) DomainError(kOutOfDomainMessage, "ASin");
    return std::asin(x);
}
double ArcCosine(double x) {
    if (x < -1.0 || x > 1.0) DomainError(kOutOfDomainMessage, "ACos");
    return std::acos(x);
}
// Halves away from zero.
double RoundOf(double x) { return x >= 0.0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5); }

void Power(VELMO_MATH_ARGS) {
    (void)position;
    (void)context;
    const double base = Arg(arguments, 0);
    SetReal(result, base == 0.0 ? 0.0 : std::pow(base, Arg(arguments, 1)));
}

void Div(VELMO_MATH_ARGS) {
    (void)position;
    (void)context;
    RunInOwnFrame(result, [&] {
        if (Arg(arguments, 1) == 0.0) DomainError(kZeroDivisorMessage, "second", "Div", "non-zero");
        SetReal(result, std::trunc(Arg(arguments, 0) / Arg(arguments, 1)));
    });
}

void Mod(VELMO_MATH_ARGS) {
    (void)position;
    (void)context;
    RunInOwnFrame(result, [&] {
        if (Arg(arguments, 1) == 0.0) DomainError(kZeroDivisorMessage, "second", "Mod", "non-zero");
        SetReal(result, std::fmod(Arg(arguments, 0), Arg(arguments, 1)));
    });
}

void ATan2(VELMO_MATH_ARGS) {
    (void)position;
    (void)context;
    RunInOwnFrame(result, [&] {
        const double dy = Arg(arguments, 0);
        const double dx = Arg(arguments, 1);
        if (dy == 0.0 && dx == 0.0) DomainError(kBothZeroMessage);
        SetReal(result, std::atan2(dy, dx));
    });
}

template <bool kMinimum>
void Extreme(VELMO_MATH_ARGS) {
    (void)position;
    (void)context;
    double best = Arg(arguments, 0);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const double x = Arg(arguments, i);
        if (kMinimum ? x < best : x > best) best = x;
    }
    SetReal(result, best);
}

template <int kCoordinate>
void Position(VELMO_MATH_ARGS) {
    (void)arguments;
    (void)context;
    SetReal(result, position[kCoordinate]);
}

// --- Rand --------------------------------------------------------------------

std::uint32_t& RandomSeed() {
    static std::uint32_t seed = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    return seed;
}

void Rand(VELMO_MATH_ARGS) {
    (void)position;
    (void)arguments;
    (void)context;
    SetReal(result, AMathFunCx::NextRandom() * (1.0 / 32767.0));
}

// --- Lazy choices ------------------------------------------------------------

// Evaluates the node of an unevaluated argument into the result, in a copy of
// the call's context.
void EvaluateChosen(const GeneralValue& argument, AEvaluateContext& context, GeneralValue& result) {
    AEvaluateContext copy(context);
    UnevaluatedNode(argument)->Evaluate(result, copy);
}

void If(VELMO_MATH_ARGS) {
    (void)position;
    RunInOwnFrame(result, [&] { EvaluateChosen(arguments[IntOf(arguments[0]) != 0 ? 1 : 2], context, result); });
}

void Index(VELMO_MATH_ARGS) {
    (void)position;
    RunInOwnFrame(result, [&] {
        const std::int64_t last = static_cast<std::int64_t>(arguments.size()) - 1;
        const std::int64_t chosen = std::min<std::int64_t>(std::max<std::int32_t>(IntOf(arguments[0]), 1), last);
        EvaluateChosen(arguments[static_cast<std::size_t>(chosen)], context, result);
    });
}

bool IsReference(const AParseNode* node) { return node->ResultHandler()->TypeCode() == kLayerParamType; }

// A reference branch stands for the value it names.
AParseNode* AsValue(AParseNode* node) { return IsReference(node) ? new AConvertToValue(node) : node; }

std::int32_t TypeOfNode(const AParseNode* node) { return node->ResultHandler()->TypeCode(); }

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
    if (mode == 1) return arguments.Count() > 1 && arguments.At(1) != nullptr ? arguments.At(1)->ResultHandler() : nullptr;
    if (arguments.Count() < 3 || arguments.At(1) == nullptr || arguments.At(2) == nullptr) return nullptr;
    const bool firstIsReference = IsReference(arguments.At(1));
    const bool secondIsReference = IsReference(arguments.At(2));
    if (firstIsReference && secondIsReference) return HandlerFor(kLayerParamType);
    arguments.SetAt(1, AsValue(arguments.At(1)));
    arguments.SetAt(2, AsValue(arguments.At(2)));
    const std::int32_t a = TypeOfNode(arguments.At(1));
    const std::int32_t b = TypeOfNode(arguments.At(2));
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
    static std::vector<std::int32_t>& Saved() {
        static std::vector<std::int32_t> stack;
        return stack;
    }
    static void Enter(AEvaluateContext& context, ParseNodeBlock&, AStringMapFunCx&) {
        Saved().push_back(context.*kField);
        context.*kField = kValue;
    }
    static void Leave(AEvaluateContext& context, ParseNodeBlock&, AStringMapFunCx&) {
        std::vector<std::int32_t>& stack = Saved();
        assert(!stack.empty());
        if (stack.empty()) return;
        context.*kField = stack.back();
        stack.pop_back();
    }
};

using DefaultValueSwitch = ContextSwitch<&AEvaluateContext::fIgnoreOverrides, 1>;
using InterpolateSwitch = ContextSwitch<&AEvaluateContext::fMode, 2>;

void PassOn(VELMO_MATH_ARGS) {
    (void)position;
    (void)context;
    result = arguments[0];
}

// --- IsNA, IsNAN, IsNumber ---------------------------------------------------

// The value of the argument; a reference gives the value it names.
void EvaluateTested(const GeneralValue& argument, AEvaluateContext& context, GeneralValue& value) {
    EvaluateChosen(argument, context, value);
    if (value.Type() != kLayerParamType) return;
    GeneralValue reference = value;
    if (auto* resolver = dynamic_cast<XReferenceResolver*>(HandlerFor(kLayerParamType))) {
        resolver->ResolveInto(reference, value, context);
    } else {
        SetNotAvailable(value);
    }
}

template <std::int32_t kMark, std::int32_t kOnError>
void TestState(VELMO_MATH_ARGS) {
    (void)position;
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
const char* const kPowerNames[] = {"Base", "Exponent", nullptr};
const char* const kNoNames[] = {nullptr};
const char* const kTwoNumberNames[] = {"Number1", "Number2", nullptr};
const char* const kATan2Names[] = {"Delta_Y", "Delta_X", nullptr};
const char* const kIfNames[] = {"Condition", "True_Value", "False_Value", nullptr};
const char* const kIndexNames[] = {"Index", "Numbers...", nullptr};
const char* const kExpressionName[] = {"Expression", nullptr};
const char* const kNumbersName[] = {"Numbers...", nullptr};

const std::int32_t kOneReal[] = {kRealType, 0};
const std::int32_t kTwoReals[] = {kRealType, kRealType, 0};
const std::int32_t kNoTypes[] = {0};
const std::int32_t kIfTypes[] = {kBooleanType, kUnevaluatedArgument, kUnevaluatedArgument, 0};
const std::int32_t kIndexTypes[] = {kIntegerType, kUnevaluatedArgument, kUnevaluatedArgument, 0};
const std::int32_t kOneUnevaluated[] = {kUnevaluatedArgument, 0};

}  // namespace

AMathFunCx::AMathFunCx(ALayer* layer) : AStringMapFunCx(layer) {
    SetFlagsMask(0x7fff);
    auto plain = [this](const char* name, FunctionCallback callback, std::int32_t required,
                        const char* const* names, const std::int32_t* types) {
        RegisterFunction(name, callback, kRealType, required, 0, names, types, nullptr, 0);
    };
    plain("Abs", &Unary<Absolute>, 1, kNumberName, kOneReal);
    plain("Power", &Power, 2, kPowerNames, kTwoReals);
    plain("Rand", &Rand, 0, kNoNames, kNoTypes);
    plain("Sqrt", &UnaryInFrame<SquareRoot>, 1, kNumberName, kOneReal);
    plain("Div", &Div, 2, kTwoNumberNames, kTwoReals);
    plain("Mod", &Mod, 2, kTwoNumberNames, kTwoReals);
    plain("Exp", &Unary<Exponential>, 1, kNumberName, kOneReal);
    plain("Log", &UnaryInFrame<NaturalLog>, 1, kNumberName, kOneReal);
    plain("Log10", &UnaryInFrame<DecimalLog>, 1, kNumberName, kOneReal);
    plain("Sin", &Unary<Sine>, 1, kNumberName, kOneReal);
    plain("Cos", &Unary<Cosine>, 1, kNumberName, kOneReal);
    plain("Tan", &UnaryInFrame<Tangent>, 1, kNumberName, kOneReal);
    plain("ASin", &UnaryInFrame<ArcSine>, 1, kNumberName, kOneReal);
    plain("ACos", &UnaryInFrame<ArcCosine>, 1, kNumberName, kOneReal);
    plain("ATan", &UnaryInFrame<ArcTangent>, 1, kNumberName, kOneReal);
    plain("ATan2", &ATan2, 2, kATan2Names, kTwoReals);
    plain("SinH", &Unary<SineH>, 1, kNumberName, kOneReal);
    plain("CosH", &Unary<CosineH>, 1, kNumberName, kOneReal);
    plain("TanH", &Unary<TangentH>, 1, kNumberName, kOneReal);
    RegisterFunction("If", &If, 0, 3, 0, kIfNames, kIfTypes, &IfResultType, 0);
    RegisterFunction("Index", &Index, 0, 2, -1, kIndexNames, kIndexTypes, &IndexResultType, 0);
    RegisterFunctionWithHooks("DefaultValue", &PassOn, &DefaultValueSwitch::Enter, &DefaultValueSwitch::Leave, kRealType, 1, 0,
                              kExpressionName, kOneReal, nullptr, 0);
    RegisterFunctionWithHooks("Interpolate", &PassOn, &InterpolateSwitch::Enter, &InterpolateSwitch::Leave, kRealType, 1, 0,
                              kExpressionName, kOneReal, nullptr, 0);
    RegisterFunction("IsNA", &TestState<valuetype::kNA, 0>, kBooleanType, 1, 0, kExpressionName, kOneUnevaluated,
                     nullptr, 0);
    RegisterFunction("IsNAN", &TestState<valuetype::kNaN, 1>, kBooleanType, 1, 0, kExpressionName,
                     kOneUnevaluated, nullptr, 0);
    RegisterFunction("IsNumber", &TestState<0, 0>, kBooleanType, 1, 0, kExpressionName, kOneUnevaluated, nullptr,
                     0);
    plain("X", &Position<0>, 0, kNoNames, kNoTypes);
    plain("Y", &Position<1>, 0, kNoNames, kNoTypes);
    RegisterFunction("Min", &Extreme<true>, kRealType, 1, -1, kNumbersName, kTwoReals, nullptr, 0);
    RegisterFunction("Max", &Extreme<false>, kRealType, 1, -1, kNumbersName, kTwoReals, nullptr, 0);
    plain("Floor", &Unary<FloorOf>, 1, kNumberName, kOneReal);
    plain("Ceil", &Unary<CeilOf>, 1, kNumberName, kOneReal);
    plain("Round", &UnaryInFrame<RoundOf>, 1, kNumberName, kOneReal);
    plain("Sign", &Unary<SignOf>, 1, kNumberName, kOneReal);
}

AMathFunCx::~AMathFunCx() = default;

void AMathFunCx::CategoryName(std::string& out) { out = "Mathematical"; }

void AMathFunCx::SeedRandom(std::uint32_t seed) { RandomSeed() = seed; }

std::int32_t AMathFunCx::NextRandom() {
    std::uint32_t& seed = RandomSeed();
    seed = seed * 214013u + 2531011u;
    return static_cast<std::int32_t>((seed >> 16) & 0x7fffu);
}

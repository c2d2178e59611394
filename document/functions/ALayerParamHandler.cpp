/*
 * Evaluates references to a layer's parameter wherever a number, a truth or a text is wanted. The
 * conversions first resolve the reference, in the caller's context or a fresh one, and then pass
 * the value to the handler of its own type. Resolve is the common route: it settles which
 * expression is meant and has the layer evaluate it, and ResolveAt wraps it in a temporary move of
 * the context. The functions that take a layer and an expression directly serve ALayerFunCx. The
 * one instance is created and registered during static initialisation.
 */
#include "document/functions/ALayerParamHandler.h"

#include "document/layers/ALayer.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "kit/core/err.h"

#include <cassert>
#include <cstring>

namespace {

// Registered during static initialisation; lives until the program ends.
ALayerParamHandler* const gInstance = [] {
    auto* handler = new ALayerParamHandler;
    ADataHandlerManager::RegisterHandler(valuetype::kLayerParam, "*Layer & Parameter", handler);
    return handler;
}();

void SetNotAvailable(GeneralValue& result) { result.SetSpecial(valuetype::kNA); }

// The number an argument of a position stands for: a real as it is, an
// integer or a truth as its number, any other value as its handler reads
// it; false for a special value and what reads as none.
bool Coordinate(const GeneralValue& value, AEvaluateContext& context, double& out) {
    if (value.IsSpecial()) return false;
    if (value.Type() == valuetype::kReal) {
        out = value.RealValue();
        return true;
    }
    if (value.Type() == valuetype::kInteger || value.Type() == valuetype::kBoolean) {
        out = value.IntegerValue();
        return true;
    }
    ADataHandler* handler = ADataHandlerManager::FindByCode(value.TypeCode());
    GeneralValue real;
    // An argument may itself be a reference, in which case this comes back to ToReal below and
    // evaluates it in the given context.
    if (handler == nullptr || handler->ToReal(value, real, &context, 0) == 0) return false;
    // A successful answer is not enough: ToReal below answers 1 even when the value it found is
    // special, so the result is examined too.
    if (real.IsSpecial() || real.Type() != valuetype::kReal) return false;
    out = real.RealValue();
    return true;
}

// The value a reference stands for, resolved in the context (or in a fresh
// one when there is none).
GeneralValue Resolved(const GeneralValue& reference, AEvaluateContext* context) {
    GeneralValue value;
    if (context != nullptr) {
        ALayerParamHandler::Resolve(value, reference, *context);
    } else {
        AEvaluateContext fresh;
        ALayerParamHandler::Resolve(value, reference, fresh);
    }
    return value;
}

}  // namespace

ALayerParamHandler::ALayerParamHandler()
    : ADataHandler("Layer & Parameter", valuetype::kLayerParam, valuetype::kLayerParam) {}

// Null until this file's static initialisation has run, so initialisers of statics in other files
// cannot count on it.
ALayerParamHandler* ALayerParamHandler::Instance() { return gInstance; }

void ALayerParamHandler::MakeReference(GeneralValue& out, ALayer* layer, AExpression* expression) {
    GeneralValue::Payload payload{};
    payload.words[0] = layer;
    payload.words[1] = expression;
    out.SetPlain(valuetype::kLayerParam, payload);
}

ALayer* ALayerParamHandler::LayerOf(const GeneralValue& reference) {
    if (reference.TypeCode() != valuetype::kLayerParam) return nullptr;
    return static_cast<ALayer*>(reference.GetPayload().words[0]);
}

AExpression* ALayerParamHandler::ExpressionOf(const GeneralValue& reference) {
    if (reference.TypeCode() != valuetype::kLayerParam) return nullptr;
    return static_cast<AExpression*>(reference.GetPayload().words[1]);
}

void ALayerParamHandler::Resolve(GeneralValue& out, const GeneralValue& reference, AEvaluateContext& context) {
    // A value that is already evaluated passes through unchanged, so callers need not test what
    // they hold.
    if (reference.TypeCode() != valuetype::kLayerParam) {
        out = reference;
        return;
    }
    ALayer* layer = LayerOf(reference);
    AExpression* expression = ExpressionOf(reference);
    // The first layer parameter is looked up at each evaluation and not stored in the reference,
    // so such a reference follows a change in which parameter comes first.
    if (layer != nullptr && expression == nullptr && layer->CountParameters(ALayer::kLayerParameters) > 0) {
        expression = layer->GetParameterExpression(ALayer::kLayerParameters, 0);
    }
    // A layer without a layer parameter has nothing to give either.
    if (layer == nullptr || expression == nullptr) {
        SetNotAvailable(out);
        return;
    }
    layer->EvaluateExpression(out, context, expression);
}

void ALayerParamHandler::ResolveAt(GeneralValue& out, const GeneralValue& reference, AEvaluateContext& context,
                                   double x, double y) {
    // The context is the caller's: everything that names the current point
    // is put back however the evaluation ends.
    struct Restore {
        // The members are filled by position from the braces below, so their order must match.
        // That happens before the context is moved, which is why the old values are the ones put
        // back.
        AEvaluateContext& context;
        double x, y;
        ALayer* locatedLayer;
        AContour* locatedContour;
        ~Restore() {
            context.fX = x;
            context.fY = y;
            context.fLocatedLayer = locatedLayer;
            context.fLocatedContour = locatedContour;
        }
    } restore{context, context.fX, context.fY, context.fLocatedLayer, context.fLocatedContour};
    context.fX = x;
    context.fY = y;
    // What was located belongs to the old point and would be wrong for the new one.
    context.fLocatedLayer = nullptr;
    context.fLocatedContour = nullptr;
    Resolve(out, reference, context);
}

void ALayerParamHandler::ResolveAtArguments(GeneralValue& out, const GeneralValue& reference,
                                            AEvaluateContext& context, const GeneralValueList& arguments) {
    // The assert is gone in builds with NDEBUG, so the caller must make sure of two arguments, as
    // CallFunction does.
    assert(arguments.size() == 2);
    double x = 0.0, y = 0.0;
    // Both coordinates are worked out before the context moves, so an argument that depends on the
    // position is evaluated at the caller's point, not at the new one. If the first is no number,
    // the second is not evaluated.
    if (!Coordinate(arguments[0], context, x) || !Coordinate(arguments[1], context, y)) {
        out.SetSpecial(valuetype::kNaN);
        return;
    }
    ResolveAt(out, reference, context, x, y);
}

namespace {

// The value found as a plain real; false for anything else.
bool PlainReal(const GeneralValue& value, double& result) {
    // Integers are refused as well, as nothing is converted here; `result` is then left untouched.
    if (value.IsSpecial() || value.TypeCode() != valuetype::kReal) return false;
    result = value.RealValue();
    return true;
}

// Runs the evaluation; an error raised inside declines the shortcut.
template <class Evaluate>
bool Declining(Evaluate evaluate) {
    // Only kit::Failure is turned into false; any other exception passes through to the caller.
    try {
        return evaluate();
    } catch (const kit::Failure&) {
        ERR_Catched();
        ERR_Recover();
        return false;
    }
}

}  // namespace

void ALayerParamHandler::ResolveParameter(GeneralValue& out, ALayer* layer, AExpression* expression,
                                          AEvaluateContext& context) {
    // With both pointers present there is nothing for Resolve to settle, so the layer is asked
    // directly and no reference is built.
    if (layer != nullptr && expression != nullptr) {
        // What Resolve does with such a reference.
        out.Release();
        layer->EvaluateExpression(out, context, expression);
        return;
    }
    // A null pointer takes the ordinary route, which gives "$N/A" without a layer and the first
    // layer parameter without an expression.
    GeneralValue reference;
    MakeReference(reference, layer, expression);
    out.Release();
    Resolve(out, reference, context);
}

bool ALayerParamHandler::ConstantParameter(ALayer* layer, AExpression* expression, const AEvaluateContext& context,
                                           double& result) {
    // A null expression answers false here, though ResolveParameter would go on to the first layer
    // parameter; false means "evaluate it", not "no value".
    return layer != nullptr && expression != nullptr && layer->ConstantRealOf(context, expression, result);
}

bool ALayerParamHandler::ResolveRealAt(ALayer* layer, AExpression* expression, AEvaluateContext& context, double x,
                                       double y, double& result) {
    GeneralValue reference;
    MakeReference(reference, layer, expression);
    // The whole call evaluates on a copy of the context as well.
    AEvaluateContext working(context);
    // Evaluating into a local value keeps `result` unchanged when the shortcut declines.
    GeneralValue value;
    return Declining([&] {
        ResolveAt(value, reference, working, x, y);
        return PlainReal(value, result);
    });
}

int ALayerParamHandler::ResolveInto(const GeneralValue& reference, GeneralValue& result,
                                    AEvaluateContext& context) {
    Resolve(result, reference, context);
    return 1;
}

void ALayerParamHandler::MakeDefault(GeneralValue& result) { MakeReference(result, nullptr, nullptr); }

void ALayerParamHandler::WriteValue(AStream& stream, const GeneralValue& v) {
    ALayer* layer = LayerOf(v);
    AExpression* expression = ExpressionOf(v);
    // The object written is the one Saveable gives, not necessarily the layer itself; a missing
    // layer is written as a null reference.
    WriteObjectRef(stream, layer != nullptr ? layer->Saveable() : nullptr);
    WriteObjectRef(stream, expression);
}

void ALayerParamHandler::ReadValue(AStream& stream, GeneralValue& v) {
    ALayer* layer = nullptr;
    AExpression* expression = nullptr;
    // The order must stay that of WriteValue, layer before expression, or the stream is read
    // wrongly.
    ReadObjectRef(stream, layer);
    ReadObjectRef(stream, expression);
    MakeReference(v, layer, expression);
}

// Nothing is taken from the stream, and 0 reports that no value was read.
int ALayerParamHandler::ParseValue(std::istream&, GeneralValue&) { return 0; }

int ALayerParamHandler::IsTrue(const GeneralValue& v, AEvaluateContext* context) {
    const GeneralValue value = Resolved(v, context);
    // The handler is chosen by the type of the value found. Should that be a reference again, the
    // lookup leads back to this handler, which follows it one step further; Format, ToReal and
    // ToInteger work the same way.
    return ADataHandlerManager::FindByCode(value.TypeCode())->IsTrue(value, context);
}

int ALayerParamHandler::Format(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context,
                               const ANumberFormat* format) {
    const GeneralValue value = Resolved(v, context);
    ADataHandlerManager::FindByCode(value.TypeCode())->Format(value, result, context, format);
    return 1;
}

int ALayerParamHandler::ToReal(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context,
                               std::intptr_t extra) {
    const GeneralValue value = Resolved(v, context);
    ADataHandlerManager::FindByCode(value.TypeCode())->ToReal(value, result, context, extra);
    // The answer is 1 whatever the inner handler returned, so a caller has to look at `result` to
    // learn whether a number came out.
    return 1;
}

int ALayerParamHandler::ToInteger(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context,
                                  std::intptr_t extra) {
    const GeneralValue value = Resolved(v, context);
    ADataHandlerManager::FindByCode(value.TypeCode())->ToInteger(value, result, context, extra);
    return 1;
}

int ALayerParamHandler::FromString(const std::string&, GeneralValue& result, AEvaluateContext*) {
    SetNotAvailable(result);
    return 0;
}

int ALayerParamHandler::FromReal(double, GeneralValue& result, AEvaluateContext*) {
    SetNotAvailable(result);
    return 0;
}

int ALayerParamHandler::FromInteger(std::int32_t, GeneralValue& result, AEvaluateContext*) {
    SetNotAvailable(result);
    return 0;
}

void ALayerParamHandler::ExportRaw(void* out, const GeneralValue& v) {
    // `out` needs room for two pointers, 16 bytes where a pointer has 8. They are copied as bare
    // addresses and carry no ownership.
    std::memcpy(out, v.GetPayload().words, sizeof(void*) * 2);
}

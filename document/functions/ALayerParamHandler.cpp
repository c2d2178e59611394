#include "document/functions/ALayerParamHandler.h"

#include "document/layers/ALayer.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"

#include <cstring>

namespace {

// Registered during static initialisation; lives until the program ends.
ALayerParamHandler* const gInstance = [] {
    auto* handler = new ALayerParamHandler;
    ADataHandlerManager::RegisterHandler(valuetype::kLayerParam, "*Layer & Parameter", handler);
    return handler;
}();

void SetNotAvailable(GeneralValue& result) { result.SetSpecial(valuetype::kNA); }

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
    ALayer* layer = LayerOf(reference);
    AExpression* expression = ExpressionOf(reference);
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

int ALayerParamHandler::ResolveInto(const GeneralValue& reference, GeneralValue& result,
                                    AEvaluateContext& context) {
    Resolve(result, reference, context);
    return 1;
}

void ALayerParamHandler::MakeDefault(GeneralValue& result) { MakeReference(result, nullptr, nullptr); }

void ALayerParamHandler::WriteValue(AStream& stream, const GeneralValue& v) {
    ALayer* layer = LayerOf(v);
    AExpression* expression = ExpressionOf(v);
    WriteObjectRef(stream, layer != nullptr ? layer->Saveable() : nullptr);
    WriteObjectRef(stream, expression);
}

void ALayerParamHandler::ReadValue(AStream& stream, GeneralValue& v) {
    ALayer* layer = nullptr;
    AExpression* expression = nullptr;
    ReadObjectRef(stream, layer);
    ReadObjectRef(stream, expression);
    MakeReference(v, layer, expression);
}

int ALayerParamHandler::ParseValue(std::istream&, GeneralValue&) { return 0; }

int ALayerParamHandler::IsTrue(const GeneralValue& v, AEvaluateContext* context) {
    const GeneralValue value = Resolved(v, context);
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
    std::memcpy(out, v.GetPayload().words, sizeof(void*) * 2);
}

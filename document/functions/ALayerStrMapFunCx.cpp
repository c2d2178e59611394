/*
 * Supplies the expression functions that tell about a layer and its parameters. Free functions
 * with one common signature do the work, and the constructor registers them by name with their
 * result and argument types. A call takes its layer from the function map it is given or from the
 * parameter reference in its first argument, and writes its answer inside RunInOwnFrame.
 */
#include "document/functions/ALayerStrMapFunCx.h"

#include "document/layers/ALayer.h"
#include "document/functions/ALayerParamHandler.h"
#include "expression/ExpressionValues.h"

using namespace expr;

namespace {

// Parameters no function needs stay unnamed; the named ones are marked because not every function
// uses its arguments or the map.
#define VELMO_LAYER_ARGS                                                                                \
    [[maybe_unused]] const double *, [[maybe_unused]] GeneralValueList &arguments, ALWFunctionDesc &, \
        std::intptr_t, [[maybe_unused]] AStringMapFunCx &functions, AEvaluateContext &, GeneralValue &result

void LayerName(VELMO_LAYER_ARGS) {
    RunInOwnFrame(result, [&] { SetString(result, functions.GetLayer()->GetName()); });
}

void NumParameters(VELMO_LAYER_ARGS) {
    RunInOwnFrame(result,
                  [&] { SetInteger(result, functions.GetLayer()->CountParameters(ALayer::kLayerParameters)); });
}

// The index counts from 0. With three layer parameters, 0 to 2 give names, while -1 and 3 leave
// the string empty.
void NthParamName(VELMO_LAYER_ARGS) {
    RunInOwnFrame(result, [&] {
        ALayer* layer = functions.GetLayer();
        const std::int32_t index = IntOf(arguments[0]);
        std::string name;
        if (index >= 0 && index < layer->CountParameters(ALayer::kLayerParameters)) {
            layer->GetParameterName(name, ALayer::kLayerParameters, index);
        }
        SetString(result, std::move(name));
    });
}

// Without an argument the question is about the layer that owns this function map, otherwise about
// the layer of the reference.
void IsLayerEmpty(VELMO_LAYER_ARGS) {
    RunInOwnFrame(result, [&] {
        ALayer* layer = arguments.empty() ? functions.GetLayer() : ALayerParamHandler::LayerOf(arguments[0]);
        if (layer == nullptr) {
            SetNaN(result);
            return;
        }
        // Any nonzero answer becomes 1, so the result has just two values.
        SetInteger(result, layer->IsEmpty() != 0 ? 1 : 0);
    });
}

// The minimum or maximum of the referenced parameter over its layer's
// objects, as a real made from the payload.
template <bool kMaximum>
void ParamRange(VELMO_LAYER_ARGS) {
    RunInOwnFrame(result, [&] {
        ALayer* layer = ALayerParamHandler::LayerOf(arguments[0]);
        if (layer == nullptr) {
            SetNaN(result);
            return;
        }
        AExpression* wanted = ALayerParamHandler::ExpressionOf(arguments[0]);
        const std::int32_t count = layer->CountParameters(ALayer::kAllParameters);
        std::int32_t index = -1;
        // The range calls want an index but the reference holds an expression, so the parameter is
        // found by pointer identity. The loop condition ends the search at the first match.
        for (std::int32_t i = 0; i < count && index < 0; ++i) {
            if (layer->GetParameterExpression(ALayer::kAllParameters, i) == wanted) index = i;
        }
        if (index < 0) {
            SetNaN(result);
            return;
        }
        GeneralValue range;
        if (kMaximum) {
            layer->GetParameterMaximum(range, index);
        } else {
            layer->GetParameterMinimum(range, index);
        }
        // Integer and boolean ranges are read through the integer payload and widened: an integer
        // maximum of 7 gives 7.0.
        SetReal(result, range.Type() == valuetype::kInteger || range.Type() == valuetype::kBoolean
                            ? static_cast<double>(range.IntegerValue())
                            : range.RealValue());
    });
}

#undef VELMO_LAYER_ARGS

// Name lists end with a null pointer and type lists with 0.
const char* const kNoNames[] = {nullptr};
const char* const kNumberName[] = {"Parameter_Number", nullptr};
const char* const kParameterName[] = {"Parameter_Name", nullptr};
const std::int32_t kNoTypes[] = {0};
const std::int32_t kOneInteger[] = {kIntegerType, 0};
const std::int32_t kOneReference[] = {kLayerParamType, 0};

}  // namespace

ALayerStrMapFunCx::ALayerStrMapFunCx(ALayer* layer) : AStringMapFunCx(layer) {
    SetFlagsMask(0x7fff);
    RegisterFunction("LayerName", &LayerName, kStringType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("NumParameters", &NumParameters, kIntegerType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("NthParamName", &NthParamName, kStringType, 1, 0, kNumberName, kOneInteger, nullptr, 0);
    // The counts 0 and 1, where ParamMin has 1 and 0, fit the function's acceptance of an empty
    // argument list.
    RegisterFunction("IsLayerEmpty", &IsLayerEmpty, kBooleanType, 0, 1, kNoNames, kOneReference, nullptr, 0);
    RegisterFunction("ParamMin", &ParamRange<false>, kRealType, 1, 0, kParameterName, kOneReference, nullptr, 0);
    RegisterFunction("ParamMax", &ParamRange<true>, kRealType, 1, 0, kParameterName, kOneReference, nullptr, 0);
}

ALayerStrMapFunCx::~ALayerStrMapFunCx() = default;

std::int32_t ALayerStrMapFunCx::ArgumentFlags(const std::string& name) {
    // Upper-casing makes the test independent of how the expression spells the function.
    const std::string upper = UpperCasedName(name);
    return upper == "PARAMMIN" || upper == "PARAMMAX" ? ALayer::kAllParameters : 0;
}

void ALayerStrMapFunCx::CategoryName(std::string& out) { out = "Layer"; }

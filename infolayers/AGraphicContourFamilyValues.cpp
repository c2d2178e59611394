// The values of an information layer's parameters: at a point, by the
// layer's interpretation method, and per contour.
#include "document/layers/ALayer.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/GeneralValue.h"
#include "geometry/AInterpolate.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/ContourOverrideKeys.h"
#include "shell/APIEInterpolate.h"

namespace {

// The contour's value index in a source of the interpolator.
std::int16_t ValueIndexOf(std::int32_t source) { return static_cast<std::int16_t>(source >> 16); }

AExpression* ParameterOf(const AEvaluateContext& context) {
    return reinterpret_cast<AExpression*>(context.fParameter);
}

// The context at the contour's first vertex, naming the contour.
void PlaceAtContour(AEvaluateContext& context, AContour* contour) {
    ARealPoint first;
    if (contour->VertexCount() > 0) contour->GetVertex(first, 0);
    context.fX = first.x;
    context.fY = first.y;
    context.fKey0 = 0;
    context.fKey1 = contourkeys::KeyOf(contour);
}

}  // namespace

AInterpolate* AGraphicContourFamily::NewInterpolator(const std::string& name) {
    if (name.empty()) return new AInterpolate;
    return new APIEInterpolate(name, 0);
}

AContour* AGraphicContourFamily::MemberOfKey(std::int64_t key1) const {
    if (key1 == 0 || key1 == -1) return nullptr;
    AContour* contour = contourkeys::ContourOf(key1);
    return IsMember(contour) ? contour : nullptr;
}

std::int32_t AGraphicContourFamily::GetInterpretationMethod() {
    ALayer* layer = contourTable_.GetLayer();
    return layer != nullptr ? layer->GetLayerInfo().GetInterpretationMethod() : kExact;
}

void AGraphicContourFamily::EvaluateAt(GeneralValue& out, ALayer* layer, AEvaluateContext& context,
                                       AExpression* expression) {
    if (context.fIgnoreOverrides != 0) {
        context.Evaluate(out, expression);
        return;
    }
    std::int32_t method = layer->GetLayerInfo().GetInterpretationMethod();
    if (context.fMode > method) method = context.fMode;
    AEvaluateContext copy(context);
    copy.SetLayer(layer);
    copy.SetDocument(layer->GetDocument());
    copy.fParameter = reinterpret_cast<std::intptr_t>(expression);

    if (method == kInterpolate && ContourCount() > 0) {
        const std::string& name = layer->GetLayerInfo().GetInterpolationPIE();
        if (name != interpolationName_) {
            interpolationName_ = name;
            SetInterpolator(NewInterpolator(name));
        }
        ADataHandler* handler = expression->ResultHandler(0);
        const double v = InterpolateAt(copy);
        handler->MakeDefault(out);
        handler->FromReal(v, out, &copy);
        return;
    }

    AContour* governing = nullptr;
    if (ContourCount() > 0) {
        const ARealPoint p(copy.fX, copy.fY);
        AContour* named = context.fLayer == layer ? MemberOfKey(context.fKey1) : nullptr;
        ARealPoint first;
        if (context.fLocatedLayer == layer) {
            governing = IsMember(context.fLocatedContour) ? context.fLocatedContour : nullptr;
        } else if (named != nullptr && named->VertexCount() > 0 && named->GetVertex(first, 0) == p) {
            governing = named;
        } else {
            governing = ContourAt(p, method != kNearest);
        }
    }
    if (governing != nullptr) {
        copy.fKey0 = 0;
        copy.fKey1 = contourkeys::KeyOf(governing);
        static_cast<AGraphicContour*>(governing)->ValueFor(out, copy);
        return;
    }
    copy.Evaluate(out, expression, 0, context.fKey1);
}

void AGraphicContourFamily::EvaluateLayerParameterAt(GeneralValue& out, ALayer* layer, AEvaluateContext& context) {
    AExpression* expression = layer->CountParameters(ALayer::kLayerParameters) > 0
                                  ? layer->GetParameterExpression(ALayer::kLayerParameters, 0)
                                  : nullptr;
    if (expression == nullptr) {
        out = GeneralValue();
        return;
    }
    EvaluateAt(out, layer, context, expression);
}

double AGraphicContourFamily::ContourValue(std::int32_t source, AEvaluatePosition& position) {
    const std::int16_t index = ValueIndexOf(source);
    for (int i = 0; i < ContourCount(); ++i) {
        AGraphicContour* contour = Member(i);
        if (contour->GetValueIndex() != index) continue;
        AEvaluateContext copy(static_cast<AEvaluateContext&>(position));
        GeneralValue value;
        contour->ValueFor(value, copy);
        AExpression* parameter = ParameterOf(copy);
        ADataHandler* handler = parameter != nullptr ? parameter->ResultHandler(0) : nullptr;
        if (handler == nullptr) return 0.0;
        GeneralValue real;
        handler->ToReal(value, real, &copy, 0);
        return real.Type() == valuetype::kInteger ? real.IntegerValue() : real.RealValue();
    }
    return 0.0;
}

int AGraphicContourFamily::SameContour(std::int32_t a, std::int32_t b) {
    return ValueIndexOf(a) == ValueIndexOf(b) ? 1 : 0;
}

void AGraphicContourFamily::ValueForContour(GeneralValue& out, ALayer* layer, AExpression* parameter,
                                            AContour* contour, std::int32_t quiet) {
    AEvaluateContext context;
    context.fQuiet = quiet;
    context.SetLayer(layer);
    if (layer != nullptr) context.SetDocument(layer->GetDocument());
    context.fParameter = reinterpret_cast<std::intptr_t>(parameter);
    PlaceAtContour(context, contour);
    contourTable_.ValueFor(out, context);
}

void AGraphicContourFamily::CacheParameterValues(ALayer* layer, AExpression* parameter) {
    contourTable_.ClearCaches();
    AEvaluateContext context = layer->GetEvaluateContext();
    context.fQuiet = 1;
    context.fParameter = reinterpret_cast<std::intptr_t>(parameter);
    for (int i = 0; i < ContourCount(); ++i) {
        PlaceAtContour(context, GetContour(i));
        contourTable_.PrecomputeValue(parameter, 0, context.fKey1, &context);
    }
    contourTable_.SortCaches();
}

int AGraphicContourFamily::HasIcon(AContour* contour) {
    return contourTable_.IsNotOverriddenFor(AOverrideValues::ReservedKey(kIconParameter), contour) == 0 ? 1 : 0;
}

ARealRect AGraphicContourFamily::GetContoursBounds(std::int32_t selectedOnly) const {
    ARealRect bounds;
    for (int i = 0; i < ContourCount(); ++i) {
        AGraphicContour* contour = Member(i);
        if (selectedOnly != 0 && contour->IsSelected() == 0) continue;
        ARealRect one;
        contour->Bounds(one);
        bounds.IncludeRect(one);
    }
    return bounds;
}

int AGraphicContourFamily::HasOverrideValue(AContour* contour, AExpression* expression) {
    return contourTable_.IsNotOverriddenFor(expression, contour) == 0 ? 1 : 0;
}

void AGraphicContourFamily::GetContourValue(GeneralValue& out, ALayer* layer, AExpression* expression,
                                            AContour* contour, std::int32_t flags) {
    ValueForContour(out, layer, expression, contour, flags != 0 ? 1 : 0);
}

// The values of an information layer's parameters: at a point, by the
// layer's interpretation method, and per contour.
#include <algorithm>
#include <cassert>
#include <functional>
#include <numeric>
#include <thread>
#include <vector>

#include "document/layers/ALayer.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/GeneralValue.h"
#include "geometry/AInterpolate.h"
#include "geometry/SpaceFillingOrder.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/ContourOverrideKeys.h"
#include "kit/core/err.h"
#include "shell/APIEInterpolate.h"

namespace {

// Below this many positions a part is not worth a thread.
constexpr std::size_t kPositionsPerThread = 4096;
constexpr unsigned kMostThreads = 64;
// From this many contour vertices on, positions are taken along a
// space-filling curve.
constexpr int kVerticesWorthSorting = 16384;

// Runs work(begin, end) over consecutive stretches of [0, n): on the
// caller's thread alone for threads 1 or few positions, else on up to
// threads (0: every core) at once.
void RunInStretches(std::size_t n, int threads, const std::function<void(std::size_t, std::size_t)>& work) {
    unsigned wanted = threads > 0 ? static_cast<unsigned>(threads) : std::thread::hardware_concurrency();
    wanted = std::clamp(wanted, 1u, kMostThreads);
    const std::size_t parts = std::min<std::size_t>(wanted, std::max<std::size_t>(1, n / kPositionsPerThread));
    if (parts <= 1) {
        work(0, n);
        return;
    }
    std::vector<std::thread> helpers;
    helpers.reserve(parts - 1);
    const std::size_t step = (n + parts - 1) / parts;
    for (std::size_t part = 1; part < parts; ++part) {
        const std::size_t begin = std::min(n, part * step);
        const std::size_t end = std::min(n, begin + step);
        helpers.emplace_back([&work, begin, end] { work(begin, end); });
    }
    work(0, std::min(n, step));
    for (std::thread& helper : helpers) helper.join();
}

// The contour's value index in a source of the interpolator.
std::int16_t ValueIndexOf(std::int32_t source) { return static_cast<std::int16_t>(source >> 16); }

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
    // The word may name an object of another kind (a node's index): it is
    // only compared with the members, never followed, until one matches.
    const auto* candidate = reinterpret_cast<const AContour*>(static_cast<std::intptr_t>(key1));
    const int position = PositionOf(candidate);
    if (position < 0) return nullptr;
    AContour* member = GetContour(position);
    return contourkeys::KeyOf(member) == key1 ? member : nullptr;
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
    const std::int32_t method = MethodFor(layer, context);
    AEvaluateContext copy(context);
    copy.SetLayer(layer);
    copy.SetDocument(layer->GetDocument());
    copy.SetParameterExpression(expression);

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

    AContour* governing = Governing(context, layer, ARealPoint(copy.fX, copy.fY), method);
    if (governing != nullptr) {
        OwnValueFor(out, governing, copy);
        return;
    }
    copy.Evaluate(out, expression, 0, context.fKey1);
}

std::int32_t AGraphicContourFamily::MethodFor(ALayer* layer, const AEvaluateContext& context) {
    const std::int32_t method = layer->GetLayerInfo().GetInterpretationMethod();
    return context.fMode > method ? context.fMode : method;
}

AContour* AGraphicContourFamily::Governing(const AEvaluateContext& context, ALayer* layer, const ARealPoint& p,
                                           std::int32_t method) {
    if (ContourCount() == 0) return nullptr;
    if (context.fLocatedLayer == layer) {
        return IsMember(context.fLocatedContour) ? context.fLocatedContour : nullptr;
    }
    AContour* named = context.fLayer == layer ? MemberOfKey(context.fKey1) : nullptr;
    ARealPoint first;
    if (named != nullptr && named->VertexCount() > 0 && named->GetVertex(first, 0) == p) return named;
    return ContourAt(p, method != kNearest);
}

void AGraphicContourFamily::EvaluateAtPositions(std::span<const ARealPoint> positions, std::span<GeneralValue> out,
                                                ALayer* layer, AEvaluateContext& context, AExpression* expression,
                                                int threads) {
    assert(out.size() >= positions.size());
    const std::int32_t method = MethodFor(layer, context);
    // Along the curve consecutive positions meet the same contours, which
    // pays once the contours outgrow the processor's caches; for fewer the
    // caller's order reads the arrays straight through.
    int vertices = 0;
    for (int i = 0; i < ContourCount() && vertices < kVerticesWorthSorting; ++i) vertices += GetContour(i)->VertexCount();
    std::vector<std::uint32_t> order;
    if (vertices >= kVerticesWorthSorting) {
        order = geo::HilbertOrder(positions);
    } else {
        order.resize(positions.size());
        std::iota(order.begin(), order.end(), 0u);
    }
    if (context.fIgnoreOverrides != 0 || (method == kInterpolate && ContourCount() > 0)) {
        // The interpolator asks the contours for their values as it goes:
        // one position after the other, along the curve.
        AEvaluateContext at(context);
        for (std::uint32_t i : order) {
            at = context;
            at.fX = positions[i].x;
            at.fY = positions[i].y;
            EvaluateAt(out[i], layer, at, expression);
        }
        return;
    }

    // Finding the governing contours only reads the family: on several
    // threads, each along its stretch of the curve.
    std::vector<int> governing(positions.size(), -1);  // by place along the curve
    if (ContourCount() > 0) {
        PrepareLookups();
        RunInStretches(order.size(), threads, [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                governing[k] = PositionOf(Governing(context, layer, positions[order[k]], method));
            }
        });
    }

    // The values come from the override tables and the expression, which
    // serve one evaluation at a time: on this thread, along the curve.  A
    // contour's stored override does not depend on the position, so it is
    // looked up once.
    constexpr int kUnknown = -1;
    constexpr int kVaries = -2;
    constexpr int kStored = -3;
    std::vector<int> stored(static_cast<std::size_t>(ContourCount()), kUnknown);
    std::vector<GeneralValue> storedValues;
    AEvaluateContext base(context);
    base.SetLayer(layer);
    base.SetDocument(layer->GetDocument());
    base.SetParameterExpression(expression);
    AEvaluateContext at(base);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::uint32_t i = order[k];
        const int g = governing[k];
        int* slot = g >= 0 ? &stored[static_cast<std::size_t>(g)] : nullptr;
        if (slot != nullptr && *slot >= 0) {
            out[i] = storedValues[static_cast<std::size_t>(*slot)];
            continue;
        }
        at = base;
        at.fX = positions[i].x;
        at.fY = positions[i].y;
        if (slot == nullptr) {
            at.Evaluate(out[i], expression, 0, context.fKey1);
            continue;
        }
        AContour* contour = GetContour(g);
        if (*slot == kUnknown) *slot = contourTable_.IsNotOverriddenFor(expression, contour) == 0 ? kStored : kVaries;
        OwnValueFor(out[i], contour, at);
        if (*slot == kStored) {
            *slot = static_cast<int>(storedValues.size());
            storedValues.push_back(out[i]);
        }
    }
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

void AGraphicContourFamily::OwnValueFor(GeneralValue& out, AContour* contour, AEvaluateContext& context) {
    out = GeneralValue();
    if (ERR_InError()) return;
    context.fKey0 = 0;
    context.fKey1 = contourkeys::KeyOf(contour);
    contourTable_.ValueFor(out, context);
}

double AGraphicContourFamily::ContourValue(std::int32_t source, AEvaluatePosition& position) {
    const int i = PositionOfValueIndex(ValueIndexOf(source));
    if (i < 0) return 0.0;
    AEvaluateContext copy(static_cast<AEvaluateContext&>(position));
    GeneralValue value;
    OwnValueFor(value, GetContour(i), copy);
    AExpression* parameter = copy.GetParameterExpression();
    ADataHandler* handler = parameter != nullptr ? parameter->ResultHandler(0) : nullptr;
    if (handler == nullptr) return 0.0;
    GeneralValue real;
    handler->ToReal(value, real, &copy, 0);
    return real.Type() == valuetype::kInteger ? real.IntegerValue() : real.RealValue();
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
    context.SetParameterExpression(parameter);
    PlaceAtContour(context, contour);
    contourTable_.ValueFor(out, context);
}

void AGraphicContourFamily::CacheParameterValues(ALayer* layer, AExpression* parameter) {
    contourTable_.ClearCaches();
    AEvaluateContext context = layer->GetEvaluateContext();
    context.fQuiet = 1;
    context.SetParameterExpression(parameter);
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

// The grid layer's answers that run over every block: the smallest and
// largest value of a parameter, the range of the colouring expression, and
// the triangulated topology of the block centres with the parameter values
// at its nodes, which contour overlays draw.
#include "grid/AGridLayer.h"

#include "document/layers/AParameterInfo.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/XProgress.h"
#include "grid/AGraphicGrid.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <span>
#include <vector>

namespace {

// Progress is reported every tenth row.
constexpr std::int32_t kProgressRows = 10;

// The number of a value that is no special value, as a real.
bool NumberOf(const GeneralValue& value, double& out) {
    // Every false return leaves `out` unset, so a caller must not read it then. A special value
    // ends here, before its payload could pass for a number.
    if (value.IsSpecial()) return false;
    if (value.Type() == valuetype::kReal) {
        out = value.RealValue();
        return true;
    }
    // Other types go through their own data handler. A type without one, a failed conversion and a
    // special result all count as no number.
    ADataHandler* handler = value.Handler();
    GeneralValue real;
    if (handler == nullptr || handler->ToReal(value, real, nullptr, 0) == 0 || real.IsSpecial()) return false;
    // The converted value can still be typed as an integer, so the accessor is chosen by its type.
    out = real.Type() == valuetype::kInteger ? real.IntegerValue() : real.RealValue();
    return true;
}

// Whether the expression is there and its text parses.
bool HasParseTree(AExpression* expression) {
    if (expression == nullptr) return false;
    // The returned handler is dropped; the call is made for its effect on the expression, before
    // HasTree asks about the tree.
    expression->ResultHandler(1);
    return expression->HasTree() != 0;
}

// A null progress object, or one that is no XProgress, fails the cast and is silently ignored.
// With 25 rows the bar is set at rows 0, 10 and 20, to 0, 40 and 80 percent.
void Report(AObject* progress, std::int32_t row, std::int32_t rows) {
    auto* bar = dynamic_cast<XProgress*>(progress);
    if (bar != nullptr && row % kProgressRows == 0 && rows > 0) bar->SetValue(100.0 * row / rows, 0);
}

}  // namespace

// Evaluates the expression at each block centre and hands only real numbers to `visit`, so a
// caller has to handle the case that it is never called. The position and block key are written
// into `context`; both callers pass a local copy to keep the layer's own context out of the loop.
// The grid must exist.
template <class Visit>
void AGridLayer::ForEachBlockValue(AEvaluateContext& context, AExpression* expression, Visit visit) {
    assert(fGrid != nullptr);
    fGrid->LinkValues(context);
    const std::int32_t columns = fGrid->NumColumns();
    const std::int32_t rows = fGrid->NumRows();
    for (std::int32_t c = 1; c <= columns; ++c) {
        for (std::int32_t r = 1; r <= rows; ++r) {
            const ABlockKey block(c, r);
            const ARealPoint centre = fGrid->GetBlockCentre(block);
            // Position and block key must both be set before Evaluate, since the expression may
            // depend on either.
            context.fX = centre.x;
            context.fY = centre.y;
            context.fKey0 = 0;
            context.fKey1 = ABlockIdentifier(block).Word();
            GeneralValue value;
            context.Evaluate(value, expression);
            double number = 0.0;
            if (NumberOf(value, number)) visit(number);
        }
    }
}

// Tells two empty cases apart: no grid or no parse tree gives the special value, while a grid
// whose blocks all yield special values gives a plain 0.
void AGridLayer::ParameterExtreme(GeneralValue& out, std::int32_t index, bool largest) {
    AExpression* expression = GetParameterExpression(kAllParameters, index);
    if (!fGrid || !HasParseTree(expression)) {
        out = GeneralValue::Real(0.0);
        out.SetSpecial(valuetype::kNA);
        return;
    }
    AEvaluateContext context(GetEvaluateContext());
    bool any = false;
    double kept = 0.0;
    // On ties the later block wins.
    ForEachBlockValue(context, expression, [&](double v) {
        // `any` admits the first number whatever its sign. Without it the starting 0.0 would
        // compete: the maximum of -5 and -2 would come out as 0 instead of -2.
        if (!any || (largest ? !(kept > v) : kept >= v)) kept = v;
        any = true;
    });
    out = GeneralValue::Real(any ? kept : 0.0);
}

void AGridLayer::GetParameterMinimum(GeneralValue& out, std::int32_t index) { ParameterExtreme(out, index, false); }

void AGridLayer::GetParameterMaximum(GeneralValue& out, std::int32_t index) { ParameterExtreme(out, index, true); }

void AGridLayer::GetAutoRange(double& minimum, double& maximum) {
    // Set first, so that each early return below leaves the range 0 to 100.
    minimum = 0.0;
    maximum = 100.0;
    if (!fGrid) return;
    SetEvaluateContext(nullptr, 1, 0);
    AExpression* expression = GetColoringExpression();
    if (!HasParseTree(expression)) return;
    AEvaluateContext context(GetEvaluateContext());
    bool any = false;
    double low = 0.0;
    double high = 0.0;
    ForEachBlockValue(context, expression, [&](double v) {
        // Both ends are found in one pass. A single value, or equal ones, gives a minimum equal to
        // the maximum.
        if (!any || low >= v) low = v;
        if (!any || !(high > v)) high = v;
        any = true;
    });
    if (!any) return;
    minimum = low;
    maximum = high;
}

XTopologyHandler* AGridLayer::GetTopologyHandler() { return &fTopology; }

void AGridLayer::BuildTopology(ARealBlock& xs, ARealBlock& ys, AObject* progress) {
    xs.Clear();
    ys.Clear();
    // Cleared before the grid is checked, so a layer that lost its grid keeps no nodes or
    // triangles of the old one.
    fTopology.Clear();
    if (!fGrid) return;
    const std::int32_t rows = fGrid->NumRows();
    const std::int32_t columns = fGrid->NumColumns();
    xs.SetCapacity(rows * columns);
    ys.SetCapacity(rows * columns);
    // This order fixes the vertex numbers: the triangles below and ForEachTopologyNodeValue both
    // count on rows outer, columns inner.
    for (std::int32_t r = 1; r <= rows; ++r) {
        Report(progress, r - 1, rows);
        for (std::int32_t c = 1; c <= columns; ++c) {
            const ARealPoint centre = fGrid->GetBlockCentre({c, r});
            xs.InsertAt(centre.x, -1);
            ys.InsertAt(centre.y, -1);
        }
    }
    fTopology.AddNodes(xs, ys);
    // A single row or column has nodes but no square to split, so it gets no triangles.
    if (rows < 2 || columns < 2) return;
    // Two triangles per square of four neighbouring centres; vertex
    // (r, c) from 0 is r * columns + c.
    const std::int32_t squares = (rows - 1) * (columns - 1);
    // The three blocks run in parallel: entry i of each is one corner of triangle i, so every
    // triangle must add to all three.
    ASortedBlock corners0(2 * squares);
    ASortedBlock corners1(2 * squares);
    ASortedBlock corners2(2 * squares);
    for (std::int32_t r = 0; r + 1 < rows; ++r) {
        for (std::int32_t c = 0; c + 1 < columns; ++c) {
            // With 4 columns, r = 1 and c = 2 give v = 6 and below = 10: the triangles are (6, 10,
            // 11) and (6, 11, 7), sharing the diagonal from 6 to 11.
            const std::int32_t v = r * columns + c;
            const std::int32_t below = v + columns;
            corners0.InsertAt(v, -1);
            corners1.InsertAt(below, -1);
            corners2.InsertAt(below + 1, -1);
            corners0.InsertAt(v, -1);
            corners1.InsertAt(below + 1, -1);
            corners2.InsertAt(v + 1, -1);
        }
    }
    fTopology.AddTriangles(corners0, corners1, corners2);
}

void AGridLayer::GetParameterValuesAt(const std::string& name, std::span<const double> xs,
                                      std::span<const double> ys, std::vector<double>& values) {
    ParameterValuesAt(name, xs, ys, values);
}

void AGridLayer::GetParameterValueArrayAt(const std::string& name, std::span<const double> xs,
                                          std::span<const double> ys, AValueArray& values) {
    ParameterValuesAt(name, xs, ys, values);
}

// One body for both containers, which need only clear, reserve and push_back here. The evaluation
// context is renewed first because the node loop works directly in the layer's own.
template <class Values>
void AGridLayer::ParameterValuesAt(const std::string& name, std::span<const double> xs, std::span<const double> ys,
                                   Values& values) {
    SetEvaluateContext(nullptr, 1, 0);
    const AParameterInfo* parameter = FindParameter(kBlockAndLayerParameters, name);
    if (parameter == nullptr) {
        LayerParameterValuesAt(name, xs, ys, values);
        return;
    }
    values.clear();
    // Without a grid there are no blocks and so no values.
    if (!fGrid) return;
    values.reserve(static_cast<std::size_t>(fGrid->NumRows()) * static_cast<std::size_t>(fGrid->NumColumns()));
    // The shorter span limits the points, so neither is read past its end.
    const auto count = static_cast<std::int32_t>(std::min(xs.size(), ys.size()));
    ForEachTopologyNodeValue(parameter->GetExpression(), count, xs.data(), ys.data(),
                             [&](double v) { values.push_back(v); });
}

// Calls `visit` exactly once per block, special values and missing points included, so that the
// results stay aligned with the vertex numbers.
template <class Visit>
void AGridLayer::ForEachTopologyNodeValue(AExpression* expression, std::int32_t points, const double* xs,
                                          const double* ys, Visit visit) {
    assert(fGrid != nullptr);
    // A reference, not a copy: the key and position of the last evaluated block stay in the
    // layer's context afterwards.
    AEvaluateContext& context = GetEvaluateContext();
    const std::int32_t rows = fGrid->NumRows();
    const std::int32_t columns = fGrid->NumColumns();
    std::int32_t next = 0;
    for (std::int32_t r = 1; r <= rows; ++r) {
        for (std::int32_t c = 1; c <= columns; ++c) {
            double number = 0.0;
            // On a grid of 2 rows and 3 columns with 4 points, nodes 0 to 3 are evaluated and
            // nodes 4 and 5 get 0.
            if (expression != nullptr && next < points) {
                context.fKey0 = 0;
                context.fKey1 = ABlockIdentifier(c, r).Word();
                // The position comes from the caller's point and the key from the loop, so they
                // describe the same block only if the points are in BuildTopology's order.
                context.fX = xs[next];
                context.fY = ys[next];
                GeneralValue value;
                context.Evaluate(value, expression);
                // Contouring reads plain numbers: integers and booleans
                // count as their number, special values as 0.
                if (!NumberOf(value, number)) number = 0.0;
            }
            ++next;
            visit(number);
        }
    }
}

/*
 * Computes, saves and exports path lines through a velocity field whose two components are named
 * parameters of a source layer. Compute runs the base class's computation first, evaluates both
 * components at the source points, derives the step factor and the seed spacing where these are
 * automatic, and has TraceLines walk from seeds on the edges of the points' bounding box.
 * TraceLines evaluates the expressions again at each position through ComponentAt and appends to
 * fLines. Write and Read carry these lines whole, so a loaded overlay has them without a new
 * computation.
 */
#include "overlays/AFlowLinesOverlay.h"

#include "document/layers/ALayer.h"
#include "document/layers/AParameterInfo.h"
#include "expression/AEvaluateContext.h"
#include "framework/Alerts.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/AStream.h"
#include "framework/base/GeneralValue.h"
#include "overlays/AOverlayKindRegistry.h"
#include "overlays/APictPathLinesChartParser.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

// Every parameter kind.
constexpr std::int32_t kAnyParameter = 0x7FFF;
// Streams from this version on hold the two automatic flags.
constexpr int kFirstVersionWithAutomatic = 80;

AOverlay* MakeFlowLines() { return new AFlowLinesOverlay; }
XSaveable* MakeFlowLinesForStream() { return new AFlowLinesOverlay; }

// Flow-lines overlay kind.
AOverlayKindRecord gRecord{AFlowLinesOverlay::kKindName, AFlowLinesOverlay::kChartName, &MakeFlowLines, nullptr};
const int registeredKind = RegisterOverlayKind(&gRecord);
const int registeredStream = RegisterStreamFactory(&MakeFlowLinesForStream, AStreamTag("FlOv"));

// The name of the parameter of any kind at the index, empty without one.
std::string AnyParameterName(ALayer* source, std::int32_t index) {
    std::string name;
    if (index < source->CountParameters(kAnyParameter)) source->GetParameterName(name, kAnyParameter, index);
    return name;
}

// One component of the velocity: a parameter's expression evaluated by the
// source layer at a point.
class ComponentAt {
public:
    // Looks the expression up once for many points. The source and the expression are only pointed
    // to and must outlive this object; an unknown name leaves the expression null, and each call
    // then gives NaN.
    ComponentAt(ALayer* source, const std::string& name) : source_(source) {
        source->SetEvaluateContext(&context_, 0);
        const AParameterInfo* parameter = source->FindParameter(kAnyParameter, name);
        expression_ = parameter != nullptr ? parameter->GetExpression() : nullptr;
    }
    // NaN where the expression gives no number.
    double operator()(const ARealPoint& p) {
        if (expression_ == nullptr) return std::nan("");
        context_.fX = p.x;
        context_.fY = p.y;
        GeneralValue value;
        source_->EvaluateExpression(value, context_, expression_);
        if (value.IsSpecial()) return std::nan("");
        if (value.Type() == valuetype::kReal) return value.RealValue();
        if (value.Handler() == nullptr) return std::nan("");
        GeneralValue real;
        value.Handler()->ToReal(value, real, &context_, 0);
        return real.Type() == valuetype::kReal ? real.RealValue() : std::nan("");
    }

private:
    ALayer* source_;
    AEvaluateContext context_;
    AExpression* expression_ = nullptr;
};

// The edges belong to the box, so seeds on them count as inside. A NaN coordinate fails the
// comparisons and counts as outside.
bool InBox(const ARealPoint& q, double xmin, double xmax, double ymin, double ymax) {
    return q.x >= xmin && q.x <= xmax && q.y >= ymin && q.y <= ymax;
}

// The point where the step from p (inside) to q (outside) leaves the box:
// on the first edge it crosses, where it passes both a side and the top or
// the bottom.  The division is by the step along the crossed edge's axis,
// which is not 0 since the step crosses that edge.
ARealPoint OnBoxEdge(const ARealPoint& p, const ARealPoint& q, double xmin, double xmax, double ymin, double ymax) {
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double xEdge = q.x > xmax ? xmax : xmin;
    const double yEdge = q.y > ymax ? ymax : ymin;
    const bool crossesX = q.x > xmax || q.x < xmin;
    const bool crossesY = q.y > ymax || q.y < ymin;
    // Compares the shares of the step at which each edge is reached. In a box from 0 to 10, a step
    // from (8, 5) to (12, 13) reaches x = 10 after 0.5 and y = 10 after 0.625, so it leaves at
    // (10, 9). Without a crossing in y the division by dy, which may be 0, is not done.
    if (crossesX && (!crossesY || (xEdge - p.x) / dx <= (yEdge - p.y) / dy)) {
        return {xEdge, p.y + dy / dx * (xEdge - p.x)};
    }
    return {p.x + dx / dy * (yEdge - p.y), yEdge};
}

// The end of the step a * v from p.  A step so long that its end is no
// finite point (a huge factor) leaves the box all the same: it is then
// taken along its direction just past the box's size, so that the point
// where it leaves the box is a number.
ARealPoint StepEnd(const ARealPoint& p, double a, const ARealPoint& v, double xmin, double xmax, double ymin,
                   double ymax) {
    const ARealPoint q(p.x + a * v.x, p.y + a * v.y);
    if (std::isfinite(q.x) && std::isfinite(q.y)) return q;
    // The direction brought to a size between 1 and 2 by a power of two.
    const int e = std::ilogb(std::max(std::fabs(v.x), std::fabs(v.y)));
    // The sign of a goes into the reach, so a backward step stays backward. With v = (6, 0) and a
    // box 10 wide, 6 is scaled to 1.5 and the step is 15 long.
    const double reach = std::copysign(std::max({xmax - xmin, ymax - ymin, 1.0}), a);
    return {p.x + std::ldexp(v.x, -e) * reach, p.y + std::ldexp(v.y, -e) * reach};
}

}  // namespace

AFlowLinesOverlay::AFlowLinesOverlay() {
    (void)registeredKind;
    (void)registeredStream;
}

void AFlowLinesOverlay::SetThickness(std::int32_t thickness) { fThickness = std::clamp(thickness, 1, 3); }

// An unusable spacing leaves the old one in place until Compute replaces it. A usable one does not
// switch the automatic spacing off; that takes SetAutoSpacing(false), or Compute overwrites the
// value.
void AFlowLinesOverlay::SetSeedSpacing(double spacing) {
    if (std::isfinite(spacing) && spacing > 0.0) {
        fSeedSpacing = spacing;
    } else {
        fAutoSpacing = 1;
    }
}

void AFlowLinesOverlay::GetValueLimits(double& minimum, double& maximum) const {
    minimum = 0.0;
    maximum = 0.0;
}

bool AFlowLinesOverlay::HasData() { return GetSourceX().Count() > 0 && !fXValue.empty() && !fYValue.empty(); }

void AFlowLinesOverlay::SetLayer(ALayer* layer) {
    AOverlay::SetLayer(layer);
    fAutoFactor = 1;
    fAutoSpacing = 1;
    fXValue.clear();
    fYValue.clear();
    ALayer* source = FindSourceLayer();
    const std::int32_t n = source != nullptr ? source->CountParameters(ALayer::kLayerParameters) : 0;
    if (n == 0) return;
    source->GetParameterName(fXValue, ALayer::kLayerParameters, 0);
    // A source with one parameter gives it to both components.
    source->GetParameterName(fYValue, ALayer::kLayerParameters, n > 1 ? 1 : 0);
}

void AFlowLinesOverlay::EvaluateComponents(ALayer* source, const std::string& xName, const std::string& yName) {
    const std::vector<double> x(GetSourceX().begin(), GetSourceX().end());
    const std::vector<double> y(GetSourceY().begin(), GetSourceY().end());
    fXComponents.clear();
    fYComponents.clear();
    SourceValuesAt(source, xName, x, y, fXComponents);
    SourceValuesAt(source, yName, x, y, fYComponents);
    // Pads with 0 so that both lists match the source points in length, whatever SourceValuesAt
    // supplied.
    fXComponents.resize(x.size(), 0.0);
    fYComponents.resize(x.size(), 0.0);
}

void AFlowLinesOverlay::SourceRange(double& xmin, double& xmax, double& ymin, double& ymax) const {
    xmin = xmax = ymin = ymax = 0.0;
    const ARealBlock& xs = GetSourceX();
    const ARealBlock& ys = GetSourceY();
    for (std::int32_t i = 0; i < xs.Count(); ++i) {
        if (i == 0 || xs[i] < xmin) xmin = xs[i];
        if (i == 0 || xs[i] > xmax) xmax = xs[i];
        if (i == 0 || ys[i] < ymin) ymin = ys[i];
        if (i == 0 || ys[i] > ymax) ymax = ys[i];
    }
}

std::int32_t AFlowLinesOverlay::CalcScale(double& factor) {
    const auto n = static_cast<std::int32_t>(fXComponents.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < fXComponents.size(); ++i) {
        const double vy = i < fYComponents.size() ? fYComponents[i] : 0.0;
        sum += fXComponents[i] * fXComponents[i] + vy * vy;
    }
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
    SourceRange(xmin, xmax, ymin, ymax);
    // Speeds that are all 0, no points, a NaN or an overflowing sum give factor 1 and the answer
    // 0, so the division below never meets them.
    if (sum != 0.0 && n > 0 && std::isfinite(sum)) {
        // With 100 points on a 10 by 10 box and speed 2 everywhere, the spacing is 1, the mean
        // speed 2 and the factor 0.5, so a step moves one point spacing.
        factor = std::sqrt((xmax - xmin) * (ymax - ymin) / n) / std::sqrt(sum / n);
        return n;
    }
    factor = 1.0;
    return 0;
}

void AFlowLinesOverlay::Compute(ALayer* layer, std::int32_t recomputeRange, AObject* progress) {
    ALayer* source = FindSourceLayer();
    // Without a source or its topology the former lines stay and only the layout is brought up to
    // date.
    if (source != nullptr && SourceTopology(source) != nullptr) {
        AOverlay::Compute(layer, recomputeRange, progress);
        // A name the source does not know gives way to its first parameter, or for y to its second
        // if there is one.
        if (source->FindParameter(kAnyParameter, fXValue) == nullptr) fXValue = AnyParameterName(source, 0);
        if (source->FindParameter(kAnyParameter, fYValue) == nullptr) {
            fYValue = AnyParameterName(source, 1);
            if (fYValue.empty()) fYValue = AnyParameterName(source, 0);
        }
        if (!fXValue.empty() && !fYValue.empty()) {
            EvaluateComponents(source, fXValue, fYValue);
            if (fAutoFactor != 0) CalcScale(fFactor);
            fLines.clear();
            double xmin = 0.0;
            double xmax = 0.0;
            double ymin = 0.0;
            double ymax = 0.0;
            SourceRange(xmin, xmax, ymin, ymax);
            const double width = xmax - xmin;
            const double height = ymax - ymin;
            if (fAutoSpacing != 0) fSeedSpacing = kSeedSpacingShare * std::max(width, height);
            // A box without extent (or no usable spacing) has no seeds.
            if (fSeedSpacing > 0.0 && (width > 0.0 || height > 0.0)) {
                // A box of 100 by 42 has an automatic spacing of 5, which gives 8 seeds on each
                // upright side and 20 on each level one, 56 in all.
                double vertical = std::trunc(height / fSeedSpacing);
                double horizontal = std::trunc(width / fSeedSpacing);
                const double seeds = 2.0 * (vertical + horizontal);
                if (!(seeds <= kMaximumSeeds)) {
                    // Both counts shrink by the same share: 5000 and 10000 make 30000 seeds, the
                    // share is a third, and 1666 and 3333 remain, 9998 in all. This comes before
                    // the conversion to 32 bits, which could not hold a very large count.
                    const double share = kMaximumSeeds / seeds;
                    vertical = std::trunc(vertical * share);
                    horizontal = std::trunc(horizontal * share);
                    InfoAlert("The seed spacing gives too many path lines: only " +
                              std::to_string(static_cast<std::int32_t>(2.0 * (vertical + horizontal))) +
                              " are traced.");
                }
                const auto nv = static_cast<std::int32_t>(vertical);
                const auto nh = static_cast<std::int32_t>(horizontal);
                const double stepY = nv > 0 ? height / nv : 0.0;
                const double stepX = nh > 0 ? width / nh : 0.0;
                // The edges at xmin, xmax, ymin and ymax in turn. Each call starts at one end of
                // its edge and stops one step short of the other.
                TraceLines(source, nv, xmin, xmax, ymin, ymax, xmin, ymin, 0.0, stepY);
                TraceLines(source, nv, xmin, xmax, ymin, ymax, xmax, ymin, 0.0, stepY);
                TraceLines(source, nh, xmin, xmax, ymin, ymax, xmin, ymin, stepX, 0.0);
                TraceLines(source, nh, xmin, xmax, ymin, ymax, xmin, ymax, stepX, 0.0);
            }
            SetExtent(ARealRect(xmin, ymin, width, height));
            SetValueRange(0.0, 0.0);
        }
    }
    UpdateLayout(layer != nullptr ? layer : GetLayer(), 1);
}

void AFlowLinesOverlay::TraceLines(ALayer* source, std::int32_t n, double xmin, double xmax, double ymin, double ymax,
                                   double x0, double y0, double dx, double dy) {
    if (n < 1 || source == nullptr) return;
    ComponentAt vx(source, fXValue);
    ComponentAt vy(source, fYValue);
    for (std::int32_t k = 0; k < n; ++k) {
        ARealPoint p(x0 + k * dx, y0 + k * dy);
        std::vector<ARealPoint> line{p};
        ARealPoint v(vx(p), vy(p));
        const ARealPoint first(p.x + fFactor * v.x, p.y + fFactor * v.y);
        // A first step that stays inside means the flow enters here and the line follows it;
        // otherwise the line goes against the flow. With velocity to the right, a seed on xmin is
        // followed forward and one on xmax backward. A NaN velocity counts as backward, and its
        // line ends at the seed.
        const double d = InBox(first, xmin, xmax, ymin, ymax) ? 1.0 : -1.0;
        const bool tracked = d > 0.0 ? fForeTracking != 0 : fBackTracking != 0;
        if (tracked) {
            // The line goes on while the velocity is not 0 (a field parallel
            // to an axis has one zero component and still moves).
            for (std::int32_t step = 0; step < fMaximumIterations; ++step) {
                if (!std::isfinite(v.x) || !std::isfinite(v.y) || (v.x == 0.0 && v.y == 0.0)) break;
                const ARealPoint q = StepEnd(p, d * fFactor, v, xmin, xmax, ymin, ymax);
                if (!InBox(q, xmin, xmax, ymin, ymax)) {
                    const ARealPoint edge = OnBoxEdge(p, q, xmin, xmax, ymin, ymax);
                    if (std::isfinite(edge.x) && std::isfinite(edge.y)) line.push_back(edge);
                    break;
                }
                line.push_back(q);
                p = q;
                // The velocity is taken afresh at each new point, so the line bends with the field
                // and its steps grow with the speed.
                v = ARealPoint(vx(p), vy(p));
            }
        }
        // A seed whose direction is switched off still adds a line of one point, so a call adds
        // exactly n lines.
        fLines.push_back(std::move(line));
    }
}

void AFlowLinesOverlay::RenameSourceLayer(const std::string& oldName, const std::string& newName) {
    AOverlay::RenameSourceLayer(oldName, newName);
    const std::string wanted = UpperCaseKeyword(oldName);
    if (UpperCaseKeyword(fXValue) == wanted) fXValue = newName;
    if (UpperCaseKeyword(fYValue) == wanted) fYValue = newName;
}

// The text holds the names, switches and thickness, while factor, spacing, iteration limit and
// lines go only to the stream in Write. The names are escaped because they stand in quotes.
void AFlowLinesOverlay::WriteChartBody(std::ostream& out) {
    AOverlay::WriteChartBody(out);
    out << "X Value: \"" << EscapeText(fXValue) << "\"\r\n";
    out << "Y Value: \"" << EscapeText(fYValue) << "\"\r\n";
    out << "Fore Tracking: " << (fForeTracking != 0 ? 1 : 0) << "\r\n";
    out << "Back Tracking: " << (fBackTracking != 0 ? 1 : 0) << "\r\n";
    out << "Thickness: " << fThickness << "\r\n";
}

APictChartParser* AFlowLinesOverlay::NewChartParser() { return new APictPathLinesChartParser; }

// Read takes the fields in exactly this order, so a new field changes both methods and needs a
// version check there. The components at the source points are not stored.
void AFlowLinesOverlay::Write(AStream& stream) {
    AOverlay::Write(stream);
    stream.WriteString(fXValue).WriteString(fYValue);
    stream.WriteBool(fForeTracking != 0).WriteBool(fBackTracking != 0);
    stream.WriteDouble(fFactor).WriteInt(fMaximumIterations).WriteDouble(fSeedSpacing).WriteInt(fThickness);
    stream.WriteBool(fAutoFactor != 0).WriteBool(fAutoSpacing != 0);
    stream.WriteInt(static_cast<std::int32_t>(fLines.size()));
    for (const std::vector<ARealPoint>& line : fLines) {
        stream.WriteInt(static_cast<std::int32_t>(line.size()));
        for (const ARealPoint& p : line) stream.WriteDouble(p.x).WriteDouble(p.y);
    }
}

void AFlowLinesOverlay::Read(AStream& stream) {
    AOverlay::Read(stream);
    stream.ReadString(fXValue).ReadString(fYValue);
    bool fore = true;
    bool back = false;
    stream.ReadBool(fore).ReadBool(back);
    fForeTracking = fore ? 1 : 0;
    fBackTracking = back ? 1 : 0;
    double spacing = 0.0;
    std::int32_t thickness = kDefaultThickness;
    stream.ReadDouble(fFactor).ReadInt(fMaximumIterations).ReadDouble(spacing).ReadInt(thickness);
    SetThickness(thickness);
    // Older streams have no flags; both then start as off, so that the stored factor and a usable
    // stored spacing remain in force.
    bool autoFactor = false;
    bool autoSpacing = false;
    if (stream.GetVersion().DataVersion() >= kFirstVersionWithAutomatic) stream.ReadBool(autoFactor).ReadBool(autoSpacing);
    fAutoFactor = autoFactor ? 1 : 0;
    // Has to come before SetSeedSpacing, which may switch the flag on again.
    fAutoSpacing = autoSpacing ? 1 : 0;
    // A stored spacing that is no usable spacing is computed again.
    SetSeedSpacing(spacing);
    std::int32_t lines = 0;
    stream.ReadCount(lines);
    fLines.clear();
    for (std::int32_t k = 0; k < lines; ++k) {
        std::int32_t n = 0;
        stream.ReadCount(n);
        // The count precedes the points, so the vector gets its size first and each point is read
        // in place.
        std::vector<ARealPoint> line(static_cast<std::size_t>(n));
        for (ARealPoint& p : line) stream.ReadDouble(p.x).ReadDouble(p.y);
        fLines.push_back(std::move(line));
    }
}

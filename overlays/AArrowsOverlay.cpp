/*
 * Turns two parameters of a source layer into arrows at the source positions, coloured by length
 * or by a third parameter if wanted. Compute samples the parameters into fVX, fVY and
 * fColorValues, derives the factor, extent and colour range, and then calls UpdateLayout, which
 * makes screen points and colour classes from them. The samples are indexed like the source
 * positions, the screen lists by the arrows kept, so the two indices differ once an arrow is
 * skipped. Write and Read carry the names, settings and samples in one fixed order; the screen
 * lists are not stored and have to be laid out again.
 */
#include "overlays/AArrowsOverlay.h"

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/AStream.h"
#include "framework/base/GeneralValue.h"
#include "overlays/AOverlayKindRegistry.h"
#include "overlays/APictArrowsChartParser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <span>

namespace {

// Streams below this data version hold no automatic-factor flag, so Read must not ask for it.
constexpr int kFirstVersionWithAutoFactor = 80;
// Every parameter kind, and those of layers and nodes.
constexpr std::int32_t kAnyParameter = 0x7FFF;
constexpr std::int32_t kLayerAndNodeParameters = 0x50;
// A head is at most this share of its arrow, and at most this many pixels
// at zoom 1.
constexpr double kHeadShare = 0.4;
constexpr double kMostHeadPixels = 10.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

AOverlay* MakeArrows() { return new AArrowsOverlay; }
XSaveable* MakeArrowsForStream() { return new AArrowsOverlay; }

AOverlayKindRecord gRecord{AArrowsOverlay::kKindName, AArrowsOverlay::kChartName, &MakeArrows, nullptr};
const int registeredKind = RegisterOverlayKind(&gRecord);
const int registeredStream = RegisterStreamFactory(&MakeArrowsForStream, AStreamTag("ArOv"));

// The name of parameter i of the mask, the first when there is no such
// one, empty without parameters.
std::string ParameterOr(ALayer* source, std::int32_t mask, std::int32_t i) {
    std::string name;
    const std::int32_t n = source->CountParameters(mask);
    if (n > 0) source->GetParameterName(name, mask, i < n ? i : 0);
    return name;
}

}  // namespace

// The registrations run as static initialisers; naming their results here only marks them as used.
AArrowsOverlay::AArrowsOverlay() {
    (void)registeredKind;
    (void)registeredStream;
}

void AArrowsOverlay::SetThickness(std::int32_t thickness) { fThickness = std::clamp(thickness, 1, 3); }

// Turning length colouring on drops the named colour value, so the two do not compete; turning it
// off leaves the name alone.
void AArrowsOverlay::SetColorByLength(bool on) {
    fColorByLength = on ? 1 : 0;
    if (on) fColorValueName.clear();
}

bool AArrowsOverlay::HasData() {
    return GetSourceX().Count() > 0 && !fXValueName.empty() && !fYValueName.empty() && IsColored();
}

void AArrowsOverlay::SetLayer(ALayer* layer) {
    AOverlay::SetLayer(layer);
    ALayer* source = FindSourceLayer();
    if (source == nullptr || source->CountParameters(kLayerAndNodeParameters) < 1) {
        fXValueName.clear();
        fYValueName.clear();
        fColorByLength = 0;
        return;
    }
    // With a single parameter both components get the same name, because ParameterOr falls back to
    // the first.
    fXValueName = ParameterOr(source, kLayerAndNodeParameters, 0);
    fYValueName = ParameterOr(source, kLayerAndNodeParameters, 1);
    SetColorByLength(true);
    fAutoFactor = 1;
}

// An empty name gives an empty vector; any other name gives exactly one value per source position,
// so the results can be indexed side by side with the positions.
std::vector<double> AArrowsOverlay::Evaluate(ALayer* source, const std::string& name) {
    std::vector<double> values;
    if (name.empty()) return values;
    // The source reads the positions where they lie.
    const std::span<const double> x(GetSourceX().begin(), GetSourceX().end());
    const std::span<const double> y(GetSourceY().begin(), GetSourceY().end());
    SourceValuesAt(source, name, x, y, values);
    // A parameter that the layer lacks gives no values: no arrows.
    values.resize(x.size(), kNaN);
    return values;
}

// Chooses the factor so that an arrow of root-mean-square length spans about the spacing of the
// positions. 100 arrows over a 10 by 10 extent with mean length 2 give sqrt(10 * 10 / 100) / 2 =
// 0.5, so such an arrow is drawn 1 unit long. Null vectors stand for the stored samples.
void AArrowsOverlay::ComputeAutoFactor(double& factor, const std::vector<double>* vx, const std::vector<double>* vy) {
    const std::vector<double>& xs = vx != nullptr ? *vx : fVX;
    const std::vector<double>& ys = vy != nullptr ? *vy : fVY;
    const ARealBlock& px = GetSourceX();
    const ARealBlock& py = GetSourceY();
    factor = 0.0;
    if (px.Count() == 0) return;
    const auto [xLow, xHigh] = std::minmax_element(px.begin(), px.end());
    const auto [yLow, yHigh] = std::minmax_element(py.begin(), py.end());
    const double wx = *xHigh - *xLow;
    const double wy = *yHigh - *yLow;
    const AOverlayValidRangInfo& conditions = GetConditions();
    double sum = 0.0;
    std::size_t k = 0;
    const std::size_t n = std::min({xs.size(), ys.size(), static_cast<std::size_t>(px.Count())});
    for (std::size_t i = 0; i < n; ++i) {
        const double a = xs[i];
        const double b = ys[i];
        if (!std::isfinite(a) || !std::isfinite(b) || !conditions.Accepts(a) || !conditions.Accepts(b)) continue;
        sum += a * a + b * b;
        ++k;
    }
    // No usable arrow, or only zero ones: the factor stays 0, and the division by the mean is
    // avoided.
    if (sum == 0.0 || k == 0) return;
    const double mean = std::sqrt(sum / static_cast<double>(k));
    // Positions on one vertical or horizontal line span no area, so the mean arrow is made one
    // data unit long instead.
    factor = wx != 0.0 && wy != 0.0 ? std::sqrt(wx * wy / static_cast<double>(k)) / mean : 1.0 / mean;
}

// The minimum and maximum are passed in as well as out: without colouring, or without an accepted
// arrow when colouring by length, they keep the caller's values.
void AArrowsOverlay::ComputeColorRange(ALayer*, double& minimum, double& maximum) {
    if (!fColorValueName.empty()) {
        std::vector<double> numbers;
        for (const double v : fColorValues) {
            // NaN marks positions without a value and would spoil comparisons, so only finite
            // numbers go into the range.
            if (std::isfinite(v)) numbers.push_back(v);
        }
        ComputeValueRange(numbers, minimum, maximum);
        return;
    }
    if (fColorByLength == 0) return;
    const AOverlayValidRangInfo& conditions = GetConditions();
    bool any = false;
    const std::size_t n = std::min(fVX.size(), fVY.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The same test as in UpdateLayout, so that arrows which are not laid out do not stretch
        // the colour range.
        if (!std::isfinite(fVX[i]) || !std::isfinite(fVY[i]) || !conditions.Accepts(fVX[i]) ||
            !conditions.Accepts(fVY[i]))
            continue;
        const double length = std::sqrt(fVX[i] * fVX[i] + fVY[i] * fVY[i]);
        // The first accepted length replaces the incoming limits instead of being compared with
        // them; otherwise an old, wider range could never shrink.
        if (!any || length < minimum) minimum = length;
        if (!any || length > maximum) maximum = length;
        any = true;
    }
}

// Without a source layer or its topology the sampling is skipped, and the extent and layout are
// made from the samples already held, such as those restored by Read.
void AArrowsOverlay::Compute(ALayer* layer, std::int32_t flag, AObject* progress) {
    ALayer* host = layer != nullptr ? layer : GetLayer();
    ALayer* source = FindSourceLayer();
    if (source != nullptr && SourceTopology(source) != nullptr) {
        AOverlay::Compute(host, flag, progress);
        // A name the source no longer has is replaced by its first parameter for X and its second
        // for Y. The lookup takes any kind of parameter, unlike SetLayer, which picks among layer
        // and node parameters.
        if (source->FindParameter(kAnyParameter, fXValueName) == nullptr)
            fXValueName = ParameterOr(source, kAnyParameter, 0);
        if (source->FindParameter(kAnyParameter, fYValueName) == nullptr)
            fYValueName = ParameterOr(source, kAnyParameter, 1);
        if (!fXValueName.empty() && !fYValueName.empty()) {
            fVX = Evaluate(source, fXValueName);
            fVY = Evaluate(source, fYValueName);
            fColorValues = Evaluate(source, fColorValueName);
            // Needs the fresh components, and must come before the extent below, which reaches to
            // the scaled tips. With the flag off, the stored factor stays.
            if (fAutoFactor != 0) ComputeAutoFactor(fFactor, &fVX, &fVY);
        }
    }
    const ARealBlock& px = GetSourceX();
    const ARealBlock& py = GetSourceY();
    if (px.Count() > 0) {
        ARealRect extent(px[0], py[0], 0.0, 0.0);
        const AOverlayValidRangInfo& conditions = GetConditions();
        const std::size_t n = std::min({fVX.size(), fVY.size(), static_cast<std::size_t>(px.Count())});
        for (std::size_t i = 0; i < n; ++i) {
            const double vx = fVX[i];
            const double vy = fVY[i];
            if (!std::isfinite(vx) || !std::isfinite(vy) || !conditions.Accepts(vx)) continue;
            const auto j = static_cast<std::int32_t>(i);
            extent.IncludePoint(ARealPoint(px[j], py[j]));
            extent.IncludePoint(ARealPoint(px[j] + fFactor * vx, py[j] + fFactor * vy));
        }
        SetExtent(extent);
    }
    // Starts from the present range, since ComputeColorRange may leave both limits untouched.
    if (source != nullptr) {
        double minimum = GetMinimumValue();
        double maximum = GetMaximumValue();
        ComputeColorRange(source, minimum, maximum);
        SetValueRange(minimum, maximum);
    }
    // Comes last because the layout reads the samples and the factor set above.
    UpdateLayout(host, 1);
}

// Rebuilds the screen lists from the stored samples without evaluating the source again. They are
// emptied before the early return, so an overlay without layer, positions or names keeps no old
// arrows.
void AArrowsOverlay::UpdateLayout(ALayer* layer, std::int32_t boundsChanged) {
    AOverlay::UpdateLayout(layer, boundsChanged);
    fClasses.clear();
    fBases.clear();
    fTips.clear();
    fHeads1.clear();
    fHeads2.clear();
    ALayer* host = GetLayer();
    const ARealBlock& px = GetSourceX();
    const ARealBlock& py = GetSourceY();
    if (host == nullptr || px.Count() == 0 || fXValueName.empty() || fYValueName.empty()) return;
    const bool colored = IsColored();
    auto* scale = dynamic_cast<AScaleManager*>(host->GetScaleManager());
    double zoom = scale != nullptr ? scale->GetScale() : 1.0;
    // A zoom of 0 would make the longest permitted head 0 and so remove every head.
    if (zoom == 0.0) zoom = 1.0;
    const double ratio = scale != nullptr ? scale->GetXYRatio() : 1.0;
    const double maxHead = kMostHeadPixels * zoom;
    // Corrects the length for unequal axis scales: a ratio of 1 leaves the factor as it is, a
    // ratio of 7 gives sqrt(50) / sqrt(2) = 5 times the factor.
    const double s = std::sqrt(ratio * ratio + 1.0) / std::sqrt(2.0) * fFactor;
    const AOverlayValidRangInfo& conditions = GetConditions();
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    GeneralValue value;
    const std::size_t n = std::min({fVX.size(), fVY.size(), static_cast<std::size_t>(px.Count())});
    for (std::size_t i = 0; i < n; ++i) {
        const double vx = fVX[i];
        const double vy = fVY[i];
        if (!std::isfinite(vx) || !std::isfinite(vy) || !conditions.Accepts(vx) || !conditions.Accepts(vy)) continue;
        if (colored) {
            value.SetReal(fColorByLength != 0 ? std::sqrt(vx * vx + vy * vy)
                          : i < fColorValues.size() ? fColorValues[i]
                                                     : kNaN);
            // Pushed only after the arrow has passed the tests, so fClasses matches fBases index
            // by index when coloured and stays empty otherwise.
            fClasses.push_back(ColorIndexOfValue(value, real));
        }
        const auto j = static_cast<std::int32_t>(i);
        const ALocalPoint b = DataToScreen(host, ARealPoint(px[j], py[j]));
        const ALocalPoint t = DataToScreen(host, ARealPoint(px[j] + s * vx, py[j] + s * vy));
        const double dx = b.x - t.x;
        const double dy = b.y - t.y;
        // The direction from the tip back to the base, since the head's strokes start at the tip.
        // A zero arrow takes angle 0 instead of calling atan2(0, 0); its head length is 0 too, so
        // the head falls on the tip.
        const double angle = dx == 0.0 && dy == 0.0 ? 0.0 : std::atan2(dy, dx);
        // At zoom 1 an arrow of 20 pixels gets a head of 0.4 * 20 = 8, while one of 100 pixels
        // would get 40 and is held to 10.
        const double h = std::min(kHeadShare * std::sqrt(dx * dx + dy * dy), maxHead);
        auto head = [&](double a) {
            return ALocalPoint{static_cast<std::int32_t>(t.x + h * std::cos(a)),
                               static_cast<std::int32_t>(t.y + h * std::sin(a))};
        };
        fBases.push_back(b);
        fTips.push_back(t);
        fHeads1.push_back(head(angle + kHeadAngle));
        fHeads2.push_back(head(angle - kHeadAngle));
    }
}

// A value may bear the source layer's own name, so the three value names follow a renaming. Both
// sides are compared through UpperAZ, and the new name is stored as given.
void AArrowsOverlay::RenameSourceLayer(const std::string& oldName, const std::string& newName) {
    AOverlay::RenameSourceLayer(oldName, newName);
    const std::string old = UpperAZ(oldName);
    for (std::string* name : {&fXValueName, &fYValueName, &fColorValueName}) {
        if (UpperAZ(*name) == old) *name = newName;
    }
}

// Gives up a fixed factor: the flag is set before the base call, so that a Compute from then on
// fits the factor to the new samples.
void AArrowsOverlay::RecomputeFromSource() {
    fAutoFactor = 1;
    if (!IsColored()) SetShowLegend(0);
    AOverlay::RecomputeFromSource();
}

void AArrowsOverlay::WriteChartBody(std::ostream& out) {
    AOverlay::WriteChartBody(out);
    out << "X Value: \"" << EscapeText(fXValueName) << "\"\r\n";
    out << "Y Value: \"" << EscapeText(fYValueName) << "\"\r\n";
    // One colour line is written, never both; a named value takes precedence over the length flag.
    if (!fColorValueName.empty()) {
        out << "Color Value: \"" << EscapeText(fColorValueName) << "\"\r\n";
    } else {
        out << "Color By Length: " << (fColorByLength != 0 ? 1 : 0) << "\r\n";
    }
    out << "Thickness: " << fThickness << "\r\n";
}

APictChartParser* AArrowsOverlay::NewChartParser() { return new APictArrowsChartParser; }

// Read takes the fields in exactly this order, so a change here needs the same change there, with
// a version test for streams already written.
void AArrowsOverlay::Write(AStream& stream) {
    AOverlay::Write(stream);
    stream.WriteString(fXValueName).WriteString(fYValueName).WriteString(fColorValueName);
    stream.WriteBool(fColorByLength != 0);
    stream.WriteFiniteDouble(fFactor);
    stream.WriteInt(fThickness);
    stream.WriteBool(fAutoFactor != 0);
    // Counts only complete pairs, since the components are stored interleaved and share one count.
    const std::size_t n = std::min(fVX.size(), fVY.size());
    stream.WriteInt(static_cast<std::int32_t>(n));
    // Samples may be NaN where the source gave no value, so they are not written with
    // WriteFiniteDouble as the factor is.
    for (std::size_t i = 0; i < n; ++i) stream.WriteDouble(fVX[i]).WriteDouble(fVY[i]);
    stream.WriteInt(static_cast<std::int32_t>(fColorValues.size()));
    for (const double v : fColorValues) stream.WriteDouble(v);
}

void AArrowsOverlay::Read(AStream& stream) {
    AOverlay::Read(stream);
    stream.ReadString(fXValueName).ReadString(fYValueName).ReadString(fColorValueName);
    bool flag = false;
    stream.ReadBool(flag);
    fColorByLength = flag ? 1 : 0;
    // The factor scales what is drawn: it must be a number.
    stream.ReadFiniteDouble(fFactor);
    std::int32_t thickness = 2;
    stream.ReadInt(thickness);
    // Goes through the setter so that a stored thickness outside 1 to 3 is clamped: 9 becomes 3.
    SetThickness(thickness);
    // Older streams keep this default, so their factor is worked out anew at the next Compute that
    // finds its source.
    fAutoFactor = 1;
    if (stream.GetVersion().DataVersion() >= kFirstVersionWithAutoFactor) {
        stream.ReadBool(flag);
        fAutoFactor = flag ? 1 : 0;
    }
    // Without colouring there are no colour classes for a legend to explain, whatever the base
    // part of the stream said.
    if (!IsColored()) SetShowLegend(0);
    fVX.clear();
    fVY.clear();
    fColorValues.clear();
    std::int32_t n = 0;
    stream.ReadCount(n);
    fVX.resize(static_cast<std::size_t>(n));
    fVY.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) stream.ReadDouble(fVX[static_cast<std::size_t>(i)]).ReadDouble(fVY[static_cast<std::size_t>(i)]);
    std::int32_t m = 0;
    stream.ReadCount(m);
    fColorValues.resize(static_cast<std::size_t>(m));
    for (double& v : fColorValues) stream.ReadDouble(v);
}

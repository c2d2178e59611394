/*
 * Samples parameters of a source layer along a path, keeps one curve per parameter and turns the
 * curves into screen points, a legend, a saved form and clipboard text. The path comes from the
 * layer's selection, a text description or a stream. Compute crosses it with the source's topology
 * and fills the distances and curves, then UpdateLayout maps them to the screen. The distances are
 * shared: each curve must hold one value per distance, which Read enforces and UpdateLayout
 * asserts. In fill mode the even curves bound the bands, while the odd ones set the value range.
 */
#include "overlays/ACrossSectionOverlay.h"

#include "document/layers/ALayer.h"
#include "document/project/AMeshDocument.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/AStream.h"
#include "framework/base/TextLines.h"
#include "geometry/APDLToPolygonsParser.h"
#include "geometry/APolygonIntersectionInformation.h"
#include "geometry/XTopologyHandler.h"
#include "kit/backend/dsply.h"
#include "kit/core/err.h"
#include "overlays/AOverlayKindRegistry.h"
#include "overlays/APictCrossSectionChartParser.h"
#include "picture/APictObject.h"
#include "picture/APictLayer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <utility>

namespace {

// Every parameter kind.
constexpr std::int32_t kAnyParameter = 0x7FFF;
// Streams from this version on hold the fill and vertical-lines flags.
constexpr int kFirstVersionWithFill = 49;
constexpr double kDegreesPerRadian = 57.29577951308232;

AOverlay* MakeCrossSection() { return new ACrossSectionOverlay(1); }
XSaveable* MakeCrossSectionForStream() { return new ACrossSectionOverlay(1); }

// The extremes of a curve's finite samples, or of several curves joined.
// A sample that is no number or infinite has no place on the chart: it is
// kept in the curve and never widens a range.
struct SampleRange {
    double minimum = 0.0;
    double maximum = 0.0;
    // False until a finite value has been included; until then the 0 to 0 range means nothing.
    bool any = false;

    void Include(double v) {
        if (!std::isfinite(v)) return;
        if (!any || v < minimum) minimum = v;
        if (!any || v > maximum) maximum = v;
        any = true;
    }
    void Join(const SampleRange& other) {
        // An empty range is skipped, since its 0 to 0 would otherwise pull the result towards
        // zero. Joining 2 to 5 with -1 to 3 gives -1 to 5.
        if (!other.any) return;
        Include(other.minimum);
        Include(other.maximum);
    }
};

// Offered over a selected object that the plain polygon list can write.
bool PathSelected(APictLayer* layer) {
    return layer != nullptr && layer->HasObjectOfKind(APictObject::kPlainPolygons, 1);
}

// Cross-section overlay kind.
AOverlayKindRecord gRecord{ACrossSectionOverlay::kKindName, ACrossSectionOverlay::kChartName, &MakeCrossSection,
                           &PathSelected,
                           "Place a Cross Section: first select, with the arrow, the line or polygon of this layer "
                           "that the section follows."};
// The record is defined above this line because statics of one source file are initialised in
// order, and registration hands out its address.
const int registeredKind = RegisterOverlayKind(&gRecord);
const int registeredStream = RegisterStreamFactory(&MakeCrossSectionForStream, AStreamTag("CSOv"));

double ArcStepDegrees(ALayer* layer) {
    auto* project = layer != nullptr ? dynamic_cast<AMeshDocument*>(layer->GetNextHandler()) : nullptr;
    // Without a project the step is 0.314159... radians, a tenth of pi, which is 18 degrees.
    const double radians = project != nullptr ? project->GetPreferences().arcSpliceAngle : 0.3141592653589793;
    return radians * kDegreesPerRadian;
}

}  // namespace

ACrossSectionOverlay::ACrossSectionOverlay(std::int32_t pathFromSelection) : fPathFromSelection(pathFromSelection) {
    (void)registeredKind;
    (void)registeredStream;
}

// Attaching a layer resets the display flags, then may take the path by writing the layer's export
// to text and parsing it with ReadSectionPath, the same reader that other path descriptions go
// through.
void ACrossSectionOverlay::SetLayer(ALayer* layer) {
    AOverlay::SetLayer(layer);
    fUseColor = 1;
    fUseFill = 0;
    fShowVerticalLines = 0;
    if (fPathFromSelection == 0 || layer == nullptr) return;
    std::ostringstream text;
    layer->WriteExport(text, 0, 1, 0);
    text << '\n';
    std::istringstream in(text.str());
    // A selection that does not read leaves the overlay without a path; the
    // user can still type one in the dialog.
    bool read = false;
    kit::QuietFrame([&] {
        ReadSectionPath(in);
        read = true;
    });
    // The plain list is read vertex by vertex, so a failure halfway leaves the vertices read so
    // far; they are dropped here.
    if (!read) fSectionPath.Clear();
}

void ACrossSectionOverlay::ReadSectionPath(std::istream& in) {
    fSectionPath.Clear();
    // peek leaves the "*" in the stream, so the parser below receives the complete text.
    if (in.peek() == '*') {
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<APolygon> polygons;
        kit::QuietFrame([&] { polygons = APDLToPolygonsParser::ReadPolygons(text, ArcStepDegrees(GetLayer())); });
        // The list is also empty when the parser failed inside the quiet frame, so both cases end
        // in the beep. Of several polygons only the first becomes the path.
        if (polygons.empty()) {
            DSPLY_Beep();
            return;
        }
        SetSectionPath(polygons.front());
        return;
    }
    // The plain form is a count on its own line, then one x and y per line: "2", "0 0", "10 5"
    // gives a path of two vertices. Anything after the numbers on a line is skipped, and a missing
    // number fails as a bad format.
    std::int32_t count = 0;
    if (!(in >> count)) AStream::FailBadFormat();
    SkipRestOfLine(in);
    for (std::int32_t i = 0; i < count; ++i) {
        double x = 0.0;
        double y = 0.0;
        if (!(in >> x >> y)) AStream::FailBadFormat();
        SkipRestOfLine(in);
        fSectionPath.AppendVertex(ARealPoint(x, y));
    }
}

// The old path is cleared before the copy, so the argument must not be fSectionPath itself.
void ACrossSectionOverlay::SetSectionPath(const APolygon& polygon) {
    fSectionPath.Clear();
    for (int i = 0; i < polygon.VertexCount(); ++i) fSectionPath.AppendVertex(polygon.GetVertex(i));
}

void ACrossSectionOverlay::GetValueLimits(double& minimum, double& maximum) const {
    minimum = 0.0;
    maximum = 0.0;
}

bool ACrossSectionOverlay::HasData() { return GetSourceX().Count() > 0 && !fParameterNames.empty(); }

// Rebuilds the curves from the source layer. Without a source or its topology the old curves stay,
// and only the layout at the end is redone.
void ACrossSectionOverlay::Compute(ALayer* layer, std::int32_t recomputeRange, AObject* progress) {
    ALayer* source = FindSourceLayer();
    XTopologyHandler* topology = source != nullptr ? SourceTopology(source) : nullptr;
    if (source != nullptr && topology != nullptr) {
        AOverlay::Compute(layer, recomputeRange, progress);
        // Names that the source no longer has are dropped. Going backwards keeps the indices still
        // to be visited valid after an erase.
        for (std::size_t i = fParameterNames.size(); i-- > 0;) {
            if (source->FindParameter(kAnyParameter, fParameterNames[i]) == nullptr)
                fParameterNames.erase(fParameterNames.begin() + static_cast<std::ptrdiff_t>(i));
        }
        fCurves.clear();
        fDistances.clear();
        if (fParameterNames.empty()) {
            // With nothing to sample, a unit extent keeps the chart's area from having zero size.
            SetExtent(ARealRect(0.0, 0.0, 1.0, 1.0));
            SetValueRange(0.0, 100.0);
        } else {
            // The crossings depend on the path and the triangles, not on the values, so they are
            // found once and reused for each parameter.
            const std::unique_ptr<APolygonIntersectionInformation> crossings(topology->IntersectPolygon(fSectionPath));
            ARealBlock distances;
            double dmin = 0.0;
            double dmax = 0.0;
            topology->IntersectionDistances(*crossings, distances, dmin, dmax);
            if (distances.Count() == 0) {
                topology->Clear();
                SetExtent(ARealRect(0.0, 0.0, 1.0, 1.0));
            } else {
                fDistances.assign(distances.begin(), distances.end());
                const std::vector<double> x(GetSourceX().begin(), GetSourceX().end());
                const std::vector<double> y(GetSourceY().begin(), GetSourceY().end());
                SampleRange even;
                SampleRange odd;
                for (std::size_t i = 0; i < fParameterNames.size(); ++i) {
                    std::vector<double> values;
                    SourceValuesAt(source, fParameterNames[i], x, y, values);
                    // Brings the list to exactly one value per source point: missing values become
                    // 0, surplus ones are cut off.
                    values.resize(x.size(), 0.0);
                    ARealBlock stored;
                    stored.SetCapacity(static_cast<std::int32_t>(values.size()));
                    for (const double v : values) stored.InsertAt(v);
                    // The topology must hold this parameter's values before IntersectionValues
                    // samples them, so the two calls stay together inside the loop.
                    topology->SetValues(stored);
                    double vmin = 0.0;
                    double vmax = 0.0;
                    const std::unique_ptr<ARealBlock> sampled(topology->IntersectionValues(*crossings, vmin, vmax));
                    // Curves are added in the order of the names, so curve i belongs to
                    // fParameterNames[i]; the legend depends on this.
                    fCurves.emplace_back(sampled->begin(), sampled->end());
                    SampleRange range;
                    for (const double v : fCurves.back()) range.Include(v);
                    // Curve 0 starts both ranges, curve 1 restarts the odd one.
                    if (i == 0) {
                        // With a single curve the odd range equals the even one, so fill mode
                        // still has a range to show. With four curves, even covers 0 and 2, odd
                        // covers 1 and 3.
                        even = odd = range;
                    } else if (i == 1) {
                        odd = range;
                    } else if (i % 2 == 0) {
                        even.Join(range);
                    } else {
                        odd.Join(range);
                    }
                }
                SampleRange all = even;
                all.Join(odd);
                // The last two arguments are width and height: distances 0 to 50 with values 2 to
                // 8 give (0, 2, 50, 6).
                SetExtent(ARealRect(dmin, all.minimum, dmax - dmin, all.maximum - all.minimum));
                if (recomputeRange != 0) {
                    // The extent has to hold all curves, but in fill mode the value range follows
                    // only the odd curves, whose values colour the bands.
                    const SampleRange& shown = fUseFill != 0 ? odd : all;
                    SetValueRange(shown.minimum, shown.maximum);
                }
            }
        }
    }
    UpdateLayout(layer != nullptr ? layer : GetLayer(), 1);
}

// Turns each curve into screen points ordered from left to right, with a parallel list telling
// which points are finite.
void ACrossSectionOverlay::UpdateLayout(ALayer* layer, std::int32_t boundsChanged) {
    AOverlay::UpdateLayout(layer, boundsChanged);
    fPictureCurves.clear();
    fPictureShown.clear();
    ALayer* host = GetLayer();
    if (host == nullptr) return;
    host->RealRectToScreen(GetPlotRect(), fPlotRect);
    for (const std::vector<double>& curve : fCurves) {
        assert(curve.size() == fDistances.size());
        std::vector<std::pair<ALocalPoint, bool>> samples;
        samples.reserve(curve.size());
        for (std::size_t i = 0; i < curve.size(); ++i) {
            const bool finite = std::isfinite(curve[i]) && std::isfinite(fDistances[i]);
            // A sample that is not finite is placed at value 0 only to keep its position in the
            // list; its flag is false.
            samples.emplace_back(DataToScreen(host, ARealPoint(fDistances[i], finite ? curve[i] : 0.0)), finite);
        }
        // Point and flag are sorted as a pair so that they stay together. The sort is stable, so
        // samples that fall on the same x keep their order along the path.
        std::stable_sort(samples.begin(), samples.end(),
                         [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
        std::vector<ALocalPoint> points;
        std::vector<bool> shown;
        points.reserve(samples.size());
        shown.reserve(samples.size());
        for (const auto& [point, finite] : samples) {
            points.push_back(point);
            shown.push_back(finite);
        }
        fPictureCurves.push_back(std::move(points));
        fPictureShown.push_back(std::move(shown));
    }
}

std::int32_t ACrossSectionOverlay::LegendEntryCount(std::int32_t fitting) {
    if (fUseFill != 0) return AOverlay::LegendEntryCount(fitting);
    // Without fill there is one entry per parameter, but none until Compute has found crossings.
    return fDistances.empty() ? 0 : static_cast<std::int32_t>(fParameterNames.size());
}

std::string ACrossSectionOverlay::LegendValueText(std::int32_t i) {
    if (fUseFill != 0) return AOverlay::LegendValueText(i);
    if (i < 0 || i >= static_cast<std::int32_t>(fParameterNames.size())) return {};
    return fParameterNames[static_cast<std::size_t>(i)];
}

void ACrossSectionOverlay::RenameSourceLayer(const std::string& oldName, const std::string& newName) {
    AOverlay::RenameSourceLayer(oldName, newName);
    const std::string wanted = UpperCaseKeyword(oldName);
    for (std::string& name : fParameterNames) {
        // A parameter whose name matches the old layer name, compared through UpperCaseKeyword,
        // takes the new name; the others stay as they are.
        if (UpperCaseKeyword(name) == wanted) name = newName;
    }
}

// Writes the settings as text after the base chart's own. Fill and vertical lines are written only
// when on, so their absence means off.
void ACrossSectionOverlay::WriteChartBody(std::ostream& out) {
    AOverlay::WriteChartBody(out);
    for (const std::string& name : fParameterNames) out << "Parameter: \"" << EscapeText(name) << "\"\r\n";
    out << "Polygon: {\r\n";
    for (int i = 0; i < fSectionPath.VertexCount(); ++i) {
        const ARealPoint p = fSectionPath.GetVertex(i);
        out << "Vertex:{x: " << p.x << "\r\ny: " << p.y << "}\r\n";
    }
    out << "}\r\n";
    if (fUseFill != 0) out << "Use Fill: 1\r\n";
    // The off state is written too: the reader starts with colour on.
    out << "Use Color: " << (fUseColor != 0 ? 1 : 0) << "\r\n";
    if (fShowVerticalLines != 0) out << "Show Vertical Lines: 1\r\n";
}

void ACrossSectionOverlay::SetUseColor(bool on) {
    fUseColor = on ? 1 : 0;
    if (fUseColor == 0) SetShowLegend(0);
}

APictChartParser* ACrossSectionOverlay::NewChartParser() {
    // A chart read from a description takes its path from its POLYGON key,
    // never from what the layer has selected.
    fPathFromSelection = 0;
    fSectionPath.Clear();
    return new APictCrossSectionChartParser;
}

// Read takes the fields in exactly this order, with a count before each list. A new field needs a
// version check there, as the fill flags have.
void ACrossSectionOverlay::Write(AStream& stream) {
    AOverlay::Write(stream);
    stream.WriteInt(static_cast<std::int32_t>(fParameterNames.size()));
    for (const std::string& name : fParameterNames) stream.WriteString(name);
    WritePolygon(stream, fSectionPath);
    stream.WriteBool(fUseColor != 0).WriteBool(fUseFill != 0).WriteBool(fShowVerticalLines != 0);
    stream.WriteInt(static_cast<std::int32_t>(fDistances.size()));
    for (const double d : fDistances) stream.WriteDouble(d);
    stream.WriteInt(static_cast<std::int32_t>(fCurves.size()));
    for (const std::vector<double>& curve : fCurves) {
        stream.WriteInt(static_cast<std::int32_t>(curve.size()));
        for (const double v : curve) stream.WriteDouble(v);
    }
}

void ACrossSectionOverlay::Read(AStream& stream) {
    AOverlay::Read(stream);
    std::int32_t names = 0;
    stream.ReadCount(names);
    fParameterNames.assign(static_cast<std::size_t>(names), std::string());
    for (std::string& name : fParameterNames) stream.ReadString(name);
    ReadPolygon(stream, fSectionPath);
    bool useColor = true;
    bool useFill = false;
    bool verticalLines = false;
    stream.ReadBool(useColor);
    // Older streams lack these two flags. Reading them anyway would take bytes of the sample
    // count, so the defaults above stay.
    if (stream.GetVersion().DataVersion() >= kFirstVersionWithFill) stream.ReadBool(useFill).ReadBool(verticalLines);
    fUseColor = useColor ? 1 : 0;
    fUseFill = useFill ? 1 : 0;
    fShowVerticalLines = verticalLines ? 1 : 0;
    if (fUseColor == 0) SetShowLegend(0);
    std::int32_t samples = 0;
    stream.ReadCount(samples);
    fDistances.assign(static_cast<std::size_t>(samples), 0.0);
    for (double& d : fDistances) stream.ReadDouble(d);
    std::int32_t curves = 0;
    stream.ReadCount(curves);
    fCurves.clear();
    // The screen points belong to the curves being replaced, so they are dropped here; the next
    // UpdateLayout builds new ones.
    fPictureCurves.clear();
    fPictureShown.clear();
    for (std::int32_t k = 0; k < curves; ++k) {
        std::int32_t n = 0;
        stream.ReadCount(n);
        // Every curve has a value at each sample: the layout pairs them.
        if (n != samples) AStream::FailBadFormat();
        std::vector<double> curve(static_cast<std::size_t>(n), 0.0);
        for (double& v : curve) stream.ReadDouble(v);
        fCurves.push_back(std::move(curve));
    }
}

// In fill mode the bands end on an even curve, so with 4 curves the result is 2 and with 5 it is
// 4. Without fill it is the last curve. With no curves it is 0, which is no valid index then.
std::size_t ACrossSectionOverlay::LowestCurve() const {
    const std::size_t n = fPictureCurves.size();
    if (n == 0) return 0;
    if (fUseFill != 0 && n % 2 == 0 && n >= 2) return n - 2;
    return n - 1;
}

// Writes each band as a closed polygon: along one curve, back along the other, then the first
// point again. Three samples thus give 3 * 2 + 1 = 7 points, the number written ahead of them.
std::string ACrossSectionOverlay::SectionText() const {
    std::ostringstream out;
    out.precision(15);
    const std::size_t n = fCurves.size();
    const std::size_t samples = fDistances.size();
    const std::size_t first = fUseFill != 0 ? 1 : 0;
    const std::size_t step = fUseFill != 0 ? 2 : 1;
    // In fill mode k runs over the odd curves 1, 3, ... and pairs curve k + 1 with k - 1, giving 2
    // with 0, then 4 with 2. Otherwise neighbours are paired: 1 with 0, 2 with 1. Writing the test
    // as k + 1 < n avoids the unsigned wrap that n - 1 would have with no curves.
    for (std::size_t k = first; k + 1 < n; k += step) {
        // "Upper" means the higher index, not higher values; the two curves may cross.
        const std::vector<double>& upper = fCurves[k + 1];
        const std::vector<double>& lower = fCurves[fUseFill != 0 ? k - 1 : k];
        out << samples * 2 + 1 << "\t\r\n";
        for (std::size_t i = 0; i < samples; ++i) out << fDistances[i] << '\t' << upper[i] << "\r\n";
        for (std::size_t i = samples; i-- > 0;) out << fDistances[i] << '\t' << lower[i] << "\r\n";
        if (samples > 0) out << fDistances[0] << '\t' << upper[0] << "\r\n";
        out << "\r\n";
    }
    return out.str();
}

/*
 * Shows the value parameters of a source layer as a stack of surfaces seen in three dimensions.
 * Compute evaluates them at the source nodes and fills parallel arrays of points, triangle
 * corners, edge flags and colour classes: the top surface first, then walls, then the bottom.
 * UpdateLayout projects the points through the view matrix and derives screen points, depth
 * records, shades and painting order, so it has to run again after the points or the matrix
 * change. Read restores the stored arrays and lays them out itself. The colour tables are static,
 * shared by the overlays and filled on first use.
 */
#include "overlays/A3DOverlay.h"

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/AStream.h"
#include "geometry/XTopologyHandler.h"
#include "overlays/AOverlayKindRegistry.h"
#include "overlays/A3DOverlayDialog.h"
#include "overlays/APict3DChartParser.h"
#include "overlays/APictContainerSelectionInformationForPeculiar3DDrag.h"
#include "picture/APictContainer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <iomanip>
#include <locale>
#include <numbers>
#include <ostream>
#include <sstream>

namespace {

constexpr const char* kCursorModule = "OverlayMod";
constexpr const char* kRotateCursor = "cr3DRotateCursor";
constexpr double kThird = 0.3333333333333333;
// Height factor of the screen: 30 pixels a unit of scaled value.
constexpr double kScreenHeight = 30.0;
// Auto scale makes the value range 4 units high.
constexpr double kAutoScaleSpan = 4.0;
// Versions of the record: the list of value parameters, build walls and
// quick order, edge flags and colour classes, auto scale.
constexpr int kFirstVersionWithParameterList = 71;
constexpr int kLastVersionWithoutWalls = 72;
constexpr int kFirstVersionWithClasses = 73;
constexpr int kFirstVersionWithAutoScale = 80;
// Colour cache: hue step between classes, lowest value and value span.
constexpr std::uint32_t kHueStep = 4369;
// At shade 10 the coloured value is 20480 + 45055 = 65535, the top of 16 bits, while grey ends at
// 57343 and so never reaches full white.
constexpr std::uint32_t kColoredValueBase = 20480;
constexpr std::uint32_t kGreyValueBase = 12288;
constexpr std::uint32_t kValueSpan = 45055;

AOverlay* Make3D() { return new A3DOverlay; }
XSaveable* Make3DForStream() { return new A3DOverlay; }

// Defined before registeredKind because objects in one source file are initialised in order of
// definition, and the registration takes this record's address.
AOverlayKindRecord gRecord{A3DOverlay::kKindName, A3DOverlay::kChartName, &Make3D, nullptr};
const int registeredKind = RegisterOverlayKind(&gRecord);
const int registeredStream = RegisterStreamFactory(&Make3DForStream, AStreamTag("3DOv"));

struct ColorCaches {
    // One row of kTopClasses entries for a shade, indexed shade * kTopClasses + class; this holds
    // only while kMaxShade is below kTopClasses.
    std::array<AColor, static_cast<std::size_t>(A3DOverlay::kTopClasses* A3DOverlay::kTopClasses)> colored;
    std::array<AColor, static_cast<std::size_t>(A3DOverlay::kMaxShade + 1)> grey;
    bool made = false;
};

// A local static is constructed at the first call, so the table exists even when it is asked for
// during static initialisation, as gCachesEmptied does.
ColorCaches& Caches() {
    static ColorCaches caches;
    return caches;
}

const bool gCachesEmptied = [] {
    A3DOverlay::EmptyColorCaches();
    return true;
}();

// The shade must not be negative, since it is converted to unsigned. Shade 5 on the coloured base
// gives 20480 + 22527 = 43007, the division dropping the half.
std::uint16_t ShadeValue(std::uint32_t base, std::int32_t shade) {
    return static_cast<std::uint16_t>(base + static_cast<std::uint32_t>(shade) * kValueSpan / 10);
}

}  // namespace

A3DOverlay::A3DOverlay() : fViewMatrix(DefaultViewMatrix()) {
    (void)registeredKind;
    (void)registeredStream;
    (void)gCachesEmptied;
}

// The angles are in degrees. Rotations do not commute, so the order x, y, z of the product is part
// of the result and must match DefaultViewMatrix.
AXformMatrix A3DOverlay::RotationXYZ(double ax, double ay, double az) {
    constexpr double kRadians = std::numbers::pi / 180.0;
    AXformMatrix x;
    AXformMatrix y;
    AXformMatrix z;
    x.SetRotationX(ax * kRadians);
    y.SetRotationY(ay * kRadians);
    z.SetRotationZ(az * kRadians);
    return x.Multiply(y).Multiply(z);
}

AXformMatrix A3DOverlay::DefaultViewMatrix() {
    AXformMatrix x;
    AXformMatrix y;
    AXformMatrix z;
    // The three angles are -60, -20 and -10 degrees, the same view as RotationXYZ(-60, -20, -10)
    // up to rounding.
    x.SetRotationX(-std::numbers::pi / 3.0);
    y.SetRotationY(-0.3490658503988659);
    z.SetRotationZ(-0.17453292519943295);
    return x.Multiply(y).Multiply(z);
}

void A3DOverlay::EmptyColorCaches() {
    ColorCaches& caches = Caches();
    for (AColor& c : caches.colored) c = AColor();
    for (AColor& c : caches.grey) c = AColor();
    // Clearing the flag makes the next CachedColor fill both tables again; without it, callers
    // would be handed the empty colours.
    caches.made = false;
}

const AColor& A3DOverlay::CachedColor(bool coloured, std::int32_t shade, std::int32_t colorClass) {
    ColorCaches& caches = Caches();
    if (!caches.made) {
        for (std::int32_t m = 0; m <= kMaxShade; ++m) {
            for (std::int32_t l = 0; l < kTopClasses; ++l) {
                AColor& c = caches.colored[static_cast<std::size_t>(m * kTopClasses + l)];
                c = AColor::AColorNew();
                // Class 0 gets hue 43691, two thirds round the 16-bit circle (blue), and class 10
                // gets hue 1 (red), so low values look cold and high ones warm.
                c.SetHsv(static_cast<std::uint16_t>(static_cast<std::uint32_t>(10 - l) * kHueStep + 1), 65535,
                         ShadeValue(kColoredValueBase, m));
            }
            AColor& g = caches.grey[static_cast<std::size_t>(m)];
            g = AColor::AColorNew();
            g.SetHsv(0, 0, ShadeValue(kGreyValueBase, m));
        }
        caches.made = true;
    }
    // Walls and bottoms of many value parameters have classes past the
    // table: they take its last entry.
    const std::int32_t m = std::clamp(shade, 0, kMaxShade);
    const std::int32_t l = std::clamp(colorClass, 0, kTopClasses - 1);
    // The reference points into the static tables: it stays valid, but the colour behind it
    // changes when EmptyColorCaches runs.
    return coloured ? caches.colored[static_cast<std::size_t>(m * kTopClasses + l)]
                    : caches.grey[static_cast<std::size_t>(m)];
}

// --- Parameters of the source ---

bool A3DOverlay::IsSourceParameter(ALayer* source, const std::string& name) {
    return source != nullptr && !name.empty() && source->FindParameter(kSourceParameterKinds, name) != nullptr;
}

// An empty name stands for "no such parameter", whether the source is missing or has none; callers
// test for that.
std::string A3DOverlay::FirstSourceParameter(ALayer* source) {
    std::string name;
    if (source != nullptr && source->CountParameters(kSourceParameterKinds) > 0)
        source->GetParameterName(name, kSourceParameterKinds, 0);
    return name;
}

// The value parameters are left empty on purpose of the next Compute, which then takes the
// source's first one. Auto scale is switched on when the source has a parameter, but is not
// switched off otherwise.
void A3DOverlay::SetLayer(ALayer* layer) {
    AOverlay::SetLayer(layer);
    fValueParameters.clear();
    fColorParameter = FirstSourceParameter(FindSourceLayer());
    if (!fColorParameter.empty()) fAutoScale = 1;
}

void A3DOverlay::RenameSourceLayer(const std::string& oldName, const std::string& newName) {
    AOverlay::RenameSourceLayer(oldName, newName);
    // A parameter that bears the layer's own name follows the rename too. Both sides go through
    // UpperAZ, so the comparison does not depend on the case of A to Z.
    const std::string old = UpperAZ(oldName);
    if (UpperAZ(fColorParameter) == old) fColorParameter = newName;
    for (std::string& name : fValueParameters) {
        if (UpperAZ(name) == old) name = newName;
    }
}

void A3DOverlay::Evaluate(ALayer* source, const std::string& name, std::vector<double>& out) {
    const std::vector<double> xs(GetSourceX().begin(), GetSourceX().end());
    const std::vector<double> ys(GetSourceY().begin(), GetSourceY().end());
    // The result is sized before the call and again after it, so `out` ends with exactly one value
    // a node, zero where nothing was supplied. Compute indexes it by node and relies on this.
    out.assign(xs.size(), 0.0);
    SourceValuesAt(source, name, xs, ys, out);
    out.resize(xs.size(), 0.0);
}

// Refreshes fValues alone; points and triangles keep their earlier heights until Compute runs. The
// node positions are built only when there are none yet.
void A3DOverlay::EvaluateFirstParameter() {
    ALayer* source = FindSourceLayer();
    if (source == nullptr || fValueParameters.empty()) return;
    if (GetSourceX().Count() == 0) BuildSourceTopology(source, SourceX(), SourceY(), nullptr);
    Evaluate(source, fValueParameters.front(), fValues);
}

bool A3DOverlay::HasData() { return GetSourceX().Count() > 0 && !fValueParameters.empty(); }

// --- Geometry ---

A3DOverlay::Directions A3DOverlay::CurrentDirections() {
    Directions d;
    d.dx = XRight() ? 1.0 : -1.0;
    d.dy = YUp() ? 1.0 : -1.0;
    const ARealBlock& xs = GetSourceX();
    const ARealBlock& ys = GetSourceY();
    // The ranges cover all nodes, including those whose values are unusable. Without nodes they
    // keep the defaults of Directions.
    if (xs.Count() > 0) {
        d.xMin = d.xMax = xs[0];
        d.yMin = d.yMax = ys[0];
        for (std::int32_t i = 1; i < xs.Count(); ++i) {
            d.xMin = std::min(d.xMin, xs[i]);
            d.xMax = std::max(d.xMax, xs[i]);
            d.yMin = std::min(d.yMin, ys[i]);
            d.yMax = std::max(d.yMax, ys[i]);
        }
    }
    return d;
}

// Tells whether a scale can be used without a finite value overflowing: 1e300 times a factor of
// 1e10 is infinite, so that scale is refused. Values that are already not finite do not count
// against it, since Compute leaves them out anyway.
bool A3DOverlay::HoldsHeightsFor(double verticalScale) {
    const double factor = VerticalFactorFor(verticalScale);
    if (!std::isfinite(factor)) return false;
    return std::all_of(fValues.begin(), fValues.end(),
                       [factor](double v) { return !std::isfinite(v) || std::isfinite(v * factor); });
}

double A3DOverlay::VerticalFactorFor(double verticalScale) {
    // The scaled value range (4 units with auto scale) stands 30 pixels a
    // unit high at zoom 1, in real units like the node positions.
    double perPixel = 1.0;
    ALayer* host = GetLayer();
    if (auto* scale = host != nullptr ? dynamic_cast<AScaleManager*>(host->GetScaleManager()) : nullptr) {
        // Multiplying by the zoom cancels the shrinking of a pixel's real size as the zoom grows,
        // so heights do not change with zooming. A pixel of 0.5 units at zoom 2 gives 1.0, and a
        // scale of 1 then gives a factor of 30. Without a host, a scale manager or a usable width
        // it stays 1.
        const double x = std::fabs(scale->ScreenToRealDistance(AIntPoint{1, 0}).x) * scale->GetZoom();
        if (x > 0.0 && std::isfinite(x)) perPixel = x;
    }
    return verticalScale * perPixel * kScreenHeight;
}

void A3DOverlay::AddNodePoint(std::int32_t node, double height, double dx, double dy, double xMin, double yMin,
                              double xMax, double yMax) {
    double x = GetSourceX()[node];
    // Mirrors within the range so that the extent stays the same: 3 in a range of 1 to 10 becomes
    // 10 - 3 + 1 = 8. The exact comparison is sound because CurrentDirections yields nothing but
    // 1.0 and -1.0.
    if (dx == -1.0) x = xMax - x + xMin;
    double y = GetSourceY()[node];
    if (dy == -1.0) y = yMax - y + yMin;
    fPoints.push_back(AHomogeneousPoint::AHomogeneousPointXYZ(x, y, height));
}

// Any k other than 0 and 1 means the third corner, and t is not checked, so it must lie below
// CountTriangles.
std::int32_t A3DOverlay::TriangleCorner(std::int32_t t, int k) const {
    const std::vector<std::int32_t>& corners = k == 0 ? fFirstNode : k == 1 ? fSecondNode : fThirdNode;
    return corners[static_cast<std::size_t>(t)];
}

std::int32_t A3DOverlay::EdgeFlag(std::int32_t t, int k) const {
    const std::vector<std::int32_t>& flags = k == 0 ? fEdgeFlag1 : k == 1 ? fEdgeFlag2 : fEdgeFlag3;
    return flags[static_cast<std::size_t>(t)];
}

// Appends to six arrays that have to stay equally long. The colour class is not added here: the
// caller must push one for the same triangle, in the same order, or later classes would slide onto
// other triangles.
void A3DOverlay::AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t f1, std::int32_t f2,
                             std::int32_t f3) {
    fFirstNode.push_back(a);
    fSecondNode.push_back(b);
    fThirdNode.push_back(c);
    fEdgeFlag1.push_back(f1);
    fEdgeFlag2.push_back(f2);
    fEdgeFlag3.push_back(f3);
}

bool A3DOverlay::IsFinitePoint(std::int32_t index) const {
    const AHomogeneousPoint& p = fPoints[static_cast<std::size_t>(index)];
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double A3DOverlay::AutoScaleOf(double minimum, double maximum) {
    // A span too small for its reciprocal to be a number keeps the scale 1,
    // as an empty one does.
    const double scale = kAutoScaleSpan / (maximum - minimum);
    return maximum != minimum && std::isfinite(scale) ? scale : 1.0;
}

// Empties everything derived from the values but not fValues or fColorValues. Read depends on
// that, since it has already loaded fValues when it calls this. The top range -1 to -1 marks that
// there is no surface.
void A3DOverlay::ClearTriangles() {
    fFirstNode.clear();
    fSecondNode.clear();
    fThirdNode.clear();
    fEdgeFlag1.clear();
    fEdgeFlag2.clear();
    fEdgeFlag3.clear();
    fPoints.clear();
    fColorClasses.clear();
    fScreenPoints.clear();
    fShades.clear();
    fDepthRecords.clear();
    fDrawOrder.clear();
    fTopFirst = -1;
    fTopLast = -1;
}

// --- Colour classes ---

bool A3DOverlay::ColorValueRange(std::int32_t first, std::int32_t last, double& minimum, double& maximum) {
    bool found = false;
    for (std::int32_t i = std::max(first, 0); i <= last && i < static_cast<std::int32_t>(fColorValues.size()); ++i) {
        const double v = fColorValues[static_cast<std::size_t>(i)];
        if (!std::isfinite(v) || !GetConditions().Accepts(v)) continue;
        if (!found) {
            minimum = maximum = v;
            found = true;
        } else {
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
    }
    return found;
}

// Pushes one class for each triangle from first to last without looking at what is stored, so
// fColorClasses must hold exactly `first` entries beforehand.
void A3DOverlay::ComputeColorClasses(std::int32_t first, std::int32_t last) {
    const auto count = static_cast<std::int32_t>(fColorValues.size());
    // Colour values of another node set than the points' (left from an
    // earlier computation) colour nothing.
    if (count == 0 || count != GetSourceX().Count()) {
        for (std::int32_t t = first; t <= last; ++t) fColorClasses.push_back(kMiddleClass);
        return;
    }
    double minimum = 0.0;
    double maximum = 0.0;
    // The result can be ignored here: without a usable value both limits stay 0, the range r is 0
    // and the triangles get the middle class.
    ColorValueRange(0, count - 1, minimum, maximum);
    const double r = maximum - minimum;
    for (std::int32_t t = first; t <= last; ++t) {
        std::int32_t colorClass = kMiddleClass;
        const std::int32_t k[3] = {TriangleCorner(t, 0), TriangleCorner(t, 1), TriangleCorner(t, 2)};
        const bool inside = std::all_of(std::begin(k), std::end(k), [count](std::int32_t i) { return i >= 0 && i < count; });
        if (r != 0.0 && inside) {
            const double mean = (fColorValues[static_cast<std::size_t>(k[0])] + fColorValues[static_cast<std::size_t>(k[1])] +
                                 fColorValues[static_cast<std::size_t>(k[2])]) *
                                kThird;
            // A mean that is no number takes the lowest class, as a special
            // value takes the lowest colour.
            const double scaled = (mean - minimum) / r * 10.0;
            colorClass = std::isnan(scaled) ? 0 : static_cast<std::int32_t>(std::clamp(scaled, 0.0, 10.0));
        }
        fColorClasses.push_back(colorClass);
    }
}

// --- Compute ---

void A3DOverlay::Compute(ALayer* layer, std::int32_t, AObject* progress) {
    ALayer* host = layer != nullptr ? layer : GetLayer();
    // Cleared first, so the request also counts as served on the paths that return early.
    fNeedsCompute = 0;
    AOverlay::Compute(host, 0, progress);
    ALayer* source = FindSourceLayer();
    XTopologyHandler* topology = source != nullptr ? SourceTopology(source) : nullptr;
    // Without a source or its topology the existing triangles are kept and only laid out again.
    if (source == nullptr || topology == nullptr) return UpdateLayout(host, 1);
    // Runs from the back so that erasing an entry does not shift those still to be checked.
    for (auto i = fValueParameters.size(); i-- > 0;) {
        if (!IsSourceParameter(source, fValueParameters[i]))
            fValueParameters.erase(fValueParameters.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // An empty colour parameter colours nothing (the dialog empties it when
    // colour is off); a name the source no longer has is replaced.
    if (!fValueParameters.empty() && !fColorParameter.empty() && !IsSourceParameter(source, fColorParameter))
        fColorParameter = FirstSourceParameter(source);
    if (fValueParameters.empty()) {
        const std::string first = FirstSourceParameter(source);
        // Nothing to show: the chart stays as it was.
        if (first.empty()) return UpdateLayout(host, 1);
        fValueParameters.push_back(first);
    }
    // Comes only after the early returns, because from here on the old chart is gone.
    ClearTriangles();
    const std::int32_t n = GetSourceX().Count();
    Evaluate(source, fValueParameters.front(), fValues);
    if (!fColorParameter.empty()) {
        Evaluate(source, fColorParameter, fColorValues);
    } else if (static_cast<std::int32_t>(fColorValues.size()) != n) {
        // With no colour parameter, earlier colour values are kept if they still match the node
        // count; of another length they would belong to other nodes.
        fColorValues.clear();
    }
    // Has to precede VerticalFactor below, which would otherwise use the scale of the previous
    // values.
    if (fAutoScale != 0) {
        double minimum = 0.0;
        double maximum = 0.0;
        ComputeValueRange(fValues, minimum, maximum);
        fVerticalScale = AutoScaleOf(minimum, maximum);
    }
    const double factor = VerticalFactor();
    // A node whose value, or height, is no finite number stands nowhere:
    // it takes part in no triangle and in no extent.
    std::vector<bool> usable(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        const double v = fValues[static_cast<std::size_t>(k)];
        // Testing the product covers both cases at once: a value that is not finite, and a finite
        // one whose height overflows.
        usable[static_cast<std::size_t>(k)] = std::isfinite(v * factor) && GetConditions().Accepts(v);
    }
    // Also refuses vertex numbers outside 0 to n - 1, so the topology's numbers need no further
    // check before they index the arrays.
    auto isUsable = [&](std::int32_t k) { return k >= 0 && k < n && usable[static_cast<std::size_t>(k)]; };
    const std::int32_t triangles = topology->TriangleCount();
    for (std::int32_t t = 0; t < triangles; ++t) {
        const std::int32_t k0 = topology->TriangleVertex(t, 0);
        const std::int32_t k1 = topology->TriangleVertex(t, 1);
        const std::int32_t k2 = topology->TriangleVertex(t, 2);
        if (isUsable(k0) && isUsable(k1) && isUsable(k2))
            AddTriangle(k0, k1, k2, kEdgeBorderOnly, kEdgeBorderOnly, kEdgeBorderOnly);
    }
    fTopFirst = 0;
    fTopLast = CountTriangles() - 1;
    const Directions d = CurrentDirections();
    fPoints.reserve(static_cast<std::size_t>(n));
    // Unusable nodes get a point as well. That keeps point k equal to node k, which the triangle
    // corners above and the value test in UpdateLayout rely on.
    for (std::int32_t k = 0; k < n; ++k)
        AddNodePoint(k, fValues[static_cast<std::size_t>(k)] * factor, d.dx, d.dy, d.xMin, d.yMin, d.xMax, d.yMax);
    // The top's classes must be pushed before BuildWalls adds triangles, since that method appends
    // its own classes behind them.
    ComputeColorClasses(fTopFirst, fTopLast);
    fOverlapNames.clear();
    if (fBuildWalls != 0 && fValueParameters.size() >= 2) BuildWalls(source, *topology, usable, d, factor);
    double minimum = 0.0;
    double maximum = 0.0;
    ComputeValueRange(fValues, minimum, maximum);
    SetValueRange(minimum, maximum);
    UpdateLayout(host, 1);
}

// Each further parameter hangs a strip of wall from the surface before it along every usable
// border loop, and the last one also closes the solid from below. Three parameters give walls of
// class -2 and -3 and a bottom of class -4; the negative numbers keep them apart from the colour
// classes 0 to 10. At least two parameters are needed, which Compute checks.
void A3DOverlay::BuildWalls(ALayer* source, XTopologyHandler& topology, const std::vector<bool>& usable,
                            const Directions& d, double factor) {
    APtrBlock loopBlock;
    topology.BuildBoundaryLoops(loopBlock);
    std::vector<std::vector<std::int32_t>> loops;
    for (void* item : loopBlock) {
        const auto* loop = static_cast<const ASortedBlock*>(item);
        // Copied because the blocks are deleted right after. Shorter loops have no edge, and the
        // neighbour lookup below reads entry v - 2.
        if (loop->Count() >= 2) loops.emplace_back(loop->begin(), loop->end());
    }
    loopBlock.DeleteAll<ASortedBlock>();
    const std::int32_t n = GetSourceX().Count();
    const auto parameters = static_cast<std::int32_t>(fValueParameters.size());
    std::vector<double> previous = fValues;
    // The previous surface's point of every loop entry.
    std::vector<std::vector<std::int32_t>> upper;
    // The top surface's points carry the node numbers, so the loops themselves serve as the first
    // upper ring.
    for (const auto& loop : loops) upper.emplace_back(loop.begin(), loop.end());
    std::vector<double> p;
    const ARealBlock& xs = GetSourceX();
    const ARealBlock& ys = GetSourceY();
    auto inRange = [n](std::int32_t k) { return k >= 0 && k < n; };
    for (std::int32_t s = 1; s < parameters; ++s) {
        Evaluate(source, fValueParameters[static_cast<std::size_t>(s)], p);
        bool flagged = false;
        for (std::size_t l = 0; l < loops.size(); ++l) {
            const std::vector<std::int32_t>& loop = loops[l];
            const auto v = static_cast<std::int32_t>(loop.size());
            if (!std::all_of(loop.begin(), loop.end(), inRange)) continue;
            std::vector<bool> corner(static_cast<std::size_t>(v));
            for (std::int32_t i = 0; i < v; ++i) {
                // The last entry stands for the first again, so the neighbours skip it: in a loop
                // of five entries, entry 0 lies between entries 3 and 1.
                const std::int32_t q0 = loop[static_cast<std::size_t>(i == 0 ? v - 2 : i - 1)];
                const std::int32_t q1 = loop[static_cast<std::size_t>(i)];
                const std::int32_t q2 = loop[static_cast<std::size_t>(i == v - 1 ? 1 : i + 1)];
                const double d1x = xs[q1] - xs[q0];
                const double d1y = ys[q1] - ys[q0];
                const double d2x = xs[q2] - xs[q1];
                const double d2y = ys[q2] - ys[q1];
                bool turns = false;
                // Compares dx / dy of the two steps: (1, 2) and (2, 4) both give 0.5 and make no
                // corner. A step with dy = 0 has no such ratio, so two of them count as straight
                // on and one alone as a turn.
                if (d1y != 0.0 && d2y != 0.0) {
                    turns = std::fabs(d1x / d1y - d2x / d2y) > 1e-6;
                } else {
                    turns = (d1y == 0.0) != (d2y == 0.0);
                }
                corner[static_cast<std::size_t>(i)] = turns;
            }
            const auto first = static_cast<std::int32_t>(fPoints.size());
            std::vector<std::int32_t> ring(static_cast<std::size_t>(v));
            // Stops one short: the closing entry gets no point of its own but shares that of entry
            // 0, so a loop adds v - 1 points.
            for (std::int32_t i = 0; i + 1 < v; ++i) {
                const std::int32_t node = loop[static_cast<std::size_t>(i)];
                AddNodePoint(node, p[static_cast<std::size_t>(node)] * factor, d.dx, d.dy, d.xMin, d.yMin, d.xMax, d.yMax);
                ring[static_cast<std::size_t>(i)] = first + i;
                // The surface rises above the one before it at this node. One such node is enough
                // to add the parameter's name to fOverlapNames, once, with a leading comma.
                if (previous[static_cast<std::size_t>(node)] < p[static_cast<std::size_t>(node)]) flagged = true;
            }
            ring[static_cast<std::size_t>(v - 1)] = ring[0];
            std::vector<std::int32_t>& up = upper[l];
            up[static_cast<std::size_t>(v - 1)] = up[0];
            const std::int32_t wallClass = -(s + 1);
            for (std::int32_t i = 1; i < v; ++i) {
                const auto a = static_cast<std::size_t>(i - 1);
                const auto b = static_cast<std::size_t>(i);
                // A wall piece stands only between points that stand.
                if (!IsFinitePoint(up[a]) || !IsFinitePoint(up[b]) || !IsFinitePoint(ring[a]) ||
                    !IsFinitePoint(ring[b])) {
                    continue;
                }
                // The wall piece up[a], up[b], ring[b], ring[a] is cut along the diagonal from
                // up[a] to ring[b]. Flag k belongs to the edge from corner k to the next, so both
                // triangles hide the diagonal, and the upright edges show only where the outline
                // turns.
                AddTriangle(up[a], up[b], ring[b], kEdgeDrawn, corner[b] ? kEdgeDrawn : kEdgeHidden, kEdgeHidden);
                fColorClasses.push_back(wallClass);
                AddTriangle(up[a], ring[b], ring[a], kEdgeHidden, kEdgeDrawn, corner[a] ? kEdgeDrawn : kEdgeHidden);
                fColorClasses.push_back(wallClass);
            }
            // The next parameter's wall hangs from this ring. A loop that was skipped above keeps
            // its earlier one.
            up = ring;
        }
        if (flagged) fOverlapNames += ", " + fValueParameters[static_cast<std::size_t>(s)];
        previous = p;
    }
    // The bottom: the last parameter's surface over the top's triangles.
    const auto bottom = static_cast<std::int32_t>(fPoints.size());
    for (std::int32_t k = 0; k < n; ++k)
        AddNodePoint(k, p[static_cast<std::size_t>(k)] * factor, d.dx, d.dy, d.xMin, d.yMin, d.xMax, d.yMax);
    auto isUsable = [&](std::int32_t k) { return inRange(k) && usable[static_cast<std::size_t>(k)]; };
    for (std::int32_t t = 0; t < topology.TriangleCount(); ++t) {
        const std::int32_t k0 = topology.TriangleVertex(t, 0);
        const std::int32_t k1 = topology.TriangleVertex(t, 1);
        const std::int32_t k2 = topology.TriangleVertex(t, 2);
        if (!isUsable(k0) || !isUsable(k1) || !isUsable(k2)) continue;
        // `usable` speaks only for the first parameter; the last one may be missing at a node
        // where the first is present.
        if (!IsFinitePoint(bottom + k0) || !IsFinitePoint(bottom + k1) || !IsFinitePoint(bottom + k2)) continue;
        AddTriangle(bottom + k0, bottom + k1, bottom + k2, kEdgeBorderOnly, kEdgeBorderOnly, kEdgeBorderOnly);
        fColorClasses.push_back(-(parameters + 1));
    }
}

// --- Layout ---

std::int32_t A3DOverlay::ShadeOfNormal(double nx, double ny, double nz) {
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A normal of no length, or one too long (or not a number) to measure.
    if (length == 0.0 || !std::isfinite(length)) return 0;
    // The cosine of the angle between the normal and the direction (1, 1, 1), whose length is the
    // square root of 3. The clamp keeps rounding from taking acos out of its domain.
    const double cosine = std::clamp((nx + ny + nz) / length / std::sqrt(3.0), -1.0, 1.0);
    double a = std::fabs(std::acos(cosine) * 6.366197723675814);
    // The factor maps pi to 20, and folding at 10 gives both sides of a triangle the same shade,
    // whichever way its corners run. The normal (0, 0, 1) gives 6.08 and (0, 0, -1) gives 13.92,
    // folded to 6.08: shade 6 both times.
    if (a > 10.0) a = 20.0 - a;
    return static_cast<std::int32_t>(std::clamp(a, 0.0, 10.0));
}

// Rebuilds all that depends on the view from fPoints and the triangles. It accepts a null layer,
// as Read passes, and converts to the screen with the overlay's own layer rather than the
// argument.
void A3DOverlay::UpdateLayout(ALayer* layer, std::int32_t boundsChanged) {
    if (layer != nullptr) AOverlay::UpdateLayout(layer, 0);
    std::vector<AHomogeneousPoint> projected;
    projected.reserve(fPoints.size());
    ARealRect box;
    bool any = false;
    const auto nodes = static_cast<std::int32_t>(fValues.size());
    for (std::size_t i = 0; i < fPoints.size(); ++i) {
        const AHomogeneousPoint q = fPoints[i].Transformed(fViewMatrix);
        projected.push_back(q);
        // Wall and bottom points have no node value of their own: they
        // always count.
        const auto index = static_cast<std::int32_t>(i);
        // The first points are the nodes in order, so index i finds the value of point i. Refused
        // nodes are still projected, to keep `projected` aligned with fPoints, but do not widen
        // the extent.
        if (index < nodes && (!std::isfinite(fValues[i]) || !GetConditions().Accepts(fValues[i]))) continue;
        // A point that stands nowhere (a height that is no number) stays
        // out of the extent.
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
        const ARealPoint p(q.x, q.y);
        if (!any) {
            box = ARealRect(p.x, p.y, 0.0, 0.0);
            any = true;
        } else {
            box.IncludePoint(p);
        }
    }
    // If no point counts, the extent stays as it was. It is set before the base layout runs, so
    // that the base and the conversions to the screen below work with the new one.
    if (any) SetExtent(box);
    AOverlay::UpdateLayout(layer, boundsChanged);
    fScreenPoints.clear();
    fDepthRecords.clear();
    fShades.clear();
    fDrawOrder.clear();
    ALayer* host = GetLayer();
    const double factor = fAddShading != 0 ? VerticalFactor() : 0.0;
    const std::int32_t triangles = CountTriangles();
    [[maybe_unused]] const auto points = static_cast<std::int32_t>(fPoints.size());
    fScreenPoints.reserve(static_cast<std::size_t>(triangles) * 3);
    fDepthRecords.reserve(static_cast<std::size_t>(triangles));
    for (std::int32_t t = 0; t < triangles; ++t) {
        std::int32_t k[3];
        // Corners are not shared on the screen: triangle t owns the screen points 3t to 3t + 2, in
        // corner order.
        for (int c = 0; c < 3; ++c) {
            k[c] = TriangleCorner(t, c);
            assert(k[c] >= 0 && k[c] < points);
            const AHomogeneousPoint& q = projected[static_cast<std::size_t>(k[c])];
            fScreenPoints.push_back(DataToScreen(host, ARealPoint(q.x, q.y)));
        }
        // The record carries t, so a triangle can still be told after the records are put in
        // order.
        fDepthRecords.emplace_back(projected[static_cast<std::size_t>(k[0])], projected[static_cast<std::size_t>(k[1])],
                                   projected[static_cast<std::size_t>(k[2])], t);
        if (fAddShading != 0) {
            AHomogeneousPoint p[3];
            for (int c = 0; c < 3; ++c) {
                p[c] = fPoints[static_cast<std::size_t>(k[c])];
                p[c].z *= factor;
            }
            // Two edges from corner 0, whose cross product is the normal. They come from the
            // unprojected points, so turning the view does not change the shades. With shading
            // off, fShades stays empty.
            const double ux = p[1].x - p[0].x, uy = p[1].y - p[0].y, uz = p[1].z - p[0].z;
            const double vx = p[2].x - p[0].x, vy = p[2].y - p[0].y, vz = p[2].z - p[0].z;
            fShades.push_back(ShadeOfNormal(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx));
        }
    }
    if (fQuickOrder != 0) {
        QuickDepthOrder(fDepthRecords, fDrawOrder);
    } else {
        OrderByDepth(fDepthRecords, fDrawOrder);
    }
    assert(static_cast<std::int32_t>(fDrawOrder.size()) == triangles);
}

// --- Selection and drag ---

ALocalRect A3DOverlay::PlotPixels(ALayer* layer) {
    ALocalRect pixels;
    if (layer != nullptr) layer->RealRectToScreen(GetPlotRect(), pixels);
    return pixels;
}

bool A3DOverlay::InPlot(ALayer* layer, ALocalPoint pixel) {
    const ALocalRect r = PlotPixels(layer);
    // The far edges are excluded: x = 10 with a width of 5 accepts 10 to 14.
    return pixel.x >= r.x && pixel.x < r.x + r.width && pixel.y >= r.y && pixel.y < r.y + r.height;
}

// The whole plot area acts as one handle for turning the view; 0 means that none was hit.
std::int32_t A3DOverlay::HitHandle(ALayer* layer, ALocalPoint pixel) {
    return InPlot(layer, pixel) ? kRotateHandle : 0;
}

ACursorId A3DOverlay::GetCursor(ALayer*, ASelectionPart, int) { return {kCursorModule, kRotateCursor}; }

ADragSelectInfo* A3DOverlay::NewDragInformation(ALayer* layer, ALocalPoint pixel, XSelectionHandler* container) {
    // The cast gives null when the container is of another kind. The object is not kept here, so
    // the caller has to dispose of it.
    return new APictContainerSelectionInformationForPeculiar3DDrag(dynamic_cast<APictContainer*>(container), layer,
                                                                     this, pixel);
}

// --- Chart text ---

void A3DOverlay::WriteChartBody(std::ostream& out) {
    AOverlay::WriteChartBody(out);
    for (const std::string& name : fValueParameters) out << "Parameter: \"" << EscapeText(name) << "\"\r\n";
    out << "Top Color Value: \"" << EscapeText(fColorParameter) << "\"\r\n";
    // The cells with every digit, so that the view survives the text.
    std::ostringstream cell;
    // A stream of its own leaves the settings of `out` alone, and the classic locale guarantees a
    // decimal point and no digit grouping.
    cell.imbue(std::locale::classic());
    cell << std::setprecision(17);
    for (int r = 0; r < 4; ++r) {
        out << (r == 0 ? "Matrix: { " : "");
        for (int c = 0; c < 4; ++c) {
            cell.str("");
            cell << fViewMatrix.At(r, c);
            // The first cell of a row has no blank after its colon and the others do, as in
            // "Cell11:1 Cell12: 0".
            out << (c == 0 ? "" : " ") << "Cell" << r + 1 << c + 1 << ":" << (c == 0 ? "" : " ") << cell.str();
        }
        out << "\r\n";
    }
    out << "}\r\n";
    // Unlike the two switches below, the border line is written only when it is on, so its absence
    // means off.
    if (fShowBorder != 0) out << "Show Border: 1\r\n";
    out << "Show Color: " << (fShowColor != 0 ? 1 : 0) << "\r\n";
    out << "Add Shading: " << (fAddShading != 0 ? 1 : 0) << "\r\n";
}

APictChartParser* A3DOverlay::NewChartParser() { return new APict3DChartParser; }

// --- Project file ---

void A3DOverlay::Write(AStream& stream) {
    AOverlay::Write(stream);
    stream.WriteInt(static_cast<std::int32_t>(fValueParameters.size()));
    for (const std::string& name : fValueParameters) stream.WriteString(name);
    stream.WriteString(fColorParameter);
    stream.WriteBool(fShowColor != 0).WriteBool(fAddShading != 0).WriteBool(fShowBorder != 0);
    stream.WriteBool(fBuildWalls != 0).WriteBool(fQuickOrder != 0);
    stream.WriteFiniteDouble(fVerticalScale);
    WriteXformMatrix(stream, fViewMatrix);
    stream.WriteBool(fAutoScale != 0);
    stream.WriteInt(static_cast<std::int32_t>(fValues.size()));
    for (const double v : fValues) stream.WriteDouble(v);
    stream.WriteInt(static_cast<std::int32_t>(fColorClasses.size()));
    for (const std::int32_t c : fColorClasses) stream.WriteInt(c);
    const std::int32_t triangles = CountTriangles();
    stream.WriteInt(triangles);
    for (std::int32_t t = 0; t < triangles; ++t)
        stream.WriteInt(TriangleCorner(t, 0)).WriteInt(TriangleCorner(t, 1)).WriteInt(TriangleCorner(t, 2));
    // The triangle count is written a second time, ahead of the edge flags; Read refuses a record
    // in which the two differ.
    stream.WriteInt(triangles);
    for (std::int32_t t = 0; t < triangles; ++t) {
        for (int k = 0; k < 3; ++k) stream.WriteShort(static_cast<std::int16_t>(EdgeFlag(t, k)));
    }
    stream.WriteInt(static_cast<std::int32_t>(fPoints.size()));
    for (const AHomogeneousPoint& p : fPoints) WriteHomogeneousPoint(stream, p);
}

// Accepts several generations of the record and fills fields an older one lacks with fixed
// defaults. The version tests must stay in step with the order of the reads, since one field too
// many or too few would shift everything after it.
void A3DOverlay::Read(AStream& stream) {
    AOverlay::Read(stream);
    const int version = stream.GetVersion().DataVersion();
    auto flag = [&stream](std::int32_t& field) {
        bool value = false;
        stream.ReadBool(value);
        field = value ? 1 : 0;
    };
    fValueParameters.clear();
    // Before version 71 there was exactly one value parameter and no count in front of it.
    if (version < kFirstVersionWithParameterList) {
        std::string name;
        stream.ReadString(name);
        fValueParameters.push_back(name);
    } else {
        std::int32_t count = 0;
        stream.ReadCount(count);
        for (std::int32_t i = 0; i < count; ++i) {
            std::string name;
            stream.ReadString(name);
            fValueParameters.push_back(name);
        }
    }
    stream.ReadString(fColorParameter);
    flag(fShowColor);
    flag(fAddShading);
    flag(fShowBorder);
    // Records up to version 72 do not hold these two, so walls are off and quick order is on.
    fBuildWalls = 0;
    fQuickOrder = 1;
    if (version > kLastVersionWithoutWalls) {
        flag(fBuildWalls);
        flag(fQuickOrder);
    }
    stream.ReadFiniteDouble(fVerticalScale);
    ReadXformMatrix(stream, fViewMatrix);
    fAutoScale = 1;
    if (version >= kFirstVersionWithAutoScale) flag(fAutoScale);
    std::int32_t count = 0;
    stream.ReadCount(count);
    fValues.assign(static_cast<std::size_t>(count), 0.0);
    for (double& v : fValues) stream.ReadDouble(v);
    // Must come before the classes are read below, because it empties fColorClasses too.
    ClearTriangles();
    fColorValues.clear();
    const bool old = version < kFirstVersionWithClasses;
    stream.ReadCount(count);
    // The same place in the record holds colour values in versions below 73 and finished triangle
    // classes from 73 on.
    if (old) {
        fColorValues.assign(static_cast<std::size_t>(count), 0.0);
        for (double& v : fColorValues) stream.ReadDouble(v);
    } else {
        fColorClasses.assign(static_cast<std::size_t>(count), 0);
        for (std::int32_t& c : fColorClasses) stream.ReadInt(c);
    }
    std::int32_t triangles = 0;
    stream.ReadCount(triangles);
    for (std::int32_t t = 0; t < triangles; ++t) {
        std::int32_t a = 0;
        std::int32_t b = 0;
        std::int32_t c = 0;
        stream.ReadInt(a).ReadInt(b).ReadInt(c);
        fFirstNode.push_back(a);
        fSecondNode.push_back(b);
        fThirdNode.push_back(c);
    }
    if (old) {
        fEdgeFlag1.assign(static_cast<std::size_t>(triangles), 0);
        fEdgeFlag2.assign(static_cast<std::size_t>(triangles), 0);
        fEdgeFlag3.assign(static_cast<std::size_t>(triangles), 0);
        stream.ReadCount(count);
        for (std::int32_t i = 0; i < count; ++i) {
            double x = 0.0;
            double y = 0.0;
            // These pairs are read only to move the stream past them; the positions come from the
            // source coordinates below.
            stream.ReadDouble(x).ReadDouble(y);
        }
        const ARealBlock& xs = GetSourceX();
        const ARealBlock& ys = GetSourceY();
        for (std::int32_t k = 0; k < xs.Count(); ++k) {
            // A node without a stored value stands at height 0, so there is one point for each
            // source node.
            const double value = k < static_cast<std::int32_t>(fValues.size()) ? fValues[static_cast<std::size_t>(k)] : 0.0;
            fPoints.push_back(AHomogeneousPoint::AHomogeneousPointXYZ(xs[k], ys[k], value * fVerticalScale));
        }
    } else {
        stream.ReadCount(count);
        // Every triangle has its three flags.
        if (count != triangles) AStream::FailBadFormat();
        for (std::int32_t t = 0; t < count; ++t) {
            std::int16_t f[3] = {};
            stream.ReadShort(f[0]).ReadShort(f[1]).ReadShort(f[2]);
            fEdgeFlag1.push_back(f[0]);
            fEdgeFlag2.push_back(f[1]);
            fEdgeFlag3.push_back(f[2]);
        }
        stream.ReadCount(count);
        fPoints.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            AHomogeneousPoint p;
            ReadHomogeneousPoint(stream, p);
            fPoints.push_back(p);
        }
    }
    // The triangles index the stored points, which are drawn from without
    // the source layer.
    const auto points = static_cast<std::int32_t>(fPoints.size());
    for (std::int32_t t = 0; t < triangles; ++t) {
        for (int k = 0; k < 3; ++k) {
            const std::int32_t corner = TriangleCorner(t, k);
            if (corner < 0 || corner >= points) AStream::FailBadFormat();
        }
    }
    fTopFirst = 0;
    fTopLast = triangles - 1;
    // Records up to version 72 ask for a fresh Compute; later ones are shown as stored.
    fNeedsCompute = version <= kLastVersionWithoutWalls ? 1 : 0;
    // Classes are made anew when the record had none or their number does not match the triangles.
    // In a newer record fColorValues is empty at this point, so the triangles then all take the
    // middle class.
    if (old || static_cast<std::int32_t>(fColorClasses.size()) != triangles) {
        fColorClasses.clear();
        ComputeColorClasses(0, triangles - 1);
    }
    // The projection, shades and painting order are not stored: they are
    // made here so that the chart draws before anything lays it out.
    UpdateLayout(nullptr, 0);
}

void A3DOverlay::SetUpValueFields(ADialogBox& dialog, std::int32_t) { A3DOverlayDialog::FillParameterChoices(dialog, *this); }

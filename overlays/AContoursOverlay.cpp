/*
 * Turns one parameter's values at the source points into iso-lines, and saves, restores and
 * exports them. Compute fetches the values, hands them to the source topology, derives the limits
 * and delta when these are automatic, and lets Contour run one of the replaceable drivers. The
 * drivers find the topology through a global pointer that is set just for the run. Contour appends
 * to the level list, so Compute clears it first, and a level's value is not stored but follows
 * from its index, the minimum and the delta. The legend methods share the thinning flag and top
 * value, which LegendEntryCount must set before LegendValueText reads them.
 */
#include "overlays/AContoursOverlay.h"

#include "document/layers/ALayer.h"
#include "framework/AWindow.h"
#include "framework/Alerts.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/AStream.h"
#include "framework/base/NumberText.h"
#include "framework/base/XProgress.h"
#include "geometry/ComputeAlgorithm626Contours.h"
#include "geometry/ComputeLinearContours.h"
#include "geometry/ContourSourceTopology.h"
#include "geometry/XTopologyHandler.h"
#include "overlays/AOverlayKindRegistry.h"
#include "overlays/APictContoursChartParser.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <ostream>

namespace {

// Versions of the record that first held a field.
constexpr int kFirstVersionWithValueFlags = 65;
// Records of versions 65 to 80 carry one more flag ahead of the show-values flag; Read has to
// consume it to stay in step.
constexpr int kLastVersionWithSmoothFlag = 80;
constexpr int kFirstVersionWithAlgorithm = 78;
constexpr int kFirstVersionWithAutoCalc = 80;

// The levels are traced to just above the maximum, so that a maximum that
// is a level is traced too.
constexpr double kUpperSlack = 1e-6;
constexpr double kDeltaShare = 0.1;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

AOverlay* MakeContours() { return new AContoursOverlay; }
XSaveable* MakeContoursForStream() { return new AContoursOverlay; }

// Defined ahead of the registration below, because statics of one source file are initialised in
// order and the registry is given the record's address.
AOverlayKindRecord gRecord{AContoursOverlay::kKindName, AContoursOverlay::kChartName, &MakeContours, nullptr};
const int registeredKind = RegisterOverlayKind(&gRecord);
const int registeredStream = RegisterStreamFactory(&MakeContoursForStream, AStreamTag("CtOv"));

ContourDrivers gDrivers{&ComputeLinearContours, &ComputeAlgorithm626Contours};

// The topology is the contouring's only while it runs.
class TopologyBridge {
public:
    // The destructor sets the pointer to null and does not restore an earlier one, so two bridges
    // must not be nested.
    explicit TopologyBridge(XTopologyHandler* topology) { ContourSourceTopology = topology; }
    ~TopologyBridge() { ContourSourceTopology = nullptr; }
    TopologyBridge(const TopologyBridge&) = delete;
    TopologyBridge& operator=(const TopologyBridge&) = delete;
};

// Frees whatever a contouring left in its result, also on an error.
class LevelsGuard {
public:
    explicit LevelsGuard(APtrBlock& levels) : levels_(levels) {}
    ~LevelsGuard() { DeleteContourLevels(levels_); }
    LevelsGuard(const LevelsGuard&) = delete;
    LevelsGuard& operator=(const LevelsGuard&) = delete;

private:
    APtrBlock& levels_;
};

// A null progress, or an object that is not an XProgress, makes the cast give null and counts as
// not aborted.
bool Aborted(AObject* progress) {
    const auto* p = dynamic_cast<const XProgress*>(progress);
    return p != nullptr && p->AbortRequested();
}

}  // namespace

// The caller can keep the returned pair and install it again later. Both pointers must be set,
// since Contour calls them without a check.
ContourDrivers SetContourDrivers(const ContourDrivers& drivers) {
    const ContourDrivers previous = gDrivers;
    gDrivers = drivers;
    return previous;
}

AContoursOverlay::AContoursOverlay() {
    (void)registeredKind;
    (void)registeredStream;
}

void AContoursOverlay::SetThickness(std::int32_t thickness) { fThickness = std::clamp(thickness, 1, 3); }

// A range of 0 to 100 gives 10. An empty, reversed, overflowing or NaN range fails the test and
// gives 1, so the result is a positive finite number in every case.
double AContoursOverlay::DeltaOfRange(double minimum, double maximum) {
    const double delta = (maximum - minimum) * kDeltaShare;
    return delta > 0.0 && std::isfinite(delta) ? delta : 1.0;
}

// The fallback is taken from the limits held at this moment, so set the minimum and maximum before
// the delta.
void AContoursOverlay::SetDelta(double value) {
    fDelta = value > 0.0 && std::isfinite(value) ? value : DeltaOfRange(fMinimum, fMaximum);
}

double AContoursOverlay::UsableDelta() const {
    return fDelta > 0.0 && std::isfinite(fDelta) ? fDelta : DeltaOfRange(fMinimum, fMaximum);
}

void AContoursOverlay::GetValueLimits(double& minimum, double& maximum) const {
    minimum = fMinimum;
    maximum = fMaximum;
}

// Looks at the source points and the parameter name, not at the levels, so it also holds after a
// contouring that traced nothing.
bool AContoursOverlay::HasData() { return GetSourceX().Count() > 0 && !fValueParameter.empty(); }

void AContoursOverlay::ShowNote() {
    ALayer* host = GetLayer();
    AWindow* window = host != nullptr ? host->GetWindow() : nullptr;
    if (window != nullptr) window->SetStatusString(fComputeNote);
}

// Appends to fLevels, which the caller must have emptied. Each failure sets the note, shows it and
// returns before the list is touched.
bool AContoursOverlay::Contour(XTopologyHandler* topology, AObject* progress) {
    // The usable delta is stored back because LevelValue multiplies by fDelta itself; tracing with
    // another step would give the lines wrong values.
    fDelta = UsableDelta();
    if (!std::isfinite(fMinimum) || !std::isfinite(fMaximum)) {
        fComputeNote = "No contour levels: the minimum and maximum must be numbers.";
        ShowNote();
        return false;
    }
    // For 0 to 100 by 10 the upper end becomes 100.00001, so the level at 100 lies inside it.
    double upper = fMaximum + kUpperSlack * fDelta;
    // The slack also absorbs rounding in the division: 0.3 / 0.1 comes out just below 3, and a
    // bare floor would count three levels for 0, 0.1, 0.2 and 0.3 instead of four.
    const double levels = std::floor((fMaximum - fMinimum) / fDelta + kUpperSlack) + 1.0;
    if (levels > kMostLevels) {
        // The first level has index 0, so the last one kept has index kMostLevels - 1; the slack
        // puts the upper end just above it.
        upper = fMinimum + (kMostLevels - 1 + kUpperSlack) * fDelta;
        fComputeNote = "Only the first " + std::to_string(kMostLevels) + " contour levels are drawn: " +
                       numtext::PrintGeneral(levels, 0, -1) + " levels lie between the minimum and the maximum.";
        InfoAlert(fComputeNote);
    }
    APtrBlock result;
    // Declared after result, so it is destroyed first and frees the contents while the block still
    // exists, on the early return as well.
    const LevelsGuard freed(result);
    std::int32_t code = 0;
    {
        // The inner block ends the bridge as soon as the driver returns, before its code and
        // result are looked at.
        const TopologyBridge bridge(topology);
        auto* shown = dynamic_cast<XProgress*>(progress);
        // The two Algorithm 626 texts differ only in the flag passed on. Any other text, an
        // unknown or empty one included, runs the linear contouring.
        if (fAlgorithm == kLayerTriangulation || fAlgorithm == kOwnTriangulation) {
            code = gDrivers.algorithm626(fMinimum, upper, fDelta, result, fAlgorithm == kLayerTriangulation ? 1 : 0,
                                         GetConditions(), shown);
        } else {
            code = gDrivers.linear(fMinimum, upper, fDelta, result, GetConditions(), shown);
        }
    }
    // Zero means success. With any other code the lines already in result are dropped, not shown
    // as a partial map.
    if (code != 0) {
        if (code == kSmoothContoursNoNode) {
            fComputeNote = "No contours: no node of the source passes the exclusion conditions.";
        } else if (code == kSmoothContoursRepeatedNodes) {
            const ARepeatedContourNodes& repeated = LastRepeatedContourNodes();
            fComputeNote = "No contours: nodes at (" + numtext::PrintGeneral(repeated.at.x, 0, 12) + ", " +
                           numtext::PrintGeneral(repeated.at.y, 0, 12) + ") hold different values, " +
                           numtext::PrintGeneral(repeated.first, 0, -1) + " and " +
                           numtext::PrintGeneral(repeated.second, 0, -1);
            if (repeated.places > 1) {
                fComputeNote += " (" + numtext::PrintGeneral(repeated.places, 0, -1) + " places hold such nodes)";
            }
            fComputeNote += ", and the algorithm's own triangulation takes one node at each place.";
        } else {
            fComputeNote = "No contours: the contouring failed.";
        }
        ShowNote();
        return false;
    }
    fLevels.reserve(static_cast<std::size_t>(result.Count()));
    for (void* item : result) {
        // A level without lines is kept as an empty entry, because the position in fLevels decides
        // the level's value; skipping one would shift the values of all later levels.
        Level level;
        auto& lines = *static_cast<APtrBlock*>(item);
        level.reserve(static_cast<std::size_t>(lines.Count()));
        // Only the line's contents are moved out. The line object stays in result, and the guard
        // frees it at the end.
        for (void* line : lines) level.push_back(std::move(*static_cast<Polyline*>(line)));
        fLevels.push_back(std::move(level));
    }
    return true;
}

// Without a source topology the old values and levels stay, but automatic limits, the value range
// and the layout are still refreshed.
void AContoursOverlay::Compute(ALayer* layer, std::int32_t setRange, AObject* progress) {
    ALayer* host = layer != nullptr ? layer : GetLayer();
    ALayer* source = FindSourceLayer();
    AOverlay::Compute(host, setRange, progress);
    XTopologyHandler* topology = source != nullptr ? SourceTopology(source) : nullptr;
    if (topology != nullptr) {
        if (fValueParameter.empty()) {
            fValues.clear();
            topology->Clear();
        } else {
            std::vector<double> values;
            SourceValuesAt(source, fValueParameter, std::span<const double>(GetSourceX().begin(), GetSourceX().end()),
                           std::span<const double>(GetSourceY().begin(), GetSourceY().end()), values);
            // A parameter that the layer lacks gives no values: nothing is
            // traced.
            values.resize(static_cast<std::size_t>(GetSourceX().Count()), kNaN);
            // After the resize there is exactly one entry for each source point, with NaN where
            // the layer gave none.
            fValues = std::move(values);
            ARealBlock stored;
            stored.SetCapacity(static_cast<std::int32_t>(fValues.size()));
            for (const double v : fValues) stored.InsertAt(v);
            topology->SetValues(stored);
        }
        // On an abort the new values are already stored, while the limits, levels, labels and note
        // remain those of the previous run; the layout is still brought up to date.
        if (Aborted(progress)) return UpdateLayout(host, 1);
    }
    // Automatic calculation overwrites the minimum, maximum and delta. NaN and infinite values are
    // left out first, so that points without a value have no part in the range.
    if (fAutoCalc != 0) {
        std::vector<double> numbers;
        numbers.reserve(fValues.size());
        for (const double v : fValues) {
            if (std::isfinite(v)) numbers.push_back(v);
        }
        if (!ComputeValueRange(numbers, fMinimum, fMaximum) && GetConditions().CheckConsistency() &&
            topology != nullptr && topology->VertexCount() > 0) {
            InfoAlert("No data point found to match the criteria \"" + GetConditions().Describe() + "\".");
        }
        // When all values are equal the delta becomes 1, which leaves a single level at that
        // value.
        fDelta = DeltaOfRange(fMinimum, fMaximum);
    }
    // Comes after the automatic limits are found, so that the range is set from the new ones.
    if (setRange != 0) SetValueRange(fMinimum, fMaximum);
    if (topology != nullptr) {
        fLevels.clear();
        fLabels.clear();
        fComputeNote.clear();
        // Written as a negation so that NaN limits still reach Contour, which explains them in the
        // note. A reversed range is skipped, leaving no levels and an empty note.
        if (!(fMinimum > fMaximum)) Contour(topology, progress);
        // The source points count as well as the lines, so the extent still covers the data when
        // nothing was traced.
        ARealRect extent;
        for (const Level& level : fLevels) {
            for (const Polyline& line : level) {
                for (const ARealPoint& p : line) extent.IncludePoint(p);
            }
        }
        for (std::int32_t i = 0; i < GetSourceX().Count(); ++i)
            extent.IncludePoint(ARealPoint(GetSourceX()[i], GetSourceY()[i]));
        SetExtent(extent);
    }
    UpdateLayout(host, 1);
}

// The value parameter can bear the source layer's own name and then has to follow the rename. Both
// sides are compared through UpperAZ, but the new name is stored as given.
void AContoursOverlay::RenameSourceLayer(const std::string& oldName, const std::string& newName) {
    AOverlay::RenameSourceLayer(oldName, newName);
    if (UpperAZ(fValueParameter) == UpperAZ(oldName)) fValueParameter = newName;
}

std::int32_t AContoursOverlay::LegendEntryCount(std::int32_t fitting) {
    const double delta = UsableDelta();
    const double span = std::floor((fMaximum - fMinimum) / delta + kUpperSlack) + 1.0;
    // A range without levels shows one entry; more than can be traced count
    // as the traced ones.
    const std::int32_t levels = span >= 1.0 ? static_cast<std::int32_t>(std::min<double>(span, kMostLevels)) : 1;
    // Take 0 to 100 by 10, which is 11 levels. If 11 entries fit, nothing is thinned and the top
    // is 110, one delta past the last level. If 5 fit, the legend is thinned, the top is 100, the
    // stride is 11 / 5 rounded up to 3, and 11 / 3 + 1 gives 4 entries.
    fLegendThinned = levels > fitting ? 1 : 0;
    fLegendTop = (levels - fLegendThinned) * delta + fMinimum;
    if (levels <= fitting) return levels;
    // Keeps the division below defined when no entry fits.
    const std::int32_t m = fitting == 0 ? 1 : fitting;
    return levels / ((levels + m - 1) / m) + 1;
}

// Spreads the entries evenly from the minimum to the legend top. With 4 thinned entries up to 100
// there are 3 steps: 0, 33.333, 66.667 and 100. Unthinned, 11 entries up to 110 take 11 steps of
// 10, so each shows its own level.
std::string AContoursOverlay::LegendValueText(std::int32_t i) {
    const std::int32_t entries = GetLegendEntryCount();
    const std::int32_t steps = entries - fLegendThinned;
    double v = fMinimum + (steps > 0 ? i * (fLegendTop - fMinimum) / steps : 0.0);
    // Rounds to seven decimals, which removes the residue of the arithmetic; a magnitude below
    // 0.00000005 becomes 0.
    v = std::floor(0.5 + v * 1e7) * 1e-7;
    const double delta = UsableDelta();
    // Both bounds are exclusive: a delta of exactly 0.1 takes the general form.
    if (0.1 < delta && delta < 100000.0) return numtext::PrintFixed(v, 10, 3);
    return numtext::PrintGeneral(v, 10, -1);
}

void AContoursOverlay::WriteChartBody(std::ostream& out) {
    AOverlay::WriteChartBody(out);
    out << "Value: \"" << EscapeText(fValueParameter) << "\"\r\n";
    out << "Contouring Algorithm: " << fAlgorithm << "\r\n";
    out << "Show Color: " << (fShowColor != 0 ? 1 : 0) << "\r\n";
    out << "Thickness: " << fThickness << "\r\n";
    // Manual levels say so, so that they survive the text.
    out << "Calculate Values: " << (fAutoCalc != 0 ? 1 : 0) << "\r\n";
    // Automatic limits are left out of the text, since Compute derives them from the values again.
    if (fAutoCalc == 0) {
        out << "Minimum Value: " << fMinimum << "\r\n";
        out << "Maximum Value: " << fMaximum << "\r\n";
        out << "Delta: " << fDelta << "\r\n";
    }
    out << "Show Values: " << (fShowValues != 0 ? 1 : 0) << "\r\n";
}

APictChartParser* AContoursOverlay::NewChartParser() { return new APictContoursChartParser; }

// A line of three points at level 20 gives "3", a tab and "20", then three rows of x and y and an
// empty row. Levels without lines leave nothing in the text.
std::string AContoursOverlay::LevelsText() const {
    std::string text;
    for (std::size_t i = 0; i < fLevels.size(); ++i) {
        const std::string value = numtext::PrintGeneral(LevelValue(i), 0, 15);
        for (const Polyline& line : fLevels[i]) {
            text += std::to_string(line.Count()) + "\t" + value + "\r\n";
            for (const ARealPoint& p : line)
                text += numtext::PrintGeneral(p.x, 0, 15) + "\t" + numtext::PrintGeneral(p.y, 0, 15) + "\r\n";
            text += "\r\n";
        }
    }
    return text;
}

// The order is the one Read follows for versions above 80, so a change here needs a matching
// change there under a new version. The smooth setting, screen lines and labels are not saved.
void AContoursOverlay::Write(AStream& stream) {
    AOverlay::Write(stream);
    stream.WriteString(fValueParameter);
    stream.WriteDouble(fMinimum).WriteDouble(fMaximum).WriteDouble(fDelta);
    stream.WriteBool(fAutoCalc != 0);
    stream.WriteBool(fShowColor != 0);
    stream.WriteInt(fThickness);
    stream.WriteBool(fShowValues != 0);
    stream.WriteString(fAlgorithm);
    stream.WriteInt(static_cast<std::int32_t>(fValues.size()));
    // Written as plain doubles because the values may hold NaN for points without one; the line
    // points below go through the finite form.
    for (const double v : fValues) stream.WriteDouble(v);
    stream.WriteInt(static_cast<std::int32_t>(fLevels.size()));
    for (const Level& level : fLevels) {
        stream.WriteInt(static_cast<std::int32_t>(level.size()));
        for (const Polyline& line : level) {
            stream.WriteInt(line.Count());
            for (const ARealPoint& p : line) WriteFiniteRealPoint(stream, p);
        }
    }
}

// Which fields are present depends on the version. A record of version 79, for example, has the
// algorithm and the dropped flag but no automatic-calculation flag, while version 80 has all
// three.
void AContoursOverlay::Read(AStream& stream) {
    AOverlay::Read(stream);
    const int version = stream.GetVersion().DataVersion();
    auto flag = [&stream](std::int32_t& field) {
        bool value = false;
        stream.ReadBool(value);
        field = value ? 1 : 0;
    };
    stream.ReadString(fValueParameter);
    // Held back in a local until the limits are in place, since SetDelta may need them for its
    // fallback.
    double delta = 0.0;
    stream.ReadDouble(fMinimum).ReadDouble(fMaximum).ReadDouble(delta);
    // Older records have no such flag and are taken as manual, so their stored limits are not
    // replaced at the next Compute.
    fAutoCalc = 0;
    if (version >= kFirstVersionWithAutoCalc) flag(fAutoCalc);
    flag(fShowColor);
    // A map stored without colours gets no legend either. This follows the base class's Read, so
    // it has the last word on that setting.
    if (fShowColor == 0) SetShowLegend(0);
    std::int32_t thickness = 2;
    stream.ReadInt(thickness);
    SetThickness(thickness);
    fSmooth = 0;
    fShowValues = 0;
    if (version >= kFirstVersionWithValueFlags) {
        if (version <= kLastVersionWithSmoothFlag) {
            bool dropped = false;
            // Read only to move the stream past the flag; its value is not used.
            stream.ReadBool(dropped);
        }
        flag(fShowValues);
    }
    // Records from before the algorithm was stored are linear, which differs from the default of a
    // new overlay.
    fAlgorithm = kLinear;
    if (version >= kFirstVersionWithAlgorithm) stream.ReadString(fAlgorithm);
    // A stored delta that would never end the levels is refused as the
    // dialog refuses it.
    SetDelta(delta);
    std::int32_t n = 0;
    stream.ReadCount(n);
    fValues.assign(static_cast<std::size_t>(n), 0.0);
    for (double& v : fValues) stream.ReadDouble(v);
    fLevels.clear();
    // Screen lines and labels belong to the levels just replaced and are not in the record, so the
    // old ones must go.
    fPictureLevels.clear();
    fLabels.clear();
    std::int32_t levels = 0;
    stream.ReadCount(levels);
    fLevels.reserve(static_cast<std::size_t>(levels));
    for (std::int32_t i = 0; i < levels; ++i) {
        std::int32_t lines = 0;
        stream.ReadCount(lines);
        Level level;
        level.reserve(static_cast<std::size_t>(lines));
        for (std::int32_t j = 0; j < lines; ++j) {
            std::int32_t points = 0;
            stream.ReadCount(points);
            Polyline line(points);
            for (std::int32_t k = 0; k < points; ++k) {
                // The points are drawn: they must be numbers.
                ARealPoint p;
                stream.ReadFiniteDouble(p.x).ReadFiniteDouble(p.y);
                line.InsertAt(p);
            }
            level.push_back(std::move(line));
        }
        fLevels.push_back(std::move(level));
    }
}

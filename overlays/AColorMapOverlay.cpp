#include "overlays/AColorMapOverlay.h"

#include "overlays/AAcceptedRange.h"

#include "document/layers/ALayer.h"
#include "framework/ADialogBox.h"
#include "framework/AProgressDialog.h"
#include "framework/DialogFrame.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/AStream.h"
#include "framework/base/RunInParts.h"
#include "framework/base/XProgress.h"
#include "geometry/XTopologyHandler.h"
#include "overlays/AOverlayKindRegistry.h"
#include "overlays/APictColorMapChartParser.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <climits>
#include <ostream>
#include <span>
#include <type_traits>

namespace {

constexpr const char* kDialogName = "dColorMapInfoDBox";
constexpr const char* kValueCombo = "Value";
constexpr double kThird = 0.3333333333333333;
// Fewer triangles than this are classed on the calling thread alone, and
// fewer points than this converted to the screen there.
constexpr std::size_t kLeastTrianglesAPart = 65536;
constexpr std::size_t kLeastPointsAPart = 32768;
// Every parameter kind.
constexpr std::int32_t kAnyParameter = 0x7FFF;

AOverlay* MakeColorMap() { return new AColorMapOverlay; }
XSaveable* MakeColorMapForStream() { return new AColorMapOverlay; }

AOverlayKindRecord gRecord{AColorMapOverlay::kKindName, AColorMapOverlay::kChartName, &MakeColorMap, nullptr};
const int registeredKind = RegisterOverlayKind(&gRecord);
const int registeredStream = RegisterStreamFactory(&MakeColorMapForStream, AStreamTag("CMOv"));

bool Aborted(AObject* progress) {
    const auto* p = dynamic_cast<const XProgress*>(progress);
    return p != nullptr && p->AbortRequested();
}

}  // namespace

// The range and the arrays are held in locals, so that the stores of the
// class bytes, which may alias anything, do not make the loop read them
// again.
std::size_t AColorMapOverlay::ClassifyTriangles(const LargeVector<ATopologyCorners>& corners,
                                                std::span<const double> values,
                                                const std::vector<std::uint64_t>& accepted, bool everyNodeAccepted,
                                                double minimum, double step, std::uint8_t* classes,
                                                std::uint64_t* runClasses, std::size_t firstRun,
                                                std::size_t lastRun) {
    const std::size_t triangles = corners.size();
    assert(firstRun <= lastRun && firstRun * kClassRun <= triangles);
    const ATopologyCorners* corner = corners.data();
    const double* value = values.data();
    const std::uint64_t* bits = accepted.data();
    // A corner index is in the values when it is below their count taken
    // unsigned (a negative one is then far above it).
    const auto n = static_cast<std::uint64_t>(values.size());
    const auto isAccepted = [bits](std::uint64_t i) { return ((bits[i >> 6] >> (i & 63)) & 1) != 0; };
    // The same loop with and without the nodes' bits to test.  The count
    // kept is found from those left out, which are rare: the loop then
    // keeps nothing more in memory.
    const auto classify = [&](auto testBits) {
        std::size_t left = 0;
        for (std::size_t run = firstRun; run < lastRun; ++run) {
            std::uint64_t present = 0;
            const std::size_t end = std::min(triangles, (run + 1) * kClassRun);
            for (std::size_t t = run * kClassRun; t < end; ++t) {
                const auto a = static_cast<std::uint64_t>(std::int64_t{corner[t].nodes[0]});
                const auto b = static_cast<std::uint64_t>(std::int64_t{corner[t].nodes[1]});
                const auto c = static_cast<std::uint64_t>(std::int64_t{corner[t].nodes[2]});
                if (((a < n) & (b < n) & (c < n)) != 0 &&
                    (!testBits || (isAccepted(a) && isAccepted(b) && isAccepted(c)))) {
                    // The class of the mean, as the class of a real value is.
                    const double mean = (value[a] + value[b] + value[c]) * kThird;
                    const std::int32_t index = AOverlay::ColorIndexIn(mean, minimum, step);
                    assert(index >= 0 && index < AOverlay::kColorCount && index != kLeftOut);
                    classes[t] = static_cast<std::uint8_t>(index);
                    present |= std::uint64_t{1} << index;
                } else {
                    classes[t] = kLeftOut;
                    ++left;
                }
            }
            runClasses[run] = present;
        }
        return std::min(triangles, lastRun * kClassRun) - firstRun * kClassRun - left;
    };
    return everyNodeAccepted ? classify(std::false_type{}) : classify(std::true_type{});
}

void AColorMapOverlay::ClassRuns(const std::uint8_t* classes, std::size_t triangles, std::uint64_t* runClasses,
                                 std::size_t firstRun, std::size_t lastRun) {
    for (std::size_t run = firstRun; run < lastRun; ++run) {
        std::uint64_t present = 0;
        const std::size_t end = std::min(triangles, (run + 1) * kClassRun);
        for (std::size_t t = run * kClassRun; t < end; ++t) {
            if (classes[t] != kLeftOut) present |= std::uint64_t{1} << classes[t];
        }
        runClasses[run] = present;
    }
}

AColorMapOverlay::AColorMapOverlay() {
    (void)registeredKind;
    (void)registeredStream;
}

void AColorMapOverlay::GetDataRange(double& minimum, double& maximum) const {
    minimum = fDataMinimum;
    maximum = fDataMaximum;
}

void AColorMapOverlay::ClearCells() {
    fCorners.reset();
    fClasses.clear();
    fKept.clear();
    fCellCount = 0;
    fPointScreenPoints.clear();
    fPlacedFor.reset();
    fRunClasses.clear();
}

bool AColorMapOverlay::HasData() { return GetSourceX().Count() > 0 && !fValueName.empty(); }

void AColorMapOverlay::Compute(ALayer* layer, std::int32_t recomputeRange, AObject* progress) {
    ALayer* source = FindSourceLayer();
    XTopologyHandler* topology = source != nullptr ? SourceTopology(source) : nullptr;
    if (source != nullptr && topology != nullptr) {
        // Everything that may be broken off is computed aside first: work
        // broken off leaves the chart as it was.  Points the lists hold
        // already, as the source would give them, are not taken again.
        ARealBlock xs;
        ARealBlock ys;
        const std::uint64_t stamp = SourcePointsStamp(source);
        const bool pointsHeld = stamp != 0 && stamp == GetSourceStamp();
        if (!pointsHeld) BuildSourceTopology(source, xs, ys, progress);
        if (Aborted(progress)) return UpdateLayout(layer != nullptr ? layer : GetLayer(), 1);
        const ARealBlock& pointsX = pointsHeld ? GetSourceX() : xs;
        const ARealBlock& pointsY = pointsHeld ? GetSourceY() : ys;
        std::string name = fValueName;
        if (source->FindParameter(kAnyParameter, name) == nullptr) {
            name.clear();
            if (source->CountParameters(kAnyParameter) > 0) source->GetParameterName(name, kAnyParameter, 0);
        }
        if (name.empty()) {
            topology->Clear();
            ClearCells();
        } else {
            // The values are made in the room of the topology's last ones
            // and handed to it afterwards: over the same mesh no new memory,
            // and never a copy.
            AValueArray values = topology->TakeValueArray();
            SourceValueArrayAt(source, name, std::span<const double>(pointsX.begin(), pointsX.end()),
                               std::span<const double>(pointsY.begin(), pointsY.end()), values);
            if (Aborted(progress)) return UpdateLayout(layer != nullptr ? layer : GetLayer(), 1);
            values.resize(static_cast<std::size_t>(pointsX.Count()), 0.0);
            const AOverlayValidRangInfo& conditions = GetConditions();
            std::shared_ptr<const LargeVector<ATopologyCorners>> corners = topology->SharedCorners();
            const std::size_t triangles = corners->size();
            // Each node is tested once, however many triangles share it; a
            // bit a node keeps the answers of a million nodes in 64 KB.  The
            // same pass finds the range of the accepted values, as
            // ComputeValueRange does; large meshes make it in parts of
            // whole words, whose ranges follow each other in order.
            std::vector<std::uint64_t> accepted((values.size() + 63) / 64, 0);
            AAcceptedRange range;
            if (conditions.AcceptsEverything()) {
                // Every bit set and the range in one quick pass: sooner
                // done than threads are woken.
                range = AAcceptedRange::MarkAccepted(values, conditions, accepted.data(), 0, accepted.size());
            } else {
                std::vector<AAcceptedRange> ranges(PartsFor(accepted.size(), kLeastPointsAPart / 64));
                RunInParts(accepted.size(), kLeastPointsAPart / 64,
                           [&](std::size_t part, std::size_t begin, std::size_t end) {
                               ranges[part] =
                                   AAcceptedRange::MarkAccepted(values, conditions, accepted.data(), begin, end);
                           });
                for (const AAcceptedRange& next : ranges) range.Follow(next);
            }
            if (recomputeRange != 0) {
                fDataMinimum = range.Lowest();
                fDataMaximum = range.Highest();
                SetValueRange(fDataMinimum, fDataMaximum);
            }
            fClasses.resize(triangles);
            // Each triangle's class is its own: large meshes are classed
            // in parts of whole runs on several threads, each part marking
            // the classes of its runs while they are at hand.
            std::atomic<std::size_t> classed{0};
            const double minimum = GetMinimumValue();
            const double step = GetColorStep();
            const bool everyNodeAccepted = conditions.AcceptsEverything();
            std::uint8_t* classes = fClasses.data();
            fRunClasses.resize((triangles + kClassRun - 1) / kClassRun);
            std::uint64_t* runClasses = fRunClasses.data();
            RunInParts(fRunClasses.size(), kLeastTrianglesAPart / kClassRun,
                       [&](std::size_t, std::size_t firstRun, std::size_t lastRun) {
                           classed.fetch_add(ClassifyTriangles(*corners, values, accepted, everyNodeAccepted,
                                                               minimum, step, classes, runClasses, firstRun,
                                                               lastRun),
                                             std::memory_order_relaxed);
                       });
            const std::size_t kept = classed.load(std::memory_order_relaxed);
            fKept.clear();
            if (kept < triangles) {
                fKept.reserve(kept);
                for (std::size_t t = 0; t < triangles; ++t) {
                    if (fClasses[t] != kLeftOut) fKept.push_back(static_cast<std::int32_t>(t));
                }
            }
            fCorners = std::move(corners);
            fCellCount = static_cast<std::int32_t>(kept);
            topology->SetValues(std::move(values));
        }
        fValueName = name;
        if (!pointsHeld) {
            SourceX() = std::move(xs);
            SourceY() = std::move(ys);
            ARealRect extent;
            const double* x = GetSourceX().Data();
            const double* y = GetSourceY().Data();
            const std::int32_t count = GetSourceX().Count();
            for (std::int32_t i = 0; i < count; ++i) extent.IncludePoint(ARealPoint(x[i], y[i]));
            fSourceExtent = extent;
            SetSourceStamp(SourcePointsStamp(source));
        }
        SetExtent(fSourceExtent);
    }
    UpdateLayout(layer != nullptr ? layer : GetLayer(), 1);
}

void AColorMapOverlay::UpdateLayout(ALayer* layer, std::int32_t boundsChanged) {
    AOverlay::UpdateLayout(layer, boundsChanged);
    ALayer* host = GetLayer();
    if (host == nullptr || fCellCount == 0) {
        // Nothing to lay out: no points kept either.
        fScreenBox = ALocalRect{};
        fPointScreenPoints.clear();
        fPlacedFor.reset();
        fRunClasses.clear();
        return;
    }
    // The places stand while the points and both mappings do: a Compute
    // over an unchanged mesh, or a change of range, does not find them
    // again.
    const std::optional<ScreenPlacesKey> key = PlacesKey(*host);
    if (!key || !fPlacedFor || !key->SameAs(*fPlacedFor)) {
        PlacePoints(*host);
        fPlacedFor = key;
    }
    assert(fPointScreenPoints.size() == static_cast<std::size_t>(GetSourceX().Count()));
    // The classes of the runs stand while the triangles' classes do: a
    // Compute marks them as it classes, and only a chart read from a
    // stream (or laid out without a host before) marks them here.
    if (!fRunClasses.empty()) return;
    const std::size_t triangles = fClasses.size();
    fRunClasses.resize((triangles + kClassRun - 1) / kClassRun);
    RunInParts(fRunClasses.size(), kLeastTrianglesAPart / kClassRun,
               [&](std::size_t, std::size_t firstRun, std::size_t lastRun) {
                   ClassRuns(fClasses.data(), triangles, fRunClasses.data(), firstRun, lastRun);
               });
}

std::optional<AColorMapOverlay::ScreenPlacesKey> AColorMapOverlay::PlacesKey(ALayer& host) {
    ScreenPlacesKey key;
    key.host = &host;
    key.points = GetSourceStamp();
    key.count = static_cast<std::size_t>(GetSourceX().Count());
    if (key.points == 0 || !host.GetScreenMapping(key.screen)) return std::nullopt;
    const ARealPoint scale = GetScale();
    const ARealPoint offset = GetOffset();
    key.picture = AScreenMapping{scale.x, scale.y, offset.x, offset.y};
    return key;
}

void AColorMapOverlay::PlacePoints(ALayer& host) {
    fScreenBox = ALocalRect{};
    const ARealBlock& xs = GetSourceX();
    const ARealBlock& ys = GetSourceY();
    // Each source point is converted once, however many cells share it;
    // the drawing finds a cell's corners through their indexes.
    // Every place is written below: a layout over as many points as
    // before reuses the room as it is.
    const auto count = static_cast<std::size_t>(xs.Count());
    fPointScreenPoints.resize(count);
    // Each point's conversion is its own: large sources are converted
    // in parts on several threads, each finding the box of its part.
    // A box of screen points; the empty box grows to whatever it takes.
    struct Box {
        std::int32_t left = INT32_MAX;
        std::int32_t top = INT32_MAX;
        std::int32_t right = INT32_MIN;
        std::int32_t bottom = INT32_MIN;
        void Include(const Box& other) {
            left = std::min(left, other.left);
            top = std::min(top, other.top);
            right = std::max(right, other.right);
            bottom = std::max(bottom, other.bottom);
        }
    };
    std::vector<Box> boxes(PartsFor(count, kLeastPointsAPart));
    ALocalPoint* screen = fPointScreenPoints.data();
    RunInParts(count, kLeastPointsAPart, [&](std::size_t part, std::size_t begin, std::size_t end) {
        DataPointsToScreen(&host, xs.Data() + begin, ys.Data() + begin, end - begin, screen + begin);
        for (std::size_t i = begin; i < end; ++i) {
            const ALocalPoint p = screen[i];
            boxes[part].Include({p.x, p.y, p.x, p.y});
        }
    });
    Box all;
    for (const Box& box : boxes) all.Include(box);
    if (all.left <= all.right) {
        fScreenBox = ALocalRect{all.left, all.top, all.right - all.left + 1, all.bottom - all.top + 1};
    }
}

void AColorMapOverlay::WriteChartBody(std::ostream& out) {
    AOverlay::WriteChartBody(out);
    out << "Value: \"" << EscapeText(fValueName) << "\"\r\n";
}

APictChartParser* AColorMapOverlay::NewChartParser() { return new APictColorMapChartParser; }

void AColorMapOverlay::Write(AStream& stream) {
    AOverlay::Write(stream);
    stream.WriteString(fValueName);
    stream.WriteInt(CountCells());
    for (std::int32_t i = 0; i < CountCells(); ++i) {
        stream.WriteInt(CellColor(i)).WriteInt(CellCorner(i, 0)).WriteInt(CellCorner(i, 1)).WriteInt(CellCorner(i, 2));
    }
}

void AColorMapOverlay::Read(AStream& stream) {
    AOverlay::Read(stream);
    stream.ReadString(fValueName);
    ClearCells();
    std::int32_t n = 0;
    stream.ReadCount(n);
    const std::int32_t points = GetSourceX().Count();
    auto corners = std::make_shared<LargeVector<ATopologyCorners>>();
    corners->reserve(static_cast<std::size_t>(n));
    fClasses.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t color = 0;
        std::int32_t a = 0;
        std::int32_t b = 0;
        std::int32_t c = 0;
        stream.ReadInt(color).ReadInt(a).ReadInt(b).ReadInt(c);
        // The corners index the stored points, which are drawn from without
        // the source layer; a class outside the table has no colour.
        for (const std::int32_t corner : {a, b, c}) {
            if (corner < 0 || corner >= points) AStream::FailBadFormat();
        }
        if (color < 0 || color >= kColorCount) AStream::FailBadFormat();
        corners->push_back(ATopologyCorners{{a, b, c}});
        fClasses.push_back(static_cast<std::uint8_t>(color));
    }
    fCorners = std::move(corners);
    fCellCount = n;
}

void AColorMapOverlay::SetUpValueFields(ADialogBox& dialog, std::int32_t) {
    FillParameterCBox(dialog, kValueCombo);
    if (!fValueName.empty()) dialog.SelectComboLabel(kValueCombo, fValueName);
}

bool AColorMapOverlay::InfoDialog(ALayer* layer) {
    bool ok = false;
    WithOpenDialog(*new ADialogBox(nullptr, 0, kDialogModule, kDialogName), [&](ADialogBox& open) {
        ADialogBox* dialog = &open;
        ChartDialogSetUp(*dialog);
        ok = dialog->RunModal() == 1;
        if (ok) {
            // The cells stay those of the value and conditions they were
            // classed by when the evaluation is broken off.
            const std::string valueBefore = fValueName;
            const AOverlayValidRangInfo& conditions = GetConditions();
            const std::int32_t typesBefore[2] = {conditions.GetType1(), conditions.GetType2()};
            const double valuesBefore[2] = {conditions.GetValue1(), conditions.GetValue2()};
            ChartDialogApply(*dialog);
            fValueName = dialog->GetComboLabel(kValueCombo);
            // The evaluation may be long: it runs under a progress dialog whose
            // break leaves the chart as it was.
            struct ProgressCloser {
                AProgressDialog* progress;
                ~ProgressCloser() { progress->Close(0); }
            } progress{new AProgressDialog(kKindName, 1, 0)};
            Compute(layer != nullptr ? layer : GetLayer(), 1, progress.progress);
            if (progress.progress->AbortRequested()) {
                fValueName = valueBefore;
                SetExcludeType1(typesBefore[0]);
                SetExcludeType2(typesBefore[1]);
                SetExcludeValue1(valuesBefore[0]);
                SetExcludeValue2(valuesBefore[1]);
            }
        }
    });
    return ok;
}

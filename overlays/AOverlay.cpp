/*
 * Holds what the chart overlays share: points fetched from a source layer, the mapping of data to
 * the drawing, a colour scale, a legend and the stored record. FindSourceLayer picks the layer and
 * Compute fills the points from it. UpdateMapping turns the extent and the bound rectangle into
 * scales and offsets; DataToPicture applies these, and the host layer converts the result to
 * pixels. SetValueRange builds the colour table that the colour and legend lookups read, so it has
 * to run before they can answer with a colour. Write and Read must agree on the order of the
 * fields, and Read ends by rebuilding the colours.
 */
#include "overlays/AOverlay.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XOverlaySource.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/XLayerDocument.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AStream.h"
#include "framework/base/GeneralValue.h"
#include "framework/base/NumberText.h"
#include "framework/base/AResourceParser.h"
#include "overlays/APictChartParser.h"
#include "overlays/AOverlayKindRegistry.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>

namespace {

// Versions of the overlay record that first held a field.
constexpr int kFirstVersionWithPlacement = 40;
constexpr int kFirstVersionWithTitles = 56;
constexpr int kFirstVersionWithLimits = 67;
constexpr int kFirstVersionWithCondition1 = 79;
constexpr int kFirstVersionWithCondition2 = 81;
constexpr int kFirstVersionWithBoundingBox = 82;

// The chart's margins, as shares of the bound rectangle.
constexpr double kLegendShare = 0.8;
// A share of the width already cut to 0.8: a width of 100 becomes 80, and 0.25 of 80 is the 20
// left for the legend.
constexpr double kLegendOffset = 0.25;
constexpr double kTitleShare = 0.1;
constexpr double kAxesWidthShare = 0.8;
constexpr double kAxesHeightShare = 0.85;
constexpr double kAxesLeftRight = 0.15;  // x right
constexpr double kAxesLeftLeft = 0.05;   // x left
constexpr double kAxesBottomUp = 0.1;    // y up
constexpr double kAxesBottomDown = 0.05; // y down
// The same margins added to a rectangle: the inverse shares.
constexpr double kLegendGrowth = 1.25;
// One ninth, the inverse of taking off a tenth: a height of 90 grows by 10 to 100, and 100 less a
// tenth is 90 again.
constexpr double kTitleGrowth = 0.1111111111111111;
constexpr double kAxesWidthGrowth = 1.25;
// This is 1 / 0.85.
constexpr double kAxesHeightGrowth = 1.1764705882352942;

// The colour table: hue (50 - i) * 43690 / 51 + 1, full saturation and value.
constexpr std::int32_t kHueSpan = 43690;
constexpr std::uint16_t kFullLevel = 65535;

// Legend values at these range widths and beyond are written by "%10g".
constexpr double kWideRange = 100000.0;
constexpr double kNarrowRange = 0.1;
constexpr int kLegendWidth = 10;
constexpr int kLegendPrecision = 3;

// A width or height of 0 counts as 1.
double NonZero(double extent) { return extent == 0.0 ? 1.0 : extent; }

}  // namespace

// Changes a to z alone and leaves other bytes as they are, whatever the locale.
std::string AOverlay::UpperAZ(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

AOverlay::AOverlay() = default;

AOverlay::~AOverlay() = default;

// The hue falls as i rises. With 51 colours, entry 0 gets 50 * 43690 / 51 + 1 = 42834 and entry 50
// gets 1. The product goes beyond 16 bits, so the narrowing must come after the division.
std::uint16_t AOverlay::ColorHue(std::int32_t i) {
    return static_cast<std::uint16_t>((kColorCount - 1 - i) * kHueSpan / kColorCount + 1);
}

// Also puts the head title back to its default and shows it, so a title of one's own must be set
// after this call.
void AOverlay::SetLayer(ALayer* layer) {
    fHostLayer = layer;
    fHeadTitle = kDefaultHeadTitle;
    fShowHeadTitle = 1;
}

std::string AOverlay::GetKindName() const { return std::string(); }

// Looks the kind up by name; the base class has an empty name, so a kind has to override
// GetKindName to be found by its own.
const AOverlayKindRecord* AOverlay::GetKindRecord() const { return FindOverlayKind(GetKindName()); }

bool AOverlay::InfoDialog(ALayer*) { return false; }

void AOverlay::EmptyHook(std::intptr_t) {}

std::int32_t AOverlay::HitHandle(ALayer*, ALocalPoint) { return 0; }

bool AOverlay::HasOwnDrag() { return false; }

ACursorId AOverlay::GetCursor(ALayer*, ASelectionPart, int) { return {"LoomwrightMod", "crDefaultCursor"}; }

// A layer without the source role leaves both arrays empty, so that points of an earlier source do
// not stay behind.
void AOverlay::BuildSourceTopology(ALayer* source, ARealBlock& xs, ARealBlock& ys, AObject* progress) {
    if (XOverlaySource* role = OverlaySourceOf(source)) {
        role->BuildTopology(xs, ys, progress);
        return;
    }
    xs.Clear();
    ys.Clear();
}

XTopologyHandler* AOverlay::SourceTopology(ALayer* source) {
    XOverlaySource* role = OverlaySourceOf(source);
    return role != nullptr ? role->GetTopologyHandler() : nullptr;
}

// A stamp of 0 is also the answer for a layer that has no source role.
std::uint64_t AOverlay::SourcePointsStamp(ALayer* source) {
    XOverlaySource* role = OverlaySourceOf(source);
    return role != nullptr ? role->SamplePointsStamp() : 0;
}

// Without a source role the values are left untouched, so the caller must not take them for fresh
// ones.
void AOverlay::SourceValuesAt(ALayer* source, const std::string& name, std::span<const double> xs,
                              std::span<const double> ys, std::vector<double>& values) {
    if (XOverlaySource* role = OverlaySourceOf(source)) role->GetParameterValuesAt(name, xs, ys, values);
}

void AOverlay::SourceValueArrayAt(ALayer* source, const std::string& name, std::span<const double> xs,
                                  std::span<const double> ys, AValueArray& values) {
    if (XOverlaySource* role = OverlaySourceOf(source)) role->GetParameterValueArrayAt(name, xs, ys, values);
}

// The null test must stay first, as the later tests call the layer.
bool AOverlay::QualifiesAsSource(ALayer* layer) {
    return layer != nullptr && SourceTopology(layer) != nullptr &&
           layer->CountParameters(kSourceParameterKinds) > 0 && layer->IsEmpty() == 0;
}

// Answers the remembered layer without testing it again. Else it searches for the named layer and
// falls back on the first that qualifies, then remembers both its pointer and its name. If "A" is
// wanted but just B and C qualify, in that order, B is taken and the stored name becomes B's.
ALayer* AOverlay::FindSourceLayer() {
    if (fSourceLayer != nullptr) return fSourceLayer;
    ALayerManager* manager = fHostLayer != nullptr ? fHostLayer->GetLayerManager() : nullptr;
    if (manager == nullptr) return nullptr;
    ALayer* taken = nullptr;
    // Layers inside groups are sources too.
    for (ALayer* layer : manager->LayersInOrder()) {
        if (!QualifiesAsSource(layer)) continue;
        // An empty name accepts the first layer that qualifies.
        if (fSourceLayerName.empty() || layer->GetName() == fSourceLayerName) {
            taken = layer;
            break;
        }
        // Kept as the fallback while the search for the name goes on.
        if (taken == nullptr) taken = layer;
    }
    if (taken != nullptr) {
        fSourceLayer = taken;
        fSourceLayerName = taken->GetName();
    }
    return fSourceLayer;
}

// If no source is found, the points of the last computation stay.
void AOverlay::Compute(ALayer*, std::int32_t, AObject* progress) {
    if (ALayer* source = FindSourceLayer()) BuildSourceTopology(source, SourceX(), SourceY(), progress);
}

// The mapping comes first: over source data it derives the bound rectangle anew, and that new
// rectangle is what the drawing area must include. A null layer keeps the present host.
void AOverlay::UpdateLayout(ALayer* layer, std::int32_t boundsChanged) {
    if (layer != nullptr) fHostLayer = layer;
    UpdateMapping();
    if (boundsChanged != 0 && fHostLayer != nullptr) {
        auto* scale = dynamic_cast<AScaleManager*>(fHostLayer->GetScaleManager());
        XLayerDocument* document = fHostLayer->GetLayerDocument();
        // The drawing is asked to grow just when the rectangle sticks out of it.
        if (scale != nullptr && document != nullptr && !scale->GetDrawingArea().Contains(fBoundRect)) {
            document->IncludeInDrawing(fBoundRect, 0);
        }
    }
    // The ticks are built again after the mapping, so that none remain from the old one.
    fAxisTicks.clear();
    BuildAxisTicks();
}

// Answers false, with both ends 0, when no value is finite and accepted by the conditions.
bool AOverlay::ComputeValueRange(const std::vector<double>& values, double& minimum, double& maximum) {
    minimum = 0.0;
    maximum = 0.0;
    bool any = false;
    for (const double v : values) {
        // A value that is no number or infinite has no place in a range.
        if (!std::isfinite(v) || !fConditions.Accepts(v)) continue;
        // The first accepted value sets both ends, so the starting zeros do not enter the range:
        // -5 and -2 give -5 to -2, not -5 to 0.
        if (!any || v > maximum) maximum = v;
        if (!any || v < minimum) minimum = v;
        any = true;
    }
    return any;
}

void AOverlay::DeleteColors() { fColors.clear(); }

// Sets the range and builds the colour table for it again, which ends the life of pointers that
// the colour lookups gave out before.
void AOverlay::SetValueRange(double minimum, double maximum) {
    fMinimum = minimum;
    fMaximum = maximum;
    // One fiftieth of the range, the distance between neighbours among 51 colours: 0 to 100 gives
    // a step of 2. A range of a single value gives a step of 0.
    fColorStep = (maximum - minimum) * 0.02;
    DeleteColors();
    fColors.reserve(kColorCount);
    for (std::int32_t i = 0; i < kColorCount; ++i) {
        AColor color = AColor::AColorNew();
        color.SetHsv(ColorHue(i), kFullLevel, kFullLevel);
        fColors.push_back(color);
    }
}

// A special value takes index 0, whether it was special from the start or became so in the
// conversion. Without a handler the value is read as a real directly.
std::int32_t AOverlay::ColorIndexOfValue(const GeneralValue& value, ADataHandler* handler) {
    GeneralValue real;
    if (handler != nullptr) {
        handler->ToReal(value, real, nullptr, 0);
    } else {
        real = value;
    }
    if (real.IsSpecial() || value.IsSpecial()) return 0;
    return ColorIndexOfReal(real.RealValue());
}

// Answers null until SetValueRange has filled the table. The pointer leads into the table and
// holds until the colours are next deleted or rebuilt.
const AColor* AOverlay::ColorOfValue(const GeneralValue& value, ADataHandler* handler) {
    if (fColors.empty()) return nullptr;
    return &fColors[static_cast<std::size_t>(ColorIndexOfValue(value, handler))];
}

bool AOverlay::HasData() { return false; }

void AOverlay::DrawIfVisible(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) {
    if (layer == nullptr) return;
    ALocalRect plot;
    layer->RealRectToScreen(GetPlotRect(), plot);
    // The comparisons are strict, so rectangles that just touch do not overlap: a plot from 0 to
    // 10 is not drawn for an update that begins at 10.
    const bool overlaps = plot.x < update.x + update.width && update.x < plot.x + plot.width &&
                          plot.y < update.y + update.height && update.y < plot.y + plot.height;
    if (overlaps) Draw(layer, update, selected, flag);
}


void AOverlay::SetExtent(const ARealRect& extent) {
    fExtent = extent;
    UpdateMapping();
}

// Does not update the mapping, which is left to the caller. While the overlay lies over its source
// data, the next UpdateMapping replaces this rectangle by one made from the extent; a nonzero
// clear ends that mode.
void AOverlay::SetBoundRect(const ARealRect& rect, std::int32_t clear) {
    fBoundRect = rect;
    if (clear != 0) fOverlaySourceData = 0;
}

// Without a scale manager x counts as running to the right, as y counts as running up in YUp.
bool AOverlay::XRight() {
    auto* scale = fHostLayer != nullptr ? dynamic_cast<AScaleManager*>(fHostLayer->GetScaleManager()) : nullptr;
    return scale == nullptr || scale->GetHorizontalDirection() == 2;
}

bool AOverlay::YUp() {
    auto* scale = fHostLayer != nullptr ? dynamic_cast<AScaleManager*>(fHostLayer->GetScaleManager()) : nullptr;
    return scale == nullptr || scale->GetVerticalDirection() == 1;
}

// Takes the margins off in a fixed order, legend, title, axes, each as a share of what the one
// before left. A bound rectangle of 100 by 100 at the origin, with x right and y up, goes to 80 by
// 100, then 80 by 90, then 64 by 76.5 at (12, 9). UpdateMapping undoes these steps in reverse, so
// the two must change together.
ARealRect AOverlay::GetPlotRect() {
    const bool xRight = XRight();
    const bool yUp = YUp();
    ARealRect r = fBoundRect;
    if (fShowLegend != 0 && HasLegend()) {
        r.width *= kLegendShare;
        // With x running left, the legend's room is at the low x end, so the plot moves past it.
        if (!xRight) r.x += kLegendOffset * r.width;
    }
    if (fShowHeadTitle != 0 && !fHeadTitle.empty()) {
        const double e = r.height * kTitleShare;
        r.height -= e;
        if (!yUp) r.y += e;
    }
    if (fDrawAxes != 0 && HasAxes()) {
        // The offset is a share of the width before the cut below, so the order of the two lines
        // matters; the same holds for the height.
        r.x += r.width * (xRight ? kAxesLeftRight : kAxesLeftLeft);
        r.width *= kAxesWidthShare;
        r.y += r.height * (yUp ? kAxesBottomUp : kAxesBottomDown);
        r.height *= kAxesHeightShare;
    }
    // Keeping the ratio shrinks one side and centres the plot in the room left. An extent of 200
    // by 100 has the ratio 2; in a plot of 100 by 100 the height becomes 50 and y moves by 25.
    // Over source data this is skipped, as the plot has to equal the extent there.
    if (fOverlaySourceData == 0 && CanKeepRatio() && fKeepRatio != 0) {
        // An extent with a side of 0 has no usable ratio and counts as square.
        const double ratio = fExtent.width == 0.0 || fExtent.height == 0.0 ? 1.0 : fExtent.width / fExtent.height;
        if (ratio * r.height > r.width) {
            const double height = r.width / ratio;
            r.y += (r.height - height) / 2.0;
            r.height = height;
        } else {
            const double width = ratio * r.height;
            r.x += (r.width - width) / 2.0;
            r.width = width;
        }
    }
    return r;
}

// Works in one of two ways. Over source data the scales are 1, the offsets 0, and the bound
// rectangle follows from the extent. Otherwise the bound rectangle is given, and the scales and
// offsets fit the extent into its plot.
void AOverlay::UpdateMapping() {
    const bool xRight = XRight();
    const bool yUp = YUp();
    if (fOverlaySourceData != 0) {
        fScaleX = 1.0;
        fScaleY = 1.0;
        fOffsetX = 0.0;
        fOffsetY = 0.0;
        // The bound rectangle grows by exactly the margins that GetPlotRect
        // takes off, so that the plot is the extent itself.
        ARealRect r = fExtent;
        if (fDrawAxes != 0 && HasAxes()) {
            // The width grows first, as the offset is a share of the full width: 64 becomes 80,
            // and 0.15 of 80 moves x back by the 12 that GetPlotRect added.
            r.width *= kAxesWidthGrowth;
            r.x -= r.width * (xRight ? kAxesLeftRight : kAxesLeftLeft);
            r.height *= kAxesHeightGrowth;
            r.y -= r.height * (yUp ? kAxesBottomUp : kAxesBottomDown);
        }
        if (fShowHeadTitle != 0 && !fHeadTitle.empty()) {
            const double title = r.height * kTitleGrowth;
            r.height += title;
            if (!yUp) r.y -= title;
        }
        if (fShowLegend != 0 && HasLegend()) {
            // Here x moves before the width grows, because GetPlotRect takes this offset from the
            // width already cut: 0.25 of 80 is 20, and then 80 grows to 100.
            if (!xRight) r.x -= r.width * kLegendOffset;
            r.width *= kLegendGrowth;
        }
        // Margins that overflow an extent near the largest reals are left
        // off, for the same reason as below.
        fBoundRect = r.IsFinite() ? r : fExtent;
        return;
    }
    const ARealRect plot = GetPlotRect();
    const ARealRect extent = GetExtent();
    const double sx = fRevertX != 0 ? -1.0 : 1.0;
    const double sy = fRevertY != 0 ? -1.0 : 1.0;
    // An extent from 10 to 60 in a plot from 100 to 300 gives the scale 200 / 50 = 4 and the
    // offset 100 - 10 * 4 = 60, so 10 lands on 100 and 60 on 300. Reverted, the scale is -4 and
    // the offset 100 + 200 + 40 = 340, so 10 lands on 300 and 60 on 100.
    fScaleX = sx * plot.width / NonZero(extent.width);
    fScaleY = sy * plot.height / NonZero(extent.height);
    fOffsetX = plot.x + (fRevertX != 0 ? plot.width : 0.0) - extent.x * fScaleX;
    fOffsetY = plot.y + (fRevertY != 0 ? plot.height : 0.0) - extent.y * fScaleY;
    // An extent of a few units of the smallest reals, or one near the
    // largest, overflows the mapping: saved as no number it would make the
    // project unreadable, so such an overlay is drawn one to one.
    if (!std::isfinite(fScaleX) || !std::isfinite(fOffsetX)) {
        fScaleX = 1.0;
        fOffsetX = 0.0;
    }
    if (!std::isfinite(fScaleY) || !std::isfinite(fOffsetY)) {
        fScaleY = 1.0;
        fOffsetY = 0.0;
    }
}

ADragSelectInfo* AOverlay::NewDragInformation(ALayer*, ALocalPoint, XSelectionHandler*) { return nullptr; }

// Offsets and rectangle move by the same amount, so the mapping stays right without being computed
// again. The overlay stops following its source data, or the next UpdateMapping would put it back
// on the extent.
void AOverlay::MoveBy(const ARealPoint& delta) {
    fOffsetX += delta.x;
    fOffsetY += delta.y;
    fBoundRect.x += delta.x;
    fBoundRect.y += delta.y;
    fOverlaySourceData = 0;
}

ARealPoint AOverlay::DataToPicture(double x, double y) { return {fScaleX * x + fOffsetX, fScaleY * y + fOffsetY}; }

// The offsets are the picture of the data point (0, 0).
ALocalPoint AOverlay::GetScreenOrigin() {
    ALocalPoint pixel;
    if (fHostLayer != nullptr) fHostLayer->RealToScreen(ARealPoint(fOffsetX, fOffsetY), pixel);
    return pixel;
}

// Without a layer the answer is a default point.
ALocalPoint AOverlay::DataToScreen(ALayer* layer, const ARealPoint& data) {
    ALocalPoint pixel;
    if (layer != nullptr) layer->RealToScreen(DataToPicture(data.x, data.y), pixel);
    return pixel;
}

// The caller provides room for n points in screen. The buffer of 512 points is used again for each
// run: 1200 points go as 512, 512 and 176.
void AOverlay::DataPointsToScreen(ALayer* layer, const double* xs, const double* ys, std::size_t n,
                                  ALocalPoint* screen) {
    // A run of points at a time through the layer's conversion of many.
    constexpr std::size_t kRun = 512;
    ARealPoint pictures[kRun];
    for (std::size_t first = 0; first < n; first += kRun) {
        const std::size_t count = std::min(kRun, n - first);
        for (std::size_t i = 0; i < count; ++i) {
            pictures[i] = DataToPicture(xs[first + i], ys[first + i]);
            // Each output starts as a default point, which is what stays when there is no layer.
            screen[first + i] = ALocalPoint{};
        }
        if (layer != nullptr) layer->RealPointsToScreen({pictures, count}, {screen + first, count});
    }
}

std::int32_t AOverlay::LegendEntryCount(std::int32_t) { return kDefaultLegendEntries; }

// Spreads the entries evenly from the minimum to the maximum. For 0 to 100 with 11 entries the
// step is 2, so entry 3 shows 2 * 3 * 50 / 10 = 30. A single entry shows the minimum, and the test
// for it also avoids a division by 0.
std::string AOverlay::LegendValueText(std::int32_t i) {
    const std::int32_t n = fLegendEntryCount;
    const double v = fMinimum + (n <= 1 ? 0.0 : fColorStep * i * (kColorCount - 1) / (n - 1));
    const double width = std::fabs(fMaximum - fMinimum);
    // Three decimals would hide the differences in a narrow range and make a wide one long. Both
    // limits belong to the general form.
    if (width >= kWideRange || width <= kNarrowRange) return numtext::PrintGeneral(v, kLegendWidth, -1);
    return numtext::PrintFixed(v, kLegendWidth, kLegendPrecision);
}

// Picks the table entry by the same even spread as the legend's text, in whole numbers: with 11
// entries, entry 3 takes colour 15. A single entry takes the middle colour, and an index outside
// the table is held to its ends.
const AColor* AOverlay::LegendColor(std::int32_t i) const {
    if (fColors.empty()) return nullptr;
    const std::int32_t n = fLegendEntryCount;
    std::int32_t entry = n > 1 ? i * (kColorCount - 1) / (n - 1) : kColorCount / 2;
    if (entry < 0) entry = 0;
    if (entry >= kColorCount) entry = kColorCount - 1;
    return &fColors[static_cast<std::size_t>(entry)];
}

// Unlike LegendColor, an index outside the table is answered with null.
const AColor* AOverlay::ColorOfClass(std::int32_t i) const {
    if (i < 0 || i >= static_cast<std::int32_t>(fColors.size())) return nullptr;
    return &fColors[static_cast<std::size_t>(i)];
}

// The names are compared without regard to the case of a to z. The remembered pointer stays, since
// the layer itself is still the same.
void AOverlay::RenameSourceLayer(const std::string& oldName, const std::string& newName) {
    if (UpperAZ(fSourceLayerName) == UpperAZ(oldName)) fSourceLayerName = newName;
}

// The remembered layer must go, or FindSourceLayer would keep answering the old one and ignore the
// new name.
void AOverlay::SetSourceLayerName(const std::string& name) {
    fSourceLayerName = name;
    fSourceLayer = nullptr;
}

void AOverlay::RecomputeFromSource() { Compute(fHostLayer, 1, nullptr); }

// A kind without a record still writes the colon, after an empty name.
void AOverlay::WriteChartName(std::ostream& out) {
    const AOverlayKindRecord* record = GetKindRecord();
    out << (record != nullptr ? record->chartName : std::string()) << ":";
}

namespace {

void WriteQuoted(std::ostream& out, const char* key, const std::string& text) {
    out << key << ": \"" << EscapeText(text) << "\"\r\n";
}

void WriteFlag(std::ostream& out, const char* key, std::int32_t flag) {
    out << key << ": " << (flag != 0 ? 1 : 0) << "\r\n";
}

}  // namespace

// Some flags are written whatever their value, others just when set, so a reader has to take a
// missing key as off. The plain numbers go out in the precision the caller has set on the stream.
void AOverlay::WriteChartBody(std::ostream& out) {
    WriteQuoted(out, "Source Layer", fSourceLayerName);
    out << "Bound Rect: { Origin: { x: " << fBoundRect.x << "\r\ny: " << fBoundRect.y << "}\r\nExtent:{x: "
        << fBoundRect.width << "\r\ny: " << fBoundRect.height << "}}\r\n";
    if (fOverlaySourceData != 0) WriteFlag(out, "Overlay Source Data", 1);
    WriteFlag(out, "Show Legend", fShowLegend);
    WriteFlag(out, "Draw Axes", fDrawAxes);
    WriteFlag(out, "Draw Bounding Box", fDrawBoundingBox);
    // A title is written whenever it has a text, shown or not, so that a
    // hidden title survives the text; the flag says whether it is shown.
    WriteFlag(out, "Show Head Title", fShowHeadTitle);
    if (!fHeadTitle.empty()) WriteQuoted(out, "Head Title", fHeadTitle);
    WriteFlag(out, "Show Axes Titles", fShowAxesTitles);
    if (!fXTitle.empty()) WriteQuoted(out, "X Title", fXTitle);
    if (!fYTitle.empty()) WriteQuoted(out, "Y Title", fYTitle);
    if (fRevertX != 0) WriteFlag(out, "Revert X", 1);
    if (fRevertY != 0) WriteFlag(out, "Revert Y", 1);
    WriteFlag(out, "Keep Ratio", fKeepRatio);
    static constexpr const char* kLimitKeys[kLimitCount] = {"Min X Limit",     "Max X Limit",
                                                             "Min Y Limit",     "Max Y Limit",
                                                             "Min Value Limit", "Max Value Limit"};
    for (int i = 0; i < kLimitCount; ++i) {
        // Bit i stands for key i and limit i: flags of 5 write "Min X Limit" and "Min Y Limit".
        if ((fLimitFlags & (1 << i)) != 0) out << kLimitKeys[i] << ": " << fLimits[i] << "\r\n";
    }
    // A type of 0 means that there is no condition, so its value is left out too.
    if (fConditions.GetType1() != 0) {
        WriteQuoted(out, "Exclude Type1", ExcludeTypeText(fConditions.GetType1()));
        out << "Exclude Value1: " << fConditions.GetValue1() << "\r\n";
    }
    if (fConditions.GetType2() != 0) {
        WriteQuoted(out, "Exclude Type2", ExcludeTypeText(fConditions.GetType2()));
        out << "Exclude Value2: " << fConditions.GetValue2() << "\r\n";
    }
}

APictChartParser* AOverlay::NewChartParser() { return new APictChartParser; }

// The index must be from 0 to kLimitCount - 1. Setting the bit is what makes the limit count as
// given, so a limit of 0 differs from none.
void AOverlay::SetLimit(int i, double value) {
    fLimits[i] = value;
    fLimitFlags = static_cast<std::int16_t>(fLimitFlags | (1 << i));
}

void AOverlay::FrameHook(ALayer*) {}

void AOverlay::RedrawSelection(ALayer* layer) { XGraphicObject::Redraw(layer); }

// Answers a function that puts back the rectangle and the mode as they are now. Both are copied,
// but the overlay is held by its pointer and must outlive the function.
std::function<void()> AOverlay::KeepFrame() {
    return [this, rect = fBoundRect, overSource = fOverlaySourceData] {
        // The mode comes back before the mapping is updated, as it decides which way UpdateMapping
        // works. The clear argument of 0 then keeps it.
        fOverlaySourceData = overSource;
        SetBoundRect(rect, 0);
        UpdateMapping();
        UpdateLayout(nullptr, 1);
    };
}

std::string AOverlay::NameForMessage() const {
    return fHeadTitle.empty() ? std::string("an overlay") : "the overlay \"" + fHeadTitle + "\"";
}

// Writes the newest layout whole, with no regard to versions. A change of order or type here needs
// the same change in Read, under a version test if older records are to stay readable.
void AOverlay::Write(AStream& stream) {
    const std::int32_t count = fSourceX.Count();
    // The points go out as pairs under a single count, so both arrays must be equally long.
    assert(fSourceY.Count() == fSourceX.Count());
    stream.WriteInt(count);
    for (std::int32_t i = 0; i < count; ++i) {
        stream.WriteDouble(fSourceX[i]);
        stream.WriteDouble(fSourceY[i]);
    }
    stream.WriteString(fSourceLayerName);
    WriteFiniteRealRect(stream, fExtent);
    WriteFiniteRealRect(stream, fBoundRect);
    stream.WriteFiniteDouble(fOffsetX).WriteFiniteDouble(fOffsetY).WriteFiniteDouble(fScaleX).WriteFiniteDouble(fScaleY);
    stream.WriteBool(fShowLegend != 0).WriteBool(fDrawAxes != 0).WriteBool(fDrawBoundingBox != 0);
    stream.WriteBool(fOverlaySourceData != 0).WriteBool(fRevertX != 0).WriteBool(fRevertY != 0);
    stream.WriteBool(fShowHeadTitle != 0);
    stream.WriteString(fHeadTitle);
    stream.WriteBool(fShowAxesTitles != 0);
    stream.WriteString(fXTitle);
    stream.WriteString(fYTitle);
    stream.WriteBool(fKeepRatio != 0);
    stream.WriteLong(fPlacement);
    // Just the ends of the range are stored; the step and the colours follow from them on reading.
    stream.WriteDouble(fMinimum).WriteDouble(fMaximum);
    stream.WriteShort(fLimitFlags);
    for (const double limit : fLimits) stream.WriteDouble(limit);
    stream.WriteInt(fConditions.GetType1()).WriteInt(fConditions.GetType2());
    stream.WriteDouble(fConditions.GetValue1()).WriteDouble(fConditions.GetValue2());
}

// Reads the fields in the order of Write. A field that came with a later version gets its default
// first and is read when the record is new enough; reading it from an older record would shift all
// that follows.
void AOverlay::Read(AStream& stream) {
    const int version = stream.GetVersion().DataVersion();
    auto flag = [&stream](std::int32_t& field) {
        bool value = false;
        stream.ReadBool(value);
        field = value ? 1 : 0;
    };
    auto finiteRect = [&stream](ARealRect& rect) {
        stream.ReadFiniteDouble(rect.x).ReadFiniteDouble(rect.y);
        stream.ReadFiniteDouble(rect.width).ReadFiniteDouble(rect.height);
    };
    SourceX().Clear();
    SourceY().Clear();
    // The count is held to the bytes left before anything is reserved.
    std::int32_t count = 0;
    stream.ReadCount(count);
    fSourceX.SetCapacity(count);
    fSourceY.SetCapacity(count);
    for (std::int32_t i = 0; i < count; ++i) {
        double x = 0.0;
        double y = 0.0;
        stream.ReadDouble(x).ReadDouble(y);
        fSourceX.InsertAt(x);
        fSourceY.InsertAt(y);
    }
    stream.ReadString(fSourceLayerName);
    // The name has just changed, so the layer has to be looked up again when it is next needed.
    fSourceLayer = nullptr;
    finiteRect(fExtent);
    finiteRect(fBoundRect);
    stream.ReadFiniteDouble(fOffsetX).ReadFiniteDouble(fOffsetY);
    stream.ReadFiniteDouble(fScaleX).ReadFiniteDouble(fScaleY);
    flag(fShowLegend);
    flag(fDrawAxes);
    // Records before version 82 do not hold this flag and get the box drawn.
    fDrawBoundingBox = 1;
    if (version >= kFirstVersionWithBoundingBox) flag(fDrawBoundingBox);
    flag(fOverlaySourceData);
    flag(fRevertX);
    flag(fRevertY);
    fShowHeadTitle = 0;
    fShowAxesTitles = 0;
    fHeadTitle.clear();
    fXTitle.clear();
    fYTitle.clear();
    if (version >= kFirstVersionWithTitles) {
        flag(fShowHeadTitle);
        stream.ReadString(fHeadTitle);
        flag(fShowAxesTitles);
        stream.ReadString(fXTitle);
        stream.ReadString(fYTitle);
    }
    flag(fKeepRatio);
    fPlacement = kDefaultPlacement;
    if (version >= kFirstVersionWithPlacement) stream.ReadLong(fPlacement);
    double minimum = 0.0;
    double maximum = 0.0;
    stream.ReadDouble(minimum).ReadDouble(maximum);
    // Limits left over from an earlier state must not survive the reading of a record that has
    // none.
    fLimitFlags = 0;
    for (double& limit : fLimits) limit = 0.0;
    if (version >= kFirstVersionWithLimits) {
        stream.ReadShort(fLimitFlags);
        for (double& limit : fLimits) stream.ReadDouble(limit);
    }
    fConditions = AOverlayValidRangInfo();
    // From version 81 both types come before both values. Versions 79 and 80 hold one type and one
    // value, so the second condition keeps its default; older records have neither.
    if (version >= kFirstVersionWithCondition2) {
        std::int32_t type1 = 0;
        std::int32_t type2 = 0;
        double value1 = 0.0;
        double value2 = 0.0;
        stream.ReadInt(type1).ReadInt(type2).ReadDouble(value1).ReadDouble(value2);
        fConditions.SetType1(type1);
        fConditions.SetType2(type2);
        fConditions.SetValue1(value1);
        fConditions.SetValue2(value2);
    } else if (version >= kFirstVersionWithCondition1) {
        std::int32_t type1 = 0;
        double value1 = 0.0;
        stream.ReadInt(type1).ReadDouble(value1);
        fConditions.SetType1(type1);
        fConditions.SetValue1(value1);
    }
    // Stores both ends and builds the step and the colours from them, so the overlay can answer
    // colours right after reading.
    SetValueRange(minimum, maximum);
}

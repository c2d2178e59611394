// What every chart draws after its data: the legend of colour classes, the
// head title, the plot frame, the tick marks (computed by UpdateLayout and
// kept as screen segments) and the tick labels.
#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "framework/base/NumberText.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"
#include "overlays/AOverlay.h"
#include "picture/APictText.h"

#include <algorithm>
#include <cmath>

namespace {

// Legend: the right fifth of the chart, from 50 % to 90 % of its height
// below its top.
constexpr double kLegendLeft = 0.8;
constexpr double kLegendWidth = 0.2;
constexpr double kLegendBottomUp = 0.1;
constexpr double kLegendBottomDown = 0.5;
constexpr double kLegendHeight = 0.4;
constexpr double kEntryHeight = 0.08181818181818182;
constexpr double kSwatchWidth = 0.2;
constexpr double kLabelWidths = 4.0;
constexpr double kLabelGap = 1.2;
// Head title: the top tenth of the chart.
constexpr double kTitleBandUp = 0.9;
constexpr double kTitleBandDown = 0.02;
constexpr double kTitleBand = 0.1;
constexpr double kTitleText = 0.48;
// Ticks and their labels.
constexpr double kTickShare = 0.01;
constexpr double kLabelShare = 0.05 * 0.6;
constexpr double kStepLogShift = 0.2;
constexpr double kZeroRangeStep = 10.0;
constexpr int kMajorTickLengths = 2;
constexpr int kXLabelDistance = 4;
constexpr int kYLabelRight = 4;
constexpr int kYLabelLeft = 15;
constexpr std::int32_t kForegroundColor = 3;
// A chart never asks for more ticks than this on one axis.
constexpr int kMostTicks = 100000;

// Picks a power of ten that cuts the span into roughly 1.6 to 16 steps at ratio 1. A span of 100
// gives log10 = 2, less 0.2 is 1.8, floored to 1, so the step is 10; a span of 200 gives 2.1,
// floored to 2, so the step is 100. Equal ends are answered first because log10 of zero is minus
// infinity.
double MajorStep(double low, double high, double ratio) {
    if (high == low) return kZeroRangeStep;
    return std::pow(10.0, std::floor(std::log10((high - low) * ratio) - kStepLogShift));
}

// Density is screen units per data unit, not per step. With step 10, a density of 25 gives 2,
// while a density of exactly 10 keeps the full step. The divisors 10, 5 and 2 are whole, so major
// ticks also fall on minor ones.
double MinorStep(double step, double density) {
    if (density > 30.0) return step * 0.1;
    if (density > 20.0) return step * 0.2;
    if (density > 10.0) return step * 0.5;
    return step;
}

std::string TickText(double value) {
    const std::string text = numtext::PrintGeneral(value, 6, -1);
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The values k0 * step, (k0 + 1) * step ... below `high`, from the first
// multiple at or above `low`.
template <class Visit>
void ForEachMultiple(double low, double high, double step, Visit visit) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!(step > 0.0) || !std::isfinite(step)) return;
    const double first = std::ceil(low / step);
    // Each value is a fresh product, so rounding does not pile up along the axis. From 3 to 25
    // with step 10, first is 1: 10 and 20 are visited and 30 ends the loop. The upper end is left
    // out, so 0 to 100 has no tick at 100.
    for (int k = 0; k < kMostTicks; ++k) {
        const double t = (first + k) * step;
        if (!(t < high)) break;
        visit(t);
    }
}

}  // namespace

// Maps data values to screen positions for ticks and labels alike, which keeps the two aligned. It
// is usable only after ComputeAxisLayout has answered true.
struct AOverlay::AxisLayout {
    ALocalRect screen;  // the plot on the screen
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    double stepX = 0.0, stepY = 0.0;
    double ppuX = 1.0, ppuY = 1.0;
    double tick = 0.0;
    bool flipX = false, flipY = false;

    // Extents far beyond the screen, or of no number, come from damaged or
    // odd data: the coordinates are held, never wrapped.
    std::int32_t Sx(double t) const {
        const double d = std::floor((t - x0) * ppuX);
        // With screen.x 100, width 200, x0 0 and ppuX 2, t = 30 lands on 160, or on 240 when
        // flipped. The cast to double keeps the sum of two 32-bit values from overflowing before
        // it is held.
        return HeldScreenCoordinate(flipX ? static_cast<double>(screen.x) + screen.width - d : screen.x + d);
    }
    std::int32_t Sy(double t) const {
        const double d = std::floor((t - y0) * ppuY);
        // Screen y grows downwards, so the unflipped axis counts up from the bottom edge.
        return HeldScreenCoordinate(flipY ? screen.y + d : static_cast<double>(screen.y) + screen.height - d);
    }
    std::int32_t Bottom() const { return screen.y + screen.height; }
    // Truncated after the multiplication: with tick 2.7, two lengths are 5, not 4. A plot whose
    // shorter side is under 100 gets 0 for a single length.
    std::int32_t Ticks(int lengths) const { return static_cast<std::int32_t>(lengths * tick); }
};

// Each refusal comes before the first write, so on false the layout is left as it was.
bool AOverlay::ComputeAxisLayout(AxisLayout& layout) {
    if (fHostLayer == nullptr || fDrawAxes == 0 || !HasAxes()) return false;
    ARealRect extent = GetExtent();
    // A flat extent is opened to one unit so that the scales below have a span to divide by; the
    // test after it then refuses negative and NaN sizes.
    if (extent.width == 0.0) extent.width = 1.0;
    if (extent.height == 0.0) extent.height = 1.0;
    if (!(extent.width > 0.0) || !(extent.height > 0.0)) return false;
    auto* scale = dynamic_cast<AScaleManager*>(fHostLayer->GetScaleManager());
    const double ratio = scale != nullptr ? scale->GetXYRatio() : 1.0;
    const bool xRight = XRight();
    const bool yUp = YUp();
    // An axis is flipped when its direction and its revert flag are both set or both clear, so
    // reverting a layer that already runs the other way cancels out.
    layout.flipX = xRight ? fRevertX != 0 : fRevertX == 0;
    layout.flipY = yUp ? fRevertY != 0 : fRevertY == 0;
    fHostLayer->RealRectToScreen(GetPlotRect(), layout.screen);
    ALocalRect& s = layout.screen;
    // A negative size becomes the same rectangle measured from its other edge: x 300 with width
    // -200 turns into x 100 with width 200. Sx, Sy and Bottom rely on this.
    if (s.width < 0) {
        s.x += s.width;
        s.width = -s.width;
    }
    if (s.height < 0) {
        s.y += s.height;
        s.height = -s.height;
    }
    layout.x0 = extent.x;
    layout.x1 = extent.x + extent.width;
    layout.y0 = extent.y;
    layout.y1 = extent.y + extent.height;
    layout.stepX = MajorStep(layout.x0, layout.x1, ratio);
    layout.stepY = MajorStep(layout.y0, layout.y1, 1.0);
    // The ends can still be equal after the widening above: at 1e20, adding 1 is lost in a double.
    layout.ppuX = layout.x1 == layout.x0 ? 1.0 : s.width / (layout.x1 - layout.x0);
    layout.ppuY = layout.y1 == layout.y0 ? 1.0 : s.height / (layout.y1 - layout.y0);
    layout.tick = kTickShare * std::min(std::abs(s.width), std::abs(s.height));
    return true;
}

// Appends to fAxisTicks without emptying it, so a rebuild needs the list cleared first or the old
// segments stay. The segments are screen positions taken from fHostLayer, and they go stale when
// its mapping, the extent or the plot rectangle changes.
void AOverlay::BuildAxisTicks() {
    AxisLayout a;
    if (!ComputeAxisLayout(a)) return;
    auto segment = [this](ALocalPoint from, ALocalPoint to) { fAxisTicks.push_back({from, to}); };
    const std::int32_t bottom = a.Bottom();
    const std::int32_t left = a.screen.x;
    ForEachMultiple(a.x0, a.x1, MinorStep(a.stepX, a.ppuX), [&](double t) {
        segment({a.Sx(t), bottom}, {a.Sx(t), bottom + a.Ticks(1)});
    });
    ForEachMultiple(a.x0, a.x1, a.stepX, [&](double t) {
        segment({a.Sx(t), bottom + a.Ticks(kMajorTickLengths)}, {a.Sx(t), bottom});
    });
    ForEachMultiple(a.y0, a.y1, MinorStep(a.stepY, a.ppuY), [&](double t) {
        segment({left - a.Ticks(1), a.Sy(t)}, {left, a.Sy(t)});
    });
    ForEachMultiple(a.y0, a.y1, a.stepY, [&](double t) {
        segment({left - a.Ticks(kMajorTickLengths), a.Sy(t)}, {left, a.Sy(t)});
    });
}

void AOverlay::DrawLabel(ALayer* layer, const std::string& text, const ARealPoint& start, double height,
                         std::int32_t alignment) {
    APictText label(text, false);
    label.AdaptToLayer(layer);
    label.SetHeight(height);
    label.SetAlignment(alignment);
    label.SetStartPoint(start);
    label.Draw(layer, 1);
}

// Entries stack upwards on the screen from entry 0 at the bottom, so y rises when YUp and falls
// otherwise. In a chart at y 0 with height 100, an entry is 3.27 high and the first one starts at
// 12.33, or at 87.67 without YUp.
void AOverlay::DrawLegend(ALayer* layer) {
    kit::Widget* port = layer->GetPort();
    const bool xRight = XRight();
    const bool yUp = YUp();
    const ARealRect& b = fBoundRect;
    const double boxY = b.y + (yUp ? kLegendBottomUp : kLegendBottomDown) * b.height;
    const double boxH = kLegendHeight * b.height;
    const double boxX = xRight ? b.x + kLegendLeft * b.width : b.x;
    const double boxW = kLegendWidth * b.width;
    double entry = boxH * kEntryHeight;
    // The entry height is a divisor below, and a chart of zero height would make it zero.
    if (entry == 0.0) entry = 1.0;
    const double swatchX = xRight ? boxX : boxX + 0.8 * boxW;
    const double swatchW = kSwatchWidth * boxW;
    double y = yUp ? boxY + 0.05 * boxH + 0.1 * entry : boxY + 0.95 * boxH - 0.1 * entry;
    // The width limits the text as well: in a 100 by 100 chart, 0.8 * 3.27 is 2.62 but 0.08 * 20
    // is 1.6, so the height becomes 1.44.
    const double labelHeight = std::min(0.8 * entry, 0.08 * boxW) * 0.9;
    // The argument is how many whole entries go into 80 % of the chart height: 80 / 3.27 is 24.4,
    // so 24.
    std::int32_t n = LegendEntryCount(HeldScreenCoordinate(std::floor(0.8 * b.height / entry)));
    // A count of zero still draws one row, so LegendColor and LegendValueText must cope with index
    // 0.
    if (n == 0) n = 1;
    fLegendEntryCount = n;
    kit::Color* foreground = COLOR_LoadById(kForegroundColor);
    for (std::int32_t i = 0; i < n; ++i) {
        ALocalRect swatch;
        layer->RealRectToScreen(ARealRect(swatchX, y, swatchW, entry), swatch);
        // An entry without a colour keeps just its outline. The foreground is set again after the
        // fill so that the outline and label do not take the entry's colour.
        if (const AColor* color = LegendColor(i); color != nullptr && port != nullptr) {
            kit::Rect box;
            layer->LocalRectToPort(swatch, box);
            DRAW_SetColors(port, color->Get(), COLOR_Transparent);
            DRAW_FillRect(port, box);
            DRAW_SetColors(port, foreground, COLOR_Transparent);
        }
        layer->DrawRect(swatch);
        // Four swatch widths are 0.8 of the box width, so without XRight the label starts exactly
        // at boxX.
        const double labelX = xRight ? swatchX + kLabelGap * swatchW : swatchX - kLabelWidths * swatchW;
        DrawLabel(layer, LegendValueText(i), ARealPoint(labelX, y + entry / 2.0), labelHeight,
                  APictText::kLeft | APictText::kMiddle);
        y += yUp ? entry : -entry;
    }
}

void AOverlay::DrawHeadTitle(ALayer* layer) {
    const ARealRect& b = fBoundRect;
    // The band spans 0.9 to 1.0 of the height when YUp, and 0.02 to 0.12 otherwise.
    const ARealRect band(b.x, b.y + (YUp() ? kTitleBandUp : kTitleBandDown) * b.height, b.width,
                         kTitleBand * b.height);
    APictText title(fHeadTitle, false);
    title.AdaptToLayer(layer);
    title.SetHeight(band.height * kTitleText);
    // Fitted into the band: a title too long for it gets smaller.
    if (title.GetWidth() > band.width && title.GetWidth() > 0.0)
        title.SetHeight(band.width / title.GetWidth() * title.GetHeight());
    title.SetAlignment(APictText::kCenter | APictText::kTop);
    title.SetStartPoint(ARealPoint(band.x + band.width / 2.0, YUp() ? band.y + band.height : band.y));
    title.Draw(layer, 1);
}

// The frame and the stored ticks are drawn even when no layout can be computed; only the labels
// depend on it. Ticks come from the last BuildAxisTicks but labels are worked out afresh, so a
// layout change without a rebuild would part them.
void AOverlay::DrawAxes(ALayer* layer) {
    ALocalRect plot;
    layer->RealRectToScreen(GetPlotRect(), plot);
    layer->DrawRect(plot);
    for (const auto& tick : fAxisTicks) layer->DrawPolyline(tick);
    AxisLayout a;
    if (!ComputeAxisLayout(a)) return;
    const ARealRect p = GetPlotRect();
    const double height = kLabelShare * std::min(std::abs(p.width), std::abs(p.height));
    const bool xRight = XRight();
    // Distances from the axis are counted in screen units, then turned back into real ones because
    // DrawLabel takes a real point.
    ForEachMultiple(a.x0, a.x1, a.stepX, [&](double t) {
        ARealPoint at;
        layer->ScreenToReal(ALocalPoint{a.Sx(t), a.Bottom() + a.Ticks(kXLabelDistance)}, at);
        DrawLabel(layer, TickText(t), at, height, APictText::kCenter | APictText::kMiddle);
    });
    // Right-aligned text ends 4 tick lengths from the axis; left-aligned text has to start 15
    // lengths out to leave room for its own width.
    const std::int32_t labelX = a.screen.x - a.Ticks(xRight ? kYLabelRight : kYLabelLeft);
    const std::int32_t alignment = (xRight ? APictText::kRight : APictText::kLeft) | APictText::kMiddle;
    ForEachMultiple(a.y0, a.y1, a.stepY, [&](double t) {
        ARealPoint at;
        layer->ScreenToReal(ALocalPoint{labelX, a.Sy(t)}, at);
        DrawLabel(layer, TickText(t), at, height, alignment);
    });
}

void AOverlay::Draw(ALayer* layer, const ALocalRect&, std::int32_t, std::int32_t) {
    kit::Widget* port = layer != nullptr ? layer->GetPort() : nullptr;
    if (port == nullptr) return;
    // Must be taken before the first change to the port; its destructor then restores the pen,
    // pattern and colours on every way out.
    const SavedPortState saved(port);
    DRAW_SetPen(port, PEN_LoadById(0));
    DRAW_SetPattern(port, PATT_Empty());
    DRAW_SetColors(port, COLOR_LoadById(kForegroundColor), COLOR_Transparent);
    ALocalRect bounds;
    layer->RealRectToScreen(fBoundRect, bounds);
    kit::Rect clip;
    layer->LocalRectToPort(bounds, clip);
    if (DRAW_ClipRect(port, clip)) {
        if (fShowLegend != 0 && HasLegend()) DrawLegend(layer);
        if (fShowHeadTitle != 0 && !fHeadTitle.empty()) DrawHeadTitle(layer);
        if (fDrawAxes != 0 && HasAxes()) DrawAxes(layer);
    }
    // Runs whether or not DRAW_ClipRect answered true, so it has to stay outside the block above.
    DRAW_ClipEnd(port);
}

AOverlay::SavedPortState::SavedPortState(kit::Widget* port)
    : port_(port),
      on_(DRAW_GetOnColor(port)),
      off_(DRAW_GetOffColor(port)),
      pen_(DRAW_GetPen(port)),
      pattern_(DRAW_GetPattern(port)) {}

AOverlay::SavedPortState::~SavedPortState() {
    DRAW_SetPen(port_, pen_);
    DRAW_SetPattern(port_, pattern_);
    DRAW_SetColors(port_, on_, off_);
}

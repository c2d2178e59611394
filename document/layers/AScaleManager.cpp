/*
 * Converts between real coordinates and screen points through two scales and two offsets, which
 * Recompute derives from the stored settings. A setter stores new settings, runs Recompute (after
 * RecomputeUnitFactor when units or counts change) and then announces the change through Changed.
 * The conversions read just the derived numbers, so a setting altered without Recompute leaves the
 * old mapping in force. Undo keeps snapshots of the settings and derives the mapping from them
 * again. Streams likewise hold the settings but not the scales and offsets.
 */
#include "document/layers/AScaleManager.h"

#include "framework/AScroller.h"
#include "framework/base/AVersion.h"
#include "kit/dialogs/print.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>
#include <cmath>

namespace {

// Runs during static initialisation, so that a stream carrying this tag can be turned back into a
// manager. The lambda makes one with default settings for Read to fill.
const int gRegistered =
    RegisterStreamFactory([]() -> XSaveable* { return new AScaleManager(); }, AStreamTag("SMgr"));

constexpr double kInchesPerCentimetre = 0.39370078740157477;
constexpr int kPrintAreaVersion = 70;
// The largest screen coordinate a drawing may reach.
constexpr std::int32_t kScreenLimit = 32767;

// Codes 0 to 6 are kilometre, metre, centimetre, millimetre, mile, foot and inch, in the order of
// the table in UnitName; the two must change together. An unknown code gives 0, which makes the
// ratio in CanHoldScale 0 and so has the scale refused.
double InchesPerRealUnit(std::int32_t unit) {
    switch (unit) {
    case 0: return 100000.0 * kInchesPerCentimetre;
    case 1: return 100.0 * kInchesPerCentimetre;
    case 2: return kInchesPerCentimetre;
    case 3: return 0.1 * kInchesPerCentimetre;
    case 4: return 63360.0;
    case 5: return 12.0;
    case 6: return 1.0;
    default: return 0.0;
    }
}

// Points are 1/72 inch, so a centimetre is about 28.35 of them. An unknown code gives 0; the scale
// then becomes infinite, and SetUnitsAndScale turns it down.
double PointsPerScreenUnit(std::int32_t unit) {
    switch (unit) {
    case AScaleManager::kCentimetre: return 72.0 * kInchesPerCentimetre;
    case AScaleManager::kMillimetre: return 7.2 * kInchesPerCentimetre;
    case AScaleManager::kInch: return 72.0;
    default: return 0.0;
    }
}

// Codes that make the screen coordinate grow as the real one falls.
bool Reverses(std::int32_t code) { return code == -2 || code == 1; }

// One axis of the print area following a new drawing area.
void FollowAxis(double& start, double& length, double oldOrigin, double oldExtent, double origin, double extent) {
    // An edge counts as shared only when the doubles are exactly equal. The low edge moves while
    // the high one stays: a print area 0..20 in an old area 0..30 becomes 5..20 when the new area
    // is 5..25.
    if (start == oldOrigin) {
        length += start - origin;
        start = origin;
    }
    // Tested after the low edge has moved, so a print area that filled the old area ends up
    // filling the new one.
    if (start + length == oldOrigin + oldExtent) length = origin + extent - start;
    // An edge that was not shared may now lie outside. Pulling the start to the origin keeps the
    // end, and the next step cuts the end. A print area 40..50 against a new area 0..30 becomes
    // 0..50 and then 0..30, the whole area.
    if (start < origin || start > origin + extent) {
        length += start - origin;
        start = origin;
    }
    const double end = start + length;
    if (end < origin || end > origin + extent) length = origin + extent - start;
}

// Widens with the sign kept, which the negative direction codes need.
std::int32_t ReadShortValue(AStream& stream) {
    std::int16_t value = 0;
    stream.ReadShort(value);
    return value;
}

}  // namespace

// The unit factor must be set before Recompute divides by it. The print area starts out as the
// whole drawing area.
AScaleManager::AScaleManager() : fPointsPerUnit(PointsPerScreenUnit(kCentimetre)) {
    (void)gRegistered;
    fPrintArea = GetDrawingArea();
    Recompute();
    Changed(kZoomChanged);
}

void AScaleManager::SetDirections(std::int32_t horizontal, std::int32_t vertical) {
    fHorizontal = horizontal;
    fVertical = vertical;
    RecomputeAndNotify();
}

// The scales shrink as the zoom grows, so multiplying by fZoom cancels the present zoom out of the
// result. With the default settings 32766 points cover about 1156 cm, and 1156 / 30 gives a limit
// near 38.5; the height alone would allow about 56.4.
double AScaleManager::GetMaxZoom() const {
    const ARealPoint m = ScreenToRealDistance({kScreenLimit - 1, kScreenLimit - 1});
    return std::min(std::fabs(m.x / fExtent.x), std::fabs(m.y / fExtent.y)) * fZoom;
}

namespace {

AIntPoint ToScreen(const ALocalPoint& p) { return {p.x, p.y}; }
ALocalPoint ToLocal(const AIntPoint& p) { return {p.x, p.y}; }

// The scroller's view centre; the scroller fits its extent and scrolls a
// given point back to that centre.
ALocalPoint ViewCentre(AScroller& view) {
    ALocalPoint centre;
    view.GetViewCenter(centre);
    return centre;
}

}  // namespace

void AScaleManager::SetZoom(double zoom, AScroller* view, const ARealPoint* anchor, std::int32_t flag) {
    zoom = std::min(zoom, GetMaxZoom());
    ARealPoint fixed;
    // Must be found before fZoom changes, because ScreenToReal still has to use the mapping under
    // which the view's centre was measured.
    if (view != nullptr) fixed = anchor != nullptr ? *anchor : ScreenToReal(ToScreen(ViewCentre(*view)));
    fZoom = zoom;
    Recompute();
    if (view != nullptr) {
        // The same real point under the new mapping, hence after Recompute.
        const ALocalPoint centre = ToLocal(RealToScreen(fixed));
        view->SetScrollArea(&centre, flag);
        view->InvalidateContent();
    }
    Changed(kZoomChanged);
}

void AScaleManager::ZoomTo(double scale, AScroller* scroller, const ARealPoint* centre) {
    SetZoom(scale, scroller, centre, 1);
}

void AScaleManager::PixelToReal(const ALocalPoint& pixel, ARealPoint& real) { real = ScreenToReal(ToScreen(pixel)); }

void AScaleManager::RealToPixel(const ARealPoint& real, ALocalPoint& pixel) { pixel = ToLocal(RealToScreen(real)); }

bool AScreenMapping::SameAs(const AScreenMapping& other) const {
    // Compares bits because == would call 0.0 and -0.0 equal and would never find a NaN equal to
    // itself.
    return std::bit_cast<std::uint64_t>(scaleX) == std::bit_cast<std::uint64_t>(other.scaleX) &&
           std::bit_cast<std::uint64_t>(scaleY) == std::bit_cast<std::uint64_t>(other.scaleY) &&
           std::bit_cast<std::uint64_t>(offsetX) == std::bit_cast<std::uint64_t>(other.offsetX) &&
           std::bit_cast<std::uint64_t>(offsetY) == std::bit_cast<std::uint64_t>(other.offsetY);
}

void AScaleManager::RealPointsToPixels(std::span<const ARealPoint> reals, std::span<ALocalPoint> pixels) const {
    // The caller provides the room: the loop writes one pixel for each real point and does not
    // look at the length of the output again.
    assert(pixels.size() >= reals.size());
    for (std::size_t i = 0; i < reals.size(); ++i) pixels[i] = ToLocal(RealToScreen(reals[i]));
}

void AScaleManager::PixelDeltaToReal(const ALocalPoint& delta, ARealPoint& real) {
    // A delta takes the scales but not the offsets, so moving the origin leaves it unchanged. On a
    // reversed axis its sign flips.
    real = ScreenToRealDistance(ToScreen(delta));
}

void AScaleManager::PixelRectToReal(const ALocalRect& pixel, ARealRect& real) {
    real = ScreenRectToReal({{pixel.x, pixel.y}, {pixel.width, pixel.height}});
}

void AScaleManager::RealRectToPixel(const ARealRect& real, ALocalRect& pixel) {
    const AIntRect r = RealRectToScreen(real);
    pixel = {r.origin.x, r.origin.y, r.extent.x, r.extent.y};
}

ARealRect AScaleManager::ScreenRectToReal(const AIntRect& rect) const {
    const ARealPoint a = ScreenToReal(rect.origin);
    // On a reversed axis this corner has the smaller real coordinate, which is why the two points
    // are normalised into a rectangle.
    const ARealPoint b = ScreenToReal({rect.origin.x + rect.extent.x, rect.origin.y + rect.extent.y});
    return ARealRect::ARealRectNormalized(a, b);
}

ARealPoint AScaleManager::ScreenToReal(const AIntPoint& point) const {
    return {(point.x + fOffsetX) * fScaleX, (point.y + fOffsetY) * fScaleY};
}

AIntRect AScaleManager::RealRectToScreen(const ARealRect& rect) const {
    const AIntPoint a = RealToScreen(rect.Origin());
    const AIntPoint b = RealToScreen(rect.Corner());
    // The extent of far corners stops at the largest integer.
    const auto extent = [](std::int32_t from, std::int32_t to) {
        const std::int64_t span = std::int64_t{to} - from;
        // The 1 counts both end pixels: corners at 10 and 19 give an extent of 10.
        // ScreenRectToReal adds the extent to the origin and so reaches 20; a rectangle sent there
        // and back grows by about a pixel.
        return static_cast<std::int32_t>(
            std::min<std::int64_t>((span < 0 ? -span : span) + 1, std::numeric_limits<std::int32_t>::max()));
    };
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {extent(a.x, b.x), extent(a.y, b.y)}};
}


ARealPoint AScaleManager::ScreenToRealDistance(const AIntPoint& vector) const {
    return {vector.x * fScaleX, vector.y * fScaleY};
}

AIntPoint AScaleManager::RealToScreenDistance(const ARealPoint& vector) const {
    // Rounds to the nearest point with halves going up, so 2.5 gives 3 and -2.5 gives -2. The
    // result is negative for a positive length on a reversed axis; GetDrawingScreenSize strips
    // that sign.
    return {HeldScreenCoordinate(std::floor(vector.x / fScaleX + 0.5)), HeldScreenCoordinate(std::floor(vector.y / fScaleY + 0.5))};
}

double AScaleManager::PointsPerRealUnit(std::int32_t direction) const {
    // Includes the zoom, unlike fPointsPerUnit. The absolute value is needed because a reversed
    // axis has a negative scale.
    return std::fabs(1.0 / (direction == 1 || direction == -1 ? fScaleY : fScaleX));
}

int AScaleManager::SetExtent(double width, double height) {
    // The limit is measured at the present zoom and scale, so an extent refused now may be
    // accepted after zooming out.
    const ARealPoint m = ScreenToRealDistance({kScreenLimit, kScreenLimit});
    if (width > std::fabs(m.x) || height > std::fabs(m.y)) return 0;
    fExtent = {width, height};
    // The extent enters the offset of a reversed axis, so the mapping changes even though the
    // scales do not.
    Recompute();
    Changed(kDrawingAreaChanged);
    return 1;
}

int AScaleManager::SetDrawingArea(const ARealRect& area) {
    const ARealPoint oldOrigin = fOrigin;
    const ARealPoint oldExtent = fExtent;
    // Set ahead of SetExtent so that the Recompute in there already uses the new origin. On
    // refusal SetExtent has computed nothing, and putting the origin back is enough.
    fOrigin = area.Origin();
    if (SetExtent(area.width, area.height) == 0) {
        fOrigin = oldOrigin;
        return 0;
    }
    FollowAxis(fPrintArea.x, fPrintArea.width, oldOrigin.x, oldExtent.x, fOrigin.x, fExtent.x);
    FollowAxis(fPrintArea.y, fPrintArea.height, oldOrigin.y, oldExtent.y, fOrigin.y, fExtent.y);
    return 1;
}

int AScaleManager::DrawingAreaFromPrintArea() {
    ARealRect r = fPrintArea;
    // 1.75 points at zoom 1 in real units, about 0.06 cm with the default settings.
    const double dx = 1.75 * fHStretch / fPointsPerUnit;
    const double dy = 1.75 * fVStretch / fPointsPerUnit;
    // Moves the drawn left edge, and below it the top edge, inwards. On a reversed axis that edge
    // is the high end, so inwards means subtracting.
    SetLeft(r, GetLeft(r) + (fScaleX < 0 ? -dx : dx));
    SetTop(r, GetTop(r) + (fScaleY < 0 ? -dy : dy));
    return SetDrawingArea(r);
}

int AScaleManager::ScaleToRect(ARealRect rect) {
    // A rectangle without size is taken as a centre point and gets the present extent, which makes
    // the factor below 1 and leaves the scale alone. With one side missing it becomes a square,
    // centred on the given position along the missing side.
    if (rect.width == 0.0 && rect.height == 0.0) {
        rect.width = fExtent.x;
        rect.height = fExtent.y;
        rect.x -= fExtent.x / 2.0;
        rect.y -= fExtent.y / 2.0;
    } else if (rect.width == 0.0) {
        rect.width = rect.height;
        rect.x -= rect.width / 2.0;
    } else if (rect.height == 0.0) {
        rect.height = rect.width;
        rect.y -= rect.height / 2.0;
    }
    // The larger ratio decides, so that both sides fit. For a drawing area of 30 x 20.5 and a
    // rectangle of 60 x 20.5 the factor is 2, and the same screen length then stands for twice the
    // real length.
    const double f = std::max(rect.width / fExtent.x, rect.height / fExtent.y);
    fRealCount *= f;
    RecomputeUnitFactor();
    Recompute();
    return SetDrawingArea(rect);
}

AIntPoint AScaleManager::GetDrawingScreenSize() const {
    const AIntPoint size = RealToScreenDistance(fExtent);
    return {std::abs(size.x), std::abs(size.y)};
}

void AScaleManager::SetPrintArea(const ARealRect& area, AScroller* view) {
    // Sent while fPrintArea still holds the old area, so that a dependent can read it;
    // kPrintAreaChanged follows once the clipped new one is in place.
    Changed(kPrintAreaChanging);
    fPrintArea = area;
    fPrintArea.IntersectWith(GetDrawingArea());
    if (view != nullptr) view->InvalidateRulerParts();
    Changed(kPrintAreaChanged);
}

double AScaleManager::GetScaleRatio() const {
    // The real length in inches over the screen length in inches. One centimetre for one kilometre
    // gives 100000; the zoom plays no part.
    return InchesPerRealUnit(fRealUnit) * fRealCount / fScreenCount / PointsPerScreenUnit(fScreenUnit) * 72.0;
}

// Top and left are the edges with the smaller screen coordinate. On a reversed axis that is the
// high end of the real range, so with the default upward y the top is y + height.
double AScaleManager::GetTop(const ARealRect& r) const { return Reverses(fVertical) ? r.y + r.height : r.y; }
double AScaleManager::GetBottom(const ARealRect& r) const { return Reverses(fVertical) ? r.y : r.y + r.height; }
double AScaleManager::GetLeft(const ARealRect& r) const { return Reverses(fHorizontal) ? r.x + r.width : r.x; }
double AScaleManager::GetRight(const ARealRect& r) const { return Reverses(fHorizontal) ? r.x : r.x + r.width; }

namespace {

// Moves the lower or the upper end of one axis, keeping the other.
void MoveLow(double& start, double& length, double value) {
    // The length must change before start is overwritten. Start 5 and length 10 moved to 3 give
    // start 3 and length 12, with the end still at 15. A value past the end gives a negative
    // length.
    length += start - value;
    start = value;
}

void MoveHigh(double start, double& length, double value) { length = value - start; }

}  // namespace

void AScaleManager::SetTop(ARealRect& r, double value) const {
    Reverses(fVertical) ? MoveHigh(r.y, r.height, value) : MoveLow(r.y, r.height, value);
}
void AScaleManager::SetBottom(ARealRect& r, double value) const {
    Reverses(fVertical) ? MoveLow(r.y, r.height, value) : MoveHigh(r.y, r.height, value);
}
void AScaleManager::SetLeft(ARealRect& r, double value) const {
    Reverses(fHorizontal) ? MoveHigh(r.x, r.width, value) : MoveLow(r.x, r.width, value);
}
void AScaleManager::SetRight(ARealRect& r, double value) const {
    Reverses(fHorizontal) ? MoveLow(r.x, r.width, value) : MoveHigh(r.x, r.width, value);
}

int AScaleManager::SetUnitsAndScale(std::int32_t horizontal, std::int32_t vertical, std::int32_t screenUnit,
                                    std::int32_t realUnit, double screenCount, double realCount, double hStretch,
                                    bool keepSize) {
    // Taken before the first assignment, since a refusal below puts these settings back.
    const Settings before = GetSettings();
    const double oldScaleX = fScaleX;
    const double oldScaleY = fScaleY;
    fHorizontal = horizontal;
    fVertical = vertical;
    fScreenUnit = screenUnit;
    fRealUnit = realUnit;
    fScreenCount = screenCount;
    fRealCount = realCount;
    fHStretch = hStretch;
    fVStretch = 1.0;
    RecomputeUnitFactor();
    Recompute();
    if (keepSize) {
        // Scales the extent with the real length of a point, so the drawing keeps its screen size:
        // doubling realCount turns 30 into 60. The direction codes cancel the sign of the scale,
        // as 2 with s and -2 with -s both give 2s, so flipping an axis does not make the extent
        // negative.
        fExtent.x = fExtent.x * (fHorizontal * fScaleX) / (oldScaleX * before.horizontal);
        fExtent.y = fExtent.y * (fVertical * fScaleY) / (oldScaleY * before.vertical);
        Recompute();
    }
    // The real point at screen coordinate 32767 on both axes. A drawing area that contains it is
    // refused.
    const ARealPoint p = ScreenToReal({kScreenLimit, kScreenLimit});
    const bool inside = p.x >= fOrigin.x && p.x <= fOrigin.x + fExtent.x && p.y >= fOrigin.y &&
                        p.y <= fOrigin.y + fExtent.y;
    // A scale whose numbers overflow places nothing: its drawing cannot be
    // saved, let alone shown.
    const bool finite = std::isnormal(fScaleX) && std::isnormal(fScaleY) && std::isfinite(fOffsetX) &&
                        std::isfinite(fOffsetY) && p.IsStorable() && fExtent.IsStorable();
    if (inside || !finite) {
        // Refused: the project keeps the scale it had.
        PutSettings(before);
        // PutSettings does not touch the scales and offsets, which still belong to the refused
        // settings. Dependents get no notice, as nothing has changed for them.
        Recompute();
        return 0;
    }
    Changed(kScaleChanged);
    return 1;
}

bool AScaleManager::CanHoldScale(std::int32_t screenUnit, std::int32_t realUnit, double screenCount,
                                 double realCount, double hStretch) const {
    // Repeats the formulas of RecomputeUnitFactor, Recompute and GetScaleRatio on the given values
    // without changing the manager, so a change there belongs here too. A realCount of 0 gives an
    // infinite factor and the answer false.
    const double pointsPerUnit = PointsPerScreenUnit(screenUnit) * screenCount / realCount;
    const double scale = 1.0 / (pointsPerUnit * fZoom);
    const double ratio = InchesPerRealUnit(realUnit) * realCount / screenCount / PointsPerScreenUnit(screenUnit) * 72.0;
    return std::isnormal(pointsPerUnit) && std::isnormal(scale) && std::isnormal(hStretch) &&
           std::isnormal(scale * hStretch) && std::isnormal(scale / hStretch) && std::isnormal(ratio);
}

void AScaleManager::RecomputeAndNotify() {
    // Leaves fPointsPerUnit as it is; after a change of units or counts RecomputeUnitFactor has to
    // run first.
    Recompute();
    Changed(kScaleChanged);
}

void AScaleManager::RecomputeUnitFactor() {
    // One centimetre for 5 real units gives 28.35 / 5, about 5.67 points per unit at zoom 1.
    fPointsPerUnit = PointsPerScreenUnit(fScreenUnit) * fScreenCount / fRealCount;
}

void AScaleManager::Recompute() {
    // Real units per screen point, before stretching.
    const double s = 1.0 / (fPointsPerUnit * fZoom);
    fScaleX = fScaleY = s;
    if (Reverses(fHorizontal)) {
        fScaleX = -s;
        fOffsetX = (fOrigin.x + fExtent.x) / -s;
    } else {
        fOffsetX = fOrigin.x / s;
    }
    // A reversed axis puts the high end of the drawing area at screen 0. With the default settings
    // fOffsetY is about -581.1, so y = 20.5 lands on 0 and y = 0 on 581.
    if (Reverses(fVertical)) {
        fScaleY = -s;
        fOffsetY = (fOrigin.y + fExtent.y) / -s;
    } else {
        fOffsetY = fOrigin.y / s;
    }
    // The offsets were found with the unstretched scale. With fHorizontal 2 or -2, dividing by the
    // stretch keeps the area's first edge at screen 0 once the scales are stretched below.
    fOffsetX /= fHStretch;
    fOffsetY /= fVStretch;
    // For other horizontal codes the two stretches change places between the axes.
    if (fHorizontal == 2 || fHorizontal == -2) {
        fScaleX *= fHStretch;
        fScaleY *= fVStretch;
    } else {
        fScaleX *= fVStretch;
        fScaleY *= fHStretch;
    }
    // A fixed number of points turned into real units, so the tolerance shrinks when zooming in: 6
    // points are about 0.21 cm at zoom 1 and 0.11 cm at zoom 2.
    fPickTolerance = {std::fabs(fPickPoints * fScaleX), std::fabs(fPickPoints * fScaleY)};
    fSquaredPickTolerance = {fPickTolerance.x * fPickTolerance.x, fPickTolerance.y * fPickTolerance.y};
}

AScaleManager::Settings AScaleManager::GetSettings() const {
    // Filled by position, so the order must match the members of Settings. Neighbours share a
    // type, and a swap would compile unnoticed.
    return {fScreenUnit, fRealUnit, fScreenCount, fRealCount, fHorizontal, fVertical, fOrigin,
            fExtent,     fZoom,     fPointsPerUnit, fHStretch, fVStretch,  fPrintArea};
}

void AScaleManager::PutSettings(const Settings& settings) {
    // Restores the stored settings only; the caller must run Recompute before the next conversion.
    fScreenUnit = settings.screenUnit;
    fRealUnit = settings.realUnit;
    fScreenCount = settings.screenCount;
    fRealCount = settings.realCount;
    fHorizontal = settings.horizontal;
    fVertical = settings.vertical;
    fOrigin = settings.origin;
    fExtent = settings.extent;
    fZoom = settings.zoom;
    fPointsPerUnit = settings.pointsPerUnit;
    fHStretch = settings.hStretch;
    fVStretch = settings.vStretch;
    fPrintArea = settings.printArea;
}

void AScaleManager::SaveState(AScaleManagerStateInfo& state, int snapshot) const {
    // The snapshot index is 0 or 1. The view's centre is kept in pixels and is thus valid only
    // together with the zoom saved beside it.
    state.fSnapshots[snapshot] = GetSettings();
    if (state.fView != nullptr) state.fScroll[snapshot] = ViewCentre(*state.fView);
}

void AScaleManager::RestoreState(AScaleManagerStateInfo& state, int snapshot) {
    PutSettings(state.fSnapshots[snapshot]);
    // Comes before scrolling, because the saved centre is a pixel position under the restored
    // mapping.
    Recompute();
    if (state.fView != nullptr) {
        state.fView->SetScrollArea(&state.fScroll[snapshot], 1);
        state.fView->InvalidateContent();
    }
    Changed(kScaleChanged);
}

std::string AScaleManager::UnitName(std::int32_t realUnit) {
    static const char* const kNames[] = {"Km", "meter", "cm", "mm", "mile", "feet", "\""};
    return realUnit >= 0 && realUnit < 7 ? kNames[realUnit] : "";
}

std::string AScaleManager::NameForMessage() const { return "the drawing's scale"; }

namespace {

// Whether a scale of these settings can be drawn: one that maps every real
// point onto one pixel, or off every number, cannot (and is refused when
// read).
bool IsDrawableScale(double pointsPerUnit, double zoom, double hStretch, double vStretch) {
    // Tests both stretched factors and their inverses, since conversions multiply one way and
    // divide the other. A factor of 1e-310 is finite and not 0, yet its inverse overflows.
    const double scale = 1.0 / (pointsPerUnit * zoom);
    for (const double factor : {scale * hStretch, scale * vStretch}) {
        if (!std::isfinite(factor) || factor == 0.0 || !std::isfinite(1.0 / factor)) return false;
    }
    return true;
}

}  // namespace

void AScaleManager::Write(AStream& stream) {
    // The same test that Read applies at its end, made here before the first value goes out.
    if (!IsDrawableScale(fPointsPerUnit, fZoom, fHStretch, fVStretch)) {
        stream.FailUnopenable("a zoom that maps the drawing onto no pixels, or off every number");
    }
    // The order and widths from here on must match Read. Units and directions are cut to 16 bits.
    stream.WriteShort(static_cast<std::int16_t>(fScreenUnit));
    stream.WriteShort(static_cast<std::int16_t>(fRealUnit));
    stream.WriteFiniteDouble(fScreenCount);
    stream.WriteFiniteDouble(fRealCount);
    stream.WriteShort(static_cast<std::int16_t>(fHorizontal));
    stream.WriteShort(static_cast<std::int16_t>(fVertical));
    WriteRealPoint(stream, fOrigin);
    WriteRealPoint(stream, fExtent);
    stream.WriteFiniteDouble(fZoom);
    stream.WriteFiniteDouble(fPointsPerUnit);
    stream.WriteFiniteDouble(fHStretch);
    stream.WriteFiniteDouble(fVStretch);
    WriteRealRect(stream, fPrintArea);
}

void AScaleManager::Read(AStream& stream) {
    // Fills the settings only. The scales, offsets and pick tolerance keep their former values
    // until Recompute runs.
    fScreenUnit = ReadShortValue(stream);
    fRealUnit = ReadShortValue(stream);
    stream.ReadFiniteDouble(fScreenCount);
    stream.ReadFiniteDouble(fRealCount);
    fHorizontal = ReadShortValue(stream);
    fVertical = ReadShortValue(stream);
    ReadRealPoint(stream, fOrigin);
    ReadRealPoint(stream, fExtent);
    stream.ReadFiniteDouble(fZoom);
    stream.ReadFiniteDouble(fPointsPerUnit);
    stream.ReadFiniteDouble(fHStretch);
    stream.ReadFiniteDouble(fVStretch);
    // Older streams end before the print area. The substitute is the drawing area, so origin and
    // extent must have been read by now.
    if (stream.GetVersion().DataVersion() >= kPrintAreaVersion) {
        ReadRealRect(stream, fPrintArea);
    } else {
        fPrintArea = GetDrawingArea();
    }
    if (!IsDrawableScale(fPointsPerUnit, fZoom, fHStretch, fVStretch)) AStream::FailBadFormat();
}

AStreamTag AScaleManager::StreamTag() const { return AStreamTag("SMgr"); }

AScaleManagerStateInfo::AScaleManagerStateInfo(AScaleManager* manager, AScroller* view)
    : fManager(manager), fView(view) {
    if (fManager != nullptr) fManager->SaveState(*this, 0);
}

void AScaleManagerStateInfo::Restore() {
    if (fManager == nullptr) return;
    // The present settings have to be saved before snapshot 0 replaces them, or Reapply would have
    // nothing to return to.
    fManager->SaveState(*this, 1);
    fManager->RestoreState(*this, 0);
}

std::unique_ptr<AScaleManagerStateInfoBase> AScaleManager::NewStateInfo(AScroller* scroller) {
    // The caller owns the result, which has already taken snapshot 0. It holds plain pointers to
    // this manager and the scroller, so both must outlive its use.
    return std::make_unique<AScaleManagerStateInfo>(this, scroller);
}

void AScaleManagerStateInfo::Reapply() {
    // Snapshot 1 is filled by Restore, so this is meaningful only after an undo.
    if (fManager != nullptr) fManager->RestoreState(*this, 1);
}

void AScaleManager::GetPageSizeAtZoom(std::int32_t& width, std::int32_t& height) const {
    kit::PageInfoRecord record{};
    PRINT_DefQueryPageInfo(record);
    const kit::PageSetting page = kit::DecodePageInfo(record);
    // The zoom is applied before truncation, so the fraction lost is not magnified by it.
    width = static_cast<std::int32_t>((page.PageWidth() - page.left - page.right) * fZoom);
    height = static_cast<std::int32_t>((page.PageHeight() - page.top - page.bottom) * fZoom);
}

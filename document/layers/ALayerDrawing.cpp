// What every layer kind draws with: arcs, markers, ellipses, smoothed lines,
// the root's margins and print-area outline, the information text of the
// point under the pointer, the position marker, and the check of an imported
// extent against the drawing area.
#include "document/layers/ALayer.h"

#include "document/layers/StockDrawing.h"

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/XLayerDocument.h"
#include "framework/ACursorTool.h"
#include "framework/ADialogBox.h"
#include "framework/ADocument.h"
#include "framework/AIcon.h"
#include "framework/AKitResources.h"
#include "framework/AScroller.h"
#include "framework/ATextArea.h"
#include "framework/AToolManager.h"
#include "framework/ATracker.h"
#include "framework/Alerts.h"
#include "framework/base/AErrorState.h"
#include "framework/base/NumberText.h"
#include "kit/backend/dsply.h"
#include "kit/draw/color.h"
#include "kit/dialogs/print.h"
#include "kit/draw/draw.h"
#include "kit/draw/icon.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/sover.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace {

constexpr double kDegreesPerStep = 4.0;
constexpr double kFullCircle = 360.0;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// Curve points of one smoothed leg.
constexpr int kCurveSteps = 10;
constexpr std::size_t kMinInfoText = 20;
// Pens and the pattern of the root's margins and outlines.
constexpr int kPenThin = 1;
constexpr int kPenDotted = 4;
constexpr int kPenThick = 6;
// The position marker: circles from 100 pixels shrinking by a third while
// larger than 3, each shown for 100 ms.
constexpr double kMarkerStart = 100.0;
constexpr double kMarkerShrink = 2.0 / 3.0;
constexpr double kMarkerEnd = 3.0;
constexpr int kMarkerDelayMs = 100;
// The part of the visible area in which a marked point needs no scrolling.
constexpr double kInnerMargin = 0.1;
// Around a marking circle: what is repainted to take it away.
constexpr std::int32_t kMarkerMargin = 2;
constexpr double kImportMargin = 0.05;
// The ring around a highlighted icon.
constexpr std::int32_t kHighlightMargin = 2;
constexpr int kLeftButton = 1;

void SetStockColors(kit::Widget* port, int on, int off) {
    const AColor onColor = AColor::AColorById(on);
    const AColor offColor = AColor::AColorById(off);
    DRAW_SetColors(port, onColor.Get(), offColor.Get());
}

void SetStockPen(kit::Widget* port, int id) {
    const APen pen = APen::APenById(id);
    DRAW_SetPen(port, pen.Get());
}

// The view's whole box in its own coordinates, grown to hold r.
ALocalRect ViewBox(ALayer& view, const ALocalRect& r) {
    ALocalPoint root;
    view.GetRootLocation(root);
    const ALocalSize& size = view.GetSize();
    ALocalRect box{root.x, root.y, size.width, size.height};
    if (box.width <= 0 || box.height <= 0) return r;
    UniteLocalRects(box, r);
    return box;
}

// The length after which the stock pen's dashes repeat, 1 for a solid pen.
std::int32_t DashPeriod(int id) {
    const APen pen = APen::APenById(id);
    double period = 0;
    if (pen.Get() != nullptr) {
        for (const double length : pen.Get()->Dash()) period += length;
    }
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(period)));
}

// Where a dashed line that should start at `from` starts instead so that
// its dashes lie a whole number of periods from `anchor`: at or before
// `from`, and the same for every part of the line that is drawn (a scroll
// keeps the pixels drawn before).
std::int32_t DashAligned(std::int32_t from, std::int32_t anchor, std::int32_t period) {
    const std::int64_t offset = static_cast<std::int64_t>(from) - anchor;
    const std::int64_t rest = ((offset % period) + period) % period;
    return static_cast<std::int32_t>(from - rest);
}

std::string TrimLeft(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// A coordinate as a modeller reads it: fixed notation, to the decimal that
// one pixel of the drawing resolves, at least seven characters wide.
std::string LeftAligned(double value, int decimals) {
    std::string text = numtext::PrintFixed(value, 0, decimals);
    if (text.size() < 7) text.append(7 - text.size(), ' ');
    return text;
}

// The decimals that tell apart two points one pixel apart.
int DecimalsForPixel(double pixel) {
    if (!(pixel > 0.0) || !std::isfinite(pixel)) return 3;
    return std::clamp(static_cast<int>(std::ceil(-std::log10(pixel))), 0, 6);
}

}  // namespace

void ALayer::DoDrawArc(const ALocalPoint& centre, std::int32_t width, std::int32_t height, double start,
                       double end) {
    const double sweep = start < end ? end - start : end + kFullCircle - start;
    int steps = static_cast<int>(sweep / kDegreesPerStep);
    if (steps < 1) steps = 1;
    const std::int32_t rx = width / 2;
    const std::int32_t ry = height / 2;
    const double step = sweep * kRadiansPerDegree / steps;
    std::vector<ALocalPoint> points;
    points.reserve(static_cast<std::size_t>(steps) + 1);
    for (int k = 0; k <= steps; ++k) {
        const double a = start * kRadiansPerDegree + k * step;
        points.push_back(ALocalPoint{static_cast<std::int32_t>(std::cos(a) * rx + centre.x),
                                     static_cast<std::int32_t>(centre.y - std::sin(a) * ry)});
    }
    DrawPolygon(points);
    kit::Widget* port = GetPort();
    if (port == nullptr) return;
    kit::Color* off = DRAW_GetOffColor(port);
    if (off == nullptr || off->IsTransparent()) return;
    kit::Color* on = DRAW_GetOnColor(port);
    DRAW_SetColors(port, COLOR_Transparent, off);
    DrawPolygon({points.front(), points.back(), centre});
    DRAW_SetColors(port, on, off);
}

void ALayer::DoDrawEllipse(const ALocalPoint& centre, std::int32_t width, std::int32_t height) {
    kit::Widget* port = GetPort();
    if (port == nullptr) return;
    kit::Rect rect;
    LocalRectToPort(ALocalRect{centre.x - width / 2, centre.y - height / 2, width, height}, rect);
    DRAW_Ellipse(port, rect);
}

void ALayer::DrawMarker(const ALocalPoint& point, std::int32_t size, std::int32_t filled) {
    if (size == 1) {
        DrawLine(point, point);
        return;
    }
    kit::Widget* port = GetPort();
    if (port == nullptr) return;
    kit::Rect rect;
    LocalRectToPort(ALocalRect{point.x - size / 2, point.y - size / 2, size, size}, rect);
    if (filled != 0) {
        DRAW_Rect(port, rect, true);
    } else {
        DRAW_Ellipse(port, rect);
    }
}

void ALayer::DrawSmoothPolyline(const std::vector<ALocalPoint>& p, std::int32_t smooth) {
    const std::size_t n = p.size();
    if (n < 2) return;
    if (smooth == 0 || n < 3) {
        DrawPolygon(p);
        return;
    }
    const auto mid = [](const ALocalPoint& a, const ALocalPoint& b) {
        return ALocalPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
    };
    bool first = true;
    ALocalPoint last{};
    for (std::size_t i = 2; i <= n - 1; ++i) {
        const ALocalPoint p1 = p[i - 1];
        const ALocalPoint p0 = i == 2 ? p[0] : mid(p[i - 2], p[i - 1]);
        const ALocalPoint p2 = i == n - 1 ? p[n - 1] : mid(p[i - 1], p[i]);
        const double e = std::abs(p1.x - p0.x) + std::abs(p1.y - p0.y) + std::abs(p2.x - p1.x) + std::abs(p2.y - p1.y);
        if (e <= 0.0) continue;
        int m = static_cast<int>(e / (e * 0.1));
        if (m > kCurveSteps) m = kCurveSteps;
        for (int k = 0; k <= m; ++k) {
            const double t = static_cast<double>(k) / m;
            const double a = (1 - t) * (1 - t);
            const double b = 2 * t * (1 - t);
            const double c = t * t;
            const ALocalPoint q{static_cast<std::int32_t>(a * p0.x + b * p1.x + c * p2.x + 0.5),
                                static_cast<std::int32_t>(a * p0.y + b * p1.y + c * p2.y + 0.5)};
            if (!first) DrawLine(last, q);
            first = false;
            last = q;
        }
    }
}

void ALayer::DrawTriangle(const ALocalPoint& a, const ALocalPoint& b, const ALocalPoint& c) {
    DrawPolygon({a, b, c, a});
}

void ALayer::DrawSegments(const std::vector<ALocalPoint>& from, const std::vector<ALocalPoint>& to) {
    const std::size_t n = std::min(from.size(), to.size());
    for (std::size_t i = 0; i < n; ++i) DrawPolygon({from[i], to[i]});
}

void ALayer::DrawRootMargins(const ALocalRect& r) {
    kit::Widget* port = GetPort();
    if (port == nullptr || fScaleManager == nullptr) return;
    ALocalRect d;
    fScaleManager->RealRectToPixel(fScaleManager->GetDrawingArea(), d);
    const std::int32_t right = d.x + d.width;
    const std::int32_t bottom = d.y + d.height;
    const APattern checker = APattern::APatternById4();
    // A strip reaches over the whole view, whatever part r is of it, and
    // its frame's sides other than the page's lie a pen's width outside the
    // view: a margin then looks the same whatever part of it is drawn, and
    // wherever the view is scrolled to (a scroll keeps the pixels drawn).
    const ALocalRect v = ViewBox(*this, r);
    const APen frame = APen::APenById(kPenThin);
    const std::int32_t reach = frame.Get() != nullptr ? frame.Get()->Width() : 1;
    const auto strip = [&](const ALocalRect& area, const ALocalPoint& from, const ALocalPoint& to) {
        SetStockColors(port, stock::kColorGrey, stock::kColorWhite);
        DRAW_SetPattern(port, checker.Get());
        DRAW_SetPen(port, frame.Get());
        DrawRect(area);
        SetStockColors(port, stock::kColorInk, stock::kColorWhite);
        SetStockPen(port, kPenThick);
        DrawLine(from, to);
    };
    if (r.x + r.width > right) {
        strip(ALocalRect{right, v.y - reach, v.x + v.width - right + reach, v.height + 2 * reach},
              ALocalPoint{right, v.y}, ALocalPoint{right, v.y + v.height});
    }
    if (r.y + r.height > bottom) {
        strip(ALocalRect{v.x - reach, bottom, v.width + 2 * reach, v.y + v.height - bottom + reach},
              ALocalPoint{v.x, bottom}, ALocalPoint{v.x + v.width, bottom});
    }
    DRAW_SetPattern(port, PATT_Empty());
}

void ALayer::Draw(const ALocalRect& area) {
    // An error that an earlier evaluation ended quietly (a block formula
    // dividing by zero, in this drawing or before it) is not this layer's:
    // left pending it would give every contour drawn now the empty value.
    // While an error is being handled it stays as it is.
    if (ERR_InError() && std::current_exception() == nullptr) AErrorState::Clear();
    fContext.fKey1 = -1;
    if (fIsRoot != 0 && !PRINT_IsPrinting()) {
        DrawRootMargins(area);
        DrawPageBreaks(area);
    }
    if (IsVisible() != 0) DrawContents(area);
    if (ATracker* tracker = GetCurrentTracker()) tracker->DrawFixedFeedback(this, area);
}

int ALayer::Redraw() {
    if (fIsRoot == 0) return ALayerBase::Redraw();
    XLayerDocument* project = GetLayerDocument();
    if (project != nullptr) project->SetColorDrawingFlag(1);
    const bool printing = PRINT_IsPrinting();
    // A printed page shows its own part of the drawing, wherever the view is
    // scrolled: while a page prints, the scroller stands at that part, and
    // the view's origin follows it as on screen.
    const int drawn = ALayerBase::Redraw();
    if (project != nullptr) project->SetColorDrawingFlag(1);
    ADocument* document = GetDocument();
    kit::Widget* port = GetPort();
    if (printing || drawn == 0 || port == nullptr || document == nullptr || fScaleManager == nullptr ||
        document->GetSecondDisplayFlag() == 0) {
        return drawn;
    }
    ALocalRect print;
    fScaleManager->RealRectToPixel(fScaleManager->GetPrintArea(), print);
    std::int32_t left = print.x + 1;
    std::int32_t top = print.y + 2;
    std::int32_t right = print.x + print.width;
    std::int32_t bottom = print.y + print.height;
    ALocalPoint root;
    GetRootLocation(root);
    const ALocalSize& size = GetSize();
    const std::int32_t viewLeft = root.x;
    const std::int32_t viewTop = root.y;
    left = std::max(left, viewLeft);
    top = std::max(top, viewTop);
    right = std::min(right, root.x + size.width);
    bottom = std::min(bottom, root.y + size.height);
    if (right < left || bottom < top) return drawn;
    // The view's own clip has been let go by now; a dotted side starting
    // before the view must not reach the pixels beside it, which a scroll
    // neither moves nor draws again.
    kit::Rect frame;
    LocalRectToPort(ALocalRect{root.x, root.y, size.width, size.height}, frame);
    if (!DRAW_ClipRect(port, frame)) {
        DRAW_ClipEnd(port);
        return drawn;
    }
    SetStockColors(port, stock::kColorBlue, stock::kColorPaper);
    SetStockPen(port, kPenDotted);
    DRAW_SetPattern(port, PATT_Empty());
    // The dots keep their places from the area's corner wherever the view
    // is scrolled, and a side is drawn whenever it is in view.
    const std::int32_t period = DashPeriod(kPenDotted);
    const std::int32_t fromX = DashAligned(left, print.x + 1, period);
    const std::int32_t fromY = DashAligned(top, print.y + 2, period);
    DrawLine(ALocalPoint{fromX, bottom}, ALocalPoint{right, bottom});
    DrawLine(ALocalPoint{right, fromY}, ALocalPoint{right, bottom});
    if (viewLeft <= print.x + 1) DrawLine(ALocalPoint{left, fromY}, ALocalPoint{left, bottom});
    if (viewTop <= print.y + 2) DrawLine(ALocalPoint{fromX, top}, ALocalPoint{right, top});
    DRAW_ClipEnd(port);
    return drawn;
}

void ALayer::DrawPageBreaks(const ALocalRect& r) {
    kit::Widget* port = GetPort();
    ADocument* document = GetDocument();
    if (fScaleManager == nullptr || document == nullptr || document->GetFirstDisplayFlag() == 0) return;
    std::int32_t pageWidth = 0;
    std::int32_t pageHeight = 0;
    fScaleManager->GetPageSizeAtZoom(pageWidth, pageHeight);
    if (pageWidth <= 0 || pageHeight <= 0) return;
    if (port != nullptr) {
        SetStockColors(port, stock::kColorInk, stock::kColorPaper);
        SetStockPen(port, kPenDotted);
    }
    // The first multiple at or left of the area (the remainder is taken as
    // the arithmetic gives it, so negative coordinates start one page on).
    // Each line runs over the whole view, its dots a whole number of
    // periods from the origin, so that they lie where a drawing of the
    // whole view puts them whatever part r is of it and wherever the view
    // is scrolled to.
    const ALocalRect v = ViewBox(*this, r);
    const std::int32_t period = DashPeriod(kPenDotted);
    const std::int32_t fromY = DashAligned(v.y, 0, period);
    const std::int32_t fromX = DashAligned(v.x, 0, period);
    for (std::int64_t x = r.x - r.x % pageWidth; x < static_cast<std::int64_t>(r.x) + r.width; x += pageWidth) {
        const auto at = static_cast<std::int32_t>(x);
        DrawLine(ALocalPoint{at, fromY}, ALocalPoint{at, v.y + v.height});
    }
    for (std::int64_t y = r.y - r.y % pageHeight; y < static_cast<std::int64_t>(r.y) + r.height; y += pageHeight) {
        const auto at = static_cast<std::int32_t>(y);
        DrawLine(ALocalPoint{fromX, at}, ALocalPoint{v.x + v.width, at});
    }
}

void ALayer::DrawIcon(const AIcon& icon, const ALocalPoint& point, std::int32_t alignment, std::int32_t highlight) {
    kit::Widget* port = GetPort();
    if (port == nullptr || icon.Get() == nullptr) return;
    kit::Point at;
    LocalToPort(point, at);
    const kit::Rect box = icon.AlignedOrigin(at, alignment);
    kit::Color* on = DRAW_GetOnColor(port);
    kit::Color* off = DRAW_GetOffColor(port);
    if (highlight != 0) {
        const kit::Rect ring{static_cast<std::int16_t>(box.x - kHighlightMargin),
                             static_cast<std::int16_t>(box.y - kHighlightMargin),
                             static_cast<std::int16_t>(box.w + 2 * kHighlightMargin),
                             static_cast<std::int16_t>(box.h + 2 * kHighlightMargin)};
        DRAW_FillRect(port, ring);
    }
    DRAW_SetColors(port, on, COLOR_Transparent);
    DRAW_Icon(port, icon.Get(), kit::Point{box.x, box.y});
    DRAW_SetColors(port, on, off);
}

void ALayer::DrawIconCentred(const AIcon& icon, const ALocalRect& rect, std::int32_t highlight) {
    kit::Widget* port = GetPort();
    if (port == nullptr || icon.Get() == nullptr) return;
    if (highlight != 0) {
        kit::Rect ring;
        LocalRectToPort(ALocalRect{rect.x - kHighlightMargin, rect.y - kHighlightMargin,
                                   rect.width + 2 * kHighlightMargin, rect.height + 2 * kHighlightMargin},
                        ring);
        DRAW_FillRect(port, ring);
    }
    DrawIcon(icon, ALocalPoint{rect.x + rect.width / 2, rect.y + rect.height / 2},
             AIcon::kAlignCentre | AIcon::kAlignMiddle, 0);
}

void ALayer::DrawResourceImage(std::int32_t imageNumber, const ALocalRect& rect) {
    AIcon icon(ICON_Create(), 1);
    ICON_SetResImage(icon.Get(), imageNumber);
    std::int16_t width = 0;
    std::int16_t height = 0;
    icon.GetSize(width, height);
    if (width == 0 || height == 0) return;
    DrawIcon(icon, ALocalPoint{rect.x, rect.y}, AIcon::kAlignLeft | AIcon::kAlignTop, 0);
}

kit::Widget* ALayer::GetOverviewPort() {
    auto* scroller = dynamic_cast<AScroller*>(FindScroller(0));
    return scroller != nullptr ? scroller->GetCompanion() : nullptr;
}

void ALayer::DrawOverlayPolygon(const std::vector<ALocalPoint>& points) {
    kit::Widget* overview = GetOverviewPort();
    if (overview == nullptr || points.empty()) return;
    std::vector<kit::Point> port;
    port.reserve(points.size());
    for (const ALocalPoint& p : points) port.push_back(SOVER_Point32ToPoint(overview, p.x, p.y));
    if (port.size() == 1) {
        DRAW_Rect(overview, kit::Rect{port[0].x, port[0].y, 2, 2}, true);
    } else {
        DRAW_Polygon(overview, port.data(), static_cast<int>(port.size()), 0);
    }
}

void ALayer::DrawText(const std::string& text, const ALocalRect& rect, std::int32_t alignment) {
    kit::Widget* port = GetPort();
    if (port == nullptr) return;
    kit::Rect box;
    LocalRectToPort(rect, box);
    DRAW_MultiLineText(port, text, box, alignment);
}

void ALayer::MeasureText(kit::TextExtent& extent, const std::string& text, const AFont* font) {
    kit::Widget* port = GetPort();
    extent = kit::TextExtent{};
    if (port == nullptr) return;
    if (font == nullptr || font->Get() == nullptr) {
        extent = DRAW_QueryMultiLineTextExt(port, text);
        return;
    }
    kit::Font* previous = DRAW_GetFont(port);
    DRAW_SetFont(port, font->Get());
    extent = DRAW_QueryMultiLineTextExt(port, text);
    DRAW_SetFont(port, previous);
}

void ALayer::InvalidateRealRect(const ARealRect& rect) {
    ALocalRect screen;
    RealRectToScreen(rect, screen);
    InvalidateScreenRect(ALocalRect{screen.x - 1, screen.y - 1, screen.width + 2, screen.height + 2});
}

void ALayer::InvalidateRealArea(double x, double y, double width, double height) {
    InvalidateRealRect(ARealRect(x, y, width, height));
}

void ALayer::InvalidateIfShown() {
    kit::Widget* port = GetPort();
    if (port == nullptr || !WGT_IsShown(port)) return;
    if (auto* scroller = dynamic_cast<AScroller*>(FindScroller(0))) scroller->InvalidateContent();
}

void ALayer::SetSelectionShown(std::int32_t shown) {
    const std::int32_t word = shown != 0 ? 1 : 0;
    if (word == fSelectionShown) return;
    fSelectionShown = word;
    InvalidateIfShown();
}

void ALayer::UpdateDisplay() { EVENT_Update(); }

int ALayer::MouseUp(kit::Point position) {
    // The kit takes the released button out of the modifier bits before
    // the release arrives, so the left button is asked of the event.
    ACursorTool* tool = IsCurrent() != 0 ? GetTool(AToolManager::kDoubleClick) : nullptr;
    if (tool == nullptr || EVENT_MouseUserGetButton() != kLeftButton) return AView::MouseUp(position);
    ALocalPoint local;
    PortToLocal(position, local);
    return tool->DoubleClick(local);
}

void ALayer::DoIdle() {
    if (fCurrentTool != nullptr) fCurrentTool->DoIdle();
}

std::string ALayer::GetInfoText(const ALocalPoint& point, AExpression*) {
    ARealPoint real, next;
    ScreenToReal(point, real);
    ScreenToReal(ALocalPoint{point.x + 1, point.y + 1}, next);
    const int decimals = DecimalsForPixel(std::max(std::abs(next.x - real.x), std::abs(next.y - real.y)));
    const std::string unit = fScaleManager != nullptr ? fScaleManager->UnitName() : std::string();
    std::string text =
        unit + " x: " + LeftAligned(real.x, decimals) + " y: " + LeftAligned(real.y, decimals) + "\n ";
    if (text.size() < kMinInfoText) text.append(kMinInfoText - text.size(), ' ');
    return text;
}

int ALayer::ShowStatusAtPoint(kit::Point position, int flag) {
    if (IsCurrent() == 0) return ALayerBase::ShowStatusAtPoint(position, flag);
    ALocalPoint point;
    PortToLocal(position, point);
    if (fFirstInfoField != nullptr) {
        const std::string text = GetInfoText(point, nullptr);
        const std::size_t newline = text.find('\n');
        const std::string first = TrimLeft(text.substr(0, newline));
        const std::string second = newline == std::string::npos ? std::string() : TrimLeft(text.substr(newline + 1));
        fFirstInfoField->SetText(first);
        ADocument* document = GetDocument();
        if (auto* status =
                document != nullptr ? dynamic_cast<ATextArea*>(document->FindNamedWindow("Status*TArea")) : nullptr) {
            if (status->GetText() != second) status->SetText(second);
        }
    }
    if (flag == 0) {
        if (ACursorTool* tool = GetTool(AToolManager::kMoved)) tool->MouseMoved(point, 0);
    }
    return 1;
}

int ALayer::UpdateCursorAndStatus() {
    if (IsCurrent() == 0) return ALayerBase::UpdateCursorAndStatus();
    if (fFirstInfoField != nullptr) fFirstInfoField->SetText(std::string());
    ADocument* document = GetDocument();
    if (auto* status =
            document != nullptr ? dynamic_cast<ATextArea*>(document->FindNamedWindow("Status*TArea")) : nullptr) {
        if (!status->GetText().empty()) status->SetText(std::string());
    }
    return 1;
}

std::vector<ARealPoint>& ALayer::PendingPositions() {
    static std::vector<ARealPoint> points;
    return points;
}

void ALayer::ShowPosition(const ARealPoint& point, std::int32_t) {
    std::vector<ARealPoint>& pending = PendingPositions();
    pending.push_back(point);
    if (pending.size() > 1) return;
    kit::Widget* port = GetPort();
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const ARealPoint target = pending[i];
        ALocalPoint screen;
        RealToScreen(target, screen);
        if (auto* scroller = dynamic_cast<AScroller*>(FindScroller(0))) {
            // The part of the drawing that the scroller shows, against the
            // point in the scroller's own coordinates.
            ALocalRect visible;
            scroller->GetVisibleRect(visible);
            ALocalPoint shown = screen;
            LocalToAbs(shown);
            scroller->AbsToLocal(shown);
            const double insetX = visible.width * kInnerMargin;
            const double insetY = visible.height * kInnerMargin;
            const bool inside = shown.x >= visible.x + insetX && shown.x <= visible.x + visible.width - insetX &&
                                shown.y >= visible.y + insetY && shown.y <= visible.y + visible.height - insetY;
            if (!inside && fScaleManager != nullptr) {
                fScaleManager->SetZoom(fScaleManager->GetZoom(), scroller, &target, 0);
                RealToScreen(target, screen);
            }
        }
        EVENT_ProcessPending();
        if (port == nullptr) continue;
        SetStockColors(port, stock::kColorBlack, stock::kColorWhite);
        DRAW_SetPen(port, PEN_Solid());
        for (double s = kMarkerStart; s > kMarkerEnd; s *= kMarkerShrink) {
            DRAW_SetColors(port, COLOR_Invert(DRAW_GetOnColor(port)), DRAW_GetOffColor(port));
            const auto size = static_cast<std::int32_t>(s);
            DrawMarker(screen, size, 0);
            EVENT_ProcessPending();
            EVENT_WaitDelay(kMarkerDelayMs);
            // The circle goes by repainting what lies under it: drawing it
            // again in inverting ink would draw it back where a repaint of the
            // scrolled view (the display's, late) took it away meanwhile.
            InvalidateScreenRect(ALocalRect{screen.x - size / 2 - kMarkerMargin, screen.y - size / 2 - kMarkerMargin,
                                            size + 2 * kMarkerMargin, size + 2 * kMarkerMargin});
            EVENT_Update();
            SetStockColors(port, stock::kColorBlack, stock::kColorWhite);
        }
        SetStockColors(port, stock::kColorInk, stock::kColorPaper);
    }
    pending.clear();
}

std::int32_t ALayer::FitImportExtent(const ARealRect& extent, std::int32_t documentWasEmpty,
                                     const std::string& pastVerb, const std::string& action,
                                     const std::string& objects) {
    if (extent.width < 0.0 || extent.height < 0.0) return 1;
    if (extent.x == 0.0 && extent.y == 0.0 && extent.width == 0.0 && extent.height == 0.0) return 1;
    if (fScaleManager == nullptr) return 1;
    AScaleManager& scale = *fScaleManager;
    const ARealRect drawing = scale.GetDrawingArea();
    if (drawing.Contains(extent)) return 1;
    // Closing the dialog frees it.
    auto* dialog = new ADialogBox(nullptr, 0, "DialogMod", "dImportOutOfDrawSizeDialogBox");
    dialog->OpenWindow();
    DSPLY_Beep();
    dialog->SetFieldReal("CurTop", scale.GetTop(drawing));
    dialog->SetFieldReal("CurLeft", scale.GetLeft(drawing));
    dialog->SetFieldReal("CurBottom", scale.GetBottom(drawing));
    dialog->SetFieldReal("CurRight", scale.GetRight(drawing));
    dialog->SetFieldReal("ImportTop", scale.GetTop(extent));
    dialog->SetFieldReal("ImportLeft", scale.GetLeft(extent));
    dialog->SetFieldReal("ImportBottom", scale.GetBottom(extent));
    dialog->SetFieldReal("ImportRight", scale.GetRight(extent));
    dialog->SubstitutePlaceholders(objects, pastVerb, action, std::string());
    if (documentWasEmpty != 0) {
        dialog->ShowChild("DocEmpty*Panel");
        dialog->HideChild("DocNotEmpty*Panel");
        dialog->SetButtonSelected("Extend", 0);
        dialog->SetButtonSelected("SetDrawingSize", 1);
    } else {
        dialog->HideChild("DocEmpty*Panel");
        dialog->ShowChild("DocNotEmpty*Panel");
    }
    ARealRect widened(extent.x - kImportMargin * extent.width, extent.y - kImportMargin * extent.height,
                      extent.width * (1.0 + 2.0 * kImportMargin), extent.height * (1.0 + 2.0 * kImportMargin));
    const int answer = dialog->RunModal();
    const int extend = dialog->IsButtonSelected("Extend");
    dialog->Close(0);
    if (answer == 0) return 0;
    ARealRect area = widened;
    if (documentWasEmpty == 0 || extend != 0) {
        area = drawing;
        area.IncludeRect(widened);
    }
    if (scale.ScaleToRect(area) != 0) {
        if (fLayerManager != nullptr) {
            if (AScroller* view = fLayerManager->GetDrawingView()) {
                view->SetScrollArea(nullptr, 0);
                view->InvalidateContent();
            }
        }
        return 1;
    }
    CriticalOkAlert("Sorry, couldn't extend Drawing Size to the required extent!");
    return 0;
}

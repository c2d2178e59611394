/*
 * Handles two sorts of text, told apart by fFontMode: vector texts, placed by a start point, angle
 * and height and drawn as stroke polylines, and font texts, placed in fBoundRect and drawn with a
 * font sized by height and zoom. Vector sizes depend on fTextScale, which AdaptToLayer takes from
 * the layer, so it must run before bounds are asked for. Font texts need RecomputeFont before they
 * can be fitted. The shown text comes from GetDisplayText, which replaces expressions between at
 * signs by their values and may cache the result.
 */
#include "picture/APictText.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/XLayerDocument.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"
#include "framework/base/GeneralValue.h"
#include "geometry/AXformMatrix.h"
#include "kit/draw/font.h"
#include "picture/AStrokeFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>

namespace {

XSaveable* MakeText() { return new APictText(); }
[[maybe_unused]] const int registered = RegisterStreamFactory(&MakeText, AStreamTag("PcTx"));

constexpr double kDegrees = std::numbers::pi / 180.0;

// The largest font size asked of the font engine, in tenths of a point
// (10 000 points, beyond any window; much larger sizes make the engine fail
// and leave its font objects behind).
constexpr int kMostTenths = 100000;

// A font size in tenths of a point from a size in tenths: whole tenths
// towards zero, held to the largest size (a text may be given any height,
// and a huge one or a zoom far in must not overflow the conversion); not a
// number gives 0.
int TenthsOf(double tenths) {
    // Only a value that is not a number differs from itself. std::clamp would pass it on, and its
    // conversion to int is undefined.
    if (!(tenths == tenths)) return 0;
    constexpr double kMost = kMostTenths;
    return static_cast<int>(std::clamp(tenths, -kMost, kMost));
}

// Where the closing at sign of the expression opened at `open` lies, and
// the first comma after the opening one; npos when the text ends inside the
// expression or inside one of its quoted strings.
std::size_t ClosingAt(const std::string& text, std::size_t open, std::size_t& comma) {
    enum { kOutside, kInside, kString, kEscape } state = kInside;
    comma = std::string::npos;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        const char c = text[i];
        // The first comma is noted in any state, even inside a quoted string. The caller treats it
        // as the end of a layer name only if a layer of that name exists.
        if (c == ',' && comma == std::string::npos) comma = i;
        switch (state) {
        case kInside:
            if (c == '@') return i;
            if (c == '"') state = kString;
            break;
        case kString:
            if (c == '"') state = kInside;
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and an at sign behind it stays part of it.
            if (c == '\\') state = kEscape;
            break;
        case kEscape:
            state = kString;
            break;
        case kOutside:
            break;
        }
    }
    return std::string::npos;
}

// The value's text: a string as it is, anything else by its handler.
std::string ValueText(const GeneralValue& value) {
    if (const std::string* text = value.TextValue()) return *text;
    ADataHandler* handler = value.Handler();
    // A value that is no string and has no handler shows as nothing.
    if (handler == nullptr) return {};
    GeneralValue formatted;
    handler->Format(value, formatted, nullptr, nullptr);
    const std::string* text = formatted.TextValue();
    return text != nullptr ? *text : std::string();
}

const char* VerticalWord(std::int32_t alignment) {
    // The bits are tested one by one, so if several are set the first in this order decides; with
    // none of them the word is empty.
    if ((alignment & APictText::kBaseLine) != 0) return "BaseLine";
    if ((alignment & APictText::kBottom) != 0) return "Bottom";
    if ((alignment & APictText::kMiddle) != 0) return "Middle";
    if ((alignment & APictText::kTop) != 0) return "Top";
    return "";
}

const char* HorizontalWord(std::int32_t alignment) {
    // The horizontal bits are compared as one number, not singly: 0x11 is a word of its own and
    // not a mix of 0x10 and 0x01. Zero and unlisted values give "Left".
    switch ((alignment & APictText::kHorizontalMask) >> 8) {
    case 0x02: return "Center";
    case 0x04: return "Right";
    case 0x08: return "Align";
    case 0x10: return "Middle";
    case 0x11: return "Fit";
    default: return "Left";
    }
}

}  // namespace

APictText::APictText() = default;

APictText::APictText(const std::string& text, bool fontMode) : fFontMode(fontMode ? 1 : 0), fText(text) {
    if (fontMode) {
        fFamily = "Helvetica";
        fAlignment = kFontTextAlignment;
    }
}

APictText::~APictText() {
    // Gives back the reference held since RecomputeFont created the font; a vector text normally
    // has none.
    if (fFont != nullptr) fFont->Unref();
}

double APictText::PixelsPerUnitY(ALayer* layer) const {
    auto* scale = layer != nullptr ? dynamic_cast<AScaleManager*>(layer->GetScaleManager()) : nullptr;
    // The factor of the y axis. Without a scale manager one real unit counts as one pixel, so
    // callers can still convert.
    return scale != nullptr ? scale->PointsPerRealUnit(1) : 1.0;
}

double APictText::Zoom(ALayer* layer) const {
    auto* scale = layer != nullptr ? dynamic_cast<AScaleManager*>(layer->GetScaleManager()) : nullptr;
    return scale != nullptr ? scale->GetZoom() : 1.0;
}

// ---- texts and their expressions

void APictText::SetText(const std::string& text) {
    fText = text;
    // Otherwise GetDisplayText would go on returning the value of the old text.
    fCached = false;
}

std::string APictText::GetDisplayText(ALayer* layer) {
    XLayerDocument* document = layer != nullptr ? layer->GetLayerDocument() : nullptr;
    // While values are evaluated directly (automatic update) they may change
    // at any time: the text is evaluated at each drawing.
    const bool caching = document != nullptr && document->GetAutomaticUpdate() == 0;
    if (caching && fCached) return fCachedText;
    std::string text = UnescapeText(fText);
    ALayerManager* manager = layer != nullptr ? layer->GetLayerManager() : nullptr;
    ALayer* root = manager != nullptr ? manager->GetRootLayer() : nullptr;
    std::size_t from = 0;
    for (std::size_t open = text.find('@', from); open != std::string::npos; open = text.find('@', from)) {
        std::size_t comma = std::string::npos;
        const std::size_t close = ClosingAt(text, open, comma);
        // An at sign without a partner begins no expression: it and the rest of the text are shown
        // as they stand.
        if (close == std::string::npos) break;
        std::string source = text.substr(open + 1, close - open - 1);
        ALayer* context = root;
        // In "@A,x+1@" the comma is at 2 and the closing sign at 6, so the name is "A" and the
        // source "x+1". If no layer is called "A" the comma belongs to the expression, which is
        // evaluated whole in the root layer.
        if (comma < close && manager != nullptr) {
            if (ALayer* named = manager->FindLayerByName(text.substr(open + 1, comma - open - 1))) {
                context = named;
                source = text.substr(comma + 1, close - comma - 1);
            }
        }
        AExpression expression(context != nullptr ? context->FunctionAware() : nullptr, nullptr);
        expression.SetText(source);
        // The expression is evaluated at the origin of the bounding rectangle, for vector texts
        // too; SetStartPoint and MoveBy keep that origin in step with the start point.
        AEvaluateContext evaluation(fBoundRect.x, fBoundRect.y, 1);
        evaluation.SetLayer(layer);
        GeneralValue value;
        expression.Evaluate(evaluation, value);
        const std::string shown = ValueText(value);
        text.replace(open, close - open + 1, shown);
        // The scan goes on after the value: a value that holds at signs of
        // its own is shown as it is.
        from = open + shown.size();
    }
    // Without caching the flag and the stored text are both cleared, so a later switch to caching
    // evaluates anew instead of showing an old value.
    fCached = caching;
    fCachedText = caching ? text : std::string();
    return text;
}

// ---- vector texts

double APictText::GetWidth() const {
    // Each byte of the stored text takes the same advance. The width is proportional to the
    // height, which PlaceInRect relies on.
    return static_cast<double>(fText.size()) * fHeight * fTextScale * kAdvance;
}

void APictText::OutlineSegments(std::vector<std::pair<ARealPoint, ARealPoint>>& out) {
    const double w = GetWidth();
    const double h = fHeight;
    double x0 = 0.0;
    if ((fAlignment & kHorizontalMask) == kCenter) x0 = -w / 2.0;
    if ((fAlignment & kHorizontalMask) == kRight) x0 = -w;
    double y0 = 0.0;
    // For a height of 10 the box runs from 4 to 14 for kBottom, from -1 to 9 for kMiddle and from
    // -6 to 4 for kTop, measured from the start point before turning; any other alignment gives 0
    // to 10.
    switch (fAlignment & kVerticalMask) {
    case kBottom: y0 = 0.4 * h; break;
    case kMiddle: y0 = -0.1 * h; break;
    case kTop: y0 = -0.6 * h; break;
    default: break;
    }
    const double c = std::cos(fAngle * kDegrees);
    const double s = std::sin(fAngle * kDegrees);
    const ARealPoint offsets[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
    ARealPoint corners[4];
    for (int i = 0; i < 4; ++i) {
        corners[i] = {fStartPoint.x + offsets[i].x * c - offsets[i].y * s,
                      fStartPoint.y + offsets[i].x * s + offsets[i].y * c};
    }
    // The edges go round the box, so their first points are the four corners, each once.
    // GetRealBounds, GlyphPolylines and TransformedReach read just those first points.
    for (int i = 0; i < 4; ++i) out.emplace_back(corners[i], corners[(i + 1) % 4]);
}

void APictText::GlyphPolylines(ALayer* layer, std::vector<std::vector<ALocalPoint>>& out, bool withFrame) {
    auto* scale = layer != nullptr ? dynamic_cast<AScaleManager*>(layer->GetScaleManager()) : nullptr;
    const double k = scale != nullptr ? scale->GetXYRatio() : 1.0;
    const double f = PixelsPerUnitY(layer);
    const double a = fAngle * kDegrees;
    // The angle as it appears on the screen when the axes have different scales. With a ratio of 2
    // a real angle of 45 degrees becomes about 26.6; with a ratio of 1 it stays. atan2 keeps the
    // quadrant for texts that run backwards.
    const double theta = std::atan2(std::sin(a), k * std::cos(a));
    if (withFrame && layer != nullptr) {
        std::vector<std::pair<ARealPoint, ARealPoint>> edges;
        OutlineSegments(edges);
        std::vector<ALocalPoint> frame;
        for (const auto& edge : edges) {
            ALocalPoint p;
            layer->RealToScreen(edge.first, p);
            frame.push_back(p);
        }
        // Repeats the first corner, which makes five points and closes the frame.
        frame.push_back(frame.front());
        out.push_back(std::move(frame));
    }
    const double h = fHeight;
    double ox = 0.1 * h;
    double oy = -0.1 * h;
    // The pen's start relative to the start point. For a height of 10 it lies at 1.8 for the base
    // line and the bottom, at -8.2 for the middle and at -13 for the top.
    switch (fAlignment & kVerticalMask) {
    case kBaseLine:
    case kBottom: oy += 0.28 * h; break;
    case kMiddle: oy -= 0.72 * h; break;
    case kTop: oy -= 1.2 * h; break;
    default: break;
    }
    if ((fAlignment & kHorizontalMask) == kCenter) ox -= GetWidth() / 2.0;
    if ((fAlignment & kHorizontalMask) == kRight) ox -= GetWidth();
    ALocalPoint start{0, 0};
    if (layer != nullptr) layer->RealToScreen(fStartPoint, start);
    const double ct = std::cos(theta);
    const double st = std::sin(theta);
    // The offset turned by the screen angle, in pixels (y grows downwards).
    double px = start.x + (ox * ct - oy * st) * f;
    double py = start.y - (ox * st + oy * ct) * f;
    // Pixels per glyph unit: kAdvanceUnits units fill exactly one advance, the distance the pen
    // moves after each character.
    const double unit = f * kAdvance * h / AStrokeFont::kAdvanceUnits;
    const AStrokeFont& font = AStrokeFont::Program();
    for (const char c : fText) {
        // The cast keeps bytes above 127 from becoming negative glyph numbers where char is
        // signed.
        for (const AStrokeFont::Polyline& line : font.Glyph(static_cast<unsigned char>(c))) {
            std::vector<ALocalPoint> pixels;
            for (const ARealPoint& g : line) {
                // A text far beyond the screen (a damaged height or start)
                // is held at the screen's far limits.
                pixels.push_back({HeldScreenCoordinate(px + (g.x * ct - g.y * st) * unit),
                                  HeldScreenCoordinate(py - (g.x * st + g.y * ct) * unit)});
            }
            out.push_back(std::move(pixels));
        }
        // The pen moves on even for a glyph without lines, such as a blank. It is kept as a
        // double, so the rounding of single points does not add up along the text.
        px += kAdvance * h * f * ct;
        py -= kAdvance * h * f * st;
    }
}

void APictText::SetStartPoint(const ARealPoint& point) {
    fStartPoint = point;
    // The rectangle shrinks to the new point; MeasureEmptyBox can give a font text its size again
    // from there.
    fBoundRect = ARealRect(point.x, point.y, 0.0, 0.0);
}

void APictText::PlaceInRect(ALayer* layer, const std::string& text, const ARealRect& rect) {
    if (fFontMode != 0) {
        SetBoundRect(rect);
        fAlignment = kTop | kCenter;
        RecomputeFont(layer);
        return;
    }
    SetText(text);
    // The text and the height must be set before GetWidth, which uses both.
    fHeight = rect.height;
    const double width = GetWidth();
    // One step is enough because the width follows the height: a text 50 wide at height 10 in a
    // rectangle 25 wide gets height 5. A text that already fits keeps the full height.
    if (width > rect.width && width > 0.0) fHeight = rect.width / width * fHeight;
    auto* scale = layer != nullptr ? dynamic_cast<AScaleManager*>(layer->GetScaleManager()) : nullptr;
    const bool yDown = scale != nullptr && scale->GetVerticalDirection() == 1;
    const double y = yDown ? rect.y - 0.3 * rect.height : rect.y + 0.3 * rect.height;
    fStartPoint = {rect.x + rect.width / 2.0, y};
    fAlignment = kBaseLine | kCenter;
}

// ---- font texts

void APictText::SetFontFamilySpec(const std::string& family) {
    fFamily = family;
    // Before a font exists only the name is stored; RecomputeFont creates the font from it later.
    if (fFont == nullptr) return;
    kit::FontSpec spec = FONT_QuerySpec(fFont);
    // An empty name leaves the face of the existing font as it is.
    if (!family.empty()) spec.face = kit::MapFamilyName(family);
    spec.style = fStyle;
    FONT_SetSpec(fFont, spec);
}

void APictText::RecomputeFont(ALayer* layer) {
    if (fFontMode == 0) return;
    // A height of 12 at zoom 1.5 asks for 180 tenths, that is 18 points. Zero, negative and
    // invalid heights are raised to 1 tenth below.
    const int tenths = TenthsOf(Zoom(layer) * fHeight * 10.0);
    // The family counts only at this creation; later calls change size and style, and a new family
    // reaches the existing font through SetFontFamilySpec.
    if (fFont == nullptr) fFont = kit::CreateFont(kit::MapFamilyName(fFamily), std::max(tenths, 1), fStyle);
    FONT_SetPtSize(fFont, std::max(tenths, 1));
    FONT_SetStyle(fFont, fStyle);
}

bool APictText::FitToBoundRect(ALayer* layer) {
    // Needs a font to measure with, so RecomputeFont must have run before.
    if (fFontMode == 0 || fFont == nullptr) return false;
    const double f = PixelsPerUnitY(layer);
    const double zoom = Zoom(layer);
    for (int pass = 0; pass < kMostFitPasses; ++pass) {
        double pixels = 0.0;
        for (const char c : fText) pixels += FONT_QueryCharWidth(fFont, c);
        const double measured = f > 0.0 ? pixels / f : pixels;
        // Nothing to measure fits any box but one of negative width.
        const double ratio = measured > 0.0 ? fBoundRect.width / measured : fBoundRect.width >= 0.0 ? 1.0 : -1.0;
        if (ratio >= 1.0) return true;
        // One point below the present size rounded to whole points: at zoom 1 a height of 12 gives
        // 115 / 10 = 11, and 12.6 gives 121 / 10 = 12.
        const double nextPoint = static_cast<double>((std::int64_t{TenthsOf(zoom * fHeight * 10.0)} - 5) / 10) / zoom;
        // The smaller of the two makes each pass go down by a visible step even when the ratio is
        // just below 1. At height 12 a ratio of 0.5 gives 6, and a ratio of 0.99 gives 11 instead
        // of 11.88.
        fHeight = std::min(nextPoint, ratio * fHeight);
        RecomputeFont(layer);
    }
    // The passes are used up; the height stays at the last one tried.
    return false;
}

void APictText::ConvertOldHeight(ALayer* layer) {
    // A negative height marks a value still in real units, as Read leaves it for old font texts.
    // At 12 pixels per unit -2 becomes 24; the result is positive, so a second call changes
    // nothing.
    if (fHeight < 0.0) fHeight = -(fHeight * PixelsPerUnitY(layer));
}

void APictText::MeasureEmptyBox(ALayer* layer) {
    // The font must have the current height, zoom and style before it is measured. A vector text
    // without a font leaves the rectangle alone.
    RecomputeFont(layer);
    if (fFont == nullptr) return;
    const double f = PixelsPerUnitY(layer);
    std::int16_t ascent = 0;
    std::int16_t descent = 0;
    std::int16_t leading = 0;
    FONT_QuerySize(fFont, &ascent, &descent, &leading);
    const double width = (FONT_QueryTextWidth(fFont, fText) + kMeasureMargin) / f;
    const double height = (ascent + descent + kMeasureMargin) / f;
    const double ascentReal = ascent / f;
    fBoundRect.width = width;
    fBoundRect.height = height;
    double dy = 0.0;
    // Moves the rectangle from the anchor point to where the alignment wants it: centred and 40
    // wide, it goes 20 to the left. The shift is added to the present origin, so a second call
    // without SetStartPoint would shift it again.
    switch (fAlignment & kVerticalMask) {
    case kBaseLine: dy = -ascentReal; break;
    case kBottom: dy = -height; break;
    case kMiddle: dy = -height / 2.0; break;
    default: break;
    }
    double dx = 0.0;
    if ((fAlignment & kHorizontalMask) == kCenter) dx = -width / 2.0;
    if ((fAlignment & kHorizontalMask) == kRight) dx = -width;
    fBoundRect.x += dx;
    fBoundRect.y += dy;
}

void APictText::MoveBy(ALayer*, const ARealPoint& offset) {
    fStartPoint.x += offset.x;
    fStartPoint.y += offset.y;
    // Both anchors move in either mode, so the rectangle's origin, where expressions are
    // evaluated, follows a vector text as well.
    fBoundRect.x += offset.x;
    fBoundRect.y += offset.y;
}

bool APictText::CanExport(std::int32_t form, std::int32_t) { return form == kDescription; }

void APictText::AdaptToLayer(ALayer* layer) {
    auto* scale = layer != nullptr ? dynamic_cast<AScaleManager*>(layer->GetScaleManager()) : nullptr;
    // Without a scale manager the last known ratio stays in use.
    if (scale != nullptr) fTextScale = scale->GetXYRatio();
    RecomputeFont(layer);
}

std::int32_t APictText::HitTestHandle(ALayer* layer, ALocalPoint pixel) {
    // A vector text answers 0, no handle, so it cannot be resized by its corners.
    return fFontMode != 0 ? APictObject::HitTestHandle(layer, pixel) : 0;
}

void APictText::GetScreenBounds(AView* view, ALocalRect& bounds) {
    ALayer* layer = LayerOf(view);
    if (layer == nullptr) return;
    // The real bounds of a vector text depend on fTextScale, which may still belong to another
    // scale of the layer.
    if (fFontMode == 0) AdaptToLayer(layer);
    layer->RealRectToScreen(GetRealBounds(view), bounds);
}

ARealRect APictText::GetRealBounds(AView*) {
    if (fFontMode != 0) return fBoundRect;
    std::vector<std::pair<ARealPoint, ARealPoint>> edges;
    OutlineSegments(edges);
    double left = edges[0].first.x;
    double right = left;
    double bottom = edges[0].first.y;
    double top = bottom;
    for (const auto& edge : edges) {
        left = std::min(left, edge.first.x);
        right = std::max(right, edge.first.x);
        bottom = std::min(bottom, edge.first.y);
        top = std::max(top, edge.first.y);
    }
    // The upright rectangle around the turned box, and so larger than the text itself at a slant.
    return ARealRect(left, bottom, right - left, top - bottom);
}

std::function<void()> APictText::KeepShape(int) {
    // Holds the four values that Transform can change in either mode. It refers to this object by
    // pointer and must be called while the object exists.
    return [this, bounds = fBoundRect, angle = fAngle, start = fStartPoint, height = fHeight] {
        fBoundRect = bounds;
        fAngle = angle;
        fStartPoint = start;
        fHeight = height;
    };
}

int APictText::Transform(const AXformMatrix& matrix, int, ARealRect& newBounds) {
    const double a = fAngle * kDegrees;
    if (fFontMode != 0) {
        const ARealPoint o = fBoundRect.Origin();
        const ARealPoint origin = matrix.MapPoint(o);
        const ARealPoint side = matrix.MapPoint({o.x + fBoundRect.width, o.y});
        const ARealPoint up = matrix.MapPoint({o.x, o.y + fBoundRect.height});
        // A point one unit along the text direction. Mapped, it gives the new angle: at 30
        // degrees, a quarter turn of the matrix results in 120.
        const ARealPoint turn = matrix.MapPoint({o.x + std::cos(a), o.y + std::sin(a)});
        // The sides are distances and so stay positive even if the matrix mirrors. The old
        // rectangle is read for all mapped points before it is replaced here.
        fBoundRect = ARealRect(origin.x, origin.y, origin.Distance(side), origin.Distance(up));
        fAngle = std::atan2(turn.y - origin.y, turn.x - origin.x) / kDegrees;
    } else {
        const ARealPoint start = matrix.MapPoint(fStartPoint);
        const ARealPoint turn = matrix.MapPoint({fStartPoint.x + std::cos(a), fStartPoint.y + std::sin(a)});
        const ARealPoint up = matrix.MapPoint({fStartPoint.x, fStartPoint.y + fHeight});
        fStartPoint = start;
        fAngle = std::atan2(turn.y - start.y, turn.x - start.x) / kDegrees;
        // The height is the mapped length of an upright line: enlarging by 2 turns 10 into 20. It
        // does not follow the text's own slant.
        fHeight = start.Distance(up);
    }
    newBounds = GetRealBounds(nullptr);
    return 1;
}

ARealRect APictText::TransformedReach(const AXformMatrix& matrix, int selectedOnly) {
    return TriedTransformReach(matrix, selectedOnly, [this](const ARealRect&) {
        ARealRect reach;
        if (fFontMode != 0) {
            reach.IncludeReach(fBoundRect);
            return reach;
        }
        // Included separately because the box need not contain it: with kBottom the box begins 0.4
        // of the height away from the start point.
        reach.IncludeReach(fStartPoint);
        std::vector<std::pair<ARealPoint, ARealPoint>> edges;
        OutlineSegments(edges);
        for (const auto& edge : edges) reach.IncludeReach(edge.first);
        return reach;
    });
}

// ---- description and project file

void APictText::WriteDescriptionBegin(std::ostream& out) {
    out << "Text:";
    APictObject::WriteDescriptionBegin(out);
}

void APictText::WriteDescriptionBody(std::ostream& out) {
    out << "Text: \"" << EscapeText(fText) << "\"\r\n";
    out << "Height: " << fHeight << "\r\n";
    out << "VAlignment: " << VerticalWord(fAlignment) << "\r\n";
    out << "HAlignment: " << HorizontalWord(fAlignment) << "\r\n";
    // The two sorts are described by different keys: a font text by font, style and rectangle, a
    // vector text by angle and start point.
    if (fFontMode != 0) {
        out << "Font: \"" << EscapeText(fFamily) << "\"\r\n";
        out << "Style: " << fStyle << "\r\n";
        out << "Bound Rect: { Origin: { x: " << fBoundRect.x << "\r\ny: " << fBoundRect.y << "}\r\nExtent:{x: "
            << fBoundRect.width << "\r\ny: " << fBoundRect.height << "}}\r\n";
        if (fDrawFrame) out << "Draw Frame: 1\r\n";
    } else {
        out << "Angle: " << fAngle << "\r\n";
        out << "Start Point:{ x: " << fStartPoint.x << "\r\ny: " << fStartPoint.y << "}\r\n";
    }
    APictObject::WriteDescriptionBody(out);
}

void APictText::Write(AStream& stream) {
    APictObject::Write(stream);
    stream.WriteString(fText);
    WriteFiniteRealPoint(stream, fStartPoint);
    stream.WriteFiniteDouble(fAngle);
    stream.WriteFiniteDouble(fHeight);
    stream.WriteInt(fAlignment);
    stream.WriteBool(fFontMode != 0);
    stream.WriteString(fFamily);
    stream.WriteInt(fStyle);
    WriteFiniteRealRect(stream, fBoundRect);
    stream.WriteBool(fOpaque);
    stream.WriteBool(fDrawFrame);
    stream.WriteBool(fCached);
    // The text follows its flag only when that is set; Read tests the same flag, or all later data
    // would be read out of place.
    if (fCached) stream.WriteString(fCachedText);
}

void APictText::Read(AStream& stream) {
    APictObject::Read(stream);
    const AVersion& version = stream.GetVersion();
    const int data = version.DataVersion();
    // Streams of this data version and release hold the frame and cache fields even where the
    // version limits below would leave them out.
    const bool releaseNine = data == kReleaseNineVersion && version.Release() == kReleaseNine;
    stream.ReadString(fText);
    stream.ReadFiniteDouble(fStartPoint.x).ReadFiniteDouble(fStartPoint.y);
    stream.ReadFiniteDouble(fAngle);
    // Each field gets its default before the version test, so an older stream does not keep values
    // this object had before.
    fHeight = kDefaultHeight;
    if (data >= kFirstVersionWithHeight) stream.ReadFiniteDouble(fHeight);
    fAlignment = kBaseLine;
    if (data >= kFirstVersionWithAlignment) stream.ReadInt(fAlignment);
    bool fontMode = false;
    if (data >= kFirstVersionWithFontMode) stream.ReadBool(fontMode);
    fFontMode = fontMode ? 1 : 0;
    if (data >= kFirstVersionWithFont) {
        stream.ReadString(fFamily);
        stream.ReadInt(fStyle);
        stream.ReadFiniteDouble(fBoundRect.x).ReadFiniteDouble(fBoundRect.y);
        stream.ReadFiniteDouble(fBoundRect.width).ReadFiniteDouble(fBoundRect.height);
    } else {
        fFamily = "Helvetica";
        fStyle = 0;
        fBoundRect = ARealRect(fStartPoint.x, fStartPoint.y, 0.0, 0.0);
        // The sign marks the height for ConvertOldHeight, since the conversion needs a layer's
        // scale, which is not at hand while reading.
        if (fFontMode != 0) fHeight = -fHeight;
    }
    fOpaque = false;
    fDrawFrame = false;
    if (data >= kFirstVersionWithFrame || releaseNine) stream.ReadBool(fOpaque).ReadBool(fDrawFrame);
    // Cleared first, so a stream without the cache fields makes GetDisplayText evaluate the text
    // afresh.
    fCached = false;
    fCachedText.clear();
    if (data >= kFirstVersionWithCache || releaseNine) {
        stream.ReadBool(fCached);
        if (fCached) stream.ReadString(fCachedText);
    }
}

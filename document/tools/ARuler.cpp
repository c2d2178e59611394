/*
 * Draws the rulers with their ticks, labels and print-area markers, and turns mouse presses into
 * print-area edits. Draw converts the visible part to a real range, asks ComputeRulerStep for a
 * tick distance and FirstRulerTick for a start, then walks the range one major tick at a time.
 * Labels are put together from icons held in two shared tables. Static objects register the icon
 * loading and install the ruler maker at start-up.
 */
#include "document/tools/ARuler.h"

#include <array>
#include <cassert>
#include <cmath>

#include "document/tools/APrintAreaTracker.h"
#include "framework/ACommand.h"
#include "framework/AIcon.h"
#include "framework/AScaleManagerBase.h"
#include "framework/AScroller.h"
#include "framework/ProgramEntry.h"
#include "framework/base/NumberText.h"
#include "geometry/ARealRect.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"

namespace {

constexpr const char* kIconModule = "Zoom";
// Covers codes 0 to 254; DrawLabel shows code 255 with the icon of the space.
constexpr int kIconCount = 255;
// The stock colours, pattern and pen of the drawing.
constexpr int kBlue = 7;
constexpr int kBlack = 3;
constexpr int kMarkerPattern = 4;

using IconTable = std::array<AIcon, kIconCount>;

struct LabelIcons {
    IconTable horizontal;
    IconTable vertical;
    bool loaded = false;
};

LabelIcons& Icons() {
    // Constructed on the first call, so the tables exist even if another static initialiser asks
    // for them early.
    static LabelIcons icons;
    return icons;
}

// The icon name of a character, after "Number" or "RotNumber".
std::string IconSuffix(int c) {
    // A label "-2.5" uses the icons Minus, 2, Dot and 5; a character with no icon of its own
    // becomes Space.
    if (c >= '0' && c <= '9') return std::string(1, static_cast<char>(c));
    switch (c) {
        case 'E':
        case 'e': return "Exp";
        case '.': return "Dot";
        case '-': return "Minus";
        case '+': return "Plus";
        default: return "Space";
    }
}

const RegisterStartupFunction gLoadIcons(&ARuler::LoadLabelIcons);

ARulerBase* MakeRuler(std::int32_t orientation, AScroller* scroller) { return new ARuler(orientation, scroller); }

// The comma expression calls SetMaker during static initialisation; the bool only gives that call
// something to initialise.
const bool gMakerInstalled = (ARulerBase::SetMaker(&MakeRuler), true);

// Sets the port's colours (a stock colour on transparent), a solid pen and
// a pattern; the port keeps its own references.
void UseColors(kit::Widget* port, int colorId, kit::Pattern* pattern) {
    kit::Color* on = COLOR_LoadById(colorId);
    DRAW_SetColors(port, on, COLOR_Transparent);
    kit::Unref(on);
    DRAW_SetPen(port, PEN_Solid());
    DRAW_SetPattern(port, pattern);
}

kit::Point P16(std::int32_t x, std::int32_t y) {
    // Points hold 16-bit coordinates, so the values passed in must fit that range.
    return kit::Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}

void DrawTriangle(kit::Widget* port, kit::Point a, kit::Point b, kit::Point c) {
    // The first corner is repeated to close the outline.
    const kit::Point points[4] = {a, b, c, a};
    DRAW_Polygon(port, points, 4, 0);
}

// The characters of a label as icons of a table, the first box at (x, y),
// each following one (dx, dy) further.
void DrawLabel(kit::Widget* port, const IconTable& table, const std::string& label, std::int32_t x,
               std::int32_t y, std::int32_t dx, std::int32_t dy) {
    // Loading fills the same static arrays in place, so the table reference received by this
    // function stays valid.
    if (!Icons().loaded) ARuler::LoadLabelIcons();
    for (const char ch : label) {
        // A plain char may be negative, which would index before the start of the table.
        const auto c = static_cast<unsigned char>(ch);
        DRAW_Icon(port, table[c < kIconCount ? c : ' '].Get(), P16(x, y));
        x += dx;
        y += dy;
    }
}

}  // namespace

// Finds the round step whose pixel length is closest to the target t. With spacing 70 and 50
// pixels per unit, t is 101, unit is 10 and e is 500 pixels; the factor 0.2 gives 100 pixels, the
// nearest, so the step is 2 with 2 subdivisions.
double ComputeRulerStep(double spacing, double pixelsPerUnit, std::int32_t& subdivisions) {
    const double wanted = spacing * 1.43;
    const double t = std::copysign(std::ceil(std::fabs(wanted)), wanted);
    const double c = std::floor(std::log10(pixelsPerUnit));
    const double d = std::floor(std::log10(t));
    // This scaling puts e in the same decade as t, so their ratio stays between 0.1 and 10 and the
    // factors 0.2 to 5 are enough.
    const double unit = std::pow(10.0, d - c);
    const double e = pixelsPerUnit * unit;
    struct Choice {
        double factor;
        double step;
        std::int32_t subdivisions;
    };
    // The subdivisions keep minor ticks on round values: a step of 5 has minors 1 apart, a step of
    // 2 also 1 apart, and a step of 0.5 has them 0.1 apart.
    const std::array<Choice, 5> choices = {{{1.0, unit, 5},
                                            {2.0, 2.0 * unit, 2},
                                            {0.5, unit / 2.0, 5},
                                            {5.0, 5.0 * unit, 5},
                                            {0.2, unit / 5.0, 2}}};
    std::array<double, 5> distance{};
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // Logarithms compare ratios, so a step half as long as wanted counts as being as far off
        // as one twice as long.
        distance[i] = std::fabs(std::log(choices[i].factor * e) - std::log(t));
    }
    for (std::size_t i = 0; i < choices.size(); ++i) {
        bool best = true;
        for (std::size_t j = 0; j < choices.size(); ++j) {
            // A comparison with a NaN fails, so no step wins then.
            if (!(distance[i] <= distance[j])) best = false;
        }
        // On a tie the earlier entry of the table wins.
        if (best) {
            subdivisions = choices[i].subdivisions;
            return choices[i].step;
        }
    }
    return -1.0;
}

// The result lies before the start, so minor ticks and labels reaching into view are not missed.
// Start 12.3 with step 5 gives 5, and -12.3 gives -15; since truncation goes towards zero, without
// the subtraction the latter would give -10, inside the range. The tiny shift makes a start
// exactly on a tick count as just before it, so 10 gives 0.
double FirstRulerTick(double start, double step) { return (std::trunc((start - 1e-10 * step) / step) - 1.0) * step; }

std::string RulerLabel(double value) { return numtext::PrintGeneral(value, 0, 7); }

void ARuler::LoadLabelIcons() {
    LabelIcons& icons = Icons();
    for (int c = 0; c < kIconCount; ++c) {
        icons.horizontal[c] = AIcon(kIconModule, "Number" + IconSuffix(c));
        icons.vertical[c] = AIcon(kIconModule, "RotNumber" + IconSuffix(c));
    }
    icons.loaded = true;
}

void ARuler::Draw(const kit::Rect& part, ALocalPoint contentOrigin) {
    AScroller* scroller = GetScroller();
    AScaleManagerBase* manager = GetScaleManager();
    kit::Widget* port = scroller != nullptr ? scroller->GetPort() : nullptr;
    // A ruler draws only once its document has given it the scale manager.
    if (port == nullptr || manager == nullptr) return;
    if (DRAW_ClipRect(port, part)) {
        kit::Pattern* markers = PATT_LoadById(kMarkerPattern);
        UseColors(port, kBlue, markers);
        kit::Unref(markers);
        // Drawn before the ticks, so that ticks and labels lie on top of the markers.
        DrawPrintAreaMarkers(part, contentOrigin);
        UseColors(port, kBlack, PATT_Empty());

        const bool horizontal = IsHorizontal();
        const double pixelsPerUnit = manager->PixelsPerUnit(horizontal ? 2 : -1);
        ARealRect shown;
        manager->PixelRectToReal(ALocalRect{contentOrigin.x, contentOrigin.y, part.w, part.h}, shown);
        const double start = horizontal ? shown.x : shown.y;
        const double length = horizontal ? shown.width : shown.height;
        std::int32_t subdivisions = 1;
        const double step = ComputeRulerStep(kRulerSpacing, pixelsPerUnit, subdivisions);
        // An exact comparison is enough, as -1.0 is returned as a literal when no step is found.
        if (step != -1.0) {
            double v = FirstRulerTick(start, step);
            for (;;) {
                const auto tick = [&](double value, std::int32_t tickLength, int noLabel) {
                    if (horizontal) {
                        DrawHorizontalTick(part, contentOrigin, value, tickLength, noLabel);
                    } else {
                        DrawVerticalTick(part, contentOrigin, value, tickLength, noLabel);
                    }
                };
                tick(v, kMajorTick, 0);
                // With v at 10, a step of 5 and 5 subdivisions, this draws minor ticks at 11, 12,
                // 13 and 14.
                for (std::int32_t i = 1; i < subdivisions; ++i) tick(v + i * step / subdivisions, kMinorTick, 1);
                // A step too small to move v any further ends the ruler.
                if (!(v < start + length) || v + step == v) break;
                v += step;
            }
        }
    }
    // Runs whether or not DRAW_ClipRect returned true, so each clip is paired with an end.
    DRAW_ClipEnd(port);
}

void ARuler::DrawPrintAreaMarkers(const kit::Rect& r, ALocalPoint o) {
    AScaleManagerBase* manager = GetScaleManager();
    kit::Widget* port = GetScroller() != nullptr ? GetScroller()->GetPort() : nullptr;
    if (manager == nullptr || port == nullptr) return;
    const ARealRect area = manager->GetPrintArea();
    ALocalPoint p;
    if (IsHorizontal()) {
        const std::int32_t half = r.h / 2;
        manager->RealToPixel(ARealPoint{manager->PrintAreaLeft(area), 0.0}, p);
        // A content pixel becomes a port position by removing the content origin and adding the
        // part's: 150 with origin 100 and a part at 20 gives 70.
        std::int32_t x = r.x + p.x - o.x;
        // The upright side stands on the edge and the tip points into the print area. For an edge
        // at x 100 on a ruler of height 16 at y 0, the corners are (100, 16), (100, 0) and (108,
        // 8).
        DrawTriangle(port, P16(x, r.y + r.h), P16(x, r.y), P16(x + half, r.y + r.h - half));
        manager->RealToPixel(ARealPoint{manager->PrintAreaRight(area), 0.0}, p);
        x = r.x + p.x - o.x;
        DrawTriangle(port, P16(x, r.y + r.h), P16(x, r.y), P16(x - half, r.y + r.h - half));
    } else {
        const std::int32_t half = r.w / 2;
        manager->RealToPixel(ARealPoint{0.0, manager->PrintAreaBottom(area)}, p);
        std::int32_t y = r.y + p.y - o.y;
        DrawTriangle(port, P16(r.x, y), P16(r.x + r.w, y), P16(r.x + half, y - half));
        manager->RealToPixel(ARealPoint{0.0, manager->PrintAreaTop(area)}, p);
        y = r.y + p.y - o.y;
        DrawTriangle(port, P16(r.x, y), P16(r.x + r.w, y), P16(r.x + half, y + half));
    }
}

void ARuler::DrawHorizontalTick(const kit::Rect& r, ALocalPoint o, double value, std::int32_t length, int noLabel) {
    AScaleManagerBase* manager = GetScaleManager();
    // Scroller and manager are used unchecked here; Draw has tested both before it calls this.
    kit::Widget* port = GetScroller()->GetPort();
    ALocalPoint p;
    manager->RealToPixel(ARealPoint{value, 0.0}, p);
    const std::int32_t x = r.x + p.x - o.x;
    const std::int32_t bottom = r.y + r.h;
    DRAW_Line(port, P16(x, bottom), P16(x, bottom - length));
    if (noLabel != 0) return;
    const std::string label = RulerLabel(value);
    const auto count = static_cast<std::int32_t>(label.size());
    // Three pixels per character is half the advance, which roughly centres the label: "100" has
    // its boxes at x - 9, x - 3 and x + 3.
    DrawLabel(port, Icons().horizontal, label, x - 3 * count, bottom - 11, kLabelAdvance, 0);
}

void ARuler::DrawVerticalTick(const kit::Rect& r, ALocalPoint o, double value, std::int32_t length, int noLabel) {
    AScaleManagerBase* manager = GetScaleManager();
    kit::Widget* port = GetScroller()->GetPort();
    ALocalPoint p;
    manager->RealToPixel(ARealPoint{0.0, value}, p);
    const std::int32_t y = r.y + p.y - o.y;
    const std::int32_t right = r.x + r.w;
    DRAW_Line(port, P16(right, y), P16(right - length, y));
    if (noLabel != 0) return;
    const std::string label = RulerLabel(value);
    const auto count = static_cast<std::int32_t>(label.size());
    // The text runs upwards, hence the negative advance. For "100" at y 50 the boxes start at 51,
    // 45 and 39.
    DrawLabel(port, Icons().vertical, label, right - 11, y + 3 * count - kLabelBox, 0, -kLabelAdvance);
}

void ARuler::MouseDown(kit::Point point) {
    AScroller* scroller = GetScroller();
    if (scroller == nullptr || GetScaleManager() == nullptr) return;
    ALocalPoint content;
    RulerToContent(content, point);
    auto* tracker = new APrintAreaTracker(scroller->GetNextHandler(), this, scroller, GetScaleManager(), content);
    // The tracker is built just to find out whether the press hits an edge. If it does not, the
    // tracker was never posted and must be deleted here.
    if (tracker->HasEdge() != 0) {
        scroller->PostCommand(tracker);
    } else {
        delete tracker;
    }
}

void ARuler::DoubleClick(kit::Point) {
    AScroller* scroller = GetScroller();
    if (scroller == nullptr || GetScaleManager() == nullptr) return;
    ACommandHandler* document = scroller->GetNextHandler();
    if (document == nullptr) return;
    // The scale manager may return no command, in which case nothing is posted.
    if (ACommand* command = GetScaleManager()->NewPrintAreaDialogCommand(document)) document->PostCommand(command);
}

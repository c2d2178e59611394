/*
 * Offers drawing on a widget as plain functions, nearly all of which fetch the widget's port with
 * PortOf and pass the call on. State set by one call, such as pen, colours, font or clip, stays in
 * that port and governs later drawing on the same widget. DRAW_ClipWgt also checks the window's
 * state, and the two invalidation functions deal with the window's area to redraw instead of the
 * port.
 */
#include "kit/draw/draw.h"

#include "kit/draw/WindowSurface.h"
#include "kit/objects/internal.h"
#include "kit/objects/wgt.h"

using kit::PortOf;

// The widget must not be null, here and in the other calls on a port: PortOf answers null for it
// and the result is used at once.
void DRAW_SetPen(kit::Widget* p, kit::Pen* pen) { PortOf(p)->SetPen(pen); }
void DRAW_SetColors(kit::Widget* p, kit::Color* on, kit::Color* off) { PortOf(p)->SetColors(on, off); }
void DRAW_SetPattern(kit::Widget* p, kit::Pattern* pattern) { PortOf(p)->SetPattern(pattern); }
void DRAW_SetPatternOrigin(kit::Widget* p, kit::Point at) { PortOf(p)->SetPatternAnchor(at); }
void DRAW_SetFont(kit::Widget* p, kit::Font* font) { PortOf(p)->SetFont(font); }
// Asking is enough to make the port when the widget has none yet, so the answer then reflects the
// widget's own settings.
kit::Color* DRAW_GetOnColor(kit::Widget* p) { return PortOf(p)->GetOnColor(); }
kit::Color* DRAW_GetOffColor(kit::Widget* p) { return PortOf(p)->GetOffColor(); }
kit::Pen* DRAW_GetPen(kit::Widget* p) { return PortOf(p)->GetPen(); }
kit::Pattern* DRAW_GetPattern(kit::Widget* p) { return PortOf(p)->GetPattern(); }
kit::Font* DRAW_GetFont(kit::Widget* p) { return PortOf(p)->GetFont(); }

void DRAW_SetContext(kit::Widget* p, kit::Color* on, kit::Color* off, kit::Pen* pen,
                     kit::Pattern* pattern, kit::Font* font) {
    PortOf(p)->SetContext(on, off, pen, pattern, font);
}

void DRAW_Line(kit::Widget* p, kit::Point from, kit::Point to) { PortOf(p)->Line(from, to); }
// Reads 2 * pairs points from ends.
void DRAW_Lines(kit::Widget* p, const kit::Point* ends, int pairs) { PortOf(p)->Lines(ends, pairs); }
void DRAW_Rect(kit::Widget* p, const kit::Rect& r, bool filled) { PortOf(p)->Rectangle(r, filled); }
void DRAW_FillRect(kit::Widget* p, const kit::Rect& r) { PortOf(p)->FillRect(r); }
void DRAW_Ellipse(kit::Widget* p, const kit::Rect& r) { PortOf(p)->Ellipse(r); }

void DRAW_Arc(kit::Widget* p, const kit::Rect& r, int startDegrees, int arcDegrees) {
    PortOf(p)->Arc(r, startDegrees, arcDegrees);
}

// The points lie end to end: counts {3, 4} take 7 points, and the second polygon starts at
// points[3].
void DRAW_Polygons(kit::Widget* p, const kit::Point* points, const int* counts, int polygons) {
    PortOf(p)->Polygons(points, counts, polygons);
}

void DRAW_PolygonPath(kit::Widget* p, const kit::Point* points, const int* counts, int parts) {
    PortOf(p)->PolygonPath(points, counts, parts);
}

void DRAW_Polygon(kit::Widget* p, const kit::Point* points, int count, int fillFlags) {
    PortOf(p)->Polygon(points, count, fillFlags);
}

void DRAW_Text(kit::Widget* p, int x, int y, const std::string& text) { PortOf(p)->Text(x, y, text); }

void DRAW_MultiLineText(kit::Widget* p, const std::string& text, const kit::Rect& r, int flags) {
    PortOf(p)->MultiLineText(text, r, flags);
}

std::int16_t DRAW_QueryTextExt(kit::Widget* p, const std::string& text) {
    return PortOf(p)->TextWidth(text);
}

kit::TextExtent DRAW_QueryMultiLineTextExt(kit::Widget* p, const std::string& text) {
    return PortOf(p)->MultiLineTextExtent(text);
}

void DRAW_Icon(kit::Widget* p, const kit::Icon* icon, kit::Point at) { PortOf(p)->DrawIcon(icon, at); }

void DRAW_Image(kit::Widget* p, const kit::Image* image, const kit::Rect& r) {
    PortOf(p)->DrawImage(image, r);
}

bool DRAW_ClipRect(kit::Widget* p, const kit::Rect& r) { return PortOf(p)->ClipRect(r); }

bool DRAW_ClipRects(kit::Widget* p, const std::vector<kit::Rect>& rects) {
    return PortOf(p)->ClipRects(rects);
}

bool DRAW_ClipWgt(kit::Widget* w) {
    kit::Port* port = PortOf(w);
    // Pushed before the window is looked at, so there is a clip to end even when the answer is
    // false. The rectangle starts at (0, 0) because the port works in the widget's own
    // coordinates.
    const bool inside = port->ClipRect(kit::MakeRect(0, 0, w->box.w, w->box.h));
    bool open = false;
    // Climbs to the nearest window. A widget outside any window leaves open false, and a minimized
    // window counts as not open.
    for (kit::Object* o = w; o; o = o->parent) {
        if (kit::Widget* widget = o->AsWidget()) {
            if (kit::Window* window = widget->AsWindow()) {
                open = window->open && !window->minimized;
                break;
            }
        }
    }
    return inside && open;
}

void DRAW_ClipEnd(kit::Widget* p) { PortOf(p)->ClipEnd(); }
kit::Rect DRAW_QueryClipRgnBounds(kit::Widget* p) { return PortOf(p)->ClipBounds(); }
std::vector<kit::Rect> DRAW_QueryClipRgn(kit::Widget* p) { return PortOf(p)->ClipRegion(); }

void DRAW_InvalRect(kit::Widget* w, const kit::Rect& r) { WGT_Inval(w, &r); }

void DRAW_ValidRect(kit::Widget* p, const kit::Rect& r) {
    // Only the origin is used, to bring r from widget to surface coordinates.
    const kit::PortTarget t = kit::TargetOf(p);
    kit::Window* window = WGT_GetWindow(p);
    if (!window) return;
    // The invalid area is in client coordinates, below the menu bar.
    const kit::Rect valid = kit::Offset(r, t.originX, t.originY - kit::detail::MenuBarHeight(window));
    // The invalid area goes by whole parts: those that r covers.
    kit::detail::RemoveInvalid(window, valid);
}

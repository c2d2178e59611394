// DRAW_: drawing on a port.  A port is a widget: drawing is in the widget's
// coordinates, clipped to the widget (and its parents) and to the port's clip
// stack, with the port's pen, colours (on = foreground, off = background),
// pattern and font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/draw/Port.h"
#include "kit/objects/object.h"

// Drawing state.  The getters answer the port's resource without taking a
// reference for the caller.
void DRAW_SetPen(kit::Widget* p, kit::Pen* pen);
void DRAW_SetColors(kit::Widget* p, kit::Color* on, kit::Color* off);
void DRAW_SetPattern(kit::Widget* p, kit::Pattern* pattern);
// Anchors the port's fill patterns at a point of the port (by default they
// are anchored at the window's origin).
void DRAW_SetPatternOrigin(kit::Widget* p, kit::Point at);
void DRAW_SetFont(kit::Widget* p, kit::Font* font);
kit::Color* DRAW_GetOnColor(kit::Widget* p);
kit::Color* DRAW_GetOffColor(kit::Widget* p);
kit::Pen* DRAW_GetPen(kit::Widget* p);
kit::Pattern* DRAW_GetPattern(kit::Widget* p);
kit::Font* DRAW_GetFont(kit::Widget* p);
void DRAW_SetContext(kit::Widget* p, kit::Color* on, kit::Color* off, kit::Pen* pen,
                     kit::Pattern* pattern, kit::Font* font);

// Primitives.  Rectangles and ellipses are framed with the pen and, when the
// pattern is not empty (or `filled` is asked), filled with the pattern in on
// over off.  A polygon is closed (its last point joined to its first) and
// filled likewise; fill flags 0 is the only kind.
void DRAW_Line(kit::Widget* p, kit::Point from, kit::Point to);
// `pairs` lines, from ends[2i] to ends[2i + 1]: the pixels of as many
// DRAW_Line calls, drawn in one pass.
void DRAW_Lines(kit::Widget* p, const kit::Point* ends, int pairs);
void DRAW_Rect(kit::Widget* p, const kit::Rect& r, bool filled = false);
void DRAW_FillRect(kit::Widget* p, const kit::Rect& r);  // solid, in the on colour
void DRAW_Ellipse(kit::Widget* p, const kit::Rect& r);
void DRAW_Arc(kit::Widget* p, const kit::Rect& r, int startDegrees, int arcDegrees);
void DRAW_Polygon(kit::Widget* p, const kit::Point* points, int count, int fillFlags);
// `polygons` polygons, polygon i of counts[i] points following polygon
// i - 1's: the pixels of as many DRAW_Polygon calls, drawn in one pass.
void DRAW_Polygons(kit::Widget* p, const kit::Point* points, const int* counts, int polygons);
// `parts` closed parts, part i of counts[i] points following part i - 1's,
// as one path filled by the even-odd rule and framed with the pen: a shape
// of separate pieces (a mesh's elements of one colour) in one call.
void DRAW_PolygonPath(kit::Widget* p, const kit::Point* points, const int* counts, int parts);
void DRAW_Text(kit::Widget* p, int x, int y, const std::string& text);
void DRAW_MultiLineText(kit::Widget* p, const std::string& text, const kit::Rect& r, int flags);
std::int16_t DRAW_QueryTextExt(kit::Widget* p, const std::string& text);
kit::TextExtent DRAW_QueryMultiLineTextExt(kit::Widget* p, const std::string& text);
void DRAW_Icon(kit::Widget* p, const kit::Icon* icon, kit::Point at);
// Stretches an image into a rectangle.
void DRAW_Image(kit::Widget* p, const kit::Image* image, const kit::Rect& r);

// Clipping.  A push intersects with the current clip and answers false when
// nothing is left; the caller pops with DRAW_ClipEnd either way.
bool DRAW_ClipRect(kit::Widget* p, const kit::Rect& r);
// Pushes the union of rectangles (a scroll area and its rulers together).
bool DRAW_ClipRects(kit::Widget* p, const std::vector<kit::Rect>& rects);
// Pushes the whole widget; false when it cannot be drawn into now (hidden,
// or not in an open window).
bool DRAW_ClipWgt(kit::Widget* w);
void DRAW_ClipEnd(kit::Widget* p);
kit::Rect DRAW_QueryClipRgnBounds(kit::Widget* p);
std::vector<kit::Rect> DRAW_QueryClipRgn(kit::Widget* p);

// Invalidation: the rectangle (widget coordinates) is drawn again at the
// next update; DRAW_ValidRect takes back what the rectangle covers.
void DRAW_InvalRect(kit::Widget* w, const kit::Rect& r);
void DRAW_ValidRect(kit::Widget* p, const kit::Rect& r);

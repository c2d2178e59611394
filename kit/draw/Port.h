// A port: the drawing state and clip stack of one widget, and the drawing
// primitives that work in the widget's coordinates on its window's surface.
//
// The port asks its target where it draws: the surface, the widget's origin
// on it and the part of the surface the widget may cover (its box cut by
// its ancestors').  Everything drawn is clipped to that part and to the
// clip stack.  Fills and outlines are drawn without antialiasing; with the
// inverting colour as on colour a primitive's pixels are inverted once, so
// that drawing it twice restores them.
#pragma once

#include <cairo.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/draw/EvenOddRuns.h"
#include "kit/draw/Geometry.h"
#include "kit/draw/color.h"
#include "kit/draw/font.h"
#include "kit/draw/icon.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"

namespace kit {

struct PortTarget {
    cairo_surface_t* surface = nullptr;  // none: nothing can be drawn now
    int originX = 0;                     // the widget's origin on the surface
    int originY = 0;
    Rect visible;                        // on the surface
    bool* drawn = nullptr;               // set when something is drawn on the surface
    // Where the surface's coordinates lie on the device: a window's surface
    // is its device; a printed page maps them into its printable area.
    double deviceX = 0, deviceY = 0;
    double scaleX = 1, scaleY = 1;
};

// Text drawing flags.
inline constexpr int kTextLeft = 1;
inline constexpr int kTextRight = 2;
inline constexpr int kTextCenter = 4;
inline constexpr int kTextTop = 16;
inline constexpr int kTextBottom = 32;
inline constexpr int kTextMiddle = 64;
inline constexpr int kTextBaseline = 128;

struct TextExtent {
    std::int16_t w = 0;
    std::int16_t h = 0;
    bool operator==(const TextExtent&) const = default;
};

class Port {
public:
    using TargetProc = std::function<PortTarget()>;

    explicit Port(TargetProc target);
    ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Drawing state.  The port holds a reference on each resource it uses.
    void SetPen(Pen* pen);
    void SetColors(Color* on, Color* off);
    void SetPattern(Pattern* pattern);
    void SetFont(Font* font);
    void SetContext(Color* on, Color* off, Pen* pen, Pattern* pattern, Font* font);
    Pen* GetPen() const { return pen_; }
    Color* GetOnColor() const { return on_; }
    Color* GetOffColor() const { return off_; }
    Pattern* GetPattern() const { return pattern_; }
    Font* GetFont() const { return font_; }
    // Fill patterns are anchored at the surface's origin unless a widget
    // point is given here.
    void SetPatternAnchor(Point at) {
        patternAnchor_ = at;
        patternAnchored_ = true;
    }

    // Clip stack.  A push intersects with what is there; it answers false
    // when nothing is left (the caller still pops).
    bool ClipRect(const Rect& r);
    bool ClipRects(const std::vector<Rect>& rects);
    // Pushes a rectangle given on the surface, not in the widget.
    bool ClipSurfaceRect(const Rect& r);
    void ClipEnd();
    int ClipDepth() const { return int(clips_.size()); }
    // Bounds and rectangles of the current clip, in widget coordinates.
    Rect ClipBounds() const;
    std::vector<Rect> ClipRegion() const;

    // Primitives.
    void Line(Point from, Point to);
    // The lines from ends[2i] to ends[2i + 1], each drawn as Line draws it,
    // in one pass over the surface: the same pixels as `pairs` calls of
    // Line, for the inverting colour too.
    void Lines(const Point* ends, int pairs);
    void Rectangle(const Rect& r, bool filled = false);
    void FillRect(const Rect& r);
    void Ellipse(const Rect& r);
    // Degrees, 0 at three o'clock, counter-clockwise; the outline only.
    void Arc(const Rect& r, int startDegrees, int arcDegrees);
    void Polygon(const Point* points, int count, int fillFlags = 0);
    // Polygon i has counts[i] points, following those of polygon i - 1:
    // each drawn as Polygon draws it, in one pass over the surface, the same
    // pixels as `polygons` calls of Polygon.
    void Polygons(const Point* points, const int* counts, int polygons);
    // Part i has counts[i] points, following those of part i - 1: the parts,
    // each closed on its own, as one path filled by the even-odd rule (a
    // shape of separate pieces, each filled within its own outline) and
    // framed with the pen; one call, however many parts.
    void PolygonPath(const Point* points, const int* counts, int parts);
    void Text(int x, int y, const std::string& text);
    void MultiLineText(const std::string& text, const Rect& r, int flags);
    std::int16_t TextWidth(const std::string& text) const;
    TextExtent MultiLineTextExtent(const std::string& text) const;
    void DrawIcon(const Icon* icon, Point at);
    void DrawImage(const Image* image, const Rect& r);

    // Draws with a custom procedure, in widget coordinates, with the clip
    // applied (for the kit's own widget look).
    void Custom(const std::function<void(cairo_t*)>& draw);

private:
    using Region = std::vector<Rect>;
    Region Current(const PortTarget& t) const;
    // Prepares a context for one primitive: clip, origin, no antialiasing,
    // a group when inverting.  Null when nothing can be drawn.
    cairo_t* Begin(PortTarget& t, bool& inverting) const;
    void End(cairo_t* cr, bool inverting) const;
    void SetOn(cairo_t* cr, bool inverting) const;
    // Fills the current path with the pattern in on over off.
    // A crossingBox (see PaintPath) is given for a path that may cross
    // itself, whose plain fill then does not depend on the clip (a bitmap's
    // fill clips to the path and stays as it is).
    void FillPath(cairo_t* cr, bool inverting, Pattern* pattern, const double* crossingBox = nullptr) const;
    void StrokePath(cairo_t* cr, bool inverting, const double* userBox = nullptr) const;
    // Strokes (stroke true) or fills the current path, keeping it, with the
    // pixels it has when the clip lies far from it: where the path reaches
    // past the clip's rectangles, it is drawn alone on a surface of its own
    // and painted through the clip.  userBox, when given, bounds the path in
    // user space (x0, y0, x1, y1) and spares asking Cairo for it.
    void PaintPath(cairo_t* cr, bool stroke, const double* userBox = nullptr) const;
    // Fills an unframed path of closed parts (polygon i of counts[i]
    // points) lying wholly inside a clip of one rectangle on a window's
    // surface by writing Cairo's pixels (EvenOddRuns) straight into the
    // surface; false, having drawn nothing, where Cairo must draw.
    bool FillByRuns(const Point* points, const int* counts, int parts);

    TargetProc target_;
    std::vector<Region> clips_;
    // The runs of the last polygon filled by FillByRuns, kept for their room.
    std::unique_ptr<EvenOddRuns> runs_;
    // The clip of the primitive being drawn, on the surface's device pixels.
    mutable std::vector<std::array<double, 4>> drawClip_;
    Pen* pen_ = nullptr;
    Color* on_ = nullptr;
    Color* off_ = nullptr;
    Pattern* pattern_ = nullptr;
    Font* font_ = nullptr;
    Point patternAnchor_;
    bool patternAnchored_ = false;
};

// The default font of ports and widgets (DejaVu Sans, 8 pt).
Font* DefaultFont();

}  // namespace kit

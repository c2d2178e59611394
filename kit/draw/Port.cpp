#include "kit/draw/Port.h"

#include "kit/core/char.h"

#include <cairo.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kit {

Font* DefaultFont() {
    static Font* font = [] {
        Font* f = CreateFont("DejaVu Sans", 80, 0);
        return f;
    }();
    return font;
}

Port::Port(TargetProc target) : target_(std::move(target)) {
    SetContext(COLOR_Black, COLOR_White, PEN_Solid(), PATT_Empty(), DefaultFont());
}

Port::~Port() {
    Unref(pen_);
    Unref(on_);
    Unref(off_);
    Unref(pattern_);
    Unref(font_);
}

namespace {

template <class T>
void Replace(T*& slot, T* value) {
    Ref(value);
    Unref(slot);
    slot = value;
}

void SetColor(cairo_t* cr, const Color* c) {
    cairo_set_source_rgb(cr, c->Red() / 65535.0, c->Green() / 65535.0, c->Blue() / 65535.0);
}

// Offset that puts a line of this width on pixel centres.
double Centre(int width) { return (width % 2) ? 0.5 : 0.0; }

// A fill of at most this many corners is drawn as if the clip were far away
// (see Port::PaintPath); a longer path (a layer's many elements joined into
// one fill) would pay a surface the size of the clip for each call.
constexpr int kFarClipFillCorners = 16;

// Whether the closed polygon's fill is drawn as if the clip were far away:
// one of more than three corners (a triangle's fill keeps its pixels under
// any clip; one given closed has its first point again) and not too many.
bool FillsFarFromClip(const Point* points, int count) {
    if (count > 0 && points[count - 1].x == points[0].x && points[count - 1].y == points[0].y) --count;
    return count > 3 && count <= kFarClipFillCorners;
}

// The smallest box holding the points, as left, top, right, bottom.
std::array<int, 4> PointsBox(const Point* points, int count) {
    std::array<int, 4> box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int k = 1; k < count; ++k) {
        box[0] = std::min<int>(box[0], points[k].x), box[1] = std::min<int>(box[1], points[k].y);
        box[2] = std::max<int>(box[2], points[k].x), box[3] = std::max<int>(box[3], points[k].y);
    }
    return box;
}

cairo_pattern_t* BitmapPattern(const Pattern& p, bool invert, const Color* on) {
    (void)invert;
    (void)on;
    cairo_surface_t* bits = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
    cairo_surface_flush(bits);
    unsigned char* data = cairo_image_surface_get_data(bits);
    const int stride = cairo_image_surface_get_stride(bits);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) data[y * stride + x] = p.Bit(x, y) ? 0xFF : 0;
    cairo_surface_mark_dirty(bits);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(bits);
    cairo_surface_destroy(bits);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    return pattern;
}

}  // namespace

void Port::SetPen(Pen* pen) { Replace(pen_, pen); }

void Port::SetColors(Color* on, Color* off) {
    Replace(on_, on);
    Replace(off_, off);
}

void Port::SetPattern(Pattern* pattern) { Replace(pattern_, pattern); }

void Port::SetFont(Font* font) { Replace(font_, font); }

void Port::SetContext(Color* on, Color* off, Pen* pen, Pattern* pattern, Font* font) {
    SetColors(on, off);
    SetPen(pen);
    SetPattern(pattern);
    SetFont(font);
}

Port::Region Port::Current(const PortTarget& t) const {
    Region base{t.visible};
    if (t.visible.Empty()) return {};
    if (clips_.empty()) return base;
    Region out;
    for (const Rect& r : clips_.back()) {
        const Rect cut = Intersect(r, t.visible);
        if (!cut.Empty()) out.push_back(cut);
    }
    return out;
}

bool Port::ClipSurfaceRect(const Rect& r) {
    const PortTarget t = target_();
    Region next;
    const Region now = clips_.empty() ? Region{t.visible} : clips_.back();
    for (const Rect& a : now) {
        const Rect cut = Intersect(a, r);
        if (!cut.Empty()) next.push_back(cut);
    }
    clips_.push_back(next);
    return !Current(t).empty();
}

bool Port::ClipRect(const Rect& r) {
    return ClipRects({r});
}

bool Port::ClipRects(const std::vector<Rect>& rects) {
    const PortTarget t = target_();
    const Region now = clips_.empty() ? Region{t.visible} : clips_.back();
    Region next;
    for (const Rect& a : now) {
        for (const Rect& local : rects) {
            const Rect cut = Intersect(a, Offset(local, t.originX, t.originY));
            if (!cut.Empty()) next.push_back(cut);
        }
    }
    clips_.push_back(next);
    return !Current(t).empty();
}

void Port::ClipEnd() {
    if (!clips_.empty()) clips_.pop_back();
}

std::vector<Rect> Port::ClipRegion() const {
    const PortTarget t = target_();
    std::vector<Rect> out;
    for (const Rect& r : Current(t)) out.push_back(Offset(r, -t.originX, -t.originY));
    return out;
}

Rect Port::ClipBounds() const {
    Rect bounds;
    for (const Rect& r : ClipRegion()) bounds = Bounding(bounds, r);
    return bounds;
}

cairo_t* Port::Begin(PortTarget& t, bool& inverting) const {
    t = target_();
    if (!t.surface) return nullptr;
    const Region region = Current(t);
    if (region.empty()) return nullptr;
    if (t.drawn) *t.drawn = true;
    cairo_t* cr = cairo_create(t.surface);
    cairo_translate(cr, t.deviceX, t.deviceY);
    cairo_scale(cr, t.scaleX, t.scaleY);
    drawClip_.clear();
    for (const Rect& r : region) {
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        drawClip_.push_back({t.deviceX + t.scaleX * r.x, t.deviceY + t.scaleY * r.y,
                             t.deviceX + t.scaleX * (r.x + r.w), t.deviceY + t.scaleY * (r.y + r.h)});
    }
    cairo_clip(cr);
    cairo_translate(cr, t.originX, t.originY);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    inverting = on_ && on_->IsInvert();
    if (inverting) cairo_push_group(cr);
    return cr;
}

void Port::End(cairo_t* cr, bool inverting) const {
    if (inverting) {
        // The group holds opaque white where the figure is: the difference
        // against white inverts exactly those pixels.
        cairo_pop_group_to_source(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
}

void Port::SetOn(cairo_t* cr, bool inverting) const {
    if (inverting || !on_) {
        if (inverting) cairo_set_source_rgb(cr, 1, 1, 1);
        else cairo_set_source_rgb(cr, 0, 0, 0);
    } else if (on_->IsTransparent()) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    } else {
        SetColor(cr, on_);
    }
}

void Port::FillPath(cairo_t* cr, bool inverting, Pattern* pattern, const double* crossingBox) const {
    if (!pattern || pattern->IsEmpty()) return;
    if (pattern->GetKind() == Pattern::Kind::Plain) {
        if (on_ && on_->IsTransparent() && !inverting) return;
        SetOn(cr, inverting);
        if (crossingBox != nullptr) PaintPath(cr, false, crossingBox);
        else cairo_fill_preserve(cr);
        return;
    }
    // A bitmap without a set bit shows the off colour alone: the path filled
    // in it, as the clip below would paint it, without the clip's cost (a
    // whole mesh's fill goes this way).
    const auto& rows = pattern->Rows();
    if (std::all_of(rows.begin(), rows.end(), [](std::uint8_t row) { return row == 0; })) {
        if (off_ && off_->GetKind() == Color::Kind::Rgb && !inverting) {
            SetColor(cr, off_);
            cairo_fill_preserve(cr);
        }
        return;
    }
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // Inverting touches only the pattern's set bits: an off colour painted
    // into the group would be differenced too, and a second drawing would
    // not undo it.
    if (off_ && off_->GetKind() == Color::Kind::Rgb && !inverting) {
        SetColor(cr, off_);
        cairo_paint(cr);
    }
    if (!(on_ && on_->IsTransparent() && !inverting)) {
        SetOn(cr, inverting);
        cairo_pattern_t* mask = BitmapPattern(*pattern, inverting, on_);
        // Anchor the bitmap at the surface's origin, or where the widget
        // asked for it.
        double ox = 0, oy = 0;
        cairo_user_to_device(cr, &ox, &oy);
        if (patternAnchored_) {
            ox = -patternAnchor_.x;
            oy = -patternAnchor_.y;
        }
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, ox, oy);
        cairo_pattern_set_matrix(mask, &m);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
    }
    cairo_restore(cr);
}

void Port::StrokePath(cairo_t* cr, bool inverting, const double* userBox) const {
    if (!pen_ || pen_->IsInvisible()) return;
    if (on_ && on_->IsTransparent() && !inverting) return;
    SetOn(cr, inverting);
    cairo_set_line_width(cr, pen_->Width());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    const auto& dash = pen_->Dash();
    cairo_set_dash(cr, dash.empty() ? nullptr : dash.data(), int(dash.size()), 0);
    PaintPath(cr, true, userBox);
}

// Cairo 1.16 cuts a path to the clip's extents before it rasterizes it
// without antialiasing, and the pieces it keeps of a closed stroke light
// other pixels near the cut than the whole path does (about one closed
// polygon in eight whose stroke the clip cuts; now and then the fill of a
// polygon of more than three corners too): a part of a drawing drawn again
// under a narrow clip would differ from the same part drawn whole.  A path
// that reaches past the clip is therefore drawn alone, on a surface covering
// it and the clip with a margin (moved by whole pixels, so the same pixels),
// with the cut far outside the clip, and that surface masks the source
// through the clip.
void Port::PaintPath(cairo_t* cr, bool stroke, const double* userBox) const {
    const auto direct = [&] {
        if (stroke) cairo_stroke_preserve(cr);
        else cairo_fill_preserve(cr);
    };
    if (cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE || drawClip_.empty()) {
        direct();
        return;
    }
    double x0, y0, x1, y1;
    if (userBox != nullptr) {
        x0 = userBox[0], y0 = userBox[1], x1 = userBox[2], y1 = userBox[3];
    } else {
        cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    }
    // How far a stroke reaches past its path (a miter within Cairo's limit
    // of ten half widths), with a pixel to spare.
    double reach = 2;
    if (stroke) {
        double w = cairo_get_line_width(cr), h = w;
        cairo_user_to_device_distance(cr, &w, &h);
        reach += std::max(std::abs(w), std::abs(h)) * std::max(1.0, cairo_get_miter_limit(cr)) / 2;
    }
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    const double left = std::floor(std::min(x0, x1) - reach), right = std::ceil(std::max(x0, x1) + reach);
    const double top = std::floor(std::min(y0, y1) - reach), bottom = std::ceil(std::max(y0, y1) + reach);
    double clipLeft = drawClip_[0][0], clipTop = drawClip_[0][1], clipRight = drawClip_[0][2],
           clipBottom = drawClip_[0][3];
    for (const auto& r : drawClip_) {
        if (r[0] <= left && r[1] <= top && right <= r[2] && bottom <= r[3]) {
            direct();
            return;
        }
        clipLeft = std::min(clipLeft, r[0]), clipTop = std::min(clipTop, r[1]);
        clipRight = std::max(clipRight, r[2]), clipBottom = std::max(clipBottom, r[3]);
    }
    // The own surface: the path's reach, cut a margin outside the clip.
    const double margin = reach + 2;
    const double sx0 = std::max(left, std::floor(clipLeft) - margin);
    const double sy0 = std::max(top, std::floor(clipTop) - margin);
    const double sx1 = std::min(right, std::ceil(clipRight) + margin);
    const double sy1 = std::min(bottom, std::ceil(clipBottom) + margin);
    if (sx1 <= sx0 || sy1 <= sy0) return;
    cairo_surface_t* alone =
        cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(sx1 - sx0), static_cast<int>(sy1 - sy0));
    cairo_t* ac = cairo_create(alone);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    m.x0 -= sx0;
    m.y0 -= sy0;
    cairo_set_matrix(ac, &m);
    cairo_set_antialias(ac, cairo_get_antialias(cr));
    cairo_set_tolerance(ac, cairo_get_tolerance(cr));
    cairo_set_fill_rule(ac, cairo_get_fill_rule(cr));
    cairo_set_line_width(ac, cairo_get_line_width(cr));
    cairo_set_line_cap(ac, cairo_get_line_cap(cr));
    cairo_set_line_join(ac, cairo_get_line_join(cr));
    cairo_set_miter_limit(ac, cairo_get_miter_limit(cr));
    const int dashes = cairo_get_dash_count(cr);
    if (dashes > 0) {
        std::vector<double> dash(static_cast<std::size_t>(dashes));
        double offset = 0;
        cairo_get_dash(cr, dash.data(), &offset);
        cairo_set_dash(ac, dash.data(), dashes, offset);
    }
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_append_path(ac, path);
    cairo_path_destroy(path);
    if (stroke) cairo_stroke(ac);
    else cairo_fill(ac);
    cairo_destroy(ac);
    cairo_surface_flush(alone);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, alone, sx0, sy0);
    cairo_restore(cr);
    cairo_surface_destroy(alone);
}

void Port::Line(Point from, Point to) {
    PortTarget t;
    bool inv = false;
    cairo_t* cr = Begin(t, inv);
    if (!cr) return;
    if (pen_ && !pen_->IsInvisible()) {
        const int w = pen_->Width();
        const double c = Centre(w);
        double x0 = from.x + c, y0 = from.y + c, x1 = to.x + c, y1 = to.y + c;
        const double dx = x1 - x0, dy = y1 - y0;
        const double len = std::hypot(dx, dy);
        if (len == 0) {
            // A point: one pen-sized square.
            if (!(on_ && on_->IsTransparent() && !inv)) {
                SetOn(cr, inv);
                cairo_rectangle(cr, x0 - w / 2.0, y0 - w / 2.0, w, w);
                cairo_fill(cr);
            }
        } else {
            // Reach half a pen width past both ends, so that both end
            // pixels are drawn whatever the dash.
            const double ex = dx / len * w / 2.0, ey = dy / len * w / 2.0;
            cairo_move_to(cr, x0 - ex, y0 - ey);
            cairo_line_to(cr, x1 + ex, y1 + ey);
            StrokePath(cr, inv);
        }
    }
    End(cr, inv);
}

namespace {

// Whether what is drawn on the target lands on its surface's pixels one to
// one: a window's image surface, drawn at scale 1 without an offset.
bool PixelExact(const PortTarget& t) {
    return cairo_surface_get_type(t.surface) == CAIRO_SURFACE_TYPE_IMAGE && t.scaleX == 1 && t.scaleY == 1 &&
           t.deviceX == 0 && t.deviceY == 0;
}

// Pixels of the target's visible part, in the widget's coordinates, marked
// one by one and then filled at once as rows: rectangles on pixel
// boundaries, which Cairo fills exactly, clipped as everything else.
class PixelMarks {
public:
    explicit PixelMarks(const PortTarget& t)
        : left_(t.visible.x - t.originX),
          top_(t.visible.y - t.originY),
          width_(std::max(0, static_cast<int>(t.visible.w))),
          height_(std::max(0, static_cast<int>(t.visible.h))),
          lit_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

    void Mark(int x, int y) {
        const int col = x - left_;
        const int row = y - top_;
        if (col >= 0 && row >= 0 && col < width_ && row < height_) {
            lit_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(col)] = 1;
        }
    }

    // Fills the marked pixels with the context's source.
    void Fill(cairo_t* cr) const {
        bool any = false;
        for (int row = 0; row < height_; ++row) {
            const std::uint8_t* line = lit_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
            for (int col = 0; col < width_;) {
                if (line[col] == 0) {
                    ++col;
                    continue;
                }
                const int start = col;
                while (col < width_ && line[col] != 0) ++col;
                cairo_rectangle(cr, left_ + start, top_ + row, col - start, 1);
                any = true;
            }
        }
        if (!any) return;
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }

private:
    int left_;
    int top_;
    int width_;
    int height_;
    std::vector<std::uint8_t> lit_;
};

// The pixels that a line of a one-pixel solid pen lights, when they can be
// told without drawing it: a point, a row or column, a diagonal at 45
// degrees (the pixels whose centres its stroke holds).  Calls mark(x, y)
// for each and answers true; false for any other line.
template <class Mark>
bool LinePixels(Point from, Point to, Mark&& mark) {
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) return false;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const int sx = (dx > 0) - (dx < 0);
    const int sy = (dy > 0) - (dy < 0);
    for (int k = 0; k <= steps; ++k) mark(from.x + k * sx, from.y + k * sy);
    return true;
}

// Appends the lit pixels of a size x size A8 surface as offsets from
// (origin, origin); false when a lit pixel touches the surface's edge,
// where others may have been lost.
bool CollectLitPixels(cairo_surface_t* surface, int size, int origin, std::vector<std::array<std::int8_t, 2>>& offsets) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    bool inside = true;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (data[y * stride + x] == 0) continue;
            if (x == 0 || y == 0 || x == size - 1 || y == size - 1) inside = false;
            offsets.push_back({static_cast<std::int8_t>(x - origin), static_cast<std::int8_t>(y - origin)});
        }
    }
    return inside;
}

// The pixels that Polygon lights for a small triangle given as the closed
// polygon p0, p1, p2, p0 (as a layer draws a triangle), filled in one
// colour and, when framed, outlined with a one-pixel solid pen of the same
// colour: offsets from the triangle's smallest corner coordinates, for
// corners at most kSpan - 1 pixels apart.  Cairo itself draws each such
// triangle once on a small surface to make the table, so the pixels are its
// own, wherever the triangle lies (a move by whole pixels moves them).
class SmallTriangles {
public:
    static constexpr int kSpan = 4;

    explicit SmallTriangles(bool framed) {
        constexpr int kSize = 32;
        constexpr int kOrigin = 12;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kSize, kSize);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_line_width(cr, 1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        constexpr int kPatterns = kSpan * kSpan * kSpan * kSpan * kSpan * kSpan;
        first_.assign(kPatterns + 1, 0);
        usable_.assign(kPatterns, false);
        for (int pattern = 0; pattern < kPatterns; ++pattern) {
            first_[static_cast<std::size_t>(pattern)] = static_cast<std::int32_t>(offsets_.size());
            int digits[6];
            for (int d = 0, rest = pattern; d < 6; ++d, rest /= kSpan) digits[d] = rest % kSpan;
            // Only patterns whose smallest x and y are 0 are looked up.
            if (std::min({digits[0], digits[2], digits[4]}) != 0 || std::min({digits[1], digits[3], digits[5]}) != 0) {
                continue;
            }
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            const double c = kOrigin + 0.5;
            cairo_move_to(cr, c + digits[0], c + digits[1]);
            cairo_line_to(cr, c + digits[2], c + digits[3]);
            cairo_line_to(cr, c + digits[4], c + digits[5]);
            cairo_line_to(cr, c + digits[0], c + digits[1]);
            cairo_close_path(cr);
            cairo_fill_preserve(cr);
            if (framed) cairo_stroke_preserve(cr);
            cairo_new_path(cr);
            usable_[static_cast<std::size_t>(pattern)] = CollectLitPixels(surface, kSize, kOrigin, offsets_);
        }
        first_[kPatterns] = static_cast<std::int32_t>(offsets_.size());
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    // Marks the pixels of the closed triangle q[0], q[1], q[2], q[3] == q[0];
    // false when the table does not hold it.
    bool Mark(const Point* q, PixelMarks& marks) const {
        const int x0 = std::min({q[0].x, q[1].x, q[2].x});
        const int y0 = std::min({q[0].y, q[1].y, q[2].y});
        int pattern = 0;
        int scale = 1;
        for (int k = 0; k < 3; ++k) {
            const int dx = q[k].x - x0;
            const int dy = q[k].y - y0;
            if (dx >= kSpan || dy >= kSpan) return false;
            pattern += dx * scale + dy * scale * kSpan;
            scale *= kSpan * kSpan;
        }
        if (!usable_[static_cast<std::size_t>(pattern)]) return false;
        for (std::int32_t e = first_[static_cast<std::size_t>(pattern)]; e < first_[static_cast<std::size_t>(pattern) + 1]; ++e) {
            marks.Mark(x0 + offsets_[static_cast<std::size_t>(e)][0], y0 + offsets_[static_cast<std::size_t>(e)][1]);
        }
        return true;
    }

private:
    std::vector<std::int32_t> first_;
    std::vector<bool> usable_;
    std::vector<std::array<std::int8_t, 2>> offsets_;
};

const SmallTriangles& SmallTrianglesFor(bool framed) {
    static const SmallTriangles plain(false);
    static const SmallTriangles outlined(true);
    return framed ? outlined : plain;
}

// The pixels that Lines lights for a short line of a one-pixel solid pen:
// offsets from the line's first end, for ends at most kReach pixels apart
// in each direction.  Cairo strokes each such line once on a small surface
// to make the table, as Lines strokes it, so the pixels are its own
// wherever the line lies: the ends of the stroke are the line's ends moved
// by a part of a pixel, and a line whose moved ends lie too near the middle
// of Cairo's fixed-point steps (where rounding could go either way at
// another place) is left out of the table.
class ShortLines {
public:
    static constexpr int kReach = 8;

    ShortLines() {
        constexpr int kSize = 2 * kReach + 16;
        constexpr int kOrigin = kReach + 8;
        constexpr int kSide = 2 * kReach + 1;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kSize, kSize);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        first_.assign(kSide * kSide + 1, 0);
        usable_.assign(kSide * kSide, false);
        for (int index = 0; index < kSide * kSide; ++index) {
            first_[static_cast<std::size_t>(index)] = static_cast<std::int32_t>(offsets_.size());
            const int dx = index % kSide - kReach;
            const int dy = index / kSide - kReach;
            if (dx == 0 && dy == 0) continue;
            const double len = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
            const double ex = dx / len / 2.0, ey = dy / len / 2.0;
            if (NearStepMiddle(ex) || NearStepMiddle(ey)) continue;
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            const double c = kOrigin + 0.5;
            cairo_move_to(cr, c - ex, c - ey);
            cairo_line_to(cr, c + dx + ex, c + dy + ey);
            cairo_stroke(cr);
            usable_[static_cast<std::size_t>(index)] = CollectLitPixels(surface, kSize, kOrigin, offsets_);
        }
        first_[static_cast<std::size_t>(kSide * kSide)] = static_cast<std::int32_t>(offsets_.size());
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    // Calls mark(x, y) for each pixel of the line from..to and answers true;
    // false when the table does not hold it.
    template <class Mark>
    bool Pixels(Point from, Point to, Mark&& mark) const {
        const int dx = to.x - from.x;
        const int dy = to.y - from.y;
        if (std::abs(dx) > kReach || std::abs(dy) > kReach) return false;
        constexpr int kSide = 2 * kReach + 1;
        const auto index = static_cast<std::size_t>((dy + kReach) * kSide + dx + kReach);
        if (!usable_[index]) return false;
        for (std::int32_t e = first_[index]; e < first_[index + 1]; ++e) {
            mark(from.x + offsets_[static_cast<std::size_t>(e)][0], from.y + offsets_[static_cast<std::size_t>(e)][1]);
        }
        return true;
    }

private:
    // Whether a move by v pixels lies within a small distance of the middle
    // between two of Cairo's fixed-point steps (1/256 of a pixel).
    static bool NearStepMiddle(double v) {
        const double steps = std::abs(v) * 256.0;
        return std::abs(steps - std::floor(steps) - 0.5) < 1e-6;
    }

    std::vector<std::int32_t> first_;
    std::vector<bool> usable_;
    std::vector<std::array<std::int8_t, 2>> offsets_;
};

const ShortLines& ShortLinesTable() {
    static const ShortLines table;
    return table;
}

}  // namespace

void Port::Lines(const Point* ends, int pairs) {
    if (!ends || pairs < 1) return;
    if (!pen_ || pen_->IsInvisible()) return;
    // Inverting inverts each line's pixels once: lines that cross would not
    // come out the same from one path.
    if (on_ && on_->IsInvert()) {
        for (int i = 0; i < pairs; ++i) Line(ends[2 * i], ends[2 * i + 1]);
        return;
    }
    if (on_ && on_->IsTransparent()) return;
    PortTarget t;
    bool inv = false;
    cairo_t* cr = Begin(t, inv);
    if (!cr) return;
    const int w = pen_->Width();
    // The lines are stroked one by one: Cairo sets the pixels of a path of
    // many lines a little differently from those of each line alone.  On a
    // window's surface the lines of a one-pixel solid pen whose pixels can
    // be told (points, rows, columns, diagonals: most lines of a drawing
    // finer than its pixels) are marked on the visible part and filled at
    // once as rows of pixels, which are the same pixels.
    const bool pixels = w == 1 && pen_->Dash().empty() && PixelExact(t);
    PixelMarks marks(pixels ? t : PortTarget{});
    const auto mark = [&](int x, int y) { marks.Mark(x, y); };
    SetOn(cr, inv);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    const auto& dash = pen_->Dash();
    cairo_set_dash(cr, dash.empty() ? nullptr : dash.data(), int(dash.size()), 0);
    const double c = Centre(w);
    for (int i = 0; i < pairs; ++i) {
        const Point from = ends[2 * i];
        const Point to = ends[2 * i + 1];
        if (pixels && (LinePixels(from, to, mark) || ShortLinesTable().Pixels(from, to, mark))) continue;
        const double x0 = from.x + c, y0 = from.y + c, x1 = to.x + c, y1 = to.y + c;
        const double dx = x1 - x0, dy = y1 - y0;
        const double len = std::hypot(dx, dy);
        if (len == 0) {
            cairo_rectangle(cr, x0 - w / 2.0, y0 - w / 2.0, w, w);
            cairo_fill(cr);
            continue;
        }
        const double ex = dx / len * w / 2.0, ey = dy / len * w / 2.0;
        cairo_move_to(cr, x0 - ex, y0 - ey);
        cairo_line_to(cr, x1 + ex, y1 + ey);
        cairo_stroke(cr);
    }
    if (pixels) marks.Fill(cr);
    End(cr, inv);
}

void Port::Rectangle(const Rect& r, bool filled) {
    if (r.Empty()) return;
    PortTarget t;
    bool inv = false;
    cairo_t* cr = Begin(t, inv);
    if (!cr) return;
    Pattern* fill = pattern_;
    if (filled && (!fill || fill->IsEmpty())) fill = PATT_Plain();
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    FillPath(cr, inv, fill);
    cairo_new_path(cr);
    if (pen_ && !pen_->IsInvisible()) {
        const int w = pen_->Width();
        if (r.w <= w || r.h <= w) {
            // Too small for a hollow frame: the frame covers it all.
            if (!(on_ && on_->IsTransparent() && !inv)) {
                SetOn(cr, inv);
                cairo_rectangle(cr, r.x, r.y, r.w, r.h);
                cairo_fill(cr);
            }
        } else {
            cairo_rectangle(cr, r.x + w / 2.0, r.y + w / 2.0, r.w - w, r.h - w);
            StrokePath(cr, inv);
        }
    }
    End(cr, inv);
}

void Port::FillRect(const Rect& r) {
    if (r.Empty()) return;
    PortTarget t;
    bool inv = false;
    cairo_t* cr = Begin(t, inv);
    if (!cr) return;
    if (!(on_ && on_->IsTransparent() && !inv)) {
        SetOn(cr, inv);
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_fill(cr);
    }
    End(cr, inv);
}

namespace {

void EllipsePath(cairo_t* cr, double x, double y, double w, double h) {
    if (w <= 0 || h <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, x + w / 2.0, y + h / 2.0);
    cairo_scale(cr, w / 2.0, h / 2.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

}  // namespace

void Port::Ellipse(const Rect& r) {
    if (r.Empty()) return;
    PortTarget t;
    bool inv = false;
    cairo_t* cr = Begin(t, inv);
    if (!cr) return;
    EllipsePath(cr, r.x, r.y, r.w, r.h);
    FillPath(cr, inv, pattern_);
    cairo_new_path(cr);
    if (pen_ && !pen_->IsInvisible()) {
        const double w = pen_->Width();
        EllipsePath(cr, r.x + w / 2.0, r.y + w / 2.0, r.w - w, r.h - w);
        StrokePath(cr, inv);
    }
    End(cr, inv);
}

void Port::Arc(const Rect& r, int startDegrees, int arcDegrees) {
    if (r.Empty() || arcDegrees == 0) return;
    PortTarget t;
    bool inv = false;
    cairo_t* cr = Begin(t, inv);
    if (!cr) return;
    if (pen_ && !pen_->IsInvisible()) {
        const double w = pen_->Width();
        const double rw = r.w - w, rh = r.h - w;
        if (rw > 0 && rh > 0) {
            cairo_save(cr);
            cairo_translate(cr, r.x + r.w / 2.0, r.y + r.h / 2.0);
            cairo_scale(cr, rw / 2.0, rh / 2.0);
            // Cairo's angles run clockwise on screen.
            const double a0 = -startDegrees * M_PI / 180.0;
            const double a1 = -(startDegrees + arcDegrees) * M_PI / 180.0;
            if (arcDegrees > 0) cairo_arc_negative(cr, 0, 0, 1, a0, a1);
            else cairo_arc(cr, 0, 0, 1, a0, a1);
            cairo_restore(cr);
            StrokePath(cr, inv);
        }
    }
    End(cr, inv);
}

namespace {

// The colour's pixel as a fill of it sets it on an ARGB32 surface.
std::uint32_t FillPixel(const Color* colour) {
    static Color::Kind kind = Color::Kind::Transparent;
    static std::uint16_t red = 0, green = 0, blue = 0;
    static std::uint32_t pixel = 0;
    if (kind == Color::Kind::Rgb && red == colour->Red() && green == colour->Green() && blue == colour->Blue()) {
        return pixel;
    }
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(probe);
    SetColor(cr, colour);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(probe);
    pixel = *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(probe));
    cairo_surface_destroy(probe);
    kind = Color::Kind::Rgb, red = colour->Red(), green = colour->Green(), blue = colour->Blue();
    return pixel;
}

// Whether every side of the closed polygon runs along a row or a column:
// Cairo fills such a path as boxes, by rules of its own.
bool Rectilinear(const Point* points, int count) {
    for (int i = 0; i < count; ++i) {
        const Point a = points[i];
        const Point b = points[(i + 1) % count];
        if (a.x != b.x && a.y != b.y) return false;
    }
    return true;
}

}  // namespace

bool Port::FillByRuns(const Point* points, const int* counts, int parts) {
    int count = 0;
    for (int i = 0; i < parts; ++i) count += counts[i];
    if (count < 3 || (pen_ && !pen_->IsInvisible()) || !pattern_ || !on_ || on_->IsInvert()) return false;
    // The colour the fill lays: the on colour of a plain pattern, the off
    // colour of a bitmap without a set bit (see FillPath).
    const Color* colour = nullptr;
    if (pattern_->GetKind() == Pattern::Kind::Plain) {
        colour = on_;
    } else if (pattern_->GetKind() == Pattern::Kind::Bitmap) {
        const auto& rows = pattern_->Rows();
        if (std::any_of(rows.begin(), rows.end(), [](std::uint8_t row) { return row != 0; })) return false;
        colour = off_;
    }
    if (colour == nullptr || colour->GetKind() != Color::Kind::Rgb) return false;
    const PortTarget t = target_();
    if (!t.surface || !PixelExact(t) || cairo_image_surface_get_format(t.surface) != CAIRO_FORMAT_ARGB32) return false;
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(t.surface, &scaleX, &scaleY);
    cairo_surface_get_device_offset(t.surface, &offsetX, &offsetY);
    if (scaleX != 1 || scaleY != 1 || offsetX != 0 || offsetY != 0) return false;
    const Region region = Current(t);
    if (region.size() != 1) return false;
    // The pixels the path's extents round out to lie inside the clip, so
    // Cairo would not cut the path.
    const std::array<int, 4> box = PointsBox(points, count);
    const Rect& clip = region.front();
    if (box[0] + t.originX < clip.x || box[1] + t.originY < clip.y || box[2] + t.originX + 1 > RightOf(clip) ||
        box[3] + t.originY + 1 > BottomOf(clip)) {
        return false;
    }
    // On the surface's own pixels too: a target's visible part may reach
    // past a surface not yet grown to its window's size.
    const int surfaceWidth = cairo_image_surface_get_width(t.surface);
    const int surfaceHeight = cairo_image_surface_get_height(t.surface);
    if (cairo_surface_status(t.surface) != CAIRO_STATUS_SUCCESS || box[0] + t.originX < 0 || box[1] + t.originY < 0 ||
        box[2] + t.originX >= surfaceWidth || box[3] + t.originY >= surfaceHeight) {
        return false;
    }
    bool rectilinear = true;
    for (int i = 0, at = 0; i < parts && rectilinear; at += counts[i], ++i) {
        rectilinear = counts[i] < 2 || Rectilinear(points + at, counts[i]);
    }
    if (rectilinear) return false;
    if (!runs_) runs_ = std::make_unique<EvenOddRuns>();
    const std::vector<PixelRun>& runs = runs_->Make(points, counts, parts);
    if (t.drawn) *t.drawn = true;
    if (runs.empty()) return true;
    const std::uint32_t pixel = FillPixel(colour);
    cairo_surface_flush(t.surface);
    unsigned char* data = cairo_image_surface_get_data(t.surface);
    if (data == nullptr) return false;
    const int stride = cairo_image_surface_get_stride(t.surface);
    for (const PixelRun& run : runs) {
        // Cairo keeps a run to the pixels the path's extents round out to.
        const int from = std::max(run.x0, box[0]);
        const int to = std::min(run.x1, box[2] + 1);
        if (to <= from) continue;
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(run.y + t.originY) * stride);
        std::fill(row + from + t.originX, row + to + t.originX, pixel);
    }
    cairo_surface_mark_dirty_rectangle(t.surface, box[0] + t.originX, box[1] + t.originY, box[2] - box[0] + 1,
                                       box[3] - box[1] + 1);
    return true;
}

void Port::Polygon(const Point* points, int count, int) { PolygonPath(points, &count, 1); }

void Port::PolygonPath(const Point* points, const int* counts, int parts) {
    if (!points || !counts || parts < 1) return;
    int count = 0;
    for (int i = 0; i < parts; ++i) count += counts[i];
    if (count < 1) return;
    if (FillByRuns(points, counts, parts)) return;
    PortTarget t;
    bool inv = false;
    cairo_t* cr = Begin(t, inv);
    if (!cr) return;
    const double c = Centre(pen_ && !pen_->IsInvisible() ? pen_->Width() : 1);
    const std::array<int, 4> extent = PointsBox(points, count);
    const double box[4] = {extent[0] + c, extent[1] + c, extent[2] + c, extent[3] + c};
    for (int i = 0, at = 0; i < parts; at += counts[i], ++i) {
        if (counts[i] < 1) continue;
        const Point* q = points + at;
        cairo_move_to(cr, q[0].x + c, q[0].y + c);
        for (int k = 1; k < counts[i]; ++k) cairo_line_to(cr, q[k].x + c, q[k].y + c);
        cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    FillPath(cr, inv, pattern_, parts == 1 && FillsFarFromClip(points, count) ? box : nullptr);
    StrokePath(cr, inv, box);
    End(cr, inv);
}

void Port::Polygons(const Point* points, const int* counts, int polygons) {
    if (!points || !counts || polygons < 1) return;
    const bool framed = pen_ && !pen_->IsInvisible();
    // In one colour with a plain fill (and a one-pixel solid pen, if any),
    // the polygons share one pass; anything else goes polygon by polygon.
    const bool oneColour = !(on_ && (on_->IsInvert() || on_->IsTransparent())) && pattern_ &&
                           pattern_->GetKind() == Pattern::Kind::Plain &&
                           (!framed || (pen_->Width() == 1 && pen_->Dash().empty()));
    if (!oneColour) {
        for (int i = 0, at = 0; i < polygons; at += counts[i], ++i) Polygon(points + at, counts[i], 0);
        return;
    }
    PortTarget t;
    bool inv = false;
    cairo_t* cr = Begin(t, inv);
    if (!cr) return;
    // Each polygon is filled (and framed) alone, as Polygon does, but for the
    // small triangles whose pixels Cairo's own table tells, which are marked
    // and filled at once as rows of pixels (a drawing finer than its pixels
    // has mostly such triangles).
    const bool pixels = PixelExact(t);
    PixelMarks marks(pixels ? t : PortTarget{});
    const SmallTriangles* table = pixels ? &SmallTrianglesFor(framed) : nullptr;
    SetOn(cr, inv);
    cairo_set_line_width(cr, framed ? pen_->Width() : 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_dash(cr, nullptr, 0, 0);
    const double c = Centre(framed ? pen_->Width() : 1);
    // On the pixels of the surface, a polygon whose box lies wholly outside
    // the visible part lights none of them and is passed over; the margin
    // holds the farthest reach of its frame (a miter of ten half widths).
    const int reach = 2 + 5 * (framed ? pen_->Width() : 1);
    const int left = t.visible.x - t.originX - reach;
    const int top = t.visible.y - t.originY - reach;
    const int right = t.visible.x - t.originX + t.visible.w + reach;
    const int bottom = t.visible.y - t.originY + t.visible.h + reach;
    for (int i = 0, at = 0; i < polygons; at += counts[i], ++i) {
        const Point* q = points + at;
        const int count = counts[i];
        if (count < 1) continue;
        const std::array<int, 4> extent = PointsBox(q, count);
        if (pixels && (extent[2] < left || extent[0] > right || extent[3] < top || extent[1] > bottom)) continue;
        if (table != nullptr && count == 4 && q[3].x == q[0].x && q[3].y == q[0].y && table->Mark(q, marks)) continue;
        const double box[4] = {extent[0] + c, extent[1] + c, extent[2] + c, extent[3] + c};
        cairo_move_to(cr, q[0].x + c, q[0].y + c);
        for (int k = 1; k < count; ++k) cairo_line_to(cr, q[k].x + c, q[k].y + c);
        cairo_close_path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        if (FillsFarFromClip(q, count)) PaintPath(cr, false, box);
        else cairo_fill_preserve(cr);
        if (framed) PaintPath(cr, true, box);
        cairo_new_path(cr);
    }
    if (pixels) marks.Fill(cr);
    End(cr, inv);
}

namespace {

struct LineMetrics {
    double ascent, descent, height;
};

LineMetrics Metrics(cairo_t* cr) {
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const double a = std::ceil(fe.ascent), d = std::ceil(fe.descent);
    return {a, d, std::max(std::ceil(fe.height), a + d)};
}

void ShowLine(cairo_t* cr, const Font* font, double x, double baseline, const std::string& s,
              const Color* off, bool inverting) {
    cairo_text_extents_t te;
    cairo_text_extents(cr, CHAR_ToUtf8(s).c_str(), &te);
    const LineMetrics m = Metrics(cr);
    if (off && off->GetKind() == Color::Kind::Rgb && !inverting) {
        cairo_save(cr);
        SetColor(cr, off);
        cairo_rectangle(cr, x, baseline - m.ascent, std::ceil(te.x_advance), m.ascent + m.descent);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, CHAR_ToUtf8(s).c_str());
    const int style = font ? font->style : 0;
    if (style & (kStyleUnderline | kStyleStrike)) {
        const double thick = std::max(1.0, std::floor(m.ascent / 12));
        if (style & kStyleUnderline) cairo_rectangle(cr, x, baseline + 1, te.x_advance, thick);
        if (style & kStyleStrike)
            cairo_rectangle(cr, x, std::floor(baseline - m.ascent / 3), te.x_advance, thick);
        cairo_fill(cr);
    }
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            lines.push_back(line);
            line.clear();
            if (i + 1 < text.size() && text[i + 1] != ch &&
                (text[i + 1] == '\r' || text[i + 1] == '\n'))
                ++i;
        } else {
            line += ch;
        }
    }
    lines.push_back(line);
    return lines;
}

void ApplyTextFont(cairo_t* cr, const Font* font, bool inverting) {
    (font ? font : DefaultFont())->Apply(cr);
    if (inverting) {
        // Inverting text must be exactly undone by drawing it again.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_get_font_options(cr, options);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
    }
}

}  // namespace

void Port::Text(int x, int y, const std::string& text) {
    PortTarget t;
    bool inv = false;
    cairo_t* cr = Begin(t, inv);
    if (!cr) return;
    ApplyTextFont(cr, font_, inv);
    if (!(on_ && on_->IsTransparent() && !inv)) {
        SetOn(cr, inv);
        ShowLine(cr, font_, x, y, text, off_, inv);
    }
    End(cr, inv);
}

void Port::MultiLineText(const std::string& text, const Rect& r, int flags) {
    if (r.Empty()) return;
    PortTarget t;
    bool inv = false;
    cairo_t* cr = Begin(t, inv);
    if (!cr) return;
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    ApplyTextFont(cr, font_, inv);
    const LineMetrics m = Metrics(cr);
    const std::vector<std::string> lines = SplitLines(text);
    const double block = m.height * double(lines.size());
    double top = r.y;
    if (flags & kTextBottom) top = BottomOf(r) - block;
    else if (flags & kTextMiddle) top = r.y + std::floor((r.h - block) / 2);
    else if (flags & kTextBaseline) top = r.y - m.ascent;
    if (!(on_ && on_->IsTransparent() && !inv)) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            cairo_text_extents_t te;
            cairo_text_extents(cr, CHAR_ToUtf8(lines[i]).c_str(), &te);
            double x = r.x;
            if (flags & kTextRight) x = RightOf(r) - std::ceil(te.x_advance);
            else if (flags & kTextCenter) x = r.x + std::floor((r.w - te.x_advance) / 2);
            SetOn(cr, inv);
            ShowLine(cr, font_, x, top + m.height * double(i) + m.ascent, lines[i], off_, inv);
        }
    }
    End(cr, inv);
}

std::int16_t Port::TextWidth(const std::string& text) const {
    return FONT_QueryTextWidth(font_ ? font_ : DefaultFont(), text);
}

TextExtent Port::MultiLineTextExtent(const std::string& text) const {
    const Font* font = font_ ? font_ : DefaultFont();
    std::int16_t a = 0, d = 0, l = 0;
    FONT_QuerySize(font, &a, &d, &l);
    int width = 0;
    const std::vector<std::string> lines = SplitLines(text);
    for (const std::string& line : lines) width = std::max(width, int(FONT_QueryTextWidth(font, line)));
    return {ClampCoord(width), ClampCoord(int(lines.size()) * (a + d + l))};
}

namespace {

void PaintImage(cairo_t* cr, const Image& image, double x, double y, double w, double h,
                cairo_filter_t filter) {
    const int iw = image.Width(), ih = image.Height();
    if (iw <= 0 || ih <= 0 || w <= 0 || h <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / iw, h / ih);
    if (image.scanFlags & kScanMirrorX) {
        cairo_translate(cr, iw, 0);
        cairo_scale(cr, -1, 1);
    }
    if (image.scanFlags & kScanMirrorY) {
        cairo_translate(cr, 0, ih);
        cairo_scale(cr, 1, -1);
    }
    cairo_set_source_surface(cr, image.pixels.Get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    // Stretched edges repeat the border pixels instead of fading out.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

void Port::DrawIcon(const Icon* icon, Point at) {
    if (!icon || icon->image.IsEmpty()) return;
    PortTarget t;
    bool inv = false;
    cairo_t* cr = Begin(t, inv);
    if (!cr) return;
    PaintImage(cr, icon->image, at.x, at.y, icon->image.Width(), icon->image.Height(),
               CAIRO_FILTER_NEAREST);
    End(cr, inv);
}

void Port::DrawImage(const Image* image, const Rect& r) {
    if (!image || image->IsEmpty() || r.Empty()) return;
    PortTarget t;
    bool inv = false;
    cairo_t* cr = Begin(t, inv);
    if (!cr) return;
    PaintImage(cr, *image, r.x, r.y, r.w, r.h, CAIRO_FILTER_GOOD);
    End(cr, inv);
}

void Port::Custom(const std::function<void(cairo_t*)>& draw) {
    PortTarget t = target_();
    if (!t.surface) return;
    const Region region = Current(t);
    if (region.empty()) return;
    if (t.drawn) *t.drawn = true;
    cairo_t* cr = cairo_create(t.surface);
    cairo_translate(cr, t.deviceX, t.deviceY);
    cairo_scale(cr, t.scaleX, t.scaleY);
    drawClip_.clear();
    for (const Rect& r : region) {
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        drawClip_.push_back({t.deviceX + t.scaleX * r.x, t.deviceY + t.scaleY * r.y,
                             t.deviceX + t.scaleX * (r.x + r.w), t.deviceY + t.scaleY * (r.y + r.h)});
    }
    cairo_clip(cr);
    cairo_translate(cr, t.originX, t.originY);
    draw(cr);
    cairo_destroy(cr);
}

}  // namespace kit

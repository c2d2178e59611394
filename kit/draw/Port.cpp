#include "kit/draw/Port.h"

#include <algorithm>
#include <cmath>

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
    for (const Rect& r : region) cairo_rectangle(cr, r.x, r.y, r.w, r.h);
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

void Port::FillPath(cairo_t* cr, bool inverting, Pattern* pattern) const {
    if (!pattern || pattern->IsEmpty()) return;
    if (pattern->GetKind() == Pattern::Kind::Plain) {
        if (on_ && on_->IsTransparent() && !inverting) return;
        SetOn(cr, inverting);
        cairo_fill_preserve(cr);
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

void Port::StrokePath(cairo_t* cr, bool inverting) const {
    if (!pen_ || pen_->IsInvisible()) return;
    if (on_ && on_->IsTransparent() && !inverting) return;
    SetOn(cr, inverting);
    cairo_set_line_width(cr, pen_->Width());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    const auto& dash = pen_->Dash();
    cairo_set_dash(cr, dash.empty() ? nullptr : dash.data(), int(dash.size()), 0);
    cairo_stroke_preserve(cr);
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

void Port::Polygon(const Point* points, int count, int) {
    if (!points || count < 1) return;
    PortTarget t;
    bool inv = false;
    cairo_t* cr = Begin(t, inv);
    if (!cr) return;
    const double c = Centre(pen_ && !pen_->IsInvisible() ? pen_->Width() : 1);
    cairo_move_to(cr, points[0].x + c, points[0].y + c);
    for (int i = 1; i < count; ++i) cairo_line_to(cr, points[i].x + c, points[i].y + c);
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    FillPath(cr, inv, pattern_);
    StrokePath(cr, inv);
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
    cairo_text_extents(cr, s.c_str(), &te);
    const LineMetrics m = Metrics(cr);
    if (off && off->GetKind() == Color::Kind::Rgb && !inverting) {
        cairo_save(cr);
        SetColor(cr, off);
        cairo_rectangle(cr, x, baseline - m.ascent, std::ceil(te.x_advance), m.ascent + m.descent);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, s.c_str());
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
            cairo_text_extents(cr, lines[i].c_str(), &te);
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
    for (const Rect& r : region) cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    cairo_translate(cr, t.originX, t.originY);
    draw(cr);
    cairo_destroy(cr);
}

}  // namespace kit

/*
 * Supplies pointer cursors: stock ones by number, shapes by name, ones made from an image, and a
 * help cursor drawn with Cairo. The stock table and the help cursor are built on first use and
 * then shared, so repeated calls answer the same objects. Only CURS_LoadById adds a reference to
 * what it answers.
 */
#include "kit/draw/curs.h"

#include <cairo.h>

#include <cctype>
#include <map>

namespace kit {

Cursor::Shape CursorShapeByName(const std::string& name) {
    std::string lower;
    // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
    for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
    static const std::map<std::string, Cursor::Shape> shapes = {
        {"arrow", Cursor::Shape::Arrow},   {"wait", Cursor::Shape::Wait},
        {"crosshair", Cursor::Shape::Crosshair}, {"ibeam", Cursor::Shape::IBeam},
        {"hand", Cursor::Shape::Hand},     {"move", Cursor::Shape::Move},
        {"sizens", Cursor::Shape::SizeNS}, {"sizewe", Cursor::Shape::SizeWE},
        {"no", Cursor::Shape::No},
    };
    auto it = shapes.find(lower);
    return it == shapes.end() ? Cursor::Shape::Arrow : it->second;
}

Cursor* CreateImageCursor(const Image& image, Point hotSpot) {
    auto* cursor = new Cursor(Cursor::Shape::Image);
    cursor->image = image;
    cursor->hotSpot = hotSpot;
    return cursor;
}

}  // namespace kit

namespace {

kit::Cursor* StockCursor(int id) {
    using S = kit::Cursor::Shape;
    // The map is never freed, so stock pointers stay valid until the program ends. Numbers 1 and 2
    // are separate objects of the same shape.
    static const auto* cursors = new std::map<int, kit::Cursor*>{
        {1, new kit::Cursor(S::Arrow, true)},     {2, new kit::Cursor(S::Arrow, true)},
        {3, new kit::Cursor(S::Wait, true)},      {4, new kit::Cursor(S::Crosshair, true)},
        {5, new kit::Cursor(S::IBeam, true)},     {6, new kit::Cursor(S::Hand, true)},
        {7, new kit::Cursor(S::Move, true)},      {8, new kit::Cursor(S::SizeNS, true)},
        {9, new kit::Cursor(S::SizeWE, true)},    {10, new kit::Cursor(S::No, true)},
    };
    auto it = cursors->find(id);
    return it == cursors->end() ? nullptr : it->second;
}

}  // namespace

kit::Cursor* CURS_LoadById(int id) {
    kit::Cursor* c = StockCursor(id);
    if (c) c->Ref();
    return c;
}

kit::Cursor* CURS_Wait() { return StockCursor(3); }

kit::Cursor* CURS_Help() {
    // Not marked stock, this cursor lives by the one reference the static keeps; a caller that
    // releases it must have taken a reference first.
    static kit::Cursor* help = [] {
        kit::Image image;
        image.pixels = kit::CairoSurface(24, 24);
        cairo_t* cr = cairo_create(image.pixels.Get());
        // The arrow, white with a black outline.
        cairo_move_to(cr, 1, 1);
        cairo_line_to(cr, 1, 15);
        cairo_line_to(cr, 5, 11);
        cairo_line_to(cr, 10, 11);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Preserving the path lets the stroke below outline the same arrow.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The question mark beside it.
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 12);
        cairo_move_to(cr, 12, 21);
        // Taken as a path, the glyph can be stroked in white first and filled in black over it,
        // which leaves a light rim around the mark.
        cairo_text_path(cr, "?");
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 2);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(image.pixels.Get());
        // The hot spot is the tip of the arrow, where its path starts.
        return kit::CreateImageCursor(image, kit::Point{1, 1});
    }();
    return help;
}

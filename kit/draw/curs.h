// CURS_: pointer cursors.  A cursor is one of the system shapes or an image
// with a hot spot (from the resource file).
#pragma once

#include <string>

#include "kit/draw/DrawResource.h"
#include "kit/draw/image.h"

namespace kit {

class Cursor : public DrawResource {
public:
    enum class Shape { Arrow, Wait, Crosshair, IBeam, Hand, Move, SizeNS, SizeWE, No, Image };

    explicit Cursor(Shape shape, bool stock = false) : DrawResource(stock), shape(shape) {}

    Shape shape;
    Image image;       // for Shape::Image
    Point hotSpot;     // in the image
};

// The cursor shape a resource file names ("arrow", "wait", "crosshair",
// "ibeam", "hand", "move", "sizens", "sizewe", "no"); Arrow when unknown.
Cursor::Shape CursorShapeByName(const std::string& name);

// A cursor made of an image and its hot spot, with one reference.
Cursor* CreateImageCursor(const Image& image, Point hotSpot);

}  // namespace kit

// A stock cursor by number with a reference for the caller: 1 and 2 the
// arrow, 3 the wait cursor, 4 the crosshair, 5 the text beam, 6 the hand,
// 7 the move cross, 8 and 9 the vertical and horizontal resize arrows,
// 10 "not allowed"; none for an unknown number.
kit::Cursor* CURS_LoadById(int id);

// The wait cursor of WGT_UseWaitCursor (no reference taken).
kit::Cursor* CURS_Wait();
// The cursor of help mode: an arrow with a question mark (no reference
// taken).
kit::Cursor* CURS_Help();

// PEN_: pens, with a width in pixels and an optional dash (lengths of the
// drawn and skipped runs, in pixels).  An invisible pen draws no outline.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/draw/DrawResource.h"

namespace kit {

class Pen : public DrawResource {
public:
    Pen(int width, std::vector<double> dash, bool invisible = false, bool stock = false)
        : DrawResource(stock), width_(width), dash_(std::move(dash)), invisible_(invisible) {}

    int Width() const { return width_; }
    const std::vector<double>& Dash() const { return dash_; }
    bool IsInvisible() const { return invisible_; }

private:
    int width_;
    std::vector<double> dash_;
    bool invisible_;
};

}  // namespace kit

// A stock pen by number, with a reference for the caller; none for an
// unknown number.  0, 1, 12, 14: solid 1 px; 2 "Dash1x1"; 3 dash 2 on
// 2 off; 4 dots 1 on 2 off; 6 "2x2Solid" and 13, 15: solid 2 px; 8 dash
// 4 on 2 off, 2 px; 16 solid 3 px.
kit::Pen* PEN_LoadById(int id);

// The solid 1-pixel and 2-pixel pens (no reference taken).
kit::Pen* PEN_Solid();
kit::Pen* PEN_Solid2();

// The pen that draws nothing (no reference taken).
kit::Pen* PEN_Invisible();

// A new pen with one reference, the caller's.  An empty dash is solid.
kit::Pen* PEN_Create(int width, const std::vector<double>& dash);

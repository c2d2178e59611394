// COLOR_: colours.  Components are 16-bit (0..65535).  Besides plain RGB
// colours there are two special ones: the transparent colour (as a
// background nothing is painted behind) and the inverting colour (drawing a
// figure with it twice restores every pixel).
#pragma once

#include <cstdint>

#include "kit/draw/DrawResource.h"

namespace kit {

class Color : public DrawResource {
public:
    enum class Kind { Rgb, Transparent, Invert };

    constexpr Color(Kind kind, std::uint16_t r, std::uint16_t g, std::uint16_t b,
                    bool stock)
        : DrawResource(stock), kind_(kind), r_(r), g_(g), b_(b) {}
    Color() = default;

    Kind GetKind() const { return kind_; }
    bool IsTransparent() const { return kind_ == Kind::Transparent; }
    bool IsInvert() const { return kind_ == Kind::Invert; }
    std::uint16_t Red() const { return r_; }
    std::uint16_t Green() const { return g_; }
    std::uint16_t Blue() const { return b_; }

    // Makes the colour a plain RGB colour.
    void SetRgb(std::uint16_t r, std::uint16_t g, std::uint16_t b);

private:
    Kind kind_ = Kind::Rgb;
    std::uint16_t r_ = 0, g_ = 0, b_ = 0;
};

// RGB of a colour given as hue (the circle is 65536), saturation and value.
struct Rgb16 {
    std::uint16_t r, g, b;
    bool operator==(const Rgb16&) const = default;
};
Rgb16 HsvToRgb(std::uint16_t h, std::uint16_t s, std::uint16_t v);

}  // namespace kit

// A new black colour with one reference, the caller's.
kit::Color* COLOR_Create();

// Sets a colour from 16-bit red, green and blue.  Stock colours do not
// change.
void COLOR_SetRgb(kit::Color* c, std::uint16_t r, std::uint16_t g, std::uint16_t b);

// Sets a colour from hue (the full circle is 65536), saturation and value,
// 16 bits each.
void COLOR_SetHsv(kit::Color* c, std::uint16_t h, std::uint16_t s, std::uint16_t v);

// Reads the components (0 for the special colours).
void COLOR_QueryRgb(const kit::Color* c, std::uint16_t* r, std::uint16_t* g,
                    std::uint16_t* b);

// A stock colour by number (0 white, 1 black, 2 "White", 3 "Black",
// 4 grey, 5 red, 6 green, 7 blue, 8 yellow, 9 cyan, 10 magenta, 11 orange),
// with a reference taken for the caller; none for an unknown number.
kit::Color* COLOR_LoadById(int id);

// The inverting colour.  Whatever colour is given, inverting draws with
// the difference against white, so a figure drawn twice disappears.
kit::Color* COLOR_Invert(const kit::Color* c);

// Constant stock colours.
extern kit::Color* const COLOR_Black;
extern kit::Color* const COLOR_White;
extern kit::Color* const COLOR_Transparent;

// FONT_ and FFAM_: fonts and font families.
//
// A family carries the four names of its specification (name, mac_family,
// x_family, msw_facename); the kit maps them to a fontconfig family, with
// DejaVu for the generic and the usual Windows and Mac names.  A font is a
// family with a size in tenths of a point and style bits (1 bold, 2 italic,
// 4 underline, 128 strikethrough; the other bits are kept but not drawn).
// Sizes are converted to pixels at 96 dots per inch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/draw/DrawResource.h"

// Cairo's context, as cairo.h names it: the font's users need no Cairo
// unless they draw.
typedef struct _cairo cairo_t;

namespace kit {

inline constexpr int kStyleBold = 1;
inline constexpr int kStyleItalic = 2;
inline constexpr int kStyleUnderline = 4;
inline constexpr int kStyleStrike = 128;

class FontFamily : public DrawResource {
public:
    std::string name, macFamily, xFamily, mswFacename;

    // The fontconfig family that draws this family.
    std::string FontconfigName() const;
};

class Font : public DrawResource {
public:
    Font(FontFamily* family, int sizeTenths, int style);
    ~Font() override;

    FontFamily* Family() const { return family_; }
    void SetFamily(FontFamily* family);  // takes a reference
    int sizeTenths;
    int style;

    double PixelSize() const { return sizeTenths / 10.0 * 96.0 / 72.0; }
    // Selects the font on a Cairo context.
    void Apply(cairo_t* cr) const;

private:
    FontFamily* family_;
};

// What FONT_QuerySpec answers and FONT_SetSpec takes.
struct FontSpec {
    std::string face;     // family name
    int sizeTenths = 0;   // tenths of a point
    int style = 0;        // style bits
    bool operator==(const FontSpec&) const = default;
};

// The fontconfig family for a family name of the resource file or of the
// program ("Helvetica", "Times", "Courier", "System" ...).
std::string MapFamilyName(const std::string& name);

// The shared family of that name, created when new (no reference taken:
// the kit keeps every family).
FontFamily* FamilyByName(const std::string& name);

// A new font with one reference.
Font* CreateFont(const std::string& familyName, int sizeTenths, int style);

// Width in pixels of one line of text in the font (0 without font).
double TextWidth(const Font* font, const std::string& text);

}  // namespace kit

kit::FontFamily* FONT_GetFamily(const kit::Font* font);

// Replaces a family's specification: lines `key "value"` (a ";" may end a
// line) with the keys name, mac_family, x_family and msw_facename.  Answers
// false, changing nothing, when the text holds no name.
bool FFAM_SetSpec(kit::FontFamily* family, const std::string& spec);
std::string FFAM_QuerySpec(const kit::FontFamily* family);

kit::FontSpec FONT_QuerySpec(const kit::Font* font);
void FONT_SetSpec(kit::Font* font, const kit::FontSpec& spec);

void FONT_SetPtSize(kit::Font* font, int tenths);
int FONT_QueryPtSize(const kit::Font* font);
void FONT_SetStyle(kit::Font* font, int style);
int FONT_QueryStyle(const kit::Font* font);

// Ascent, descent and leading in pixels.
void FONT_QuerySize(const kit::Font* font, std::int16_t* ascent, std::int16_t* descent,
                    std::int16_t* leading);

// Widths in pixels of a one-line text and of one character.
std::int16_t FONT_QueryTextWidth(const kit::Font* font, const std::string& text);
std::int16_t FONT_QueryCharWidth(const kit::Font* font, char c);

// The families of the system's fonts, sorted, and the sizes a family comes
// in, in tenths of a point (empty: any size, as for scalable fonts).
std::vector<std::string> FFAM_ListSystemFamilies();
std::vector<int> FFAM_QuerySizes(const std::string& family);

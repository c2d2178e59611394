// The stroke font of vector texts: per character code a list of polylines
// in glyph units, 4 units being one character's advance.  The program's
// font is read once from the string "sPictFont" of "PreferencesMod".
//
// The text is a stream of entries up to a "*", the end or a read failure:
// a word whose second character is the character defined, then one or more
// polylines, each a count n and n pairs x y.  After a polyline a digit or
// "." starts another polyline of the same character.
#pragma once

#include "geometry/ARealPoint.h"

#include <array>
#include <string>
#include <vector>

class AStrokeFont {
public:
    using Polyline = std::vector<ARealPoint>;
    static constexpr double kAdvanceUnits = 4.0;

    AStrokeFont() = default;
    explicit AStrokeFont(const std::string& text);

    // The polylines of a character; none for a character without a glyph.
    const std::vector<Polyline>& Glyph(unsigned char c) const { return fGlyphs[c]; }
    bool HasGlyph(unsigned char c) const { return !fGlyphs[c].empty(); }

    // The program's font, read from the resource file on first use (empty
    // when the file holds none).
    static const AStrokeFont& Program();

private:
    std::array<std::vector<Polyline>, 256> fGlyphs;
};

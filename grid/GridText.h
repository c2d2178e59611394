// The grid export text: a header with the numbers of rows and columns, of
// tables and the rotation in degrees; the grid lines as a first position
// and widths or as absolute positions; the existency table of the active
// blocks; and one table of values per block or layer parameter.  Lines end
// in a line feed; the reader also takes a carriage return before it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class AGridLayer;
class XProgress;

namespace gridtext {

// The message of a grid text that cannot be read (code 2, severity 3).
inline constexpr std::int32_t kUnreadableMessage = 4002;
inline constexpr std::int32_t kUnreadableCode = 2;
// The most lines an axis of a grid holds.
inline constexpr std::int32_t kMaxLines = 32767;

struct Options {
    std::string delimiter = "\t";
    bool titles = true;
    bool data = true;
    // Lines as the first position and widths; else absolute positions.
    bool widthsForm = true;
};

// A delimiter setting as written: "^t" in any letter case stands for a tab.
std::string DelimiterText(const std::string& setting);

// The number as the text writes it: 15 significant digits, general form.
void AppendReal(std::string& out, double value);

// Writes the layer's grid (the layer must hold one).  The progress, when
// given, shows the tables; false when its break was asked for, the text
// then being incomplete.
bool Write(std::ostream& out, AGridLayer& layer, const Options& options, XProgress* progress);

// What the reader takes of a text: the header and the lines.
struct Lines {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    double angleDegrees = 0.0;
    double x0 = 0.0;
    double y0 = 0.0;
    // The lines after the first, relative to it, ascending.
    std::vector<double> rowPositions;
    std::vector<double> columnPositions;
};

// Reads the header and the widths form; a grid with lines on the block
// edges has one line more than blocks on each axis.  Raises severity 3,
// code 2, message 4002 for a text that cannot be read, counts outside 1 to
// the line limit, widths that are not positive and values that are not
// finite.  The progress, when given, steps once a width.
Lines Read(std::istream& in, bool edgeLines, XProgress* progress);

}  // namespace gridtext

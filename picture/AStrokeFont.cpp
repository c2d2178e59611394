/*
 * Parses the stroke font text into polylines per character code and keeps one font for the whole
 * program. Loading is tried at startup and again at each call of Program until it succeeds; until
 * then callers get an empty font.
 */
#include "picture/AStrokeFont.h"

#include "framework/ProgramEntry.h"
#include "kit/res/res.h"

#include <cctype>
#include <locale>
#include <sstream>

namespace {

// Counts beyond this are a damaged font, not a glyph.
constexpr int kMostPoints = 10000;

void LoadProgramFont();
[[maybe_unused]] const RegisterStartupFunction sLoadFont(&LoadProgramFont);

AStrokeFont*& ProgramFont() {
    static AStrokeFont* font = nullptr;
    return font;
}

// A resource file not open yet leaves the font to be read at its first use.
void LoadProgramFont() {
    if (ProgramFont() != nullptr) return;
    const std::string text = STR_ResLoad("PreferencesMod", "sPictFont", 0);
    if (!text.empty()) ProgramFont() = new AStrokeFont(text);
}

}  // namespace

AStrokeFont::AStrokeFont(const std::string& text) {
    std::istringstream in(text);
    // Makes "." the decimal point whatever the global locale is.
    in.imbue(std::locale::classic());
    std::string word;
    while (in >> word && word != "*") {
        if (word.size() < 2) break;
        // The cast keeps codes above 127 inside the 256 entries. A second entry for the same
        // character adds to its polylines.
        auto& glyph = fGlyphs[static_cast<unsigned char>(word[1])];
        bool more = true;
        while (more) {
            int count = 0;
            // Returning keeps the glyphs read so far and drops the unfinished polyline.
            if (!(in >> count) || count < 0 || count > kMostPoints) return;
            Polyline line;
            for (int i = 0; i < count; ++i) {
                double x = 0.0;
                double y = 0.0;
                if (!(in >> x >> y)) return;
                line.push_back({x, y});
            }
            glyph.push_back(std::move(line));
            in >> std::ws;
            // In "?A 2 0 0 4 6 1 2 3 ?B" the 1 after two points opens a second polyline, and the
            // "?" ends the character. An entry's word must therefore not begin with a digit or
            // ".".
            const int next = in.peek();
            more = next != EOF && (std::isdigit(next) != 0 || next == '.');
        }
    }
}

const AStrokeFont& AStrokeFont::Program() {
    static const AStrokeFont empty;
    LoadProgramFont();
    return ProgramFont() != nullptr ? *ProgramFont() : empty;
}

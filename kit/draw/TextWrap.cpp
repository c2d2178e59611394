/*
 * Splits a text at its line feeds, dropping carriage returns, and wraps each piece to a width.
 * WrapText gathers a line and hands it to WrapLine, which cuts heads off it until the rest fits,
 * adding to the one shared list.
 */
#include "kit/draw/TextWrap.h"

#include "kit/draw/font.h"

namespace kit {
namespace {

bool Fits(const Font* font, const std::string& text, int maxWidth) { return TextWidth(font, text) <= maxWidth; }

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void WrapLine(const std::string& line, const Font* font, int maxWidth, std::vector<std::string>& out) {
    std::string rest = line;
    while (!rest.empty() && !Fits(font, rest, maxWidth)) {
        // The longest head that fits, ending before a blank when one does.
        std::size_t fit = 0;
        for (std::size_t n = 1; n <= rest.size(); ++n) {
            // A head ending before a continuation byte would split a character.
            if (n < rest.size() && IsContinuation(rest[n])) continue;
            if (!Fits(font, rest.substr(0, n), maxWidth)) break;
            fit = n;
        }
        std::size_t cut = fit;
        // The search starts at fit itself: with "ab cd" and room for two characters, the blank at
        // 2 is found and "ab" stays whole.
        const std::size_t blank = rest.rfind(' ', fit);
        if (blank != std::string::npos && blank > 0 && fit < rest.size()) cut = blank;
        if (cut == 0) {
            // Not even one character fits: take one anyway.
            cut = 1;
            while (cut < rest.size() && IsContinuation(rest[cut])) ++cut;
        }
        out.push_back(rest.substr(0, cut));
        std::size_t next = cut;
        while (next < rest.size() && rest[next] == ' ') ++next;
        rest = rest.substr(next);
    }
    // An empty line still gives one entry; skipped trailing blanks give none.
    if (!rest.empty() || out.empty() || line.empty()) out.push_back(rest);
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, const Font* font, int maxWidth) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            WrapLine(line, font, maxWidth, lines);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    WrapLine(line, font, maxWidth, lines);
    return lines;
}

}  // namespace kit

/*
 * Turns a table of value ranges with colours into one line of text and back. Writing puts a form
 * number first and then adds each row after a separator. Reading cuts the line at the separators,
 * checks the pieces one by one and collects them in a table of its own, which replaces the
 * caller's once they have all passed.
 */
#include "document/layers/AColorRange.h"

#include "kit/draw/color.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

// The text begins with the form's number; rows are separated by ";".
constexpr const char* kTextForm = "1";
constexpr char kRowSeparator = ';';
constexpr const char* kNoColorText = "none";
// No more rows than a layer has colours.
constexpr std::size_t kMostRows = 51;

// Gives the shortest digits that read back as the same double, whatever the locale. That takes at
// most 24 characters, so the buffer suffices. An infinite bound becomes "inf", which ReadNumber
// accepts.
std::string NumberText(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The whole word must be the number: "1.5x" is refused because parsing stops before the end. NaN
// is refused too, since no value compares as above or below it.
bool ReadNumber(const std::string& word, double& value) {
    const char* end = word.data() + word.size();
    const auto [ptr, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && ptr == end && !std::isnan(value);
}

bool ReadInteger(const std::string& word, std::int32_t& value, std::int32_t lowest, std::int32_t highest) {
    const char* end = word.data() + word.size();
    const auto [ptr, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && ptr == end && value >= lowest && value <= highest;
}

// A row has 8 words with a colour and 6 with "none". For example "1 65535 0 0 0 1 10 0" is mode 1,
// full red, and 0 <= value < 10.
bool ReadRow(const std::string& text, AColorRange& row) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.size() != 8 && words.size() != 6) return false;
    const bool colored = words.size() == 8;
    std::size_t at = 0;
    if (!ReadInteger(words[at++], row.mode, 0, 10)) return false;
    if (colored) {
        std::int32_t levels[3];
        for (std::int32_t& level : levels) {
            if (!ReadInteger(words[at++], level, 0, 65535)) return false;
        }
        row.color = AColor::AColorNew();
        row.color.SetRgb(static_cast<std::uint16_t>(levels[0]), static_cast<std::uint16_t>(levels[1]),
                         static_cast<std::uint16_t>(levels[2]));
    } else if (words[at++] != kNoColorText) {
        return false;
    }
    return ReadNumber(words[at++], row.lower) && ReadInteger(words[at++], row.lowerInclusive, 0, 1) &&
           ReadNumber(words[at++], row.upper) && ReadInteger(words[at++], row.upperInclusive, 0, 1);
}

}  // namespace

std::int32_t AColorRangeBlock::InsertAt(const AColorRange& row, std::int32_t index) {
    return fRows.InsertAt(row, index);
}

std::string AColorRangeBlock::ToText() const {
    std::string text = kTextForm;
    for (std::int32_t i = 0; i < Count(); ++i) {
        const AColorRange& row = fRows[i];
        text += kRowSeparator;
        text += std::to_string(row.mode);
        if (row.color.IsEmpty()) {
            text += ' ';
            text += kNoColorText;
        } else {
            std::uint16_t red = 0, green = 0, blue = 0;
            COLOR_QueryRgb(row.color.Get(), &red, &green, &blue);
            text += ' ' + std::to_string(red) + ' ' + std::to_string(green) + ' ' + std::to_string(blue);
        }
        text += ' ' + NumberText(row.lower) + ' ' + std::to_string(row.lowerInclusive != 0 ? 1 : 0);
        text += ' ' + NumberText(row.upper) + ' ' + std::to_string(row.upperInclusive != 0 ? 1 : 0);
    }
    return text;
}

bool AColorRangeBlock::FromText(const std::string& text, AColorRangeBlock& rows) {
    rows.FreeStorage();
    // Starts with one empty part, so that front() exists even for an empty text.
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == kRowSeparator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    // At least one row is required, so the bare "1" that ToText writes for an empty table answers
    // false.
    if (parts.front() != kTextForm || parts.size() < 2 || parts.size() - 1 > kMostRows) return false;
    AColorRangeBlock read;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        AColorRange row;
        if (!ReadRow(parts[i], row)) return false;
        read.InsertAt(row);
    }
    rows = read;
    return true;
}

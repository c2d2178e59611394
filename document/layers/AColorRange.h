// A row of a colour table: a colour for the values between two bounds, and
// the growable array of such rows that the colour-range dialog and its list
// "Colors*ColorsList" work on.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AOIResource.h"
#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"

struct AColorRange {
    // The kinds of a row's colour: the colour scale's own, one the person
    // chose, and no colour (values in the row are not coloured).
    static constexpr std::int32_t kScaleColor = 0;
    static constexpr std::int32_t kChosenColor = 1;
    static constexpr std::int32_t kNoColor = 3;

    // The kind of the row's colour as the dialog sets it; the list draws
    // kinds 3 to 10 in the kit's ink colour.
    std::int32_t mode = kScaleColor;
    // A copy of the wrapper shares the kit colour: editing it edits the
    // colour the row was made from.
    AColor color;
    double lower = 0.0;
    std::int32_t lowerInclusive = 0;
    double upper = 0.0;
    std::int32_t upperInclusive = 0;

    // Whether the value lies between the bounds, each compared as the row
    // says.
    bool Holds(double value) const {
        const bool above = lowerInclusive != 0 ? value >= lower : value > lower;
        const bool below = upperInclusive != 0 ? value <= upper : value < upper;
        return above && below;
    }
    // Whether values in the row are drawn in a colour.
    bool HasColor() const { return mode != kNoColor && !color.IsEmpty(); }
};

// The rows own their colours; the storage grows by half of itself plus one
// (exactly one more row when that much cannot be had), and its unused slots
// hold default rows.
class AColorRangeBlock : public AObject {
public:
    AColorRangeBlock() = default;
    AColorRangeBlock(const AColorRangeBlock& other) = default;
    // The rows become copies of the other array's.
    AColorRangeBlock& operator=(const AColorRangeBlock& other) = default;

    // Inserts a copy of the row before the index (negative: counted from
    // the end, -1 appends); answers the new count.
    std::int32_t InsertAt(const AColorRange& row, std::int32_t index = -1);
    std::int32_t Count() const { return fRows.Count(); }
    std::int32_t Capacity() const { return fRows.Capacity(); }
    AColorRange& operator[](std::int32_t i) { return fRows[i]; }
    const AColorRange& operator[](std::int32_t i) const { return fRows[i]; }
    // Releases every row and the storage.
    void FreeStorage() { fRows.Clear(); }

    // The rows as one line of text, and back: the form in which a layer
    // keeps its confirmed table among its tags, so that the project file
    // and the layer's description text carry it.  Each row is its kind, its
    // colour's 16-bit levels ("none" without a colour) and both bounds with
    // their comparisons; an open side is an infinite bound.
    std::string ToText() const;
    // False, leaving the rows empty, for a text that is not such a line.
    static bool FromText(const std::string& text, AColorRangeBlock& rows);

private:
    ABlock<AColorRange> fRows;
};

// What the layers below the grid layer ask of a finite-difference grid (the
// data layer reading values from a grid, the read-from-grid commands): its
// lines, extent and angle, its outline, and its blocks' activity and values.
// The grid object implements it; a layer that holds a grid hands it out
// through ALayer::GetGraphicGridAccess.
//
// A block is named in two orders, kept apart by two types:
// - ABlockKey, the grid's own: row × 65536 + column;
// - ABlockIdentifier, the order of value tables, plug-in object identifiers
//   and evaluation contexts: column × 65536 + row.
// Columns and rows count from 1.  Converting one into the other is explicit.
#pragma once

#include <cstdint>

class AExpression;
class APolygon;
class GeneralValue;
struct ARealRect;

namespace blockkeys {

// The 32-bit word with `high` in its high and `low` in its low 16 bits,
// computed without signed overflow.
constexpr std::int32_t Pack(std::int32_t high, std::int32_t low) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(high) << 16) +
                                     (static_cast<std::uint32_t>(low) & 0xffffu));
}
// The high half, sign-extended, and the low half.
constexpr std::int32_t HighHalf(std::int32_t word) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(word) >> 16); }
constexpr std::int32_t LowHalf(std::int32_t word) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(word) & 0xffffu); }

}  // namespace blockkeys

class ABlockIdentifier;

// A block in the grid's order: row in the high, column in the low 16 bits.
class ABlockKey {
public:
    constexpr ABlockKey() = default;
    constexpr ABlockKey(std::int32_t column, std::int32_t row) : fColumn(column), fRow(row) {}
    // The same block from the other order.
    explicit constexpr ABlockKey(const ABlockIdentifier& identifier);
    // From and to the packed word.
    static constexpr ABlockKey FromWord(std::int32_t word) {
        return {blockkeys::LowHalf(word), blockkeys::HighHalf(word)};
    }
    constexpr std::int32_t Word() const { return blockkeys::Pack(fRow, fColumn); }

    constexpr std::int32_t Column() const { return fColumn; }
    constexpr std::int32_t Row() const { return fRow; }
    constexpr bool operator==(const ABlockKey&) const = default;

private:
    std::int32_t fColumn = 0;
    std::int32_t fRow = 0;
};

// A block in the order of tables, plug-ins and contexts: column in the high,
// row in the low 16 bits.
class ABlockIdentifier {
public:
    constexpr ABlockIdentifier() = default;
    constexpr ABlockIdentifier(std::int32_t column, std::int32_t row) : fColumn(column), fRow(row) {}
    explicit constexpr ABlockIdentifier(const ABlockKey& key) : fColumn(key.Column()), fRow(key.Row()) {}
    static constexpr ABlockIdentifier FromWord(std::int32_t word) {
        return {blockkeys::HighHalf(word), blockkeys::LowHalf(word)};
    }
    constexpr std::int32_t Word() const { return blockkeys::Pack(fColumn, fRow); }

    constexpr std::int32_t Column() const { return fColumn; }
    constexpr std::int32_t Row() const { return fRow; }
    constexpr bool operator==(const ABlockIdentifier&) const = default;

private:
    std::int32_t fColumn = 0;
    std::int32_t fRow = 0;
};

constexpr ABlockKey::ABlockKey(const ABlockIdentifier& identifier)
    : fColumn(identifier.Column()), fRow(identifier.Row()) {}

class XGraphicGridAccess {
public:
    virtual ~XGraphicGridAccess() = default;

    // The lines of each axis, relative to the grid's origin, ascending.
    virtual std::int32_t CountRowLines() const = 0;
    virtual std::int32_t CountColumnLines() const = 0;
    virtual double GetRowLine(std::int32_t index) const = 0;
    virtual double GetColumnLine(std::int32_t index) const = 0;
    // The rectangle before rotation: its origin is the pivot of the rotation.
    virtual ARealRect GetExtent() const = 0;
    // Counter-clockwise, in radians, within [0, 2π].
    virtual double GetAngle() const = 0;
    // 1 when the lines are the blocks' edges, 0 when they carry the blocks'
    // centres.
    virtual std::int32_t IsNotBlockCentred() const = 0;
    // The polygon becomes the grid's outline: five world vertices.
    virtual void BuildOutline(APolygon& polygon) const = 0;
    virtual std::int32_t IsBlockActive(ABlockKey key) = 0;
    // The block's override of the parameter, else the parameter evaluated at
    // the block's centre (quiet: failures end in "$NaN" unreported).
    virtual void GetBlockValue(GeneralValue& out, AExpression* parameter, ABlockKey key, std::int32_t quiet) = 0;
};

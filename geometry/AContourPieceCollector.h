// Collects the contour pieces that a contouring core reports level by level,
// in place of plotting calls: a pen-up move starts a new polyline in the
// current level's list, a pen-down move extends it.  The core may name the
// crossing where a piece begins and the one where it ends, so that pieces
// are joined by where they cross the triangles' edges, not by distance.
#pragma once

#include <compare>
#include <cstdint>
#include <vector>

#include "framework/base/ABlock.h"
#include "geometry/ARealPoint.h"

// Where a contour crosses a triangle edge at a level: the edge's two nodes,
// lower number first, and the crossing's rank along the edge from the lower
// node (from 0).  Both triangles of the edge name it alike.
struct AContourCrossing {
    std::int32_t low = 0;
    std::int32_t high = 0;
    std::int32_t rank = -1;

    bool IsSet() const { return rank >= 0; }
    auto operator<=>(const AContourCrossing&) const = default;
};

// The crossings where a piece begins and ends (unset where it ends inside a
// triangle).
struct AContourPieceEnds {
    AContourCrossing start;
    AContourCrossing end;
};

class AContourPieceCollector {
public:
    // Pen codes of PlotContourPoint.
    static constexpr std::int32_t kPenDown = 2;
    static constexpr std::int32_t kPenUp = 3;
    // Room a new polyline starts with.
    static constexpr int kInitialRoom = 20;

    // The levels' lists: item j is an APtrBlock of ARealPointBlock pointers,
    // which the list owner frees.
    explicit AContourPieceCollector(APtrBlock& levels) : levels_(levels) {}

    // Makes level number - 1 (numbers from 1) the current level.
    void BeginContourLevel(const std::int32_t& number);
    // Pen up: a new polyline with room for 20 points goes to the end of the
    // current level's list and becomes current.  Either pen then appends
    // (x, y) to the current polyline.  A pen-down point with no current
    // polyline, or any point without a current level, is dropped.
    void PlotContourPoint(const double& x, const double& y, const std::int32_t& pen);
    // Names the crossing where the current polyline begins or ends.
    void MarkCrossing(const AContourCrossing& crossing, bool atStart);

    // The pieces of level index j so far, piece i of them, and the pieces
    // from `first` on deleted (with their crossings).
    std::int32_t PieceCount(std::int32_t j) const;
    const ARealPointBlock& Piece(std::int32_t j, std::int32_t i) const;
    void DropPieces(std::int32_t j, std::int32_t first);

    // The crossings of the pieces of level index j, item i for the list's
    // piece i (as many as pieces were started; those never named are unset).
    std::vector<AContourPieceEnds>& PieceEnds(std::int32_t j);

private:
    APtrBlock& levels_;
    std::int32_t level_ = -1;
    ARealPointBlock* line_ = nullptr;
    std::vector<std::vector<AContourPieceEnds>> ends_;
};

// Collects the contour pieces that a contouring core reports level by level,
// in place of plotting calls: a pen-up move starts a new polyline in the
// current level's list, a pen-down move extends it.
#pragma once

#include <cstdint>

#include "framework/base/ABlock.h"
#include "geometry/ARealPoint.h"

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

private:
    APtrBlock& levels_;
    std::int32_t level_ = -1;
    ARealPointBlock* line_ = nullptr;
};

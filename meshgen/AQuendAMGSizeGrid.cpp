// The background size grid: the density contours painted into a raster of
// target element sizes, each graded geometrically into its surroundings,
// then lowered at the size sources (wells, narrow gaps, short segments).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <queue>
#include <utility>
#include <vector>

#include "meshgen/AClearanceIndex.h"
#include "meshgen/AFineSizeField.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/FrontGeometry.h"
#include "meshgen/SizeGrid.h"

using sizegrid::CellIndex;
using sizegrid::Grow;

namespace {

using sizegrid::kColumnCrossing;
using sizegrid::kRowCrossing;
// Where the running minimum of the size sources starts, and how far above
// it the spreading starts.
constexpr double kNoSource = 1e20;
constexpr double kSpreadStart = 1.3;
// The threshold factor of the short-segment source.
constexpr double kSegmentThreshold = 0.7;
constexpr double kOpenSegmentFactor = 0.4;

// Progress values at the polls of the density grid.
enum : std::int32_t {
    kProgressStart = 0,
    kProgressGrids = 20,
    kProgressPaint = 30,
    kProgressContour = 40,
    kProgressCrossings = 50,
    kProgressCover = 60,
    kProgressGrade = 70,
    kProgressDone = 80,
    kProgressSpread = 100,
};

std::int32_t CellTotal(const AMGState& s) { return (s.gridColumns + 1) * (s.gridRows + 1); }

double& Coverage(AMGState& s, std::int32_t cell) { return s.sizeWork.coverage.At<double>(cell); }
double& Size(const AMGState& s, std::int32_t cell) { return s.sizeGrid.At<double>(cell); }
std::int32_t& Mask(const AMGState& s, std::int32_t cell) { return s.gridMask.At<std::int32_t>(cell); }

double Units(double count) { return std::fmod(count, kRowCrossing); }
double Hundreds(double count) { return std::floor(count / kRowCrossing); }
bool Odd(double n) { return std::fmod(n, 2.0) != 0.0; }

// A table of n elements of the size, every one set to the value.
template <class T>
bool Fill(AMGArray& table, std::int32_t n, T value) {
    if (*table.New(sizeof(T)) == nullptr || table.SetCount(n) != 0) return false;
    std::fill_n(static_cast<T*>(table.Data()), n, value);
    return true;
}

// Calls f(cell index, column, row) for each 4-neighbour of (i, j) inside
// the grid: left, right, below, above.
template <class F>
void ForNeighbours(const AMGState& s, std::int32_t i, std::int32_t j, F&& f) {
    if (i > 0) f(CellIndex(s, i - 1, j), i - 1, j);
    if (i < s.gridColumns) f(CellIndex(s, i + 1, j), i + 1, j);
    if (j > 0) f(CellIndex(s, i, j - 1), i, j - 1);
    if (j < s.gridRows) f(CellIndex(s, i, j + 1), i, j + 1);
}

const MeshPoint& Vertex(const AMGState& s, std::int32_t k) { return s.ContourPoint(s.sizeWork.contour, k); }

// The coverage of a cell, the box's outside value beyond it.
double CoverageAt(AMGState& s, std::int32_t c, std::int32_t i, std::int32_t j) {
    return s.sizeWork.box.Holds(i, j) ? Coverage(s, c) : s.sizeWork.outside;
}

// Calls f(cell index) for each cell of the box, row by row from the bottom.
template <class F>
void ForBox(const AMGState& s, const CellBox& box, F&& f) {
    for (std::int32_t j = box.j0; j <= box.j1; ++j) {
        const std::int32_t row = CellIndex(s, 0, j);
        for (std::int32_t i = box.i0; i <= box.i1; ++i) f(row + i);
    }
}

// The cells of the current contour's extent, clamped to the grid: every
// crossing falls in them (those below or left of the grid in row or column 0).
CellBox ContourBox(const AMGState& s) {
    const std::int32_t n = s.ContourPointCount(s.sizeWork.contour);
    if (n == 0) return {};
    double minX = Vertex(s, 0).x;
    double maxX = minX;
    double minY = Vertex(s, 0).y;
    double maxY = minY;
    for (std::int32_t k = 1; k < n; ++k) {
        minX = std::min(minX, Vertex(s, k).x);
        maxX = std::max(maxX, Vertex(s, k).x);
        minY = std::min(minY, Vertex(s, k).y);
        maxY = std::max(maxY, Vertex(s, k).y);
    }
    const double h = s.cellSize;
    const auto clamp = [](double v, std::int32_t last) {
        return static_cast<std::int32_t>(std::clamp(std::trunc(v), 0.0, static_cast<double>(last)));
    };
    return {clamp(minX / h, s.gridColumns), clamp(minY / h, s.gridRows), clamp(maxX / h, s.gridColumns),
            clamp(maxY / h, s.gridRows)};
}

}  // namespace

// ---------------------------------------------------------------- the density grid

double AQuendAMG::OutlineSegmentAngle(const AMGState& s, std::int32_t i) {
    const MeshPoint& a = s.ContourPoint(0, i);
    const MeshPoint& b = s.ContourPoint(0, i + 1);
    return frontgeometry::DirectionAngle(a.x, a.y, b.x, b.y) * kDegreesPerRadian;
}

void AQuendAMG::FreeDensityGridWork(AMGState& s) {
    s.densities.Dispose();
    s.sizeWork.Free();
}

std::int32_t AQuendAMG::AllocateDensityGrids(AMGState& s) {
    const std::int32_t n = CellTotal(s);
    const double outline = s.densities.At<double>(0);
    ASizeGridWork& w = s.sizeWork;
    const bool made = Fill(s.sizeGrid, n, outline) && Fill(w.previousDensity, n, outline) &&
                      Fill<std::int32_t>(s.gridMask, n, 0) && Fill(w.coverage, n, 0.0) &&
                      Fill<std::uint8_t>(w.insideFlags, n, 0) &&
                      Fill<std::int32_t>(w.columnTouched, s.gridColumns + 1, 0) &&
                      Fill<std::int32_t>(w.rowTouched, s.gridRows + 1, 0) &&
                      *w.rings[0].New(sizeof(GridCell)) != nullptr && *w.rings[1].New(sizeof(GridCell)) != nullptr;
    w.box = CellBox{};
    w.outside = 0.0;
    return made ? kDone : kNoMemory;
}

void AQuendAMG::ClearCoverage(AMGState& s) {
    ASizeGridWork& w = s.sizeWork;
    ForBox(s, w.box, [&s](std::int32_t c) { Coverage(s, c) = 0.0; });
    w.box = ContourBox(s);
    w.outside = 0.0;
    std::fill_n(static_cast<std::int32_t*>(w.columnTouched.Data()), w.columnTouched.Count(), 0);
    std::fill_n(static_cast<std::int32_t*>(w.rowTouched.Data()), w.rowTouched.Count(), 0);
}

std::int32_t AQuendAMG::ComputeSegmentDirections(AMGState& s) {
    const std::int32_t segments = std::max(s.ContourPointCount(s.sizeWork.contour) - 1, 0);
    AMGArray& directions = s.sizeWork.directions;
    if (!directions.IsAllocated() && *directions.New(sizeof(std::int32_t)) == nullptr) return kNoMemory;
    if (directions.SetCount(segments) != 0) return kNoMemory;
    for (std::int32_t k = 0; k < segments; ++k) {
        const double dx = Vertex(s, k + 1).x - Vertex(s, k).x;
        directions.At<std::int32_t>(k) = dx > 0.0 ? 1 : (dx < 0.0 ? -1 : 0);
    }
    return kDone;
}

std::int32_t AQuendAMG::TurnsAtSegmentEnd(const AMGState& s, std::int32_t k) {
    const AMGArray& directions = s.sizeWork.directions;
    const std::int32_t n = directions.Count();
    const std::int32_t own = directions.At<std::int32_t>(k);
    for (std::int32_t step = 1; step <= n; ++step) {
        const std::int32_t other = directions.At<std::int32_t>((k + step) % n);
        if (other != 0) return other != own ? 1 : 0;
    }
    return 0;
}

void AQuendAMG::CountColumnCrossing(AMGState& s, double x, double y) {
    const double h = s.cellSize;
    const auto column = static_cast<std::int32_t>(std::clamp(std::trunc(x / h), 0.0, double(s.gridColumns)));
    const double row = std::trunc(y / h);
    if (row > s.gridRows || std::isnan(row)) return;  // above the grid
    std::int32_t j = 0;
    if (row >= 0.0) {
        j = static_cast<std::int32_t>(row);
        if (j == 0) s.sizeWork.columnTouched.At<std::int32_t>(column) = 1;
    }
    Coverage(s, CellIndex(s, column, j)) += kColumnCrossing;
}

void AQuendAMG::CountRowCrossing(AMGState& s, double x, double y) {
    const double h = s.cellSize;
    const auto row = static_cast<std::int32_t>(std::clamp(std::trunc(y / h), 0.0, double(s.gridRows)));
    const double column = std::trunc(x / h);
    if (column > s.gridColumns || std::isnan(column)) return;  // right of the grid
    std::int32_t i = 0;
    if (column >= 0.0) {
        i = static_cast<std::int32_t>(column);
        if (i == 0) s.sizeWork.rowTouched.At<std::int32_t>(row) = 1;
    }
    Coverage(s, CellIndex(s, i, row)) += kRowCrossing;
}

void AQuendAMG::CrossColumnLine(AMGState& s, double x, std::int32_t k) {
    const MeshPoint& a = Vertex(s, k);
    const MeshPoint& b = Vertex(s, k + 1);
    if (a.x == b.x) return;
    // Half open: the smaller end counts, the larger does not, so a vertex
    // on the line counts once where the contour passes and twice or not at
    // all where it turns back.
    if (!(x >= std::min(a.x, b.x) && x < std::max(a.x, b.x))) return;
    CountColumnCrossing(s, x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x));
}

void AQuendAMG::CrossRowLine(AMGState& s, double y, std::int32_t k) {
    const MeshPoint& a = Vertex(s, k);
    const MeshPoint& b = Vertex(s, k + 1);
    if (a.y == b.y) return;
    if ((y - a.y >= 0.0) == (y - b.y >= 0.0)) return;
    CountRowCrossing(s, a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y);
}

void AQuendAMG::CountScanLineCrossings(AMGState& s) {
    const double h = s.cellSize;
    const std::int32_t segments = s.ContourPointCount(s.sizeWork.contour) - 1;
    // Each segment meets only the scan lines within its extent; the lines
    // just beyond are tried as well and the exact test decides.
    const auto lines = [h](double lo, double hi, std::int32_t count) {
        const double first = std::max(std::floor(lo / h - 0.5) - 1.0, 0.0);
        const double last = std::min(std::ceil(hi / h - 0.5) + 1.0, static_cast<double>(count - 1));
        return std::pair<double, double>(first, last);
    };
    for (std::int32_t k = 0; k < segments; ++k) {
        const MeshPoint& a = Vertex(s, k);
        const MeshPoint& b = Vertex(s, k + 1);
        const auto [i0, i1] = lines(std::min(a.x, b.x), std::max(a.x, b.x), s.gridColumns);
        for (double i = i0; i <= i1; ++i) CrossColumnLine(s, (i + 0.5) * h, k);
        const auto [j0, j1] = lines(std::min(a.y, b.y), std::max(a.y, b.y), s.gridRows);
        for (double j = j0; j <= j1; ++j) CrossRowLine(s, (j + 0.5) * h, k);
    }
    // Crossings below or left of the grid were piled into row 0 and column
    // 0; only their parity matters there.
    const CellBox& box = s.sizeWork.box;
    for (std::int32_t i = box.i0; i <= box.i1 && box.j0 == 0; ++i) {
        if (s.sizeWork.columnTouched.At<std::int32_t>(i) != 0) continue;
        double& cell = Coverage(s, CellIndex(s, i, 0));
        if (!Odd(Units(cell))) cell = Hundreds(cell) * kRowCrossing;
    }
    for (std::int32_t j = box.j0; j <= box.j1 && box.i0 == 0; ++j) {
        if (s.sizeWork.rowTouched.At<std::int32_t>(j) != 0) continue;
        double& cell = Coverage(s, CellIndex(s, 0, j));
        if (!Odd(Hundreds(cell))) cell = Units(cell);
    }
}

namespace {

// Paints the density on covered cells and 0 elsewhere; a contour that
// crosses no scan line covers the cell of its first point, when that lies
// in the grid.
void PaintCovered(AMGState& s, const std::uint8_t* covered) {
    const double d = s.sizeWork.density;
    bool any = false;
    ForBox(s, s.sizeWork.box, [&](std::int32_t c) {
        any = any || Coverage(s, c) != 0.0;
        Coverage(s, c) = covered[c] != 0 ? d : 0.0;
    });
    if (any || s.ContourPointCount(s.sizeWork.contour) == 0) return;
    const MeshPoint& first = Vertex(s, 0);
    const double i = std::trunc(first.x / s.cellSize);
    const double j = std::trunc(first.y / s.cellSize);
    if (first.x < 0.0 || first.y < 0.0 || i > s.gridColumns || j > s.gridRows) return;
    Coverage(s, CellIndex(s, static_cast<std::int32_t>(i), static_cast<std::int32_t>(j))) = d;
}

}  // namespace

void AQuendAMG::CoverOpenContour(AMGState& s) {
    auto* covered = static_cast<std::uint8_t*>(s.sizeWork.insideFlags.Data());
    ForBox(s, s.sizeWork.box, [&](std::int32_t c) { covered[c] = Coverage(s, c) != 0.0 ? 1 : 0; });
    PaintCovered(s, covered);
}

void AQuendAMG::CoverClosedContour(AMGState& s) {
    auto* covered = static_cast<std::uint8_t*>(s.sizeWork.insideFlags.Data());
    // Running parities: per column upward over the units, per row
    // rightward over the hundreds.  Rows are walked bottom to top so that
    // memory is read in order; below and left of the box every count is 0.
    auto* columnParity = static_cast<std::int32_t*>(s.sizeWork.columnTouched.Data());
    std::fill_n(columnParity, s.gridColumns + 1, 0);
    const CellBox& box = s.sizeWork.box;
    for (std::int32_t j = box.j0; j <= box.j1; ++j) {
        std::int32_t rowParity = 0;
        for (std::int32_t i = box.i0; i <= box.i1; ++i) {
            const std::int32_t c = CellIndex(s, i, j);
            const double count = Coverage(s, c);
            columnParity[i] ^= Odd(Units(count)) ? 1 : 0;
            rowParity ^= Odd(Hundreds(count)) ? 1 : 0;
            covered[c] = (count != 0.0 || columnParity[i] != 0 || rowParity != 0) ? 1 : 0;
        }
    }
    PaintCovered(s, covered);
}

void AQuendAMG::InvertCoverage(AMGState& s, double x) {
    // One cell more around the box, so that the covered cells' uncovered
    // neighbours are in it; every cell beyond holds x.
    CellBox& box = s.sizeWork.box;
    if (box.i1 >= box.i0) {
        box = {std::max(box.i0 - 1, 0), std::max(box.j0 - 1, 0), std::min(box.i1 + 1, s.gridColumns),
               std::min(box.j1 + 1, s.gridRows)};
    }
    ForBox(s, box, [&s, x](std::int32_t c) { Coverage(s, c) = Coverage(s, c) != 0.0 ? 0.0 : x; });
    s.sizeWork.outside = x;
}

double AQuendAMG::RecordPreviousDensity(AMGState& s) {
    double x = s.sizeWork.density;
    ForBox(s, s.sizeWork.box, [&s, &x](std::int32_t c) {
        if (Coverage(s, c) == 0.0) return;
        double& previous = s.sizeWork.previousDensity.At<double>(c);
        x = previous;
        previous = s.sizeWork.density;
    });
    return x;
}

void AQuendAMG::TraceOutlineCells(AMGState& s) {
    const double h = s.cellSize;
    const double d = s.densities.At<double>(0);
    const std::int32_t segments = s.ContourPointCount(0) - 1;
    const auto cover = [&s, d](double i, double j) {
        const auto column = static_cast<std::int32_t>(std::clamp(i, 0.0, static_cast<double>(s.gridColumns)));
        const auto row = static_cast<std::int32_t>(std::clamp(j, 0.0, static_cast<double>(s.gridRows)));
        Coverage(s, CellIndex(s, column, row)) = d;
    };
    for (std::int32_t k = 0; k < segments; ++k) {
        const MeshPoint& a = s.ContourPoint(0, k);
        const MeshPoint& b = s.ContourPoint(0, k + 1);
        // Walk the cells the segment passes through, crossing the nearer
        // cell boundary each step, until the segment's length is used up.
        double i = std::trunc(a.x / h);
        double j = std::trunc(a.y / h);
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        const double inf = std::numeric_limits<double>::infinity();
        const double stepI = dx > 0.0 ? 1.0 : -1.0;
        const double stepJ = dy > 0.0 ? 1.0 : -1.0;
        const double deltaX = dx != 0.0 ? h / std::fabs(dx) * length : inf;
        const double deltaY = dy != 0.0 ? h / std::fabs(dy) * length : inf;
        double nextX = dx != 0.0 ? ((dx > 0.0 ? i + 1.0 : i) * h - a.x) / dx * length : inf;
        double nextY = dy != 0.0 ? ((dy > 0.0 ? j + 1.0 : j) * h - a.y) / dy * length : inf;
        const double steps = std::fabs(std::trunc(b.x / h) - i) + std::fabs(std::trunc(b.y / h) - j) + 2.0;
        cover(i, j);
        for (double taken = 0.0; taken < steps && std::min(nextX, nextY) < length; ++taken) {
            if (nextX < nextY) {
                i += stepI;
                nextX += deltaX;
            } else {
                j += stepJ;
                nextY += deltaY;
            }
            cover(i, j);
        }
    }
}

void AQuendAMG::MaskOutsideCells(AMGState& s) {
    TraceOutlineCells(s);
    const std::int32_t n = CellTotal(s);
    for (std::int32_t c = 0; c < n; ++c) Mask(s, c) = Coverage(s, c) == 0.0 ? 1 : 0;
}

void AQuendAMG::LowerSizeToCoverage(AMGState& s) {
    ForBox(s, s.sizeWork.box, [&s](std::int32_t c) {
        const double value = Coverage(s, c);
        if (value != 0.0) Size(s, c) = std::min(Size(s, c), value);
    });
}

void AQuendAMG::RaiseSizeInside(AMGState& s, double x) {
    // Beyond the box every cell holds x, which this leaves alone.
    ForBox(s, s.sizeWork.box, [&s, x](std::int32_t c) {
        const double value = Coverage(s, c);
        if (value != 0.0 && value <= s.sizeWork.previousDensity.At<double>(c) && value != x && Size(s, c) >= x) {
            Size(s, c) = value;
        }
    });
}

void AQuendAMG::FillUnreachedCells(AMGState& s) {
    ForBox(s, s.sizeWork.box, [&s](std::int32_t c) {
        if (Coverage(s, c) == 0.0) Coverage(s, c) = s.sizeWork.density;
    });
}

std::int32_t AQuendAMG::ExpandCoverageRing(AMGState& s, double level) {
    AMGArray& ring = s.sizeWork.rings[0];
    AMGArray& next = s.sizeWork.rings[1];
    next.SetCount(0);
    bool failed = false;
    for (std::int32_t r = 0; r < ring.Count(); ++r) {
        const GridCell cell = ring.At<GridCell>(r);
        ForNeighbours(s, cell.column, cell.row, [&](std::int32_t c, std::int32_t i, std::int32_t j) {
            if (Mask(s, c) != 0 || CoverageAt(s, c, i, j) != 0.0) return;
            s.sizeWork.box.Include(i, j);  // beyond the box only while its outside is 0
            Coverage(s, c) = level;
            if (next.Append(GridCell{i, j}) != 0) failed = true;
        });
    }
    std::swap(ring, next);
    if (failed) return kNoMemory;
    return ring.Count() > 0 ? 1 : 0;
}

std::int32_t AQuendAMG::GradeCoverage(AMGState& s, double from, double target) {
    double level = from;
    for (;;) {
        level = Grow(level, s.cellSize, s.growth);
        if (!(level < target)) return kDone;
        const std::int32_t added = ExpandCoverageRing(s, level);
        if (added < 0) return added;
        if (added == 0) return kDone;
    }
}

std::int32_t AQuendAMG::CollectCoverageBoundary(AMGState& s) {
    AMGArray& ring = s.sizeWork.rings[0];
    ring.SetCount(0);
    // Beyond the box no cell is both covered and beside an uncovered one.
    const CellBox box = s.sizeWork.box;
    for (std::int32_t j = box.j0; j <= box.j1; ++j) {
        for (std::int32_t i = box.i0; i <= box.i1; ++i) {
            if (Coverage(s, CellIndex(s, i, j)) == 0.0) continue;
            bool edge = false;
            ForNeighbours(s, i, j, [&](std::int32_t c, std::int32_t a, std::int32_t b) {
                edge = edge || CoverageAt(s, c, a, b) == 0.0;
            });
            if (edge && ring.Append(GridCell{i, j}) != 0) return kNoMemory;
        }
    }
    return kDone;
}

std::int32_t AQuendAMG::RasteriseDensityContour(AMGState& s, std::int32_t k) {
    ASizeGridWork& w = s.sizeWork;
    w.contour = k;
    w.density = s.densities.At<double>(k);
    const std::int32_t n = s.ContourPointCount(k);
    if (n == 0) return kDone;  // reported when it was read
    // A point finer than the grid's cells can hold (a tiny well) paints no
    // cell at its size: that size grows away from the point itself, at the
    // growth rate, in the fine size field, as a size source's does.
    if (k > 0 && n == 1 && w.density > 0.0 && w.density < s.fineBelow) {
        try {
            if (s.fineSizes == nullptr) s.fineSizes = std::make_shared<AFineSizeField>(s.growth - 1.0);
            s.fineSizes->AddSource(Vertex(s, 0).x, Vertex(s, 0).y, w.density);
        } catch (const std::bad_alloc&) {
            return kNoMemory;
        }
        return kDone;
    }
    const bool open = n < 2 || Vertex(s, 0).x != Vertex(s, n - 1).x || Vertex(s, 0).y != Vertex(s, n - 1).y;
    if (StepMeshProgress(s, kProgressContour) != 0) return kCancelled;
    ClearCoverage(s);
    if (ComputeSegmentDirections(s) != kDone) return kNoMemory;
    if (StepMeshProgress(s, kProgressCrossings) != 0) return kCancelled;
    CountScanLineCrossings(s);
    if (StepMeshProgress(s, kProgressCover) != 0) return kCancelled;
    if (open) {
        CoverOpenContour(s);
    } else {
        CoverClosedContour(s);
    }
    if (StepMeshProgress(s, kProgressGrade) != 0) return kCancelled;
    if (k == 0) {
        MaskOutsideCells(s);
        return kDone;
    }
    const double x = RecordPreviousDensity(s);
    std::int32_t r = kDone;
    if (x >= w.density) {
        // At least as fine as its surroundings: grade outward up to them.
        if ((r = CollectCoverageBoundary(s)) != kDone) return r;
        if ((r = GradeCoverage(s, w.density, x)) != kDone) return r;
        LowerSizeToCoverage(s);
    } else {
        // Coarser: rise inward from the surroundings to the own density,
        // never above what another contour made finer.
        InvertCoverage(s, x);
        if ((r = CollectCoverageBoundary(s)) != kDone) return r;
        if ((r = GradeCoverage(s, x, w.density)) != kDone) return r;
        FillUnreachedCells(s);
        RaiseSizeInside(s, x);
    }
    return kDone;
}

void AQuendAMG::ShiftDensityContours(AMGState& s) { ShiftContoursToLocalOrigin(s); }

std::int32_t AQuendAMG::RasteriseDensityContours(AMGState& s) {
    if (!s.sizeWork.coverage.IsAllocated()) return kNoMemory;
    ShiftDensityContours(s);
    for (std::int32_t k = 0; k < s.contourCount; ++k) {
        const std::int32_t r = RasteriseDensityContour(s, k);
        // A break stays a break; any other failure is the memory's.
        if (r == kCancelled) return r;
        if (r != kDone) return kNoMemory;
    }
    return kDone;
}

std::int32_t AQuendAMG::LimitSizeJumps(AMGState& s) {
    const double h = s.cellSize;
    const double g = s.growth;
    using Entry = std::pair<double, std::int32_t>;
    try {
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        for (std::int32_t j = 0; j <= s.gridRows; ++j) {
            for (std::int32_t i = 0; i <= s.gridColumns; ++i) {
                const std::int32_t c = CellIndex(s, i, j);
                if (Mask(s, c) != 0) continue;
                const double size = Size(s, c);
                double largest = size;
                ForNeighbours(s, i, j, [&](std::int32_t n, std::int32_t, std::int32_t) {
                    if (Mask(s, n) == 0) largest = std::max(largest, Size(s, n));
                });
                if (largest > size && largest > Grow(size, h, g)) open.emplace(size, c);
            }
        }
        const std::int32_t stride = s.gridColumns + 1;
        while (!open.empty()) {
            const auto [size, c] = open.top();
            open.pop();
            if (size != Size(s, c)) continue;  // lowered again since
            const double limit = Grow(size, h, g);
            ForNeighbours(s, c % stride, c / stride, [&](std::int32_t n, std::int32_t, std::int32_t) {
                if (Mask(s, n) != 0 || !(Size(s, n) > limit)) return;
                Size(s, n) = limit;
                open.emplace(limit, n);
            });
        }
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    return kDone;
}

std::int32_t AQuendAMG::BuildDensityGrid(AMGState& s) {
    s.sizeGrid.Dispose();
    s.gridMask.Dispose();
    const auto end = [this, &s](std::int32_t result) {
        FreeDensityGridWork(s);
        return result;
    };
    if (*s.sizeWork.directions.New(sizeof(std::int32_t)) == nullptr) return end(kNoMemory);
    if (StepMeshProgress(s, kProgressStart) != 0) return end(kCancelled);
    if (ReadDensityContours(s) != kDone || s.contourCount == 0) return end(kNoMemory);
    if (StepMeshProgress(s, kProgressGrids) != 0) return end(kCancelled);
    if (AllocateDensityGrids(s) != kDone) return end(kNoMemory);
    if (StepMeshProgress(s, kProgressPaint) != 0) return end(kCancelled);
    std::int32_t r = RasteriseDensityContours(s);
    if (r == kDone) r = LimitSizeJumps(s);
    if (r != kDone) return end(r);
    if (StepMeshProgress(s, kProgressDone) != 0) return end(kCancelled);
    return end(kDone);
}

// ---------------------------------------------------------------- the size sources

void AQuendAMG::FreeSizeSourceWork(AMGState& s) {
    s.sizeWork.stamps.Dispose();
    s.sizeWork.rings[0].Dispose();
    s.sizeWork.rings[1].Dispose();
}

std::int32_t AQuendAMG::StampSizeSource(AMGState& s, double x, double y, double v, double d, double e) {
    const sizegrid::Cell cell = sizegrid::CellAt(s, x, y);
    const std::int32_t c = CellIndex(s, cell.column, cell.row);
    if (!(Size(s, c) * d > v)) return kDone;
    const double candidate = v * e;
    double& stamp = s.sizeWork.stamps.At<double>(c);
    if (stamp != 0.0 && !(stamp > candidate)) return kDone;
    const bool fresh = stamp == 0.0;
    stamp = candidate;
    if (fresh && s.sizeWork.rings[0].Append(GridCell{cell.column, cell.row}) != 0) return kNoMemory;
    return kDone;
}

std::int32_t AQuendAMG::BuildSizeGrid(AMGState& s, const ASizeTerms& terms) {
    // The fine sizes of the density stage's points, with those of the
    // sources below.
    std::shared_ptr<AFineSizeField> fine = s.fineSizes;
    s.fineSizes.reset();
    const auto buildFine = [&s, &fine] {
        if (fine == nullptr || fine->SourceCount() == 0) return kDone;
        if (fine->Build(s) != kDone) return kNoMemory;
        s.fineSizes = fine;
        return kDone;
    };
    if (terms.wellToWell == 0 && terms.contourToWell == 0 && terms.contourToContour == 0 &&
        terms.smallSegments == 0) {
        return buildFine();
    }
    const auto end = [this, &s](std::int32_t result) {
        FreeSizeSourceWork(s);
        return result;
    };
    ASizeGridWork& work = s.sizeWork;
    const std::int32_t cells = CellTotal(s);
    if (!Fill(work.stamps, cells, 0.0) || *work.rings[0].New(sizeof(GridCell)) == nullptr ||
        *work.rings[1].New(sizeof(GridCell)) == nullptr) {
        return end(kNoMemory);
    }
    const double q = s.qualityFactor;
    const auto& [a, b, c, e] = terms.weights;
    const auto poll = [this, &s] { return StepMeshProgress(s, s.triangleCount) != 0; };
    double w = kNoSource;
    std::int32_t r = kDone;
    // A source finer than the grid's cells refines the cells it reaches
    // instead of stamping its own; the others stamp as always and set the
    // level the spreading starts from.
    if (fine == nullptr && s.fineBelow > 0.0) fine = std::make_shared<AFineSizeField>(s.growth - 1.0);
    const auto offer = [&](double x, double y, double v, double d, double weight) {
        if (fine != nullptr && v * weight < s.fineBelow) {
            const sizegrid::Cell cell = sizegrid::CellAt(s, x, y);
            if (Size(s, CellIndex(s, cell.column, cell.row)) * d > v) fine->AddSource(x, y, v * weight);
            return kDone;
        }
        w = std::min(w, v * weight);
        return StampSizeSource(s, x, y, v, d, weight);
    };

    if (poll()) return end(kCancelled);
    for (std::int32_t i = 0; terms.wells != 0 && i < s.wellCount && r == kDone; ++i) {
        const WellRecord& well = s.wells.At<WellRecord>(i);
        if (!(well.s > 0.0)) continue;  // no size, or not a size at all
        r = offer(well.x, well.y, well.s, 1.0, 1.0);
    }
    if (r != kDone) return end(r);
    if (poll()) return end(kCancelled);
    for (std::int32_t i = 0; terms.wellToWell != 0 && i < s.wellCount && r == kDone; ++i) {
        if (IsWellOnWell(s, i)) continue;
        const WellRecord& w1 = s.wells.At<WellRecord>(i);
        for (std::int32_t j = i + 1; j < s.wellCount && r == kDone; ++j) {
            if (IsWellOnWell(s, j)) continue;
            const WellRecord& w2 = s.wells.At<WellRecord>(j);
            r = offer(w1.x, w1.y, std::hypot(w2.x - w1.x, w2.y - w1.y) / q, 1.0 / a, a);
        }
    }
    if (r != kDone) return end(r);
    if (poll()) return end(kCancelled);
    for (std::int32_t i = 0; terms.contourToWell != 0 && i < s.wellCount && r == kDone; ++i) {
        if (IsWellHeld(s, i)) continue;
        const WellRecord& well = s.wells.At<WellRecord>(i);
        const double distance = BoundaryDistance(s, well.x, well.y, -1);
        if (distance == -1.0) continue;
        r = offer(well.x, well.y, distance / q, 1.0 / b, b);
    }
    if (r != kDone) return end(r);
    if (poll()) return end(kCancelled);
    std::optional<AClearanceIndex> index;
    if (terms.contourToContour != 0) index.emplace(s);
    for (std::int32_t k = 0; terms.contourToContour != 0 && k < s.contourCount && r == kDone; ++k) {
        if (poll()) return end(kCancelled);
        const std::int32_t n = s.ContourPointCount(k);
        if (n < 2) continue;
        for (std::int32_t d = 0; d < n && r == kDone; ++d) {
            const MeshPoint& p = s.ContourPoint(k, d);
            // A clearance matters only when it stamps its cell or lowers
            // the running minimum; none at or beyond that is sought.
            const sizegrid::Cell cell = sizegrid::CellAt(s, p.x, p.y);
            const double limit = q * std::max(Size(s, CellIndex(s, cell.column, cell.row)), w) / c;
            const double distance = IndexedContourPointClearance(s, *index, p.x, p.y, k, d, limit);
            if (distance == -1.0) continue;
            r = offer(p.x, p.y, distance / q, 1.0 / c, c);
        }
    }
    if (r != kDone) return end(r);
    for (std::int32_t k = 0; terms.smallSegments != 0 && k < s.contourCount && r == kDone; ++k) {
        const std::int32_t n = s.ContourPointCount(k);
        const bool closed =
            n > 1 && s.ContourPoint(k, 0).x == s.ContourPoint(k, n - 1).x &&
            s.ContourPoint(k, 0).y == s.ContourPoint(k, n - 1).y;
        for (std::int32_t j = 0; j + 1 < n && r == kDone; ++j) {
            const MeshPoint& p = s.ContourPoint(k, j);
            const MeshPoint& t = s.ContourPoint(k, j + 1);
            const double v = e * std::hypot(t.x - p.x, t.y - p.y) * (closed ? 1.0 : kOpenSegmentFactor);
            r = offer(p.x, p.y, v, kSegmentThreshold, e);
        }
    }
    if (r != kDone) return end(r);

    // Spread the stamps ring by ring at a level that grows each pass; a
    // ring cell whose stamp lies above the level waits for it.
    w *= kSpreadStart;
    AMGArray* ring = &work.rings[0];
    AMGArray* next = &work.rings[1];
    while (ring->Count() > 0) {
        w = Grow(w, s.cellSize, s.growth);
        double lowest = std::numeric_limits<double>::infinity();
        for (std::int32_t k = 0; k < ring->Count(); ++k) {
            lowest = std::min(lowest, work.stamps.At<double>(CellIndex(s, ring->At<GridCell>(k).column,
                                                                          ring->At<GridCell>(k).row)));
        }
        // Passes in which every ring cell waits only grow the level.
        while (lowest > w) w = Grow(w, s.cellSize, s.growth);
        next->SetCount(0);
        for (std::int32_t k = 0; k < ring->Count() && r == kDone; ++k) {
            const GridCell cell = ring->At<GridCell>(k);
            if (work.stamps.At<double>(CellIndex(s, cell.column, cell.row)) > w) {
                if (next->Append(cell) != 0) r = kNoMemory;
                continue;
            }
            ForNeighbours(s, cell.column, cell.row, [&](std::int32_t n, std::int32_t i, std::int32_t j) {
                double& stamp = work.stamps.At<double>(n);
                if (Mask(s, n) != 0 || (stamp != 0.0 && !(stamp > w))) return;
                stamp = w;
                if (next->Append(GridCell{i, j}) != 0) r = kNoMemory;
            });
        }
        if (r != kDone) return end(r);
        std::swap(ring, next);
        if (StepMeshProgress(s, kProgressSpread) != 0) return end(kCancelled);
    }
    for (std::int32_t k = 0; k < cells; ++k) {
        const double stamp = work.stamps.At<double>(k);
        if (stamp > 0.0 && stamp < Size(s, k)) Size(s, k) = stamp;
    }
    return end(buildFine());
}

// The background size grid: its set-up, the painting of density contours
// checked against an independent point-in-polygon test, the grading, the
// size sources, the cap on the number of cells, and the text dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/ACommandHandler.h"
#include "kit/testing/testing.h"
#include "meshgen/AFineSizeField.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/SizeGrid.h"
#include "tests/support/SegmentMeetsBox.h"
#include "tests/meshgen/GeneratorInputsFixture.h"

namespace {

using meshgentest::Box;
using meshgentest::GeneratorInputs;
using meshgentest::Switches;
using sizegrid::CellIndex;
using sizegrid::Grow;

AQuendAMG& G() { return TheQuendAMG(); }

double SizeOf(const AMGState& s, std::int32_t i, std::int32_t j) { return s.sizeGrid.At<double>(CellIndex(s, i, j)); }
std::int32_t MaskOf(const AMGState& s, std::int32_t i, std::int32_t j) {
    return s.gridMask.At<std::int32_t>(CellIndex(s, i, j));
}
double CoverageOf(const AMGState& s, std::int32_t i, std::int32_t j) {
    return s.sizeWork.coverage.At<double>(CellIndex(s, i, j));
}

// Reads the density contours, makes the grids and shifts the contours to
// the local origin, as the density stage does before it paints.
void Prepare(GeneratorInputs& in) {
    ASSERT_EQ(G().ReadDensityContours(in.s), 0);
    ASSERT_EQ(G().AllocateDensityGrids(in.s), 0);
    G().ShiftDensityContours(in.s);
}

// Counts the scan-line crossings of contour k.
void Count(GeneratorInputs& in, std::int32_t k) {
    in.s.sizeWork.contour = k;
    in.s.sizeWork.density = in.s.densities.At<double>(k);
    G().ClearCoverage(in.s);
    ASSERT_EQ(G().ComputeSegmentDirections(in.s), 0);
    G().CountScanLineCrossings(in.s);
}

// Counts and covers contour k.
void Cover(GeneratorInputs& in, std::int32_t k, bool open) {
    Count(in, k);
    if (open) {
        G().CoverOpenContour(in.s);
    } else {
        G().CoverClosedContour(in.s);
    }
}

// --- an independent geometry for the checks ---

bool Inside(const std::vector<ARealPoint>& polygon, double x, double y) {
    bool in = false;
    for (std::size_t k = 0; k + 1 < polygon.size(); ++k) {
        const ARealPoint& a = polygon[k];
        const ARealPoint& b = polygon[k + 1];
        if ((a.y > y) != (b.y > y) && x < a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y)) in = !in;
    }
    return in;
}

using testsupport::SegmentMeetsBox;

bool Crossed(const std::vector<ARealPoint>& line, double x0, double y0, double x1, double y1) {
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        if (SegmentMeetsBox(line[k], line[k + 1], x0, y0, x1, y1)) return true;
    }
    return false;
}

// The contour's points in local coordinates.
std::vector<ARealPoint> Local(const AMGState& s, const APolygon& polygon) {
    std::vector<ARealPoint> points;
    for (int k = 0; k < polygon.VertexCount(); ++k) {
        const ARealPoint p = polygon.GetVertex(k);
        points.push_back({p.x - s.originX, p.y - s.originY});
    }
    return points;
}

// --- set-up ---

TEST(SizeGrid, CellSideDimensionsAndOrigin) {
    GeneratorInputs in;
    in.Density(Box(10, 20, 95, 40), 5.0);
    in.s.minimalSize = 2.0;
    ASSERT_EQ(G().ReadDensityContours(in.s), 0);
    EXPECT_EQ(in.s.cellSize, 6.0);  // 3 x min(2, 5)
    EXPECT_DOUBLE_EQ(in.s.originX, 10 - 0.95);
    EXPECT_DOUBLE_EQ(in.s.originY, 20 - 0.4);
    EXPECT_EQ(in.s.outlineWidth, 95.0);
    EXPECT_EQ(in.s.gridColumns, 17);  // trunc(96.9 / 6 + 1)
    EXPECT_EQ(in.s.gridRows, 7);      // trunc(40.8 / 6 + 1)
    EXPECT_EQ(in.s.minimalSize, 2.0);
    // A finer density lowers the minimal size and the side with it.
    GeneratorInputs finer;
    finer.Density(Box(10, 20, 95, 40), 5.0);
    finer.Density(Box(30, 30, 5, 5), 0.5);
    finer.s.minimalSize = 2.0;
    ASSERT_EQ(G().ReadDensityContours(finer.s), 0);
    EXPECT_EQ(finer.s.minimalSize, 0.5);
    EXPECT_EQ(finer.s.cellSize, 1.5);
}

TEST(SizeGrid, TheGridSeesTheOutlineCopy) {
    GeneratorInputs in;
    in.Geometry(APolygon{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}});
    in.Density(APolygon{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}, 1.0);
    ASSERT_EQ(G().ReadGeometryContours(in.s), 0);
    ASSERT_EQ(G().RemoveCollinearPoints(in.s), 0);
    ASSERT_EQ(G().CopyOutline(in.s), 0);
    G().FreeContourArrays(in.s);
    ASSERT_EQ(G().ReadDensityContours(in.s), 0);
    EXPECT_EQ(in.s.ContourPointCount(0), 5);
    EXPECT_EQ(in.s.ContourPoint(0, 1).x, 20.0);
}

TEST(SizeGrid, CellsOutsideTheOutlineAreMaskedAndNeverReached) {
    // An L: the upper right quarter lies outside.  A fine square near the
    // inner corner grades into the L only.
    GeneratorInputs in;
    const APolygon outline{{0, 0}, {60, 0}, {60, 30}, {30, 30}, {30, 60}, {0, 60}, {0, 0}};
    in.Density(outline, 10.0);
    in.Density(Box(24, 24, 4, 4), 1.0);
    ASSERT_EQ(G().BuildDensityGrid(in.s), 0);
    EXPECT_FALSE(in.s.sizeWork.HoldsAnyTable());
    EXPECT_FALSE(in.s.densities.IsAllocated());
    const std::vector<ARealPoint> l = Local(in.s, outline);
    const double h = in.s.cellSize;
    std::int32_t masked = 0;
    for (std::int32_t j = 0; j <= in.s.gridRows; ++j) {
        for (std::int32_t i = 0; i <= in.s.gridColumns; ++i) {
            const bool inside = Inside(l, (i + 0.5) * h, (j + 0.5) * h);
            const bool crossed = Crossed(l, i * h, j * h, (i + 1) * h, (j + 1) * h);
            if (inside) {
                EXPECT_EQ(MaskOf(in.s, i, j), 0) << i << "," << j;
            }
            if (!inside && !crossed) {
                EXPECT_EQ(MaskOf(in.s, i, j), 1) << i << "," << j;
                EXPECT_EQ(SizeOf(in.s, i, j), 10.0) << "grading entered a masked cell " << i << "," << j;
            }
            masked += MaskOf(in.s, i, j);
        }
    }
    EXPECT_GT(masked, 0);
    // The square was graded outward inside the L.
    EXPECT_EQ(SizeAt(in.s, 26 - in.s.originX, 26 - in.s.originY), 1.0);
    EXPECT_LT(SizeAt(in.s, 26 - in.s.originX, 20 - in.s.originY), 10.0);
}

// --- painting ---

TEST(SizeGrid, AClosedContourCoversTheCellsInsideItAndOnlyCellsInsideOrCrossed) {
    // The contour reaches below and left of the grid, so the crossings
    // there are piled into row 0 and column 0 and only their parity counts.
    const APolygon shapes[] = {
        {{-20, -15}, {60, -10}, {45, 30}, {90, 70}, {30, 95}, {20, 40}, {-10, 60}, {-20, -15}},
        {{5, 5}, {95, 5}, {95, 95}, {50, 20}, {5, 95}, {5, 5}},
        {{10, 10}, {40, 12}, {41, 50}, {11, 48}, {10, 10}},
        {{-30, -30}, {130, -30}, {130, 130}, {-30, 130}, {-30, -30}},  // holds the whole grid
    };
    for (const APolygon& shape : shapes) {
        GeneratorInputs in;
        in.Density(Box(0, 0, 100, 100), 10.0);
        in.Density(shape, 4.0);
        in.s.minimalSize = 1.0;
        Prepare(in);
        Cover(in, 1, false);
        const std::vector<ARealPoint> polygon = Local(in.s, shape);
        const double h = in.s.cellSize;
        // The last column and row have no scan lines: they lie beyond the
        // outline's box, where the mask keeps everything out.
        for (std::int32_t j = 0; j < in.s.gridRows; ++j) {
            for (std::int32_t i = 0; i < in.s.gridColumns; ++i) {
                const bool inside = Inside(polygon, (i + 0.5) * h, (j + 0.5) * h);
                const bool covered = CoverageOf(in.s, i, j) != 0.0;
                if (inside) {
                    EXPECT_TRUE(covered) << "cell " << i << "," << j;
                }
                if (covered) {
                    EXPECT_TRUE(inside || Crossed(polygon, i * h, j * h, (i + 1) * h, (j + 1) * h))
                        << "cell " << i << "," << j;
                    EXPECT_EQ(CoverageOf(in.s, i, j), 4.0);
                }
            }
        }
    }
}

TEST(SizeGrid, AContourInsideOneCellSetsThatCellAlone) {
    GeneratorInputs in;
    in.Density(Box(0, 0, 100, 100), 10.0);
    in.Density(Box(50.2, 50.2, 0.5, 0.5), 2.0);
    in.s.minimalSize = 1.0;
    Prepare(in);
    ASSERT_EQ(in.s.cellSize, 3.0);
    Cover(in, 1, false);
    std::int32_t covered = 0;
    for (std::int32_t j = 0; j <= in.s.gridRows; ++j) {
        for (std::int32_t i = 0; i <= in.s.gridColumns; ++i) {
            if (CoverageOf(in.s, i, j) == 0.0) continue;
            ++covered;
            EXPECT_EQ(i, 17);
            EXPECT_EQ(j, 17);
        }
    }
    EXPECT_EQ(covered, 1);
    // The whole stage paints that cell with the contour's density.
    GeneratorInputs whole;
    whole.Density(Box(0, 0, 100, 100), 10.0);
    whole.Density(Box(50.2, 50.2, 0.5, 0.5), 2.0);
    whole.s.minimalSize = 1.0;
    ASSERT_EQ(G().BuildDensityGrid(whole.s), 0);
    EXPECT_EQ(SizeOf(whole.s, 17, 17), 2.0);
    EXPECT_EQ(SizeOf(whole.s, 18, 17), Grow(2.0, 3.0, 1.2));
}

TEST(SizeGrid, AnOpenContourCoversOnlyTheCellsItCrosses) {
    GeneratorInputs in;
    in.Density(Box(0, 0, 100, 100), 10.0);
    const APolygon line{{5, 5}, {50, 37}, {80, 12}, {81, 90}};
    in.Density(line, 4.0);
    in.s.minimalSize = 1.0;
    Prepare(in);
    Cover(in, 1, true);
    const std::vector<ARealPoint> local = Local(in.s, line);
    const double h = in.s.cellSize;
    std::int32_t covered = 0;
    for (std::int32_t j = 0; j <= in.s.gridRows; ++j) {
        for (std::int32_t i = 0; i <= in.s.gridColumns; ++i) {
            if (CoverageOf(in.s, i, j) == 0.0) continue;
            ++covered;
            EXPECT_TRUE(Crossed(local, i * h, j * h, (i + 1) * h, (j + 1) * h)) << i << "," << j;
        }
    }
    // Every cell where the line meets a vertical scan line is covered.
    for (std::int32_t i = 0; i < in.s.gridColumns; ++i) {
        const double x = (i + 0.5) * h;
        for (std::size_t k = 0; k + 1 < local.size(); ++k) {
            const ARealPoint& a = local[k];
            const ARealPoint& b = local[k + 1];
            if (!(x >= std::min(a.x, b.x) && x < std::max(a.x, b.x))) continue;
            const double y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
            EXPECT_NE(CoverageOf(in.s, i, static_cast<std::int32_t>(y / h)), 0.0) << i;
        }
    }
    EXPECT_GT(covered, 40);
}

struct VertexCase {
    const char* what;
    APolygon line;
    std::int32_t column, row;
    double count;
};

TEST(SizeGrid, AVertexOnAScanLineCountsOnceThroughAndEvenlyWhereItTurnsBack) {
    // h = 3 and the origin at (-1, -1): column 10's scan line is x = 30.5
    // and row 10's is y = 30.5 in the contour's coordinates.
    const double v = sizegrid::kColumnCrossing;
    const double hz = sizegrid::kRowCrossing;
    const VertexCase cases[] = {
        {"passes through a vertical line", {{28.5, 40}, {30.5, 41}, {33.5, 42}}, 10, 14, v},
        {"turns back left of a vertical line", {{28.5, 40}, {30.5, 41}, {28.5, 42}}, 10, 14, 0},
        {"turns back right of a vertical line", {{33.5, 40}, {30.5, 41}, {33.5, 42}}, 10, 14, 2 * v},
        {"passes through a horizontal line", {{40, 28.5}, {41, 30.5}, {42, 33.5}}, 14, 10, hz},
        {"turns back below a horizontal line", {{40, 28.5}, {41, 30.5}, {42, 28.5}}, 14, 10, 0},
        {"turns back above a horizontal line", {{40, 33.5}, {41, 30.5}, {42, 33.5}}, 14, 10, 2 * hz},
    };
    for (const VertexCase& c : cases) {
        GeneratorInputs in;
        in.Density(Box(0, 0, 100, 100), 10.0);
        in.Density(c.line, 4.0);
        in.s.minimalSize = 1.0;
        Prepare(in);
        ASSERT_EQ(in.s.cellSize, 3.0);
        Count(in, 1);
        EXPECT_EQ(CoverageOf(in.s, c.column, c.row), c.count) << c.what;
    }
}

TEST(SizeGrid, ManyCrossingsInOneCellKeepBothCountsApart) {
    // A comb whose teeth cross column 10's scan line 120 times inside one
    // cell: the vertical count must not spill into the horizontal one.
    APolygon comb;
    for (int k = 0; k < 60; ++k) {
        comb.AppendVertex({29.0, 40.0 + k * 0.01});
        comb.AppendVertex({32.0, 40.005 + k * 0.01});
    }
    comb.AppendVertex({29.0, 40.8});
    comb.AppendVertex({29.0, 40.0});
    GeneratorInputs in;
    in.Density(Box(0, 0, 100, 100), 10.0);
    in.Density(comb, 4.0);
    in.s.minimalSize = 1.0;
    Prepare(in);
    Count(in, 1);
    EXPECT_EQ(std::fmod(CoverageOf(in.s, 10, 13), sizegrid::kRowCrossing), 120.0);
    EXPECT_EQ(std::floor(CoverageOf(in.s, 10, 13) / sizegrid::kRowCrossing), 0.0);
}

// --- grading ---

// Every pair of unmasked 4-neighbours stays within one growth step.
void ExpectGraded(const AMGState& s, const std::string& what) {
    std::int32_t bad = 0;
    for (std::int32_t j = 0; j <= s.gridRows; ++j) {
        for (std::int32_t i = 0; i <= s.gridColumns; ++i) {
            if (MaskOf(s, i, j) != 0) continue;
            const double a = SizeOf(s, i, j);
            for (const auto& [di, dj] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (i + di > s.gridColumns || j + dj > s.gridRows || MaskOf(s, i + di, j + dj) != 0) continue;
                const double b = SizeOf(s, i + di, j + dj);
                const double lo = std::min(a, b);
                if (std::max(a, b) > Grow(lo, s.cellSize, s.growth) * (1 + 1e-12) && bad++ < 3) {
                    ADD_FAILURE() << what << ": cells " << i << "," << j << " and " << i + di << "," << j + dj
                                  << " hold " << a << " and " << b;
                }
            }
        }
    }
    EXPECT_EQ(bad, 0) << what;
}

TEST(SizeGrid, RandomNestedAndOverlappingSquaresStayGraded) {
    std::mt19937 random(72);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int layout = 0; layout < 25; ++layout) {
        GeneratorInputs in;
        in.Density(Box(0, 0, 120, 80), 10.0);
        const int squares = 2 + layout % 5;
        double x = 10;
        double y = 10;
        double side = 60;
        for (int k = 0; k < squares; ++k) {
            if (unit(random) < 0.5) {  // nested in the last one
                x += side * 0.2 * unit(random);
                y += side * 0.2 * unit(random);
                side *= 0.5 + 0.3 * unit(random);
            } else {  // anywhere, overlapping what it meets
                x = 110 * unit(random) - 5;
                y = 70 * unit(random) - 5;
                side = 10 + 40 * unit(random);
            }
            in.Density(Box(x, y, side, side), 1.0 + 29.0 * unit(random));
        }
        in.s.growth = 1.1 + 0.3 * unit(random);
        ASSERT_EQ(G().BuildDensityGrid(in.s), 0);
        ExpectGraded(in.s, "layout " + std::to_string(layout));
    }
}

TEST(SizeGrid, AFinerContourGradesOutwardUntilItPassesItsSurroundings) {
    GeneratorInputs in;
    in.Density(Box(0, 0, 90, 30), 10.0);
    in.Density(Box(30, 9, 12, 12), 1.0);
    ASSERT_EQ(G().BuildDensityGrid(in.s), 0);
    ASSERT_EQ(in.s.cellSize, 3.0);
    const std::int32_t row = 5;
    std::int32_t i = 0;
    while (SizeOf(in.s, i, row) != 1.0) ++i;
    while (SizeOf(in.s, i + 1, row) == 1.0) ++i;
    double level = 1.0;
    for (;;) {
        level = Grow(level, 3.0, 1.2);
        ++i;
        if (level >= 10.0) break;
        EXPECT_DOUBLE_EQ(SizeOf(in.s, i, row), level) << i;
    }
    for (; i < in.s.gridColumns - 1; ++i) EXPECT_EQ(SizeOf(in.s, i, row), 10.0) << i;
}

TEST(SizeGrid, ACoarserContourRisesInwardAndKeepsWhatAnotherMadeFiner) {
    const auto build = [](bool coarse) {
        auto in = std::make_unique<GeneratorInputs>();
        in->Density(Box(0, 0, 300, 300), 10.0);
        in->Density(Box(20, 20, 6, 6), 1.0);
        if (coarse) in->Density(Box(10, 10, 265, 265), 50.0);
        in->s.growth = 2.0;
        EXPECT_EQ(G().BuildDensityGrid(in->s), 0);
        return in;
    };
    const auto fine = build(false);
    const auto both = build(true);
    const AMGState& s = both->s;
    const auto at = [&s](double x, double y) { return SizeAt(s, x - s.originX, y - s.originY); };
    EXPECT_EQ(at(150, 150), 50.0) << "deep inside it reaches its own density";
    EXPECT_EQ(at(23, 23), 1.0);
    EXPECT_DOUBLE_EQ(at(274.5, 150), Grow(10.0, s.cellSize, 2.0)) << "its edge starts one step above the outside";
    EXPECT_EQ(at(290, 150), 10.0);
    // Rising inward from the right edge.
    double last = 0.0;
    for (double x = 274.5; x > 150; x -= s.cellSize) {
        EXPECT_GE(at(x, 150), last) << x;
        last = at(x, 150);
    }
    for (std::int32_t c = 0; c < s.sizeGrid.Count(); ++c) {
        const double before = fine->s.sizeGrid.At<double>(c);
        if (before < 10.0) {
            EXPECT_EQ(s.sizeGrid.At<double>(c), before) << "cell " << c << " was coarsened";
        }
    }
    ExpectGraded(s, "coarse over fine");
}

// --- the size sources ---

struct Sources {
    explicit Sources(std::initializer_list<WellRecord> wells) {
        in.Density(outline, 10.0);
        in.s.minimalSize = 1.0;
        EXPECT_EQ(G().BuildDensityGrid(in.s), 0);
        in.s.wells.New(sizeof(WellRecord));
        for (WellRecord w : wells) {
            w.x -= in.s.originX;
            w.y -= in.s.originY;
            in.s.wells.Append(w);
        }
        in.s.wellCount = in.s.wells.Count();
        in.s.contourPointCounts.New(sizeof(std::int32_t));
        before.assign(static_cast<double*>(in.s.sizeGrid.Data()),
                      static_cast<double*>(in.s.sizeGrid.Data()) + in.s.sizeGrid.Count());
    }
    std::vector<double> Sizes() const {
        return {static_cast<double*>(in.s.sizeGrid.Data()),
                static_cast<double*>(in.s.sizeGrid.Data()) + in.s.sizeGrid.Count()};
    }
    APolygon outline{{0, 0}, {60, 0}, {60, 30}, {30, 30}, {30, 60}, {0, 60}, {0, 0}};
    GeneratorInputs in;
    std::vector<double> before;
};

TEST(SizeGrid, WithTheDistanceSwitchesOffWellsDoNotRefine) {
    Sources src({{20, 20, 0.5}});
    ASSERT_EQ(G().BuildSizeGrid(src.in.s, Switches(0, 0, 0, 0)), 0);
    EXPECT_EQ(src.Sizes(), src.before);
}

TEST(SizeGrid, AWellOfSizeZeroOffersNothing) {
    Sources src({{20, 20, 0.0}});
    ASSERT_EQ(G().BuildSizeGrid(src.in.s, Switches(1, 0, 0, 0)), 0);
    EXPECT_EQ(src.Sizes(), src.before);
    EXPECT_FALSE(src.in.s.sizeWork.HoldsAnyTable());
}

TEST(SizeGrid, StampsReachEveryReachableUnmaskedCellAndCellsKeepTheSmaller) {
    Sources src({{20, 20, 0.5}});
    const AMGState& s = src.in.s;
    ASSERT_EQ(G().BuildSizeGrid(src.in.s, Switches(1, 0, 0, 0)), 0);
    // Independently: the stamp of a cell k steps from the well (through
    // unmasked cells) is the k-th growth step from 1.3 x 0.5.
    const sizegrid::Cell well = sizegrid::CellAt(s, 20 - s.originX, 20 - s.originY);
    const std::int32_t n = s.sizeGrid.Count();
    std::vector<int> steps(static_cast<std::size_t>(n), -1);
    std::deque<std::pair<std::int32_t, std::int32_t>> queue{{well.column, well.row}};
    steps[static_cast<std::size_t>(CellIndex(s, well.column, well.row))] = 0;
    while (!queue.empty()) {
        const auto [i, j] = queue.front();
        queue.pop_front();
        const int here = steps[static_cast<std::size_t>(CellIndex(s, i, j))];
        for (const auto& [di, dj] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
            const std::int32_t a = i + di;
            const std::int32_t b = j + dj;
            if (a < 0 || b < 0 || a > s.gridColumns || b > s.gridRows) continue;
            const auto c = static_cast<std::size_t>(CellIndex(s, a, b));
            if (MaskOf(s, a, b) != 0 || steps[c] >= 0) continue;
            steps[c] = here + 1;
            queue.emplace_back(a, b);
        }
    }
    std::vector<double> levels{0.5, Grow(0.65, s.cellSize, s.growth)};
    const std::vector<double> after = src.Sizes();
    for (std::int32_t c = 0; c < n; ++c) {
        const int k = steps[static_cast<std::size_t>(c)];
        if (k < 0) {
            EXPECT_EQ(after[static_cast<std::size_t>(c)], src.before[static_cast<std::size_t>(c)]) << c;
            continue;
        }
        while (static_cast<int>(levels.size()) <= k) levels.push_back(Grow(levels.back(), s.cellSize, s.growth));
        EXPECT_DOUBLE_EQ(after[static_cast<std::size_t>(c)],
                         std::min(src.before[static_cast<std::size_t>(c)], levels[static_cast<std::size_t>(k)]))
            << "cell " << c << ", " << k << " steps from the well";
    }
}

TEST(SizeGrid, WellToWellAndShortSegmentSources) {
    // Two wells 4 apart ask for a quarter of that at the first one.
    Sources pair({{10, 10, 0.0}, {14, 10, 0.0}});
    ASSERT_EQ(G().BuildSizeGrid(pair.in.s, Switches(1, 0, 0, 0)), 0);
    EXPECT_EQ(SizeAt(pair.in.s, 10 - pair.in.s.originX, 10 - pair.in.s.originY), 1.0);
    // A 2 long open segment offers 1.3 x 1.3 x 0.4 x 2 at its first point.
    Sources segment({});
    AMGState& s = segment.in.s;
    s.contourPointCounts.Append<std::int32_t>(2);
    s.contourPoints.emplace_back();
    s.contourPoints[0].New(sizeof(MeshPoint));
    s.contourPoints[0].Append(MeshPoint{10 - s.originX, 40 - s.originY, 0});
    s.contourPoints[0].Append(MeshPoint{12 - s.originX, 40 - s.originY, 0});
    s.contourCount = 1;
    ASSERT_EQ(G().BuildSizeGrid(s, Switches(0, 0, 0, 1)), 0);
    EXPECT_DOUBLE_EQ(SizeAt(s, 10 - s.originX, 40 - s.originY), 1.3 * 1.3 * 0.4 * 2.0);
}

TEST(SizeGrid, ALookupBeyondTheGridReadsTheNearestCell) {
    Sources src({});
    AMGState& s = src.in.s;
    s.sizeGrid.At<double>(CellIndex(s, 0, 0)) = 1.5;
    s.sizeGrid.At<double>(CellIndex(s, s.gridColumns, s.gridRows)) = 2.5;
    s.sizeGrid.At<double>(CellIndex(s, s.gridColumns, 0)) = 3.5;
    EXPECT_EQ(SizeAt(s, -50, -50), 1.5);
    EXPECT_EQ(SizeAt(s, 1e12, 1e12), 2.5);
    EXPECT_EQ(SizeAt(s, 1e300, -1e300), 3.5);
    EXPECT_EQ(SizeAt(s, std::nan(""), -1), 1.5);
}

// --- failures ---

TEST(SizeGrid, RunningOutOfMemoryAnywhereFreesTheWork) {
    for (int succeeding = 0; succeeding < 12; ++succeeding) {
        GeneratorInputs in;
        in.Density(Box(0, 0, 100, 100), 10.0);
        in.Density(Box(20, 20, 10, 10), 2.0);
        kit::testing::FailNextPtrNew(succeeding);
        const std::int32_t r = G().BuildDensityGrid(in.s);
        kit::testing::FailNextPtrNew(-1);
        EXPECT_TRUE(r == 0 || r == -1) << r;
        EXPECT_FALSE(in.s.sizeWork.HoldsAnyTable()) << succeeding;
    }
}

TEST(SizeGrid, ABreakWhilePaintingStaysABreak) {
    class BreakAt : public AQuendAMG {
    public:
        std::int32_t StepMeshProgress(AMGState&, std::int32_t value) override { return value == 50 ? 1 : 0; }
    } g;
    GeneratorInputs in;
    in.Density(Box(0, 0, 100, 100), 10.0);
    EXPECT_EQ(g.BuildDensityGrid(in.s), -9);
    EXPECT_FALSE(in.s.sizeWork.HoldsAnyTable());
}

// --- the cap ---

// A "Vm..." field of the process's status, in KiB.
std::int64_t StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
    }
    return -1;
}

TEST(SizeGrid, ATinyWellInAHugeOutlineRefinesOnlyWhereItReaches) {
    // 100 km square at 1 km with a 0.1 m well: 3e11 cells at the minimal
    // size.  The grid is made for a tenth of the density instead, and the
    // well's size grows away from it through the cells it reaches.
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";  // the peak starts again from what is resident now
    }
    const std::int64_t start = StatusKiB("VmRSS");
    GeneratorInputs in;
    const APolygon outline = Box(0, 0, 100000, 100000);
    in.Geometry(outline);
    in.Density(outline, 1000.0);
    in.Well(31234.56, 70000.07, 0.1);
    AQuendAMG& g = G();
    ASizeTerms terms = Switches(1, 0, 0, 0);
    ASSERT_EQ(g.AllocateArrays(in.s), 0);
    ASSERT_EQ(g.ReadGeometryContours(in.s), 0);
    ASSERT_EQ(g.CopyOutline(in.s), 0);
    ASSERT_EQ(g.OrientContours(in.s), 0);
    ASSERT_EQ(g.LoadWells(in.s), 0);
    in.s.minimalSize = g.ComputeMinimalSize(in.s, terms);
    ASSERT_EQ(in.s.minimalSize, 0.1);
    g.FreeContourArrays(in.s);
    ASSERT_EQ(g.BuildDensityGrid(in.s), 0);
    g.ShiftToLocalOrigin(in.s);
    ASSERT_EQ(g.ReadGeometryContoursRaw(in.s), 0);
    ASSERT_EQ(g.OrientContours(in.s), 0);
    g.ShiftContoursToLocalOrigin(in.s);
    ASSERT_EQ(g.BuildSizeGrid(in.s, terms), 0);

    const std::int64_t cells = static_cast<std::int64_t>(in.s.gridColumns + 1) * (in.s.gridRows + 1);
    EXPECT_DOUBLE_EQ(in.s.cellSize, 3.0 * sizegrid::kFinestCellShare * 1000.0);
    EXPECT_LT(cells, 200'000);
    EXPECT_EQ(in.s.minimalSize, 0.1);
    ASSERT_NE(in.s.fineSizes, nullptr);
    EXPECT_LT(in.s.fineSizes->NodeCount(), 10'000u) << "the tree follows the sizes, not the grid";
    const WellRecord& well = in.s.wells.At<WellRecord>(0);
    EXPECT_DOUBLE_EQ(SizeAt(in.s, well.x, well.y), 0.1);
    // Away from the well the size grows at the growth rate until the
    // density takes over.
    const double slope = in.s.growth - 1.0;
    for (const double r : {1.0, 10.0, 100.0, 1000.0}) {
        EXPECT_NEAR(SizeAt(in.s, well.x + r, well.y), std::min(0.1 + slope * r, 1000.0), 1e-9) << r;
    }
    EXPECT_EQ(SizeAt(in.s, 1000 - in.s.originX, 1000 - in.s.originY), 1000.0);
    // Its elements count in the estimate: about 2 pi / (0.433 slope^2)
    // ln(R / 0.1) more than the density alone gives.
    const double plain = 0.85 * 102000.0 * 102000.0 / (0.433 * 1000.0 * 1000.0);
    EXPECT_GT(g.EstimateElementCount(in.s), plain + 1000.0);
    EXPECT_LT(g.EstimateElementCount(in.s), plain + 10000.0);
    const std::int64_t peak = StatusKiB("VmHWM") - start;
    EXPECT_LT(peak, 64 * 1024) << "peak " << peak << " KiB above the start";
    std::cout << "grid: " << cells << " cells of " << in.s.cellSize << ", " << in.s.fineSizes->NodeCount()
              << " tree nodes, peak " << peak / 1024 << " MiB above the start\n";
}

TEST(SizeGrid, AFineDensityOverAHugeOutlineBuildsACappedGridInBoundedMemory) {
    // 100 km square at a density of 0.3 m with a 0.1 m well: 1.2e10 cells
    // at the grid's side.  Under a cap lowered to 200 000 cells the side is
    // the smallest that fits, the sizes stay, and the memory follows the
    // cap.
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";  // the peak starts again from what is resident now
    }
    const std::int64_t start = StatusKiB("VmRSS");
    constexpr std::int64_t kCap = 200'000;
    GeneratorInputs in;
    in.s.maxGridCells = kCap;
    const APolygon outline = Box(0, 0, 100000, 100000);
    in.Geometry(outline);
    in.Density(outline, 0.3);
    in.Well(31234.56, 70000.07, 0.1);
    AQuendAMG& g = G();
    ASizeTerms terms = Switches(1, 0, 0, 0);
    ASSERT_EQ(g.AllocateArrays(in.s), 0);
    ASSERT_EQ(g.ReadGeometryContours(in.s), 0);
    ASSERT_EQ(g.CopyOutline(in.s), 0);
    ASSERT_EQ(g.OrientContours(in.s), 0);
    ASSERT_EQ(g.LoadWells(in.s), 0);
    in.s.minimalSize = g.ComputeMinimalSize(in.s, terms);
    ASSERT_EQ(in.s.minimalSize, 0.1);
    g.FreeContourArrays(in.s);
    ASSERT_EQ(g.BuildDensityGrid(in.s), 0);
    g.ShiftToLocalOrigin(in.s);
    ASSERT_EQ(g.ReadGeometryContoursRaw(in.s), 0);
    ASSERT_EQ(g.OrientContours(in.s), 0);
    g.ShiftContoursToLocalOrigin(in.s);
    ASSERT_EQ(g.BuildSizeGrid(in.s, terms), 0);

    const std::int64_t cells = static_cast<std::int64_t>(in.s.gridColumns + 1) * (in.s.gridRows + 1);
    EXPECT_LE(cells, kCap);
    EXPECT_GT(cells, kCap * 99 / 100) << "the side is the smallest that fits";
    EXPECT_GT(in.s.cellSize, 3.0 * 0.3);
    EXPECT_EQ(in.s.minimalSize, 0.1);
    const WellRecord& well = in.s.wells.At<WellRecord>(0);
    EXPECT_EQ(SizeAt(in.s, well.x, well.y), 0.1);
    EXPECT_EQ(SizeAt(in.s, 1000 - in.s.originX, 1000 - in.s.originY), 0.3);
    const std::int64_t peak = StatusKiB("VmHWM") - start;
    EXPECT_LT(peak, 64 * 1024) << "peak " << peak << " KiB above the start";
    std::cout << "capped grid: " << cells << " cells of " << in.s.cellSize << ", peak " << peak / 1024
              << " MiB above the start\n";
}

TEST(SizeGrid, CappedSideIsTheSmallestThatFits) {
    struct Case {
        double width, height, h;
        std::int64_t cap;
    } cases[] = {{1e5, 1e5, 0.3, 20'000'000}, {1e5, 10, 1e-3, 1000}, {0, 0, 0.0, 4}, {7, 0, -1, 10}};
    for (const Case& c : cases) {
        const double side = sizegrid::CappedCellSize(c.width, c.height, c.h, c.cap);
        const std::int64_t n = sizegrid::CellCount(c.width, c.height, side);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, c.cap) << c.width << " x " << c.height;
        const std::int64_t smaller = sizegrid::CellCount(c.width, c.height, side * (1 - 1e-5));
        if (c.width + c.height == 0.0) continue;  // any side gives the one smallest grid
        EXPECT_TRUE(smaller < 0 || smaller > c.cap || side == c.h) << c.width;
    }
    EXPECT_EQ(sizegrid::CappedCellSize(95, 40, 6, 20'000'000), 6.0);
    EXPECT_EQ(sizegrid::CellCount(1e5, 1e5, 0.1), static_cast<std::int64_t>(1000002) * 1000002);
}

// --- the text dump ---

TEST(SizeGrid, TheRasterAsText) {
    GeneratorInputs in;
    in.Density(Box(0, 0, 10, 5), 2.0);
    ASSERT_EQ(G().BuildDensityGrid(in.s), 0);
    std::ostringstream out;
    WriteSizeGridText(out, in.s);
    std::istringstream text(out.str());
    std::string word;
    double x = 0;
    double y = 0;
    double h = 0;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    text >> word;
    EXPECT_EQ(word, "VelmoSizeGrid");
    text >> word >> word >> x >> y >> word >> h >> word >> columns >> word >> rows >> word;
    EXPECT_EQ(word, "sizes");
    EXPECT_EQ(x, -0.1);
    EXPECT_EQ(y, -0.05);
    EXPECT_EQ(h, 6.0);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 2);
    for (std::int32_t j = 0; j < rows; ++j) {
        for (std::int32_t i = 0; i < columns; ++i) {
            double size = 0;
            text >> size;
            EXPECT_EQ(size, SizeOf(in.s, i, j));
        }
    }
    text >> word;
    EXPECT_EQ(word, "mask");
    for (std::int32_t j = 0; j < rows; ++j) {
        for (std::int32_t i = 0; i < columns; ++i) {
            std::int32_t mask = -1;
            text >> mask;
            EXPECT_EQ(mask, MaskOf(in.s, i, j));
        }
    }
    EXPECT_TRUE(text.good());
    text >> word;
    EXPECT_TRUE(text.eof());
}

}  // namespace

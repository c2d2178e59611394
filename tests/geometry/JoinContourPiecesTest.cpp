#include "geometry/JoinContourPieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/AContourPieceCollector.h"

namespace {

using Line = std::vector<ARealPoint>;

APtrBlock MakePieces(const std::vector<Line>& lines) {
    APtrBlock pieces;
    for (const Line& line : lines) {
        auto* block = new ARealPointBlock;
        for (const ARealPoint& p : line) block->InsertAt(p, -1);
        pieces.InsertAt(block, -1);
    }
    return pieces;
}

// Copies the lines out and frees them.
std::vector<Line> TakeLines(APtrBlock& pieces) {
    std::vector<Line> lines;
    for (void* item : pieces) {
        const auto* block = static_cast<ARealPointBlock*>(item);
        lines.emplace_back(block->begin(), block->end());
    }
    pieces.DeleteAll<ARealPointBlock>();
    return lines;
}

struct JoinCase {
    const char* name;
    std::vector<Line> pieces;
    std::vector<Line> lines;
};

class JoinContourPiecesTest : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinContourPiecesTest, GivesTheJoinedLines) {
    APtrBlock pieces = MakePieces(GetParam().pieces);
    RemoveShortContourPieces(pieces);
    JoinContourPieces(pieces);
    EXPECT_EQ(TakeLines(pieces), GetParam().lines);
}

std::string JoinCaseName(const testing::TestParamInfo<JoinCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinContourPiecesTest,
    testing::Values(
        JoinCase{"Neighbours", {{{0, 0}, {1, 1}}, {{1, 1}, {2, 1}}}, {{{0, 0}, {1, 1}, {2, 1}}}},
        JoinCase{"SecondReversed", {{{0, 0}, {1, 1}}, {{2, 1}, {1, 1}}}, {{{0, 0}, {1, 1}, {2, 1}}}},
        // The first piece's start is linked: it is copied backwards.
        JoinCase{"FirstReversed", {{{1, 1}, {0, 0}}, {{1, 1}, {2, 1}}}, {{{0, 0}, {1, 1}, {2, 1}}}},
        // The third piece closes the loop, so the line starts with it.
        JoinCase{"Loop",
                 {{{0, 0}, {1, 0}}, {{1, 0}, {0, 1}}, {{0, 1}, {0, 0}}},
                 {{{0, 0}, {0, 1}, {1, 0}, {0, 0}}}},
        // A piece in between joins the two before it; the lone piece stays
        // in its place, and the single point goes.
        JoinCase{"Bridge",
                 {{{0, 0}, {1, 0}}, {{7, 7}, {8, 8}}, {{2, 0}, {3, 0}}, {{5, 5}}, {{1, 0}, {2, 0}}},
                 {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{7, 7}, {8, 8}}}},
        // A zero coordinate of the placed piece's point compares absolutely
        // with 1e-5, others relatively: at x = 500 000 points 4 apart match,
        // 6 apart do not.
        JoinCase{"Tolerances",
                 {{{1, 5}, {0.000009, 5}}, {{0, 5}, {-1, 5}}, {{7, 0.000011}, {8, 1}}, {{9, 1}, {7, 0}},
                  {{2, 0}, {500000, 9}}, {{500004, 9}, {3, 3}}, {{0, -1}, {500000, -9}}, {{500006, -9}, {1, 1}}},
                 {{{1, 5}, {0.000009, 5}, {-1, 5}},
                  {{7, 0.000011}, {8, 1}},
                  {{9, 1}, {7, 0}},
                  {{2, 0}, {500000, 9}, {3, 3}},
                  {{0, -1}, {500000, -9}},
                  {{500006, -9}, {1, 1}}}},
        JoinCase{"NothingToJoin", {}, {}}),
    JoinCaseName);

TEST(ContourPieceCollectorTest, PenUpStartsAPieceOfTheCurrentLevel) {
    APtrBlock levels;
    for (int j = 0; j < 3; ++j) levels.InsertAt(new APtrBlock, -1);
    AContourPieceCollector collector(levels);
    collector.PlotContourPoint(9, 9, AContourPieceCollector::kPenUp);  // no level yet: dropped
    collector.BeginContourLevel(2);
    collector.PlotContourPoint(1, 1, AContourPieceCollector::kPenUp);
    collector.PlotContourPoint(2, 2, AContourPieceCollector::kPenDown);
    collector.PlotContourPoint(5, 5, AContourPieceCollector::kPenUp);
    collector.BeginContourLevel(1);
    collector.PlotContourPoint(6, 6, AContourPieceCollector::kPenDown);  // no piece yet: dropped
    std::vector<std::vector<Line>> result;
    for (void* level : levels) {
        auto* list = static_cast<APtrBlock*>(level);
        if (!list->IsEmpty()) {
            EXPECT_EQ(static_cast<ARealPointBlock*>((*list)[0])->Capacity(), 20);
        }
        result.push_back(TakeLines(*list));
        delete list;
    }
    const std::vector<std::vector<Line>> expected = {{}, {{{1, 1}, {2, 2}}, {{5, 5}}}, {}};
    EXPECT_EQ(result, expected);
}

}  // namespace

#include "geometry/JoinContourPieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/AContourPieceCollector.h"

namespace {

using Line = std::vector<ARealPoint>;

// A piece and the crossings at its ends: crossing c >= 0 stands for rank 0
// on the edge (c, c + 1), -1 for none.
struct Piece {
    Line points;
    int start = -1;
    int end = -1;
};

AContourCrossing Crossing(int c) { return c < 0 ? AContourCrossing{} : AContourCrossing{c, c + 1, 0}; }

APtrBlock MakePieces(const std::vector<Piece>& pieces, std::vector<AContourPieceEnds>& ends) {
    APtrBlock blocks;
    for (const Piece& piece : pieces) {
        auto* block = new ARealPointBlock;
        for (const ARealPoint& p : piece.points) block->InsertAt(p, -1);
        blocks.InsertAt(block, -1);
        ends.push_back({Crossing(piece.start), Crossing(piece.end)});
    }
    return blocks;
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
    std::vector<Piece> pieces;
    std::vector<Line> lines;
};

class JoinContourPiecesTest : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinContourPiecesTest, GivesTheJoinedLines) {
    std::vector<AContourPieceEnds> ends;
    APtrBlock pieces = MakePieces(GetParam().pieces, ends);
    JoinContourPieces(pieces, ends);
    EXPECT_EQ(TakeLines(pieces), GetParam().lines);
}

std::string JoinCaseName(const testing::TestParamInfo<JoinCase>& info) { return info.param.name; }

constexpr double kMapX = 500000;
constexpr double kMapY = 5700000;

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinContourPiecesTest,
    testing::Values(
        JoinCase{"Neighbours", {{{{0, 0}, {1, 1}}, -1, 7}, {{{1, 1}, {2, 1}}, 7, -1}}, {{{0, 0}, {1, 1}, {2, 1}}}},
        JoinCase{"SecondReversed", {{{{0, 0}, {1, 1}}, -1, 7}, {{{2, 1}, {1, 1}}, -1, 7}},
                 {{{0, 0}, {1, 1}, {2, 1}}}},
        // The first piece's start is linked: it is copied backwards.
        JoinCase{"FirstReversed", {{{{1, 1}, {0, 0}}, 7, -1}, {{{1, 1}, {2, 1}}, 7, -1}},
                 {{{0, 0}, {1, 1}, {2, 1}}}},
        // The third piece closes the loop, so the line starts with it.
        JoinCase{"Loop",
                 {{{{0, 0}, {1, 0}}, 1, 2}, {{{1, 0}, {0, 1}}, 2, 3}, {{{0, 1}, {0, 0}}, 3, 1}},
                 {{{0, 0}, {0, 1}, {1, 0}, {0, 0}}}},
        // A piece in between joins the two before it; the lone piece stays
        // in its place, and the single point goes.
        JoinCase{"Bridge",
                 {{{{0, 0}, {1, 0}}, -1, 1},
                  {{{7, 7}, {8, 8}}},
                  {{{2, 0}, {3, 0}}, 2, -1},
                  {{{5, 5}}, 2, 1},
                  {{{1, 0}, {2, 0}}, 1, 2}},
                 {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{7, 7}, {8, 8}}}},
        // Ends meet by the crossing they name, never by their distance: at
        // map coordinates a ring closes exactly, and ends at one place
        // that name different crossings stay apart.
        JoinCase{"MapCoordinates",
                 {{{{kMapX, kMapY}, {kMapX + 1, kMapY}}, 4, 5},
                  {{{kMapX + 1, kMapY}, {kMapX, kMapY + 1}}, 5, 6},
                  {{{kMapX, kMapY + 1}, {kMapX, kMapY}}, 6, 4},
                  {{{kMapX + 9, kMapY}, {kMapX + 8, kMapY}}, 10, 11},
                  {{{kMapX + 8, kMapY}, {kMapX + 7, kMapY}}, 12, 13}},
                 {{{kMapX, kMapY}, {kMapX, kMapY + 1}, {kMapX + 1, kMapY}, {kMapX, kMapY}},
                  {{kMapX + 9, kMapY}, {kMapX + 8, kMapY}},
                  {{kMapX + 8, kMapY}, {kMapX + 7, kMapY}}}},
        // Pieces of no length through a node at the level: repeated points
        // are left out, and a ring around one point is no line.
        JoinCase{"RepeatedPoints",
                 {{{{0, 0}, {1, 0}}, -1, 1}, {{{1, 0}, {1, 0}}, 1, 2}, {{{1, 0}, {2, 0}}, 2, -1},
                  {{{5, 5}, {5, 5}}, 8, 9}, {{{5, 5}, {5, 5}}, 9, 8}},
                 {{{0, 0}, {1, 0}, {2, 0}}}},
        // A crossing named by three ends joins the first two.
        JoinCase{"ThreeEnds",
                 {{{{0, 0}, {1, 0}}, -1, 1}, {{{1, 0}, {2, 0}}, 1, -1}, {{{1, 0}, {1, 1}}, 1, -1}},
                 {{{0, 0}, {1, 0}, {2, 0}}, {{1, 0}, {1, 1}}}},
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
    collector.MarkCrossing({4, 9, 1}, false);
    collector.PlotContourPoint(5, 5, AContourPieceCollector::kPenUp);
    collector.MarkCrossing({2, 3, 0}, true);
    collector.BeginContourLevel(1);
    collector.MarkCrossing({2, 3, 0}, true);  // no piece yet: dropped
    collector.PlotContourPoint(6, 6, AContourPieceCollector::kPenDown);  // no piece yet: dropped
    EXPECT_TRUE(collector.PieceEnds(0).empty());
    const std::vector<AContourPieceEnds>& ends = collector.PieceEnds(1);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_FALSE(ends[0].start.IsSet());
    EXPECT_EQ(ends[0].end, (AContourCrossing{4, 9, 1}));
    EXPECT_EQ(ends[1].start, (AContourCrossing{2, 3, 0}));
    EXPECT_FALSE(ends[1].end.IsSet());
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

// The gridded data file: the example, the angle on the header line,
// comments, fewer blocks than announced, block-centred files, a reference
// grid, empty counts and damaged files; and the export of a grid.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "infolayers/ADataImportInfo.h"
#include "infolayers/AGridedDataCont.h"
#include "tests/infolayers/DataContainerFixture.h"
#include "tests/infolayers/GridDouble.h"
#include "tests/support/ErrorFrame.h"

namespace {

using datatest::AlertTexts;
using datatest::ParameterNames;

// Feeds short texts to the import of gridded data and checks the resulting points, values, layer
// parameters and topology. Read is the common path: it builds the import record, runs the
// container on the text and hands back the container's result. The tests separate three outcomes:
// a grid that is stored, empty counts that give a null result and an alert, and damaged texts that
// raise an error. After the last two, ExpectUntouched checks that layer and container are as SetUp
// left them. This example is also the base of several tests, which replace its header line "2 3
// 1".
constexpr const char* kExample =
    "# rows columns parameters\n"
    "2 3 1\n"
    "# first row y, then the distances to the next rows\n"
    "100\n"
    "10\n"
    "# first column x, then the distances\n"
    "0\n"
    "5\n"
    "5\n"
    "# parameter 1, one line per row\n"
    "1 2 3\n"
    "4 5 6\n";

// Has the signature the type record's factory field takes, so that AddLayer can make a
// FixedGridLayer from the type name alone.
ALayer* MakeGridLayer(ACommandHandler* next, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new datatest::FixedGridLayer(next, parent, ALocalPoint{}, type, manager);
}

class GriddedFilesTest : public datatest::DataContainerTest {
protected:
    // The base fixture runs first, since the document and layer used here come from it. The record
    // is static because its address is registered, and it must stay valid after this method
    // returns.
    void SetUp() override {
        DataContainerTest::SetUp();
        NameParameters({"Head", "Rate"});
        static ALayerTypeInfo record{.factory = &MakeGridLayer, .displayName = "Fixed Grid"};
        RegisterLayerType("FixedGrid", &record);
        gridLayer = dynamic_cast<datatest::FixedGridLayer*>(
            document->GetLayerManager()->AddLayer("Reference", "FixedGrid", nullptr));
        ASSERT_NE(gridLayer, nullptr);
    }

    // Reads the text with its geometry from the file (block-centred when
    // asked), or from the grid layer of that name.
    ADataImportInfo* Read(const std::string& text, int blockCentred = 0, const std::string& reference = "") {
        // An empty reference means that the geometry stands in the text; otherwise the text holds
        // just the parameter count and the values. The bounds start with a negative size, so a
        // proper rectangle afterwards can only have come from the import.
        std::istringstream in(text);
        info = ADataImportInfo(ADataImportInfo::kGrid, reference.empty() ? 1 : 0, blockCentred, reference, 1);
        bounds = ARealRect(0.0, 0.0, -1.0, -1.0);
        return container.Import(in, layer, &info, bounds, nullptr);
    }

    // Gives the error record that Read raised, or nothing if it raised none.
    std::optional<kit::ErrorRecord> Refusal(const std::string& text, int blockCentred = 0) {
        return testsupport::RaisedBy([&] { Read(text, blockCentred); });
    }

    // Holds only in a test that has not yet imported anything with success, as it expects no
    // vertices and no points at all.
    void ExpectUntouched() {
        EXPECT_EQ(ParameterNames(*layer), (std::vector<std::string>{"Head", "Rate"}));
        EXPECT_EQ(layer->Topology().VertexCount(), 0);
        EXPECT_EQ(container.CountPoints(), 0);
        EXPECT_EQ(container.IsReady(), 0);
    }

    AGridedDataCont container;
    // A member and not a local of Read, because Import is given its address and returns that
    // address on success.
    ADataImportInfo info;
    ARealRect bounds;
    datatest::FixedGridLayer* gridLayer = nullptr;
};

// Turned points go through sine and cosine, so they are compared within a tolerance and not
// exactly.
void ExpectNear(const ARealPoint& got, const ARealPoint& expected) {
    EXPECT_NEAR(got.x, expected.x, 1e-9);
    EXPECT_NEAR(got.y, expected.y, 1e-9);
}

TEST_F(GriddedFilesTest, TheExampleGivesTwoRowsOfThreePoints) {
    ASSERT_EQ(Read(kExample), &info);
    EXPECT_EQ(container.GetOrigin(), ARealPoint(0.0, 100.0));
    EXPECT_EQ(container.RowOffsets(), (std::vector<double>{0.0, 10.0}));
    // The file gives distances and the container keeps running sums: 0, then 5, then 5 + 5 = 10.
    EXPECT_EQ(container.ColumnOffsets(), (std::vector<double>{0.0, 5.0, 10.0}));
    ASSERT_EQ(container.CountPoints(), 6);
    // Points are numbered row by row, so with three columns point 4 is row 1, column 1: x = 0 + 5
    // and y = 100 + 10.
    EXPECT_EQ(container.PointAt(4), ARealPoint(5.0, 110.0));
    EXPECT_EQ(container.GetValue(0, 4), 5.0);
    EXPECT_EQ(container.GetValueAtRowColumn(0, 0, 2), 3.0);
    // One data parameter: the layer's first keeps its name, the second
    // comes back after it.
    EXPECT_EQ(ParameterNames(*layer), (std::vector<std::string>{"Head", "Rate"}));
    EXPECT_EQ(container.CountParameters(), 1);
    EXPECT_EQ(bounds, ARealRect(0.0, 100.0, 10.0, 10.0));
    // Two triangles per cell, in the layer's topology.
    EXPECT_EQ(layer->Topology().VertexCount(), 6);
    // Two rows of three points enclose 1 × 2 cells, which makes 2 × 2 = 4 triangles.
    EXPECT_EQ(layer->Topology().TriangleCount(), 4);
    EXPECT_EQ(container.IsReady(), 1);
    EXPECT_NEAR(ValueAt(container, 0, 5.0, 110.0), 5.0, 1e-9);
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(GriddedFilesTest, AFourthHeaderNumberTurnsTheGridCounterClockwise) {
    std::string text = kExample;
    text.replace(text.find("2 3 1\n"), 6, "2 3 1 \t0.5\n");
    ASSERT_NE(Read(text), nullptr);
    EXPECT_EQ(container.GetAngle(), 0.5);
    // The turn is about the grid's origin (0, 100). Point 1 lies 5 along the row and moves to (5
    // cos, 5 sin) from there; point 3 lies 10 up the column and moves to (-10 sin, 10 cos).
    ExpectNear(container.PointAt(1), ARealPoint(5.0 * std::cos(0.5), 100.0 + 5.0 * std::sin(0.5)));
    ExpectNear(container.PointAt(3), ARealPoint(-10.0 * std::sin(0.5), 100.0 + 10.0 * std::cos(0.5)));
}

// The optional angle is looked for on the header line only: the comment and the blank line after
// it are skipped, 100 is still read as the first row's y, and the angle stays 0.
TEST_F(GriddedFilesTest, ACommentRightAfterTheHeaderStillReads) {
    ASSERT_NE(Read("2 3 1\n# a comment\n\n100\n10\n0\n5\n5\n1 2 3\n4 5 6\n"), nullptr);
    EXPECT_EQ(container.PointAt(4), ARealPoint(5.0, 110.0));
    EXPECT_EQ(container.GetAngle(), 0.0);
}

// Ending between two blocks is allowed, and the blank line and comment at the end do not count as
// the start of a second one. Ending inside a block is an error, as the damaged cases show.
TEST_F(GriddedFilesTest, AFileEndingAfterTheFirstOfTwoBlocksKeepsOne) {
    std::string text = kExample;
    text.replace(text.find("2 3 1\n"), 6, "2 3 2\n");
    ASSERT_NE(Read(text + "\n# nothing more\n"), nullptr);
    EXPECT_EQ(container.CountValueArrays(), 1);
    EXPECT_EQ(container.CountParameters(), 1);
}

TEST_F(GriddedFilesTest, TwoBlocksGiveTwoParameters) {
    std::string text = kExample;
    text.replace(text.find("2 3 1\n"), 6, "2 3 2\n");
    ASSERT_NE(Read(text + "# parameter 2\n10 20 30\n40 50 60\n"), nullptr);
    EXPECT_EQ(container.CountValueArrays(), 2);
    // The arguments are parameter, row and column, all from 0, so this is the first number on the
    // second line of the second block.
    EXPECT_EQ(container.GetValueAtRowColumn(1, 1, 0), 40.0);
    EXPECT_EQ(ParameterNames(*layer), (std::vector<std::string>{"Head", "Rate"}));
}

// A block past the header's count of parameters is not read: what was
// read stays, and the person is told how many lines were left.
TEST_F(GriddedFilesTest, ABlockPastTheHeadersCountIsToldOf) {
    // The alerts seen so far are counted first, so that only those added by this import are
    // compared. The blank line and the comment are not among the 2 lines reported.
    const std::size_t before = AlertTexts().size();
    ASSERT_NE(Read(std::string(kExample) + "\n# parameter 2\n10 20 30\n40 50 60\n"), nullptr);
    EXPECT_EQ(container.CountValueArrays(), 1);
    EXPECT_EQ(container.GetValueAtRowColumn(0, 1, 1), 5.0);
    const std::vector<std::string> alerts = AlertTexts();
    EXPECT_EQ(std::vector<std::string>(alerts.begin() + static_cast<std::ptrdiff_t>(before), alerts.end()),
              std::vector<std::string>{"The import file holds 2 more lines after its 1 parameters; they were not read."});
}

// A centre lies halfway between neighbouring edges. The row distances 10 and 20 give edges at 0,
// 10 and 30, so centres at 5 and 20; the column distances 4, 6 and 10 give edges at 0, 4, 10 and
// 20, so centres at 2, 7 and 15. The origin stays at the first edges.
TEST_F(GriddedFilesTest, ABlockCentredFileGivesTheCentresOfItsBlocks) {
    // Three row edges and four column edges around 2 × 3 blocks.
    ASSERT_NE(Read("2 3 1\n100\n10\n20\n0\n4\n6\n10\n1 2 3\n4 5 6\n", 1), nullptr);
    EXPECT_EQ(container.GetRowCount(), 2);
    EXPECT_EQ(container.GetColumnCount(), 3);
    EXPECT_EQ(container.RowOffsets(), (std::vector<double>{5.0, 20.0}));
    EXPECT_EQ(container.ColumnOffsets(), (std::vector<double>{2.0, 7.0, 15.0}));
    EXPECT_EQ(container.GetOrigin(), ARealPoint(0.0, 100.0));
    EXPECT_EQ(container.PointAt(5), ARealPoint(15.0, 120.0));
}

TEST_F(GriddedFilesTest, AReferenceGridGivesItsOriginAngleLinesAndKind) {
    gridLayer->grid.angle = 0.25;
    // With lines that are not block edges, the points lie on the lines themselves, so three row
    // and three column lines need three rows of three values.
    gridLayer->grid.edges = false;
    ASSERT_NE(Read("1\n1 2 3\n4 5 6\n7 8 9\n", 0, "Reference"), nullptr);
    EXPECT_EQ(container.GetOrigin(), ARealPoint(100.0, 200.0));
    EXPECT_EQ(container.GetAngle(), 0.25);
    EXPECT_EQ(container.RowOffsets(), (std::vector<double>{0.0, 10.0, 30.0}));
    EXPECT_EQ(container.ColumnOffsets(), (std::vector<double>{0.0, 5.0, 15.0}));
    EXPECT_EQ(container.GetValueAtRowColumn(0, 2, 1), 8.0);
}

TEST_F(GriddedFilesTest, AReferenceGridOfBlockEdgesGivesTheBlockCentres) {
    // The record asks for nothing: the grid's kind decides.
    ASSERT_NE(Read("1\n1 2\n3 4\n", 0, "Reference"), nullptr);
    EXPECT_EQ(container.RowOffsets(), (std::vector<double>{5.0, 20.0}));
    EXPECT_EQ(container.ColumnOffsets(), (std::vector<double>{2.5, 10.0}));
    EXPECT_EQ(container.GetValueAtRowColumn(0, 1, 1), 4.0);
}

struct EmptyCountCase {
    const char* name;
    const char* text;
    const char* reference;
    const char* expected;
};

class GriddedEmptyCounts : public GriddedFilesTest, public testing::WithParamInterface<EmptyCountCase> {};

TEST_P(GriddedEmptyCounts, AreReportedOnceAndStoreNothing) {
    const EmptyCountCase& c = GetParam();
    // Two cases need a changed grid layer and are picked out by their names, so renaming them in
    // the list below also means changing these lines.
    if (std::string(c.name) == "GridWithoutRows") gridLayer->grid.rows.clear();
    if (std::string(c.name) == "LayerWithoutGrid") gridLayer->hasGrid = false;
    EXPECT_EQ(Read(c.text, 0, c.reference), nullptr);
    EXPECT_FALSE(ERR_InError());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{c.expected});
    ExpectUntouched();
}

// The counts are checked in the order rows, columns, parameters, so text that is no number at all
// is reported as missing rows. With a reference layer the first number is the parameter count, and
// the layer's grid is checked before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GriddedEmptyCounts,
    testing::Values(
        EmptyCountCase{"NotANumber", "x\n", "", "The import file holds no rows."},
        EmptyCountCase{"NoRows", "0 3 1\n", "", "The import file holds no rows."},
        EmptyCountCase{"NegativeColumns", "2 -3 1\n", "", "The import file holds no columns."},
        EmptyCountCase{"NoParameters", "2 3 0\n", "", "The import file holds no parameters."},
        EmptyCountCase{"MissingParameters", "2 3\n", "", "The import file holds no parameters."},
        EmptyCountCase{"NoSuchLayer", "1\n", "Nowhere", "The reference layer holds no grid."},
        EmptyCountCase{"LayerWithoutGrid", "1\n", "Reference", "The reference layer holds no grid."},
        EmptyCountCase{"GridWithoutRows", "1\n", "Reference", "The reference grid holds no rows."},
        EmptyCountCase{"ReferenceWithoutParameters", "0\n", "Reference", "The import file holds no parameters."}),
    [](const testing::TestParamInfo<EmptyCountCase>& info) { return info.param.name; });

struct DamagedCase {
    const char* name;
    int blockCentred;
    const char* text;
};

class GriddedDamagedFiles : public GriddedFilesTest, public testing::WithParamInterface<DamagedCase> {};

// Unlike an empty count, damage is raised as an error and not returned as null, so these cases go
// through Refusal.
TEST_P(GriddedDamagedFiles, FailWith2001AndLeaveTheLayerAsItWas) {
    const DamagedCase& c = GetParam();
    const auto raised = Refusal(c.text, c.blockCentred);
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->severity, 3);
    EXPECT_EQ(raised->code, 2001);
    EXPECT_EQ(raised->messageId, 2001);
    ExpectUntouched();
}

// The last three cases are about size. 1e308 + 1e308 exceeds the largest double, about 1.8e308;
// 65536 × 65536 is 2^32, more than a 32-bit count holds; and 2000000000 rows fit such a count, but
// the text ends long before them.
INSTANTIATE_TEST_SUITE_P(
    Cases, GriddedDamagedFiles,
    testing::Values(DamagedCase{"EndsInsideTheSecondBlock", 0, "2 3 2\n100\n10\n0\n5\n5\n1 2 3\n4 5 6\n7 8 9\n"},
                    DamagedCase{"NoBlockAtAll", 0, "2 3 1\n100\n10\n0\n5\n5\n# nothing\n"},
                    DamagedCase{"EndsInsideTheOffsets", 0, "2 3 1\n100\n10\n0\n5\n"},
                    DamagedCase{"ACommentBetweenDistances", 0, "3 3 1\n100\n10\n# no\n10\n0\n5\n5\n1 2 3\n4 5 6\n7 8 9\n"},
                    DamagedCase{"ALetterForAValue", 0, "2 3 1\n100\n10\n0\n5\n5\n1 2 3\n4 x 6\n"},
                    DamagedCase{"AnAngleThatIsNoNumber", 0, "2 3 1 turned\n100\n10\n0\n5\n5\n1 2 3\n4 5 6\n"},
                    DamagedCase{"BlockCentredWithoutTheLastEdge", 1, "2 3 1\n100\n10\n0\n4\n6\n10\n1 2 3\n4 5 6\n"},
                    DamagedCase{"DistancesBeyondTheReals", 0, "3 1 1\n100\n1e308\n1e308\n0\n1\n2\n3\n"},
                    DamagedCase{"MoreCellsThanCanBeCounted", 0, "65536 65536 1\n0\n1\n"},
                    DamagedCase{"ManyRowsFewLines", 0, "2000000000 1 1\n0\n1\n"}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// The first line holds the number of points and of parameters, and a blank line follows. Then
// comes a line for each point with x, y and value, x changing fastest. Numbers have 15 digits, so
// 100 is written with 12 decimals and 1.5 with 14.
TEST_F(GriddedFilesTest, TheExportWritesEveryPointRowByRow) {
    ASSERT_NE(Read("2 2 1\n100\n10\n0\n5\n1.5 2\n3 4\n"), nullptr);
    std::ostringstream out;
    container.Export(out, layer);
    EXPECT_EQ(out.str(),
              "4\t1\n\n"
              "0.00000000000000\t100.000000000000\t1.50000000000000\n"
              "5.00000000000000\t100.000000000000\t2.00000000000000\n"
              "0.00000000000000\t110.000000000000\t3.00000000000000\n"
              "5.00000000000000\t110.000000000000\t4.00000000000000\n");
}

}  // namespace

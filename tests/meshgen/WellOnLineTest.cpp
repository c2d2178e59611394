// "Generate mesh" at the dialog's defaults where the user's points lie
// exactly on the user's lines: a well on an outline edge, on an outline
// corner, inside a slit segment or at a slit's end becomes a node of that
// line in both generators; a well that cannot be taken is refused at once
// with its name.
#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/Alerts.h"
#include "infolayers/AImportContourInfo.h"
#include "kit/dialogs/answers.h"
#include "meshgen/WellsOnLines.h"
#include "tests/meshgen/GenerateMeshFixture.h"
#include "tests/meshgen/MeshgenTestSupport.h"

namespace {

// An L of 1000 m at density 50 with a slit of a horizontal and a vertical
// segment.
const std::vector<ARealPoint> kOutline{{0, 0}, {1000, 0}, {1000, 400}, {400, 400}, {400, 1000}, {0, 1000}, {0, 0}};
const std::vector<ARealPoint> kSlit{{100, 700}, {300, 700}, {300, 900}};
constexpr double kDensity = 50.0;
constexpr double kWellSize = 10.0;

APolygon PolygonOf(const std::vector<ARealPoint>& points) {
    APolygon polygon;
    for (const ARealPoint& p : points) polygon.AppendVertex(p);
    return polygon;
}

struct WellCase {
    const char* where;
    ARealPoint well;
};

const WellCase kWellCases[] = {
    {"OutlineEdge", {700, 0}},        {"OutlineVerticalEdge", {0, 350}}, {"OutlineCorner", {1000, 400}},
    {"InnerCorner", {400, 400}},      {"SlitHorizontal", {200, 700}},    {"SlitVertical", {300, 820}},
    {"SlitEnd", {100, 700}},          {"SlitOtherEnd", {300, 900}},      {"SlitBend", {300, 700}},
    {"SlopedEdgeOfAnIsland", {650, 200}},
};

class WellOnLineTest : public meshgentest::GenerateMeshTest {
protected:
    void AllowCrossing() {
        document->GetPreferences().domainCanIntersect = true;
        domain->SetAllowIntersectionChangeable(1);
        ASSERT_EQ(domain->SetAllowIntersection(1, 1), 1);
    }
};

std::int32_t NodesAt(const AGraphicMesh& m, const ARealPoint& p) {
    std::int32_t n = 0;
    for (const AGraphicNode* node : m.Nodes()) {
        if (std::hypot(node->Position().x - p.x, node->Position().y - p.y) <= 1e-6) ++n;
    }
    return n;
}

// The island of the last case: a triangle whose sloped edge holds the well.
const std::vector<ARealPoint> kIsland{{600, 100}, {700, 300}, {800, 100}, {600, 100}};

// The mesh is valid, and each well is one node.
void ExpectValidWithWells(const AGraphicMesh& m, meshvalidity::Domain checked, const std::vector<ARealPoint>& wells) {
    checked.wells = wells;
    meshgentest::ExpectValid(m, checked, kDensity);
    for (const ARealPoint& well : wells) EXPECT_EQ(NodesAt(m, well), 1) << "at " << well.x << ", " << well.y;
}

void ExpectValidWithWellOnLine(const AGraphicMesh& m, const ARealPoint& well, bool island) {
    meshvalidity::Domain checked;
    checked.outline = kOutline;
    checked.slits = {kSlit};
    if (island) checked.islands = {kIsland};
    ExpectValidWithWells(m, checked, {well});
}

using Case = std::tuple<WellCase, bool /*crossing generator*/, bool /*quadrilaterals*/>;

class WellOnLineCases : public WellOnLineTest, public ::testing::WithParamInterface<Case> {};

TEST_P(WellOnLineCases, TheWellIsANodeOfTheLine) {
    const auto [c, crossing, quadrilaterals] = GetParam();
    if (crossing) AllowCrossing();
    const bool island = std::string(c.where) == "SlopedEdgeOfAnIsland";
    meshgentest::AddContour(domain, PolygonOf(kOutline), kDensity, "L");
    meshgentest::AddContour(domain, PolygonOf(kSlit), 0.0, "Slit");
    // Where contours may cross, an island carries a density and is a
    // region of its own, whose edge the well splits in both regions.
    if (island) meshgentest::AddContour(domain, PolygonOf(kIsland), crossing ? kDensity : 0.0, "Island");
    meshgentest::AddContour(domain, APolygon{c.well}, kWellSize, "W1");
    AMeshLayer* layer = quadrilaterals ? quads : mesh;
    ASSERT_TRUE(Generate(layer)) << AErrorState::Code() << " " << AErrorState::MessageId();
    const AGraphicMesh& m = layer->GetGraphicMesh();
    EXPECT_GT(m.ElementCount(), 100);
    ExpectValidWithWellOnLine(m, c.well, island && !crossing);
}

// A well off a line by less than the drawing's tolerance (a thousandth of
// a metre on this L of a kilometre) is a node of the line at its foot: the
// mesh is made and holds it there.
TEST_F(WellOnLineTest, AWellWithinTheToleranceOfALineIsMeshedAtItsFoot) {
    meshgentest::AddContour(domain, PolygonOf(kOutline), kDensity, "L");
    meshgentest::AddContour(domain, APolygon{ARealPoint{700, 0.001}}, kWellSize, "W1");
    for (AMeshLayer* layer : {mesh, quads}) {
        SCOPED_TRACE(layer == quads ? "quadrilaterals" : "triangles");
        ASSERT_TRUE(Generate(layer)) << AErrorState::Code() << " " << AErrorState::MessageId();
        meshvalidity::Domain checked;
        checked.outline = kOutline;
        ExpectValidWithWells(layer->GetGraphicMesh(), checked, {ARealPoint{700, 0}});
    }
}

TEST_F(WellOnLineTest, WellsOnTheEdgesOfCrossingContoursAreNodesOfBothRegions) {
    // Two finer squares that cross; wells on an edge of one inside the
    // other, where their edges cross, and on a corner.
    AllowCrossing();
    meshgentest::AddContour(domain, PolygonOf(kOutline), kDensity, "L");
    meshgentest::AddContour(domain, meshgentest::Square(100, 100, 200), 30.0, "A");
    meshgentest::AddContour(domain, meshgentest::Square(200, 200, 150), 20.0, "B");
    const std::vector<ARealPoint> wells{{250, 300}, {300, 200}, {350, 350}, {150, 100}};
    for (std::size_t i = 0; i < wells.size(); ++i) {
        meshgentest::AddContour(domain, APolygon{wells[i]}, kWellSize, "W" + std::to_string(i + 1));
    }
    ASSERT_TRUE(Generate(mesh)) << AErrorState::Code() << " " << AErrorState::MessageId();
    meshvalidity::Domain checked;
    checked.outline = kOutline;
    ExpectValidWithWells(mesh->GetGraphicMesh(), checked, wells);
}

TEST_F(WellOnLineTest, AWellOnTheLineOfTheShortestBridgeToAHole) {
    // The hole's nearest corners lie on the diagonals from the outline's
    // corners; a well sits on each diagonal, where a bridge would run.
    const std::vector<ARealPoint> square{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
    meshgentest::AddContour(domain, PolygonOf(square), kDensity, "Square");
    meshgentest::AddContour(domain, meshgentest::Square(400, 400, 200), 0.0, "Hole");
    const std::vector<ARealPoint> wells{{200, 200}, {800, 200}, {800, 800}, {200, 800}};
    for (std::size_t i = 0; i < wells.size(); ++i) {
        meshgentest::AddContour(domain, APolygon{wells[i]}, kWellSize, "W" + std::to_string(i + 1));
    }
    ASSERT_TRUE(Generate(mesh)) << AErrorState::Code() << " " << AErrorState::MessageId();
    meshvalidity::Domain checked;
    checked.outline = square;
    checked.islands = {{{400, 400}, {600, 400}, {600, 600}, {400, 600}, {400, 400}}};
    ExpectValidWithWells(mesh->GetGraphicMesh(), checked, wells);
}

TEST_F(WellOnLineTest, CrossingContoursAreRefusedAtOnceByThePlainGenerator) {
    meshgentest::AddContour(domain, PolygonOf(kOutline), kDensity, "L");
    meshgentest::AddContour(domain, meshgentest::Square(100, 100, 200), 0.0, "A");
    meshgentest::AddContour(domain, meshgentest::Square(200, 150, 200), 0.0, "B");
    EXPECT_EQ(domain->GetContourFamily()->ContourCount(), 3);
    EXPECT_FALSE(Generate(mesh));
    EXPECT_EQ(AErrorState::MessageId(), 2024);
    EXPECT_EQ(AErrorState::Argument(1), "\"A\"");
    EXPECT_EQ(AErrorState::Argument(2), "\"B\"");
    EXPECT_EQ(AErrorState::Argument(3), "(300, 150)");
}

TEST_F(WellOnLineTest, TwoWellsOnOneSpotAreRefusedAtOnceWithTheirNames) {
    meshgentest::AddContour(domain, PolygonOf(kOutline), kDensity, "L");
    meshgentest::AddContour(domain, APolygon{{{500, 200}}}, kWellSize, "W1");
    meshgentest::AddContour(domain, APolygon{{{200, 500}}}, kWellSize, "North");
    meshgentest::AddContour(domain, APolygon{{{200.0000001, 500}}}, kWellSize, "North again");
    ASSERT_FALSE(Generate(mesh));
    EXPECT_EQ(AErrorState::Severity(), AErrorState::kCritical);
    EXPECT_EQ(AErrorState::Code(), 2004);
    EXPECT_EQ(AErrorState::MessageId(), 2026);
    EXPECT_EQ(AErrorState::Argument(1), "\"North\"");
    EXPECT_EQ(AErrorState::Argument(2), "\"North again\"");
    EXPECT_EQ(AErrorState::Argument(3), "(200, 500)");
    EXPECT_EQ(ErrorMessageText(2026).value_or(""),
              "Two wells lie on one spot, @3: @1 and @2. A mesh node takes one well: move or delete one of them.");
    EXPECT_EQ(mesh->GetGraphicMesh().ElementCount(), 0);
    // Apart, both are nodes.
    domain->GetContourFamily()->GetContour(3)->SetVertex(0, {210, 500});
    ASSERT_TRUE(Generate(mesh)) << AErrorState::MessageId();
    EXPECT_EQ(NodesAt(mesh->GetGraphicMesh(), {200, 500}), 1);
    EXPECT_EQ(NodesAt(mesh->GetGraphicMesh(), {210, 500}), 1);
}

TEST(WellsOnOneSpot, PairsWithinTheToleranceOfTheFigure) {
    // A figure of extent 1000 puts one spot within 1e-3 in x and in y.
    using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
    const std::vector<ARealPoint> wells{{5, 5}, {0, 0}, {5.0009, 4.9991}, {5.0011, 5}, {0.0005, -0.0008}, {5, 5}};
    EXPECT_EQ(wellsonlines::PairsOnOneSpot(wells, 1000.0), (Pairs{{1, 4}, {0, 5}, {0, 2}, {2, 5}, {2, 3}}));
    EXPECT_EQ(wellsonlines::PairsOnOneSpot(wells, 10.0), (Pairs{{0, 5}}));
    EXPECT_TRUE(wellsonlines::PairsOnOneSpot({}, 1000.0).empty());
}

TEST_F(WellOnLineTest, ASlitThatFoldsBackAlongItselfIsRefusedWithThePlace) {
    meshgentest::AddContour(domain, PolygonOf(kOutline), kDensity, "L");
    meshgentest::AddContour(domain, PolygonOf({{100, 700}, {300, 700}, {200, 700}}), 0.0, "Folded");
    EXPECT_FALSE(Generate(mesh));
    EXPECT_EQ(AErrorState::MessageId(), 2025);
    EXPECT_EQ(AErrorState::Argument(1), "\"Folded\"");
    EXPECT_EQ(AErrorState::Argument(3), "(300, 700)");
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const auto [c, crossing, quadrilaterals] = info.param;
    return std::string(c.where) + (crossing ? "Crossing" : "Plain") + (quadrilaterals ? "Quads" : "Triangles");
}

INSTANTIATE_TEST_SUITE_P(AtTheDialogsDefaults, WellOnLineCases,
                         ::testing::Combine(::testing::ValuesIn(kWellCases), ::testing::Bool(), ::testing::Bool()),
                         CaseName);

// A well imported into the domain layer (File > Import Layer) with the
// outline whose tip it marks: on the tip's vertex, off it or inside it by
// less than the drawing's tolerance, on a side, or well inside.  The layer
// takes it (a point crosses no contour) without a word, and Generate Mesh
// makes it a node: where it lies within the tolerance of the outline, at
// the outline.
struct ImportedWell {
    const char* where;
    ARealPoint well;
};

const ImportedWell kImportedWells[] = {
    {"OnTheTip", {0, 3500}},
    {"OffTheTipWithinTheTolerance", {0.00013, 3500}},
    {"AMillimetreInsideTheTip", {0.00026, 3499.999}},
    {"OnTheSlopedSide", {200, 2750}},
    {"FiveMetresInside", {0.6, 3495}},
};

using ImportedCase = std::tuple<ImportedWell, bool /*crossing generator*/>;

class ImportedWellCases : public WellOnLineTest, public ::testing::WithParamInterface<ImportedCase> {};

TEST_P(ImportedWellCases, TheLayerTakesTheWellAndTheMeshHoldsItAsANode) {
    const auto [c, crossing] = GetParam();
    if (crossing) AllowCrossing();
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(17);
    text << "## Name:Tip\n# Points Count\tValue\n5\t" << kDensity
         << "\n# X pos\tY pos\n0\t0\n1000\t0\n400\t2000\n0\t3500\n0\t0\n\n"
         << "## Name:Well1\n# Points Count\tValue\n1\t" << kWellSize << "\n# X pos\tY pos\n"
         << c.well.x << "\t" << c.well.y << "\n";
    std::istringstream in(text.str());
    in.imbue(std::locale::classic());
    ARealRect extent(0.0, 0.0, -1.0, -1.0);
    kit::dialogs::ClearRecords();
    const std::unique_ptr<AImportContourInfo> record(domain->ImportContours(in, extent, 0, 0));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->CreatedCount(), 2);
    EXPECT_TRUE(kit::testing::Alerts().empty()) << kit::testing::Alerts().front().text;

    ASSERT_TRUE(Generate(mesh)) << AErrorState::Code() << " " << AErrorState::MessageId();
    const AGraphicMesh& m = mesh->GetGraphicMesh();
    EXPECT_GT(m.ElementCount(), 100);
    // The node nearest the well, within the tolerance.
    const AGraphicNode* nearest = nullptr;
    double distance = 0.0;
    for (const AGraphicNode* node : m.Nodes()) {
        const double d = std::hypot(node->Position().x - c.well.x, node->Position().y - c.well.y);
        if (nearest == nullptr || d < distance) {
            nearest = node;
            distance = d;
        }
    }
    ASSERT_NE(nearest, nullptr);
    EXPECT_LE(distance, 0.002);
    meshvalidity::Domain checked;
    checked.outline = {{0, 0}, {1000, 0}, {400, 2000}, {0, 3500}, {0, 0}};
    ExpectValidWithWells(m, checked, {nearest->Position()});
}

std::string ImportedCaseName(const ::testing::TestParamInfo<ImportedCase>& info) {
    const auto [c, crossing] = info.param;
    return std::string(c.where) + (crossing ? "Crossing" : "Plain");
}

INSTANTIATE_TEST_SUITE_P(IntoTheDomainLayer, ImportedWellCases,
                         ::testing::Combine(::testing::ValuesIn(kImportedWells), ::testing::Bool()), ImportedCaseName);

}  // namespace

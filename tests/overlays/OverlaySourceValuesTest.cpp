// Overlays over the two sources that keep values of their own: a grid's
// block parameters, each block its own value, and a data layer's stored
// values, each point its own.  A colour map, a contour map and an arrow
// field over each draw those values, in the stored pictures; the colour
// map's values are the grid's values at the block centres and the data
// layer's values at its points.
#include "document/layers/ALayerManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "geometry/XTopologyHandler.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "infolayers/ADataLayer.h"
#include "overlays/AArrowsOverlay.h"
#include "overlays/AColorMapOverlay.h"
#include "overlays/AContoursOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictLayer.h"
#include "picture/APictPostProc.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/overlays/ChartPictures.h"
#include "tests/support/ExpectedFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const ARealRect kColorMapChart(0.5, 6.0, 6.5, 5.5);
const ARealRect kContoursChart(7.0, 6.0, 6.5, 5.5);
const ARealRect kArrowsChart(0.5, 0.3, 6.5, 5.5);
const ARealRect kDrawing(0.0, 0.0, 14.0, 12.0);

// A block's head: 52 in the first block, 12 more a column, 48 more a row.
double HeadOf(std::int32_t column, std::int32_t row) { return 52.0 + 12.0 * (column - 1) + 48.0 * (row - 1); }

class OverlaySourceValuesTest : public projecttest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        project = NewProject();
        layers = project->GetLayerManager();
    }

    // The grid "Heads" of 6 x 4 blocks of 2 x 2 (hidden), with the block
    // parameters "Head" (each block its own value, none by its formula),
    // "VX" and "VY" (a flow that grows along y, by the formulas at the
    // block centres).
    AGridLayer* HeadsGrid() {
        auto* grid = dynamic_cast<AGridLayer*>(layers->AddLayer("Heads", "Grid", nullptr));
        if (grid == nullptr) return nullptr;
        grid->SetGraphicGrid(gridtest::MakeGrid({0, 2, 4, 6, 8, 10, 12}, {0, 2, 4, 6, 8}, 0, {}, grid).release());
        grid->GetLayerInfo().GetParameterList().DeleteAll();
        AExpression* head = BlockParameter(*grid, "Head", "0");
        BlockParameter(*grid, "VX", "-6");
        BlockParameter(*grid, "VY", "-Y()");
        grid->SyncBlockTables(nullptr);
        for (std::int32_t c = 1; c <= 6; ++c) {
            for (std::int32_t r = 1; r <= 4; ++r) {
                grid->GetGraphicGrid()->GetValues().SetCellValue(head, {c, r}, GeneralValue::Real(HeadOf(c, r)));
            }
        }
        grid->SetVisible(0);
        return grid;
    }

    static AExpression* BlockParameter(AGridLayer& grid, const std::string& name, const std::string& formula) {
        auto* expression = new AExpression(&grid, expr::RealHandler());
        expression->SetText(formula);
        grid.AddParameter(AGridLayer::kBlockParameters, name, "m", expr::RealHandler(), expression);
        return expression;
    }

    // The data layer "Wells" (hidden): nine points of a 3 x 3 lattice in
    // [1, 11] x [1, 9] with stored heads and flows; the parameters' own
    // formulas answer 0 everywhere.
    ADataLayer* Wells() {
        auto* wells = dynamic_cast<ADataLayer*>(layers->AddLayer("Wells", "Data", nullptr));
        if (wells == nullptr) return nullptr;
        std::vector<double> x, y, head, vx, vy;
        for (const double py : {1.0, 5.0, 9.0}) {
            for (const double px : {1.0, 6.0, 11.0}) {
                x.push_back(px);
                y.push_back(py);
                head.push_back(10.0 * px + py * py);
                vx.push_back(-10.0);
                vy.push_back(-2.0 * py);
            }
        }
        const double* values[] = {head.data(), vx.data(), vy.data()};
        const std::vector<std::string> names{"Head", "VX", "VY"};
        wells->SetScatteredData(static_cast<std::int32_t>(x.size()), x.data(), y.data(), 3, values, &names);
        wells->SetVisible(0);
        return wells;
    }

    // The current "Maps" layer "Charts".
    APictLayer* Charts() {
        auto* maps = dynamic_cast<APictLayer*>(layers->AddLayer("Charts", "Maps", nullptr));
        if (maps != nullptr) layers->SetCurrentLayer(maps);
        return maps;
    }

    template <class Overlay>
    Overlay* Chart(APictLayer& maps, const char* kind, const std::string& source, const ARealRect& box) {
        auto* overlay = dynamic_cast<Overlay*>(NewOverlayOfKind(kind, &maps));
        if (overlay == nullptr) return nullptr;
        overlay->SetSourceLayerName(source);
        overlay->StoreBoundRect(box);
        return overlay;
    }

    // A colour map, a contour map and an arrow field of the source's
    // "Head", "VX" and "VY", framed in the maps layer; answers the colour
    // map.
    AColorMapOverlay* ThreeCharts(APictLayer& maps, const std::string& source, double delta) {
        auto* colors = Chart<AColorMapOverlay>(maps, AColorMapOverlay::kKindName, source, kColorMapChart);
        auto* contours = Chart<AContoursOverlay>(maps, AContoursOverlay::kKindName, source, kContoursChart);
        auto* arrows = Chart<AArrowsOverlay>(maps, AArrowsOverlay::kKindName, source, kArrowsChart);
        if (colors == nullptr || contours == nullptr || arrows == nullptr) return nullptr;
        colors->SetValueName("Head");
        colors->Compute(&maps, 1, nullptr);
        contours->SetValueParameter("Head");
        contours->SetAutoCalc(false);
        contours->SetMinimum(40.0);
        contours->SetMaximum(260.0);
        contours->SetDelta(delta);
        contours->SetAlgorithm("Linear");
        contours->Compute(&maps, 1, nullptr);
        arrows->SetXValueName("VX");
        arrows->SetYValueName("VY");
        arrows->SetColorByLength(true);
        arrows->Compute(&maps, 0, nullptr);
        for (AOverlay* overlay : std::vector<AOverlay*>{colors, contours, arrows}) {
            maps.AddToContainer(NewPictPostProcForOverlay(&maps, overlay));
        }
        return colors;
    }

    kit::CairoSurface Drawing(APictLayer& maps) {
        overlaytest::ShowDrawing(*project);
        kit::testing::Drain();
        return overlaytest::ChartOf(*project, maps, overlaytest::HeadlessClient(*project), kDrawing);
    }

    AMeshDocument* project = nullptr;
    ALayerManager* layers = nullptr;
};

TEST_F(OverlaySourceValuesTest, AColourMapOverABlockParameterTakesEachBlocksValue) {
    AGridLayer* grid = HeadsGrid();
    ASSERT_NE(grid, nullptr);
    APictLayer* maps = Charts();
    ASSERT_NE(maps, nullptr);
    auto* colors = Chart<AColorMapOverlay>(*maps, AColorMapOverlay::kKindName, "Heads", kColorMapChart);
    ASSERT_NE(colors, nullptr);
    colors->SetValueName("Head");
    colors->Compute(maps, 1, nullptr);
    maps->AddToContainer(NewPictPostProcForOverlay(maps, colors));
    double low = 0.0;
    double high = 0.0;
    colors->GetDataRange(low, high);
    EXPECT_EQ(low, 52.0);
    EXPECT_EQ(high, 256.0);

    // Node i of the topology is the centre of a block: its value is the one
    // the grid gives at that centre, the context locating the block there.
    XTopologyHandler* topology = grid->GetTopologyHandler();
    ASSERT_EQ(topology->VertexCount(), 24);
    AExpression* head = grid->GetParameterExpressionByName(ALayer::kAllParameters, "Head");
    for (std::int32_t i = 0; i < topology->VertexCount(); ++i) {
        const ARealPoint centre = topology->VertexPoint(i);
        AEvaluateContext context(grid->GetEvaluateContext());
        context.fX = centre.x;
        context.fY = centre.y;
        grid->SetEvaluateContext(&context, 0, 1);
        GeneralValue value;
        grid->EvaluateExpression(value, context, head);
        ASSERT_NE(topology->VertexValue(i, 0), nullptr);
        EXPECT_EQ(*topology->VertexValue(i, 0), value.RealValue()) << "block centre " << centre.x << ", " << centre.y;
        EXPECT_EQ(value.RealValue(), HeadOf(static_cast<std::int32_t>(centre.x / 2.0) + 1,
                                            static_cast<std::int32_t>(centre.y / 2.0) + 1));
    }
}

TEST_F(OverlaySourceValuesTest, ChartsOverAGridsBlockParametersDrawTheBlockValues) {
    ASSERT_NE(HeadsGrid(), nullptr);
    APictLayer* maps = Charts();
    ASSERT_NE(maps, nullptr);
    ASSERT_NE(ThreeCharts(*maps, "Heads", 20.0), nullptr);
    testsupport::ExpectPictureLikeStored(Drawing(*maps),
                                         testsupport::DataPath("overlays/ChartsOverGridBlocks.png"));
}

TEST_F(OverlaySourceValuesTest, AColourMapOverDataTakesTheStoredValuesInPointOrder) {
    ADataLayer* wells = Wells();
    ASSERT_NE(wells, nullptr);
    APictLayer* maps = Charts();
    ASSERT_NE(maps, nullptr);
    auto* colors = Chart<AColorMapOverlay>(*maps, AColorMapOverlay::kKindName, "Wells", kColorMapChart);
    ASSERT_NE(colors, nullptr);
    colors->SetValueName("Head");
    colors->Compute(maps, 1, nullptr);
    maps->AddToContainer(NewPictPostProcForOverlay(maps, colors));
    double low = 0.0;
    double high = 0.0;
    colors->GetDataRange(low, high);
    EXPECT_EQ(low, 11.0);
    EXPECT_EQ(high, 191.0);
    XTopologyHandler* topology = wells->GetTopologyHandler();
    ASSERT_EQ(topology->VertexCount(), 9);
    for (std::int32_t i = 0; i < topology->VertexCount(); ++i) {
        const ARealPoint p = topology->VertexPoint(i);
        ASSERT_NE(topology->VertexValue(i, 0), nullptr);
        EXPECT_EQ(*topology->VertexValue(i, 0), 10.0 * p.x + p.y * p.y) << "point " << p.x << ", " << p.y;
    }
}

TEST_F(OverlaySourceValuesTest, ChartsOverADataLayerDrawItsStoredValues) {
    ASSERT_NE(Wells(), nullptr);
    APictLayer* maps = Charts();
    ASSERT_NE(maps, nullptr);
    ASSERT_NE(ThreeCharts(*maps, "Wells", 20.0), nullptr);
    testsupport::ExpectPictureLikeStored(Drawing(*maps), testsupport::DataPath("overlays/ChartsOverData.png"));
}

}  // namespace

// A layer parameter whose formula gives a special value somewhere (1 / 0 is
// "$NaN") hands the overlays no value there, never the special value's
// empty number.
TEST_F(OverlaySourceValuesTest, ASpecialLayerValueIsNoValue) {
    APictLayer* maps = Charts();
    ASSERT_NE(maps, nullptr);
    auto* expression = new AExpression(maps, expr::RealHandler());
    expression->SetText("1 / (X() - 1)");
    maps->AddParameter(ALayer::kLayerParameters, "Q", "m", expr::RealHandler(), expression);
    std::vector<double> values;
    maps->LayerParameterValuesAt("Q", std::vector<double>{1.0, 3.0, 1.0}, std::vector<double>{0.0, 0.0, 5.0}, values);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_TRUE(std::isnan(values[0]));
    EXPECT_EQ(values[1], 0.5);
    EXPECT_TRUE(std::isnan(values[2]));
}

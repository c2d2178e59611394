// The automatic grid generation on a new project: the spacing from the
// densities, the questions about an existing grid and the angle, the limits
// and the block count question, and the blocks deactivated outside the
// domain, checked against a point-in-polygon test of its own.
#include "grid/AAGGCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/APreferences.h"
#include "document/layers/AScaleManager.h"
#include "framework/ACommandHandler.h"
#include "framework/AToolButton.h"
#include "framework/AToolManager.h"
#include "kit/objects/wgt.h"
#include "framework/base/AErrorState.h"
#include "kit/res/res.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/core/err.h"
#include "kit/core/keys.h"
#include "kit/core/time.h"
#include "kit/events/event.h"
#include "kit/objects/object.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "tests/support/SegmentMeetsBox.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/grid/AutoGridTestSupport.h"
#include "tests/meshgen/MeshgenTestSupport.h"

namespace {

constexpr double kX0 = 1000.0;
constexpr double kY0 = 2000.0;

APolygon Rect(double x, double y, double w, double h) {
    return APolygon{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

// Even-odd ray casting over the closed ring.
bool Inside(const APolygon& polygon, const ARealPoint& p) {
    bool in = false;
    const int n = polygon.VertexCount();
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const ARealPoint a = polygon.GetVertex(i);
        const ARealPoint b = polygon.GetVertex(j);
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

using testsupport::SegmentMeetsBox;

bool EdgeMeetsBlock(const APolygon& polygon, double x0, double y0, double x1, double y1) {
    for (int i = 1; i < polygon.VertexCount(); ++i) {
        if (SegmentMeetsBox(polygon.GetVertex(i - 1), polygon.GetVertex(i), x0, y0, x1, y1)) return true;
    }
    return false;
}

class AAGGCommandTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        autogridtest::ProjectLayers layers;
        ASSERT_NO_FATAL_FAILURE(layers.Find(*document));
        grid = layers.grid;
        domain = layers.domain;
        density = layers.density;
        prefs().allowRotatedGrid = false;
        prefs().aggInactive = 0;
        AErrorState::Clear();
    }
    void TearDown() override {
        kit::testing::StopScript();
        NewProjectTest::TearDown();
    }

    APreferences& prefs() { return document->GetPreferences(); }
    static AGraphicContourFamily& family(AContourLayer* layer) { return layer->EnsureContourFamily(); }

    static AGraphicContour* Add(AContourLayer* layer, const APolygon& polygon, double value) {
        return meshgentest::AddContour(layer, polygon, value);
    }
    AGraphicContour* Outline(double w, double h, double s) { return Add(domain, Rect(kX0, kY0, w, h), s); }
    void SetDensity(AGraphicContour* contour, double value) {
        family(domain).SetContourValue(domain->GetParameterExpression(ALayer::kLayerParameters, 0), contour,
                                       GeneralValue::Real(value));
    }
    // A grid over the outline with an icon on block (2, 2); then the
    // outline's density becomes the new one.
    AGraphicGrid* GridWithAnIcon(AGraphicContour* outline, double newDensity) {
        EXPECT_TRUE(Run(outline));
        AGraphicGrid* made = grid->GetGraphicGrid();
        if (made != nullptr) made->SetBlockIcon({2, 2}, 5);
        SetDensity(outline, newDensity);
        return made;
    }

    // Runs the command over the outline with the user's part played by the
    // script; true when it ended without an error.
    bool Run(AGraphicContour* outline, const std::string& script = {}) {
        if (!script.empty()) kit::testing::PlayScriptText(script, "user");
        AErrorState::Clear();
        AAGGCommand command(0, grid, outline);
        const bool done = kit::CatchFrame([&] { command.DoIt(); });
        searched = command.SearchedAngles();
        kit::testing::StopScript();
        return done;
    }
    static void ExpectLines(const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "line " << i;
    }
    static std::vector<double> Steps(double from, double step, int count) {
        std::vector<double> out;
        for (int i = 0; i < count; ++i) out.push_back(from + step * i);
        return out;
    }
    std::vector<std::string> AlertTexts() {
        std::vector<std::string> texts;
        for (const auto& alert : kit::testing::Alerts()) texts.push_back(alert.text);
        return texts;
    }

    AGridLayer* grid = nullptr;
    AContourLayer* domain = nullptr;
    AContourLayer* density = nullptr;
    std::vector<double> searched;
};

// Without a grid and without rotated grids nobody is asked: an unrotated
// grid at the outline's spacing, visible and selected.
TEST_F(AAGGCommandTest, WithoutAGridAndRotationItAsksNothing) {
    AGraphicContour* outline = Outline(95, 40, 10);
    ASSERT_TRUE(Run(outline));
    EXPECT_TRUE(kit::testing::Alerts().empty());
    EXPECT_TRUE(searched.empty());
    AGraphicGrid* made = grid->GetGraphicGrid();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetAngle(), 0.0);
    EXPECT_EQ(made->GetExtent(), ARealRect(kX0, kY0, 95, 40));
    ExpectLines(made->RowLines(), {0, 10, 20, 30, 40});
    ExpectLines(made->ColumnLines(), Steps(0, 95.0 / 9, 10));
    EXPECT_EQ(made->IsVisible(), 1);
    EXPECT_EQ(made->IsSelected(), 1);
    // Every block lies inside the rectangle.
    EXPECT_DOUBLE_EQ(made->GetActiveArea(), 95.0 * 40.0);
    EXPECT_EQ(made->IsBlockCentred(), 0);
}

// A density strip over x0 + 20 ... x0 + 30 grades the columns.
TEST_F(AAGGCommandTest, ADensityContourGradesTheLines) {
    AGraphicContour* outline = Outline(95, 40, 10);
    Add(density, Rect(kX0 + 20, kY0 + 5, 10, 30), 2);
    ASSERT_TRUE(Run(outline));
    AGraphicGrid* made = grid->GetGraphicGrid();
    ASSERT_NE(made, nullptr);
    std::vector<double> columns = {0, 10, 20, 22, 24, 26, 28};
    for (double x : Steps(30, 65.0 / 6, 7)) columns.push_back(x);
    ExpectLines(made->ColumnLines(), columns);
    std::vector<double> rows = Steps(5, 2, 16);
    rows.insert(rows.begin(), 0);
    rows.push_back(40);
    ExpectLines(made->RowLines(), rows);
}

// Contours of density 0, below 0 or of one vertex change no line; the XY
// ratio stretches one axis's spacing.
TEST_F(AAGGCommandTest, WhatChangesTheSpacingAndWhatDoesNot) {
    AGraphicContour* outline = Outline(95, 40, 10);
    AAGGCommand plain(0, grid, outline);
    plain.ComputeGridLines(0.0, 10, false);
    const std::vector<double> rows = plain.Rows().positions;
    const std::vector<double> columns = plain.Columns().positions;
    Add(density, Rect(kX0 + 20, kY0 + 5, 10, 30), 0);
    Add(density, Rect(kX0 + 50, kY0 + 5, 10, 30), -1);
    Add(density, APolygon{{kX0 + 70, kY0 + 20}}, 2);
    Add(domain, APolygon{{kX0 + 60, kY0 + 20}}, 1);
    AAGGCommand ignoring(0, grid, outline);
    ignoring.ComputeGridLines(0.0, 10, false);
    EXPECT_EQ(ignoring.Rows().positions, rows);
    EXPECT_EQ(ignoring.Columns().positions, columns);

    auto* scale = static_cast<AScaleManager*>(document->GetScaleManager());
    for (const auto& [stretch, columnCount, rowCount] :
         std::vector<std::tuple<double, int, int>>{{2.0, 5, 5}, {0.5, 10, 3}, {1.0, 10, 5}}) {
        ASSERT_EQ(scale->SetUnitsAndScale(2, 1, scale->GetScreenUnit(), scale->GetRealUnit(),
                                          scale->GetScreenUnitsCount(), scale->GetRealUnitsCount(), stretch, false),
                  1);
        ASSERT_DOUBLE_EQ(scale->GetXYRatio(), stretch);
        AAGGCommand stretched(0, grid, outline);
        stretched.ComputeGridLines(0.0, 10, false);
        EXPECT_EQ(stretched.GetXYRatio(), stretch);
        // 95 / 20 gives 4 intervals, 40 / 20 gives 2.
        EXPECT_EQ(stretched.Columns().positions.size(), static_cast<std::size_t>(columnCount)) << stretch;
        EXPECT_EQ(stretched.Rows().positions.size(), static_cast<std::size_t>(rowCount)) << stretch;
    }
}

// Map coordinates: an outline at x near 5e6 with a strip 3 m wide.
TEST_F(AAGGCommandTest, MapCoordinatesPlaceTheStripsLines) {
    const double x = 5.0e6;
    const double y = 3.2e6;
    AGraphicContour* outline = Add(domain, Rect(x, y, 100, 50), 20);
    Add(density, Rect(x + 40, y + 10, 3, 30), 1);
    ASSERT_TRUE(Run(outline));
    AGraphicGrid* made = grid->GetGraphicGrid();
    ASSERT_NE(made, nullptr);
    ExpectLines(made->ColumnLines(), {0, 20, 40, 41, 42, 43, 71.5, 100});
    EXPECT_EQ(made->GetExtent(), ARealRect(x, y, 100, 50));
}

// A grid exists: "Yes" keeps every line and deactivates the blocks anew.
TEST_F(AAGGCommandTest, YesKeepsTheLinesAndDeactivatesAnew) {
    AGraphicContour* outline = Outline(95, 40, 10);
    Add(domain, Rect(kX0 + 30, kY0 + 12, 20, 15), 10);  // an island
    ASSERT_TRUE(Run(outline));
    AGraphicGrid* made = grid->GetGraphicGrid();
    ASSERT_NE(made, nullptr);
    const std::vector<double> columns = made->ColumnLines();
    const std::vector<double> rows = made->RowLines();
    const double area = made->GetActiveArea();
    EXPECT_LT(area, 95.0 * 40.0);
    // The user changes blocks by hand; the outline's density changes.
    made->ActivateBlock({4, 3});
    made->DeactivateBlock({1, 1});
    made->SetBlockIcon({1, 1}, 3);
    SetDensity(outline, 1);
    prefs().allowRotatedGrid = true;
    ASSERT_TRUE(Run(outline, "click dInactivateWithGridAngleDBox/Yes*TButton\n"));
    EXPECT_EQ(grid->GetGraphicGrid(), made);
    EXPECT_EQ(made->ColumnLines(), columns);
    EXPECT_EQ(made->RowLines(), rows);
    EXPECT_DOUBLE_EQ(made->GetActiveArea(), area);
    EXPECT_EQ(made->IsBlockActive({1, 1}), 1);
    EXPECT_EQ(made->GetBlockIcon({1, 1}), 3);
    EXPECT_EQ(WIN_FindOpen("dInactivateWithGridAngleDBox"), nullptr);
    EXPECT_EQ(WIN_FindOpen("dProgressDBox"), nullptr);
}

// "No", then the block count question declined: the old grid stays with
// its values; the command cannot be undone, so nothing else would bring it
// back.
TEST_F(AAGGCommandTest, NoThenDeclinedKeepsTheOldGridAndItsValues) {
    AGraphicContour* outline = Outline(95, 40, 10);
    AGraphicGrid* old = GridWithAnIcon(outline, 1);
    ASSERT_NE(old, nullptr);
    // Without rotated grids the alert asks.
    kit::testing::AnswerAlert(3);
    EXPECT_FALSE(Run(outline, "click dInactivateOnlyAlert/No*TButton\n"));
    EXPECT_TRUE(AErrorState::IsSilentCancel());
    ASSERT_FALSE(kit::testing::Alerts().empty());
    EXPECT_EQ(kit::testing::Alerts().back().text, autogrid::BlockCountQuestion(95 * 40));
    EXPECT_NE(kit::testing::Alerts().back().text.find("approxematly 4000 blocks"), std::string::npos);
    EXPECT_EQ(grid->GetGraphicGrid(), old);
    EXPECT_EQ(old->GetBlockIcon({2, 2}), 5);
    // Accepted, the new grid replaces it.
    kit::testing::AnswerAlert(4);
    EXPECT_TRUE(Run(outline, "click dInactivateOnlyAlert/No*TButton\n"));
    ASSERT_NE(grid->GetGraphicGrid(), nullptr);
    EXPECT_EQ(grid->GetGraphicGrid()->CountColumnLines(), 96);
    EXPECT_EQ(grid->GetGraphicGrid()->GetBlockIcon({2, 2}), 0);
    // Cancel leaves everything as it is, without an error.
    AGraphicGrid* current = grid->GetGraphicGrid();
    EXPECT_TRUE(Run(outline, "click dInactivateOnlyAlert/Cancel*TButton\n"));
    EXPECT_EQ(grid->GetGraphicGrid(), current);
}

TEST_F(AAGGCommandTest, AnOutlineWithoutPositiveDensityRaises4001) {
    AGraphicContour* outline = Outline(95, 40, 0);
    EXPECT_FALSE(Run(outline));
    EXPECT_EQ(AErrorState::Severity(), AErrorState::kCritical);
    EXPECT_EQ(AErrorState::Code(), 0);
    EXPECT_EQ(AErrorState::MessageId(), AAGGCommand::kNoDensityMessage);
    EXPECT_EQ(grid->GetGraphicGrid(), nullptr);
    EXPECT_EQ(WIN_FindOpen("dProgressDBox"), nullptr);
}

TEST_F(AAGGCommandTest, ANegativeDensityContourAsksFirst) {
    AGraphicContour* outline = Outline(95, 40, 10);
    Add(density, Rect(kX0 + 20, kY0 + 5, 10, 30), -1);
    kit::testing::AnswerAlert(3);
    EXPECT_FALSE(Run(outline));
    EXPECT_TRUE(AErrorState::IsSilentCancel());
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{STR_ResLoad("FDGrid", "sAGGZeroDensity", 0)}));
    EXPECT_EQ(grid->GetGraphicGrid(), nullptr);
    kit::testing::AnswerAlert(4);
    EXPECT_TRUE(Run(outline));
    EXPECT_NE(grid->GetGraphicGrid(), nullptr);
}

struct CountCase {
    double width;
    double height;
    std::string alert;  // the alert shown, "" for none
    bool made;
};

class AAGGCountTest : public AAGGCommandTest, public testing::WithParamInterface<CountCase> {};

// Spacing 1: width by height blocks (a width below 1 gives one column).
TEST_P(AAGGCountTest, LimitsAndTheQuestion) {
    const CountCase c = GetParam();
    AGraphicContour* outline = Outline(c.width, c.height, 1);
    // The question is declined; the limit's alert has only "OK".
    kit::testing::AnswerAlert(c.alert.rfind("The number of", 0) == 0 ? 1 : 3);
    const bool done = Run(outline);
    if (c.alert.empty()) {
        EXPECT_TRUE(kit::testing::Alerts().empty());
    } else {
        ASSERT_EQ(kit::testing::Alerts().size(), 1u);
        EXPECT_EQ(kit::testing::Alerts()[0].text, c.alert);
    }
    EXPECT_EQ(done, c.made);
    EXPECT_EQ(grid->GetGraphicGrid() != nullptr, c.made);
    if (!c.made) {
        EXPECT_TRUE(AErrorState::IsSilentCancel());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AAGGCountTest,
    testing::Values(CountCase{50, 50, "", true}, CountCase{61, 41, autogrid::BlockCountQuestion(2501), false},
                    CountCase{0.5, 32766, autogrid::BlockCountQuestion(32766), false},
                    CountCase{0.5, 32767, autogrid::LimitMessage(32767, 1), false},
                    CountCase{32767, 0.5, autogrid::LimitMessage(1, 32767), false}));

// The layers are refreshed once the grid is made: the grid layer is made
// current again, so that its palette follows the new grid at once (grid
// lines can be added, a second grid cannot be drawn).
TEST_F(AAGGCommandTest, ThePaletteFollowsTheNewGrid) {
    AGraphicContour* outline = Outline(95, 40, 10);
    document->GetLayerManager()->SetCurrentLayer(grid);
    AToolManager* tools = document->GetToolManager();
    ASSERT_NE(tools, nullptr);
    const auto enabled = [&](const char* id) {
        AToolButton* button = tools->FindToolButton(id);
        return button != nullptr && WGT_IsEnabled(button->GetKitWidget());
    };
    EXPECT_TRUE(enabled("GridCreateButton"));
    EXPECT_FALSE(enabled("LineCreateButton"));
    ASSERT_TRUE(Run(outline));
    ASSERT_NE(grid->GetGraphicGrid(), nullptr);
    EXPECT_FALSE(enabled("GridCreateButton"));
    EXPECT_TRUE(enabled("LineCreateButton"));
    EXPECT_TRUE(enabled("DeleteButton"));
    EXPECT_EQ(document->GetLayerManager()->GetCurrentLayer(), grid);
}

// The most rows an automatic grid may have: every one of its lines is kept,
// the last on the outline's far edge.
TEST_F(AAGGCommandTest, TheMostRowsKeepEveryLine) {
    AGraphicContour* outline = Outline(0.5, autogrid::kMaxRowsOrColumns, 1);
    kit::testing::AnswerAlert(4);
    ASSERT_TRUE(Run(outline));
    AGraphicGrid* made = grid->GetGraphicGrid();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->NumRows(), autogrid::kMaxRowsOrColumns);
    ASSERT_EQ(made->CountRowLines(), AGraphicGrid::kMaxLines);
    EXPECT_NEAR(made->GetRowLine(made->CountRowLines() - 1), autogrid::kMaxRowsOrColumns, 1e-6);
    EXPECT_NEAR(made->GetRowLine(made->CountRowLines() - 2), autogrid::kMaxRowsOrColumns - 1, 1e-6);
}

// The typed angle and the automatic search.
TEST_F(AAGGCommandTest, TheAngleDialogTurnsOrSearches) {
    AGraphicContour* outline = Outline(95, 40, 10);
    prefs().allowRotatedGrid = true;
    prefs().lastRotationAngle = 30 * autogrid::kDegree;
    // Automatic off: the angle shown is taken.
    ASSERT_TRUE(Run(outline, "click dRotatedAGGDBox/Automatic*TButton\nclick dRotatedAGGDBox/Ok*TButton\n"));
    ASSERT_NE(grid->GetGraphicGrid(), nullptr);
    EXPECT_NEAR(grid->GetGraphicGrid()->GetAngle(), 30 * autogrid::kDegree, 1e-12);
    EXPECT_TRUE(searched.empty());
    // Cancelled: nothing changes.
    grid->SetGraphicGrid(nullptr);
    EXPECT_TRUE(Run(outline, "click dRotatedAGGDBox/Cancel*TButton\n"));
    EXPECT_EQ(grid->GetGraphicGrid(), nullptr);
    // Automatic: 19 candidates, each shown for 50 ms of the kit clock; an
    // axis-parallel rectangle needs the fewest lines unturned.
    const std::int64_t before = TIME_GetCurMillisecs();
    ASSERT_TRUE(Run(outline, "click dRotatedAGGDBox/Ok*TButton\n"));
    EXPECT_EQ(searched.size(), 19u);
    EXPECT_GE(TIME_GetCurMillisecs() - before, 19 * AAGGCommand::kCandidateMillis);
    ASSERT_NE(grid->GetGraphicGrid(), nullptr);
    EXPECT_EQ(grid->GetGraphicGrid()->GetAngle(), 0.0);
}

// Ctrl-C pressed while the angle is searched, as the dialog invites: the
// search stops at the next candidate and no grid is made, with no question
// asked on the way.
TEST_F(AAGGCommandTest, CtrlCDuringTheAngleSearchStopsIt) {
    AGraphicContour* outline = Outline(95, 40, 10);
    prefs().allowRotatedGrid = true;
    // The key comes 300 ms of the kit clock into the search, from a timer.
    static kit::Window* target = nullptr;
    target = document->GetMainWindow()->GetKitWindow();
    auto timer = kit::MakeWidget("widget");
    WGT_SetNfyProc(timer.get(), [](kit::Object* o, int code) -> std::intptr_t {
        if (code == kit::kNfyAlarm) kit::testing::Key(target, kit::kKeyChar, 'c', kit::kModControl);
        return o->DefaultNotify(code);
    });
    kit::testing::PlayScriptText("click dRotatedAGGDBox/Ok*TButton\n", "user");
    WGT_StartAlarm(timer.get(), 1, 300);
    gCommandRunning = 1;
    AErrorState::Clear();
    AAGGCommand command(0, grid, outline);
    const bool done = kit::CatchFrame([&] { command.DoIt(); });
    gCommandRunning = 0;
    const bool aborted = gAbortRequested != 0;
    gAbortRequested = 0;
    kit::testing::StopScript();
    kit::ForgetObject(timer.get());
    EXPECT_TRUE(done);
    EXPECT_TRUE(aborted);
    EXPECT_GT(command.SearchedAngles().size(), 0u);
    EXPECT_LT(command.SearchedAngles().size(), 19u);
    EXPECT_EQ(grid->GetGraphicGrid(), nullptr);
    EXPECT_TRUE(kit::testing::Alerts().empty());
    EXPECT_EQ(WIN_FindOpen("dProgressDBox"), nullptr);
}

struct InactivationCase {
    std::int32_t mode;
    double angleDegrees;
};

class AAGGInactivationTest : public AAGGCommandTest, public testing::WithParamInterface<InactivationCase> {};

// A diamond outline with a square island: mode 0 deactivates the blocks
// whose centre lies outside the outline or inside the island, mode 1 also
// those that an edge meets, any other mode none.
TEST_P(AAGGInactivationTest, MatchesAnIndependentPointInPolygon) {
    const InactivationCase c = GetParam();
    const APolygon diamond{{kX0 + 47.5, kY0}, {kX0 + 95, kY0 + 20}, {kX0 + 47.5, kY0 + 40}, {kX0, kY0 + 20},
                           {kX0 + 47.5, kY0}};
    const APolygon island = Rect(kX0 + 40.3, kY0 + 12.7, 12, 11);
    AGraphicContour* outline = Add(domain, diamond, 2.5);
    Add(domain, island, 2.5);
    prefs().aggInactive = c.mode;
    std::string script;
    if (c.angleDegrees != 0.0) {
        prefs().allowRotatedGrid = true;
        prefs().lastRotationAngle = c.angleDegrees * autogrid::kDegree;
        script = "click dRotatedAGGDBox/Automatic*TButton\nclick dRotatedAGGDBox/Ok*TButton\n";
    }
    ASSERT_TRUE(Run(outline, script));
    AGraphicGrid* made = grid->GetGraphicGrid();
    ASSERT_NE(made, nullptr);
    int inactive = 0;
    for (std::int32_t col = 1; col <= made->NumColumns(); ++col) {
        for (std::int32_t row = 1; row <= made->NumRows(); ++row) {
            const ABlockKey key(col, row);
            const ARealPoint centre = made->GetBlockCentre(key);
            bool expected = false;
            if (c.mode == 0 || c.mode == 1) expected = !Inside(diamond, centre) || Inside(island, centre);
            if (c.mode == 1) {
                double x0 = 0;
                double y0 = 0;
                double x1 = 0;
                double y1 = 0;
                made->GetBlockCorners(key, x0, y0, x1, y1);
                expected = expected || EdgeMeetsBlock(diamond, x0, y0, x1, y1) || EdgeMeetsBlock(island, x0, y0, x1, y1);
            }
            EXPECT_EQ(made->IsBlockActive(key) == 0, expected) << "block " << col << ", " << row;
            inactive += made->IsBlockActive(key) == 0 ? 1 : 0;
        }
    }
    if (c.mode == 0 || c.mode == 1) {
        EXPECT_GT(inactive, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AAGGInactivationTest,
                         testing::Values(InactivationCase{0, 0}, InactivationCase{1, 0}, InactivationCase{2, 0},
                                         InactivationCase{0, 30}));

// Ctrl-C in the progress dialog: the old grid stays with its values, and the
// command ends without an error.
TEST_F(AAGGCommandTest, ABreakKeepsTheOldGrid) {
    AGraphicContour* outline = Outline(95, 40, 10);
    AGraphicGrid* old = GridWithAnIcon(outline, 5);
    ASSERT_NE(old, nullptr);
    gAbortRequested = 1;
    const bool done = Run(outline, "click dInactivateOnlyAlert/No*TButton\n");
    gAbortRequested = 0;
    EXPECT_TRUE(done);
    EXPECT_EQ(grid->GetGraphicGrid(), old);
    EXPECT_EQ(old->CountColumnLines(), 10);
    EXPECT_EQ(old->GetBlockIcon({2, 2}), 5);
    EXPECT_EQ(WIN_FindOpen("dProgressDBox"), nullptr);
}

// Wells and an open line of the domain layer lying on block centres and
// on grid lines: neither is an area, so by the block centre and by the
// block outline alike they leave the blocks active; an island through block
// centres takes them.
class AAGGWellsAndLinesTest : public AAGGCommandTest, public testing::WithParamInterface<std::int32_t> {};

TEST_P(AAGGWellsAndLinesTest, WellsAndLinesOnBlocksLeaveThemActive) {
    const std::int32_t mode = GetParam();
    // Spacing 10 over 100 x 40: block (c, r) spans x from 10 c - 10 to
    // 10 c and y from 10 r - 10 to 10 r, from (kX0, kY0).
    AGraphicContour* outline = Outline(100, 40, 10);
    // Without densities of their own, they place no lines.
    Add(domain, APolygon{{kX0 + 45, kY0 + 25}}, 0);  // the centre of block (5, 3)
    Add(domain, APolygon{{kX0 + 20, kY0 + 30}}, 0);  // the corner of (2, 3), (3, 3), (2, 4), (3, 4)
    Add(domain, APolygon{{kX0 + 12, kY0 + 15}, {kX0 + 58, kY0 + 15}}, 0);  // through the centres of row 2
    Add(domain, Rect(kX0 + 65, kY0 + 15, 20, 10), 0);
    prefs().aggInactive = mode;
    ASSERT_TRUE(Run(outline));
    AGraphicGrid* made = grid->GetGraphicGrid();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->NumColumns(), 10);
    ASSERT_EQ(made->NumRows(), 4);
    EXPECT_EQ(made->GetBlockCentre({5, 3}), ARealPoint(kX0 + 45, kY0 + 25));
    for (std::int32_t col = 1; col <= 10; ++col) {
        for (std::int32_t row = 1; row <= 4; ++row) {
            // The island crosses these blocks and holds their centres,
            // those of columns 7 and 9 on its outline; by the block outline
            // the blocks along the outline touch it.
            const bool inIsland = col >= 7 && col <= 9 && row >= 2 && row <= 3;
            const bool onOutline = col == 1 || col == 10 || row == 1 || row == 4;
            const bool inactive = inIsland || (mode == AAGGCommand::kByPolygon && onOutline);
            EXPECT_EQ(made->IsBlockActive({col, row}), inactive ? 0 : 1) << "block " << col << ", " << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, AAGGWellsAndLinesTest,
                         testing::Values(AAGGCommand::kByCentre, AAGGCommand::kByPolygon));

// By the block outline with a second, separate outline in the domain layer:
// the blocks inside the outline the grid covers stay active.
TEST_F(AAGGCommandTest, ASecondOutlineDoesNotDeactivateEveryBlock) {
    AGraphicContour* outline = Outline(95, 40, 10);
    Add(domain, Rect(kX0 + 200, kY0, 20, 20), 10);
    prefs().aggInactive = AAGGCommand::kByPolygon;
    ASSERT_TRUE(Run(outline));
    AGraphicGrid* made = grid->GetGraphicGrid();
    ASSERT_NE(made, nullptr);
    // The blocks on the rectangle's edge touch the outline.
    EXPECT_EQ(made->IsBlockActive({5, 2}), 1);
    EXPECT_EQ(made->IsBlockActive({1, 1}), 0);
    EXPECT_NEAR(made->GetActiveArea(), (95.0 - 2 * 95.0 / 9) * 20.0, 1e-9);
}

}  // namespace

// Contours drawn in an information layer of a new project: where labels
// and icons go, what a label says, what the drag outline draws, which part
// a pointer hits, the order in which a family draws, and headless snapshots
// of a small layer, plain and coloured.
#include "infolayers/AGraphicContour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/LayerKinds.h"
#include "tests/support/ScopedLayerTypes.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/AIcon.h"
#include "framework/ProgramEntry.h"
#include "framework/base/AErrorState.h"
#include "framework/base/GeneralValue.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/draw/draw.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/infolayers/ContourTestSupport.h"

using contourtest::Line;
using contourtest::Square;

namespace {

// An information layer that also notes every figure it is asked to draw.
class RecordingLayer : public AContourLayer {
public:
    using AContourLayer::AContourLayer;

    // A rectangle is kept as two opposite corners, so its second point is the position plus the
    // size. Polygons and polylines keep the points as they were passed.
    struct Figure {
        char kind;  // 'g' polygon, 'l' polyline, 'r' rectangle
        std::vector<ALocalPoint> points;
    };

    // Like the other two overrides, this one notes the figure and then hands it on, so the layer
    // still draws and the same class serves the snapshot tests.
    void DrawPolygon(const std::vector<ALocalPoint>& points) override {
        figures.push_back({'g', points});
        AContourLayer::DrawPolygon(points);
    }
    void DrawPolyline(const std::vector<ALocalPoint>& points) override {
        figures.push_back({'l', points});
        AContourLayer::DrawPolyline(points);
    }
    void DrawRect(const ALocalRect& r) override {
        figures.push_back({'r', {ALocalPoint{r.x, r.y}, ALocalPoint{r.x + r.width, r.y + r.height}}});
        // The label is read in the middle of drawing, not afterwards, because the state in force
        // at that moment is what the test of a pending error is about.
        if (labelled != nullptr) labels.push_back(labelled->GetLabelText(this));
        AContourLayer::DrawRect(r);
    }

    // Grows over successive draws, so a test clears it before the drawing it wants to examine.
    std::vector<Figure> figures;
    // The label of this contour as it stands whenever a rectangle is drawn.
    AGraphicContour* labelled = nullptr;
    // Stays empty unless a contour was set as labelled before the drawing.
    std::vector<std::string> labels;
};

// The layer type holds a pointer to this function, so its signature must match what the type
// expects. It lets the layer manager make the recording layer by type name, as it does other
// layers.
ALayer* MakeRecordingLayer(ACommandHandler* handler, ALayer* parent, const std::string& type,
                           ALayerManager* manager) {
    return new RecordingLayer(handler, parent, {}, type, manager);
}

class ContourDrawingTest : public projecttest::NewProjectTest {
protected:
    ScopedLayerTypes types;

    // The order matters: the base class provides the document, the type must be registered before
    // AddLayer can find it by name, and the family belongs to the layer made last.
    void SetUp() override {
        NewProjectTest::SetUp();
        // As the program does once the resource file is open.
        RunStartupFunctions();
        // Static because registration receives its address, which must stay good after SetUp
        // returns. It is initialised once and registered again for each test.
        static ALayerTypeInfo type =
            layerkind::WithClass(layerkind::Information(), &MakeRecordingLayer);
        type.displayName = "ContourSketch";
        RegisterLayerType("ContourSketch", &type);
        document->Rename("untitled");
        // The cast fails if the type name led to a layer of another class, and the check below
        // then ends the set-up before the null is used.
        layer = dynamic_cast<RecordingLayer*>(document->GetLayerManager()->AddLayer("Sketch", "ContourSketch", nullptr));
        ASSERT_NE(layer, nullptr);
        family = &layer->EnsureContourFamily();
    }

    // The contour gets its name before it joins the family. Vertices are in real units, and tests
    // that need pixels convert them with Pixel.
    AGraphicContour* Add(const APolygon& polygon, const std::string& name = "") {
        AGraphicContour* contour = family->NewContour(polygon);
        contour->SetName(name);
        family->AddLayerContour(layer, contour, true);
        return contour;
    }

    // A layer parameter of the value type and expression text.
    AExpression* AddParameter(const std::string& name, const std::string& units, ADataHandler* type,
                              const std::string& text) {
        // The text is set before the layer takes the expression, and the override tables are
        // synced afterwards so that they cover the new parameter. The result is looked up by name
        // in the layer, because tests use that expression as the key for the values of single
        // contours.
        auto* expression = new AExpression(layer, nullptr);
        expression->SetText(text);
        layer->AddParameter(ALayer::kLayerParameters, name, units, type, expression);
        layer->SyncOverrideTables(nullptr);
        return layer->GetParameterExpressionByName(ALayer::kLayerParameters, name);
    }
    // "Head" in metres, after the layer's own first parameter.
    AExpression* AddHead(const std::string& text) { return AddParameter("Head", "m", expr::RealHandler(), text); }

    // Expected positions go through the layer's own transform, so the tests hold at whatever scale
    // the new project opens with.
    ALocalPoint Pixel(const AGraphicContour& contour, int i) {
        ARealPoint p;
        ALocalPoint pixel;
        layer->RealToScreen(contour.GetVertex(p, i), pixel);
        return pixel;
    }

    // The reverse of Pixel. It lets a test put a vertex on a chosen pixel.
    ARealPoint Real(ALocalPoint pixel) {
        ARealPoint p;
        layer->ScreenToReal(pixel, p);
        return p;
    }

    // Measures with the font named here. The expected label rectangles are right only as long as
    // labels are drawn with the same font.
    kit::TextExtent Extent(const std::string& text) {
        kit::TextExtent extent;
        const AFont font("Contour", "NumberFont");
        layer->MeasureText(extent, text, &font);
        return extent;
    }

    // Gives 0 by 0 when there is no such icon, so tests check for a positive height before they
    // build an expected rectangle from it.
    ALocalSize IconSize(std::int32_t number) {
        const AIcon* icon = document->GetObjectIcon(number);
        std::int16_t w = 0, h = 0;
        if (icon != nullptr) icon->GetSize(w, h);
        return ALocalSize{w, h};
    }

    RecordingLayer* layer = nullptr;
    AGraphicContourFamily* family = nullptr;
};

TEST_F(ContourDrawingTest, APointsLabelHangsBelowItAndItsIconAbove) {
    AGraphicContour* point = Add(APolygon{{5, 5}}, "Well");
    family->SetContourIcon(point, 2);
    const ALocalPoint p = Pixel(*point, 0);
    const kit::TextExtent text = Extent(point->GetLabelText(layer));
    ASSERT_GT(text.h, 0);
    // The text is centred under the point with one pixel spare on each side. A text 30 wide gives
    // a box that starts at p.x - 16 and is 32 wide.
    EXPECT_EQ(point->GetLabelRect(layer),
              (ALocalRect{p.x - text.w / 2 - 1, p.y + 6, text.w + 2, text.h + 2}));
    const ALocalSize icon = IconSize(2);
    ASSERT_GT(icon.height, 0);
    // For an icon of 16 by 16 the box starts at p.x - 10 and p.y - 24 and measures 22 by 18, so it
    // ends 6 pixels above the point, as far away as the label below begins.
    EXPECT_EQ(point->GetIconRect(layer),
              (ALocalRect{p.x - (icon.width + 2) / 2 - 1, p.y - icon.height - 8, icon.width + 6, icon.height + 2}));
    // The bounds hold the square, the label and the grown icon box.
    ALocalRect bounds;
    point->GetBounds(layer, bounds);
    // The top is fixed exactly, 3 pixels above the icon box. The bottom is checked only as a lower
    // limit, one pixel past the end of the label box.
    EXPECT_EQ(bounds.y, p.y - icon.height - 8 - 3);
    EXPECT_GE(bounds.y + bounds.height, p.y + 6 + text.h + 3);
    // Without an icon to show the rectangle is empty.
    layer->SetShowContourIcons(0);
    // The contour still has icon 2; only the layer's switch has changed, and turning it off is
    // enough to empty the rectangle.
    EXPECT_EQ(point->GetIconRect(layer), (ALocalRect{0, 0, 0, 0}));
}

TEST_F(ContourDrawingTest, ALineCentresItsLabelOnTheFirstEdgeTruncatingTowardZero) {
    // With values off the label is the name alone, so the size of "River" is the size of the whole
    // label.
    layer->SetShowContourValues(0);
    const kit::TextExtent text = Extent("River");
    // Keeps the second vertex, at text.w - 7, to the right of the first one at 0.
    ASSERT_GT(text.w, 10);
    // Screen x0 + x1 - w = -7: the left edge is -7 / 2 - 1 = -4.
    const ALocalPoint a{0, 40};
    const ALocalPoint b{text.w - 7, 60};
    AGraphicContour* line = Add(APolygon{Real(a), Real(b)}, "River");
    // The vertices went from pixels to real units and back. If rounding had moved either one, the
    // exact numbers below would no longer apply.
    ASSERT_EQ(Pixel(*line, 0), a);
    ASSERT_EQ(Pixel(*line, 1), b);
    // Rounding down would give -7 / 2 = -4 and a left edge of -5, so this case tells the two
    // roundings apart. Vertically, a text 12 high gives a top of (100 - 12) / 2 - 1 = 43 and a
    // height of 14, centred on the edge's middle at 50.
    EXPECT_EQ(line->GetLabelRect(layer), (ALocalRect{-4, (100 - text.h) / 2 - 1, text.w + 2, text.h + 2}));
    // An icon moves the label below the edge's middle and itself above.
    family->SetContourIcon(line, 1);
    const ALocalSize icon = IconSize(1);
    EXPECT_EQ(line->GetLabelRect(layer).y, 50 + 3);
    // The edge's middle is at y = 50. An icon 16 high gets a box from 30 to 48, while the label
    // now starts at 53, so the two leave the middle of the edge free.
    EXPECT_EQ(line->GetIconRect(layer),
              (ALocalRect{(text.w - 7 - icon.width - 2) / 2 - 2, 50 - icon.height - 4, icon.width + 6, icon.height + 2}));
}

// The names and values fields are the layer's two label switches; shows and text are the expected
// answers of ShowsLabel and GetLabelText.
struct LabelCase {
    const char* name;
    int names;
    int values;
    const char* contourName;
    int shows;
    const char* text;
};

// Adding the parameter interface to the existing fixture lets these cases run with the same layer
// and helpers as the plain tests.
class ContourLabelTest : public ContourDrawingTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(ContourLabelTest, NamesAndValuesMakeTheLabel) {
    const LabelCase& c = GetParam();
    // The shown value is an empty text: it labels as a blank.
    AddParameter("Note", "", expr::StringHandler(), "\"\"");
    // The colouring parameter decides which value a label shows.
    layer->SetColoringParameter("Note");
    AGraphicContour* contour = Add(Square(1, 1, 2), c.contourName);
    // The switches may change after the contour was added, because the label is worked out when it
    // is asked for.
    layer->SetShowContourNames(c.names);
    layer->SetShowContourValues(c.values);
    EXPECT_EQ(contour->ShowsLabel(layer), c.shows);
    EXPECT_EQ(contour->GetLabelText(layer), c.text);
}

// With both switches on, the name comes first and the value follows on a new line. With both off,
// even a named contour has no label.
INSTANTIATE_TEST_SUITE_P(Cases, ContourLabelTest,
                         ::testing::Values(LabelCase{"NameAndEmptyValue", 1, 1, "Lake", 1, "Lake\n "},
                                           LabelCase{"EmptyValueWithoutName", 1, 1, "", 1, " "},
                                           LabelCase{"ValueOnly", 0, 1, "Lake", 1, " "},
                                           LabelCase{"NameOnly", 1, 0, "Lake", 1, "Lake"},
                                           LabelCase{"NoName", 1, 0, "", 0, ""},
                                           LabelCase{"Nothing", 0, 0, "Lake", 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContourDrawingTest, TheLabelShowsTheValueWithItsUnits) {
    AExpression* head = AddHead("2.5");
    AGraphicContour* lake = Add(Square(1, 1, 2), "Lake");
    AGraphicContour* pond = Add(Square(5, 5, 1));
    // Gives the pond a value of its own. The lake has none and falls back on the parameter's
    // expression, 2.5.
    family->SetContourValue(head, pond, GeneralValue::Real(7));
    // Without a colouring parameter the first parameter ("0") with the
    // layer's units (none here).
    layer->SetColoringParameter("");
    EXPECT_EQ(lake->GetLabelText(layer), "Lake\n0.");
    // The colouring parameter with its own units.
    layer->SetColoringParameter("Head");
    // Units follow the number in square brackets. A whole number keeps its decimal point, as the 7
    // of the pond shows.
    EXPECT_EQ(lake->GetLabelText(layer), "Lake\n2.5 [m]");
    EXPECT_EQ(pond->GetLabelText(layer), "7. [m]");
}

// A value that another layer's evaluation gave up quietly (a block formula
// dividing by zero) leaves its error pending; the labels drawn after it
// still show their own values, not the empty value.
TEST_F(ContourDrawingTest, AnErrorAnEarlierEvaluationEndedLeavesTheLabelsTheirValues) {
    AExpression* head = AddHead("2.5");
    AGraphicContour* lake = Add(Square(1, 1, 2), "Lake");
    // The contour's own 7 differs from the parameter's 2.5, so a label that missed the contour's
    // value would be noticed.
    family->SetContourValue(head, lake, GeneralValue::Real(7));
    layer->SetColoringParameter("Head");
    // Must be set before Draw, as labels are noted only while a contour is set here.
    layer->labelled = lake;
    // The frame stops the raised error from ending the test, but the error state stays set. The
    // next line makes sure of that, since the drawing has to start with the error pending.
    kit::CatchFrame([] { AErrorState::Raise(AErrorState::kCritical, 5002, 5009); });
    ASSERT_TRUE(ERR_InError());
    layer->Draw(ALocalRect{-1000, -1000, 4000, 4000});
    // The loop below would pass without checking anything if no rectangle had been drawn.
    ASSERT_FALSE(layer->labels.empty());
    for (const std::string& label : layer->labels) EXPECT_EQ(label, "Lake\n7. [m]");
}

// The expected part kinds are 2 on a vertex, 1 on an edge whose start is selected, 3 on an edge
// whose end is selected, and 0 for no hit.
struct HitCase {
    const char* name;
    int hitKind;
    double dx;  // real units from vertex 1 of the line (1, 6)-(5, 6)-(5, 10)
    double dy;
    int selected;  // the selected vertex, or -1
    int partKind;
    bool ownsIt;
};

class ContourHitTest : public ContourDrawingTest, public ::testing::WithParamInterface<HitCase> {};

// With dx = -2 the pointer is at (3, 6) on the first edge; with vertex 0 selected a drag there
// gives 1. With dy = 2 it is at (5, 8) on the second edge, whose end, vertex 2, is selected, and
// gives 3. A click on an edge gives 0 even with its start selected.
TEST_P(ContourHitTest, APointerHitsAVertexOrTheSelectedEndOfAnEdge) {
    const HitCase& c = GetParam();
    AGraphicContour* line = Add(Line({{1, 6}, {5, 6}, {5, 10}}));
    if (c.selected >= 0) line->SelectVertex(c.selected);
    ALocalPoint pointer;
    layer->RealToScreen(ARealPoint(5 + c.dx, 6 + c.dy), pointer);
    // These start out as "nothing hit", so a HitTest that leaves them alone counts as a miss. Only
    // the pointer-moved case claims the owner; clicks and drags report a part kind and leave the
    // owner null.
    XSelectionHandler* owner = nullptr;
    ASelectionPart part = 0;
    int partKind = 0;
    line->HitTest(layer, pointer, c.hitKind, owner, part, partKind);
    EXPECT_EQ(partKind, c.partKind);
    EXPECT_EQ(owner, c.ownsIt ? static_cast<XSelectionHandler*>(line) : nullptr);
}

// The pick tolerance is a few pixels: whole units off a vertex are far.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContourHitTest,
    ::testing::Values(HitCase{"ClickOnTheVertex", XSelectionHandler::kArrowClick, 0, 0, -1, 2, false},
                      HitCase{"ClickFarOff", XSelectionHandler::kArrowClick, 0, -3, -1, 0, false},
                      HitCase{"ClickOnAnEdge", XSelectionHandler::kArrowClick, -2, 0, 0, 0, false},
                      HitCase{"DragOnTheVertex", XSelectionHandler::kArrowDrag, 0, 0, -1, 2, false},
                      HitCase{"DragOnAnEdgeWithSelectedStart", XSelectionHandler::kArrowDrag, -2, 0, 0, 1, false},
                      HitCase{"DragOnAnEdgeWithSelectedEnd", XSelectionHandler::kArrowDrag, 0, 2, 2, 3, false},
                      HitCase{"DragOnAnEdgeWithoutSelection", XSelectionHandler::kArrowDrag, -2, 0, -1, 0, false},
                      HitCase{"DragFarOffWithSelection", XSelectionHandler::kArrowDrag, -2, -3, 0, 0, false},
                      HitCase{"MoveOverTheVertex", XSelectionHandler::kPointerMoved, 0, 0, -1, 2, true},
                      HitCase{"LassoOverTheVertex", XSelectionHandler::kLassoDrag, 0, 0, -1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContourDrawingTest, APointNeverGivesAVertexPart) {
    AGraphicContour* point = Add(APolygon{{3, 3}});
    // The most favourable state for a hit: the only vertex is selected and the pointer lies
    // exactly on it.
    point->SelectVertex(0);
    for (int kind : {XSelectionHandler::kArrowClick, XSelectionHandler::kArrowDrag, XSelectionHandler::kPointerMoved}) {
        // Set anew in each round, so that a result from one kind of hit cannot carry over to the
        // next.
        XSelectionHandler* owner = nullptr;
        ASelectionPart part = 0;
        int partKind = 0;
        point->HitTest(layer, Pixel(*point, 0), kind, owner, part, partKind);
        EXPECT_EQ(partKind, 0) << kind;
        EXPECT_EQ(owner, nullptr) << kind;
    }
}

TEST_F(ContourDrawingTest, TheDragOutlineDrawsOnlyThePiecesThatMove) {
    AGraphicContour* line = Add(Line({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));
    std::vector<ALocalPoint> p;
    for (int i = 0; i < 6; ++i) p.push_back(Pixel(*line, i));
    // The same shift that is passed to DrawOutline below, so moved() gives a dragged vertex its
    // expected place.
    const auto moved = [](ALocalPoint q) { return ALocalPoint{q.x + 10, q.y + 20}; };
    line->SelectVertex(1);
    line->SelectVertex(5);
    layer->figures.clear();
    line->DrawOutline(layer, ALocalPoint{10, 20}, 1);
    ASSERT_EQ(layer->figures.size(), 2u);
    // Each selected vertex is drawn with its neighbours, which stay where they are. Vertex 1
    // brings in 0 and 2; the edges 2-3 and 3-4 touch no selected vertex and are left out.
    EXPECT_EQ(layer->figures[0].points, (std::vector<ALocalPoint>{p[0], moved(p[1]), p[2]}));
    // Vertex 5 ends the open line and has one neighbour, so its piece has only two points.
    EXPECT_EQ(layer->figures[1].points, (std::vector<ALocalPoint>{p[4], moved(p[5])}));
    // The whole line when every vertex moves; an open line stays open.
    layer->figures.clear();
    line->DrawOutline(layer, ALocalPoint{10, 20}, 0);
    ASSERT_EQ(layer->figures.size(), 1u);
    EXPECT_EQ(layer->figures[0].kind, 'l');
    EXPECT_EQ(layer->figures[0].points.size(), 6u);
    // A point is its 7 by 7 square.
    AGraphicContour* point = Add(APolygon{{8, 8}});
    layer->figures.clear();
    // No vertex of the point is selected, yet it is drawn even with the last argument at 1, which
    // limits a line to its selected vertices.
    point->DrawOutline(layer, ALocalPoint{1, 2}, 1);
    const ALocalPoint q = Pixel(*point, 0);
    ASSERT_EQ(layer->figures.size(), 1u);
    // The centre moves by (1, 2) first, and the corners lie 3 pixels to either side of it.
    EXPECT_EQ(layer->figures[0].points,
              (std::vector<ALocalPoint>{{q.x + 1 - 3, q.y + 2 - 3}, {q.x + 1 + 3, q.y + 2 + 3}}));
}

TEST_F(ContourDrawingTest, ContoursThatMayCrossDrawFromTheLast) {
    // Each contour must give exactly one figure, or order() would return more than the two
    // expected starts.
    layer->SetShowContourValues(0);
    AGraphicContour* first = Add(Square(1, 1, 2));
    AGraphicContour* second = Add(Line({{6, 1}, {8, 3}}));
    // A figure's first point is vertex 0 of its contour, which is enough to tell which contour was
    // drawn.
    const auto order = [&] {
        layer->figures.clear();
        family->Draw(layer, ALocalRect{}, 1);
        std::vector<ALocalPoint> starts;
        for (const auto& figure : layer->figures) starts.push_back(figure.points.front());
        return starts;
    };
    EXPECT_EQ(order(), (std::vector<ALocalPoint>{Pixel(*first, 0), Pixel(*second, 0)}));
    family->SetAllowIntersection(1);
    // What is drawn later covers what came before, so the contour added first now ends up on top.
    EXPECT_EQ(order(), (std::vector<ALocalPoint>{Pixel(*second, 0), Pixel(*first, 0)}));
}

TEST_F(ContourDrawingTest, TheShapeOfAContourWithoutVerticesIsOnePixel) {
    AGraphicContour empty;
    EXPECT_EQ(empty.GetShapeBounds(layer), (ALocalRect{0, 0, 1, 1}));
    // Both vertices have y = 2, so the extent is 0 in height, and it is still reported as 1.
    AGraphicContour* flat = Add(Line({{1, 2}, {5, 2}}));
    EXPECT_EQ(flat->GetShapeBounds(layer).height, 1);
}

// A point, an open line, a filled lake with a name, an island that is
// selected with one selected vertex, and a well with an icon.
class ContourSnapshotTest : public ContourDrawingTest {
protected:
    // The parameter's 2 applies to the island alone; the well, the river and the lake get 9, 4 and
    // 6, so the four contours differ in value. Both stored images depend on this scene, so a
    // change here changes what they are compared with.
    void Build() {
        head = AddHead("2");
        layer->SetColoringParameter("Head");
        layer->SetFillClosedContours(1);
        AGraphicContour* well = Add(APolygon{{2, 9}}, "Well");
        family->SetContourIcon(well, 1);
        family->SetContourValue(head, well, GeneralValue::Real(9));
        AGraphicContour* river = Add(Line({{1, 2}, {4, 4}, {6, 3}, {9, 5}}), "River");
        family->SetContourValue(head, river, GeneralValue::Real(4));
        AGraphicContour* lake = Add(Square(8, 7, 4), "Lake");
        family->SetContourValue(head, lake, GeneralValue::Real(6));
        // The first vertex is repeated at the end, which closes the triangle.
        AGraphicContour* island = Add(APolygon{{10, 1}, {13, 1}, {12, 4}, {10, 1}});
        // The contour is selected as a whole and then one of its vertices as well, so the image
        // shows both kinds of selection at once.
        island->Select(nullptr);
        island->SelectVertex(1);
    }
    AExpression* head = nullptr;
};

TEST_F(ContourSnapshotTest, ASmallLayerDrawsAsStored) {
    Build();
    document->SetColorPanelOpen(0);
    // Build has set a colouring parameter, but with the colour panel closed it does not colour the
    // layer. The check stops the test before it compares the wrong kind of image.
    ASSERT_EQ(layer->IsColoredByParameter(), 0);
    projecttest::ExpectWindowLikeStored(*document, layer, "infolayers/snapshots/ContourObjects.png");
}

TEST_F(ContourSnapshotTest, AColouredLayerDrawsAsStored) {
    Build();
    document->SetColorPanelOpen(1);
    layer->SetColoringParameter("Head");
    // The range 0 to 10 takes in all four values of the scene: 2, 4, 6 and 9.
    layer->SetColorRange(0.0, 10.0);
    ASSERT_EQ(layer->IsColoredByParameter(), 1);
    projecttest::ExpectWindowLikeStored(*document, layer, "infolayers/snapshots/ContourObjectsColoured.png");
}

}  // namespace

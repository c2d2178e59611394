// The drawing tools of "Maps" layers and their create commands: what a
// drag makes, drags too small to make anything, the dialogs, undo and redo.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/layers/AScaleManager.h"
#include "framework/AToolButton.h"
#include "framework/AToolManager.h"
#include "kit/testing/testing.h"
#include "kit/widgets/ted.h"
#include "picture/ACreatePictLineCommand.h"
#include "picture/ACreatePictObjectCommand.h"
#include "picture/ACreatePictPolyCommand.h"
#include "picture/ACreatePictTool.h"
#include "picture/APictArc.h"
#include "picture/APictCircle.h"
#include "picture/APictOverlayServices.h"
#include "picture/APictPostProc.h"
#include "picture/APictText.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/picture/DialogSteps.h"
#include "tests/picture/PictDescriptionSupport.h"
#include "tests/picture/PictLayerSupport.h"

namespace {

using editortest::Steps;
using picturetest::ClickInDialog;
using picturetest::DialogChild;
using picturetest::NewPolygon;

// Puts one selected polygon, earlier, on the otherwise empty "Maps" layer. Through it the tests
// see whether a command takes over the selection, leaves it alone when it creates nothing, and
// gives it back on undo. Most tests call CreateBetween or CreateFrom directly, without tracking a
// mouse.
class PictToolsTest : public picturetest::MapsProjectTest {
protected:
    void SetUp() override {
        MapsProjectTest::SetUp();
        earlier = NewPolygon({{1, 1}, {2, 2}});
        layer->AddToContainer(earlier);
        earlier->Select(layer);
    }
    void TearDown() override {
        // The input supplier and the overlay services outlast a single test. The supplier points
        // to a Steps object local to the test body, so it must be cleared here, or a later dialog
        // would call through a dangling pointer.
        kit::SetInputSupplier(nullptr);
        SetPictOverlayServices({});
        MapsProjectTest::TearDown();
    }
    // Goes through the layer's present scale, so a point has to be converted after any change of
    // the drawing area, not before. The result is in whole pixels; converting it back need not
    // give exactly x and y.
    ALocalPoint Pixel(double x, double y) {
        ALocalPoint p;
        layer->RealToScreen(ARealPoint(x, y), p);
        return p;
    }

    APictPolygon* earlier = nullptr;
};

// Services whose only overlay kind is "3D Mesh" (the first icon of the
// palette's button), framed by the tests' chart.
APictObject* NewTestFrame(APictLayer& layer, const std::string& kind, const ARealRect& rect) {
    return picturetest::TestChart::NewFrame(&layer, kind, rect);
}
// Ignores the layer and accepts a single kind, which lets a test tell an available kind from a
// refused one such as "Contours Map".
bool OnlyTheFirstKind(const std::string& kind, APictLayer*) { return kind == "3D Mesh"; }

TEST_F(PictToolsTest, DragsLessThanFivePixelsHighCreateNothingAndLeaveNoUndo) {
    // With "3D Mesh" available, the frame command below can fail on the size of the drag alone,
    // not on a missing overlay kind.
    SetPictOverlayServices({&OnlyTheFirstKind, &NewTestFrame});
    const std::int32_t count = layer->GetContainer().Count();
    // The drag is 100 pixels wide but 2 high, so its width cannot make up for the missing height.
    const ALocalPoint press{200, 200}, release{300, 202};
    std::vector<std::unique_ptr<ACreatePictObjectCommand>> commands;
    commands.emplace_back(new ACreatePictRectCommand(layer, press));
    commands.emplace_back(new ACreatePictArcCommand(layer, press));
    commands.emplace_back(new ACreatePictCircleCommand(layer, press));
    commands.emplace_back(new ACreatePictTextCommand(layer, press));
    commands.emplace_back(new ACreateVectorPictTextCommand(layer, press));
    commands.emplace_back(new ACreatePictPPCommand(layer, press, "3D Mesh"));
    for (auto& command : commands) {
        std::string name;
        command->GetName(name, true);
        command->CreateBetween(press, release);
        // A refused drag must leave no trace: nothing to undo, no object, the same count, and the
        // earlier selection still in place.
        EXPECT_FALSE(command->CanUndo()) << name;
        EXPECT_EQ(command->GetObject(), nullptr) << name;
        EXPECT_EQ(layer->GetContainer().Count(), count) << name;
        EXPECT_EQ(earlier->IsSelected(), 1) << name;
    }
    // A line needs 5 pixels one way or the other.
    const struct {
        ALocalPoint release;
        bool made;
    } lines[] = {{{203, 204}, false}, {{203, 205}, true}, {{195, 200}, true}, {{196, 196}, false}};
    // The limit applies to each axis by itself, in either direction. From (200, 200), the point
    // (203, 204) is exactly 5 pixels away in a straight line but only 3 and 4 along the axes, so
    // nothing is made; (195, 200) passes with 5 to the left; (196, 196) fails with 4 and 4, though
    // it is over 5.6 away.
    for (const auto& c : lines) {
        ACreatePictLineCommand line(layer, press);
        line.CreateBetween(press, c.release);
        EXPECT_EQ(line.CanUndo(), c.made) << c.release.x << "," << c.release.y;
        EXPECT_EQ(line.GetObject() != nullptr, c.made);
        if (c.made) {
            auto* polygon = dynamic_cast<APictPolygon*>(line.GetObject());
            ASSERT_NE(polygon, nullptr);
            EXPECT_EQ(polygon->VertexCount(), 2);
            // Takes the line out again, so that the next case starts from the same container and
            // selection.
            line.UndoIt();
        }
    }
}

TEST_F(PictToolsTest, CirclesAndArcsFollowTheDrag) {
    ARealPoint centre;
    double radius = 0.0;
    // The shorter side of the drag is the diameter, and the centre lies half of it from the press
    // towards the release on both axes. Here the sides are 4 and 10, so the radius is 2 and the
    // centre (2, -2); in the next call they are 6 and 3, giving 1.5 and (-1.5, 1.5).
    ACreatePictCircleCommand::CircleBetween({0, 0}, {4, -10}, centre, radius);
    EXPECT_EQ(radius, 2.0);
    EXPECT_EQ(centre, ARealPoint(2.0, -2.0));
    ACreatePictCircleCommand::CircleBetween({0, 0}, {-6, 3}, centre, radius);
    EXPECT_EQ(radius, 1.5);
    EXPECT_EQ(centre, ARealPoint(-1.5, 1.5));

    const struct {
        ARealPoint release;
        ARealPoint centre;
        double radius, start, end;
    } arcs[] = {
        {{3, 5}, {3, 0}, 3, 90, 180},
        {{-3, 5}, {0, 3}, 3, 180, 270},
        {{-3, -5}, {-3, 0}, 3, 270, 360},
        {{4, -2}, {0, -2}, 2, 0, 90},
    };
    // Each quadrant of the drag gives its own quarter circle, with the shorter side as radius and
    // one end at the press point. For the release (3, 5) the centre is (3, 0) and the radius 3: at
    // 180 degrees the arc is at (0, 0), the press, and at 90 degrees at (3, 3). For (4, -2) the
    // centre is (0, -2), and the press lies at the 90 degree end.
    for (const auto& c : arcs) {
        double start = 0.0, end = 0.0;
        ACreatePictArcCommand::ArcBetween({0, 0}, c.release, centre, radius, start, end);
        EXPECT_EQ(centre, c.centre) << c.release.x << "," << c.release.y;
        EXPECT_EQ(radius, c.radius);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

TEST_F(PictToolsTest, ACreatedObjectIsTheSelectionUndoReselectsRedoSelectsItAlone) {
    // Taken before the command runs, this is also the index at which the new object must appear,
    // as it is added at the end.
    const std::int32_t count = layer->GetContainer().Count();
    auto command = std::make_unique<ACreatePictRectCommand>(layer, Pixel(2, 2));
    command->CreateBetween(Pixel(2, 2), Pixel(6, 5));
    ASSERT_TRUE(command->CanUndo());
    auto* rect = dynamic_cast<APictPolygon*>(command->GetObject());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->VertexCount(), 5);
    // A rectangle is a closed polygon: four corners and the first one repeated, hence five
    // vertices.
    EXPECT_EQ(rect->VertexAt(0), rect->VertexAt(4));
    EXPECT_EQ(layer->GetContainer().GetObject(count), rect);
    EXPECT_EQ(rect->IsSelected(), 1);
    EXPECT_EQ(earlier->IsSelected(), 0);
    std::string name;
    command->GetName(name, true);
    EXPECT_EQ(name, "Create Rectangle");

    command->UndoIt();
    EXPECT_EQ(layer->GetContainer().Count(), count);
    EXPECT_EQ(earlier->IsSelected(), 1);
    // Undo takes the object out of the container without destroying it. The command owns it from
    // then on, which is why rect is still valid after RedoIt and must be the very same object.
    EXPECT_TRUE(command->OwnsObject());
    command->RedoIt();
    EXPECT_EQ(layer->GetContainer().GetObject(count), rect);
    EXPECT_EQ(rect->IsSelected(), 1);
    EXPECT_EQ(earlier->IsSelected(), 0);
    EXPECT_EQ(layer->GetContainer().CountSelected(), 1);
    // Undone again, the command frees the object with itself.
    command->UndoIt();
}

TEST_F(PictToolsTest, TheVectorTextToolAsksWithAngleZeroAndSizeTwelve) {
    std::string shownAngle, shownSize;
    Steps steps;
    // The step runs while the dialog is open inside CreateBetween, so it has to be in place before
    // that call. It reads the angle and size before typing anything, to catch the values the
    // dialog opened with.
    steps.steps = {[&] {
        shownAngle = TED_GetStr(DialogChild("dTextInfoDBox", "Angle*TField"));
        shownSize = TED_GetStr(DialogChild("dTextInfoDBox", "Size*TField"));
        TED_SetStr(DialogChild("dTextInfoDBox", "Text*TField"), "Lake");
        TED_SetStr(DialogChild("dTextInfoDBox", "Angle*TField"), "30");
        ClickInDialog("dTextInfoDBox", "Ok*TButton");
    }};
    kit::SetInputSupplier(&steps);
    ACreateVectorPictTextCommand command(layer, Pixel(2, 2));
    command.CreateBetween(Pixel(2, 2), Pixel(6, 5));
    EXPECT_EQ(shownAngle, "0");
    // Compared as a number, so that the way the field formats the size does not matter.
    EXPECT_EQ(std::stod(shownSize), 12.0);
    auto* text = dynamic_cast<APictText*>(command.GetObject());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->IsFontText(), 0);
    EXPECT_EQ(text->GetText(), "Lake");
    EXPECT_EQ(text->GetAngle(), 30.0);
    // The dialog takes the size in points while the text stores its height in the layer's real
    // units, so 12 is divided by the points per unit. At 24 points per unit, for example, the
    // height would be 0.5.
    const double perUnit = static_cast<AScaleManager*>(layer->GetScaleManager())->PointsPerRealUnit(1);
    EXPECT_NEAR(text->GetHeight(), 12.0 / perUnit, 1e-9);
    // The start point is the rectangle's lower left corner.
    ARealPoint a, b;
    // The expected corner is computed back from the same pixels instead of being written as (2,
    // 2), because the conversion to pixels rounds. Taking the smaller x and y gives the lower left
    // corner whichever way the drag or the axes run.
    layer->ScreenToReal(Pixel(2, 2), a);
    layer->ScreenToReal(Pixel(6, 5), b);
    EXPECT_EQ(text->GetStartPoint(), ARealPoint(std::min(a.x, b.x), std::min(a.y, b.y)));
    std::string name;
    command.GetName(name, true);
    EXPECT_EQ(name, "Create Vector Text");
    // Undone so that the cancelled case below starts with earlier selected again, which its last
    // expectation relies on.
    command.UndoIt();

    Steps cancel;
    cancel.steps = {[&] { ClickInDialog("dTextInfoDBox", "Cancel*TButton"); }};
    kit::SetInputSupplier(&cancel);
    const std::int32_t count = layer->GetContainer().Count();
    ACreateVectorPictTextCommand cancelled(layer, Pixel(2, 2));
    cancelled.CreateBetween(Pixel(2, 2), Pixel(6, 5));
    EXPECT_FALSE(cancelled.CanUndo());
    EXPECT_EQ(layer->GetContainer().Count(), count);
    EXPECT_EQ(earlier->IsSelected(), 1);
}

TEST_F(PictToolsTest, ACancelledPolygonCreatesNothingAClosedOneEndsAtItsStart) {
    ACreatePictPolyCommand cancelled(layer, Pixel(1, 1), true);
    // The second argument marks the polygon as cancelled; the two points already set are then
    // dropped.
    cancelled.CreateFrom(APolygon({{1, 1}, {3, 1}}), true);
    EXPECT_FALSE(cancelled.CanUndo());
    EXPECT_EQ(cancelled.GetObject(), nullptr);

    ACreatePictPolyCommand closed(layer, Pixel(1, 1), true);
    // The command was built with true for a closed polygon, so the start is appended to the three
    // given points and becomes vertex 3. Built with false, as below, it keeps just the three.
    closed.CreateFrom(APolygon({{1, 1}, {3, 1}, {3, 3}}), false);
    auto* polygon = dynamic_cast<APictPolygon*>(closed.GetObject());
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->VertexCount(), 4);
    EXPECT_EQ(polygon->VertexAt(3), ARealPoint(1, 1));

    ACreatePictPolyCommand open(layer, Pixel(1, 1), false);
    open.CreateFrom(APolygon({{1, 1}, {3, 1}, {3, 3}}), false);
    ASSERT_NE(open.GetObject(), nullptr);
    EXPECT_EQ(dynamic_cast<APictPolygon*>(open.GetObject())->VertexCount(), 3);
}

TEST_F(PictToolsTest, TheToolsAreOfferedOnMapsLayersOnly) {
    const char* const names[] = {"CreatePPPTool", "CreatePTextTool", "CreatePPolyTool",
                                 "CreatePCircleTool", "CreatePRectTool", "CreatePLineTool"};
    for (const char* name : names) {
        // The tools are looked up by name in the registered records, so no tool object or palette
        // is needed here.
        const ACursorToolRecord* record = FindCursorToolRecord(name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_TRUE(CursorToolApplies(record->layerTypes, "Maps")) << name;
        for (const char* other : {"Mesh", "Contour", "Grid", "Data", "Domain"}) {
            EXPECT_FALSE(CursorToolApplies(record->layerTypes, other)) << name << " " << other;
        }
        // The overlay tool is the one among the six with sticky set; the others must have 0.
        EXPECT_EQ(record->sticky, std::string(name) == "CreatePPPTool" ? 1 : 0) << name;
        EXPECT_EQ(record->isDefault, 0);
        // The record refers to its button by id, and a record for that button must be registered
        // as well.
        EXPECT_NE(FindToolButtonRecord(record->button.id), nullptr) << record->button.id;
    }
}

TEST_F(PictToolsTest, AnOverlayKindThatIsNotAvailableIsRefused) {
    AToolManager* tools = document->GetToolManager();
    tools->SetEnabledTools("Maps", layer);
    auto* tool = dynamic_cast<ACreatePPPTool*>(tools->FindTool("CreatePPPTool"));
    ASSERT_NE(tool, nullptr);
    // Without overlays nothing is available.
    EXPECT_EQ(tool->IsVariantEnabled(0, "p3D Mesh"), 0);
    // An unavailable kind gives no command at all, so callers of MakeCommand must be ready for
    // null.
    EXPECT_EQ(tool->MakeCommand(layer, Pixel(2, 2)), nullptr);

    SetPictOverlayServices({&OnlyTheFirstKind, &NewTestFrame});
    // Variant names carry a leading "p" that the services do not see: OnlyTheFirstKind compares
    // with plain "3D Mesh", yet "p3D Mesh" is enabled. An empty name is refused.
    EXPECT_EQ(tool->IsVariantEnabled(0, "p3D Mesh"), 1);
    EXPECT_EQ(tool->IsVariantEnabled(3, "pArrows Diagram"), 0);
    EXPECT_EQ(tool->IsVariantEnabled(0, ""), 0);
    EXPECT_EQ(tool->ChosenKind(), "3D Mesh");
    // The caller owns the command that MakeCommand returns.
    std::unique_ptr<ACommand> command(tool->MakeCommand(layer, Pixel(2, 2)));
    auto* create = dynamic_cast<ACreatePictPPCommand*>(command.get());
    ASSERT_NE(create, nullptr);
    create->CreateBetween(Pixel(2, 2), Pixel(8, 6));
    auto* frame = dynamic_cast<APictPostProc*>(create->GetObject());
    ASSERT_NE(frame, nullptr);
    // Shows that the chosen kind travels from the tool through the command to the services'
    // NewTestFrame.
    EXPECT_EQ(picturetest::TestChart::Of(*frame).source, "3D Mesh");
    std::string name;
    create->GetName(name, true);
    EXPECT_EQ(name, "Create Post Proc. Object");
    create->UndoIt();

    // The kind is the one of the pair the button shows, blanks and all.
    AToolButton* button = tools->FindToolButton("CreatePPPButton");
    ASSERT_NE(button, nullptr);
    // Value 6 picks "Contours Map", which OnlyTheFirstKind refuses, so the tool reports the kind
    // but makes no command.
    button->SetValue(6);
    EXPECT_EQ(tool->ChosenKind(), "Contours Map");
    EXPECT_EQ(tool->MakeCommand(layer, Pixel(2, 2)), nullptr);
}

// What the tools drew, as the layer shows it.
TEST_F(PictToolsTest, ShapesOfTheToolsAreDrawnAsStored) {
    // Has to come before the drags, since Pixel depends on the scale this sets up for the layer.
    projecttest::ShowLayerOnDrawing(*document, *layer);
    std::vector<std::unique_ptr<ACommand>> made;
    // Takes ownership of the command and keeps it in made until the test ends. None is undone, so
    // the shapes are still in the layer when the picture is compared, along with the fixture's
    // earlier polygon.
    auto drag = [&](ACreatePictObjectCommand* command, ARealPoint from, ARealPoint to) {
        command->CreateBetween(Pixel(from.x, from.y), Pixel(to.x, to.y));
        made.emplace_back(command);
    };
    // The empty point given to the constructor does not matter here; the shape comes from the two
    // points passed to CreateBetween.
    drag(new ACreatePictRectCommand(layer, {}), {1, 7}, {4, 10});
    drag(new ACreatePictCircleCommand(layer, {}), {8, 2}, {12, 6});
    drag(new ACreatePictArcCommand(layer, {}), {8, 8}, {11, 11});
    auto* line = new ACreatePictLineCommand(layer, {});
    line->CreateBetween(Pixel(5, 7), Pixel(7, 10));
    made.emplace_back(line);
    auto* polygon = new ACreatePictPolyCommand(layer, {}, true);
    // Unlike the drags, the polygon is given in real units, so its points do not go through Pixel.
    polygon->CreateFrom(APolygon({{2, 2}, {6, 2}, {4, 5}}), false);
    made.emplace_back(polygon);
    projecttest::ExpectWindowLikeStored(*document, layer, "picture/snapshots/DrawnWithTools.png");
}

}  // namespace

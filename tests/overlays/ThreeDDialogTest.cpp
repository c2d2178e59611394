// The 3D chart's dialog, driven headless: the turning buttons, the preset
// views, copying and pasting the view, the vertical scale, what OK applies
// and the preview; and the rotation drag's record.
#include "overlays/A3DOverlay.h"
#include "overlays/A3DOverlayDialog.h"
#include "overlays/APictContainerSelectionInformationForPeculiar3DDrag.h"

#include "document/layers/AScaleManager.h"
#include "kit/dialogs/answers.h"
#include "framework/SystemServices.h"
#include "kit/testing/testing.h"
#include "kit/widgets/tbut.h"
#include "kit/widgets/ted.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/overlays/ColorMapFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

using editortest::Steps;

// Compares element by element. A failure prints row and column side by side, so "12" means row 1,
// column 2.
void ExpectNearMatrix(const AXformMatrix& a, const AXformMatrix& b, double tolerance = 1e-12) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.At(r, c), b.At(r, c), tolerance) << r << c;
    }
}

AXformMatrix Identity() {
    AXformMatrix m;
    m.SetIdentity();
    return m;
}

// Holds one chart and at most one open dialog on it. The chart is owned here; the dialog is a
// plain pointer that TearDown closes if it is still set, so a test that closes the dialog itself
// must also set the pointer to null.
class ThreeDDialogTest : public colormaptest::ColorMapTest {
protected:
    void SetUp() override {
        ColorMapTest::SetUp();
        scale = static_cast<AScaleManager*>(document->GetScaleManager());
    }
    void TearDown() override {
        // Some tests leave their supplier set, and it points to a Steps object of the test body
        // that is gone by now. It has to be dropped before the closing dialog or the base class
        // can ask for input.
        kit::SetInputSupplier(nullptr);
        if (dialog != nullptr) dialog->Close(0);
        ColorMapTest::TearDown();
    }
    A3DOverlay* New3D() {
        // Replaces and deletes an earlier chart, so no dialog may still be open on it. Call Mesh
        // first: a fresh chart picks up its parameter from the mesh, as the colour test sees when
        // it finds "Head" without having set it.
        three.reset(dynamic_cast<A3DOverlay*>(NewOverlayOfKind(A3DOverlay::kKindName, host)));
        return three.get();
    }
    // The chart's dialog, open and set up (not run).
    A3DOverlayDialog& Open() {
        // Overwrites the pointer without closing an earlier dialog, so close that one before
        // opening again.
        dialog = new A3DOverlayDialog(host, three.get());
        dialog->OpenWindow();
        three->ChartDialogSetUp(*dialog);
        // Shown, as during its run, so that clicks reach it.
        dialog->Show();
        kit::testing::Drain();
        return *dialog;
    }
    void Click(const char* name) {
        kit::Widget* widget = kit::testing::FindChild(dialog->GetKitWindow(), name);
        // Leaves only this helper on failure; the test continues, and the name in the message
        // tells which button was not found.
        ASSERT_NE(widget, nullptr) << name;
        kit::testing::Click(widget);
        kit::testing::Drain();
    }

    AScaleManager* scale = nullptr;
    std::unique_ptr<A3DOverlay> three;
    A3DOverlayDialog* dialog = nullptr;
};

TEST_F(ThreeDDialogTest, OnePressOfATurningButtonTurnsTheViewOneStep) {
    ASSERT_NE(Mesh(1, 1, {{"Head", "X()"}}), nullptr);
    New3D();
    const struct {
        const char* button;
        double ax, ay, az;
    } cases[] = {
        {"RollRight*3DTButton", 0, 0, 5},  {"RollLeft*3DTButton", 0, 0, -5},  {"YawUp*3DTButton", 5, 0, 0},
        {"YawDown*3DTButton", -5, 0, 0},   {"PitchRight*3DTButton", 0, -5, 0}, {"PitchLeft*3DTButton", 0, 5, 0},
    };
    A3DOverlayDialog& d = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Read anew for each case, because the turns add up: every press starts from the view the
        // previous one left.
        const AXformMatrix before = d.GetWorkingMatrix();
        Click(c.button);
        // The angles enter negated and the turn is multiplied on the right. For RollRight, with 5
        // about z in the table, the factor is RotationXYZ(0, 0, -5).
        ExpectNearMatrix(d.GetWorkingMatrix(), before.Multiply(A3DOverlay::RotationXYZ(-c.ax, -c.ay, -c.az)));
    }
    // The buttons leave the chart's own view alone.
    EXPECT_EQ(three->GetViewMatrix(), A3DOverlay::DefaultViewMatrix());
}

TEST_F(ThreeDDialogTest, TheViewIsCopiedAsTextAndOnlyARotationIsPasted) {
    ASSERT_NE(Mesh(1, 1, {{"Head", "X()"}}), nullptr);
    New3D();
    A3DOverlayDialog& d = Open();
    Click("FromTop*TButton");
    ExpectNearMatrix(d.GetWorkingMatrix(), Identity());
    Click("CopyView*TButton");
    // Every number is followed by a tab, the last of a row too, and every row by a newline. The
    // scaled matrix further down is written in the same layout, so it is refused for its numbers
    // and not for its form.
    EXPECT_EQ(GetClipboardText(), "1\t0\t0\t0\t\n0\t1\t0\t0\t\n0\t0\t1\t0\t\n0\t0\t0\t1\t\n");

    // A turned view copied and pasted back comes back to 15 digits.
    const AXformMatrix turned = A3DOverlay::RotationXYZ(-31.0, 12.0, 77.0);
    d.SetWorkingMatrix(turned);
    Click("CopyView*TButton");
    // The view is moved away between copy and paste; otherwise a paste that did nothing would
    // pass.
    Click("ResetView*TButton");
    ExpectNearMatrix(d.GetWorkingMatrix(), A3DOverlay::DefaultViewMatrix());
    Click("PasteView*TButton");
    ExpectNearMatrix(d.GetWorkingMatrix(), turned, 1e-13);

    // Scaled by 2: refused with the alert, the view stays.
    std::ostringstream scaled;
    for (int r = 0; r < 4; ++r) {
        // Only the first three rows are doubled, giving the diagonal 2, 2, 2, 1. The last row
        // stays that of a proper view, so the scaling alone is the reason for the refusal.
        for (int c = 0; c < 4; ++c) scaled << (r < 3 ? 2.0 : 1.0) * Identity().At(r, c) << '\t';
        scaled << '\n';
    }
    ASSERT_TRUE(PutClipboardText(scaled.str()));
    // The list of alerts keeps growing during a test, so the checks count from here: one more
    // after the scaled matrix, two after the short text, still two after the empty clipboard.
    const std::size_t alerts = kit::testing::Alerts().size();
    // The alert appears inside the click, so its answer must be ready before it.
    kit::testing::AnswerAlert(1);
    Click("PasteView*TButton");
    ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
    EXPECT_EQ(kit::testing::Alerts().back().text,
              "The pasted view is not a Loomwright valid view. Please check that the numbers are correct.");
    ExpectNearMatrix(d.GetWorkingMatrix(), turned, 1e-13);
    // Too few numbers are refused too; an empty clipboard does nothing.
    ASSERT_TRUE(PutClipboardText("1 0 0"));
    kit::testing::AnswerAlert(1);
    Click("PasteView*TButton");
    EXPECT_EQ(kit::testing::Alerts().size(), alerts + 2);
    ASSERT_TRUE(PutClipboardText(""));
    Click("PasteView*TButton");
    EXPECT_EQ(kit::testing::Alerts().size(), alerts + 2);
    ExpectNearMatrix(d.GetWorkingMatrix(), turned, 1e-13);
}

TEST_F(ThreeDDialogTest, PresetViews) {
    ASSERT_NE(Mesh(1, 1, {{"Head", "X()"}}), nullptr);
    New3D();
    A3DOverlayDialog& d = Open();
    AXformMatrix z;
    // SetRotationZ takes radians while RotationXYZ takes degrees; this is a quarter turn of -90
    // degrees.
    z.SetRotationZ(-M_PI / 2.0);
    const struct {
        const char* button;
        AXformMatrix expected;
    } cases[] = {
        {"FromFront*TButton", A3DOverlay::RotationXYZ(-90, 0, 0)},
        {"FromRight*TButton", z.Multiply(A3DOverlay::RotationXYZ(-90, 0, 0))},
        {"FromLeft*TButton", A3DOverlay::RotationXYZ(0, 0, 90).Multiply(A3DOverlay::RotationXYZ(-90, 0, 0))},
        {"ResetView*TButton", A3DOverlay::RotationXYZ(-60, -20, -10)},
    };
    // Unlike the turning buttons, a preset replaces the view. The expected matrices therefore do
    // not depend on the case before, and no reset is needed between them. FromRight and FromLeft
    // are a quarter turn about z followed by the -90 about x that FromFront uses alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Click(c.button);
        ExpectNearMatrix(d.GetWorkingMatrix(), c.expected);
    }
}

TEST_F(ThreeDDialogTest, TurningAutoScaleOffShowsTheScaleOfTheValues) {
    // Values 0 to 8 along x.
    ASSERT_NE(Mesh(2, 1, {{"Head", "X() * 4"}}), nullptr);
    New3D()->AddValueParameter("Head");
    A3DOverlayDialog& d = Open();
    std::string text;
    d.GetFieldText("Scale", text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(d.IsButtonSelected("AutoCalc"));
    // Turning the button off fills the field with the computed scale: 0.5 lifts the range of 8 to
    // a height of 4. Turning it on again empties the field.
    Click("AutoCalc*TButton");
    d.GetFieldText("Scale", text);
    EXPECT_EQ(text, "0.5");
    Click("AutoCalc*TButton");
    d.GetFieldText("Scale", text);
    EXPECT_EQ(text, "");
}

// A typed vertical scale must be a finite number that lifts the values to
// heights the drawing can hold: OK refuses the others with their word, and
// the chart keeps its scale.
TEST_F(ThreeDDialogTest, TheScaleFieldRefusesWhatTheDrawingCannotHold) {
    // Values 0 to 8e3 along x.
    ASSERT_NE(Mesh(2, 1, {{"Head", "X() * 4000"}}), nullptr);
    A3DOverlay* o = New3D();
    o->StoreBoundRect(ARealRect(0.0, 0.0, 10.0, 10.0));
    o->AddValueParameter("Head");
    // Gives the chart a computed scale first, so there is a value that the refused entries must
    // leave untouched.
    o->Compute(host, 0, nullptr);
    const double before = o->GetVerticalScale();
    // 1e999 is beyond a double and fails as a number. 1e305 is a valid double, but times the
    // largest value, 8e3, it makes 8e308, above the limit of about 1.8e308. The accepted 0.25
    // comes last, because it changes the scale that the other cases compare with.
    const struct {
        const char* typed;
        const char* alert;  // null: taken
    } cases[] = {
        {"1e999", "Please type a valid number"},
        {"nan", "Please type a valid number"},
        {"-inf", "Please type a valid number"},
        {"1e305", "Please type a smaller scale: with this one the heights of the values are too large for the drawing."},
        {"0.25", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Empties the list of alerts, so that each case can expect exactly one and read it at
        // index 0.
        kit::dialogs::ClearRecords();
        Steps steps;
        steps.steps = {[&] {
            ADialogBox* open = editortest::OpenDialog("d3DInfoDBox");
            ASSERT_NE(open, nullptr);
            open->SetButtonSelected("AutoCalc", 0);
            // The button state is set directly and not by a click, so the field is enabled in a
            // step of its own.
            open->EnableChild("Scale*TField");
            open->SetFieldText("Scale", c.typed);
            if (c.alert != nullptr) kit::testing::AnswerAlert(1);
            kit::testing::Click(kit::testing::FindChild(open->GetKitWindow(), "Ok*TButton"));
            // A refused OK leaves the dialog open. Without the Cancel InfoDialog would not return;
            // with it the call gives false, as expected below.
            if (c.alert != nullptr) {
                kit::testing::Click(kit::testing::FindChild(open->GetKitWindow(), "Cancel*TButton"));
            }
        }};
        kit::SetInputSupplier(&steps);
        EXPECT_EQ(o->InfoDialog(host), c.alert == nullptr);
        kit::SetInputSupplier(nullptr);
        EXPECT_TRUE(steps.AllTaken());
        if (c.alert != nullptr) {
            ASSERT_EQ(kit::testing::Alerts().size(), 1u);
            EXPECT_EQ(kit::testing::Alerts()[0].text, c.alert);
            // Exact equality is meant: a refused entry must not lead to a new computation with a
            // slightly different result.
            EXPECT_EQ(o->GetVerticalScale(), before);
        } else {
            EXPECT_TRUE(kit::testing::Alerts().empty());
            EXPECT_EQ(o->GetVerticalScale(), 0.25);
        }
        EXPECT_TRUE(std::isfinite(o->GetExtent().height));
    }
}

TEST_F(ThreeDDialogTest, ConfirmingWithoutColourEmptiesTheColourValueAndHidesTheLegend) {
    ASSERT_NE(Mesh(2, 1, {{"Head", "X()"}, {"Conc", "Y()"}}), nullptr);
    A3DOverlay* o = New3D();
    o->StoreBoundRect(ARealRect(0.0, 0.0, 10.0, 10.0));
    EXPECT_EQ(o->GetColorParameter(), "Head");
    Steps steps;
    steps.steps = {[&] {
        ADialogBox* open = editortest::OpenDialog("d3DInfoDBox");
        ASSERT_NE(open, nullptr);
        auto* own = dynamic_cast<A3DOverlayDialog*>(open);
        ASSERT_NE(own, nullptr);
        own->SetButtonSelected("Color", 0);
        // Calls the button's handler directly; the chart's view is expected to be the identity
        // after OK.
        own->FromTop(nullptr, 0);
        open->SelectComboLabel("Value", "Conc");
        kit::testing::Click(kit::testing::FindChild(open->GetKitWindow(), "Ok*TButton"));
    }};
    kit::SetInputSupplier(&steps);
    EXPECT_TRUE(o->InfoDialog(host));
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(o->GetShowColor(), 0);
    EXPECT_EQ(o->GetColorParameter(), "");
    EXPECT_EQ(o->GetShowLegend(), 0);
    EXPECT_EQ(o->GetValueParameters(), std::vector<std::string>{"Conc"});
    ExpectNearMatrix(o->GetViewMatrix(), Identity());
    // Computed with the new settings.
    EXPECT_EQ(o->CountTriangles(), 4);
    // "Conc" is Y() and reaches 1 on this mesh of 2 by 1, while "Head" would reach 2. The 1 shows
    // that the chart was computed again with the value chosen in the dialog.
    EXPECT_EQ(o->GetMaximumValue(), 1.0);
}

// The overlap warning follows a computation with walls, which take two
// value parameters or more; the dialog leaves one, the one chosen, so even a
// chart that overlapped before confirming cannot warn: nothing the person
// does reaches the warning.
TEST_F(ThreeDDialogTest, ConfirmingLeavesOneValueParameterSoNoWallCanWarnOfAnOverlap) {
    ASSERT_NE(Mesh(2, 1, {{"Top", "X()"}, {"Middle", "X() - 1"}}), nullptr);
    A3DOverlay* o = New3D();
    o->StoreBoundRect(ARealRect(0.0, 0.0, 10.0, 10.0));
    o->ClearValueParameters();
    // "Middle" is one below "Top" everywhere and is added first. In this order the computation
    // reports "Top" as overlapping, and the name comes with a comma and a space in front.
    o->AddValueParameter("Middle");
    o->AddValueParameter("Top");
    o->SetBuildWalls(1);
    o->Compute(host, 0, nullptr);
    ASSERT_EQ(o->GetOverlapNames(), ", Top") << "the chart overlaps before the dialog";
    Steps steps;
    steps.steps = {[&] {
        ADialogBox* open = editortest::OpenDialog("d3DInfoDBox");
        ASSERT_NE(open, nullptr);
        kit::testing::Click(kit::testing::FindChild(open->GetKitWindow(), "Ok*TButton"));
    }};
    kit::SetInputSupplier(&steps);
    EXPECT_TRUE(o->InfoDialog(host));
    EXPECT_TRUE(steps.AllTaken()) << "no warning waited for an answer";
    EXPECT_TRUE(kit::testing::Alerts().empty());
    // Of the two parameters the first in the list stays, which here is "Middle" and not the one
    // reported as overlapping.
    EXPECT_EQ(o->GetValueParameters(), std::vector<std::string>{"Middle"});
    EXPECT_EQ(o->GetOverlapNames(), "");
}

TEST_F(ThreeDDialogTest, ThePreviewFromTheTopShowsTheSquareFlat) {
    ASSERT_NE(Mesh(1, 1, {{"Head", "X()"}}), nullptr);
    New3D();
    // Expected pixels for the corners (xs, 0), (xe, 0) and (xs, 1) of the base. The square is 30
    // pixels wide, from 35 to 65, and pixel rows count downward, so the corner at y = 1 has the
    // smaller number, 35.
    const struct {
        std::int32_t horizontal;
        kit::Point c, n, a;
    } cases[] = {
        {2, {35, 65}, {65, 65}, {35, 35}},
        {-2, {65, 65}, {35, 65}, {65, 35}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.horizontal);
        // The direction is set before the dialog opens, so each case needs a dialog of its own.
        scale->SetDirections(c.horizontal, 1);
        A3DOverlayDialog& d = Open();
        Click("FromTop*TButton");
        // The starting corner changes sides with the direction, and the table changes with it. In
        // both cases x = 0 lies at pixel 35 and x = 1 at pixel 65.
        const double xs = c.horizontal == 2 ? 0.0 : 1.0;
        const double xe = 1.0 - xs;
        auto at = [&](double x, double y, double z) { return d.PreviewPoint(x, y, z); };
        EXPECT_EQ(at(xs, 0, 0).x, c.c.x);
        EXPECT_EQ(at(xs, 0, 0).y, c.c.y);
        EXPECT_EQ(at(xe, 0, 0).x, c.n.x);
        EXPECT_EQ(at(xe, 0, 0).y, c.n.y);
        EXPECT_EQ(at(xs, 1, 0).x, c.a.x);
        EXPECT_EQ(at(xs, 1, 0).y, c.a.y);
        // The upright axis shrinks to a point; the square is seen from above.
        EXPECT_EQ(at(xs, 0, 1).x, c.c.x);
        EXPECT_EQ(at(xs, 0, 1).y, c.c.y);
        EXPECT_TRUE(d.PreviewFromAbove());
        // From the front the base is seen edge-on; one step further up and
        // it is seen from below.
        Click("FromFront*TButton");
        Click("YawUp*3DTButton");
        EXPECT_FALSE(d.PreviewFromAbove());
        // The first press only takes back the step up and returns to the edge-on view; the second
        // tilts the base 5 degrees the other way, so that its upper side shows.
        Click("YawDown*3DTButton");
        Click("YawDown*3DTButton");
        EXPECT_TRUE(d.PreviewFromAbove());
        dialog->Close(0);
        // Set to null so that TearDown does not close the same dialog a second time.
        dialog = nullptr;
    }
}

// ---- the rotation drag

class ThreeDDragTest : public ThreeDDialogTest {
protected:
    void SetUp() override {
        ThreeDDialogTest::SetUp();
        ASSERT_NE(Mesh(2, 2, {{"Head", "X() + Y()"}}, "Mesh", 8.0, 8.0), nullptr);
        scale->SetDrawingArea(ARealRect(0.0, 0.0, 20.0, 20.0));
        // The zoom is held to what the scale manager allows. The plot must still come out more
        // than 80 pixels wide, which the first drag test asserts.
        scale->SetZoom(std::min(16.0, scale->GetMaxZoom()), nullptr, nullptr, 0);
        A3DOverlay* o = New3D();
        o->SetShowLegend(0);
        o->SetShowHeadTitle(0);
        o->StoreBoundRect(ARealRect(2.0, 2.0, 12.0, 12.0));
        o->Compute(host, 0, nullptr);
        // Plot and centre are pixel values of the present layout. A test that changes the
        // directions has to lay the chart out again and read both anew.
        plot = o->PlotPixels(host);
        centre = ALocalPoint{plot.x + plot.width / 2, plot.y + plot.height / 2};
    }
    // Makes the record of a drag that began at the given pixel. TrackStep then takes the whole
    // offset from that start, not the distance from the previous step.
    std::unique_ptr<APictContainerSelectionInformationForPeculiar3DDrag> Drag(ALocalPoint start) {
        return std::make_unique<APictContainerSelectionInformationForPeculiar3DDrag>(nullptr, host, three.get(), start);
    }
    ALocalRect plot;
    ALocalPoint centre;
};

TEST_F(ThreeDDragTest, ADragOutwardTurnsAboutAnAxisInThePlane) {
    ASSERT_GT(plot.width, 80);
    // A quarter of the width to the right, along the centre line, from a
    // point right of the centre.
    auto drag = Drag(ALocalPoint{centre.x + 4, centre.y});
    EXPECT_EQ(drag->GetTurnSign(), 1);
    drag->TrackStep(host, ALocalPoint{plot.width / 4, 0});
    EXPECT_NEAR(drag->GetAlpha(), 0.0, 1e-12);
    // The turn is the distance as a share of the plot's size. The quarter is a whole number of
    // pixels, the same one that was dragged: with a width of 90 it is 22, so 22 / 90 is expected
    // and not 0.25.
    EXPECT_NEAR(drag->GetBeta(), (plot.width / 4) / static_cast<double>(plot.width), 1e-12);
    EXPECT_NEAR(drag->GetGamma(), 0.0, 1e-12);
    // Upward along the vertical centre line from above the centre turns
    // about x.
    auto up = Drag(ALocalPoint{centre.x, centre.y - 4});
    up->TrackStep(host, ALocalPoint{0, -plot.height / 4});
    EXPECT_NEAR(up->GetBeta(), 0.0, 1e-12);
    // Only the size of the turn is checked here, not its sign.
    EXPECT_NEAR(std::fabs(up->GetAlpha()), (plot.height / 4) / static_cast<double>(plot.height), 1e-12);
    // The other handedness turns the other way.
    // Both the turn sign and the y direction change: the same turn.
    scale->SetDirections(2, -1);
    three->UpdateLayout(host, 0);
    plot = three->PlotPixels(host);
    centre = ALocalPoint{plot.x + plot.width / 2, plot.y + plot.height / 2};
    auto flipped = Drag(ALocalPoint{centre.x + 4, centre.y});
    EXPECT_EQ(flipped->GetTurnSign(), 0);
    flipped->TrackStep(host, ALocalPoint{plot.width / 4, 0});
    EXPECT_NEAR(flipped->GetBeta(), (plot.width / 4) / static_cast<double>(plot.width), 1e-12);
}

TEST_F(ThreeDDragTest, NearTheCentreTheViewNeverTurnsAboutTheViewingDirection) {
    auto near = Drag(ALocalPoint{centre.x + 3, centre.y});
    // Round the centre, always within 0.3 of the plot's size.
    for (int step = 1; step <= 12; ++step) {
        // Steps of 30 degrees make one full circle at 0.2 of the plot's size. The last step lies
        // level with the centre again, yet alpha is expected to differ from zero, so the way taken
        // matters and not just its end.
        const double angle = step * M_PI / 6.0;
        // The drag began 3 pixels right of the centre and offsets count from there, so 3 is taken
        // off to keep the circle round the centre.
        near->TrackStep(host,
                        ALocalPoint{static_cast<std::int32_t>(std::lround(0.2 * plot.width * std::cos(angle))) - 3,
                                    static_cast<std::int32_t>(std::lround(0.2 * plot.height * std::sin(angle)))});
    }
    EXPECT_EQ(near->GetGamma(), 0.0);
    EXPECT_NE(near->GetAlpha(), 0.0);
    // Far out, the same circling turns about it.
    auto far = Drag(ALocalPoint{centre.x + static_cast<std::int32_t>(0.45 * plot.width), centre.y});
    for (int step = 1; step <= 3; ++step) {
        const double angle = step * M_PI / 12.0;
        // This drag starts on the circle itself, at its rightmost point, hence the r taken off
        // below. Three steps of 15 degrees go round to 45 degrees.
        const double r = 0.45 * plot.width;
        far->TrackStep(host, ALocalPoint{static_cast<std::int32_t>(std::lround(r * std::cos(angle) - r)),
                                         static_cast<std::int32_t>(std::lround(r * std::sin(angle)))});
    }
    EXPECT_NE(far->GetGamma(), 0.0);
}

TEST_F(ThreeDDragTest, SmallMovesAreIgnoredAndCancelRestoresTheView) {
    auto drag = Drag(ALocalPoint{centre.x + 10, centre.y + 5});
    // None of these goes further than two pixels along an axis; the three pixels tried next are
    // enough to turn.
    for (const ALocalPoint small : {ALocalPoint{1, 1}, ALocalPoint{2, 0}, ALocalPoint{0, -2}, ALocalPoint{-1, 1}}) {
        drag->TrackStep(host, small);
        EXPECT_EQ(drag->GetAlpha(), 0.0);
        EXPECT_EQ(drag->GetBeta(), 0.0);
        EXPECT_EQ(drag->GetGamma(), 0.0);
    }
    drag->TrackStep(host, ALocalPoint{3, 0});
    EXPECT_NE(drag->GetBeta(), 0.0);
    // Taken after a step that already turned the record, and still the unturned view: TrackStep
    // changes only the record's angles, and the chart gets its new matrix from EndDrag.
    const AXformMatrix start = three->GetViewMatrix();
    drag->EndDrag(host, true);
    EXPECT_EQ(three->GetViewMatrix(), start);
    // The cancelled drag keeps its angles, so the same record can be ended once more, this time
    // applying them.
    drag->EndDrag(host, false);
    ExpectNearMatrix(three->GetViewMatrix(), drag->TurnedMatrix());
    AXformMatrix x;
    AXformMatrix y;
    AXformMatrix z;
    // The view turns by twice the recorded angles, in radians: a beta of 0.25 turns it by 0.5
    // about y. The factors follow in the order x, y, z, and another order would give another view.
    x.SetRotationX(2.0 * drag->GetAlpha());
    y.SetRotationY(2.0 * drag->GetBeta());
    z.SetRotationZ(2.0 * drag->GetGamma());
    ExpectNearMatrix(three->GetViewMatrix(), start.Multiply(x).Multiply(y).Multiply(z));
    // Undone, the start view again.
    drag->MoveWithRedraw(host, ALocalPoint{}, ARealPoint(), 1);
    EXPECT_EQ(three->GetViewMatrix(), start);
    // The feedback cube: nine edges, centred on the plot.
    const std::vector<ALocalPoint> edges = drag->CubeEdges(host);
    // Each edge is a pair of end points, so nine edges make 18 points.
    ASSERT_EQ(edges.size(), 18u);
}

}  // namespace

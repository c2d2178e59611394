/*
 * Runs the export, import, paste, cut and scale commands on a layer of points, and checks the
 * input rules of the position, scale and colour range dialogs. Nobody is there to answer a file
 * dialog, alert or pop-up menu, so each test queues the answer before the call that opens it, then
 * reads the kit's records of what was shown. Results are compared through the layer's points,
 * their selection marks, the clipboard and the alert texts. The fixture resets the kit's testing
 * state around each test, so that answers and records do not carry over.
 */
#include "document/commands/AExportLayerCommand.h"
#include "document/commands/AGotoPosCommand.h"
#include "document/commands/ALayerCutCommand.h"
#include "document/commands/ALayerPasteCommand.h"
#include "document/layers/AColorRange.h"
#include "document/layers/AColorRangeDialog.h"
#include "document/commands/AImportLayerCommand.h"
#include "document/commands/AScaleCommand.h"

#include "framework/SystemServices.h"
#include "kit/core/err.h"
#include "kit/dialogs/answers.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "tests/document/PointLayerFixture.h"
#include "tests/framework/TestApplication.h"
#include "tests/support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class LayerCommandsTest : public pointlayer::PointLayerTest {
protected:
    void SetUp() override {
        kit::testing::Reset();
        // The resource library is opened before the application and the layer are made, and closed
        // only after both are gone.
        kit::res::OpenLibrary("Loomwright", std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat");
        application = std::make_unique<velmo_test::TestApplication>();
        PointLayerTest::SetUp();
    }
    void TearDown() override {
        // The layer goes first and the application second, while the library is still open.
        // Clearing the kit's error at the end keeps a failure provoked by one test from showing up
        // in the next.
        layer.reset();
        application.reset();
        kit::testing::Reset();
        kit::res::CloseAllLibraries();
        ERR_Clear();
    }
    // Gives one character for each point in the layer's order, so a single comparison checks the
    // number of points, their order and their marks: "..xx" is four points with the last two
    // selected.
    std::string Selection() const {
        std::string marks;
        for (const pointlayer::Point& p : layer->points) marks += p.selected ? 'x' : '.';
        return marks;
    }
    std::unique_ptr<velmo_test::TestApplication> application;
};

TEST_F(LayerCommandsTest, ExportProposesTheLayersNameAndWritesFifteenDigits) {
    Add({{1.0 / 3.0, 2.0, false}});
    const std::string path = testing::TempDir() + "layer_export.exp";
    kit::testing::AnswerFile(path);
    AExportLayerCommand command(AExportLayerCommand::kNumber, layer.get());
    command.DoIt();
    ASSERT_EQ(kit::testing::FileDialogs().size(), 1u);
    EXPECT_EQ(kit::testing::FileDialogs()[0].initialName, "Wells.exp");
    EXPECT_EQ(kit::testing::FileDialogs()[0].prompt, "Enter export file name:");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // One third comes out with fifteen digits and 2.0 as a bare 2. A double can need seventeen
    // digits to come back exactly, so an exported file may differ from the layer in the last
    // places.
    EXPECT_EQ(text.str(), "0.333333333333333 2\n");
    EXPECT_FALSE(command.CanUndo());
    std::remove(path.c_str());
}

TEST_F(LayerCommandsTest, PastingAnEmptyClipboardDoesNothing) {
    PutClipboardText("");
    Add({{1.0, 1.0, true}});
    ALayerPasteCommand paste(ALayerPasteCommand::kNumber, layer.get());
    paste.DoIt();
    EXPECT_FALSE(paste.CanUndo());
    EXPECT_FALSE(paste.CausesChange());
    EXPECT_EQ(Selection(), "x");
}

TEST_F(LayerCommandsTest, UndoOfAPasteRestoresTheSelection) {
    Add({{1.0, 1.0, true}, {2.0, 2.0, false}});
    PutClipboardText("3 3\n4 4\n");
    ALayerPasteCommand paste(ALayerPasteCommand::kNumber, layer.get());
    paste.DoIt();
    EXPECT_TRUE(paste.CanUndo());
    // The pasted points go to the end and take over the selection, so the mark on the first point
    // is gone. Undo therefore has two things to do: remove the two new points and put the old mark
    // back.
    EXPECT_EQ(Selection(), "..xx");
    paste.UndoIt();
    EXPECT_EQ(Selection(), "x.");
    paste.RedoIt();
    EXPECT_EQ(Selection(), "..xx");
    // The second undo checks that redo leaves the command able to restore the old selection once
    // more.
    paste.UndoIt();
    EXPECT_EQ(Selection(), "x.");
}

TEST_F(LayerCommandsTest, CutPutsTheSelectionOnTheClipboardAndUndoBringsItBack) {
    Add({{1.0, 1.0, true}, {2.5, 2.0, false}});
    ALayerCutCommand cut(ALayerCutCommand::kNumber, layer.get());
    cut.DoIt();
    // Only the selected point is copied, as its two coordinates and a line end.
    EXPECT_EQ(GetClipboardText(), "1 1\n");
    EXPECT_EQ(layer->points.size(), 1u);
    cut.UndoIt();
    // The mark in first place shows that the point returns to its old position and is selected
    // again, not added at the end.
    EXPECT_EQ(Selection(), "x.");
    cut.RedoIt();
    EXPECT_EQ(layer->points.size(), 1u);
    cut.UndoIt();
}

TEST_F(LayerCommandsTest, GoToAcceptsTheBoundsAndRefusesBeyond) {
    const ARealRect extent(0.0, -5.0, 30.0, 20.0);
    const struct {
        const char* x;
        const char* y;
        int accepted;
    } cases[] = {{"0", "-5", 1}, {"30", "15", 1}, {"30.001", "0", 0}, {"1", "-5.5", 0}, {"a", "0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.x) + ", " + c.y);
        auto* dialog = new AGotoPosDialog(nullptr, extent);
        dialog->OpenWindow();
        dialog->SetFieldText("X", c.x);
        dialog->SetFieldText("Y", c.y);
        // An answer is queued for the accepted cases too, where no alert uses it.
        kit::testing::AnswerAlert(1);
        EXPECT_EQ(dialog->ValidateValues(), c.accepted);
        const auto& alerts = kit::testing::Alerts();
        if (c.accepted == 0) {
            // The assertion has to come before back(), which is undefined on an empty vector.
            ASSERT_FALSE(alerts.empty());
            EXPECT_EQ(alerts.back().text, "Please type numbers within the valid range");
        } else {
            EXPECT_TRUE(alerts.empty());
        }
        dialog->Close(0);
        kit::dialogs::ClearRecords();
    }
}

TEST_F(LayerCommandsTest, ScalingAndRotatingComesBackOnUndo) {
    // The fourth point is not selected but still counts, because the scope is the whole layer: it
    // stretches y to 0..7, which puts the centre at 3.5. The selected points alone would give 2.
    Add({{0.0, 0.0, true}, {10.0, 0.0, true}, {10.0, 4.0, true}, {3.0, 7.0, false}});
    const std::vector<pointlayer::Point> before = layer->points;
    AScaleCommand scale(AScaleCommand::kNumber, layer.get());
    AScaleInfo& info = scale.GetInfo();
    info.scope = AScaleInfo::kCurrentLayer;
    info.scaleX = 50.0;
    info.scaleY = 400.0;  // ignored: uniform
    info.rotation = 30.0;
    scale.Apply();
    // About the centre (5, 3.5): halved and turned.
    EXPECT_DOUBLE_EQ(info.referenceX, 5.0);
    EXPECT_DOUBLE_EQ(info.referenceY, 3.5);
    // The difference between two points does not depend on the centre, so it shows scale and
    // rotation alone: the side of length 10 along x becomes 5 long and turns by 30 degrees.
    const double dx = layer->points[1].x - layer->points[0].x;
    const double dy = layer->points[1].y - layer->points[0].y;
    EXPECT_NEAR(std::hypot(dx, dy), 5.0, 1e-9);
    EXPECT_NEAR(std::atan2(dy, dx), 30.0 * std::acos(-1.0) / 180.0, 1e-9);
    scale.UndoIt();
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(layer->points[i].x, before[i].x, 1e-9) << i;
        EXPECT_NEAR(layer->points[i].y, before[i].y, 1e-9) << i;
    }
    scale.RedoIt();
    // Redo has to give the first result again, a dx of 5 times the cosine of 30 degrees, about
    // 4.33, and not scale a second time.
    EXPECT_NEAR(layer->points[1].x - layer->points[0].x, dx, 1e-9);
}

TEST_F(LayerCommandsTest, ScaleFactorsMustBePositiveNumbers) {
    const struct {
        const char* x;
        const char* y;
        int uniform, accepted;
    } cases[] = {{"50", "0", 1, 1}, {"0", "50", 1, 0}, {"-5", "50", 1, 0}, {"abc", "50", 1, 0},
                 {"50", "0", 0, 0}, {"50", "20", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " " + c.y + (c.uniform != 0 ? " uniform" : ""));
        auto* dialog = new AScaleDialog(nullptr);
        dialog->OpenWindow();
        dialog->SetFieldText("ScaleX", c.x);
        dialog->SetFieldText("ScaleY", c.y);
        dialog->SetButtonSelected("Uniform", c.uniform);
        kit::testing::AnswerAlert(1);
        EXPECT_EQ(dialog->ValidateValues(), c.accepted);
        const auto& alerts = kit::testing::Alerts();
        EXPECT_EQ(alerts.empty(), c.accepted != 0);
        if (!alerts.empty()) {
            EXPECT_EQ(alerts.back().text, "Please type a positive number");
        }
        dialog->Close(0);
        // The last case expects no alert after four refused ones, so the records have to be
        // emptied between cases.
        kit::dialogs::ClearRecords();
    }
}

// Equal bounds are accepted, as a range may have no width. An empty field is refused just like a
// text that is no number.
TEST_F(LayerCommandsTest, TheColourRangeNeedsTheMinimumNotAboveTheMaximum) {
    const struct {
        const char* minimum;
        const char* maximum;
        int accepted;
    } cases[] = {{"0", "100", 1}, {"5", "5", 1}, {"6", "5", 0}, {"x", "5", 0}, {"0", "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.minimum) + ".." + c.maximum);
        auto* dialog = new AColorRangeDialog(nullptr, layer.get());
        dialog->OpenWindow();
        dialog->SetFieldText("Min", c.minimum);
        dialog->SetFieldText("Max", c.maximum);
        kit::testing::AnswerAlert(1);
        EXPECT_EQ(dialog->ValidateValues(), c.accepted);
        const auto& alerts = kit::testing::Alerts();
        EXPECT_EQ(alerts.empty(), c.accepted != 0);
        if (!alerts.empty()) {
            EXPECT_EQ(alerts.back().text,
                      "Please type valid numbers and make sure Minimum value is smaller than the Maximum value");
        }
        dialog->Close(0);
        kit::dialogs::ClearRecords();
    }
}

// One row for each colour of the scale, sharing the layer's colour, the
// first open below and the last open above while values outside the range
// take the end colours.
TEST_F(LayerCommandsTest, TheColourTableHasARowPerColour) {
    AColorRangeBlock rows;
    layer->BuildColorRanges(rows);
    ASSERT_EQ(rows.Count(), ALayer::kColorCount);
    // The pointers are compared, not the colour levels: the row must hold the layer's own kit
    // colour.
    EXPECT_EQ(rows[0].color.Get(), layer->GetColor(0)->Get());
    EXPECT_EQ(rows[50].color.Get(), layer->GetColor(50)->Get());
    // The range 0 to 100 has 50 steps of 2 between its 51 colours, and each row is centred on its
    // colour's value. Row 1 is centred on 2 and holds 1 <= v < 3. Because the lower bound belongs
    // to a row and the upper does not, a value on an edge falls in one row only.
    EXPECT_DOUBLE_EQ(rows[1].lower, 1.0);
    EXPECT_EQ(rows[1].lowerInclusive, 1);
    EXPECT_DOUBLE_EQ(rows[1].upper, 3.0);
    EXPECT_EQ(rows[1].upperInclusive, 0);
    EXPECT_TRUE(std::isinf(rows[0].lower));
    EXPECT_TRUE(std::isinf(rows[50].upper));
    // A range without width has no step to divide by: the values below it,
    // at it and above it.
    layer->SetColorRange(5.0, 5.0);
    AColorRangeBlock single;
    layer->BuildColorRanges(single);
    ASSERT_EQ(single.Count(), 3);
    EXPECT_EQ(single[0].color.Get(), layer->GetColor(0)->Get());
    // The value 5 itself takes the middle colour, 25 of 0 to 50. Its row includes both bounds,
    // since with either one left out a row from 5 to 5 would hold nothing.
    EXPECT_EQ(single[1].color.Get(), layer->GetColor(25)->Get());
    EXPECT_EQ(single[2].color.Get(), layer->GetColor(50)->Get());
    EXPECT_EQ(single[1].lowerInclusive, 1);
    EXPECT_EQ(single[1].upperInclusive, 1);
}

TEST_F(LayerCommandsTest, AnImportFileThatDoesNotOpenIsNamedAndChangesNothing) {
    Add({{1.0, 1.0, true}});
    // The folder does not exist, so the file cannot be opened whatever else the temporary
    // directory contains.
    const std::string path = testing::TempDir() + "no_such_folder/missing.exp";
    kit::testing::AnswerFile(path);
    kit::testing::AnswerAlert(1);
    AImportLayerCommand import(AImportLayerCommand::kNumber, layer.get());
    import.DoIt();
    EXPECT_FALSE(import.CanUndo());
    EXPECT_EQ(Selection(), "x");
    const auto& alerts = kit::testing::Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].text.find(path), std::string::npos) << alerts[0].text;
}

// A named pipe that nobody writes would keep the import waiting, and
// /dev/zero would never end: each is refused at once, saying what it is.
TEST_F(LayerCommandsTest, AnImportOfWhatIsNoRegularFileIsRefusedAtOnce) {
    Add({{1.0, 1.0, true}});
    const std::filesystem::path folder = testing::TempDir() + "special-import";
    std::filesystem::create_directories(folder);
    testsupport::EachRefusedAtOnce(folder, "points.txt", [&](const testsupport::SpecialFiles::Case& c) {
        // The callback runs once for each kind of special file, so the reset makes the count of
        // one alert below apply to this case alone.
        kit::testing::Reset();
        kit::testing::AnswerFile(c.path.string());
        kit::testing::AnswerAlert(1);
        AImportLayerCommand import(AImportLayerCommand::kNumber, layer.get());
        import.DoIt();
        EXPECT_FALSE(import.CanUndo());
        EXPECT_EQ(Selection(), "x");
        const auto& alerts = kit::testing::Alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].text, "Couldn't open the file \"" + c.path.string() + "\" for import. " + c.reason + ".");
    });
}

// Spreadsheets and some editors start a text file with a byte order mark;
// the layer reads the text after it.
TEST_F(LayerCommandsTest, AnImportFileStartingWithAByteOrderMarkReadsWhole) {
    const std::string path = testing::TempDir() + "marked-points.txt";
    {
        // The inner block closes the stream, which writes the text out before the import reads it.
        // Binary mode keeps each \r\n as written on every platform.
        std::ofstream out(path, std::ios::binary);
        // The literal is split after the mark because a hex escape takes in all hex digits that
        // follow; joined, the 1 would become part of the last escape.
        out << "\xEF\xBB\xBF" "1 2\r\n3 4\r\n";
    }
    kit::testing::AnswerFile(path);
    AImportLayerCommand import(AImportLayerCommand::kNumber, layer.get());
    import.DoIt();
    ASSERT_EQ(layer->points.size(), 2u);
    EXPECT_EQ(layer->points[0].x, 1.0);
    EXPECT_EQ(layer->points[1].y, 4.0);
    EXPECT_TRUE(kit::testing::Alerts().empty());
    std::remove(path.c_str());
}

TEST_F(LayerCommandsTest, TheColouringMenuOffersNoneAndTheParameters) {
    layer->AddParameter(ALayer::kLayerParameters, "Head", "m", nullptr, nullptr);
    layer->AddParameter(ALayer::kLayerParameters, "Flow", "m3/d", nullptr, nullptr);
    kit::testing::ChoosePopUp("Flow");
    layer->ChooseColoringParameter(kit::Point{10, 10});
    ASSERT_EQ(kit::testing::PopUps().size(), 1u);
    // The entries "None" and a separator come first, then the parameters in the order they were
    // added.
    EXPECT_EQ(kit::testing::PopUps()[0].labels, (std::vector<std::string>{"None", "-", "Head", "Flow"}));
    EXPECT_EQ(layer->GetColoringParameterName(), "Flow");
    EXPECT_EQ(layer->IsColoredByParameter(), 1);
    // Choosing "None" must switch the colouring off even though a parameter was chosen before.
    kit::testing::ChoosePopUp("None");
    layer->ChooseColoringParameter(kit::Point{10, 10});
    EXPECT_EQ(layer->IsColoredByParameter(), 0);
}

}  // namespace

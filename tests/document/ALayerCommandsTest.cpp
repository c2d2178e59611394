#include "document/AExportLayerCommand.h"
#include "document/AGotoPosCommand.h"
#include "document/ALayerCutCommand.h"
#include "document/ALayerPasteCommand.h"

#include "framework/SystemServices.h"
#include "kit/core/err.h"
#include "kit/dialogs/answers.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "tests/document/PointLayerFixture.h"
#include "tests/framework/TestApplication.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

class LayerCommandsTest : public pointlayer::PointLayerTest {
protected:
    void SetUp() override {
        kit::testing::Reset();
        kit::res::OpenLibrary("Loomwright", std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat");
        application = std::make_unique<velmo_test::TestApplication>();
        PointLayerTest::SetUp();
    }
    void TearDown() override {
        layer.reset();
        application.reset();
        kit::testing::Reset();
        kit::res::CloseAllLibraries();
        ERR_Clear();
    }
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
    EXPECT_EQ(Selection(), "..xx");
    paste.UndoIt();
    EXPECT_EQ(Selection(), "x.");
    paste.RedoIt();
    EXPECT_EQ(Selection(), "..xx");
    paste.UndoIt();
    EXPECT_EQ(Selection(), "x.");
}

TEST_F(LayerCommandsTest, CutPutsTheSelectionOnTheClipboardAndUndoBringsItBack) {
    Add({{1.0, 1.0, true}, {2.5, 2.0, false}});
    ALayerCutCommand cut(ALayerCutCommand::kNumber, layer.get());
    cut.DoIt();
    EXPECT_EQ(GetClipboardText(), "1 1\n");
    EXPECT_EQ(layer->points.size(), 1u);
    cut.UndoIt();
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
        kit::testing::AnswerAlert(1);
        EXPECT_EQ(dialog->ValidateValues(), c.accepted);
        const auto& alerts = kit::testing::Alerts();
        if (c.accepted == 0) {
            ASSERT_FALSE(alerts.empty());
            EXPECT_EQ(alerts.back().text, "Please type numbers within the valid range");
        } else {
            EXPECT_TRUE(alerts.empty());
        }
        dialog->Close(0);
        kit::dialogs::ClearRecords();
    }
}

}  // namespace

// "Export by template" as the user meets it: the refusal of a template that
// does not parse, the options dialog and what it remembers, the file
// question, the error log beside the export file and the alert naming it,
// and a plug-in's export that asks nothing.
#include "document/layers/LayerCommands.h"
#include "export/AExportLayerByTemplateCommand.h"
#include "framework/ADialogBox.h"
#include "framework/AEventHandler.h"
#include "framework/AOIWidget.h"
#include "framework/SystemServices.h"
#include "kit/events/event.h"
#include "kit/testing/testing.h"
#include "kit/objects/win.h"
#include "tests/export/ExportProjectFixture.h"
#include "tests/kit/TempFolder.h"
#include "tests/support/ErrorFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

using exporttest::ExportProjectTest;

// Works the options dialog when it shows: notes what it shows, then does
// what the test asks and clicks OK (or Cancel).
class OptionsUser : public kit::InputSupplier {
public:
    struct Seen {
        std::int32_t wrap = -1;
        std::string chosen;
        std::string otherText;
    };
    // Called after the opening state has been noted, so `seen` holds what the dialog offered and
    // not what the test changed. Left empty, the dialog is accepted as it stands.
    std::function<void(ADialogBox&)> act;
    bool cancel = false;
    std::vector<Seen> seen;

    // Returns true only after working a dialog it has not just handled. A request of another kind,
    // a missing dialog or the same dialog again gives false and leaves everything untouched.
    bool Supply(kit::Need need) override {
        if (need != kit::Need::Input) return false;
        auto* dialog = dynamic_cast<ADialogBox*>(WrapperOf(WIN_FindOpen("dExportDBox")));
        if (dialog == nullptr || done_ == dialog) return false;
        // Marked before the test's action and the click run, so a request for input that arrives
        // during either finds the dialog already handled.
        done_ = dialog;
        Seen now;
        dialog->GetFieldInteger("Wrap", now.wrap);
        // The names of all selected buttons are joined, so a plain "Space" also proves that no
        // second button was on; two would read "SpaceOther".
        for (const char* button : {"Tab", "Space", "Comma", "Other"})
            if (dialog->IsButtonSelected(button) != 0) now.chosen += button;
        dialog->GetFieldText("Other", now.otherText);
        seen.push_back(now);
        if (act) act(*dialog);
        AOIWidget* button = dialog->FindChild(cancel ? "Cancel*TButton" : "Ok*TButton");
        if (button != nullptr) kit::testing::Click(button->GetKitWidget());
        return true;
    }

private:
    ADialogBox* done_ = nullptr;
};

class ExportCommandTest : public ExportProjectTest {
protected:
    void SetUp() override {
        ExportProjectTest::SetUp();
        // The kit is handed a pointer to a member of this fixture, so TearDown must take it back
        // before the fixture is destroyed.
        kit::SetInputSupplier(&user);
    }
    void TearDown() override {
        kit::SetInputSupplier(nullptr);
        ExportProjectTest::TearDown();
    }
    // Dispatches the command directly instead of through the event queue and returns the error it
    // raised, or no value when it raised none. A refusal told by an alert therefore also returns
    // no value.
    std::optional<kit::ErrorRecord> Export(ALayer* layer, const std::string& text, std::int32_t askOptions,
                                           std::int32_t askFile) {
        auto* command = new AExportLayerByTemplateCommand(cmd::kExportByTemplate, layer->GetNextHandler(), layer,
                                                          text, askOptions, askFile);
        return testsupport::RaisedBy([command] { command->Dispatch(); });
    }
    // The alerts shown since the last call.
    std::vector<std::string> AlertTexts() {
        std::vector<std::string> texts;
        const auto& alerts = kit::testing::Alerts();
        for (std::size_t i = alertsSeen; i < alerts.size(); ++i) texts.push_back(alerts[i].text);
        alertsSeen = alerts.size();
        return texts;
    }
    std::size_t FileDialogCount() const { return kit::testing::FileDialogs().size(); }
    APreferences& Preferences() { return document->GetPreferences(); }

    OptionsUser user;
    kittest::TempFolder folder;
    // How many recorded alerts AlertTexts has already handed out. The kit's list keeps growing, so
    // this index lets a second export in one test be checked by itself.
    std::size_t alertsSeen = 0;
};

TEST_F(ExportCommandTest, TheLayerMenuPostsTheExportOfTheLayersOwnTemplate) {
    document->GetLayerManager()->SetCurrentLayer(triMesh);
    while (!application->QueueIsEmpty()) delete application->NextEvent();
    // The queue has just been emptied, so whatever is collected below was posted by this menu
    // command.
    triMesh->DoMenuCommand(cmd::kExportByTemplate);
    // Owns the events until the test ends; `command` merely points into this list and must not be
    // deleted.
    std::vector<std::unique_ptr<AEvent>> posted;
    while (!application->QueueIsEmpty()) posted.emplace_back(application->NextEvent());
    AExportLayerByTemplateCommand* command = nullptr;
    for (const auto& event : posted)
        if (auto* found = dynamic_cast<AExportLayerByTemplateCommand*>(event.get())) command = found;
    ASSERT_NE(command, nullptr) << posted.size() << " events posted";
    EXPECT_EQ(command->GetLayer(), triMesh);
    EXPECT_EQ(command->GetTemplateText(), "");
    EXPECT_EQ(command->GetAskOptions(), 1);
    EXPECT_EQ(command->GetAskFile(), 1);
}

// The three texts are a file block without its end, an unknown keyword and nothing at all. Both
// questions are switched on, yet neither may appear, because the template is checked before the
// user is asked anything.
TEST_F(ExportCommandTest, ATemplateThatDoesNotParseIsRefusedAndNothingIsWritten) {
    // An empty template is refused the same way.
    for (const std::string& text : {std::string("File: x\nExpr: 1\n"), std::string("Bogus: 1\n"), std::string()}) {
        SCOPED_TRACE(text);
        // The text is set on the layer and the command's own is left empty, the same pairing that
        // the layer menu posts.
        triMesh->GetLayerInfo().SetTemplateText(text);
        kit::testing::AnswerAlert(1);
        EXPECT_FALSE(Export(triMesh, "", 1, 1).has_value());
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{AExportLayerByTemplateCommand::kInvalidTemplateText});
        EXPECT_TRUE(user.seen.empty());
        EXPECT_EQ(FileDialogCount(), 0u);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(ExportCommandTest, TheDialogStoresItsChoicesAndShowsThemNextTime) {
    const std::string model = folder / "Model.exp";
    // The semicolon after the 1 stands for the chosen delimiter and is not copied literally: with
    // Comma chosen below, the same template gives "1,2".
    const std::string text = "File: $BaseName$\nExpr: 1;\nExpr: 2\nEnd file\n";
    Preferences().exportSeperator = " ";
    Preferences().exportWrap = 12;
    user.act = [](ADialogBox& dialog) {
        // A negative width is not kept: -5 is stored as 0, as the preference and the second dialog
        // both show.
        dialog.SetFieldText("Wrap", "-5");
        dialog.SetButtonSelected("Space", 0);
        dialog.SetButtonSelected("Other", 1);
        dialog.SetFieldText("Other", ";");
    };
    kit::testing::AnswerFile(model);
    EXPECT_FALSE(Export(triMesh, text, 1, 1).has_value());
    ASSERT_EQ(user.seen.size(), 1u);
    EXPECT_EQ(user.seen[0].wrap, 12);
    EXPECT_EQ(user.seen[0].chosen, "Space");
    EXPECT_EQ(Preferences().exportWrap, 0);
    EXPECT_EQ(Preferences().exportSeperator, ";");
    EXPECT_EQ(exporttest::ReadFile(model), "1;2");
    ASSERT_EQ(FileDialogCount(), 1u);
    EXPECT_EQ(kit::testing::FileDialogs()[0].prompt, "Enter export file name:");
    EXPECT_EQ(kit::testing::FileDialogs()[0].initialName, "TriMesh.exp");

    // With no action set, the second dialog is accepted untouched, so what it shows can come only
    // from the choices stored by the first.
    user.act = nullptr;
    kit::testing::AnswerFile(folder / "Second.exp");
    Export(triMesh, text, 1, 1);
    ASSERT_EQ(user.seen.size(), 2u);
    EXPECT_EQ(user.seen[1].chosen, "Other");
    EXPECT_EQ(user.seen[1].otherText, ";");
    EXPECT_EQ(user.seen[1].wrap, 0);

    // The comma and the tab give their characters.
    for (const auto& [button, delimiter] : {std::pair{"Comma", ","}, std::pair{"Tab", "\t"}}) {
        // The copy is captured by the action and also names the output, so the two rounds write
        // Comma.exp and Tab.exp and cannot read each other's result.
        const std::string chosen = button;
        user.act = [chosen](ADialogBox& dialog) {
            for (const char* other : {"Tab", "Space", "Comma", "Other"}) dialog.SetButtonSelected(other, 0);
            dialog.SetButtonSelected(chosen, 1);
        };
        const std::string path = folder / (chosen + ".exp");
        kit::testing::AnswerFile(path);
        Export(triMesh, text, 1, 1);
        EXPECT_EQ(exporttest::ReadFile(path), std::string("1") + delimiter + "2") << chosen;
        EXPECT_EQ(Preferences().exportSeperator, delimiter);
    }
}

TEST_F(ExportCommandTest, CancellingTheDialogOrTheFileQuestionWritesNothing) {
    const std::string model = folder / "Model.exp";
    const std::string text = "File: $BaseName$\nExpr: 1\nEnd file\n";
    // No file answer is prepared for this first export, because cancelling the options must end it
    // before the file question. The second export accepts the options and cancels the file
    // question instead.
    user.cancel = true;
    Export(triMesh, text, 1, 1);
    EXPECT_EQ(FileDialogCount(), 0u);
    user.cancel = false;
    kit::testing::CancelFile();
    Export(triMesh, text, 1, 1);
    EXPECT_FALSE(std::filesystem::exists(model));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(ExportCommandTest, MessagesGoToExportErrBesideTheFileAndTheUserIsTold) {
    const std::string model = folder / "Model.exp";
    const std::string errors = folder / "Export.err";
    kit::testing::AnswerFile(model);
    kit::testing::AnswerAlert(1);
    EXPECT_FALSE(Export(triMesh, "File: $BaseName$\nExpr: 1 +\nDefine: v\nDefine: v\nEnd file\n", 0, 1).has_value());
    const std::string log = exporttest::ReadFile(errors);
    EXPECT_EQ(log.substr(0, 8), "Line 2:\n");
    EXPECT_NE(log.find("Line 4:\nVariable already exist: \"v\".\n\n"), std::string::npos);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"The export left 2 messages in \"" + errors + "\"."});

    // A clean run leaves the log of the last run with messages as it was.
    kit::testing::AnswerFile(folder / "Clean.exp");
    Export(triMesh, "File: $BaseName$\nExpr: 1\nEnd file\n", 0, 1);
    EXPECT_EQ(exporttest::ReadFile(errors), log);
    EXPECT_TRUE(AlertTexts().empty());
}

// An export file chosen through a symbolic link: the file it names gets the
// model input, the link stays, and the export says nothing went wrong.
TEST_F(ExportCommandTest, AnExportThroughALinkWritesTheLinkedFileAndKeepsTheLink) {
    std::filesystem::create_directory(folder.Path() / "runs");
    const std::string target = folder / "runs/model.exp";
    kittest::WriteText(target, "old model\n");
    const std::string link = folder / "Model.exp";
    // The link's text is relative to the link's own folder. Reading back the same text afterwards
    // shows that the link was neither replaced by a file nor rewritten.
    std::filesystem::create_symlink("runs/model.exp", link);
    kit::testing::AnswerFile(link);
    kit::testing::AnswerAlert(4);  // OK: replace it
    EXPECT_FALSE(Export(triMesh, "File: $BaseName$\nExpr: 12\nEnd file\n", 0, 1).has_value());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "runs/model.exp");
    EXPECT_EQ(exporttest::ReadFile(target), "12");
    // The folder of the linked file may hold just model.exp; a temporary file left beside it would
    // make the count two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "runs"), {}), 1) << "a temporary is left";
    EXPECT_EQ(AlertTexts(),
              std::vector<std::string>{"File '" + link + "' already exists.  Do you want to replace it?"});
}

TEST_F(ExportCommandTest, APlugInExportThatAsksNothingRunsAtOnceWithTheStoredSettings) {
    Preferences().exportSeperator = ";";
    Preferences().exportWrap = 3;
    const std::string before = std::filesystem::current_path().string();
    // With no file question, the relative name in the template is resolved against the current
    // folder, so the test moves there. The folder belongs to the whole process and is put back
    // right after the export.
    ASSERT_EQ(ChangeCurrentFolder(folder.Path().string()), 0);
    // With ";" as delimiter and a width of 3, "12;" fills the first line and ";34" the second. The
    // break is written as soon as the width is reached, hence the final line end that no item
    // asked for.
    const auto raised = Export(triMesh, "File: plugin.txt\nExpr: 12;\nExpr: ;34\nEnd file\n", 0, 0);
    ChangeCurrentFolder(before);
    EXPECT_FALSE(raised.has_value());
    EXPECT_TRUE(user.seen.empty());
    EXPECT_EQ(FileDialogCount(), 0u);
    EXPECT_EQ(exporttest::ReadFile(folder / "plugin.txt"), "12;\n;34\n");
}

TEST_F(ExportCommandTest, ARunThatBreaksReportsItsErrorAndLeavesNoLog) {
    GiveGrid(2, 2);
    kit::testing::AnswerFile(folder / "Model.exp");
    const auto raised = Export(grid, "File: $BaseName$\nExpr: 1 +\nLoop: Elements\nEnd loop\nEnd file\n", 0, 1);
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->messageId, 2022);
    EXPECT_FALSE(std::filesystem::exists(folder / "Export.err"));
}

}  // namespace

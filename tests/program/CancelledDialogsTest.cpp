// A command cancelled in its dialog changes nothing: the command before it
// stays the one Edit > Undo takes back, the project keeps its changed mark
// as it was, and its file the same bytes.  Each dialog-driven command of the
// layers, run as the main loop runs it and cancelled as a person cancels it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "document/commands/AImportLayerCommand.h"
#include "document/commands/ALayerPasteCommand.h"
#include "document/commands/AScaleCommand.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/ACommandHandler.h"
#include "framework/Commands.h"
#include "framework/SystemServices.h"
#include "export/AEditExpTmplateCommand.h"
#include "export/AExportDialog.h"
#include "export/AExportLayerByTemplateCommand.h"
#include "grid/AAGGCommand.h"
#include "grid/AGridAngleCommand.h"
#include "grid/AGridLayer.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/ADataLayer.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/AReadDataFromLayerCommand.h"
#include "kit/dialogs/answers.h"
#include "kit/testing/testing.h"
#include "meshlayers/ADoRenumberCommand.h"
#include "meshgen/AAMGCommand.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/AQuadMeshLayer.h"
#include "meshlayers/AReadMeshFromGridLayerCommand.h"
#include "meshlayers/AReadMeshFromLayerCommand.h"
#include "tests/document/MenuItemRecord.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/meshlayers/MeshLayerFixture.h"

namespace {

// Imported into both grid layers, so that each of them holds a grid when a command asks which one
// to use.
constexpr const char* kGrid = "2 3 1 10\n410.1\n20.2\n25.3\n505.5\n30.1\n30.2\n30.3\n";
// The fifth point repeats the first and closes the square from 400 to 600. The automatic grid case
// takes this contour as its domain.
constexpr const char* kOutline =
    "## Name:Outline\n# Points Count\tValue\n5\t1\n# X pos\tY pos\n400\t400\n600\t400\n600\t600\n400\t600\n"
    "400\t400\n";
// A closed ring, 80.6 wide and 69.6 high, that goes through the clipboard into "Density" as the
// command to be undone.
constexpr const char* kRing =
    "## Name:Ring\n# Points Count\tValue\n5\t1\n# X pos\tY pos\n510.1\t401.3\n590.7\t401.3\n"
    "590.7\t470.9\n510.1\t470.9\n510.1\t401.3\n";

// Builds the project that a case works on and supplies the scripted answers. The objects are put
// in directly, not through dispatched commands, so the paste made by the test is the command whose
// undo is watched.
class CancelledDialogsTest : public projecttest::ProjectTest {
protected:
    // A new project with a mesh, a grid and a circle, its window shown.
    void NewProjectWithObjects() {
        // Comes first because Layer() and the later steps reach everything through this pointer.
        project = NewProject();
        // The drawing area is made wide enough for all the objects below, so that no import has to
        // ask about extending it.
        ASSERT_EQ(static_cast<AScaleManager*>(project->GetScaleManager())
                      ->ScaleToRect(ARealRect(-100.0, -100.0, 1200.0, 1200.0)),
                  1);
        auto* mesh = dynamic_cast<AMeshLayer*>(Layer("TriMesh"));
        ASSERT_NE(mesh, nullptr);
        meshtest::TriangleGrid(mesh->GetGraphicMesh(), 4, 2);
        ImportText(*Layer("Grid"), kGrid);
        ImportText(*Layer("Domain Outline"), kOutline);
        // A quadrilateral layer, and a second grid to choose from.
        ASSERT_NE(project->GetLayerManager()->AddLayer("Quads", "QuadMesh", nullptr), nullptr);
        ALayer* second = project->GetLayerManager()->AddLayer("Second Grid", "Grid", nullptr);
        ASSERT_NE(second, nullptr);
        ImportText(*second, kGrid);
        // The leading asterisk marks the text as a picture description, as opposed to a plain list
        // of polygons.
        ImportText(*Layer("Maps"), "*Circle: {\nCenter: { X: 540.3 Y: 433.3 }\nRadius: 12.345\n}\n");
        project->GetMainWindow()->Show();
        kit::testing::Drain();
    }

    ALayer* Layer(const std::string& name) { return project->GetLayerManager()->FindLayerByName(name); }

    // Returns void because the ASSERT_ macros leave the function with a plain return. A null
    // importState means that the layer refused the text. Otherwise both parts of the result belong
    // to the caller: deleting them drops the undo record and the selection, while the imported
    // objects stay in the layer.
    void ImportText(ALayer& layer, const std::string& text) {
        std::istringstream in(text);
        const ALayerImportResult result = ImportIntoLayer(layer, in, 0, 0, static_cast<std::int64_t>(text.size()),
                                                          nullptr, "imported", "Import");
        ASSERT_NE(result.importState, nullptr) << layer.GetName();
        delete result.importState;
        delete result.selection;
    }

    // Runs the command as the main loop does.
    static void Run(ACommand* command) { command->Dispatch(); }

    // Cancel of the dialog that opens, in the window's own words.
    static std::function<void()> Cancel(const std::string& dialog) {
        // The name is captured by value because the answer is called long after Cancel has
        // returned. For "dGridLayersDBox" the script is "click dGridLayersDBox/Cancel*TButton".
        return [dialog] { kit::testing::PlayScriptText("click " + dialog + "/Cancel*TButton\n", "cancel.script"); };
    }

    // Reads the label from the refreshed menu item, so the test sees the wording a person would
    // see, such as "Undo Paste".
    std::string UndoLabel() { return projecttest::RefreshedMenuItem(*application, cmd::kUndo).label; }

    // Null until NewProjectWithObjects runs, and replaced by every further call, so layers found
    // through an earlier project must not be kept across cases.
    AMeshDocument* project = nullptr;
};

// Each case pastes a ring, records the state, runs one command that comes to nothing, and
// compares. The paste matters: with no earlier command, a lost undo could not be noticed.
TEST_F(CancelledDialogsTest, ACancelledCommandLeavesTheUndoTheChangedMarkAndTheFileAsTheyWere) {
    const std::string scaleCancel = "click dScaleObjectsDBox/Cancel*TButton\n";
    const struct {
        const char* name;
        const char* layer;
        // Sets up the reply before the command runs, since the dialog opens inside the command.
        std::function<void()> answer;
        // Builds the command late, because its layer exists only once the case has made its
        // project.
        std::function<ACommand*(ALayer&)> make;
    } cases[] = {
        {"Scale Objects of a mesh", "TriMesh", [&] { kit::testing::PlayScriptText(scaleCancel, "cancel.script"); },
         [](ALayer& layer) { return new AScaleCommand(AScaleCommand::kNumber, &layer); }},
        {"Scale Objects of a picture", "Maps", [&] { kit::testing::PlayScriptText(scaleCancel, "cancel.script"); },
         [](ALayer& layer) { return new AScaleCommand(AScaleCommand::kNumber, &layer); }},
        // Confirmed, but refused for its result: no more a change than a
        // cancel.
        {"Scale Objects refused for where it would carry the circle", "Maps",
         [] {
             // The refusal shows an alert, which needs its answer ready before the dialog is
             // confirmed.
             kit::testing::AnswerAlert(1);
             // Ctrl+A selects the factor already in the field, so that 1e308 replaces it instead
             // of being added to it. The radius alone, 12.345 times 1e308, is about 1.2e309 and
             // exceeds the largest double, about 1.8e308.
             kit::testing::PlayScriptText(
                 "key dScaleObjectsDBox/ScaleX*TField Ctrl+A\ntype dScaleObjectsDBox/ScaleX*TField 1e308\n"
                 "click dScaleObjectsDBox/Ok*TButton\n",
                 "refused.script");
         },
         [](ALayer& layer) { return new AScaleCommand(AScaleCommand::kNumber, &layer); }},
        {"Set Grid Angle", "Grid",
         [] { kit::testing::PlayScriptText("click dGridAngleDBox/Cancel*TButton\n", "cancel.script"); },
         [](ALayer& layer) { return new AGridAngleCommand(dynamic_cast<AGridLayer*>(&layer)); }},
        {"Renumber", "TriMesh",
         [] { kit::testing::PlayScriptText("click dRenumberDBox/Cancel*TButton\n", "cancel.script"); },
         [](ALayer& layer) {
             // The cast to a reference throws if the row names a layer of another kind, so a slip
             // in the table cannot pass as a cancelled command.
             return new ADoRenumberCommand(ADoRenumberCommand::kNumber, layer.GetNextHandler(),
                                           &dynamic_cast<AMeshLayer&>(layer).GetGraphicMesh());
         }},
        {"Import", "Density", [] { kit::testing::CancelFile(); },
         [](ALayer& layer) { return new AImportLayerCommand(AImportLayerCommand::kNumber, &layer); }},
        {"Read Data From Layer", "Data", Cancel(AReadDataFromLayerCommand::kDialog),
         [](ALayer& layer) { return new AReadDataFromLayerCommand(0, &dynamic_cast<ADataLayer&>(layer)); }},
        {"Read Mesh From Layer", "TriMesh", Cancel(AReadDataFromLayerCommand::kDialog),
         [](ALayer& layer) { return new AReadMeshFromLayerCommand(0, &dynamic_cast<AMeshLayer&>(layer)); }},
        {"Read Mesh From Grid of two", "Quads", Cancel("dGridLayersDBox"),
         [](ALayer& layer) {
             return new AReadMeshFromGridLayerCommand(0, layer.GetNextHandler(),
                                                      &dynamic_cast<AQuadMeshLayer&>(layer));
         }},
        {"Edit Export Template", "TriMesh", Cancel(AExportDialog::kResourceName),
         [](ALayer& layer) { return new AEditExpTmplateCommand(0, layer.GetNextHandler(), &layer); }},
        {"Export by Template, its options", "TriMesh", Cancel(AExportLayerByTemplateCommand::kOptionsDialog),
         [](ALayer& layer) {
             // The 1 before the last argument makes the command ask for its options first, and the
             // cancel happens there.
             return new AExportLayerByTemplateCommand(0, layer.GetNextHandler(), &layer, "", 1, 1);
         }},
        {"Export by Template, its file", "TriMesh", [] { kit::testing::CancelFile(); },
         [](ALayer& layer) {
             // With 0 in that place the options are passed over, and the first thing to cancel is
             // the choice of file.
             return new AExportLayerByTemplateCommand(0, layer.GetNextHandler(), &layer, "", 0, 1);
         }},
        {"Automatic Grid over a grid", "Grid", Cancel("dInactivateWithGridAngleDBox"),
         [this](ALayer& layer) {
             auto* domain = dynamic_cast<AContourLayer*>(Layer("Domain Outline"));
             // Contour 0 is the square from kOutline. The layer already holds kGrid, which is why
             // the command has something to ask before it makes a new grid.
             return new AAGGCommand(0, &dynamic_cast<AGridLayer&>(layer),
                                    domain->GetContourFamily()->GraphicContourAt(0));
         }},
        {"Generate Mesh of every domain", "TriMesh", Cancel("dMeshAllDBox"),
         [](ALayer& layer) {
             return AAMGCommand::Make(0, layer.GetNextHandler(), &dynamic_cast<AMeshLayer&>(layer), nullptr, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh project for every case keeps one case's paste and undo state out of the next.
        NewProjectWithObjects();
        kit::dialogs::ClearRecords();
        ALayer* layer = Layer(c.layer);
        ASSERT_NE(layer, nullptr);
        project->GetLayerManager()->SetCurrentLayer(layer);
        // The command before: a ring pasted into "Density".
        ALayer* density = Layer("Density");
        // Counted before the paste, to show first that the ring arrived and at the end that undo
        // removed it.
        const std::int32_t unpasted = density->CountObjects();
        ASSERT_TRUE(PutClipboardText(kRing));
        Run(new ALayerPasteCommand(ALayerPasteCommand::kNumber, density));
        ACommand* pasted = project->GetLastCommand();
        ASSERT_NE(pasted, nullptr);
        ASSERT_EQ(UndoLabel(), "Undo Paste");
        ASSERT_GT(density->CountObjects(), unpasted);
        // Taken before Save, so the later comparison also fails if saving itself alters the count.
        const std::int32_t changes = project->GetChangeCount();
        const std::vector<char> before = Save(*project);

        // The order is fixed: the reply is set up, the command runs into it, and the script is
        // then stopped so that nothing left of it reaches the undo below.
        c.answer();
        Run(c.make(*layer));
        kit::testing::StopScript();

        // Compares the command object itself, since another paste would carry the same label.
        EXPECT_EQ(project->GetLastCommand(), pasted);
        EXPECT_EQ(UndoLabel(), "Undo Paste");
        EXPECT_EQ(project->GetChangeCount(), changes) << "marked changed";
        // The bytes catch a change to the project that left the change count as it was.
        EXPECT_EQ(Save(*project), before);
        // Undo takes the paste back.
        Run(new AUndoRedoCommand(project));
        // The label alone would not prove that the paste can still be undone; the count returning
        // to its old value does.
        EXPECT_EQ(density->CountObjects(), unpasted);
    }
}

}  // namespace

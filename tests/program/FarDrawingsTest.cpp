// Objects as far out as a project keeps them are drawn without integer
// arithmetic running over: the sanitized build aborts on any that does.
// Each is drawn with the drawing fitted to it and with a view of a few
// units near the origin, where its corners lie far off the screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "document/commands/AImportLayerCommand.h"
#include "document/commands/AScaleCommand.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "kit/dialogs/answers.h"
#include "kit/testing/testing.h"
#include "tests/document/ProjectTestSupport.h"

namespace {

class FarDrawingsTest : public projecttest::ProjectTest {
protected:
    AScaleManager& Scale() { return *static_cast<AScaleManager*>(project->GetScaleManager()); }
    ALayer* Layer(const std::string& name) { return project->GetLayerManager()->FindLayerByName(name); }

    // Reads the text into the layer as a paste does; the drawing is
    // extended to what it reaches when it can be.
    void Paste(ALayer& layer, const std::string& text) {
        std::istringstream in(text);
        kit::testing::PlayScriptText("click dImportOutOfDrawSizeDialogBox/Ok*TButton\n", "extend.script");
        const ALayerImportResult result = ImportIntoLayer(layer, in, 0, 1, 0, nullptr, "pasted", "Paste");
        kit::testing::StopScript();
        ASSERT_NE(result.importState, nullptr) << layer.GetName();
        delete result.importState;
        delete result.selection;
    }

    // The project's window drawn with its layers as they are: fitted to
    // what the layers hold, then near the origin.
    void Draw() {
        project->GetMainWindow()->Show();
        for (const ARealRect& view : {ARealRect(), ARealRect(-5.0, -5.0, 10.0, 10.0)}) {
            if (!view.IsEmpty()) {
                ASSERT_EQ(Scale().ScaleToRect(view), 1);
            }
            project->GetLayerManager()->InvalidateDrawing();
            kit::testing::Drain();
        }
    }

    AMeshDocument* project = nullptr;
};

TEST_F(FarDrawingsTest, AMeshPastedAtTheLimitIsDrawn) {
    project = NewProject();
    kit::testing::AnswerAlert(1);
    ALayer* mesh = Layer("TriMesh");
    ASSERT_NE(mesh, nullptr);
    Paste(*mesh,
          "2 4\nN 1 -4.4e307 -4.4e307\nN 2 4.4e307 -4.4e307\nN 3 4.4e307 4.4e307\nN 4 -4.4e307 4.4e307\n"
          "E 1 1 2 3\nE 2 1 3 4\n");
    project->GetLayerManager()->SetCurrentLayer(mesh);
    Draw();
}

TEST_F(FarDrawingsTest, AGridScaledFarAlongOneAxisAndNearlyToNothingAlongTheOtherIsDrawn) {
    project = NewProject();
    ASSERT_EQ(Scale().ScaleToRect(ARealRect(-100.0, -100.0, 1200.0, 1200.0)), 1);
    ALayer* grid = Layer("Grid");
    ASSERT_NE(grid, nullptr);
    Paste(*grid, "2 3 1 10\n410.1\n20.2\n25.3\n505.5\n30.1\n30.2\n30.3\n");
    project->GetLayerManager()->SetCurrentLayer(grid);
    AScaleCommand scale(AScaleCommand::kNumber, grid);
    AScaleInfo& info = scale.GetInfo();
    info.scope = AScaleInfo::kCurrentLayer;
    info.uniform = 0;
    info.scaleX = 1e306;
    info.scaleY = 1e-300;
    scale.Apply();
    ASSERT_TRUE(scale.CanUndo()) << "the grid was scaled";
    Draw();
}

}  // namespace

// The global variables inside a project: layers' expressions use them, the
// project's automatic update decides their caching, they are renamed with
// the layers and they outlive neither the layers nor the project.  The
// project's settings by keyword.
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "document/layers/APreferences.h"
#include "document/functions/AVariableFunCx.h"
#include "document/layers/AVariableRec.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/GeneralValue.h"
#include "tests/document/NewProjectFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Runs on a new project and evaluates text on its layers, with the variables held by the project.
class ProjectGlobalsTest : public projecttest::NewProjectTest {
protected:
    ALayer* Layer(const char* name) const { return document->GetLayerManager()->FindLayerByName(name); }

    // The text evaluated on the layer "Data" at x.
    double Eval(const std::string& text, double x) {
        // Built anew for each call, so a value that stays the same between two calls must have
        // been kept by the variable and not by this expression.
        AExpression expression(Layer("Data"), HandlerForCode(48));
        expression.SetText(text);
        AEvaluateContext context(x, 0, 0);
        context.SetLayer(Layer("Data"));
        return expression.EvaluateReal(context);
    }
};

TEST_F(ProjectGlobalsTest, LayersUseTheVariablesAndTheProjectDecidesTheirCaching) {
    AVariableFunCx& globals = *document->GetGlobalVariables();
    globals.AddVariable("Here", HandlerForCode(48), "X() + 1", "Density");
    EXPECT_EQ(globals.GetVariable("Here")->GetLayer(), Layer("Density"));
    // The variable is found although its name is in lower case: (1 + 1) * 2 = 4.
    EXPECT_EQ(Eval("here * 2", 1), 4.0);
    document->SetAutomaticUpdate(0);
    EXPECT_EQ(Eval("Here", 2), 3.0);
    // With automatic update off the value 2 + 1 = 3 from the previous call is reused, although x
    // is now 5. RedrawAll discards it, and the next call gives 5 + 1 = 6.
    EXPECT_EQ(Eval("Here", 5), 3.0);
    document->RedrawAll();
    EXPECT_EQ(Eval("Here", 5), 6.0);
}

TEST_F(ProjectGlobalsTest, RenamingALayerRenamesTheVariablesLayerName) {
    AVariableFunCx& globals = *document->GetGlobalVariables();
    globals.AddVariable("Here", HandlerForCode(48), "X()", "density");
    // The list names the layer being renamed. The variable was given "density" in lower case and
    // must still follow the new name.
    void* items[] = {Layer("Density")};
    document->BeginRename();
    document->PrepareRename("Density", "Thickness", items);
    document->ApplyRename("Density", "Thickness");
    EXPECT_EQ(globals.LayerName("Here"), "Thickness");
}

TEST_F(ProjectGlobalsTest, AVariableOfARemovedLayerIsEvaluatedOnTheRoot) {
    AVariableFunCx& globals = *document->GetGlobalVariables();
    globals.AddVariable("Twice", HandlerForCode(48), "X() * 2", "Grid");
    EXPECT_EQ(Eval("Twice", 3), 6.0);
    ALayerManager& manager = *document->GetLayerManager();
    ASSERT_EQ(manager.RemoveLayer(Layer("Grid"), "Grid", 1, 1), 1);
    // The variable moves to the root layer but keeps "Grid" as its layer name. Its expression
    // still works there: 4 * 2 = 8.
    EXPECT_EQ(globals.GetVariable("Twice")->GetLayer(), manager.GetRootLayer());
    EXPECT_EQ(globals.LayerName("Twice"), "Grid");
    EXPECT_EQ(Eval("Twice", 4), 8.0);
}

TEST_F(ProjectGlobalsTest, TheProjectAnswersItsSettingsWithItsName) {
    GeneralValue value;
    ASSERT_EQ(document->GetSetting("ProjectName", value), 1);
    EXPECT_EQ(*value.TextValue(), document->GetName());
    // The project's name can be read as a setting but not set: the answer is 0, while copyIcon is
    // accepted with 1 and reaches the preferences.
    EXPECT_EQ(document->SetSetting("PROJECTNAME", value), 0);
    EXPECT_EQ(document->SetSetting("copyIcon", GeneralValue::Boolean(false)), 1);
    EXPECT_EQ(document->GetPreferences().copyIcon, false);
}

}  // namespace

// Layer names and parameters in the expressions of a whole project: the
// root's layer context sees the project's layers, and the project's three
// rename steps reach every parameter expression and global variable.
#include "document/project/AMeshDocument.h"

#include "document/layers/ALayer.h"
#include "document/functions/ALayerFunCx.h"
#include "document/layers/ALayerManager.h"
#include "document/functions/ARootLayerFunCx.h"
#include "document/functions/AVariableFunCx.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "tests/document/NewProjectFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace expr;

namespace {

// Evaluates and renames names across layers in a freshly made project. SetUp adds two layers to
// the project's own: Well2 with parameters Level and Head, and User, whose one parameter refers to
// Well2 both by its bare name and by Well2.Head. The tests keep raw pointers to the expressions
// they add, so they can read the text or the value again after a change. One test resolves names
// through the root layer and the global variables; the other drives the document's rename steps
// and compares the rewritten texts.
class ProjectReferencesTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        manager = document->GetLayerManager();
        well2 = manager->AddLayer("Well2", "Information", nullptr);
        well2->AddFunctionContext(new ALayerFunCx(well2));
        Parameter(well2, "Level", "2");
        head = Parameter(well2, "Head", "5");
        user = manager->AddLayer("User", "Information", nullptr);
        uses = Parameter(user, "Uses", "Well2 * 2 + Well2.Head");
    }
    // The text is set before the expression is handed to the layer, and the list is bound again
    // after each addition, so parameters can be added one at a time.
    AExpression* Parameter(ALayer* layer, const std::string& name, const std::string& text) {
        auto* expression = new AExpression();
        expression->SetText(text);
        layer->AddParameter(ALayer::kLayerParameters, name, "", RealHandler(), expression);
        layer->BindParameterList();
        return expression;
    }
    static std::string TextOf(AExpression* expression) {
        std::string text;
        expression->GetText(text);
        return text;
    }
    double Value(ALayer* layer, AExpression* expression) {
        AEvaluateContext context;
        context.SetLayer(layer);
        GeneralValue value;
        expression->Evaluate(context, value);
        return RealOf(value);
    }
    // The three steps run in this order on one item, which is passed in a one-entry array. They
    // work on the expressions; the test gives the layer its new name itself.
    void Rename(const std::string& oldName, const std::string& newName, void* item) {
        void* items[] = {item};
        document->BeginRename();
        document->PrepareRename(oldName, newName, items);
        document->ApplyRename(oldName, newName);
    }

    ALayerManager* manager = nullptr;
    ALayer* well2 = nullptr;
    ALayer* user = nullptr;
    AExpression* head = nullptr;
    AExpression* uses = nullptr;
};

TEST_F(ProjectReferencesTest, TheRootKnowsTheProjectsLayers) {
    ALayer* root = manager->GetRootLayer();
    ASSERT_GT(root->CountFunctionContexts(), 0);
    // The root's own context is expected last in its list; the check above keeps the index from
    // becoming -1.
    EXPECT_NE(dynamic_cast<ARootLayerFunCx*>(root->FunctionContextAt(root->CountFunctionContexts() - 1)), nullptr);
    EXPECT_EQ(Value(user, uses), 2 * 2 + 5);
    AVariableFunCx* globals = document->GetGlobalVariables();
    ASSERT_NE(globals, nullptr);
    globals->AddVariable("Twice", RealHandler(), "Well2 * 2", "");
    // This expression is no layer's parameter, so it gets its function context from User directly.
    // Twice is 2 * 2 = 4, and adding 1 gives 5.
    auto twice = std::make_unique<AExpression>(user->FunctionAware(), nullptr);
    twice->SetText("Twice + 1");
    EXPECT_EQ(Value(user, twice.get()), 5);
}

TEST_F(ProjectReferencesTest, RenamingALayerOrAParameterRewritesTheExpressions) {
    AVariableFunCx* globals = document->GetGlobalVariables();
    ASSERT_NE(globals, nullptr);
    globals->AddVariable("Twice", RealHandler(), "Well2 * 2", "");
    // Inside its own layer a parameter needs no layer prefix: Head is 5, so this gives 6.
    AExpression* own = Parameter(well2, "Next", "Head + 1");
    // The layers' own expressions are parsed before the rename.
    EXPECT_EQ(Value(user, uses), 9);
    EXPECT_EQ(Value(well2, own), 6);

    Rename("Well2", "Spring", well2);
    // The value is asked for only after the layer carries the new name, since the rewritten text
    // now looks for Spring.
    well2->SetName("Spring");
    EXPECT_EQ(TextOf(uses), "Spring * 2 + Spring.Head");
    EXPECT_EQ(Value(user, uses), 9);
    EXPECT_EQ(globals->ValueText("Twice"), "Spring * 2");

    Rename("Head", "Level2", head);
    EXPECT_EQ(TextOf(own), "Level2 + 1");
}

}  // namespace

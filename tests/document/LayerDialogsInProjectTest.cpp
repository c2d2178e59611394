// The layers' dialogs opened inside a real project, answered with a click on
// OK as a person would give it: the click must end the dialog.
#include "document/commands/AGotoPosCommand.h"
#include "document/commands/AScaleCommand.h"
#include "kit/dialogs/answers.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class LayerDialogsInProjectTest : public projecttest::NewProjectTest {};

TEST_F(LayerDialogsInProjectTest, OkEndsEveryLayerDialog) {
    ALayer* layer = document->GetLayerManager()->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    const struct {
        const char* dialog;
        std::function<void()> open;
    } cases[] = {
        {"dGotoPosDBox", [&] { AGotoPosCommand(AGotoPosCommand::kNumber, layer).DoIt(); }},
        {"dScaleObjectsDBox", [&] { AScaleCommand(AScaleCommand::kNumber, layer).DoIt(); }},
        {"dMinMaxDBox", [&] { layer->ColorRangeDialog(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        kit::testing::PlayScriptText(std::string("click ") + c.dialog + "/Ok*TButton\n", "dialog.script");
        // Without its OK bound the dialog would wait for input that never comes.
        EXPECT_NO_THROW(c.open());
        kit::testing::StopScript();
        EXPECT_EQ(kit::testing::FindWindow(c.dialog), nullptr) << "closed";
        EXPECT_EQ(document->FindNamedWindow("Ok*TButton"), nullptr) << "the dialog's children are its own";
        kit::dialogs::ClearRecords();
    }
}

}  // namespace

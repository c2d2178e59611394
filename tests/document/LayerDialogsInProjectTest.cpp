// The layers' dialogs opened inside a real project, answered with a click on
// OK as a person would give it: the click must end the dialog.
#include "document/commands/AGotoPosCommand.h"
#include "document/commands/AScaleCommand.h"
#include "kit/dialogs/answers.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace {

class LayerDialogsInProjectTest : public projecttest::NewProjectTest {};

TEST_F(LayerDialogsInProjectTest, OkEndsEveryLayerDialogWithWhatWasTyped) {
    ALayer* layer = document->GetLayerManager()->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->GetScaleManager(), nullptr);
    const ARealRect extent = layer->GetScaleManager()->GetDrawingArea();
    const ARealPoint target(extent.x + 0.9 * extent.width, extent.y + 0.9 * extent.height);
    AScaleCommand scale(AScaleCommand::kNumber, layer);
    // Replaces a field's text as a person would: all of it selected, then typed.
    const auto typeInto = [](const std::string& field, double value) {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << std::setprecision(17) << value;
        return "key " + field + " Ctrl+A\ntype " + field + " " + text.str() + "\n";
    };
    const struct {
        const char* dialog;
        std::string typed;
        std::function<void()> open;
        std::function<void()> check;
    } cases[] = {
        {"dGotoPosDBox", typeInto("dGotoPosDBox/X*TField", target.x) + typeInto("dGotoPosDBox/Y*TField", target.y),
         [&] { AGotoPosCommand(AGotoPosCommand::kNumber, layer).DoIt(); },
         // A position inside the drawing area is taken without a word (where
         // the view goes is the scroller's tests' business).
         [] {}},
        {"dScaleObjectsDBox", typeInto("dScaleObjectsDBox/ScaleX*TField", 2.5), [&] { scale.DoIt(); },
         [&] { EXPECT_DOUBLE_EQ(scale.GetInfo().scaleX, 2.5); }},
        {"dMinMaxDBox", typeInto("dMinMaxDBox/Min*TField", -3) + typeInto("dMinMaxDBox/Max*TField", 17.5),
         [&] { layer->ColorRangeDialog(); },
         [&] {
             EXPECT_DOUBLE_EQ(layer->GetColorMinimum(), -3);
             EXPECT_DOUBLE_EQ(layer->GetColorMaximum(), 17.5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        kit::testing::PlayScriptText(c.typed + "click " + c.dialog + "/Ok*TButton\n", "dialog.script");
        // Without its OK bound the dialog would wait for input that never comes.
        c.open();
        kit::testing::StopScript();
        EXPECT_EQ(kit::testing::FindWindow(c.dialog), nullptr) << "closed";
        EXPECT_EQ(document->FindNamedWindow("Ok*TButton"), nullptr) << "the dialog's children are its own";
        EXPECT_TRUE(kit::testing::Alerts().empty()) << "the typed values were refused";
        c.check();
        kit::dialogs::ClearRecords();
    }
}

}  // namespace

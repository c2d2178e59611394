// The layers' dialogs opened inside a real project, answered with a click on
// OK as a person would give it: the click must end the dialog.
#include "document/commands/AGotoPosCommand.h"
#include "document/commands/AScaleCommand.h"
#include "framework/AScroller.h"
#include "kit/dialogs/answers.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace {

class LayerDialogsInProjectTest : public projecttest::NewProjectTest {};

// Replaces a field's text as a person would: all of it selected, then typed.
std::string TypeInto(const std::string& field, double value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::setprecision(17) << value;
    return "key " + field + " Ctrl+A\ntype " + field + " " + text.str() + "\n";
}

TEST_F(LayerDialogsInProjectTest, OkEndsEveryLayerDialogWithWhatWasTyped) {
    ALayer* layer = document->GetLayerManager()->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->GetScaleManager(), nullptr);
    const ARealRect extent = layer->GetScaleManager()->GetDrawingArea();
    const ARealPoint target(extent.x + 0.9 * extent.width, extent.y + 0.9 * extent.height);
    AScaleCommand scale(AScaleCommand::kNumber, layer);
    const struct {
        const char* dialog;
        std::string typed;
        std::function<void()> open;
        std::function<void()> check;
    } cases[] = {
        {"dGotoPosDBox", TypeInto("dGotoPosDBox/X*TField", target.x) + TypeInto("dGotoPosDBox/Y*TField", target.y),
         [&] { AGotoPosCommand(AGotoPosCommand::kNumber, layer).DoIt(); },
         // A position inside the drawing area is taken without a word (where
         // the view goes is the scroller's tests' business).
         [] {}},
        {"dScaleObjectsDBox", TypeInto("dScaleObjectsDBox/ScaleX*TField", 2.5), [&] { scale.DoIt(); },
         [&] { EXPECT_DOUBLE_EQ(scale.GetInfo().scaleX, 2.5); }},
        {"dMinMaxDBox", TypeInto("dMinMaxDBox/Min*TField", -3) + TypeInto("dMinMaxDBox/Max*TField", 17.5),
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

// Go to Position on a mesh layer zoomed to 400 % on one corner of the
// drawing: the view scrolls so that the typed position comes well inside
// it, wherever it lies in the drawing.
TEST_F(LayerDialogsInProjectTest, GoToPositionBringsThePositionIntoTheView) {
    ALayerManager* manager = document->GetLayerManager();
    ALayer* layer = manager->FindLayerByName("TriMesh");
    ASSERT_NE(layer, nullptr);
    manager->SetCurrentLayer(layer);
    document->GetMainWindow()->Show();
    kit::testing::Drain();
    auto* scale = static_cast<AScaleManager*>(document->GetScaleManager());
    AScroller* view = document->GetDrawingScroller();
    ASSERT_NE(view, nullptr);
    const ARealRect extent = scale->GetDrawingArea();
    const auto at = [&](double u, double v) { return ARealPoint(extent.x + u * extent.width, extent.y + v * extent.height); };
    // How deep the point lies in the part of the drawing that the view
    // shows, in parts of its width and height; negative outside.
    const auto depth = [&](const ARealPoint& real) {
        ALocalPoint p;
        layer->RealToScreen(real, p);
        layer->LocalToAbs(p);
        view->AbsToLocal(p);
        ALocalRect visible;
        view->GetVisibleRect(visible);
        const double dx = std::min(p.x - visible.x, visible.x + visible.width - p.x) / double(visible.width);
        const double dy = std::min(p.y - visible.y, visible.y + visible.height - p.y) / double(visible.height);
        return std::min(dx, dy);
    };
    // Where the view is zoomed in, where the position lies: the middle, the
    // far corner, and the drawing's top left corner (the start of the
    // layer's pixels) from its bottom right.
    const struct {
        ARealPoint zoomedOn, target;
    } cases[] = {
        {at(0.05, 0.05), at(0.5, 0.5)},
        {at(0.05, 0.05), at(0.95, 0.95)},
        {at(0.95, 0.05), at(0.08, 0.92)},
    };
    for (const auto& c : cases) {
        const ARealPoint& target = c.target;
        SCOPED_TRACE(std::to_string(target.x) + ", " + std::to_string(target.y));
        scale->ZoomTo(4.0, view, &c.zoomedOn);
        kit::testing::Drain();
        ASSERT_LT(depth(target), 0.0) << "out of sight at 400 %";
        kit::testing::PlayScriptText(TypeInto("dGotoPosDBox/X*TField", target.x) +
                                         TypeInto("dGotoPosDBox/Y*TField", target.y) +
                                         "click dGotoPosDBox/Ok*TButton\n",
                                     "goto.script");
        AGotoPosCommand(AGotoPosCommand::kNumber, layer).DoIt();
        kit::testing::StopScript();
        EXPECT_TRUE(kit::testing::Alerts().empty());
        EXPECT_GE(depth(target), 0.1) << "the position is in the middle 80 % of the view";
        EXPECT_DOUBLE_EQ(scale->GetZoom(), 4.0) << "the zoom stays";
    }
}

}  // namespace

// The layers dialog on a new project: its combos and panels, the apply cycle
// that makes Cancel keep what was applied, the numbering of names, and the
// edits of single layers with their refusals.
#include "dialogs/LayerNumbering.h"
#include "dialogs/LayersDialogTypes.h"
#include "document/layers/AParameterInfo.h"
#include "document/project/ADoLayersDialogCommand.h"
#include "document/project/AMeshDocument.h"
#include "expression/ExpressionValues.h"
#include "expression/XPlugInHost.h"
#include "infolayers/AContourLayer.h"
#include "pluginapi/PlugInInterface.h"
#include "tests/dialogs/LayersDialogTestSupport.h"
#include "tests/infolayers/ContourTestSupport.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/shell/SamplePlugInFixture.h"

#include <set>

namespace {

using layersdialogtest::LayersDialogTest;
namespace ld = layersdialog;

// The tests drive the layers dialog mostly through its own methods and compare two sides: what its
// combos, panels and buttons show, and what the project's layer manager holds. Select makes a
// layer's row the layer row, on which the Do methods act, so it comes before the edit. Some edits
// reach the manager at once and others wait in the dialog for the next applied edit or for OK, so
// the way a dialog is closed matters to the result. Rows count from 1 and the manager's layers
// from 0. Layers are looked up by name again after an edit, because a change of type puts a new
// object in the old one's place.
const std::vector<std::string> kAlgorithms = {"Nearest Contour method", "Exact Contour method",
                                              "Interpolation method"};

TEST_F(LayersDialogTest, WithoutPlugInsTheCombosOfferTheThreeMethodsAndDefault) {
    Open();
    EXPECT_EQ(dialog->ComboLabels("ContourAlgs"), kAlgorithms);
    EXPECT_EQ(dialog->ComboLabels("InterpolationMethod"), std::vector<std::string>{"Default"});
}

TEST_F(LayersDialogTest, ThePlugInsMethodsFollowDefaultInReverseOrder) {
    // Made before Open, so that the plug-ins' methods are there when the dialog fills its combos.
    sampletest::SampleHost host;
    std::vector<const APIEDescriptor*> descriptors;
    XPlugInHost::Installed()->ListPIEsOfCategory(kAPIEInterpolation, descriptors);
    // With fewer than two methods the reverse order could not be told from the plain one.
    ASSERT_GE(descriptors.size(), 2u) << "the sample offers two methods";
    std::vector<std::string> methods;
    for (auto it = descriptors.rbegin(); it != descriptors.rend(); ++it) methods.emplace_back((*it)->name);
    Open();
    std::vector<std::string> interpolation{"Default"};
    interpolation.insert(interpolation.end(), methods.begin(), methods.end());
    EXPECT_EQ(dialog->ComboLabels("InterpolationMethod"), interpolation);
    std::vector<std::string> algorithms = kAlgorithms;
    algorithms.insert(algorithms.end(), methods.begin(), methods.end());
    EXPECT_EQ(dialog->ComboLabels("ContourAlgs"), algorithms);

    // A plug-in method chosen for a domain is its interpolation plug-in,
    // and selecting the row again shows it.
    Select("Domain Outline");
    // The three methods of kAlgorithms take the indices 0 to 2, so 3 is the first plug-in's
    // method. Selecting sets the combo; the Do call after it acts on the choice, as it would after
    // a person's.
    dialog->SelectComboIndex("ContourAlgs", 3);
    dialog->DoContourAlgChoice();
    EXPECT_EQ(Layer("Domain Outline")->GetLayerInfoConst().GetInterpolationPIE(), methods[0]);
    EXPECT_EQ(Layer("Domain Outline")->GetLayerInfoConst().GetInterpretationMethod(), ALayerInfo::kInterpolate);
    // Going to another row and back makes the combo show what the layer holds and not what was
    // last selected in it.
    Select("Density");
    Select("Domain Outline");
    EXPECT_EQ(dialog->GetComboLabel("ContourAlgs"), methods[0]);

    // A data layer's method: a plug-in's name, and "Default" none.
    Select("Data");
    // Only "Default" stands before the plug-ins here, so the same method has index 1 and not 3.
    dialog->SelectComboIndex("InterpolationMethod", 1);
    dialog->DoInterpolationChoice();
    EXPECT_EQ(Layer("Data")->GetLayerInfoConst().GetInterpolationPIE(), methods[0]);
    Select("Grid");
    Select("Data");
    EXPECT_EQ(dialog->GetComboLabel("InterpolationMethod"), methods[0]);
    dialog->SelectComboIndex("InterpolationMethod", 0);
    dialog->DoInterpolationChoice();
    // "Default" is stored as an empty name, not as the word.
    EXPECT_EQ(Layer("Data")->GetLayerInfoConst().GetInterpolationPIE(), "");
}

TEST_F(LayersDialogTest, TheDomainAndDensityCombosChooseTheMeshsLayers) {
    Open();
    // A new layer goes in after the layer row. Starting from Data puts it behind Density, which is
    // why it comes last in the combo below.
    Select("Data");
    dialog->DoNewLayer();
    dialog->SetLayerName(dialog->GetLayerRow(), "Recharge", false, true);
    Select("TriMesh");
    EXPECT_EQ(dialog->ComboLabels("Density"), (std::vector<std::string>{"Domain Outline", "Density", "Recharge"}));
    dialog->SelectComboLabel("Density", "Recharge");
    dialog->DoDensityChoice();
    EXPECT_EQ(Layer("TriMesh")->GetLayerInfoConst().GetDensityLayer(), Layer("Recharge"));
    // The choice of a density layer must leave the mesh's domain alone.
    EXPECT_EQ(Layer("TriMesh")->GetLayerInfoConst().GetDomainLayer(), Layer("Domain Outline"));
    Select("Grid");
    Select("TriMesh");
    EXPECT_EQ(dialog->GetComboLabel("Density"), "Recharge");
}

TEST_F(LayersDialogTest, HelpOpensTheDialogsPage) {
    // Static because the lambda below captures nothing, and such a lambda can still use a variable
    // of static storage.
    static std::string opened;
    const AHelpPageOpener previous = SetHelpPageOpener([](const std::string& page) { opened = page; });
    Open();
    kit::testing::Click(Child("Help*TButton"));
    kit::testing::Drain();
    // The opener is set outside the dialog, so without this a later test's help would still end in
    // the lambda above.
    SetHelpPageOpener(previous);
    EXPECT_EQ(opened, "LayersDialogBox.html");
}

TEST_F(LayersDialogTest, TheTimePanelShowsOnlyWithTheTimeFeatures) {
    for (const bool time : {false, true}) {
        // Set while no dialog is open; each round opens a new one, which shows the setting as it
        // is then.
        document->GetPreferences().enableTime = time;
        Open();
        EXPECT_EQ(Shown(ld::kTimePanel), time);
        Close();
    }
}

TEST_F(LayersDialogTest, ThePanelsFollowTheLayerRowsType) {
    // A new project has no group, so one is added for the last case, before Open so that the
    // dialog has a row for it.
    manager->AddLayer("Folder", "Group", nullptr);
    const struct {
        const char* layer;
        // cells stands for the panel of the sub-parameters and nodes for the button of the node
        // parameters. The grid has the first without the second, unlike the two meshes.
        bool geo, contour, data, parameters, cells, nodes;
    } cases[] = {
        {"Domain Outline", false, true, false, true, false, false},
        {"Density", false, true, false, true, false, false},
        {"TriMesh", true, false, false, true, true, true},
        {"QuadMesh", true, false, false, true, true, true},
        {"Grid", true, false, false, true, true, false},
        {"Data", false, false, true, true, false, false},
        {"Maps", false, false, false, false, false, false},
        {"Folder", false, false, false, false, false, false},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        Select(c.layer);
        EXPECT_EQ(Shown(ld::kGeoSelectPanel), c.geo);
        EXPECT_EQ(Shown(ld::kContourAlgPanel), c.contour);
        EXPECT_EQ(Shown(ld::kDataInfoPanel), c.data);
        EXPECT_EQ(Shown(ld::kParametersPanel), c.parameters);
        EXPECT_EQ(Shown(ld::kSubParamsPanel), c.cells);
        // The button's state is compared only where the panel with the sub-parameters is shown.
        if (c.cells) {
            EXPECT_EQ(Shown(ld::kNodeParamsButton), c.nodes);
        }
    }
    // A mesh shows its domain and density layers.
    Select("TriMesh");
    EXPECT_EQ(dialog->GetComboLabel("Geographic"), "Domain Outline");
    EXPECT_EQ(dialog->GetComboLabel("Density"), "Density");
    // A density can come from a domain layer as well as from an information layer, in the order of
    // the layers.
    EXPECT_EQ(dialog->ComboLabels("Density"), (std::vector<std::string>{"Domain Outline", "Density"}));
}

TEST_F(LayersDialogTest, CancelKeepsWhatWasAppliedAndLosesWhatWaited) {
    // A new name is applied at once and so outlives Cancel. A lock waits and is lost, unless an
    // edit that applies follows it: hiding the layer carries the waiting lock along.
    const struct {
        const char* edits;
        bool renamed, locked;
    } cases[] = {
        {"rename", true, false},
        {"lock", false, false},
        {"lock then hide", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edits);
        Open();
        const std::int32_t row = RowNamed("Data");
        const std::string edits = c.edits;
        if (edits == "rename") dialog->SetLayerName(row, "Wells", true, true);
        // The third case matches this line and the next. The lock has to come first, since it is
        // the hiding that applies it.
        if (edits.starts_with("lock")) dialog->SetLayerLock(row, ALayerInfo::kLockUnits);
        if (edits.ends_with("hide")) dialog->SetLayerVisible(row, 0);
        Close();
        ALayer* layer = Layer(c.renamed ? "Wells" : "Data");
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetLockFlags() == ALayerInfo::kLockUnits, c.locked);
        // Every case looks for "Data", unlocked and visible, so the layer itself is put back and
        // not just the dialog closed.
        if (c.renamed) layer->GetLayerInfo().SetName("Data");
        layer->GetLayerInfo().SetLockFlags(0);
        layer->GetLayerInfo().SetVisible(1);
    }
}

TEST_F(LayersDialogTest, WithoutTheChangeLockSettingLocksStay) {
    document->GetPreferences().changeLayerLock = false;
    Open();
    EXPECT_FALSE(dialog->ChangeLockAllowed());
    dialog->SetLayerLock(RowNamed("Data"), ALayerInfo::kInhibitDelete);
    // OK would apply a lock that waited, so flags of 0 afterwards mean that the edit was refused
    // and not merely lost.
    dialog->DoOK(nullptr, 0);
    EXPECT_EQ(Layer("Data")->GetLockFlags(), 0);
}

TEST_F(LayersDialogTest, OkAppliesTheEditsThatWaited) {
    Open();
    const std::int32_t row = RowNamed("Data");
    dialog->SetLayerLock(row, ALayerInfo::kInhibitDelete);
    dialog->DoOK(nullptr, 0);
    EXPECT_EQ(Layer("Data")->GetLockFlags(), ALayerInfo::kInhibitDelete);
}

TEST(LayerNumberingTest, TrailingDigitsCountUpFromTheirNumber) {
    // Only the digits at the end count: "R2D2" tries R2D3, finds it taken and answers R2D4. "7" is
    // all digits and has no stem to count on, so a 1 is added and gives "71". "Density" becomes
    // "Density1" even when nothing is taken.
    const struct {
        const char* name;
        std::set<std::string> taken;
        const char* numbered;
    } cases[] = {
        {"Density", {}, "Density1"},
        {"Density", {"Density1"}, "Density2"},
        {"Density1", {"Density2"}, "Density3"},
        {"Layer09", {}, "Layer10"},
        {"7", {}, "71"},
        {"R2D2", {"R2D3"}, "R2D4"},
    };
    for (const auto& c : cases) {
        const auto taken = [&](const std::string& name) { return c.taken.contains(name); };
        EXPECT_EQ(NumberedName(c.name, taken), c.numbered) << c.name;
    }
    const std::set<std::string> used{"New Layer", "New Layer 1"};
    // This one sets the number off with a blank, and skips both the bare name and the 1, as they
    // are used.
    EXPECT_EQ(FirstFreeName("New Layer", [&](const std::string& name) { return used.contains(name); }),
              "New Layer 2");
}

TEST_F(LayersDialogTest, NewLayersAreNumberedWithABlank) {
    Open();
    dialog->DoNewLayer();
    dialog->DoNewLayer();
    const std::vector<std::string> names = LayerNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "New Layer"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "New Layer 1"), names.end());
    // Each comes after the layer row and becomes it.
    EXPECT_EQ(dialog->Row(dialog->GetLayerRow()).GetName(), "New Layer 1");
    EXPECT_EQ(dialog->Row(dialog->GetLayerRow() - 1).GetName(), "New Layer");
    // The layer made first, so its name has no number.
    const ALayerInfo& info = Layer("New Layer")->GetLayerInfoConst();
    EXPECT_EQ(info.GetTypeName(), "Information");
    EXPECT_EQ(info.GetUnits(), "Units");
    ASSERT_EQ(info.CountParameters(ALayerInfo::kAllKinds), 1);
    // The parameter of a new information layer bears the layer's own name.
    EXPECT_EQ(info.GetParameterName(ALayerInfo::kAllKinds, 0), "New Layer");
}

TEST_F(LayersDialogTest, LayerNamesAreRepairedAndMadeUnique) {
    // A leading digit and the sign are each replaced by an underscore. "density" counts as a
    // duplicate of "Density", so case makes no difference there, while "Maps2" is no duplicate of
    // "Maps".
    const struct {
        const char* typed;
        const char* stored;
        bool invalid, duplicate;
    } cases[] = {
        {"1x", "_x", true, false},
        {"density", "density1", false, true},
        {"Maps2", "Maps2", false, false},
        {"A+B", "A_B", true, false},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The alerts pile up over the cases, so each case looks only at those after this count.
        const std::size_t before = kit::testing::Alerts().size();
        const std::int32_t row = RowNamed("Data");
        dialog->SetLayerName(row, c.typed, true, true);
        EXPECT_EQ(dialog->Row(row).GetName(), c.stored);
        EXPECT_NE(Layer(c.stored), nullptr);
        const auto& alerts = kit::testing::Alerts();
        // An ASSERT, because the lines below read alerts[before] and the last alert, which must
        // exist. A name can cost one alert for its characters and one for being used.
        ASSERT_EQ(alerts.size(), before + (c.invalid ? 1 : 0) + (c.duplicate ? 1 : 0));
        if (c.invalid) {
            EXPECT_EQ(alerts[before].text, "The name '" + std::string(c.typed) +
                                               "' cannot be used in a calculation because it begins with a digit or "
                                               "contains '+', '-', '*', '/' etc. Those characters were replaced by "
                                               "underscore ('_').");
        }
        if (c.duplicate) {
            EXPECT_EQ(alerts.back().text, "This name is already used by another one, a number was added to it.");
        }
        // Gives the layer its old name back, by which the next case finds its row.
        dialog->SetLayerName(row, "Data", false, true);
    }
}

TEST_F(LayersDialogTest, RemovingTheOnlyLayerWhileCurrentBeeps) {
    ALayerInfoPtrBlock list;
    std::int32_t current = 0;
    manager->FillLayerInfoList(list, current);
    // Taking every other layer out also removes the mesh that Density serves, so the refusal below
    // comes from its being the only layer.
    std::erase_if(list, [](const auto& entry) { return entry->GetName() != "Density"; });
    // The layer that was current may be among those removed, so the one that stays is marked
    // before the list is applied.
    list[0]->SetCurrentMark(1);
    manager->ApplyLayerInfoList(list, 0, 0);
    Open();
    ASSERT_EQ(dialog->CountRows(), 1);
    EXPECT_FALSE(Enabled(ld::kRemoveButton));
    const int beeps = kit::testing::Beeps();
    // Called directly, past the disabled button, to show that the method refuses by itself.
    dialog->DoRemoveLayer();
    EXPECT_EQ(kit::testing::Beeps(), beeps + 1);
    EXPECT_EQ(LayerNames(), std::vector<std::string>{"Density"});
}

TEST_F(LayersDialogTest, ALayerThatServesAnotherCanNeitherGoNorChangeType) {
    // role is the word that the alert uses for what the layer is to TriMesh.
    const struct {
        const char* layer;
        const char* role;
    } cases[] = {{"Domain Outline", "Domain"}, {"Density", "Density"}};
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        Select(c.layer);
        const std::vector<std::string> before = LayerNames();
        dialog->DoRemoveLayer();
        EXPECT_EQ(LastAlert(), std::string("Sorry, this layer is marked as the ") + c.role +
                                   " of layer \"TriMesh\" and can't be removed...");
        // 0 answers that the type was not changed. This refusal has its own text, so the last
        // alert shows that it came and not the one for removing.
        EXPECT_EQ(dialog->ChangeLayerType(dialog->GetLayerRow(), "Data"), 0);
        EXPECT_EQ(LastAlert(), std::string("Sorry, you can't change this layer's type since it is marked as the ") +
                                   c.role + " of layer \"TriMesh\"...");
        EXPECT_EQ(LayerNames(), before);
        EXPECT_EQ(Layer(c.layer)->GetLayerInfoConst().GetTypeName(), c.layer == std::string("Density")
                                                                           ? "Information"
                                                                           : "Domain");
    }
}

TEST_F(LayersDialogTest, VisibilityAndTheCurrentLayer) {
    Open();
    const std::int32_t current = RowNamed(manager->GetCurrentLayer()->GetName());
    dialog->SetLayerVisible(current, 0);
    EXPECT_EQ(manager->GetCurrentLayer()->IsVisible(), 1) << "hiding the current layer does nothing";

    const std::int32_t data = RowNamed("Data");
    // Hiding the current layer does nothing, so the checks below mean something only if Data is
    // another one.
    ASSERT_NE(data, current);
    dialog->SetLayerVisible(data, 0);
    EXPECT_EQ(Layer("Data")->IsVisible(), 0);
    dialog->SetCurrentLayerRow(data);
    EXPECT_EQ(manager->GetCurrentLayer(), Layer("Data"));
    EXPECT_EQ(Layer("Data")->IsVisible(), 1) << "a hidden layer made current is shown";
    EXPECT_TRUE(dialog->LayersChanged());
}

TEST_F(LayersDialogTest, ADuplicateIsNotCurrentAndFollowsItsSource) {
    Open();
    const std::string source = manager->GetCurrentLayer()->GetName();
    Select(source);
    // Worked out before the duplicate exists. Afterwards its name would be taken, and the same
    // call would go on to the next number.
    const std::string copy = NumberedName(source, [&](const std::string& name) { return Layer(name) != nullptr; });
    dialog->DoDuplicateLayer();
    ASSERT_NE(Layer(copy), nullptr);
    EXPECT_EQ(manager->GetCurrentLayer()->GetName(), source);
    EXPECT_EQ(manager->IndexOfLayer(Layer(copy)), manager->IndexOfLayer(Layer(source)) + 1);
    EXPECT_NE(Layer(copy)->GetParameterExpression(ALayerInfo::kAllKinds, 0),
              Layer(source)->GetParameterExpression(ALayerInfo::kAllKinds, 0))
        << "the duplicate owns its expressions";
}

TEST_F(LayersDialogTest, DuplicatingAnInformationLayerRenamesItsNamedParameter) {
    Open();
    Select("Density");
    dialog->DoDuplicateLayer();
    ASSERT_NE(Layer("Density1"), nullptr);
    // The parameter shares the layer's name, so it follows the copy to "Density1", while the
    // source keeps its own.
    EXPECT_EQ(ParameterNames("Density1").front(), "Density1");
    EXPECT_EQ(ParameterNames("Density").front(), "Density");
}

TEST_F(LayersDialogTest, ChangingANonEmptyLayersTypeAsksFirst) {
    Open();
    Select("Data");
    dialog->DoNewLayer();
    // The new layer is an information layer and holds contours; the cast gives access to
    // AddContour, and one square is enough to make it non-empty.
    auto* layer = dynamic_cast<AContourLayer*>(Layer("New Layer"));
    ASSERT_NE(layer, nullptr);
    layer->AddContour(contourtest::NewContour(contourtest::Square(0, 0, 4)), true);
    const std::int32_t row = dialog->GetLayerRow();
    // No: nothing changes.
    EXPECT_EQ(dialog->ChangeLayerType(row, "Data"), 0);
    EXPECT_EQ(LastAlert(), "This layer is not empty, changing the layer type will clear it.\nDo you want to continue?");
    EXPECT_EQ(Layer("New Layer"), layer);
    EXPECT_EQ(layer->GetLayerInfoConst().GetTypeName(), "Information");
    // Yes: a data layer of the same name in its place.
    kit::testing::AnswerAlert(4);
    // The answer was set beforehand because the question is asked inside this call, which returns
    // 1 when the type has changed.
    EXPECT_EQ(dialog->ChangeLayerType(row, "Data"), 1);
    // Looked up again: the layer with the new type is another object, and the old pointer must not
    // be used any more.
    ALayer* changed = Layer("New Layer");
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->GetLayerInfoConst().GetTypeName(), "Data");
    EXPECT_EQ(changed->IsEmpty(), 1);
    // The same place as before: row 7, for example, is the manager's index 6.
    EXPECT_EQ(manager->IndexOfLayer(changed), row - 1);
}

TEST_F(LayersDialogTest, ANewLayerBecomesADomainWithItsDensityParameter) {
    Open();
    dialog->DoNewLayer();
    const std::int32_t row = dialog->GetLayerRow();
    EXPECT_TRUE(dialog->CanChangeType(row, true));
    // The new layer is still empty, so no question is asked and no answer has to be arranged.
    EXPECT_EQ(dialog->ChangeLayerType(row, "Domain"), 1);
    const ALayerInfo& info = Layer("New Layer")->GetLayerInfoConst();
    EXPECT_EQ(info.GetTypeName(), "Domain");
    // The units "Units" and the parameter named after the layer give way to those of a domain.
    EXPECT_EQ(info.GetUnits(), "Density");
    EXPECT_EQ(info.GetParameterName(ALayerInfo::kAllKinds, 0), "Density");
    // It stays new: its type may change again.
    EXPECT_TRUE(dialog->CanChangeType(dialog->GetLayerRow(), true));
    // The row is asked for again instead of using the number from before the first change.
    EXPECT_EQ(dialog->ChangeLayerType(dialog->GetLayerRow(), "Grid"), 1);
    EXPECT_EQ(Layer("New Layer")->GetLayerInfoConst().GetTypeName(), "Grid");
}

TEST_F(LayersDialogTest, LayersMoveUpAndDownButNotPastTheEnds) {
    Open();
    Select("Data");
    const std::vector<std::string> before = LayerNames();
    dialog->DoLayerUp();
    std::vector<std::string> after = LayerNames();
    const auto at = std::find(after.begin(), after.end(), "Data") - after.begin();
    // The layer that stood where Data is now must have gone one place down, which shows an
    // exchange of neighbours and not a move to somewhere else.
    EXPECT_EQ(before[static_cast<std::size_t>(at)], after[static_cast<std::size_t>(at) + 1]);
    // The layer row goes along with the moved layer; without that, the step down below would move
    // another one.
    EXPECT_EQ(dialog->Row(dialog->GetLayerRow()).GetName(), "Data");
    dialog->DoLayerDown();
    EXPECT_EQ(LayerNames(), before);
    dialog->SelectLayerRow(1);
    EXPECT_FALSE(Enabled(ld::kUpButton));
    // The button is disabled on the first row, and the method called without it must leave the
    // order alone too.
    dialog->DoLayerUp();
    EXPECT_EQ(LayerNames(), before);
}

TEST_F(LayersDialogTest, RemovingTheCurrentLayerMakesItsNeighbourCurrent) {
    Open();
    Select("Data");
    // The layer row and the current layer are separate marks. Select has set the first, which says
    // what is removed; this sets the second, so that the removal takes the current layer.
    dialog->SetCurrentLayerRow(RowNamed("Data"));
    dialog->DoRemoveLayer();
    EXPECT_EQ(Layer("Data"), nullptr);
    ASSERT_NE(manager->GetCurrentLayer(), nullptr);
    EXPECT_EQ(manager->GetCurrentLayer()->GetName(), "Maps");
}

TEST_F(LayersDialogTest, Command520OpensTheDialogAndOkKeepsThePersonsEdits) {
    // Taken before the command runs, since the new layer shifts those behind it.
    const std::int32_t currentAt = manager->IndexOfLayer(manager->GetCurrentLayer());
    editortest::Steps steps;
    // One step does all the work: each Drain has the clicks before it handled, so the next line
    // finds their result in the dialog.
    steps.steps = {[&] {
        auto* open = dynamic_cast<ALayersDialog*>(editortest::OpenDialog(ALayersDialog::kResourceName));
        ASSERT_NE(open, nullptr);
        kit::testing::Click(kit::testing::FindChild(open->GetKitWindow(), ld::kNewButton));
        kit::testing::Drain();
        open->SetLayerName(open->GetLayerRow(), "Recharge", true, true);
        kit::testing::Click(kit::testing::FindChild(open->GetKitWindow(), ld::kNewParamButton));
        // The second parameter gets the same base name, and so the number 1 after a blank.
        kit::testing::Click(kit::testing::FindChild(open->GetKitWindow(), ld::kNewParamButton));
        kit::testing::Drain();
        // Index 1 is the first of the two added parameters, as index 0 is the one named after the
        // layer.
        open->SetParameterValueType(expr::IntegerHandler(), 1, 0);
        kit::testing::Click(kit::testing::FindChild(open->GetKitWindow(), ld::kUpButton));
        kit::testing::Drain();
        kit::testing::Click(kit::testing::FindChild(open->GetKitWindow(), "Ok*TButton"));
    }};
    // Has to stand before DoIt, which runs the dialog and comes back when the step has clicked OK.
    kit::SetInputSupplier(&steps);
    ADoLayersDialogCommand command(520, document.get());
    command.DoIt();
    EXPECT_TRUE(steps.AllTaken());
    ALayer* recharge = Layer("Recharge");
    ASSERT_NE(recharge, nullptr);
    EXPECT_EQ(ParameterNames("Recharge"),
              (std::vector<std::string>{"Recharge", "New Parameter", "New Parameter 1"}));
    EXPECT_EQ(recharge->GetLayerInfoConst().GetParameterTypeName(ALayerInfo::kAllKinds, 1), "Integer");
    EXPECT_EQ(recharge->GetLayerInfoConst().GetMark(), 0) << "OK ends the new marks";
    // Made after the current layer's row, then moved up above it.
    EXPECT_EQ(manager->IndexOfLayer(recharge), currentAt);
    EXPECT_EQ(kit::testing::FindWindow(ALayersDialog::kResourceName), nullptr);
}

}  // namespace

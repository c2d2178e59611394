// The layers dialog's two lists on a new project: the clicks of the layers
// list (current layer, lock and type menus, tags, units) with its keys and
// in-place names, and the parameters list's value cell, locks, timed flag
// and data-layer rows; and both lists as they look.
#include "dialogs/ALayerParamsList.h"
#include "dialogs/ALayersList.h"
#include "dialogs/ATagsDialog.h"
#include "dialogs/LayersDialogTypes.h"
#include "document/layers/AParameterInfo.h"
#include "document/project/AMeshDocument.h"
#include "document/project/XDialogServices.h"
#include "infolayers/ADataLayer.h"
#include "kit/core/keys.h"
#include "kit/objects/menu.h"
#include "kit/testing/Capture.h"
#include "tests/dialogs/LayersDialogTestSupport.h"
#include "tests/dialogs/ListCellTyping.h"
#include "tests/dialogs/ListClicks.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/kit/backend/Xvfb.h"
#include "tests/support/ScopedLayerTypes.h"
#include "tests/support/StoredSnapshots.h"

#include <algorithm>
#include <map>

namespace {

using layersdialogtest::LayersDialogTest;
// Passed as the kind filter, so a parameter's index counts over all kinds. With it, list row 1 is
// index 0, row 2 is index 1 and so on.
constexpr std::int32_t kAll = ALayerInfo::kAllKinds;
using LL = ALayersList;
using PL = ALayerParamsList;

// The expression editor as a person who types `answer` and confirms.
class ScriptedEditor : public XDialogServices {
public:
    // Install hands back the services that were in place. The destructor puts them back, so the
    // editor answers only while this object lives, and nested ones must go in reverse order.
    ScriptedEditor() : previous_(XDialogServices::Install(this)) {}
    ~ScriptedEditor() override { XDialogServices::Install(previous_); }
    bool EditExpression(AExpressionEditRequest& request) override {
        ++runs;
        // The request carries the text both ways, so the incoming text is saved before the next
        // line overwrites it with the answer. Returning true then counts as confirming.
        opened = request.text;
        request.text = answer;
        return true;
    }
    int runs = 0;
    std::string opened;
    std::string answer = "Rate * 2";

private:
    XDialogServices* previous_;
};

// A layer's stand-in that holds override values of every parameter.
class OverriddenLayer : public XLayerInfoOwner {
public:
    XSaveable* Saveable() override { return nullptr; }
    XFunctionAware* FunctionAware() override { return nullptr; }
    void RenameLayer(const std::string&) override {}
    void InvalidateReferences(const std::string&, AExpression*, int) override {}
    // Answers yes for whatever parameter is asked about, so a layer copy that has this as its
    // owner counts as overridden without real override values being set up.
    bool HasOverrideValues(std::int32_t, std::int32_t) override { return true; }
};

// Each helper goes through the dialog pointer or looks the row up by name at the time of the call.
// Tests can therefore close and reopen the dialog, or add layers, without holding stale lists or
// row numbers.
class LayersListTest : public LayersDialogTest {
protected:
    ALayersList& Layers() { return *dialog->GetLayersList(); }
    ALayerParamsList& Params() { return *dialog->GetParamsList(); }
    kit::Widget* LayersWidget() { return Layers().GetKitWidget(); }
    kit::Widget* ParamsWidget() { return Params().GetKitWidget(); }
    // Clicks a cell of the layers list of the named layer's row.
    void ClickLayer(const std::string& name, int col, int fromLeft = 4) {
        dialogstest::ClickCell(LayersWidget(), col, RowNamed(name), fromLeft, false);
    }
    // Rows count from 1 here, because row 0 is the title row. A fromLeft of 4 lands near the
    // cell's left edge, while the tests pass -4 to reach the menu or calculator at its other end.
    void ClickParameter(int row, int col, int fromLeft = 4) {
        dialogstest::ClickCell(ParamsWidget(), col, row, fromLeft, false);
    }
    // The labels of the menu's items that are enabled (and shown).
    static std::vector<std::string> EnabledItems(APopUpMenu& menu) {
        // Reads the menu as its last opening left it, so a test has to click the menu open first,
        // even if it then dismisses it. Walking the items also moves the menu's current item to
        // the last one.
        std::vector<std::string> labels;
        kit::Menu* items = menu.GetKitMenu();
        for (int i = 0; i < MENU_GetNumItems(items); ++i) {
            MENU_GoIndex(items, i);
            if (MENU_CurIsEnabled(items) && MENU_CurIsVisible(items)) labels.push_back(MENU_CurGetLabel(items));
        }
        return labels;
    }
    std::size_t PopUpCount() const { return kit::testing::PopUps().size(); }
    // Gives the dialog's own row for the layer, whereas Layer() finds the layer itself. Tests
    // check the one or the other depending on whether an edit should show in the dialog or reach
    // the document.
    ALayerInfo& CopyNamed(const std::string& name) { return dialog->Row(RowNamed(name)); }
};

// ---- the layers list

TEST_F(LayersListTest, OnlyInformationAndDomainLayersShowAndEditUnits) {
    manager->AddLayer("Folder", "Group", nullptr);
    Open();
    const std::map<std::string, bool> cases = {
        {"Domain Outline", true}, {"Density", true}, {"TriMesh", false}, {"QuadMesh", false},
        {"Grid", false},          {"Data", false},   {"Maps", false},    {"Folder", false},
    };
    for (const auto& [name, contour] : cases) {
        const std::int16_t row = static_cast<std::int16_t>(RowNamed(name));
        // Units are given to each layer, including those that must not show them. An empty cell
        // then proves that the list hides the units, not that there were none.
        CopyNamed(name).SetUnits("m/d");
        EXPECT_EQ(Layers().GetCellText(LL::kUnitsColumn, row), contour ? "m/d" : "") << name;
        EXPECT_EQ(Layers().IsCellEditable(ACell{LL::kUnitsColumn, row}), contour ? 1 : 0) << name;
        EXPECT_EQ(Layers().IsCellEditable(ACell{LL::kNameColumn, row}), 1) << name;
        EXPECT_EQ(Layers().GetCellText(LL::kTypeColumn, row), dialog->GetTypeLabel(row)) << name;
    }
    EXPECT_EQ(Layers().GetCellText(LL::kNameColumn, 0), "Name");
}

TEST_F(LayersListTest, TheCurrentCellOfAGroupBeepsAndAnotherLayerBecomesCurrent) {
    manager->AddLayer("Folder", "Group", nullptr);
    Open();
    ALayer* before = manager->GetCurrentLayer();
    // The folder is made the layer row first, since a first click on another row would only select
    // it and never get as far as the beep.
    Select("Folder");
    // The beep counter runs on from whatever came before, so the check compares against this
    // starting value.
    const int beeps = kit::testing::Beeps();
    ClickLayer("Folder", LL::kCurrentColumn);
    EXPECT_EQ(kit::testing::Beeps(), beeps + 1);
    EXPECT_EQ(manager->GetCurrentLayer(), before);
    EXPECT_EQ(CopyNamed("Folder").GetCurrentMark(), 0);

    // A first click on another row only makes it the layer row.
    ClickLayer("Grid", LL::kCurrentColumn);
    EXPECT_EQ(dialog->GetLayerRow(), RowNamed("Grid"));
    EXPECT_EQ(manager->GetCurrentLayer(), before);
    ClickLayer("Grid", LL::kCurrentColumn);
    EXPECT_EQ(manager->GetCurrentLayer(), Layer("Grid"));
    // Grid is already the layer row and now the current layer, so this single click would hide it
    // if the list allowed that.
    ClickLayer("Grid", LL::kVisibleColumn);
    EXPECT_NE(Layer("Grid")->IsVisible(), 0) << "the current layer stays visible";
    // Two clicks are needed here: the first makes Maps the layer row, the second turns its
    // visibility off.
    ClickLayer("Maps", LL::kVisibleColumn);
    ClickLayer("Maps", LL::kVisibleColumn);
    EXPECT_EQ(Layer("Maps")->IsVisible(), 0);
}

TEST_F(LayersListTest, TheLockMenuSetsAndClearsABitUnlessTheProjectForbidsIt) {
    // The preference is changed only while the dialog is closed, so the test holds whether the
    // dialog reads it on opening or at the click.
    document->GetPreferences().changeLayerLock = false;
    Open();
    Select("Grid");
    const std::size_t popUps = PopUpCount();
    ClickLayer("Grid", LL::kLockColumn);
    EXPECT_EQ(PopUpCount(), popUps) << "no lock menu";
    Close();

    document->GetPreferences().changeLayerLock = true;
    Open();
    Select("Grid");
    // The answer has to be in place before the click, because the click is what opens the menu.
    kit::testing::ChoosePopUp("Lock Name");
    ClickLayer("Grid", LL::kLockColumn);
    EXPECT_EQ(CopyNamed("Grid").GetLockFlags(), ALayerInfo::kLockName);
    EXPECT_EQ(Layers().IsCellEditable(ACell{LL::kNameColumn, static_cast<std::int16_t>(RowNamed("Grid"))}), 0);
    const std::vector<std::string> offered = EnabledItems(*Layers().GetLockMenu());
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "Lock Interp. Method"), 0)
        << "only information and domain layers offer it";
    // The exact count guards against other locks going missing: six items stay enabled once the
    // interpolation one is left out.
    EXPECT_EQ(offered.size(), 6u);
    // Choosing the same item again clears the bit, so the flags go from kLockName back to 0.
    kit::testing::ChoosePopUp("Lock Name");
    ClickLayer("Grid", LL::kLockColumn);
    EXPECT_EQ(CopyNamed("Grid").GetLockFlags(), 0);

    Select("Density");
    kit::testing::ChoosePopUp("Lock Interp. Method");
    ClickLayer("Density", LL::kLockColumn);
    EXPECT_EQ(CopyNamed("Density").GetLockFlags(), ALayerInfo::kLockInterpMethod);
}

TEST_F(LayersListTest, TheTypeMenuOffersDataToInformationAndEveryTypeToANewLayer) {
    Open();
    Select("Density");
    // Dismissing still opens the menu, so its items can be read afterwards, but nothing is chosen
    // and the type must stay "Information".
    kit::testing::DismissPopUp();
    ClickLayer("Density", LL::kTypeColumn, -4);
    EXPECT_EQ(EnabledItems(*Layers().GetTypeMenu()), std::vector<std::string>{"Data"});
    EXPECT_EQ(CopyNamed("Density").GetTypeName(), "Information");

    // Neither a mesh's type nor its menu changes.
    Select("TriMesh");
    const std::size_t popUps = PopUpCount();
    ClickLayer("TriMesh", LL::kTypeColumn, -4);
    EXPECT_EQ(PopUpCount(), popUps);

    dialog->DoNewLayer();
    // DoNewLayer makes the added layer the layer row, so the click below acts on the menu at once
    // instead of only selecting the row.
    const std::int32_t added = dialog->GetLayerRow();
    kit::testing::DismissPopUp();
    dialogstest::ClickCell(LayersWidget(), LL::kTypeColumn, added, -4, false);
    // The expected labels come from the manager, not from a written list, so a newly registered
    // type does not break the test. Root names are left out, and the comparison also checks the
    // order.
    std::vector<std::string> every;
    AStringBlock labels;
    manager->ListLayerTypeNames(labels);
    for (std::int32_t i = 0; i < labels.Count(); ++i)
        if (!ALayerManager::IsRootName(labels[i])) every.push_back(labels[i]);
    EXPECT_EQ(EnabledItems(*Layers().GetTypeMenu()), every);
    kit::testing::ChoosePopUp("Grid");
    dialogstest::ClickCell(LayersWidget(), LL::kTypeColumn, added, -4, false);
    EXPECT_EQ(dialog->Row(added).GetTypeName(), "Grid");
    // The choice must reach the layer in the document as well as the dialog's row.
    EXPECT_EQ(Layer("New Layer")->GetLayerInfoConst().GetTypeName(), "Grid");
}

TEST_F(LayersListTest, TheTypeMenuOffersTheKindsRegisteredWhenItOpens) {
    Open();
    dialog->DoNewLayer();
    const std::int32_t added = dialog->GetLayerRow();
    // Opens the menu afresh on each call and dismisses it, so the added layer keeps its type and
    // the next call can ask again.
    const auto offered = [&] {
        kit::testing::DismissPopUp();
        dialogstest::ClickCell(LayersWidget(), LL::kTypeColumn, added, -4, false);
        return EnabledItems(*Layers().GetTypeMenu());
    };
    const std::vector<std::string> before = offered();
    EXPECT_EQ(std::count(before.begin(), before.end(), "Wells Grid"), 0);
    {
        // A kind that comes while the dialog is open (a plug-in's, say).
        ScopedLayerTypes scope;
        // Registration takes the address of this object, so it is static and outlives the block.
        // It starts as a copy of the Grid kind and differs only in its display name.
        static ALayerTypeInfo wells = *LayerTypes().at("Grid");
        wells.displayName = "Wells Grid";
        RegisterLayerType("Wells Grid", &wells);
        const std::vector<std::string> during = offered();
        EXPECT_EQ(std::count(during.begin(), during.end(), "Wells Grid"), 1);
        // Exactly one more item shows that the new kind was added without pushing another out or
        // being listed twice.
        EXPECT_EQ(during.size(), before.size() + 1);
    }
    // The inner block has ended and its scope has taken the registration back, so the whole list,
    // order included, must equal the first one.
    EXPECT_EQ(offered(), before) << "a kind gone is no longer offered";
}

TEST_F(LayersListTest, TheTagsDialogEditsTheTagsAndCancelKeepsThem) {
    Open();
    Select("Grid");
    CopyNamed("Grid").AddTag("Source", "survey");
    // Holds what the person does while the tags dialog is up, one step for each opening: the first
    // edits and confirms, the second edits and cancels.
    editortest::Steps person;
    // The dialog is found by its resource name each time, because the two openings are separate.
    // The result is null when it is not open.
    auto tagsList = [] {
        ADialogBox* tags = editortest::OpenDialog(ATagsDialog::kResourceName);
        return tags != nullptr ? tags->FindChild(ATagsDialog::kList)->GetKitWidget() : nullptr;
    };
    auto press = [](const char* button) {
        kit::testing::Click(editortest::OpenDialog(ATagsDialog::kResourceName)->FindChild(button)->GetKitWidget());
        // Draining lets the click take effect before the step looks at the list again.
        kit::testing::Drain();
    };
    person.steps = {[&] {
                        kit::Widget* list = tagsList();
                        // A failed ASSERT inside a step leaves only that step, not the whole test.
                        ASSERT_NE(list, nullptr);
                        EXPECT_EQ(LBOX_GetUsedRows(list), 1);
                        press("Insert*TButton");
                        ASSERT_EQ(LBOX_GetUsedRows(list), 2);
                        // The cell is given as column, then row: 2, 2 is the value of the second
                        // tag and 1, 2 its name.
                        EXPECT_TRUE(dialogstest::TypeIntoCell(list, 2, 2, "1998", kit::kKeyReturn));
                        EXPECT_TRUE(dialogstest::TypeIntoCell(list, 1, 2, "Year", kit::kKeyReturn));
                        press("Ok*TButton");
                    },
                    [&] {
                        press("Insert*TButton");
                        LBOX_GoColRow(tagsList(), 1, 1);
                        press("Remove*TButton");
                        press("Cancel*TButton");
                    }};
    // The steps run inside the clicks below, while the tags dialog waits for input, so they must
    // be handed over before the first click.
    kit::SetInputSupplier(&person);
    ClickLayer("Grid", LL::kTagsColumn);
    const ALayerInfo& copy = CopyNamed("Grid");
    ASSERT_EQ(copy.TagNames().Count(), 2);
    EXPECT_EQ(copy.TagNames()[0], "Source");
    EXPECT_EQ(copy.TagNames()[1], "Year");
    EXPECT_EQ(copy.TagValues()[1], "1998");
    ClickLayer("Grid", LL::kTagsColumn);
    // Both steps being used up proves that the dialog really opened twice. Without this, a second
    // click that did nothing would look just like a cancel.
    EXPECT_TRUE(person.AllTaken());
    ASSERT_EQ(copy.TagNames().Count(), 2) << "Cancel keeps them";
    // The cancelled step inserted one row and removed one, so the count is 2 with or without those
    // edits. Had they been kept, the first name would no longer be "Source".
    EXPECT_EQ(copy.TagNames()[0], "Source");

    // "Lock Info" keeps the dialog closed.
    dialog->SetLayerLock(RowNamed("Grid"), ALayerInfo::kLockInfo);
    ClickLayer("Grid", LL::kTagsColumn);
    EXPECT_EQ(copy.TagNames().Count(), 2);
}

TEST_F(LayersListTest, UpAndDownMoveTheLayerRowAndANameIsTypedInPlace) {
    Open();
    Select("TriMesh");
    const std::int32_t row = dialog->GetLayerRow();
    kit::testing::Key(LayersWidget(), kit::kKeyDown);
    kit::testing::Drain();
    EXPECT_EQ(dialog->GetLayerRow(), row + 1);
    // Two presses go up from row + 1 and end at row - 1, so the test needs a layer on each side of
    // TriMesh.
    kit::testing::Key(LayersWidget(), kit::kKeyUp);
    kit::testing::Key(LayersWidget(), kit::kKeyUp);
    kit::testing::Drain();
    EXPECT_EQ(dialog->GetLayerRow(), row - 1);

    // Typing in the cell renames the layer in the document itself, so afterwards it is found under
    // the new name and no longer under the old one.
    ASSERT_TRUE(dialogstest::TypeIntoCell(LayersWidget(), LL::kNameColumn, RowNamed("Grid"), "Aquifer",
                                          kit::kKeyReturn));
    EXPECT_NE(Layer("Aquifer"), nullptr);
    EXPECT_EQ(Layer("Grid"), nullptr);
    ASSERT_TRUE(dialogstest::TypeIntoCell(LayersWidget(), LL::kUnitsColumn, RowNamed("Density"), "kg", kit::kKeyReturn));
    EXPECT_EQ(Layer("Density")->GetLayerInfoConst().GetUnits(), "kg");
}

// ---- the parameters list

TEST_F(LayersListTest, ConstantsShowAsTextAndOtherExpressionsAsExpression) {
    // Only a lone number or a lone quoted string counts as a constant, with spaces around it
    // trimmed. "1 + 2" has a fixed result but still shows as an expression, because it has an
    // operator.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"0", "0"}, {"12.5", "12.5"}, {" -3e2 ", "-3e2"}, {"\"well\"", "\"well\""},
        {"Rate", "Expression..."}, {"1 + 2", "Expression..."}, {"sin(1)", "Expression..."},
        {"\"a\" + \"b\"", "Expression..."},
    };
    Open();
    Select("Density");
    for (const auto& c : cases) {
        CopyNamed("Density").SetParameterText(kAll, c.text, 0);
        EXPECT_EQ(Params().GetCellText(PL::kValueColumn, 1), c.shown) << c.text;
    }
}

TEST_F(LayersListTest, TheCalculatorOpensTheEditorUnlessTheDefaultValueIsLocked) {
    ScriptedEditor editor;
    Open();
    Select("Density");
    ALayerInfo& copy = CopyNamed("Density");
    copy.SetParameterText(kAll, "5", 0);
    // This click falls inside the value cell but beside the calculator, so it must not run the
    // editor.
    ClickParameter(1, PL::kValueColumn, 4);
    EXPECT_EQ(editor.runs, 0) << "left of the calculator";
    // The editor is handed "5" and answers "Rate * 2". That text is stored in the copy, and since
    // it is not a constant the cell then reads "Expression...".
    ClickParameter(1, PL::kValueColumn, -4);
    EXPECT_EQ(editor.runs, 1);
    EXPECT_EQ(editor.opened, "5");
    EXPECT_EQ(copy.GetParameterText(kAll, 0), "Rate * 2");
    EXPECT_EQ(Params().GetCellText(PL::kValueColumn, 1), "Expression...");

    // Locks only the default value of the first parameter. The same click as before must now leave
    // the run count at 1.
    dialog->SetParameterLock(AParameterInfo::kLockDefaultValue, 0, 0);
    ClickParameter(1, PL::kValueColumn, -4);
    EXPECT_EQ(editor.runs, 1) << "\"Lock Def Val\"";
}

TEST_F(LayersListTest, LockAllParamsLocksEveryCellOfEveryParameter) {
    Open();
    Select("Data");
    dialog->DoNewParameter();
    dialog->DoNewParameter();
    // The lock is set on the layer and on none of the parameters, so whatever the rows report
    // below comes from the layer alone.
    dialog->SetLayerLock(dialog->GetLayerRow(), ALayerInfo::kLockAllParams);
    const int rows = CopyNamed("Data").CountParameters(kAll);
    ASSERT_GE(rows, 2);
    for (int row = 1; row <= rows; ++row) {
        EXPECT_EQ(Params().EffectiveLocks(row), PL::kAllLocks);
        for (int col = 1; col <= PL::kValueColumn; ++col)
            EXPECT_EQ(Params().IsCellEditable(ACell{static_cast<std::int16_t>(col), static_cast<std::int16_t>(row)}), 0)
                << col << "," << row;
    }
    // Row 1 is made the parameter row first, so a refusal below cannot be put down to the row not
    // being selected.
    dialog->SelectParameterRow(1);
    EXPECT_FALSE(dialogstest::OpenCellEditor(ParamsWidget(), PL::kNameColumn, 1));
    const std::size_t popUps = PopUpCount();
    ClickParameter(1, PL::kLockColumn);
    EXPECT_EQ(PopUpCount(), popUps) << "no lock menu under the layer's lock";
}

TEST_F(LayersListTest, TheTimedFlagOfAParameterWithOverrideValuesStays) {
    document->GetPreferences().enableTime = true;
    Open();
    Select("Density");
    ALayerInfo& copy = CopyNamed("Density");
    ClickParameter(1, PL::kTimedColumn);
    EXPECT_EQ(copy.IsParameterTimed(0), 1);
    OverriddenLayer overridden;
    XLayerInfoOwner* owner = copy.GetOwner();
    copy.SetOwner(&overridden);
    const std::size_t alerts = kit::testing::Alerts().size();
    ClickParameter(1, PL::kTimedColumn);
    EXPECT_EQ(copy.IsParameterTimed(0), 1);
    ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
    EXPECT_EQ(LastAlert(), "This parameter has override values, can't change it's type.");
    const std::size_t popUps = PopUpCount();
    ClickParameter(1, PL::kTypeColumn, -4);
    EXPECT_EQ(PopUpCount(), popUps) << "no type menu either";
    // With the real owner back, the very same click clears the flag, so it was the override values
    // that blocked it.
    copy.SetOwner(owner);
    ClickParameter(1, PL::kTimedColumn);
    EXPECT_EQ(copy.IsParameterTimed(0), 0);
}

TEST_F(LayersListTest, ADataLayersRowsReadStaticDataAsFarAsItsColumnsGo) {
    auto* data = dynamic_cast<ADataLayer*>(Layer("Data"));
    ASSERT_NE(data, nullptr);
    // Four points at the corners of a unit square, with three value columns that all share one
    // array. Only the number of columns matters to this test.
    const double x[] = {0, 1, 0, 1}, y[] = {0, 0, 1, 1}, v[] = {1, 2, 3, 4};
    const double* columns[] = {v, v, v};
    data->SetScatteredData(4, x, y, 3, columns, nullptr);
    Open();
    Select("Data");
    while (CopyNamed("Data").CountParameters(kAll) < 5) dialog->DoNewParameter();
    ASSERT_EQ(CopyNamed("Data").CountParameters(kAll), 5);
    for (int row = 1; row <= 5; ++row) {
        // With three columns and five parameters, rows 1 to 3 read "<Static Data>", while rows 4
        // and 5 have no column behind them and read "<Empty Parameter>".
        EXPECT_EQ(Params().GetCellText(PL::kValueColumn, row), row <= 3 ? "<Static Data>" : "<Empty Parameter>") << row;
        EXPECT_EQ(Params().GetCellText(PL::kUnitsColumn, row), "") << row;
        EXPECT_EQ(Params().IsCellEditable(ACell{PL::kUnitsColumn, static_cast<std::int16_t>(row)}), 0);
        EXPECT_EQ(Params().IsCellEditable(ACell{PL::kNameColumn, static_cast<std::int16_t>(row)}), 1);
    }
}

TEST_F(LayersListTest, AParameterIsNamedAndTypedInPlace) {
    Open();
    Select("TriMesh");
    dialog->DoNewParameter();
    // DoNewParameter makes the new parameter the parameter row. The reads below use row - 1,
    // because list rows start at 1 and parameter indexes at 0.
    const int row = dialog->GetParameterRow();
    ASSERT_TRUE(dialogstest::TypeIntoCell(ParamsWidget(), PL::kNameColumn, row, "Porosity", kit::kKeyReturn));
    ASSERT_TRUE(dialogstest::TypeIntoCell(ParamsWidget(), PL::kUnitsColumn, row, "-", kit::kKeyReturn));
    const ALayerInfo& copy = CopyNamed("TriMesh");
    EXPECT_EQ(copy.GetParameterName(kAll, row - 1), "Porosity");
    EXPECT_EQ(copy.GetParameterUnits(kAll, row - 1), "-");
    kit::testing::ChoosePopUp("Integer");
    ClickParameter(row, PL::kTypeColumn, -4);
    EXPECT_EQ(copy.GetParameterTypeName(kAll, row - 1), "Integer");
}

// ---- pictures

TEST_F(LayersListTest, BothListsLookAsStored) {
    // The set-up gives the pictures one of each unusual state: a group, a hidden layer, a locked
    // name, a tag, an expression, a timed parameter and locked units.
    document->GetPreferences().enableTime = true;
    manager->AddLayer("Folder", "Group", nullptr);
    Layer("Maps")->SetVisible(0);
    Open();
    Select("Grid");
    dialog->SetLayerLock(RowNamed("Grid"), ALayerInfo::kLockName);
    CopyNamed("Grid").AddTag("Source", "survey");
    Select("Density");
    dialog->DoNewParameter();
    ALayerInfo& copy = CopyNamed("Density");
    // Index 1 is the second parameter, the one just added, which is shown in row 2 and selected
    // below.
    copy.SetParameterText(kAll, "Density * 2", 1);
    copy.SetParameterTimed(1, 1);
    copy.SetParameterLockFlags(kAll, AParameterInfo::kLockUnits, 1);
    dialog->SelectParameterRow(2);
    // Pending redraws must be done before the window is captured, or the picture could show an
    // earlier state.
    kit::testing::Drain();
    const kit::CairoSurface shot = kit::testing::CaptureWindow(dialog->GetKitWindow());
    ASSERT_FALSE(shot.IsNull());
    kit::Point origin{0, 0};
    // Turns the window's own corner into absolute coordinates. List positions are found in the
    // same coordinates, so subtracting this gives their place within the captured picture.
    WGT_ConvertWgtToAbs(dialog->GetKitWindow(), origin);
    const struct {
        kit::Widget* list;
        const char* stored;
    } lists[] = {{LayersWidget(), "dialogs/snapshots/LayersList.png"},
                 {ParamsWidget(), "dialogs/snapshots/LayerParamsList.png"}};
    for (const auto& each : lists) {
        const kit::Rect box = WGT_GetBox(each.list);
        // Starts at the list's own corner with its full size; the conversion then moves it to
        // absolute coordinates. For a window at 100, 50 and a list at 120, 90, the crop begins at
        // 20, 40.
        kit::Rect at{0, 0, box.w, box.h};
        WGT_ConvertWgtToAbs(each.list, at);
        // Subtracting two short integers gives an int in C++, so the result is cast back to the
        // width of the field.
        at.x = static_cast<std::int16_t>(at.x - origin.x);
        at.y = static_cast<std::int16_t>(at.y - origin.y);
        testsupport::ExpectPictureLikeStored(kit::testsupport::Crop(shot, at), testsupport::DataPath(each.stored));
    }
}

}  // namespace

/*
 * Lets the person compose an expression by typing, by button or from two linked lists, and checks
 * it on OK. FillLists builds fItems with one item for each row of the left list; a click there
 * makes an item current and shows its names on the right, and an activated name inserts the
 * matching text at the caret. Choosing another layer rebuilds all of this. ChosenFunctions
 * supplies the functions for the lists, for the check in DoOK and for the second parse that finds
 * the place of an error, so the three agree.
 */
#include "dialogs/AExprDialog.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/Identifiers.h"
#include "expression/AExprListItemInfo.h"
#include "expression/AExpression.h"
#include "expression/AParseNode.h"
#include "expression/AParser.h"
#include "expression/XFunctionAware.h"
#include "framework/ACBoxView.h"
#include "framework/AListBox.h"
#include "framework/AOIResource.h"
#include "framework/base/AObjectBlock.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/ted.h"

#include <algorithm>
#include <cassert>
#include <memory>

namespace {

constexpr const char* kExprField = "Expr";
// The same field as kExprField under its full name, which FindChild and FocusChild are given here;
// the calls for field text and selection are given the short one.
constexpr const char* kExprFieldName = "Expr*TField";
constexpr const char* kMainList = "Main*ListBox";
constexpr const char* kSecondList = "Second*ListBox";
constexpr const char* kLayerCombo = "Layer*CBox";
constexpr const char* kLayerPanel = "Layer*Panel";
constexpr const char* kParseErrorsField = "Errors";
// An activated row of the right list.
constexpr int kActivation = AOIWidget::kChildDoubleClick;

// These buttons share one handler, which goes by the label and not by the name listed here.
constexpr const char* kCalculatorButtons[] = {
    "0*TButton",   "1*TButton",  "2*TButton",   "3*TButton",   "4*TButton",     "5*TButton",  "6*TButton",
    "7*TButton",   "8*TButton",  "9*TButton",   "Dot*TButton", "Pls*TButton",   "Min*TButton", "Mul*TButton",
    "Div*TButton", "GT*TButton", "LT*TButton",  "GE*TButton",  "LE*TButton",    "EQ*TButton",  "NE*TButton",
    "And*TButton", "Or*TButton", "oPr*TButton", "cPr*TButton", "Comma*TButton", "NA*TButton",
};

std::string ParameterName(ALayer* layer, std::int32_t kinds, std::int32_t index) {
    std::string name;
    layer->GetParameterName(name, kinds, index);
    return name;
}

// A layer of a kind without parameters (maps, groups) offers nothing to an
// expression.
bool IsLayerWithoutParameters(ALayer* layer) { return !layer->GetLayerInfoConst().Kind().parameters; }

}  // namespace

// Null when the dialog has no such child or the child has no kit widget; callers test for it and
// skip their step.
kit::Widget* AExprDialog::Child(const char* fullName) {
    AOIWidget* child = FindChild(fullName);
    return child != nullptr ? child->GetKitWidget() : nullptr;
}

AExprDialog::AExprDialog(std::vector<ALayer*> layers, const std::string& text, std::int32_t chosenLayer,
                         std::int32_t editedParameter, std::int32_t kinds, ALayer* root, ADataHandler* resultHandler,
                         bool layerChoice, std::int32_t* chosenLayerOut)
    : ADialogBox(nullptr, 0, kModule, kResourceName),
      fLayers(std::move(layers)),
      fRoot(root),
      fResultHandler(resultHandler),
      fChosenLayer(chosenLayer),
      fEditedParameter(editedParameter),
      fKinds(kinds),
      fLayerChoice(layerChoice),
      fChosenLayerOut(chosenLayerOut) {
    const int click = AOIWidget::kChildClick;
    for (const char* button : kCalculatorButtons) SetChildHandlerSelf(button, &AExprDialog::InsertButtonText, click);
    SetChildHandlerSelf(kMainList, &AExprDialog::FunctionGroupChosen, click);
    SetChildHandlerSelf(kSecondList, &AExprDialog::FunctionEntryChosen, kActivation);
    SetChildHandlerSelf(kLayerCombo, &AExprDialog::LayerChosen, click);
    // Without a layer choice the layer panel is hidden and the window loses the panel's height: a
    // window 400 high with a panel of 30 becomes 370.
    if (!fLayerChoice) {
        kit::Widget* panel = Child(kLayerPanel);
        kit::Window* window = GetKitWindow();
        if (panel != nullptr && window != nullptr) {
            const int height = WGT_GetBox(panel).h;
            WGT_SetInvisible(panel);
            kit::Rect box = WGT_GetBox(window);
            box.h = static_cast<decltype(box.h)>(box.h - height);
            WGT_SetBox(window, box);
        }
    }
    SetFieldText(kExprField, text);
}

// Defined here, where AExprListItemInfo is a complete type; the header only declares it, and the
// unique_ptrs in fItems need the full type to delete their items.
AExprDialog::~AExprDialog() = default;

std::string AExprDialog::GetExpressionText() {
    std::string text;
    GetFieldText(kExprField, text);
    return text;
}

bool AExprDialog::IsEntryEnabled(std::int32_t item, std::int32_t entry) const {
    return item >= 0 && item < CountItems() && ItemAt(item).IsEnabled(entry);
}

void AExprDialog::OpenWindow() {
    ADialogBox::OpenWindow();
    FillLists();
    SelectAllOfField(kExprField);
    if (!fLayerChoice) return;
    ACBoxView* combo = ComboChild("Layer");
    if (combo == nullptr) return;
    combo->RemoveAllItems();
    combo->AddItem("None", -1, -1);
    // The client data is the index into fLayers, not the combo's row, because skipped layers leave
    // no row. With a map at 0 and a grid at 1, the grid comes right after "None" but carries 1.
    // LayerChosen relies on this.
    for (std::size_t i = 0; i < fLayers.size(); ++i) {
        if (IsLayerWithoutParameters(fLayers[i])) continue;
        combo->AddItem(fLayers[i]->GetName(), static_cast<std::intptr_t>(i), -1);
    }
    const std::int32_t wanted = fChosenLayerOut != nullptr ? *fChosenLayerOut : -1;
    combo->SelectByClientData(wanted);
    // A layer skipped above has no row to select. Reading the client data back reveals that, and
    // "None", which carries -1, is selected instead.
    if (combo->GetChosenClientData() != wanted) combo->SelectByClientData(-1);
}

XFunctionAware* AExprDialog::ChosenFunctions() const {
    // An index of -1 or past the end falls through to the root. With no root either the result is
    // null, which FillLists tests before listing.
    if (fChosenLayer >= 0 && static_cast<std::size_t>(fChosenLayer) < fLayers.size())
        return fLayers[static_cast<std::size_t>(fChosenLayer)]->FunctionAware();
    return fRoot != nullptr ? fRoot->FunctionAware() : nullptr;
}

// Fills three parallel arrays: the name shown on the right, the text inserted for it, and whether
// it may be inserted. They must grow together, since one entry index serves them all. The
// parameter "Depth" of a layer "Grid" is inserted as "Depth" when Grid is the chosen layer,
// otherwise as "Grid.Depth".
void AExprDialog::AddLayerParameters(AExprListItemInfo& item, ALayer* layer, bool chosen) {
    const std::int32_t kinds = fKinds | kLayerParameters;
    const std::int32_t count = layer->CountParameters(kinds);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string name = ParameterName(layer, kinds, i);
        item.Names().InsertAt(name);
        item.Rows().InsertAt(chosen ? name : layer->GetName() + "." + name);
        // The parameter being edited is disabled, so the list cannot make an expression refer to
        // itself. A name that is no valid identifier is disabled too.
        const bool own = chosen && i == fEditedParameter;
        item.Enabled().push_back(own || !IsValidIdentifier(name) ? 0 : 1);
    }
}

void AExprDialog::FillLists() {
    fItems.clear();
    // The old index would point into the discarded items; -1 makes FunctionEntryChosen ignore the
    // right list until a group is clicked.
    fCurrentItem = -1;
    const std::int32_t kinds = fKinds | kLayerParameters;
    fItems.push_back(std::make_unique<AExprListItemInfo>("Functions:", kHeadingRow));
    if (XFunctionAware* functions = ChosenFunctions()) {
        AObjectBlock listed;
        functions->ListFunctions(listed, kinds);
        // fItems takes ownership of each listed item and deletes it at the next refill. The cast
        // is unchecked, so ListFunctions must list only AExprListItemInfo objects.
        for (int i = 0; i < listed.Count(); ++i)
            fItems.emplace_back(static_cast<AExprListItemInfo*>(listed[i]));
    }
    fItems.push_back(std::make_unique<AExprListItemInfo>("Layers:", kHeadingRow));
    for (std::size_t i = 0; i < fLayers.size(); ++i) {
        ALayer* layer = fLayers[i];
        if (layer->GetLayerInfoConst().IsValueSource() == 0) continue;
        const bool chosen = static_cast<std::int32_t>(i) == fChosenLayer;
        auto item = std::make_unique<AExprListItemInfo>(layer->GetName(), kGroupRow);
        const std::int32_t count = layer->CountParameters(kinds);
        // True for a layer with exactly one parameter that bears the layer's own name. Such a
        // layer "Depth" is inserted as "Depth" and not as "Depth.Depth".
        const bool single = count <= 1 && count > 0 && ParameterName(layer, kinds, 0) == layer->GetName();
        if (single || (count > 0 && !IsValidIdentifier(layer->GetName()))) {
            item->Names().InsertAt(ParameterName(layer, kinds, 0));
            item->Rows().InsertAt(layer->GetName());
            // The only entry is the parameter being edited, so besides the entry itself the whole
            // row on the left is marked to be drawn grey.
            if (chosen && fEditedParameter == 0) {
                item->Enabled().push_back(0);
                item->SetWord(kGreyedRow);
            }
        } else {
            AddLayerParameters(*item, layer, chosen);
        }
        fItems.push_back(std::move(item));
    }
    std::vector<std::string> rows;
    // One row for each item in the same order, so a clicked row leads straight back to its item.
    // Groups are indented by a blank beneath their heading.
    for (const auto& item : fItems)
        rows.push_back(item->Word() == kHeadingRow ? item->Category() : " " + item->Category());
    SetListStrings("Main", rows);
    // Headings in the title font, the other rows in the text font, a
    // greyed group in grey.
    if (kit::Widget* main = Child(kMainList)) {
        const AFont title("CommonResources", "fStdTitleFont");
        const AFont text("CommonResources", "fStdTextFont");
        for (std::size_t i = 0; i < fItems.size(); ++i) {
            // List cells count from 1, items from 0: item 0 is cell {1, 1}.
            const int row = static_cast<int>(i) + 1;
            kit::CellContext context;
            context.font = fItems[i]->Word() == kHeadingRow ? title.Get() : text.Get();
            if (fItems[i]->Word() == kGreyedRow) context.textGrey = kGreyLevel;
            LBOX_SetCellRangeCx(main, {1, row}, {1, row}, context);
        }
    }
    // The entries shown on the right belonged to the items just replaced.
    ResetList("Second");
}

void AExprDialog::FunctionGroupChosen(AOIWidget* list, std::intptr_t) {
    kit::Widget* widget = list != nullptr ? list->GetKitWidget() : Child(kMainList);
    if (widget == nullptr) return;
    kit::Cell cell = LBOX_CurQueryCell(widget);
    // Cell row 3 means fItems[2]. A row outside the items leaves the right list and the current
    // item as they were.
    const std::int32_t row = cell.row - 1;
    if (row < 0 || row >= CountItems()) return;
    // Remembered because the right list reports only its own row, which means nothing without the
    // item it came from.
    fCurrentItem = row;
    const AExprListItemInfo& item = ItemAt(row);
    std::vector<std::string> entries;
    // The short names are shown; FunctionEntryChosen inserts the text at the same index of Rows().
    for (int i = 0; i < item.Names().Count(); ++i) entries.push_back(item.Names()[i]);
    SetListStrings("Second", entries);
    // An entry that cannot be inserted is grey.
    if (kit::Widget* second = Child(kSecondList)) {
        const AFont text("CommonResources", "fStdTextFont");
        kit::CellContext grey;
        grey.font = text.Get();
        grey.textGrey = kGreyLevel;
        for (int i = 0; i < item.Names().Count(); ++i)
            if (!item.IsEnabled(i)) LBOX_SetCellRangeCx(second, {1, i + 1}, {1, i + 1}, grey);
    }
}

void AExprDialog::FunctionEntryChosen(AOIWidget* list, std::intptr_t) {
    kit::Widget* widget = list != nullptr ? list->GetKitWidget() : Child(kSecondList);
    if (widget == nullptr || fCurrentItem < 0) return;
    const std::int32_t entry = LBOX_CurQueryCell(widget).row - 1;
    const AExprListItemInfo& item = ItemAt(fCurrentItem);
    // Greying a cell only changes its look, so a disabled entry has to be refused here.
    if (entry < 0 || entry >= item.Rows().Count() || !item.IsEnabled(entry)) return;
    InsertAtCaret(item.Rows()[entry], true);
}

void AExprDialog::InsertAtCaret(const std::string& text, bool selectFirstArgument) {
    kit::Widget* field = Child(kExprFieldName);
    if (field == nullptr) return;
    std::int32_t start = 0;
    std::int32_t end = 0;
    // Asked before inserting, because `start` is where the new text will begin and the argument's
    // place is counted from it.
    TED_QuerySelRange(field, start, end);
    TED_InsertStr(field, text);
    if (selectFirstArgument) {
        const std::size_t open = text.find('(');
        // The first argument ends at the first comma, or at the closing bracket if there is no
        // comma. "Max(a, b)" inserted at 10 has its bracket at 3 and its comma at 5, so one
        // character is selected from 14. "Now()" has nothing between its brackets and selects
        // nothing.
        std::size_t close = open != std::string::npos ? text.find(',', open) : std::string::npos;
        if (open != std::string::npos && close == std::string::npos) close = text.find(')', open);
        if (close != std::string::npos && close > open + 1)
            TED_SelectRange(field, start + static_cast<std::int32_t>(open) + 1,
                            static_cast<std::int32_t>(close - open - 1));
    }
    // The click moved the person away from the field; the focus goes back so that typing can go
    // on.
    FocusChild(kExprFieldName);
}

void AExprDialog::InsertButtonText(AOIWidget* button, std::intptr_t) {
    if (button == nullptr) return;
    const std::string label = WGT_GetLabel(button->GetKitWidget());
    // A label not tested below is inserted unchanged.
    std::string text = label;
    if (label == "+" || label == "-" || label == "*" || label == "/") {
        text = " " + label + " ";
    } else if (label == ",") {
        text = ", ";
    } else if (label == "N") {
        text = "$N/A";
    }
    InsertAtCaret(text, false);
}

void AExprDialog::LayerChosen(AOIWidget*, std::intptr_t) {
    ACBoxView* combo = ComboChild("Layer");
    if (combo == nullptr) return;
    // Takes effect in the lists at once, but the caller's index is written only in DoOK, so
    // cancelling leaves it alone.
    fChosenLayer = static_cast<std::int32_t>(combo->GetChosenClientData());
    FillLists();
}

void AExprDialog::DoOK(AOIWidget* child, std::intptr_t value) {
    AExpression expression(ChosenFunctions(), fResultHandler);
    const std::string text = GetExpressionText();
    expression.SetText(text);
    std::string errors;
    // A result other than zero means the text is valid. Only then is the base DoOK called, so a
    // bad text does not close the editor. The kinds are those used to fill the lists.
    if (expression.Validate(errors, fKinds | kLayerParameters, 0) != 0) {
        ADialogBox::DoOK(child, value);
        if (fLayerChoice && fChosenLayerOut != nullptr) *fChosenLayerOut = fChosenLayer;
        return;
    }
    auto errorsDialog = std::make_unique<ADialogBox>(nullptr, 0, kModule, kParseErrorsDialog);
    errorsDialog->OpenWindow();
    errorsDialog->SetFieldText(kParseErrorsField, errors);
    errorsDialog->RunModal();
    // Close disposes of the dialog, so the unique_ptr must give it up first or it would be deleted
    // a second time.
    errorsDialog.release()->Close(0);
    PointAtError(text, errors);
}

// Prefers the name quoted in the message: for "Dpth + 1" and a message quoting 'Dpth' the place is
// 0 with length 4. If no name is quoted, or it does not occur in the text, the parser's stopping
// point is used.
void AExprDialog::ErrorPlace(const std::string& text, const std::string& errors, std::int32_t stoppedAt,
                             std::int32_t& first, std::int32_t& length) {
    const auto size = static_cast<std::int32_t>(text.size());
    // An unknown name: the parse goes on after it, the message names it.
    const std::string quote = "name encountered: '";
    const std::size_t named = errors.find(quote);
    if (named != std::string::npos) {
        const std::size_t from = named + quote.size();
        const std::size_t to = errors.find('\'', from);
        const std::string name = to == std::string::npos ? std::string() : errors.substr(from, to - from);
        const std::size_t at = name.empty() ? std::string::npos : text.find(name);
        if (at != std::string::npos) {
            first = static_cast<std::int32_t>(at);
            length = static_cast<std::int32_t>(name.size());
            return;
        }
    }
    // Clamped so that the place lies within the text. In a text of 8 characters, a stop at 3 gives
    // one character at 3, and a stop at 8 gives length 0 at the end.
    first = std::clamp<std::int32_t>(stoppedAt, 0, size);
    length = first < size ? 1 : 0;
}

void AExprDialog::PointAtError(const std::string& text, const std::string& errors) {
    // Parses the text again because the message carries no position. TokenStart has a meaning only
    // after Parse; the tree is kept just to be deleted.
    AParser parser(text, ChosenFunctions(), fKinds | kLayerParameters);
    std::unique_ptr<AParseNode> tree(parser.Parse(fResultHandler));
    std::int32_t first = 0;
    std::int32_t length = 0;
    ErrorPlace(text, errors, parser.TokenStart(), first, length);
    // The selection that follows takes the index of the last character, not a length: place 4 with
    // length 1 becomes 4 to 4.
    FocusChild(kExprFieldName);
    // A range of no characters puts the caret before `first`.
    SelectFieldRange(kExprField, first, first + length - 1);
}

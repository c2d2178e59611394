/*
 * Runs the template editor's dialog, where the items held by the outline's rows are the one store
 * of the template. SetTemplateText fills the rows through the parser and AddParsedItem, the panel
 * of the current item edits it, and GetTemplateText builds the text from the rows again. What is
 * typed reaches an item only when its panel is read back, so steps that leave a panel or accept
 * the dialog read it first. A click in the command list becomes a key into fCreators, and the
 * creator found there ends in InsertItem. The command rows exist only after OpenWindow; until then
 * UpdateCommandRows does nothing.
 */
#include "export/AExportDialog.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/LayerRoles.h"
#include "document/project/AMeshDocument.h"
#include "export/ADefVarExportItem.h"
#include "export/AEvalExportItem.h"
#include "export/AExportItem.h"
#include "export/AExportOutline.h"
#include "export/AFileExportItem.h"
#include "export/AFormattedExportItem.h"
#include "export/AIfExportItem.h"
#include "export/ALoopExportItem.h"
#include "export/ParseExportTemplate.h"
#include "export/TemplateFile.h"
#include "framework/ACBoxView.h"
#include "framework/Alerts.h"
#include "framework/ATextField.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/ANumberFormat.h"
#include "kit/core/keys.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

#include <algorithm>
#include <cassert>

namespace {

// The states of the governed rows in an empty outline.
constexpr AExportDialog::RowStates kEmptyOutlineStates = {1, 1, 1, 0, 0, 0, 0, 0};

// The dimmed look of a command row that cannot be chosen.
constexpr kit::CellStyle kDimmedStyle{{1, 1, 1, 1}, 0x9000};

// HideAllPanels knows only the panels named here. A panel missing from this list would stay on
// screen beneath the next item's panel.
constexpr const char* kPanels[] = {
    "EmptyItem*Panel",  "FileItem*Panel",   "LoopItem*Panel",  "LoopForVariable*Panel", "LoopForObjects*Panel",
    "ExprItem*Panel",   "EvalItem*Panel",   "AlertItem*Panel", "ExecItem*Panel",        "IfItem*Panel",
    "MatrixItem*Panel", "ListItem*Panel",   "CommentItem*Panel", "DefVariableItem*Panel", "SetVariableItem*Panel",
};

// The loop-kind menu holds one entry per kind code; the codes that are
// no kind are hidden and two of them separate the groups.
constexpr std::int32_t kLoopKindEntries = 16;
// Both lists hold menu positions, which equal the kind codes because AdjustLoopForMenu adds one
// entry for every code from 0 to 15 in order.
constexpr std::int32_t kLoopKindSeparators[] = {6, 13};
constexpr std::int32_t kLoopKindHidden[] = {2, 9, 12};

// These buttons share the handler DoFieldExpression, which can tell them apart by the child it is
// passed.
constexpr const char* kExpressionButtons[] = {
    "LoopFromExprDialog*TButton", "LoopToExprDialog*TButton", "LoopStepExprDialog*TButton", "ExpDialog*TButton",
    "EvalDialog*TButton",         "AlertExprDialog*TButton",  "ExecDialog*TButton",         "IfDialog*TButton",
    "MatrixDialog*TButton",       "SetVariableExpDialog*TButton",
};

// Returns the same pointer, so an item can be made, given its text and inserted in one expression.
// It is a template because it needs the item's own type, the one that has Expression().
template <class Item>
Item* WithExpression(Item* item, const char* text) {
    item->Expression().SetText(text);
    return item;
}

void NewFile(AExportDialog& dialog) {
    auto* item = new AFileExportItem();
    // The start text is set before InsertItem, which already draws the row's text and fills the
    // panel from the item.
    item->SetFileName("$BaseName$");
    dialog.InsertItem(item, new AEndFileExportItem());
}

// A block goes in as two rows, its start and its end; InsertItem leaves the start row selected.
void NewLoop(AExportDialog& dialog) { dialog.InsertItem(new ALoopExportItem(), new AEndLoopExportItem()); }

void NewLine(AExportDialog& dialog) { dialog.InsertItem(new ALineExportItem(), new AEndLineExportItem()); }

void NewExpression(AExportDialog& dialog) {
    auto* item = new AExpressionExportItem();
    item->SetExpressionText("0");
    dialog.InsertItem(item, nullptr);
}

void NewIf(AExportDialog& dialog) {
    auto* item = new AIfExportItem();
    item->Condition().SetText("1");
    dialog.InsertItem(item, new AEndIfExportItem());
}

// The ELSE stands at the level of its IF, its branch below it.
void NewElse(AExportDialog& dialog) {
    auto* item = new AElseExportItem();
    dialog.InsertItem(item, nullptr);
    AExportOutline& outline = *dialog.GetOutline();
    AOutline& rows = *outline.GetOutline();
    // InsertItem has left the new row current, so this moves the ELSE itself one level out: level
    // 2 becomes 1, and level 0 stays 0. OnOutlineInsert follows, so that the item sees the final
    // level.
    rows.SetCurrentLevel(std::max(0, rows.GetCurrentLevel() - 1));
    item->OnOutlineInsert(outline);
    outline.Invalidate();
    dialog.RefreshCurrentRow();
}

void NewEval(AExportDialog& dialog) { dialog.InsertItem(WithExpression(new AEvalExportItem(), "0"), nullptr); }
void NewAlert(AExportDialog& dialog) { dialog.InsertItem(new AAlertExportItem(), nullptr); }
void NewExec(AExportDialog& dialog) { dialog.InsertItem(WithExpression(new AExecExportItem(), "0"), nullptr); }

void NewMatrix(AExportDialog& dialog) {
    auto* item = new AMatrixExportItem();
    item->SetExpressionText("0");
    dialog.InsertItem(item, nullptr);
}

void NewComment(AExportDialog& dialog) { dialog.InsertItem(new ACommentExportItem(), nullptr); }
void NewDefine(AExportDialog& dialog) { dialog.InsertItem(new ADefVarExportItem(), nullptr); }
void NewSet(AExportDialog& dialog) { dialog.InsertItem(WithExpression(new ASetVarExportItem(), "0"), nullptr); }

// A row's position in kCommandRows becomes its key, so reordering the table means changing
// kGovernedRows as well.
struct CommandRow {
    const char* text;
    AExportDialog::CommandCreator creator;
};

// In display order; the leading blanks belong to the texts.
constexpr CommandRow kCommandRows[] = {
    {"File", &NewFile},       {"Loop", &NewLoop},       {"Line", &NewLine},          {" Expression", &NewExpression},
    {"If", &NewIf},           {" Else", &NewElse},      {"Evaluate", &NewEval},      {"Alert", &NewAlert},
    {"Execute", &NewExec},    {"Matrix", &NewMatrix},   {"Comment", &NewComment},    {"Define Variable", &NewDefine},
    {"Set Variable", &NewSet},
};

// The rows of the governed states, by their place in kCommandRows.
constexpr std::int32_t kGovernedRows[] = {11, 0, 1, 2, 4, 5, 3, 9};

}  // namespace

AExportDialog::AExportDialog(AMeshDocument* document, ALayer* layer)
    : ADialogBox(nullptr, 0, kModule, kResourceName), fDocument(document) {
    // Without a document there is no layer manager, and without a layer argument fLayer is then
    // null too. FillLayerChoice therefore tests the manager before it uses it.
    fLayerManager = document != nullptr ? document->GetLayerManager() : nullptr;
    fLayer = layer != nullptr ? layer : fLayerManager != nullptr ? fLayerManager->GetCurrentLayer() : nullptr;
    BindChildren();
    fOutline = dynamic_cast<AExportOutline*>(FindChild("Items*ExportOutline"));
    assert(fOutline != nullptr && "the editor's resource holds its outline");
    fOutline->SetLayerManager(document);
    HideAllPanels();
}

AExportDialog::~AExportDialog() = default;

// Connects the named children to their handlers, all for clicks. Children that need the same work
// share a handler: both format buttons use DoNumberFormat, and the loop-kind and variable-type
// boxes use DoPanelChoice.
void AExportDialog::BindChildren() {
    const int click = AOIWidget::kChildClick;
    SetChildHandlerSelf("Commands*ListBox", &AExportDialog::RunCommandRow, click);
    SetChildHandlerSelf("Remove*TButton", &AExportDialog::DoRemove, click);
    SetChildHandlerSelf("Save*TButton", &AExportDialog::DoSave, click);
    SetChildHandlerSelf("Load*TButton", &AExportDialog::DoLoad, click);
    SetChildHandlerSelf("BaseName*TButton", &AExportDialog::DoBaseName, click);
    SetChildHandlerSelf("LoopFor*CBox", &AExportDialog::DoPanelChoice, click);
    SetChildHandlerSelf("DefVariableType*CBox", &AExportDialog::DoPanelChoice, click);
    SetChildHandlerSelf("Layer*CBox", &AExportDialog::DoLayerChoice, click);
    SetChildHandlerSelf("ExprDelimiter*TButton", &AExportDialog::DoExprDelimiter, click);
    SetChildHandlerSelf("ExprFormat*TButton", &AExportDialog::DoNumberFormat, click);
    SetChildHandlerSelf("MatrixFormat*TButton", &AExportDialog::DoNumberFormat, click);
    for (const char* button : kExpressionButtons)
        SetChildHandlerSelf(button, &AExportDialog::DoFieldExpression, click);
}

void AExportDialog::OpenWindow() {
    ADialogBox::OpenWindow();
    AdjustLoopForMenu();
    FillDefVariableTypes();
    // Opening the window again must not add the rows twice. On the first opening the keys are
    // handed out from 0 in table order, so the positions in kGovernedRows can serve directly as
    // keys: kMatrixRow, state 7, gets key 9, the "Matrix" row.
    if (fCreators.empty()) {
        for (const CommandRow& row : kCommandRows) AddCommandRow(row.text, row.creator);
        for (std::size_t i = 0; i < fGovernedKeys.size(); ++i) fGovernedKeys[i] = kGovernedRows[i];
    }
    DisableChild("Duplicate*TButton");
    // The states 1, 1, 1, 0, 0, 0, 0, 0 enable Define Variable, File and Loop and dim Line, If,
    // Else, Expression and Matrix. Rows that are not governed, such as Comment, keep the enabled
    // state they were added with.
    UpdateCommandRows(kEmptyOutlineStates);
}

void AExportDialog::AdjustLoopForMenu() {
    ACBoxView* combo = ComboChild("LoopFor");
    // A menu that already has entries is left alone, so a second opening changes nothing.
    if (combo == nullptr || combo->GetItemCount() != 0) return;
    for (std::int32_t kind = 0; kind < kLoopKindEntries; ++kind) {
        const std::string name = LoopKindName(kind);
        // A code without a name still gets an entry, code 2 for instance "-2" if it has none.
        // Leaving it out would shift the later entries away from their codes.
        combo->AddItem(name != "???" ? name : "-" + std::to_string(kind), kind, -1);
    }
    kit::Menu* menu = combo->GetKitMenu();
    if (menu == nullptr) return;
    for (std::int32_t entry : kLoopKindSeparators) {
        MENU_GoIndex(menu, entry);
        MENU_CurMakeSeparator(menu, 0);
    }
    for (std::int32_t entry : kLoopKindHidden) SetLoopKindVisible(entry, false);
}

void AExportDialog::SetLoopKindVisible(std::int32_t kind, bool visible) {
    ACBoxView* combo = ComboChild("LoopFor");
    kit::Menu* menu = combo != nullptr ? combo->GetKitMenu() : nullptr;
    // The kind is used directly as a menu position, so a value outside the menu is ignored.
    if (menu == nullptr || kind < 0 || kind >= MENU_GetNumItems(menu)) return;
    MENU_GoIndex(menu, kind);
    MENU_CurSetVisibility(menu, visible ? 1 : 0);
}

void AExportDialog::FillDefVariableTypes() {
    ACBoxView* combo = ComboChild("DefVariableType");
    if (combo == nullptr || combo->GetItemCount() != 0) return;
    std::vector<std::string> names;
    ADataHandlerManager::ListTypeNames(names);
    std::intptr_t index = 0;
    // The value stored with each entry is the position of its name in the list from ListTypeNames.
    for (const std::string& name : names) combo->AddItem(name, index++, -1);
}

void AExportDialog::FillLayerChoice(const std::string& chosen) {
    ACBoxView* combo = ComboChild("Layer");
    if (combo == nullptr) return;
    combo->RemoveAllItems();
    // An empty name counts as listed, so no blank entry is added for it. With layers A and B and
    // the chosen name "Old", the box gets A with 0, B with 1 and "Old" with -1, which is no
    // layer's index.
    bool listed = chosen.empty();
    if (fLayerManager != nullptr) {
        for (std::int32_t i = 0; i < fLayerManager->CountLayers(); ++i) {
            if (ALayer* layer = fLayerManager->GetLayer(i)) {
                combo->AddItem(layer->GetName(), i, -1);
                if (layer->GetName() == chosen) listed = true;
            }
        }
    }
    // A name that no layer of this project has (or a "[" pattern) stays the
    // loop's own: reading the panel back must not turn it into another
    // layer's.
    if (!listed) combo->AddItem(chosen, -1, -1);
    SelectComboLabel("Layer", chosen);
}

AListBox* AExportDialog::CommandsList() { return ListChild("Commands"); }

std::int32_t AExportDialog::AddCommandRow(const std::string& text, CommandCreator creator) {
    // The key is the count of rows so far. The three vectors grow together, so that one key fits
    // them all.
    const auto key = static_cast<std::int32_t>(fCreators.size());
    fCreators.push_back(creator);
    fEnabled.push_back(1);
    fDimmed.push_back(false);
    if (AListBox* list = CommandsList()) {
        // List rows count from 1 and keys from 0, so key 0 is written to row 1.
        LBOX_GoColRow(list->GetKitWidget(), 1, key + 1);
        list->SetCurrentText(LBOX_CurQueryCell(list->GetKitWidget()), text);
    }
    return key;
}

void AExportDialog::EnableCommandRow(std::int32_t key) { SetCommandRowEnabled(key, true); }

void AExportDialog::DisableCommandRow(std::int32_t key) { SetCommandRowEnabled(key, false); }

void AExportDialog::SetCommandRowEnabled(std::int32_t key, bool enabled) {
    // A negative key turns into a huge unsigned number and fails the range test below. A row
    // already in the wanted state is not touched or redrawn.
    const auto at = static_cast<std::size_t>(key);
    if (at >= fEnabled.size() || fEnabled[at] == (enabled ? 1 : 0)) return;
    if (AListBox* list = CommandsList()) {
        // The list's cursor stays where it was: a click being handled reads it.
        kit::Widget* widget = list->GetKitWidget();
        const kit::Cell cursor = LBOX_CurQueryCell(widget);
        LBOX_GoColRow(widget, 1, key + 1);
        if (enabled) {
            LBOX_CurRemoveStyle(widget);
        } else {
            LBOX_CurSetStyle(widget, kDimmedStyle);
        }
        LBOX_CurInval(widget);
        LBOX_GoCell(widget, cursor);
    }
    fDimmed[at] = !enabled;
    fEnabled[at] = enabled ? 1 : 0;
}

bool AExportDialog::IsCommandRowEnabled(std::int32_t key) const {
    const auto at = static_cast<std::size_t>(key);
    // RunCommandRow relies on this range test before it indexes fCreators: a cursor at row 0 gives
    // key -1, which is refused here.
    return at < fEnabled.size() && fEnabled[at] == 1;
}

void AExportDialog::UpdateCommandRows(const RowStates& states) {
    if (fCreators.empty()) return;
    const bool grid = (ContextObjectKindsOf(fLayer) & ALayer::kPlugInCells) != 0;
    for (std::size_t i = 0; i < states.size(); ++i) {
        int state = states[i];
        // Only a request to enable the Matrix row is turned into a disable off a grid layer; a
        // value that means "leave it" passes through unchanged.
        if (i == kMatrixRow && state == 1 && !grid) state = 0;
        if (state == 1) {
            EnableCommandRow(fGovernedKeys[i]);
        } else if (state == 0) {
            DisableCommandRow(fGovernedKeys[i]);
        }
    }
    if (AListBox* list = CommandsList()) list->Invalidate();
    if (fOutline->CountRows() > 0) {
        EnableChild("Remove*TButton");
    } else {
        DisableChild("Remove*TButton");
    }
}

void AExportDialog::HideAllPanels() {
    for (const char* panel : kPanels) HideChild(panel);
}

void AExportDialog::ShowItemPanel(const std::string& panel) {
    HideAllPanels();
    ShowChild(panel);
}

AExportItem* AExportDialog::CurrentItem() { return fOutline->CurrentItem(); }

void AExportDialog::ReadCurrentPanel() {
    if (AExportItem* item = CurrentItem()) item->ReadPanel(*this);
}

void AExportDialog::RefreshCurrentRow() {
    AOutline& rows = *fOutline->GetOutline();
    const std::int32_t current = rows.GetCurrent();
    AOutlineItem* row = rows.GetItem(current);
    // There is no row to refresh in an empty outline.
    if (row == nullptr) return;
    auto* item = static_cast<AExportItem*>(row->data.get());
    row->text = item->OutlineText();
    item->SetEditorButtons(*this, current);
    // The list's cursor stays where it was: a click being handled reads it.
    kit::Widget* list = fOutline->GetKitWidget();
    const kit::Cell cursor = LBOX_CurQueryCell(list);
    LBOX_GoColRow(list, 1, current + 1);
    LBOX_CurInval(list);
    LBOX_GoCell(list, cursor);
}

void AExportDialog::CurrentRowChanged(std::int32_t previous) {
    AExportItem* item = CurrentItem();
    if (item == nullptr) return;
    const std::int32_t current = fOutline->GetOutline()->GetCurrent();
    // When the row is the same as before, its panel is not filled again; the command rows are
    // still set, as they depend on where the row stands.
    if (current != previous) item->ShowPanel(*this);
    item->SetEditorButtons(*this, current);
}

void AExportDialog::InsertItem(AExportItem* item, AExportItem* endItem) {
    kit::Widget* list = fOutline->GetKitWidget();
    const int top = LBOX_QueryViewOrigin(list);
    AExportItem* current = CurrentItem();
    if (current != nullptr) {
        // The old item must take its typed values now, while it is still the current one; after
        // the insertion CurrentItem gives the new item.
        current->ReadPanel(*this);
        current->HidePanel(*this);
    }
    AOutlineItem* row = AExportOutline::MakeRow(item);
    if (current != nullptr) {
        // The current item decides where the new row goes, and an empty outline simply takes it as
        // its first row.
        current->AddToOutline(*fOutline, row);
    } else {
        fOutline->AppendSiblingItem(row);
    }
    // The index is kept because appending the end row moves the current row on. If the new item
    // lands in row 5, its end goes to row 6 and the selection returns to 5.
    const std::int32_t inserted = fOutline->GetOutline()->GetCurrent();
    if (endItem != nullptr) {
        fOutline->AppendSiblingItem(AExportOutline::MakeRow(endItem));
        fOutline->SelectItem(inserted);
    }
    fOutline->Invalidate();
    RefreshCurrentRow();
    item->ShowPanel(*this);
    fOutline->SelectItem(inserted);
    // Restores the scroll position from before the insertion, then scrolls only as far as the
    // current row needs to be visible.
    LBOX_SetViewOrigin(list, top);
    LBOX_CurShow(list);
}

void AExportDialog::RunCommandRow(AOIWidget*, std::intptr_t) {
    AListBox* list = CommandsList();
    if (list == nullptr) return;
    // The list's cursor tells which row was clicked; list row 1 is key 0.
    const std::int32_t key = LBOX_CurQueryCell(list->GetKitWidget()).row - 1;
    if (!IsCommandRowEnabled(key)) return;
    fCreators[static_cast<std::size_t>(key)](*this);
}

void AExportDialog::DoRemove(AOIWidget*, std::intptr_t) {
    kit::Widget* list = fOutline->GetKitWidget();
    WGT_UseWaitCursor(list);
    const int top = LBOX_QueryViewOrigin(list);
    AExportItem* item = CurrentItem();
    if (item == nullptr) return;
    // The panel is hidden before the removal, and the item is not used after it, since its row may
    // have been its owner.
    item->HidePanel(*this);
    item->RemoveFromOutline(*fOutline);
    if (AExportItem* now = CurrentItem()) {
        now->ShowPanel(*this);
        RefreshCurrentRow();
    } else {
        HideAllPanels();
        UpdateCommandRows(kEmptyOutlineStates);
    }
    fOutline->Invalidate();
    // The old scroll position is restored only if that row still exists: a top row of 12 is
    // dropped when 8 rows remain.
    if (top <= fOutline->CountRows()) LBOX_SetViewOrigin(list, top);
    LBOX_CurShow(list);
}

// A choice in either box is taken into the item at once, without waiting for the row to change.
void AExportDialog::DoPanelChoice(AOIWidget*, std::intptr_t) { ReadCurrentPanel(); }

void AExportDialog::DoLayerChoice(AOIWidget*, std::intptr_t) {
    auto* loop = dynamic_cast<ALoopExportItem*>(CurrentItem());
    if (loop == nullptr) return;
    // The label is stored and not the index, so a name that no layer here has is kept as it is.
    loop->LayerText().SetText(GetComboLabel("Layer"));
    RefreshCurrentRow();
}

int AExportDialog::HandleDialogKey(int character, int keyCode, int modifiers) {
    // Return and Enter end the typing in a field; only OK or Ctrl+Return end
    // the editor, so that a half-made template is never taken by a key.
    if (keyCode == kit::kKeyEnter || keyCode == kit::kKeyReturn) return 1;
    return ADialogBox::HandleDialogKey(character, keyCode, modifiers);
}

int AExportDialog::ChildNotify(const std::string& childName, AOIWidget* child, std::intptr_t value, int kindMask) {
    // The base call can run handlers that end the dialog. The token tells whether this object
    // still exists, and it is tested first so that nothing of a destroyed dialog is touched.
    const std::weak_ptr<void> life = LifeToken();
    const int answer = ADialogBox::ChildNotify(childName, child, value, kindMask);
    if (!life.expired() && value == kit::kNfyKey && dynamic_cast<ATextField*>(child) != nullptr)
        ReadCurrentPanel();
    return answer;
}

int AExportDialog::ValidateValues() {
    // Takes the last typing into the item before OK is accepted. Returning 0 refuses the OK and
    // keeps the editor open.
    ReadCurrentPanel();
    if (!fRejectedLines) return 1;
    if (!WarningAlert("The layer's template holds lines that the editor could not read. OK replaces the "
                      "template without them."))
        return 0;
    return 1;
}

// ---- template text

int AExportDialog::SetTemplateText(const std::string& text, std::string& errorText) {
    // The panels are hidden before Reset, because the visible one belongs to an item that is about
    // to go.
    HideAllPanels();
    fOutline->Reset();
    const int result = ParseExportTemplate(text, this, &AExportDialog::AddParsedItem, errorText);
    if (fOutline->CountRows() > 0) {
        // Parsing leaves the last appended row current, so the first one is selected explicitly.
        fOutline->SelectItem(0);
        LBOX_CurShow(fOutline->GetKitWidget());
        RefreshCurrentRow();
        CurrentItem()->ShowPanel(*this);
    } else {
        UpdateCommandRows(kEmptyOutlineStates);
    }
    fOutline->Invalidate();
    return result;
}

void AExportDialog::AddParsedItem(void* receiver, AExportItem* item, std::int32_t depth) {
    auto* dialog = static_cast<AExportDialog*>(receiver);
    AExportOutline& outline = *dialog->fOutline;
    outline.AppendSiblingItem(AExportOutline::MakeRow(item));
    // The level is set on the current row, so the row must be appended first. The item turns the
    // parser's depth into its own level, and a negative result is raised to 0.
    outline.GetOutline()->SetCurrentLevel(std::max(0, item->OutlineLevel(depth)));
    item->OnOutlineInsert(outline);
}

std::string AExportDialog::GetTemplateText() {
    std::vector<const AExportItem*> items;
    // Start and end items have rows of their own, so walking the rows in order gives the complete
    // template. The pointers are only borrowed for this call.
    for (std::int32_t i = 0; i < fOutline->CountRows(); ++i) items.push_back(fOutline->ItemAt(i));
    return templatefile::TextOfItems(items);
}

bool AExportDialog::IsValidNumberFormat(bool numbersRead, std::int32_t kind, std::int32_t total,
                                        std::int32_t decimals) {
    if (!numbersRead) return false;
    // For the other kinds a total of 10 with 4 decimals passes, while 4 with 4 fails; the general
    // and integer kinds pass whatever the two numbers are.
    return kind == ANumberFormat::kGeneral || kind == ANumberFormat::kInteger || total > decimals;
}

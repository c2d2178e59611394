/*
 * Edits a private copy of a value that changes with time, held as a block of entries, with one
 * extra empty row for typing a new entry. Attach makes the copy, ensures it is timed and binds the
 * dialog's buttons; GetTimedValue gives a separate copy back. The cell methods reach entries
 * through EntryAt, whose null result marks the empty row. Clipboard and files share one text form,
 * written by ValueText and read by ReadValueText. When the number of entries changes, ShowRows
 * rebuilds the rows and UpdateDeleteButton follows the current one.
 */
#include "dialogs/ATimedValuesList.h"

#include "dialogs/ListCells.h"
#include "document/layers/ALoomwrightFile.h"
#include "framework/ADialogBox.h"
#include "framework/AFile.h"
#include "framework/AKitResources.h"
#include "framework/Alerts.h"
#include "framework/SystemServices.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/core/err.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

#include <fstream>
#include <new>
#include <sstream>

namespace {

AOIWidget* CreateTimedValuesList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child,
                                 std::intptr_t) {
    return new (std::nothrow) ATimedValuesList(nextHandler, parent, child);
}

const AWidgetClassRegistrar sRegistrar("TimedValuesList", &CreateTimedValuesList);

// Indexed by kind - 1, so the order must match the kinds from kStep to kLogarithmic, which have to
// run from 1 without gaps.
constexpr const char* kKindLabels[] = {"Step", "Linear", "Exponential", "Logarithmic"};
constexpr int kSignificantDigits = 15;

// A copy that shares no entries with the source.
GeneralValue DeepCopy(const GeneralValue& value) {
    // A value without timed entries is returned as an ordinary copy; only the entry block needs
    // duplicating.
    const ATimedValueBlock* entries = TimedValuesOf(value);
    if (entries == nullptr) return value;
    GeneralValue copy;
    copy.MakeComplex(value.TypeCode(), new ATimedValueBlock(*entries));
    return copy;
}

// A plain value of another type as a value of the element type (an integer
// for a real element, say); others stay as they are.
GeneralValue AsElement(const GeneralValue& value, ADataHandler* element) {
    if (element == nullptr || value.IsComplex() || value.Type() == element->TypeCode()) return value;
    // The conversion goes through text: the value's own handler formats it and the element's
    // handler parses the result, so an integer 5 becomes "5" and then a real 5.
    ADataHandler* own = ADataHandlerManager::FindByCode(value.Type());
    if (own == nullptr) return value;
    GeneralValue text;
    own->Format(value, text, nullptr, nullptr);
    GeneralValue converted;
    const std::string* shown = text.TextValue();
    // If there is no text, or the element cannot read it, the value is returned unconverted.
    if (shown == nullptr || element->FromString(*shown, converted, nullptr) == 0) return value;
    return converted;
}

// Decides whether the parameter cell can be typed in; CellText shows the parameter for the other
// kinds as well.
bool TakesParameter(std::int32_t kind) {
    return kind == ATimedValue::kExponential || kind == ATimedValue::kLogarithmic;
}

}  // namespace

ATimedValuesList::ATimedValuesList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list), fKindMenu(std::make_unique<APopUpMenu>(nextHandler)) {
    fKindMenu->RemoveAllItems();
    kit::Menu* items = fKindMenu->GetKitMenu();
    const AFont font("CommonResources", "fStdTextFont");
    // Items are added in the order of the kinds, so an item's index is its kind less 1.
    // HandleClick depends on this when it translates the menu's answer.
    for (int kind = ATimedValue::kStep; kind <= ATimedValue::kLogarithmic; ++kind) {
        MENU_AddItem(items, kKindLabels[kind - 1], kind);
        MENU_CurSetFont(items, font.Get());
        MENU_CurSetClientData(items, kind);
    }
}

ATimedValuesList::~ATimedValuesList() = default;

std::string ATimedValuesList::KindLabel(std::int32_t kind) {
    return kind >= ATimedValue::kStep && kind <= ATimedValue::kLogarithmic ? kKindLabels[kind - 1] : "???";
}

void ATimedValuesList::SetUp() {
    AListBox::SetUp();
    SetEditable(1);
    kit::Widget* list = GetKitWidget();
    listcells::EnsureColumns(list, kParameterColumn);
    const int width = WGT_GetBox(list).w;
    // The last column takes the remainder less 2: a width of 300 gives 90, 90, 60 and 58.
    listcells::SetColumnWidths(list, {width * 3 / 10, width * 3 / 10, width * 2 / 10, width - width * 8 / 10 - 2});
}

// Counts entries, not rows: the list shows one row more.
std::int32_t ATimedValuesList::CountEntries() const {
    const ATimedValueBlock* entries = Entries();
    return entries != nullptr ? entries->Count() : 0;
}

// Gives null for the empty row, for rows outside the list and when the value holds no entries. The
// pointer leads into the block, so it must be fetched again after entries are inserted or removed
// or the value is replaced.
ATimedValue* ATimedValuesList::EntryAt(int row) {
    ATimedValueBlock* entries = Entries();
    return entries != nullptr && row >= 1 && row <= entries->Count() ? &(*entries)[row - 1] : nullptr;
}

// Makes sure fValue holds an entry block. Without an element handler this can fail, which is why
// the other methods check Entries() for null before using it.
void ATimedValuesList::KeepTimed() {
    if (Entries() != nullptr) return;
    MakeTimed(fValue);
    if (Entries() != nullptr || fElement == nullptr) return;
    // A special or unknown value: an empty table of the element's type.
    GeneralValue empty;
    // The default value is made timed merely to get a block of the right type; the entry this
    // creates is then cleared away.
    fElement->MakeDefault(empty);
    MakeTimed(empty);
    fValue = std::move(empty);
    if (ATimedValueBlock* entries = Entries()) entries->Clear();
}

std::string ATimedValuesList::CellText(int column, int row) {
    const ATimedValue* entry = EntryAt(row);
    if (entry == nullptr) return {};
    switch (column) {
        case kTimeColumn: return entry->time.Format();
        case kValueColumn: {
            if (fElement == nullptr) return {};
            GeneralValue text;
            // The element's own handler turns the value into text, using the number format given
            // to Attach.
            fElement->Format(entry->value, text, nullptr, fFormat);
            const std::string* shown = text.TextValue();
            return shown != nullptr ? *shown : std::string();
        }
        case kKindColumn: return KindLabel(entry->kind);
        case kParameterColumn: return listcells::RealText(entry->parameter);
        default: return {};
    }
}

// The empty row counts as having text, so that it can be typed into; CellText returns an empty
// string for it.
bool ATimedValuesList::HasCurrentText(ACell cell) {
    return cell.row >= 1 && cell.col != kKindColumn && cell.col <= kParameterColumn;
}

std::string ATimedValuesList::GetCurrentText(ACell cell) { return CellText(cell.col, cell.row); }

void ATimedValuesList::SetCurrentText(ACell cell, const std::string& text) {
    ATimedValueBlock* entries = Entries();
    if (entries == nullptr || cell.row < 1) return;
    ATimedValue* entry = EntryAt(cell.row);
    if (entry == nullptr) {
        // Typed into the empty row after the entries: a new entry there.
        if (text.empty() || cell.row != entries->Count() + 1 || fElement == nullptr) return;
        // With 3 entries, text typed into row 4 appends entry 4, and ShowRows adds row 5 as the
        // new empty row. The entry starts with the element's default value, and the typed text
        // then goes into its column below.
        ATimedValue added;
        fElement->MakeDefault(added.value);
        entries->InsertAt(added, -1);
        ShowRows();
        // Rebuilding the rows can leave another cell current, and the redraw at the end works on
        // the current cell.
        LBOX_GoCell(GetKitWidget(), cell);
        // Fetched again, since the lookup before the insertion found nothing.
        entry = EntryAt(cell.row);
    }
    switch (cell.col) {
        case kTimeColumn: entry->time = TimedEntryTimeFromText(text); break;
        case kValueColumn:
            if (fElement != nullptr) {
                // Parsed into a temporary, so text the element rejects leaves the entry's value
                // alone.
                GeneralValue parsed;
                if (fElement->FromString(text, parsed, nullptr) != 0) entry->value = parsed;
            }
            break;
        case kParameterColumn: {
            double parameter = 0.0;
            if (listcells::ParseReal(text, parameter)) entry->parameter = parameter;
            break;
        }
        default: break;
    }
    LBOX_CurInval(GetKitWidget());
    UpdateDeleteButton();
}

// Time and value can also be typed into the empty row, the parameter only where an entry of a
// fitting kind exists. With 2 entries, row 3 accepts a time or a value and row 4 accepts nothing.
int ATimedValuesList::IsCellEditable(ACell cell) {
    if (cell.row < 1 || cell.row > CountEntries() + 1) return 0;
    if (cell.col == kTimeColumn || cell.col == kValueColumn) return 1;
    const ATimedValue* entry = EntryAt(cell.row);
    return cell.col == kParameterColumn && entry != nullptr && TakesParameter(entry->kind) ? 1 : 0;
}

void ATimedValuesList::DrawCell(ACell cell, int code, const kit::Rect& cellRect) {
    // The empty row has no kind yet and is drawn like an ordinary cell.
    if (cell.col == kKindColumn && EntryAt(cell.row) != nullptr) {
        listcells::DrawPopUpCell(*this, CellText(cell.col, cell.row), cellRect);
        return;
    }
    AListBox::DrawCell(cell, code, cellRect);
}

void ATimedValuesList::HandleClick(ACell cell, int code, const kit::Rect& cellRect) {
    ATimedValue* entry = EntryAt(cell.row);
    if (cell.col == kKindColumn && entry != nullptr) {
        kit::Widget* list = GetKitWidget();
        EndCellEdit();
        // Menu indexes count from 0 and kinds from 1: "Linear" is index 1 and kind 2. A negative
        // answer keeps the old kind.
        const int chosen = listcells::PopUpAtCell(*this, *fKindMenu, cellRect, entry->kind - 1);
        if (chosen >= 0) entry->kind = chosen + 1;
        LBOX_GoCell(list, cell);
        LBOX_CurInval(list);
        // The parameter cell is redrawn as well, because the kind decides whether it can be
        // edited; afterwards the clicked cell is made current again.
        LBOX_GoColRow(list, kParameterColumn, cell.row);
        LBOX_CurInval(list);
        LBOX_GoCell(list, cell);
    } else {
        AListBox::HandleClick(cell, code, cellRect);
    }
    UpdateDeleteButton();
}

void ATimedValuesList::HandleListKey(ACell cell, int code) {
    AListBox::HandleListKey(cell, code);
    // A key can move the current row, so the button is brought up to date after the base class has
    // handled it.
    UpdateDeleteButton();
}

// Does nothing when Attach was given no dialog. On the empty row EntryAt gives null, so the button
// is disabled there.
void ATimedValuesList::UpdateDeleteButton() {
    if (fDialog == nullptr) return;
    const int row = LBOX_CurQueryCell(GetKitWidget()).row;
    if (EntryAt(row) != nullptr) {
        fDialog->EnableChild(kDeleteButton);
    } else {
        fDialog->DisableChild(kDeleteButton);
    }
}

void ATimedValuesList::ShowRows() {
    kit::Widget* list = GetKitWidget();
    LBOX_EndEdit(list);
    // Remembered before Reset and restored once the rows are back, so a rebuild keeps the current
    // cell. Callers that want another row set it afterwards.
    const kit::Cell cell = LBOX_CurQueryCell(list);
    Reset();
    // The extra empty row means there is at least one row, so the font range below needs no check
    // for an empty list.
    const int rows = CountEntries() + 1;
    for (int row = 1; row <= rows; ++row) LBOX_InsertRow(list, row);
    const AFont font("CommonResources", "fStdTextFont");
    LBOX_SetCellRangeCx(list, kit::Cell{1, 1}, kit::Cell{kParameterColumn, rows},
                        kit::CellContext{font.Get(), 0, 0});
    LBOX_GoCell(list, cell);
    WGT_Inval(list, nullptr);
}

// Commits the cell that is being edited, which need not be the current one. It is made current
// first because SetCurrentText redraws the current cell. A commit in the empty row can add an
// entry, so counts taken earlier may no longer hold.
void ATimedValuesList::EndCellEdit() {
    kit::Widget* list = GetKitWidget();
    kit::Cell edited;
    if (!LBOX_QueryEditedCell(list, edited)) return;
    LBOX_GoCell(list, edited);
    CommitEdit(edited, 0);
}

// The element handler, format and dialog are kept as plain pointers and must outlive the list's
// use of them.
void ATimedValuesList::Attach(AObject* fileSource, ADataHandler* element, const GeneralValue& value,
                              ADialogBox* dialog, const ANumberFormat* format) {
    fFileSource = fileSource;
    fElement = element;
    fFormat = format;
    fDialog = dialog;
    // A timed value is copied as it is; a plain one is first converted to the element's type, so
    // that the entry KeepTimed makes from it has that type.
    fValue = DeepCopy(TimedValuesOf(value) != nullptr ? value : AsElement(value, element));
    KeepTimed();
    if (dialog != nullptr) {
        const int click = AOIWidget::kChildClick;
        dialog->SetChildHandler("New*TButton", this, &ATimedValuesList::InsertValue, click);
        dialog->SetChildHandler(kDeleteButton, this, &ATimedValuesList::DeleteValue, click);
        dialog->SetChildHandler("Copy*TButton", this, &ATimedValuesList::CopyValue, click);
        dialog->SetChildHandler("Paste*TButton", this, &ATimedValuesList::PasteValue, click);
        dialog->SetChildHandler("Import*TButton", this, &ATimedValuesList::ImportValue, click);
        dialog->SetChildHandler("Export*TButton", this, &ATimedValuesList::ExportValue, click);
    }
    ShowRows();
    LBOX_GoColRow(GetKitWidget(), kTimeColumn, 1);
    SelectCurrentRow();
    UpdateDeleteButton();
}

// A deep copy, so later edits in the list do not reach the caller's value.
void ATimedValuesList::GetTimedValue(GeneralValue& out) { out = DeepCopy(fValue); }

void ATimedValuesList::InsertValue(AOIWidget*, std::intptr_t) {
    // Comes before the entries are counted, since committing text in the empty row can add one.
    EndCellEdit();
    ATimedValueBlock* entries = Entries();
    if (entries == nullptr || fElement == nullptr) return;
    kit::Widget* list = GetKitWidget();
    const int count = entries->Count();
    int row = LBOX_CurQueryCell(list).row;
    // Without a usable current row the new entry goes to the end, as if the empty row were
    // current.
    if (row < 1 || row > count + 1) row = count + 1;
    ATimedValue added;
    // The entry below the current one gives the time and the kind; the
    // current row's when there is none below; none at all: time 0, a step.
    const int a = row;
    // With 3 entries, row 2 copies from index 2, the entry shown in row 3; row 3 copies from
    // itself; row 4, the empty row, falls through to the last entry, index 2.
    if (a < count) {
        added = (*entries)[a];
    } else if (a - 1 < count && a >= 1) {
        added = (*entries)[a - 1];
    } else if (count > 0) {
        added = (*entries)[count - 1];
    }
    // Only the value is reset to the element's default; the time, kind and parameter copied above
    // remain.
    fElement->MakeDefault(added.value);
    // The entry takes the current row's place and pushes that row down: row 2 inserts at index 1.
    // From the empty row the index would equal the count, and -1 appends instead.
    entries->InsertAt(added, row - 1 < count ? row - 1 : -1);
    ShowRows();
    LBOX_AllUnselect(list);
    LBOX_GoColRow(list, kTimeColumn, row);
    SelectCurrentRow();
    WGT_GainFocus(list);
    UpdateDeleteButton();
}

void ATimedValuesList::DeleteValue(AOIWidget*, std::intptr_t) {
    kit::Widget* list = GetKitWidget();
    const int row = LBOX_CurQueryCell(list).row;
    ATimedValueBlock* entries = Entries();
    if (entries == nullptr || EntryAt(row) == nullptr) return;
    // The edit is ended without a call to CommitEdit, since the row is about to go.
    LBOX_EndEdit(list);
    entries->RemoveAt(row - 1);
    LBOX_AllUnselect(list);
    ShowRows();
    // The row above becomes current, or row 1 after the first was deleted. Row 1 exists even when
    // no entries remain, because of the empty row.
    LBOX_GoColRow(list, kTimeColumn, row > 1 ? row - 1 : 1);
    SelectCurrentRow();
    WGT_GainFocus(list);
    UpdateDeleteButton();
}

// A double holds any decimal of up to 15 significant digits faithfully, so typed numbers of that
// length keep their digits. A value without a complex handler gives empty text.
std::string ATimedValuesList::ValueText() {
    std::ostringstream out;
    out.precision(kSignificantDigits);
    if (ADataHandler* handler = fValue.ComplexHandler()) handler->WriteText(out, fValue);
    return out.str();
}

// The handler comes from the present value, so it has to be fetched before fValue is replaced. The
// text replaces the whole value instead of adding to it.
void ATimedValuesList::ReadValueText(const std::string& text) {
    ADataHandler* handler = fValue.ComplexHandler();
    if (handler == nullptr) return;
    std::istringstream in(text);
    GeneralValue read;
    handler->ParseValue(in, read);
    fValue = std::move(read);
    // Whatever kind of value the text produced, the list needs entries to work on, so this has to
    // come before ShowRows counts them.
    KeepTimed();
    ShowRows();
    UpdateDeleteButton();
}

void ATimedValuesList::CopyValue(AOIWidget*, std::intptr_t) {
    // Committed first so that the copied text includes what was just typed.
    EndCellEdit();
    PutClipboardText(ValueText());
}

void ATimedValuesList::PasteValue(AOIWidget*, std::intptr_t) {
    EndCellEdit();
    const std::string text = GetClipboardText();
    // An empty clipboard text leaves the value unchanged.
    if (!text.empty()) ReadValueText(text);
}

void ATimedValuesList::ImportValue(AOIWidget*, std::intptr_t) {
    EndCellEdit();
    ALoomwrightFile file(ALoomwrightFile::kAnyText);
    // A result of 0 means no file was chosen; the value stays as it is.
    if (file.ChooseExistingFile("Choose Export file to load:", "") == 0) return;
    const std::string path = file.GetPath();
    std::string text;
    std::string reason;
    // A file that cannot be read leaves the value as it was.
    if (!ReadTextFile(path, text, &reason)) {
        CriticalOkAlert("The timed values file \"" + path + "\" could not be opened." +
                        (reason.empty() ? "" : " " + reason + "."));
        return;
    }
    ReadValueText(text);
}

void ATimedValuesList::ExportValue(AOIWidget*, std::intptr_t) {
    EndCellEdit();
    ALoomwrightFile file(ALoomwrightFile::kAnyText);
    if (file.ChooseNewFile("Enter export file name:", "Timed Values") == 0) return;
    const std::string path = file.GetPath();
    // Opening discards what an existing file held. Binary mode writes the line ends exactly as
    // ValueText produced them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << ValueText();
    // Closed before the test, because buffered text may not be written until then. A failed open
    // also leaves the stream in its failed state, so one check covers opening, writing and
    // closing.
    out.close();
    if (!out) CriticalOkAlert("The timed values could not be written to the file \"" + path + "\".");
}

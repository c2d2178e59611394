/*
 * Lets the user edit a private copy of parameter records: SetRecords copies them in and builds the
 * rows, the row methods read and change them, and GetRecords copies them out unless the dialog was
 * cancelled. Row methods reach a record through one lookup that answers null for a row out of
 * range, so there they do nothing or give an empty answer. Typed text is checked before it is
 * stored, while giving up an override evaluates the parameter's expression again. Formatting,
 * parsing and evaluating share one context setup, so position, key, owner and override values have
 * to be set before them.
 */
#include "document/project/AInfoDialog.h"

#include "document/layers/ALayer.h"
#include "document/layers/AOverrideValues.h"
#include "document/layers/ATimedDataHandler.h"
#include "document/project/XParamDataList.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/ADocument.h"
#include "framework/AListBox.h"
#include "framework/Alerts.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ArgumentText.h"
#include "framework/base/NumberText.h"
#include "kit/core/err.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/lbox.h"

#include <cmath>
#include <limits>

XParamDataList::~XParamDataList() = default;

namespace {

// The units column is the last one, so its number, 6, is also the count of columns that SetRecords
// makes.
constexpr int kColumns = AInfoDialog::kUnitsColumn;

// Whether a text that is no number reads as a formula: an operator after
// its first character, or a bracket.
bool LooksLikeFormula(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    if (text.find_first_of("()[]", first) != std::string::npos) return true;
    // Starting one past the first non-blank character keeps a leading sign from counting: "-abc"
    // is no formula, "2*x" is one.
    return text.find_first_of("+-*/^<>=!&|", first + 1) != std::string::npos;
}

}  // namespace

AInfoDialog::AInfoDialog(ACommandHandler* parent, std::int32_t options, const std::string& module,
                         const std::string& resourceName, AObject* owner, const ARealPoint& position,
                         AOverrideValues* overrides, AObject* caller, std::int32_t showSet, AObject* context)
    : ADialogBox(parent, options, module, resourceName),
      fPosition(position),
      fContext(context),
      fOverrides(overrides),
      fOwner(owner),
      fCaller(caller),
      fShowSet(showSet) {}

// A layer is asked for its document; another owner has to be a document itself. A null owner fails
// both casts and gives null.
ADocument* AInfoDialog::OwnerDocument() const {
    if (auto* layer = dynamic_cast<ALayer*>(fOwner)) return layer->GetDocument();
    return dynamic_cast<ADocument*>(fOwner);
}

AListBox* AInfoDialog::GetList() { return dynamic_cast<AListBox*>(FindChild(kRowsList)); }

void AInfoDialog::OpenWindow() {
    auto* list = dynamic_cast<XParamDataList*>(FindChild(kRowsList));
    if (list != nullptr) list->AttachDialog(this, fOwner, reinterpret_cast<std::intptr_t>(fCaller));
    ADialogBox::OpenWindow();
    AListBox* rows = GetList();
    if (fShowSet == 0 && list != nullptr && rows != nullptr) {
        // The "Set" column goes out of sight: the list moves right by its
        // width and narrows by as much.
        const int width = list->ColumnWidth(kSetColumn);
        kit::Rect box = WGT_GetBox(rows->GetKitWidget());
        // The column keeps a width of 1, so the shift is width - 1 and the right edge stays where
        // it was: with width 20, a box at x 10 and 300 wide becomes x 29 and 281 wide, ending at
        // 310 both times.
        box.x = static_cast<std::int16_t>(box.x + width - 1);
        box.w = static_cast<std::int16_t>(box.w - width + 1);
        WGT_SetBox(rows->GetKitWidget(), box);
        list->SetColumnWidth(kSetColumn, 1);
    }
    SetChildHandlerSelf("All*TButton", &AInfoDialog::SelectAll, AOIWidget::kChildClick);
    SetChildHandlerSelf("None*TButton", &AInfoDialog::SelectNone, AOIWidget::kChildClick);
}

void AInfoDialog::DoCancel(AOIWidget* child, std::intptr_t value) {
    ADialogBox::DoCancel(child, value);
    // GetRecords tests this flag and then leaves the caller's block as it was.
    fCancelled = 1;
}

void AInfoDialog::SetRecords(const ParamDHBlock& records) {
    fRecords = records;
    AListBox* list = GetList();
    // The records are stored by now, so without the list only the display is skipped and the row
    // methods still work.
    if (list == nullptr) return;
    kit::Widget* widget = list->GetKitWidget();
    LBOX_EndEdit(widget);
    list->Reset();
    while (LBOX_GetUsedCols(widget) < kColumns) LBOX_InsertCol(widget, LBOX_GetUsedCols(widget) + 1);
    for (int row = 1; row <= CountRows(); ++row) LBOX_InsertRow(widget, row);
    if (CountRows() > 0) {
        LBOX_GoColRow(widget, 1, 1);
        list->SelectCurrentRow();
    }
    WGT_Inval(widget, nullptr);
}

void AInfoDialog::GetRecords(ParamDHBlock& records) {
    if (fCancelled == 0) records = fRecords;
}

void AInfoDialog::FinishAndClose() {
    // The text still being typed has to reach its record before the dialog ends, or GetRecords
    // would hand back the old value.
    EndRowEditing();
    DoOK(nullptr, 0);
}

void AInfoDialog::EndRowEditing() {
    if (AListBox* list = GetList()) {
        kit::Widget* widget = list->GetKitWidget();
        kit::Cell edited;
        if (LBOX_QueryEditedCell(widget, edited)) {
            LBOX_GoCell(widget, edited);
            list->CommitEdit(edited, 0);
        }
    }
}

// Row 1 is index 0; row 0, negative rows and rows past the end give null. The pointer goes into
// fRecords, so it must not be kept across SetRecords or a change of the vector's size.
AParameterEntry* AInfoDialog::Record(int row) {
    return row >= 1 && row <= CountRows() ? &fRecords[static_cast<std::size_t>(row - 1)] : nullptr;
}

int AInfoDialog::IsTimed(int row) {
    return dynamic_cast<ATimedDataHandler*>(RowHandler(row)) != nullptr ? 1 : 0;
}

int AInfoDialog::IsSelected(int row) {
    const AParameterEntry* record = Record(row);
    // Only the answer is masked while the "Set" column is unused: SetSelected still writes the
    // record's flag.
    return fShowSet != 0 && record != nullptr && record->flag != 0 ? 1 : 0;
}

void AInfoDialog::SetSelected(int row, int flag) {
    if (AParameterEntry* record = Record(row)) record->flag = flag != 0 ? 1 : 0;
}

std::string AInfoDialog::RowName(int row) {
    const AParameterEntry* record = Record(row);
    return record != nullptr ? record->name : std::string();
}

std::string AInfoDialog::RowUnits(int row) {
    const AParameterEntry* record = Record(row);
    return record != nullptr ? record->units : std::string();
}

std::int32_t AInfoDialog::RowFlags(int row) {
    const AParameterEntry* record = Record(row);
    return record != nullptr ? record->lockFlags : 0;
}

int AInfoDialog::IsOverridden(int row) {
    const AParameterEntry* record = Record(row);
    return record != nullptr && record->word1 != 0 ? 1 : 0;
}

void AInfoDialog::PrepareContext(AEvaluateContext& context) {
    if (auto* layer = dynamic_cast<ALayer*>(fOwner)) context.SetLayer(layer);
    context.SetDocument(OwnerDocument());
    context.fOverrides = fOverrides;
    // With override values the key is placed by them; without, its two words go into the context
    // as they are.
    if (fOverrides != nullptr) {
        fOverrides->PlaceKey(context, fKey.word0, fKey.word1);
    } else {
        context.fKey0 = fKey.word0;
        context.fKey1 = fKey.word1;
    }
}

// Marking a row only sets its flag and redraws it. Giving it up also evaluates the expression and
// stores the result; a row without an expression keeps its value.
void AInfoDialog::SetOverridden(int row, int flag) {
    AParameterEntry* record = Record(row);
    if (record == nullptr) return;
    record->word1 = flag != 0 ? 1 : 0;
    RefreshRow(row);
    if (flag != 0 || record->expression == nullptr) return;
    // The user gave the value up: the parameter's own value at the position.
    AEvaluateContext context(fPosition.x, fPosition.y, 1);
    PrepareContext(context);
    GeneralValue evaluated;
    // Memory that runs out is no value's failure: it passes on to the
    // command's frames, which show the memory alert.
    const bool ran = kit::CatchFrame([&] { record->expression->Evaluate(context, evaluated); },
                                     [](const kit::ErrorRecord& error) {
                                         return kit::IsOutOfMemory(error) ? kit::FrameEnd::Propagate
                                                                          : kit::FrameEnd::Recover;
                                     });
    // Whatever a failed evaluation left behind is replaced by the special NaN, so the steps below
    // have a definite value to format or store.
    if (!ran) evaluated.SetSpecial(valuetype::kNaN);
    std::string text;
    if (ADataHandler* handler = RowHandler(row)) {
        GeneralValue formatted;
        handler->Format(evaluated, formatted, &context, nullptr);
        if (const std::string* shown = formatted.TextValue()) text = *shown;
    }
    // A special value ("$NaN") reads back as no number: the row then takes
    // the evaluated value itself rather than keeping the one given up.
    if (SetValueFromText(row, text) == 0 && evaluated.IsSpecial()) SetValue(row, evaluated);
}

void AInfoDialog::RefreshRow(int row) {
    AListBox* list = GetList();
    if (list == nullptr || Record(row) == nullptr) return;
    kit::Widget* widget = list->GetKitWidget();
    // Redrawing works on the cell under the list's cursor, so the cursor visits the value cell and
    // is then put back.
    const kit::Cell current = LBOX_CurQueryCell(widget);
    LBOX_GoColRow(widget, kValueColumn, row);
    LBOX_CurInval(widget);
    LBOX_GoCell(widget, current);
}

ADataHandler* AInfoDialog::RowHandler(int row) {
    const AParameterEntry* record = Record(row);
    return record != nullptr ? record->handler : nullptr;
}

std::string AInfoDialog::ValueText(int row) {
    const AParameterEntry* record = Record(row);
    ADataHandler* handler = RowHandler(row);
    if (record == nullptr || handler == nullptr) return {};
    AEvaluateContext context(fPosition.x, fPosition.y, 1);
    PrepareContext(context);
    GeneralValue formatted;
    handler->Format(record->second, formatted, &context, nullptr);
    const std::string* text = formatted.TextValue();
    return text != nullptr ? *text : std::string();
}

GeneralValue AInfoDialog::CopyValue(int row) {
    const AParameterEntry* record = Record(row);
    return record != nullptr ? record->second : GeneralValue();
}

// The overridden flag is left alone; a caller that wants the row marked does that itself, as
// TakeTypedValue does.
void AInfoDialog::SetValue(int row, const GeneralValue& value) {
    if (AParameterEntry* record = Record(row)) record->second = value;
    RefreshRow(row);
}

int AInfoDialog::SetValueFromText(int row, const std::string& text) {
    ADataHandler* handler = RowHandler(row);
    if (handler == nullptr) return 0;
    AEvaluateContext context(fPosition.x, fPosition.y, 1);
    PrepareContext(context);
    GeneralValue parsed;
    // Parsing goes into a local value, so a text that fails leaves the row as it was.
    if (handler->FromString(text, parsed, &context) == 0) return 0;
    SetValue(row, parsed);
    return 1;
}

std::string AInfoDialog::TypedValueRefusal(int row, const std::string& text, GeneralValue& value) {
    ADataHandler* handler = RowHandler(row);
    if (handler == nullptr) return {};
    AEvaluateContext context(fPosition.x, fPosition.y, 1);
    PrepareContext(context);
    const bool parsed = handler->FromString(text, value, &context) != 0;
    std::int32_t message = 0;
    std::string wanted;
    const std::int32_t type = handler->GetTypeCode();
    if (parsed && value.IsSpecial()) {
        // "$N/A" is a value of every type.
    } else if (type == valuetype::kReal || type == valuetype::kInteger) {
        const bool integer = type == valuetype::kInteger;
        double number = 0.0;
        // For the number types this scan of the whole text decides, not the handler's parse: a
        // text that is no number is refused even if the handler accepted it.
        if (!numtext::ScanWholeReal(text, number)) {
            message = LooksLikeFormula(text) ? kTypedFormulaMessage : kTypedNotOfTheTypeMessage;
            wanted = integer ? "a whole number" : "a number";
        } else if (!std::isfinite(number)) {
            message = kTypedNotFiniteMessage;
        } else if (integer && !(std::trunc(number) == number && number >= std::numeric_limits<std::int32_t>::min() &&
                                number <= std::numeric_limits<std::int32_t>::max())) {
            // An integer row refuses "2.5" here, since its truncation 2 differs from 2.5, and also
            // 3000000000, which is above 2147483647.
            message = kTypedNotOfTheTypeMessage;
            wanted = "a whole number from " + std::to_string(std::numeric_limits<std::int32_t>::min()) + " to " +
                     std::to_string(std::numeric_limits<std::int32_t>::max());
        } else if (integer) {
            // The cast relies on the range test above: converting a double that an int32 cannot
            // hold is undefined in C++.
            value.SetInteger(static_cast<std::int32_t>(number));
        } else {
            value.SetReal(number);
        }
    } else if (!parsed) {
        message = kTypedNotOfTheTypeMessage;
        wanted = "a value of the type \"" + handler->GetTypeName() + "\"";
    }
    if (message == 0) return {};
    const std::string args[4] = {text, RowName(row), wanted, {}};
    return ReplaceArguments(ErrorMessageText(message).value_or(std::string()), args);
}

int AInfoDialog::TakeTypedValue(int row, const std::string& text) {
    if (Record(row) == nullptr) return 0;
    GeneralValue value;
    const std::string refusal = TypedValueRefusal(row, text, value);
    if (!refusal.empty()) {
        InfoAlert(refusal);
        // The record has not changed, so drawing the cell again shows the value it had before the
        // typing.
        RefreshRow(row);
        return 0;
    }
    // With flag 1 SetOverridden returns before its evaluation, so it only marks the row and the
    // typed value follows.
    SetOverridden(row, 1);
    SetValue(row, value);
    return 1;
}

void AInfoDialog::SelectAll(AOIWidget*, std::intptr_t) {
    for (AParameterEntry& record : fRecords) record.flag = 1;
    InvalidateChild(kRowsList);
}

void AInfoDialog::SelectNone(AOIWidget*, std::intptr_t) {
    for (AParameterEntry& record : fRecords) record.flag = 0;
    InvalidateChild(kRowsList);
}

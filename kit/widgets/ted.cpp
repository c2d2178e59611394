#include "kit/widgets/ted.h"

#include "kit/objects/wgt.h"

#include <algorithm>

namespace kit {

TextField::TextField() : Widget("textfield") {}

}  // namespace kit

namespace {

std::int32_t Length(const kit::Widget* field) { return static_cast<std::int32_t>(field->text.size()); }

std::int32_t Clamp(const kit::Widget* field, std::int64_t position) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, Length(field)));
}

// Sets the selection of a field; a widget that keeps none has its
// insertion point at the end of its text.
void Select(kit::Widget* field, std::int64_t start, std::int64_t end) {
    auto* ted = dynamic_cast<kit::TextField*>(field);
    if (!ted) return;
    ted->selStart = Clamp(field, std::min(start, end));
    ted->selEnd = Clamp(field, std::max(start, end));
}

}  // namespace

std::string TED_GetStr(kit::Widget* field) { return WGT_GetText(field); }

void TED_SetStr(kit::Widget* field, const std::string& text) {
    if (!field) return;
    WGT_SetText(field, text);
    Select(field, Length(field), Length(field));
}

void TED_SetInitialText(kit::Widget* field, const std::string& text) {
    if (!field) return;
    field->text = text;
    Select(field, Length(field), Length(field));
}

std::int32_t TED_GetStrLen(kit::Widget* field) { return field ? Length(field) : 0; }

void TED_SetLabel(kit::Widget* field, const std::string& label) { WGT_SetLabel(field, label); }

std::string TED_GetLabel(kit::Widget* field) { return WGT_GetLabel(field); }

void TED_InsertStr(kit::Widget* field, const std::string& text) {
    if (!field) return;
    std::int32_t start = 0, end = 0;
    TED_QuerySelRange(field, start, end);
    std::string result = field->text;
    result.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), text);
    WGT_SetText(field, result);
    const std::int64_t caret = std::int64_t{start} + static_cast<std::int64_t>(text.size());
    Select(field, caret, caret);
}

void TED_SelectRange(kit::Widget* field, std::int32_t first, std::int32_t count) {
    if (!field) return;
    const std::int32_t start = Clamp(field, first);
    Select(field, start, std::int64_t{start} + std::max<std::int32_t>(count, 0));
    WGT_Inval(field, nullptr);
}

void TED_QuerySelRange(kit::Widget* field, std::int32_t& start, std::int32_t& end) {
    start = end = field ? Length(field) : 0;
    auto* ted = dynamic_cast<kit::TextField*>(field);
    if (!ted) return;
    // The text may have changed under the selection (WGT_SetText).
    start = Clamp(field, ted->selStart);
    end = Clamp(field, ted->selEnd);
}

void TED_SelectAll(kit::Widget* field) {
    if (field) TED_SelectRange(field, 0, Length(field));
}

std::string TED_GetSelStr(kit::Widget* field) {
    if (!field) return {};
    std::int32_t start = 0, end = 0;
    TED_QuerySelRange(field, start, end);
    return field->text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::int32_t TED_GetInsertPos(kit::Widget* field) {
    std::int32_t start = 0, end = 0;
    TED_QuerySelRange(field, start, end);
    return end;
}

void TED_SetInsertPos(kit::Widget* field, std::int32_t position) {
    if (!field) return;
    Select(field, position, position);
    WGT_Inval(field, nullptr);
}

/*
 * Connects a kit text field with the window that listens to it. Notify sorts the kit's codes: a
 * double click selects a word, keys are reported as clicks, and the remaining codes get the base
 * class's handling. The other methods mostly pass values to the kit's editor, with conversions for
 * reals, inclusive ranges and fields that are not ready yet.
 */
#include "framework/ATextField.h"

#include <algorithm>
#include <cctype>

#include "framework/base/CharClasses.h"
#include "framework/base/NumberText.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/ted.h"

namespace {

const AWidgetClassRegistrar gTextFieldClass("TField", &CreateWidgetWrapper<ATextField>);

constexpr int kNfyEdited = 115;

bool IsWordCharacter(unsigned char c) {
    // The cast to unsigned char at the call matters: std::isalnum is undefined for negative values
    // other than EOF.
    return std::isalnum(c) != 0 || c == '_' || (IsHebrewOn() && IsHighLetterByte(c));
}

}  // namespace

std::string FieldRealText(double value) {
    std::string text = numtext::PrintGeneral(value, 19, -1);
    // A text of blanks alone gives npos, which min turns into the full length, so everything is
    // erased.
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    // The "." test protects whole numbers: "100" keeps its zeros, while "2.500" becomes "2.5" and
    // "3.000" first "3." and then "3".
    if (text.find('.') != std::string::npos && text.find_first_of("eE") == std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

std::intptr_t ATextField::Notify(int code) {
    if (code == kit::kNfyPress) {
        // The double click is marked as handled and does not reach the base class, whose press
        // handling is for single clicks here.
        if (EVENT_MouseUserIsClickDouble()) {
            SelectWordAtInsertion();
            EVENT_CxtCurSetMouseEvHandled(1);
            return 1;
        }
        return AOIWidget::Notify(code);
    }
    if (code == kit::kNfyKey) {
        if (IsHebrewOn()) Invalidate(nullptr);
        const int key = EVENT_KbUserGetCode();
        if (key == kit::kKeyTab || key == kit::kKeyEnter || key == kit::kKeyReturn) {
            // NotifyEdit lets these key codes through, so the window gets a click report although
            // the editor gets no key.
            NotifyEdit(code);
            return 0;
        }
        // The editor handles the key first, so a listener that reads the text in its report finds
        // it after that handling.
        const std::intptr_t answer = AOIWidget::Notify(code);
        NotifyActivated(code);
        return answer;
    }
    const std::intptr_t answer = AOIWidget::Notify(code);
    if (code == kNfyEdited || code == kit::kNfyTextEdited) NotifyEdit(code);
    return answer;
}

void ATextField::SetFont(const AFont& font) {
    // The text already in the field gets its style through the range call; the base class then
    // takes the font.
    if (GetKitWidget() != nullptr) TED_SetIndexRangeStyle(GetKitWidget(), 0, GetTextLength(), font.Get());
    AOIWidget::SetFont(font);
}

void ATextField::NotifyActivated(int code) { ChildNotify(GetName(), this, code, kChildClick); }

void ATextField::NotifyEdit(int code) {
    if (code == kNfyEdited || code == kit::kNfyTextEdited) return;
    ChildNotify(GetName(), this, code, kChildClick);
}

std::string ATextField::GetText() { return TED_GetStr(GetKitWidget()); }

std::int32_t ATextField::GetInteger() { return TED_GetInt32(GetKitWidget()); }

double ATextField::GetReal() {
    double value = 0.0;
    // A text that cannot be scanned gives 0, which the caller cannot tell from a typed 0.
    return numtext::ScanWholeReal(GetText(), value) ? value : 0.0;
}

void ATextField::SetText(const std::string& text) {
    kit::Widget* field = GetKitWidget();
    if (field == nullptr) return;
    if (IsKitReady() != 0) {
        TED_SetStr(field, text);
    } else {
        TED_SetInitialText(field, text);
    }
}

void ATextField::SetInteger(std::int32_t value) { TED_SetInt32(GetKitWidget(), value); }

void ATextField::SetReal(double value) { SetText(FieldRealText(value)); }

void ATextField::SetLabel(const std::string& label) { TED_SetLabel(GetKitWidget(), label); }

void ATextField::InsertText(const std::string& text) { TED_InsertStr(GetKitWidget(), text); }

std::int32_t ATextField::GetTextLength() { return TED_GetStrLen(GetKitWidget()); }

void ATextField::SelectRange(std::int32_t first, std::int32_t last) {
    // The kit takes a start and a count: 2 to 4 gives 3. The sum is done in 64 bits because 0 to
    // INT32_MAX would overflow 32; a last before first gives 0.
    const std::int64_t count = std::int64_t{last} - first + 1;
    TED_SelectRange(GetKitWidget(), first, static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, INT32_MAX)));
}

void ATextField::GetSelection(std::int32_t& start, std::int32_t& end) { TED_QuerySelRange(GetKitWidget(), start, end); }

void ATextField::SelectAll() { TED_SelectAll(GetKitWidget()); }

std::string ATextField::GetSelectedText() { return TED_GetSelStr(GetKitWidget()); }

std::int32_t ATextField::GetInsertPosition() { return TED_GetInsertPos(GetKitWidget()); }

void ATextField::SetInsertPosition(std::int32_t position) { TED_SetInsertPos(GetKitWidget(), position); }

void ATextField::SetJustification(int mode) { TED_SetJustif(GetKitWidget(), mode); }

void ATextField::SetRangeStyle(std::int32_t first, std::int32_t last, const AFont& style) {
    TED_SetIndexRangeStyle(GetKitWidget(), first, last, style.Get());
}

// Grows a range both ways from the insertion point p. In "ab cd" with p = 3, e runs to 5 and i
// stops at the blank at 2, so the selection starts at 3 with length 2. With p = 2, on the blank,
// it takes "ab" to the left.
void ATextField::SelectWordAtInsertion() {
    const std::string text = GetText();
    const std::int32_t n = static_cast<std::int32_t>(text.size());
    const std::int32_t p = std::clamp(GetInsertPosition(), 0, n);
    // Index n is the end of the text, never a word character.
    const auto word = [&](std::int32_t i) {
        return i < n && IsWordCharacter(static_cast<unsigned char>(text[static_cast<std::size_t>(i)]));
    };
    std::int32_t e = p;
    while (e < n && word(e)) ++e;
    // At the end of the text i starts at n, where the scan stops at once. Then s is n + 1, which
    // min brings back to n, with a count of 0.
    std::int32_t i = p < n ? p - 1 : n;
    while (i >= 0 && word(i)) --i;
    const std::int32_t s = i + 1;
    TED_SelectRange(GetKitWidget(), std::min(s, n), e > s ? e - s : 0);
}

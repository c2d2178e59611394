// The wrapper of a kit one-line text field ("*TField").  It reports every
// key to its window (Tab, Return and Enter only to the window: the editor
// never sees them), reports edits, and selects a whole word on a double
// click.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AOIWidget.h"

class ATextField : public AOIWidget {
public:
    std::intptr_t Notify(int code) override;
    void SetFont(const AFont& font) override;

    virtual void NotifyActivated(int code);
    // As NotifyActivated, except for the edit codes 115 and 210.
    virtual void NotifyEdit(int code);
    virtual std::string GetText();
    virtual std::int32_t GetInteger();
    // The number the text begins with; 0 when it begins with none.
    virtual double GetReal();
    // The kit's text, or its initial text while the field is not ready.
    virtual void SetText(const std::string& text);
    virtual void SetInteger(std::int32_t value);
    // The shortest text: 2.5 shows as "2.5", 3 as "3", an exponent stays.
    virtual void SetReal(double value);
    virtual void SetLabel(const std::string& label);
    virtual void InsertText(const std::string& text);
    virtual std::int32_t GetTextLength();
    // Selects the characters from first to last, both included.
    virtual void SelectRange(std::int32_t first, std::int32_t last);
    virtual void GetSelection(std::int32_t& start, std::int32_t& end);
    virtual void SelectAll();
    virtual std::string GetSelectedText();
    virtual std::int32_t GetInsertPosition();
    virtual void SetInsertPosition(std::int32_t position);
    virtual void SetJustification(int mode);
    virtual void SetRangeStyle(std::int32_t first, std::int32_t last, const AFont& style);

    // The word around the insertion point (see the double click).
    void SelectWordAtInsertion();
};

// The text of a real in a field: "%19lg" without leading blanks, and without
// trailing zeros (and a bare ".") when it has a "." and no exponent.
std::string FieldRealText(double value);

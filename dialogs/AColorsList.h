// "*ColorsList": the list of the colour table dialog "dColorsRangeDBox".
// Each row is a colour range: a swatch with a pop-up mark, the lower bound,
// its comparison, the upper comparison and the upper bound, so that a row
// reads "lower <= value < upper".  The bounds are typed in place into the
// list's own copy of the rows; a click on the swatch opens the colour menu
// "mColors*Menu" (no colour, a colour from the dialog's chooser, the colour
// scale's own), a click on a comparison the menu "mInclusive*Menu" ("<",
// "<=").  The caller's rows change only when it takes the edited rows.
#pragma once

#include "document/layers/AColorRange.h"
#include "framework/AIcon.h"
#include "framework/AListBox.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class APopUpMenu;

class AColorsList : public AListBox {
public:
    static constexpr int kSwatchColumn = 1;
    static constexpr int kLowerColumn = 2;
    static constexpr int kLowerComparisonColumn = 3;
    static constexpr int kUpperComparisonColumn = 4;
    static constexpr int kUpperColumn = 5;
    static constexpr const char* kModule = "ColorsMod";
    // The items of the colour menu and of the comparison menu.
    static constexpr int kNoColorItem = 17001;
    static constexpr int kChooseColorItem = 17002;
    static constexpr int kScaleColorItem = 17003;
    static constexpr int kLessItem = 17011;
    static constexpr int kLessOrEqualItem = 17012;

    // Asks the person for a colour near a screen point: true with the
    // colour chosen (an empty colour for "transparent"), false when the
    // person cancelled.
    using ColorChooser = std::function<bool(kit::Point at, AColor& chosen)>;

    AColorsList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);
    ~AColorsList() override;

    // Columns 2 to 5 are text; the bounds (2 and 5) are edited in place.
    // The columns' widths.
    void SetUp() override;
    bool HasCurrentText(ACell cell) override;
    std::string GetCurrentText(ACell cell) override;
    void SetCurrentText(ACell cell, const std::string& text) override;
    void FreeCurrentText(ACell) override {}
    int IsCellEditable(ACell cell) override;
    void DrawCell(ACell cell, int code, const kit::Rect& cellRect) override;
    void DrawFocusMark(ACell, int) override {}
    void EraseFocusMark(ACell, int) override {}
    void HandleClick(ACell cell, int code, const kit::Rect& cellRect) override;
    void Reset() override;

    // The list shows copies of the rows; the array stays the caller's.
    virtual void SetRanges(AColorRangeBlock* ranges);
    // Carries out an item of either menu on the row of the cell; the point
    // is where a colour is asked for.  Items of no menu do nothing.
    virtual void ApplyMenuItem(ACell cell, int item, kit::Point at);
    void SetColorChooser(ColorChooser chooser) { fChooser = std::move(chooser); }
    // The rows as edited.
    AColorRangeBlock& GetRows() { return fRows; }
    APopUpMenu* GetColorMenu() const { return fColorMenu.get(); }
    APopUpMenu* GetInclusionMenu() const { return fInclusionMenu.get(); }

private:
    // The row of a cell, null outside the rows.
    AColorRange* RowOf(ACell cell);

    AIcon fNoneIcon;
    AIcon fColorIcon;
    AIcon fGradientIcon;
    std::int32_t fUnused = 0;
    std::unique_ptr<APopUpMenu> fColorMenu;
    std::unique_ptr<APopUpMenu> fInclusionMenu;
    AColorRangeBlock fRows;
    AColorRangeBlock* fSourceRows = nullptr;
    ColorChooser fChooser;
};

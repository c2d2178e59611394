// The list of the global-variables dialog: one variable a row, with the
// columns Name, Type, Value and Layer and their titles in row 0.  Names stay
// unique without regard to letter case; types and layers are chosen from
// pop-up menus, values are typed or made in the expression editor.
#pragma once

#include "framework/AListBox.h"
#include "framework/APopUpMenu.h"

#include <memory>
#include <string>

class ALayerManager;
class AMeshDocument;

class AGlobalVariablesList : public AListBox {
public:
    static constexpr int kNameColumn = 1;
    static constexpr int kTypeColumn = 2;
    static constexpr int kValueColumn = 3;
    static constexpr int kLayerColumn = 4;
    static constexpr const char* kNoLayer = "No Layer";
    // The width of the expression editor's button at a value cell's right end.
    static constexpr int kEditorButtonWidth = 16;

    AGlobalVariablesList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);
    ~AGlobalVariablesList() override;

    void SetUp() override;
    // A name equal to another row's, letter case aside, is made unique: its
    // digits at the end (never the first character) count up by one.  A
    // typed name that the variables' text cannot carry (a "#" first after
    // blanks, "=", brackets, line breaks) is refused: the cell keeps its name.
    void SetCurrentText(ACell cell, const std::string& text) override;
    int IsCellEditable(ACell cell) override;
    virtual bool IsTextColumn(int column) const { return column != kTypeColumn && column != kValueColumn && column != kLayerColumn; }
    // The selected row's type and layer cells show the pop-up mark, its
    // value cell the expression editor's button; the list's cells hold
    // their texts, so the list draws them all.
    void DrawCell(ACell cell, int code, const kit::Rect& cellRect) override;
    bool DrawsTextCells() const override { return true; }
    void HandleClick(ACell cell, int code, const kit::Rect& cellRect) override;
    void HandleListKey(ACell cell, int code) override;
    // Keeps the project's layer manager and fills the type menu (every data
    // handler whose name does not begin with "*") and the layer menu ("No
    // Layer", a separator, every layer).
    virtual void SetDocument(AMeshDocument* document);

    // The text of a cell ("" when it holds none); the cursor stays.
    std::string CellText(int column, int row);
    // Sets a cell as SetCurrentText does, without refusing names; the
    // cursor moves there.
    void SetCellText(int column, int row, const std::string& text);
    int CountRows();

    // The name made unique against the names in use: "" when it is free,
    // else the name with its trailing number counted up, tried again.
    template <class InUse>
    static std::string UniqueName(std::string name, InUse inUse);

    APopUpMenu& TypeMenu() { return *fTypeMenu; }
    APopUpMenu& LayerMenu() { return *fLayerMenu; }

private:
    bool NameInOtherRow(const std::string& name, int row);
    void PutText(ACell cell, const std::string& text);
    // Pops up the menu with the entry of the cell's text checked; the chosen
    // non-empty label becomes the cell's text.
    void ChooseFromMenu(APopUpMenu& menu, ACell cell, const kit::Rect& cellRect);
    void EditValue(ACell cell);
    // Whether the click being handled lies on the editor button of the cell.
    bool OnEditorButton(const kit::Rect& cellRect);

    std::unique_ptr<APopUpMenu> fTypeMenu;
    std::unique_ptr<APopUpMenu> fLayerMenu;
    ALayerManager* fLayers = nullptr;
};

template <class InUse>
std::string AGlobalVariablesList::UniqueName(std::string name, InUse inUse) {
    while (inUse(name)) {
        std::size_t digits = name.size();
        while (digits > 1 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
        // Past 18 digits the number stops growing: the next name is still new.
        long long number = 0;
        for (std::size_t i = digits; i < name.size() && number < 100000000000000000LL; ++i) {
            number = number * 10 + (name[i] - '0');
        }
        name = name.substr(0, digits) + std::to_string(number + 1);
    }
    return name;
}

// A list box that shows the icons of a resource module ("*IconsList"): the
// icons whose names contain "*" + the list's own name + "Icon", one a row,
// each with its name.
#pragma once

#include <string>

#include "framework/AIcon.h"
#include "framework/AListBox.h"
#include "framework/base/AObject.h"

// An icon and its name (the icon's resource name up to its first "*"),
// the client value of a row of an icon list.
class AIconNamePair : public AObject {
public:
    AIconNamePair(const std::string& module, const std::string& iconName, std::string name);

    const AIcon& GetIcon() const { return fIcon; }
    const std::string& GetName() const { return fName; }

private:
    AIcon fIcon;
    std::string fName;
};

class AIconsListBox : public AListBox {
public:
    using AListBox::AListBox;
    // Deletes the pair of every row.
    ~AIconsListBox() override;

    // The rows from the module's icons; row 1 selected.
    void SetUp() override;
    bool HasCurrentText(ACell) override { return false; }
    int IsCellEditable(ACell) override { return 0; }
    void DrawCell(ACell cell, int code, const kit::Rect& cellRect) override;
    void DrawFocusMark(ACell, int) override {}
    void EraseFocusMark(ACell, int) override {}
    int WantsDefaultHandling() override { return 0; }

    virtual int GetIconCount();
    // The name of the icon in row index + 1; "" when there is none.
    virtual std::string GetIconName(int index);

private:
    void FreePairs();
};

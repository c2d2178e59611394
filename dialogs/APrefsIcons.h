// "*PrefsIcons": an icon list that chooses the page of the window holding
// it, each row a page's picture with its name under it.  Row "Name" stands
// for the window's panel "Name*Panel"; one panel is
// shown at a time, at first the first row's, as the resource shows it.  A
// row without a panel changes nothing.
#pragma once

#include "framework/AIconsListBox.h"

class APrefsIcons : public AIconsListBox {
public:
    using AIconsListBox::AIconsListBox;

    // The rows, then every panel but the first row's hidden.
    void SetUp() override;
    void HandleClick(ACell cell, int code, const kit::Rect& cellRect) override;

    // The panel shown now; null before set-up or without panels.
    kit::Widget* GetShownPanel() const { return fShownPanel; }

private:
    // The panel of the row index + 1 in the list's window.
    kit::Widget* PanelOfRow(int index);

    kit::Widget* fShownPanel = nullptr;
};

// NBOOK_ notebooks.  A notebook's children are its pages (panels, counted
// from 0), labelled by their labels on tabs along the notebook's top edge,
// each tab kNotebookTabWidth wide or as wide as its label needs; only the
// active page shows.  A press on another page's tab activates it;
// activating a page, by the person or by NBOOK_ActivateNthPage, tells 175
// with the new page number.
#pragma once

#include "kit/objects/object.h"

#include <utility>

namespace kit {

inline constexpr int kNfyNotebookPageChanged = 175;
inline constexpr int kNotebookTabHeight = 20;
inline constexpr int kNotebookTabWidth = 80;

class Notebook : public Panel {
public:
    Notebook();
    void Draw() override;
    std::intptr_t HandleInput(int code) override;
    Widget* WidgetAt(Point pos) override;

    int PageCount() const { return static_cast<int>(children.size()); }
    // Shows the active page and hides the others.
    void ShowActivePage();
    void Activate(int page);
    // The tab under a point; -1 when none.
    int TabAt(Point pos) const;
    // Where a page's tab lies along the top edge: its left side and width.
    std::pair<int, int> TabSpan(int page) const;
};

}  // namespace kit

int NBOOK_GetActivePageNumber(kit::Widget* notebook);
void NBOOK_ActivateNthPage(kit::Widget* notebook, int page);

// A vertical scroll bar beside a list box of a kit dialog: the thumb shows
// which rows are in view; dragging it scrolls the list, a press above or
// below it scrolls by a page.
#pragma once

#include "kit/objects/object.h"

namespace kit::dialogs {

class ListScroller : public Widget {
public:
    explicit ListScroller(Widget* list);
    void Draw() override;
    std::intptr_t HandleInput(int code) override;

    // The thumb's top and height within the bar; height 0 when every row is
    // in view.
    struct Thumb {
        int top = 0;
        int height = 0;
    };
    Thumb ThumbNow() const;

private:
    int Rows() const;
    int Shown() const;
    void ScrollTo(int firstRow);

    Widget* list_;
};

}  // namespace kit::dialogs

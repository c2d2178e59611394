// A bar between two panels that the person drags to share the space
// between them: the panel before it (above or to the left) grows by the
// distance dragged and the one after it moves and shrinks by as much.  A
// separator whose box is at most as wide as it is high is vertical.
#pragma once

#include "framework/AOIPanel.h"

class AOISeparator : public AOIPanel {
public:
    AOISeparator() = default;

    std::intptr_t Notify(int code) override;

    // Wraps the separator and finds its neighbours among its parent's
    // children: `before` ends within 2 pixels of its near edge and `after`
    // begins within 2 pixels of its far edge (the last such child of each).
    virtual void Attach(ACommandHandler* nextHandler, AView* superView, kit::Widget* kitObject);

    bool IsVertical() const { return fVertical != 0; }
    kit::Widget* GetBefore() const { return fBefore; }
    kit::Widget* GetAfter() const { return fAfter; }

private:
    // Follows the pointer with an inverted line across the parent and
    // moves the separator and its neighbours at the release.
    void Drag();

    std::int32_t fVertical = 0;
    kit::Widget* fBefore = nullptr;
    kit::Widget* fAfter = nullptr;
};

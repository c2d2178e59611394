// The wrapper of a kit scroll overview: a small widget linked to the
// scrolled drawing area of a window that shows the area's content reduced,
// with a frame around the visible part.  Its drawing is the scroller's
// subviews drawing themselves in reduced form (AView::DrawOverviewAll).
#pragma once

#include "framework/AOIWidget.h"

class AScroller;

class ASOverView : public AOIWidget {
public:
    ASOverView() = default;

    // 0 links the overview to the stored scroll area, 109 draws it again,
    // 110 and 111 run GeometryChanged, all after the default handling.
    std::intptr_t Notify(int code) override;
    // The scroller's subviews in reduced form.
    void Draw(const ALocalRect& area) override;
    // The overview passes no press to subviews.
    int MouseDown(kit::Point position) override;

    virtual void Attach(ACommandHandler* nextHandler, AView* superView, kit::Widget* kitObject);
    // Stores the scroller and its scroll area; the link is made when the
    // kit tells the overview it is created (or at once when it already is).
    virtual void SetScroller(AScroller* scroller);
    virtual AScroller* GetScroller() { return fScroller; }
    virtual void GeometryChanged() {}

private:
    kit::Widget* fScrollArea = nullptr;
    AScroller* fScroller = nullptr;
};

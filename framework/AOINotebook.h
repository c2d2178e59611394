// The wrapper of a kit notebook: its pages are panels whose children the
// window finds by name; a change of page (175) is told to the superview.
#pragma once

#include "framework/AOIPanel.h"

class AOINotebook : public AOIPanel {
public:
    AOINotebook() = default;

    std::intptr_t Notify(int code) override;

    virtual void Attach(ACommandHandler* nextHandler, AView* superView, kit::Widget* kitObject);
    // Pages from 0.
    virtual int GetActivePage();
    virtual void ActivatePage(int page);
    virtual void NotifyActivated(int code);
};

// The drawing state of a view's port (colours, pen, pattern and font),
// saved into resource wrappers and put back in one step.  Used as a local
// object around drawing that changes the port's state.
#pragma once

#include "framework/base/AObject.h"
#include "framework/AKitResources.h"
#include "kit/objects/object.h"

class AView;

class AGraphicContext : public AObject {
public:
    // Every wrapper empty.
    AGraphicContext();
    // Saves the state of the view's port.
    explicit AGraphicContext(AView* view);

    // Takes the view's port and wraps its current state (one reference on
    // each resource).  A view without port leaves every wrapper empty.
    void Save(AView* view);
    // Puts the saved state back on the view's port at once.
    void Restore(AView* view);

    kit::Widget* GetPort() const { return fPort; }
    const AColor& GetForeColor() const { return fForeColor; }
    const AColor& GetBackColor() const { return fBackColor; }
    const APen& GetPen() const { return fPen; }
    const APattern& GetPattern() const { return fPattern; }
    const AFont& GetFont() const { return fFont; }

private:
    kit::Widget* fPort = nullptr;
    AColor fForeColor;
    AColor fBackColor;
    APen fPen;
    APattern fPattern;
    AFont fFont;
};

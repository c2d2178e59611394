/*
 * Copies a port's drawing state into wrappers and hands it back in a single kit call. Save has to
 * come before Restore, which works on the port of the view it is given, not the one saved from.
 */
#include "framework/AGraphicContext.h"

#include "framework/AView.h"
#include "kit/draw/draw.h"

AGraphicContext::AGraphicContext() { fFlags |= kNoDependents; }

AGraphicContext::AGraphicContext(AView* view) : AGraphicContext() { Save(view); }

void AGraphicContext::Save(AView* view) {
    fPort = view != nullptr ? view->GetPort() : nullptr;
    // Assigning empty wrappers drops what an earlier Save held, so a reused context carries
    // nothing over.
    if (fPort == nullptr) {
        fForeColor = AColor();
        fBackColor = AColor();
        fPen = APen();
        fPattern = APattern();
        fFont = AFont();
        return;
    }
    // The kit's getters answer the port's resources without a reference of
    // their own: each wrapper takes one.
    fForeColor = AColor(DRAW_GetOnColor(fPort), 0);
    fBackColor = AColor(DRAW_GetOffColor(fPort), 0);
    fPen = APen(DRAW_GetPen(fPort), 0);
    fPattern = APattern(DRAW_GetPattern(fPort), 0);
    fFont = AFont(DRAW_GetFont(fPort), 0);
}

void AGraphicContext::Restore(AView* view) {
    fPort = view != nullptr ? view->GetPort() : nullptr;
    if (fPort == nullptr) return;
    DRAW_SetContext(fPort, fForeColor.Get(), fBackColor.Get(), fPen.Get(), fPattern.Get(), fFont.Get());
}

/*
 * Passes beeps and screen size queries to the current backend and look changes to kit::look; the
 * only state held here is the beep count.
 */
#include "kit/backend/dsply.h"

#include "kit/draw/Look.h"
#include "kit/objects/Backend.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

namespace {
int gBeeps = 0;
}  // namespace

void DSPLY_Beep() {
    ++gBeeps;
    kit::CurrentBackend().Beep();
}

kit::Point DSPLY_QueryExt() { return kit::CurrentBackend().ScreenSize(); }
bool DSPLY_IsMonochrome() { return false; }
void DSPLY_SetLook(int look) {
    // An unknown look, or the one already current, returns early and so costs no redraw of the
    // open windows.
    if (look < kit::look::kFirstLook || look > kit::look::kLastLook || look == kit::look::CurrentLook()) return;
    kit::look::SetCurrentLook(look);
    // Every open window is drawn again in the new look.
    const int count = WIN_GetNumOpen();
    for (int i = 0; i < count; ++i) WGT_Inval(WIN_GetNthOpen(i), nullptr);
}
int DSPLY_GetLook() { return kit::look::CurrentLook(); }

namespace kit {
int BeepCount() { return gBeeps; }
void ResetBeepCount() { gBeeps = 0; }
}  // namespace kit

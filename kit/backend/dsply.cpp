#include "kit/backend/dsply.h"

#include "kit/objects/Backend.h"

namespace {
int gBeeps = 0;
int gLook = 0;
}  // namespace

void DSPLY_Beep() {
    ++gBeeps;
    kit::CurrentBackend().Beep();
}

kit::Point DSPLY_QueryExt() { return kit::CurrentBackend().ScreenSize(); }
bool DSPLY_IsMonochrome() { return false; }
void DSPLY_SetLook(int look) {
    if (look >= 0 && look <= 5) gLook = look;
}
int DSPLY_GetLook() { return gLook; }

namespace kit {
int BeepCount() { return gBeeps; }
void ResetBeepCount() { gBeeps = 0; }
}  // namespace kit

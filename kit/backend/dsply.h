// DSPLY_ display services: beep, screen size, look.
#pragma once

#include "kit/objects/object.h"

// Beeps through the backend (headless: counted).
void DSPLY_Beep();
// Screen size in pixels: x = width, y = height (1280x1024 headless).
kit::Point DSPLY_QueryExt();
// Always false: the kit draws in colour.
bool DSPLY_IsMonochrome();
// Look and feel 0-5 (kit/draw/Look.h); every open window is drawn again
// in the new look.
void DSPLY_SetLook(int look);
int DSPLY_GetLook();

namespace kit {
// Number of beeps since start (or since the test driver's reset).
int BeepCount();
void ResetBeepCount();
}  // namespace kit

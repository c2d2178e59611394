#include "kit/widgets/tbut.h"

#include "kit/objects/wgt.h"

void TBUT_SetSelected(kit::Widget* button, int selected) { WGT_SetValue(button, selected != 0 ? 1 : 0); }

int TBUT_IsSelected(kit::Widget* button) { return WGT_GetValue(button) != 0 ? 1 : 0; }

void TBUT_SetLabel(kit::Widget* button, const std::string& label) { WGT_SetLabel(button, label); }

std::string TBUT_GetLabel(kit::Widget* button) { return WGT_GetLabel(button); }

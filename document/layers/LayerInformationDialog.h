// The information dialogs of the layers (contours, mesh, grid): how they
// are run, and the drawing's units, scale and zoom that each of them shows.
#pragma once

#include <cstdint>
#include <functional>

class ADialogBox;
class AScaleManager;

// Opens the dialog from the module's resource, lets `fill` set its fields,
// runs it modally and closes it, also when filling or running throws;
// answers the dialog's answer.
std::int32_t RunLayerInformationDialog(const char* module, const char* name,
                                       const std::function<void(ADialogBox&)>& fill);
// "RulerUnits", "Scale" and "Zoom" from the scale manager (nothing without one).
void FillScaleFields(ADialogBox& dialog, AScaleManager* scales);

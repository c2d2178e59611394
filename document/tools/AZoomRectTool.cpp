/*
 * Registers the zoom tool with its button during static initialisation and turns clicks and drags
 * into posted commands. A click posts the zoom directly, while a drag posts a tracker that posts
 * the zoom at its end.
 */
#include "document/tools/AZoomRectTool.h"

#include "document/commands/AZoomCommand.h"
#include "document/tools/AZoomTrack.h"
#include "framework/AIcon.h"
#include "framework/ALayerBase.h"
#include "framework/AScaleManagerBase.h"
#include "framework/AToolManager.h"

namespace {

constexpr const char* kModule = "Zoom";

bool Registered() {
    ACursorToolRecord tool;
    tool.name = "ZoomTool";
    tool.factory = &MakeCursorTool<AZoomRectTool>;
    // Refers by id to the button record registered below; the two strings must agree.
    tool.button = AToolButtonRef("ZoomButton", 0);
    tool.layerTypes = {"*"};
    RegisterCursorTool(tool);
    AToolButtonRecord button;
    button.id = "ZoomButton";
    button.widgetName = "Zoom*ToolButton";
    button.alwaysShown = 1;
    RegisterToolButton(button);
    return true;
}

// Exists only so that its initialiser runs the registration; the value is not read.
[[maybe_unused]] const bool gRegistered = Registered();

}  // namespace

void AZoomRectTool::AdjustCursor(ALocalPoint, int) {
    if (fLayer == nullptr) return;
    const ACursor cursor(kModule, ModifierBit3() != 0 ? "crZoomOut" : "crZoomIn");
    fLayer->SetCursor(cursor.Get());
}

int AZoomRectTool::DoClick(ALocalPoint point) {
    if (fLayer == nullptr) return 0;
    AScaleManagerBase* manager = fLayer->GetScaleManager();
    if (manager == nullptr) return 0;
    ARealPoint real;
    fLayer->PixelToReal(point, real);
    // From a scale of 1.5 a click goes to 3.0, or to 0.75 with the modifier.
    const double scale = manager->GetScale() * (ModifierBit3() != 0 ? 0.5 : 2.0);
    fLayer->PostCommand(new AZoomCommand(fLayer, scale, real));
    return 1;
}

int AZoomRectTool::DoDrag(ALocalPoint point) {
    if (fLayer == nullptr) return 0;
    // The modifier is read once here, so changing the key during the drag does not change the
    // direction.
    fLayer->PostCommand(new AZoomTrack(0, fLayer->GetNextHandler(), fLayer, point, ModifierBit3()));
    return 1;
}

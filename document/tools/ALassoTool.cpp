/*
 * Registers the lasso button and tool at start-up, and answers a drag by posting a tracker that
 * does the selecting. The tool itself changes no selection: DoDrag only works out which handler
 * owns the pressed place and passes it on.
 */
#include "document/tools/ALassoTool.h"

#include "document/tools/ALassoSelectTrack.h"
#include "document/layers/XSelectionHandler.h"
#include "framework/ALayerBase.h"
#include "framework/AOIResource.h"
#include "framework/AToolManager.h"

namespace {

struct LassoRegistration {
    LassoRegistration() {
        RegisterToolButton({"LassoButton", "Lasso*ToolButton", 0, 0});
        ACursorToolRecord record;
        record.name = "LassoTool";
        record.factory = &MakeCursorTool<ALassoTool>;
        // The name must match the button registered above, which is how the tool finds it.
        record.button = AToolButtonRef("LassoButton", 0);
        record.sticky = 1;
        record.isDefault = 0;
        record.layerTypes = {"-Data", "*"};
        record.modifierTable = {{1, "ZoomTool"},
                                {5, "ZoomTool"},
                                {0, AToolManager::kClick, "ArrowTool"},
                                {4, AToolManager::kClick, "ArrowTool"},
                                {0, AToolManager::kDoubleClick, "ArrowTool"}};
        RegisterCursorTool(record);
    }
};

// Constructing this static object performs the registration; nothing else uses it.
const LassoRegistration gLassoRegistration;

}  // namespace

int ALassoTool::IsUsable() {
    XSelectionHandler* handler = SelectionHandlerOf(fLayer);
    return handler != nullptr && handler->CountObjects() != 0 ? 1 : 0;
}

void ALassoTool::AdjustCursor(ALocalPoint, int) {
    if (fLayer == nullptr) return;
    const ACursor cursor("LoomwrightMod", "crLasso");
    fLayer->SetCursor(cursor.Get());
}

int ALassoTool::DoDrag(ALocalPoint point) {
    XSelectionHandler* handler = SelectionHandlerOf(fLayer);
    if (fLayer == nullptr || handler == nullptr) return 0;
    XSelectionHandler* owner = nullptr;
    ASelectionPart part = 0;
    int partKind = 0;
    handler->HitTest(fLayer, point, XSelectionHandler::kLassoDrag, owner, part, partKind);
    // The hit test may name another handler as owner of the point. If it leaves owner null, the
    // layer's own handler is used.
    if (owner == nullptr) owner = handler;
    fLayer->PostCommand(
        new ALassoSelectTrack(0, fLayer->GetNextHandler(), fLayer, point, ModifierBit3(), owner, partKind));
    // A result of 1 means a tracker was posted; 0 means there was no layer or no handler.
    return 1;
}

/*
 * Registers six cursor tools at static initialisation and turns a press on a picture layer into a
 * create command. DoDrag finds the layer, asks the concrete tool's MakeCommand for a command and
 * posts it; for some tools the button's variant decides which command is built. The overlay tool
 * also consults the function table of PictOverlayServices, whose entries can be null, both to
 * enable its icons and to accept a press.
 */
#include "picture/ACreatePictTool.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XOverlaySource.h"

#include "document/layers/ALayerManager.h"
#include "framework/AOIResource.h"
#include "framework/AToolButton.h"
#include "framework/AToolManager.h"
#include "picture/ACreatePictLineCommand.h"
#include "picture/ACreatePictObjectCommand.h"
#include "picture/ACreatePictPolyCommand.h"
#include "picture/APictLayer.h"
#include "picture/APictOverlayServices.h"

namespace {

// The topology of a layer that serves overlays, or none.
XTopologyHandler* TopologyOf(ALayer* layer) {
    XOverlaySource* source = OverlaySourceOf(layer);
    return source != nullptr ? source->GetTopologyHandler() : nullptr;
}

constexpr const char* kCursorModule = "Curs";
constexpr const char* kCursorName = "ThinCross";
constexpr const char* kPostProcButton = "CreatePPPButton";

// Fills the record fields that the tools share, so the callers differ only in name, factory,
// button and sticky flag.
void Register(const char* toolName, ACursorToolFactory factory, const char* buttonName, int sticky) {
    ACursorToolRecord record;
    record.name = toolName;
    record.factory = factory;
    record.button = AToolButtonRef(buttonName, 0);
    record.sticky = sticky;
    record.isDefault = 0;
    record.layerTypes = {"Maps", ""};
    record.modifierTable = {{0, 255, ""}};
    RegisterCursorTool(record);
}

const bool gRegistered = [] {
    Register("CreatePPPTool", &MakeCursorTool<ACreatePPPTool>, kPostProcButton, 1);
    Register("CreatePTextTool", &MakeCursorTool<ACreatePTextTool>, "CreatePTextButton", 0);
    Register("CreatePPolyTool", &MakeCursorTool<ACreatePPolyTool>, "CreatePPolyButton", 0);
    Register("CreatePCircleTool", &MakeCursorTool<ACreatePCircleTool>, "CreatePCircleButton", 0);
    Register("CreatePRectTool", &MakeCursorTool<ACreatePRectTool>, "CreatePRectButton", 0);
    Register("CreatePLineTool", &MakeCursorTool<ACreatePLineTool>, "CreatePLineButton", 0);
    return true;
}();

}  // namespace

APictLayer* ACreatePictTool::GetPictLayer() { return dynamic_cast<APictLayer*>(GetLayer()); }

void ACreatePictTool::AdjustCursor(ALocalPoint, int) {
    APictLayer* layer = GetPictLayer();
    if (layer == nullptr) return;
    // One cursor object, built on the first call that has a layer, serves the tools that inherit
    // this method.
    static const ACursor cursor(kCursorModule, kCursorName);
    layer->SetCursor(cursor.Get());
}

// Returns 1 only when a command was posted; without a picture layer, or when MakeCommand refuses
// with null, nothing is posted and the result is 0.
int ACreatePictTool::DoDrag(ALocalPoint point) {
    APictLayer* layer = GetPictLayer();
    if (layer == nullptr) return 0;
    ACommand* command = MakeCommand(layer, point);
    if (command == nullptr) return 0;
    layer->PostCommand(command);
    return 1;
}

// --- Post-processing frames ---

int ACreatePPPTool::IsUsable() {
    APictLayer* layer = GetPictLayer();
    ALayerManager* manager = layer != nullptr ? layer->GetLayerManager() : nullptr;
    if (manager == nullptr) return 0;
    // Any layer of the project, those inside groups included.
    for (ALayer* candidate : manager->LayersInOrder()) {
        // The tests stop at the first failure, so parameters are counted only for non-empty layers
        // that have a topology; one match is enough.
        if (candidate != nullptr && TopologyOf(candidate) != nullptr && candidate->IsEmpty() == 0 &&
            candidate->CountParameters(kOverlayParameterKinds) > 0) {
            return 1;
        }
    }
    return 0;
}

int ACreatePPPTool::IsVariantEnabled(int, const std::string& iconName) {
    const APictOverlayServices& services = PictOverlayServices();
    // The empty test must come before substr(1), which throws on an empty string; an icon named
    // "xAbc" asks for kind "Abc".
    if (services.kindAvailable == nullptr || iconName.empty()) return 0;
    // The layer passed on is null when the tool has none or when it is not an APictLayer.
    return services.kindAvailable(iconName.substr(1), GetLayer() != nullptr ? GetPictLayer() : nullptr) ? 1 : 0;
}

std::string ACreatePPPTool::VariantHint(int, const std::string& iconName) {
    const APictOverlayServices& services = PictOverlayServices();
    if (services.kindNeeds == nullptr || iconName.empty()) return {};
    return services.kindNeeds(iconName.substr(1));
}

std::string ACreatePPPTool::ChosenKind() {
    // Without a manager or a button the text stays empty and so does the kind, which MakeCommand
    // takes as a refusal.
    AToolButton* button = fManager != nullptr ? fManager->FindToolButton(kPostProcButton) : nullptr;
    const std::string text = button != nullptr ? button->GetIconToolName() : std::string();
    return text.empty() ? std::string() : text.substr(1);
}

ACommand* ACreatePPPTool::MakeCommand(APictLayer* layer, ALocalPoint point) {
    const std::string kind = ChosenKind();
    // A kind that cannot go on this layer is refused.
    const APictOverlayServices& services = PictOverlayServices();
    // Availability is asked again at the press, independently of the icon's enabled state; null
    // makes DoDrag post nothing.
    if (kind.empty() || services.kindAvailable == nullptr || !services.kindAvailable(kind, layer)) return nullptr;
    return new ACreatePictPPCommand(layer, point, kind);
}

// --- The shapes and texts ---

ACommand* ACreatePTextTool::MakeCommand(APictLayer* layer, ALocalPoint point) {
    // Variants other than 2 give a font text.
    if (GetVariant() == kVectorTextVariant) return new ACreateVectorPictTextCommand(layer, point);
    return new ACreatePictTextCommand(layer, point);
}

ACommand* ACreatePPolyTool::MakeCommand(APictLayer* layer, ALocalPoint point) {
    return new ACreatePictPolyCommand(layer, point, GetVariant() == kClosedVariant);
}

ACommand* ACreatePCircleTool::MakeCommand(APictLayer* layer, ALocalPoint point) {
    // Variants other than 1 give an arc.
    if (GetVariant() == kCircleVariant) return new ACreatePictCircleCommand(layer, point);
    return new ACreatePictArcCommand(layer, point);
}

ACommand* ACreatePRectTool::MakeCommand(APictLayer* layer, ALocalPoint point) {
    return new ACreatePictRectCommand(layer, point);
}

ACommand* ACreatePLineTool::MakeCommand(APictLayer* layer, ALocalPoint point) {
    return new ACreatePictLineCommand(layer, point);
}

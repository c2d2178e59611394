/*
 * Registers the quadrilateral mesh layer type and its stream tag during static initialisation,
 * then adapts the general mesh layer's menus to it. SetUpMenus decides whether the grid command
 * can be chosen, DoMenuCommand posts it, and whatever else arrives goes on to AMeshLayer.
 */
#include "meshlayers/AQuadMeshLayer.h"

#include "document/layers/ALayerManager.h"
#include "document/layers/APreferences.h"
#include "document/layers/LayerKinds.h"
#include "framework/AMenuManager.h"
#include "meshlayers/AReadMeshFromGridLayerCommand.h"
#include "meshlayers/Commands.h"

namespace {

ALayer* MakeQuadMeshLayer(ACommandHandler* nextHandler, ALayer* parent, const std::string& typeName,
                          ALayerManager* manager) {
    return new AQuadMeshLayer(nextHandler, parent, ALocalPoint{}, typeName, manager);
}

std::vector<AOwnedCommand> QuadMeshOwnedCommands() {
    std::vector<AOwnedCommand> owned = MeshOwnedCommands();
    owned.push_back({cmd::kReadMeshFromGrid});
    return owned;
}

const bool gRegistered = [] {
    // Static because the registry is handed its address, which must stay valid after this lambda
    // has returned.
    static ALayerTypeInfo record =
        layerkind::WithClass(layerkind::QuadMesh(), &MakeQuadMeshLayer, MeshMenuCommandTable(),
                             {.overlaySource = &layerrole::Of<AQuadMeshLayer, XOverlaySource>,
                              .objectContext = &layerrole::Of<AQuadMeshLayer, XObjectContext>,
                              .plugInObjects = &layerrole::Of<AQuadMeshLayer, XLayerPlugInObjects>,
                              .coloring = &layerrole::Of<AQuadMeshLayer, XLayerColoring>,
                              .valuesWindow = &layerrole::Of<AQuadMeshLayer, XValuesTable>},
                             QuadMeshOwnedCommands(), MeshValuesWindows());
    RegisterLayerType("QuadMesh", &record);
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new AQuadMeshLayer()); },
                          AStreamTag("QMsl"));
    return true;
}();

}  // namespace

AQuadMeshLayer::AQuadMeshLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin,
                               const std::string& typeName, ALayerManager* manager)
    : AMeshLayer(nextHandler, superView, origin, typeName, manager) {
    (void)gRegistered;
    GetLayerInfo().SetTemplateText(DefaultQuadMeshExportTemplate());
}

AStreamTag AQuadMeshLayer::StreamTag() const { return AStreamTag("QMsl"); }

// Stops at the first layer that gives grid access, and answers 0 when there is no manager. The
// test is the one the command's CandidateNames applies, so an enabled menu item means at least one
// name to offer.
std::int32_t AQuadMeshLayer::GridLayerAvailable() const {
    const ALayerManager* manager = GetLayerManager();
    if (manager == nullptr) return 0;
    for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
        ALayer* layer = manager->GetLayer(i);
        if (layer != nullptr && layer->GetGraphicGridAccess() != nullptr) return 1;
    }
    return 0;
}

void AQuadMeshLayer::SetUpMenus() {
    AMeshLayer::SetUpMenus();
    // The base set-up has run by now, so the settings below have the last word, and a layer that
    // is not current leaves the menus as the base made them.
    if (IsCurrent() == 0) return;
    EnableMenuCommand(cmd::kRefineMesh, false);
    SetMenuCommandVisible(cmd::kReadMeshFromGrid, true);
    EnableMenuCommand(cmd::kReadMeshFromGrid, GridLayerAvailable() != 0);
}

void AQuadMeshLayer::DoMenuCommand(std::int32_t number) {
    // Only the low 16 bits name the command: 0x10007 and 7 both count as 7. The base class
    // receives the number unmasked.
    if ((number & 0xffff) == cmd::kReadMeshFromGrid) {
        PostCommand(new AReadMeshFromGridLayerCommand(cmd::kReadMeshFromGrid, GetNextHandler(), this));
        return;
    }
    AMeshLayer::DoMenuCommand(number);
}

// The mesh layers' menu: the display toggles of the type's command table,
// and the generation command.
#include "document/layers/AMenuCommandInfo.h"
#include "document/layers/XLayerContourFamily.h"
#include "framework/ADocument.h"
#include "framework/AMenuManager.h"
#include "geometry/AContourFamily.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/MeshLayerCommands.h"

namespace {

AMeshLayer& AsMeshLayer(ALayer& layer) { return static_cast<AMeshLayer&>(layer); }
int Always(ALayer&) { return 1; }
template <AMeshLayer::Setting S>
int Checked(ALayer& layer) {
    return AsMeshLayer(layer).GetSetting(S);
}

struct Toggle {
    std::int32_t command;
    AMeshLayer::Setting setting;
};
constexpr Toggle kToggles[] = {
    {cmd::kOpaqueElements, AMeshLayer::kOpaqueElements},   {cmd::kElementIconNames, AMeshLayer::kShowElementIconNames},
    {cmd::kElementNumbers, AMeshLayer::kShowElementNumbers}, {cmd::kElementIcons, AMeshLayer::kShowElementIcons},
    {cmd::kElementOutlines, AMeshLayer::kShowElementOutlines}, {cmd::kSelectedNodes, AMeshLayer::kShowSelectedNodes},
    {cmd::kNodeIconNames, AMeshLayer::kShowNodeIconNames},   {cmd::kNodeNumbers, AMeshLayer::kShowNodeNumbers},
    {cmd::kNodeIcons, AMeshLayer::kShowNodeIcons}};

}  // namespace

AMenuCommandInfo* const* MeshMenuCommandTable() {
    using L = AMeshLayer;
    static AMenuCommandInfo* const* const table = MakeDisplayCommandTable({
        AMenuCommandInfo(cmd::kOpaqueElements, &Always, &Always, &Checked<L::kOpaqueElements>),
        AMenuCommandInfo(cmd::kElementIconNames, &Always, &Always, &Checked<L::kShowElementIconNames>),
        AMenuCommandInfo(cmd::kElementNumbers, &Always, &Always, &Checked<L::kShowElementNumbers>),
        AMenuCommandInfo(cmd::kElementIcons, &Always, &Always, &Checked<L::kShowElementIcons>),
        AMenuCommandInfo(cmd::kElementOutlines, &Always, &Checked<L::kOpaqueElements>,
                         &Checked<L::kShowElementOutlines>),
        AMenuCommandInfo(cmd::kSelectedNodes, &Always, &Always, &Checked<L::kShowSelectedNodes>),
        AMenuCommandInfo(cmd::kNodeIconNames, &Always, &Always, &Checked<L::kShowNodeIconNames>),
        AMenuCommandInfo(cmd::kNodeNumbers, &Always, &Always, &Checked<L::kShowNodeNumbers>),
        AMenuCommandInfo(cmd::kNodeIcons, &Always, &Always, &Checked<L::kShowNodeIcons>),
    });
    return table;
}

std::int32_t AMeshLayer::DomainHasContours() {
    auto* domain = dynamic_cast<ALayer*>(GetLayerInfo().GetDomainLayer());
    if (domain == nullptr) return 0;
    XLayerContourFamily* family = domain->GetContourFamily();
    return family != nullptr && family->Contours().ContourCount() > 0 ? 1 : 0;
}

void AMeshLayer::UpdateMenuState() {
    const bool empty = mesh_.NodeCount() == 0 && mesh_.ElementCount() == 0;
    SetCapabilities(1, CanExportByTemplate(), CanCopy(), empty ? 1 : 0, CanImportDXF());
    ALayer::UpdateMenuState();
    DisableEditCommands();
}

void AMeshLayer::SetUpMenus() {
    ALayer::SetUpMenus();
    if (IsCurrent() == 0) return;
    SetMenuCommandVisible(cmd::kGenerateMesh, true);
    EnableMenuCommand(cmd::kGenerateMesh, DomainHasContours() != 0);
}

void AMeshLayer::ToggleSetting(Setting setting) {
    const auto flip = [this, setting] { SetSetting(setting, GetSetting(setting) == 0 ? 1 : 0); };
    switch (setting) {
        case kOpaqueElements:
        case kShowElementNumbers:
            flip();
            mesh_.InvalidateBounds(this);
            break;
        case kShowElementOutlines:
            mesh_.InvalidateBounds(this);
            flip();
            break;
        case kShowNodeIconNames:
        case kShowNodeNumbers:
        case kShowNodeIcons:
            mesh_.InvalidateBounds(this);
            flip();
            mesh_.InvalidateNodeLabels();
            mesh_.InvalidateBounds(this);
            break;
        default:
            mesh_.InvalidateBounds(this);
            flip();
            mesh_.InvalidateBounds(this);
            break;
    }
    if (ADocument* document = GetDocument()) document->Changed(kDocumentChanged, 0);
}

void AMeshLayer::DoMenuCommand(std::int32_t number) {
    const std::int32_t command = number & 0xffff;
    for (const Toggle& toggle : kToggles) {
        if (toggle.command == command) {
            ToggleSetting(toggle.setting);
            return;
        }
    }
    if (command == cmd::kGenerateMesh) {
        CreateAMGCommand(cmd::kGenerateMesh, nullptr);
        return;
    }
    ALayer::DoMenuCommand(number);
}

// The mesh layers' menu: which items it shows, enables and checks, the
// display toggles of the type's command table, and the commands it posts.
#include <algorithm>
#include <map>

#include "document/layers/ALayerInfo.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XOverlaySource.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AMenuCommandInfo.h"
#include "document/layers/ASearchRequest.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/layers/XLayerContourFamily.h"
#include "framework/ADocument.h"
#include "framework/AMenuManager.h"
#include "framework/AToolManager.h"
#include "geometry/AContourFamily.h"
#include "framework/Alerts.h"
#include "geometry/XTopologyHandler.h"
#include "kit/backend/dsply.h"
#include "meshlayers/ADoRenumberCommand.h"
#include "meshlayers/ADoSmoothCommand.h"
#include "meshlayers/AGotoElemCommand.h"
#include "meshlayers/AMeshIconCommand.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/Commands.h"

namespace {

// The topology of a layer that serves overlays, or none.
XTopologyHandler* TopologyOf(ALayer* layer) {
    XOverlaySource* source = OverlaySourceOf(layer);
    return source != nullptr ? source->GetTopologyHandler() : nullptr;
}

// The cast is unchecked, so the functions that use it may be called with a mesh layer only.
AMeshLayer& AsMeshLayer(ALayer& layer) { return static_cast<AMeshLayer&>(layer); }
int Always(ALayer&) { return 1; }
// The setting is a template argument so that each instance has the plain signature int(ALayer&)
// and its address can stand in the command table without any extra data.
template <AMeshLayer::Setting S>
int Checked(ALayer& layer) {
    return AsMeshLayer(layer).GetSetting(S);
}

struct Toggle {
    std::int32_t command;
    AMeshLayer::Setting setting;
};
// DoMenuCommand searches this list to find the setting to flip, while MeshMenuCommandTable reads
// the same settings for the check marks. A new toggle needs an entry in both.
constexpr Toggle kToggles[] = {
    {cmd::kOpaqueElements, AMeshLayer::kOpaqueElements},   {cmd::kElementIconNames, AMeshLayer::kShowElementIconNames},
    {cmd::kElementNumbers, AMeshLayer::kShowElementNumbers}, {cmd::kElementIcons, AMeshLayer::kShowElementIcons},
    {cmd::kElementOutlines, AMeshLayer::kShowElementOutlines}, {cmd::kSelectedNodes, AMeshLayer::kShowSelectedNodes},
    {cmd::kNodeIconNames, AMeshLayer::kShowNodeIconNames},   {cmd::kNodeNumbers, AMeshLayer::kShowNodeNumbers},
    {cmd::kNodeIcons, AMeshLayer::kShowNodeIcons}};

// The map is a function-local static, built at the first call, so a maker can be registered during
// static initialization, whatever the order in which source files are initialized.
std::map<std::int32_t, AMeshLayer::AMeshCommandMaker>& CommandMakers() {
    static std::map<std::int32_t, AMeshLayer::AMeshCommandMaker> makers;
    return makers;
}

// The icon submenu: enabled with a selection, the common icon checked.
void SetUpIconItems(std::int32_t base, std::int32_t none, bool enabled, std::int32_t common) {
    // Item base + n stands for icon n, from 1 to the highest. Icon 0 has its own command, none.
    // With common = 3 the item base + 3 is checked; with common = -1 neither the loop nor the last
    // line checks anything.
    for (std::int32_t n = base + 1; n <= base + cmd::kHighestMeshIcon; ++n) {
        EnableMenuCommand(n, enabled);
        SetMenuCommandChecked(n, n == base + common);
    }
    EnableMenuCommand(none, enabled);
    SetMenuCommandChecked(none, common == 0);
}

// The common icon of the selected objects, -1 when none is selected or
// their icons differ.
template <class Objects, class IconOf>
std::int32_t CommonIcon(const Objects& objects, IconOf iconOf) {
    // -1 can serve as "nothing seen yet" because 0 is a real answer: the objects have no icon.
    std::int32_t common = -1;
    for (auto* object : objects) {
        if (object->IsSelected() == 0) continue;
        const std::int32_t icon = iconOf(object);
        // Selected icons 3, 3, 5 give 3 after the second object and -1 at the third, which ends
        // the search early.
        if (common >= 0 && icon != common) return -1;
        common = icon;
    }
    return common;
}

}  // namespace

AMenuCommandInfo* const* MeshMenuCommandTable() {
    using L = AMeshLayer;
    // Built once, at the first call; later calls return the same table. The outline entry differs
    // from the rest in its second function: it follows the opaque setting instead of being
    // constant.
    static AMenuCommandInfo* const* const table = MakeCommandTable({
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

std::vector<AOwnedCommand> MeshOwnedCommands() {
    return {{cmd::kSelectAcute},        {cmd::kSelectAdjoining},     {cmd::kReadFromLayer},
            {cmd::kDetachElements},     {cmd::kOpaqueElements},      {cmd::kElementIconNames},
            {cmd::kElementNumbers},     {cmd::kElementIcons},        {cmd::kElementOutlines},
            {cmd::kSelectedNodes},      {cmd::kNodeIconNames},       {cmd::kNodeNumbers},
            {cmd::kNodeIcons},          {cmd::kNodeValuesWindow},    {cmd::kElementValuesWindow},
            {cmd::kGenerateMesh},       {cmd::kGotoElement},         {cmd::kGotoNode},
            {cmd::kMeshInformation},    {cmd::kElementInformation},  {cmd::kNodeInformation},
            {cmd::kNodeIconMenu},       {cmd::kElementIconMenu},     {cmd::kIconSizeMenu}};
}

// The word paired with each command is what DescribeValuesTable, ValuesWindowState and
// GetValuesCellText later use to tell the node table from the element table.
std::vector<AValuesWindowCommand> MeshValuesWindows() {
    return {{cmd::kElementValuesWindow, AMeshLayer::kElementTableWord},
            {cmd::kNodeValuesWindow, AMeshLayer::kNodeTableWord}};
}

// A null maker withdraws the command, and a second maker for the same number replaces the first.
// SetUpMenus asks for the maker anew each time, so the item follows at the next menu set-up.
void AMeshLayer::SetCommandMaker(std::int32_t commandNumber, AMeshCommandMaker maker) {
    if (maker == nullptr) {
        CommandMakers().erase(commandNumber);
    } else {
        CommandMakers()[commandNumber] = maker;
    }
}

AMeshLayer::AMeshCommandMaker AMeshLayer::GetCommandMaker(std::int32_t commandNumber) {
    // Uses find rather than the index operator, which would add an empty entry for each number
    // merely asked about.
    const auto found = CommandMakers().find(commandNumber);
    return found != CommandMakers().end() ? found->second : nullptr;
}

// Returns false and posts nothing when no maker is registered. Otherwise the maker builds the
// command for this layer, and the result goes straight to PostCommand.
bool AMeshLayer::PostMadeCommand(std::int32_t commandNumber) {
    AMeshCommandMaker maker = GetCommandMaker(commandNumber);
    if (maker == nullptr) return false;
    PostCommand(maker(*this, commandNumber));
    return true;
}

std::int32_t AMeshLayer::DomainHasContours() {
    // A missing domain layer and one that is not an ALayer both end as null here, and so count as
    // having no contours.
    auto* domain = dynamic_cast<ALayer*>(GetLayerInfo().GetDomainLayer());
    if (domain == nullptr) return 0;
    XLayerContourFamily* family = domain->GetContourFamily();
    return family != nullptr && family->Contours().ContourCount() > 0 ? 1 : 0;
}

// Looks for one other layer that a mesh could be read from: of a scattered-data kind, not empty,
// with at least one layer parameter and a topology. The first match settles the answer.
std::int32_t AMeshLayer::IsReadMeshSourceAvailable() {
    ALayerManager* manager = GetLayerManager();
    if (manager == nullptr) return 0;
    for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
        ALayer* layer = manager->GetLayer(i);
        if (layer == nullptr || layer == this || !layer->GetLayerInfoConst().Kind().scatteredData) continue;
        if (layer->IsEmpty() != 0 || layer->CountParameters(AParameterInfo::kLayerKind) == 0) continue;
        XTopologyHandler* topology = TopologyOf(layer);
        // Three vertices are the least that can form a triangle.
        if (topology != nullptr && topology->VertexCount() > 2) return 1;
    }
    return 0;
}

std::int32_t AMeshLayer::CommonNodeIcon() {
    AGraphicMesh& mesh = mesh_;
    return CommonIcon(mesh.Nodes(), [&mesh](AGraphicNode* node) { return mesh.GetNodeIcon(node); });
}

std::int32_t AMeshLayer::CommonElementIcon() {
    AGraphicMesh& mesh = mesh_;
    return CommonIcon(mesh.Elements(), [&mesh](AGraphicElement* handle) { return mesh.GetElementIcon(handle); });
}

void AMeshLayer::UpdateMenuState() {
    // Nodes without elements still count as content, so both counts must be zero.
    const bool empty = mesh_.NodeCount() == 0 && mesh_.ElementCount() == 0;
    SetCapabilities(1, CanExportByTemplate(), CanCopy(), empty ? 1 : 0, CanImportDXF());
    ALayer::UpdateMenuState();
    DisableEditCommands();
}

void AMeshLayer::SetUpMenus() {
    ALayer::SetUpMenus();
    // The mesh items describe the current layer; any other layer stops after the base class's
    // set-up.
    if (IsCurrent() == 0) return;
    // The palette's mesh tools (smooth, refine, detach) follow the
    // selection as the menu does.
    if (AToolManager* tools = GetToolManager()) tools->UpdateButtons();
    const std::int32_t elements = mesh_.ElementCount();
    const std::int32_t nodes = mesh_.NodeCount();
    const std::int32_t selectedElements = mesh_.CountSelectedElements();
    const std::int32_t selectedNodes = mesh_.CountSelectedNodes();
    const bool any = elements + nodes > 0;
    SetMenuCommandSeparatorAfter(cmd::kGotoPosition, true);
    SetMenuCommandSeparatorAfter(cmd::kNodeInformation, true);
    // The commands of other libraries are enabled once their maker is in.
    const auto made = [](std::int32_t n, bool condition) {
        // An item needs both its own condition and a registered maker, as PostMadeCommand would
        // otherwise do nothing when the item is chosen.
        EnableMenuCommand(n, condition && GetCommandMaker(n) != nullptr);
    };
    made(cmd::kSelectAcute, any);
    made(cmd::kSelectAdjoining, selectedElements > 0);
    SetMenuCommandMarkedLabel(cmd::kReadFromLayer, "&Read Mesh From Layer...");
    // A mesh is read only into a layer without nodes. That test comes first, which spares the walk
    // over all layers when it fails.
    made(cmd::kReadFromLayer, nodes == 0 && IsReadMeshSourceAvailable() != 0);
    made(cmd::kFindMeshObjects, any);
    made(cmd::kDetachElements, selectedElements > 0);
    made(cmd::kRefineMesh, selectedElements > 0);
    EnableMenuCommand(cmd::kRenumberMesh, elements > 0);
    // Smoothing is offered from one selected node and two elements upwards.
    EnableMenuCommand(cmd::kSmoothMesh, selectedNodes > 0 && elements > 1);
    EnableMenuCommand(cmd::kGenerateMesh, DomainHasContours() != 0);
    EnableMenuCommand(cmd::kGotoElement, elements > 0);
    EnableMenuCommand(cmd::kGotoNode, nodes > 0);
    EnableMenuCommand(cmd::kMeshInformation, true);
    EnableMenuCommand(cmd::kElementInformation, selectedElements > 0);
    EnableMenuCommand(cmd::kNodeInformation, selectedNodes > 0);
    SetMenuCommandLabel(cmd::kNodeIconMenu, "Node Icon");
    EnableMenuCommand(cmd::kNodeIconMenu, selectedNodes > 0);
    SetUpIconItems(cmd::kNodeIconBase, cmd::kNoNodeIcon, selectedNodes > 0, CommonNodeIcon());
    EnableMenuCommand(cmd::kElementIconMenu, selectedElements > 0);
    SetUpIconItems(cmd::kElementIconBase, cmd::kNoElementIcon, selectedElements > 0, CommonElementIcon());
    EnableMenuCommand(cmd::kIconSizeMenu, true);
}

// Flips one display setting and asks for redrawing. The place of the flip matters: it comes before
// the invalidation for opaque elements and element numbers, after it for outlines, and between two
// invalidations for the others, so that these cover the bounds under both the old and the new
// setting.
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
            // The labels are dropped after the flip and before the second invalidation, so that
            // this one no longer works with labels made under the old setting.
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
    // The command is in the low 16 bits: 0x10005 is handled as 5. The base class, at the end, gets
    // the number unmasked.
    const std::int32_t command = number & 0xffff;
    for (const Toggle& toggle : kToggles) {
        if (toggle.command == command) {
            ToggleSetting(toggle.setting);
            return;
        }
    }
    // The base itself is excluded, so the difference runs from 1 to the highest icon; base + 3
    // posts icon 3. Removing an icon is a command of its own, handled below with icon 0.
    if (command > cmd::kNodeIconBase && command <= cmd::kNodeIconBase + cmd::kHighestMeshIcon) {
        PostCommand(new ASetNodeIconCommand(this, command - cmd::kNodeIconBase));
        return;
    }
    if (command > cmd::kElementIconBase && command <= cmd::kElementIconBase + cmd::kHighestMeshIcon) {
        PostCommand(new ASetElemIconCommand(this, command - cmd::kElementIconBase));
        return;
    }
    switch (command) {
        case cmd::kSelectAcute:
        case cmd::kSelectAdjoining:
        case cmd::kReadFromLayer:
        case cmd::kFindMeshObjects:
        case cmd::kDetachElements:
        // The result is dropped: without a maker the command ends here and does not reach the base
        // class.
        case cmd::kRefineMesh: PostMadeCommand(command); return;
        case cmd::kFindNext: ShowNextFound(); return;
        case cmd::kRenumberMesh: PostCommand(new ADoRenumberCommand(command, GetNextHandler(), &mesh_)); return;
        case cmd::kSmoothMesh:
            PostCommand(new ADoSmoothCommand(command, this, GetNextHandler(), &mesh_));
            return;
        case cmd::kGenerateMesh: CreateAMGCommand(cmd::kGenerateMesh, nullptr); return;
        case cmd::kGotoElement: PostCommand(new AGotoElemCommand(this)); return;
        case cmd::kGotoNode: PostCommand(new AGotoNodeCommand(this)); return;
        case cmd::kMeshInformation: MeshInfoDialog(); return;
        case cmd::kElementInformation: mesh_.ElementInfoDialog(this, nullptr); return;
        case cmd::kNodeInformation: mesh_.NodeInfoDialog(this, nullptr); return;
        case cmd::kNoNodeIcon: PostCommand(new ASetNodeIconCommand(this, 0)); return;
        case cmd::kNoElementIcon: PostCommand(new ASetElemIconCommand(this, 0)); return;
        default: break;
    }
    ALayer::DoMenuCommand(number);
}

// Steps through the selected objects, taking the selection as the search result. With elements 2
// and 5 selected and the cursor at 0, the first call shows 2 and leaves the cursor at 3, the
// second shows 5 and leaves it at 6, and the third beeps. The cursor then stays put, so further
// calls beep until RestartFindNext or a new selection beyond it.
void AMeshLayer::ShowNextFound() {
    const ASearchRequest* request = GetLayerInfo().GetSearchRequest();
    // Without a search request the elements are stepped through.
    const bool nodes = request != nullptr && request->searchFor != 0;
    const std::int32_t count = nodes ? mesh_.NodeCount() : mesh_.ElementCount();
    // A negative cursor starts from the first object.
    for (std::int32_t i = std::max(searchCursor_, 0); i < count; ++i) {
        if (nodes) {
            AGraphicNode* node = mesh_.GetGraphicNode(i);
            if (node->IsSelected() == 0) continue;
            // Set before the object is shown, so that the next call begins behind it.
            searchCursor_ = i + 1;
            ShowPosition(node->Position(), 1);
            return;
        }
        AGraphicElement* handle = mesh_.GetElementHandle(i);
        if (handle->IsSelected() == 0) continue;
        searchCursor_ = i + 1;
        ARealPoint inside;
        handle->GetElement()->InteriorPoint(inside);
        ShowPosition(inside, 1);
        return;
    }
    DSPLY_Beep();
}

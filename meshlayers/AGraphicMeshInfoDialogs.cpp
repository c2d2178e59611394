// The node and element information dialogs: geometry, name, icon and the
// parameter values of one node or element, browsing the selected ones; the
// node's coordinates can be typed to move it.
#include <cmath>
#include <string>
#include <vector>

#include "document/project/AInfoDialog.h"
#include "document/project/AMeshDocument.h"
#include "framework/AApplication.h"
#include "framework/DialogFrame.h"
#include "framework/base/AErrorState.h"
#include "framework/base/NumberText.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/core/err.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/ANodeInfoDialogInformationRecord.h"

namespace {

// Runs a modal editor for one mesh node or element at a time. Double-clicking a part picks the
// dialog; the dialog function collects the selected objects as keys, installs a set-up hook in the
// override table and hands that table an apply callback. The set-up functions fill the fields from
// the object, and the apply functions write name and icon back. For nodes, the two also share a
// record of the coordinate texts first shown, which tells an edited position from an untouched
// one. A changed position goes through a checked move that can refuse it.
constexpr const char* kModule = "Mesh";
constexpr const char* kIconBox = "Icons";
// The icon box item that stands for no icon; item i below it is icon i + 1.
constexpr int kNoIconItem = 11;
constexpr std::int32_t kHighestIcon = 10;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr const char* kCoordinateFormat = "%20lg";

// Icons 1 to 10 map to items 0 to 9, and any other number, 0 included, selects the no-icon item.
int IconItem(std::int32_t icon) { return icon >= 1 && icon <= kHighestIcon ? icon - 1 : kNoIconItem; }

// The icon the box shows, or -1 when it shows nothing.
std::int32_t ChosenIcon(AInfoDialog& dialog) {
    // The callers skip a negative result, so an empty box leaves the object's icon as it was,
    // whereas 0 is passed on as no icon.
    if (dialog.GetComboLabel(kIconBox).empty()) return -1;
    const int item = dialog.GetComboIndex(kIconBox);
    if (item == kNoIconItem) return 0;
    // Item 9 gives icon 10; item 10 lies between the icons and the no-icon item and gives -1.
    return item >= 0 && item < kHighestIcon ? item + 1 : -1;
}

// The typed coordinate when the text changed since the set-up, reads as a
// finite number and differs from the current one.
bool ChangedCoordinate(const std::string& typed, const std::string& shown, double current, double& value) {
    // The text is compared before the number because the field shows only six significant digits.
    // A node at 1.23456789 shows 1.23457, and reading that back untouched would move it.
    if (typed == shown) return false;
    if (!numtext::ScanReal(typed, value) || !std::isfinite(value)) return false;
    // current is passed by value, so a caller may use the same variable for current and value and
    // still get a comparison with the old coordinate.
    return value != current;
}

}  // namespace

ARealPoint AGraphicMesh::SetUpNodeInfoDialog(AInfoDialog& dialog, AGraphicNode& node,
                                             ANodeInfoDialogInformationRecord& record) {
    dialog.SetAreaText("Title", "Information about Node " + std::to_string(node.GetNumber()) + ":");
    dialog.SetFieldReal("XPosValue", node.Position().x, kCoordinateFormat);
    dialog.SetFieldReal("YPosValue", node.Position().y, kCoordinateFormat);
    // The texts are read back from the fields rather than formatted again, so the later comparison
    // is between like and like.
    dialog.GetFieldText("XPosValue", record.xText);
    dialog.GetFieldText("YPosValue", record.yText);
    dialog.HideChild("XPosValue*TArea");
    dialog.HideChild("YPosValue*TArea");
    dialog.SetFieldText("Name", node.GetIconName());
    dialog.SelectComboIndex(kIconBox, IconItem(GetNodeIcon(&node)));
    return node.Position();
}

// Tries the position on the node itself, validates the attached elements against the rest of the
// mesh, and either keeps the move and returns true or restores the old position and returns false.
bool AGraphicMesh::MoveNodeChecked(AMeshLayer* layer, AGraphicNode& node, const ARealPoint& position) {
    const ARealPoint old = node.Position();
    std::vector<AGraphicElement*> attached;
    for (std::int32_t i = 0; i < node.ElementCount(); ++i) attached.push_back(node.GetElementHandle(i));
    std::vector<AGraphicElement*> others;
    others.reserve(static_cast<std::size_t>(ElementCount()));
    // Elements that use the node go into attached only. They change shape with the move, so they
    // are passed apart from the unchanged ones.
    for (AGraphicElement* handle : Elements()) {
        bool mine = false;
        for (AGraphicElement* own : attached) mine = mine || own == handle;
        if (!mine) others.push_back(handle);
    }
    // The attached elements take their shape from the node, so it has to stand at the new position
    // while they are validated.
    node.SetPosition(position);
    if (ValidateNewElements(layer, others, {}, attached) == 0) {
        node.SetPosition(old);
        // This is a reference, not a copy, so the error is reported before the error state is
        // cleared.
        const kit::ErrorRecord& pending = AErrorState::Record();
        if (gApplication != nullptr) gApplication->ReportError(pending.severity, pending.code, pending.messageId);
        ERR_Clear();
        return false;
    }
    // The node goes back briefly so that the elements' old bounds are invalidated too; otherwise
    // only the area they cover after the move would be marked.
    node.SetPosition(old);
    for (AGraphicElement* handle : attached) handle->InvalidateBounds(layer);
    node.SetPosition(position);
    for (AGraphicElement* handle : attached) handle->InvalidateBounds(layer);
    if (auto* document = layer != nullptr ? dynamic_cast<AMeshDocument*>(layer->GetDocument()) : nullptr) {
        // A rectangle of zero width and height makes the drawing area take in just the new point.
        document->IncludeInDrawingArea(ARealRect(position.x, position.y, 0.0, 0.0), 0);
    }
    return true;
}

void AGraphicMesh::ApplyNodeInfoDialog(AMeshLayer* layer, AInfoDialog& dialog, AGraphicNode& node,
                                       const ANodeInfoDialogInformationRecord& record) {
    // Invalidated before and after the changes, since name, icon and position can all alter what
    // the node covers.
    node.InvalidateBounds(layer);
    std::string name;
    dialog.GetFieldText("Name", name);
    node.SetIconName(name);
    const std::int32_t icon = ChosenIcon(dialog);
    if (icon >= 0) SetNodeIcon(&node, icon);
    std::string xText, yText;
    dialog.GetFieldText("XPosValue", xText);
    dialog.GetFieldText("YPosValue", yText);
    ARealPoint position = node.Position();
    const bool xChanged = ChangedCoordinate(xText, record.xText, position.x, position.x);
    const bool yChanged = ChangedCoordinate(yText, record.yText, position.y, position.y);
    // Both coordinates go in one move, so only the final position is validated and no half-way
    // one. A refused move leaves the new name and icon in place.
    if (xChanged || yChanged) MoveNodeChecked(layer, node, position);
    node.InvalidateBounds(layer);
}

ARealPoint AGraphicMesh::SetUpElementInfoDialog(AInfoDialog& dialog, AGraphicElement& handle) {
    const AElement* element = handle.GetElement();
    ARealPoint inside;
    element->InteriorPoint(inside);
    dialog.SetAreaText("Title", "Information about Element " + std::to_string(element->GetNumber()) + ":");
    dialog.SetAreaMeasure("CenterX", inside.x);
    dialog.SetAreaMeasure("CenterY", inside.y);
    dialog.SetAreaMeasure("Area", element->Area());
    // The largest cosine belongs to the smallest angle: 0.5 gives 60 degrees. Rounding can push a
    // cosine just above 1, where acos would return NaN, hence the cap.
    dialog.SetAreaReal("MinAngle", std::acos(std::fmin(1.0, element->MaxCornerCosine())) * kDegreesPerRadian);
    for (std::int16_t i = 0; i < 3; ++i) {
        dialog.SetAreaInteger("Node" + std::to_string(i + 1), element->GetNode(i)->GetNumber());
    }
    // The same dialog is filled again while browsing, so the fourth node's areas must be shown
    // again for a quadrilateral that follows a triangle.
    if (element->NodeCount() < 4) {
        dialog.HideChild("Node4*TArea");
        dialog.HideChild("NodeTitle4*TArea");
    } else {
        dialog.ShowChild("Node4*TArea");
        dialog.ShowChild("NodeTitle4*TArea");
        dialog.SetAreaInteger("Node4", element->GetNode(3)->GetNumber());
    }
    dialog.SetFieldText("Name", handle.GetIconName());
    dialog.SelectComboIndex(kIconBox, IconItem(GetElementIcon(&handle)));
    return inside;
}

// Only name and icon are read back; the geometry areas are display only.
void AGraphicMesh::ApplyElementInfoDialog(AMeshLayer* layer, AInfoDialog& dialog, AGraphicElement& handle) {
    handle.InvalidateBounds(layer);
    std::string name;
    dialog.GetFieldText("Name", name);
    handle.SetIconName(name);
    const std::int32_t icon = ChosenIcon(dialog);
    if (icon >= 0) SetElementIcon(&handle, icon);
    handle.InvalidateBounds(layer);
}

std::int32_t AGraphicMesh::NodeInfoDialog(AMeshLayer* layer, AGraphicNode* node) {
    if (layer == nullptr) return 0;
    std::vector<AValueKey> keys;
    for (AGraphicNode* one : Nodes()) {
        if (one->IsSelected() != 0) keys.push_back({0, ANodeOverrideValues::KeyOf(one)});
    }
    // Without a given node the first selected one is shown; with no selection either, the function
    // returns 0 and opens nothing.
    if (node == nullptr && !keys.empty()) node = ANodeOverrideValues::NodeOf(keys.front().word1);
    if (node == nullptr) return 0;
    auto* dialog = new AInfoDialog(nullptr, 0, kModule, "dNodeInfoDBox2", layer, node->Position(), &nodeOverrides_, nullptr,
                                   keys.size() > 1 ? 1 : 0);
    ANodeInfoDialogInformationRecord record;
    const auto nodeOf = [](AValueKey key) { return ANodeOverrideValues::NodeOf(key.word1); };
    // The hook refers to locals of this function but is kept in a member that outlives the call.
    // The destructor drops it on every way out, and being declared after record, it runs while
    // record still exists.
    struct ClearHook {
        ANodeOverrideValues& table;
        ~ClearHook() { table.SetShowHook({}); }
    } clear{nodeOverrides_};
    std::int32_t accepted = 0;
    WithOpenDialog(*dialog, [&](ADialogBox&) {
        AGraphicContourFamily::FillIconBox(*dialog);
        // Each set-up overwrites record, so it holds the texts of the node set up last, which the
        // apply callback compares with.
        nodeOverrides_.SetShowHook(
            [&](AInfoDialog* shown, AValueKey key) { SetUpNodeInfoDialog(*shown, *nodeOf(key), record); });
        accepted = nodeOverrides_.RunOverrideDialog(
            dialog, {0, ANodeOverrideValues::KeyOf(node)}, keys, node->Position(),
            [&](AValueKey key) { return nodeOf(key)->Position(); },
            [&](AInfoDialog* shown, AValueKey key) { ApplyNodeInfoDialog(layer, *shown, *nodeOf(key), record); });
    });
    return accepted;
}

std::int32_t AGraphicMesh::ElementInfoDialog(AMeshLayer* layer, AGraphicElement* handle) {
    if (layer == nullptr) return 0;
    std::vector<AValueKey> keys;
    for (AGraphicElement* one : Elements()) {
        if (one->IsSelected() != 0) keys.push_back({0, AElemOverrideValues::KeyOf(one)});
    }
    // Same fallback as for nodes: the first selected element, or a return of 0 when there is none.
    if (handle == nullptr && !keys.empty()) handle = AElemOverrideValues::HandleOf(keys.front().word1);
    if (handle == nullptr) return 0;
    auto* dialog = new AInfoDialog(nullptr, 0, kModule, "dElemInfoDBox1", layer, {}, &elementOverrides_, nullptr,
                                   keys.size() > 1 ? 1 : 0);
    const auto handleOf = [](AValueKey key) { return AElemOverrideValues::HandleOf(key.word1); };
    // Clears the hook on leaving, also by an exception, because it captures locals by reference.
    struct ClearHook {
        AElemOverrideValues& table;
        ~ClearHook() { table.SetShowHook({}); }
    } clear{elementOverrides_};
    ARealPoint inside;
    handle->GetElement()->InteriorPoint(inside);
    std::int32_t accepted = 0;
    WithOpenDialog(*dialog, [&](ADialogBox&) {
        AGraphicContourFamily::FillIconBox(*dialog);
        elementOverrides_.SetShowHook(
            [&](AInfoDialog* shown, AValueKey key) { SetUpElementInfoDialog(*shown, *handleOf(key)); });
        accepted = elementOverrides_.RunOverrideDialog(
            dialog, {0, AElemOverrideValues::KeyOf(handle)}, keys, inside,
            [&](AValueKey key) {
                // An element has no single position, so an interior point stands in for it, as for
                // the starting element above.
                ARealPoint at;
                handleOf(key)->GetElement()->InteriorPoint(at);
                return at;
            },
            [&](AInfoDialog* shown, AValueKey key) { ApplyElementInfoDialog(layer, *shown, *handleOf(key)); });
    });
    return accepted;
}

void AGraphicMesh::DoubleClickPart(AView* view, ASelectionPart part, int partKind, ALocalPoint) {
    auto* layer = dynamic_cast<AMeshLayer*>(view);
    if (layer == nullptr) return;
    // The part kind decides the cast, so it must match the object behind the part. Other kinds are
    // ignored, and a null object makes the dialog fall back to the selection.
    if (partKind == kNodePart) {
        NodeInfoDialog(layer, static_cast<AGraphicNode*>(ObjectOfPart(part)));
    } else if (partKind == kElementPart) {
        ElementInfoDialog(layer, static_cast<AGraphicElement*>(ObjectOfPart(part)));
    }
}

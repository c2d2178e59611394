/*
 * Keeps the elements and nodes of a drawable mesh in two arrays ordered by number, together with
 * override tables that hold values, icons among them, for single nodes and elements. Elements
 * bring their nodes into the mesh as they are added, and a node leaves when the last element using
 * it is removed. Adding or removing nodes marks the mesh as not optimized. The mesh deletes what
 * is still in its arrays when it is cleared or destroyed, but taking out a single item leaves that
 * item alive. Selection counts are computed on demand and kept until a change notice arrives.
 * Reading follows the order of writing step by step: elements, tables, then flags.
 */
#include "meshlayers/AGraphicMesh.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "document/layers/ALayer.h"
#include "expression/AEvaluateContext.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "framework/base/HugePages.h"
#include "geometry/APolygon.h"
#include "meshlayers/AMeshLayer.h"

namespace {

// The initialiser runs at startup and registers the factory, so that a stream meeting this tag can
// create an empty mesh and then read into it.
const int registered = RegisterStreamFactory([]() -> XSaveable* { return new AGraphicMesh(); }, AStreamTag("gmsh"));

// Stream versions: the presence flag, the nodes-changed flag, real-valued
// icons, override tables of a mesh without elements.
constexpr int kPresenceVersion = 23;
constexpr int kNodesChangedVersion = 25;
constexpr int kRealIconVersion = 29;
constexpr int kTablesWithoutElementsVersion = 52;
// Icons of the document's object icon set.
constexpr int kLastIcon = 10;
// The most nodes an element has (a quadrilateral's).
constexpr std::int16_t kMaxElementNodes = 4;

}  // namespace

// By number alone: items of equal number keep the order in which they stand
// in the array (it sorts stably, and an item joins after those there), never
// that of their addresses, which the allocator chooses and which would make
// the order (and what is drawn and saved in that order) differ from run to
// run.
bool AGraphicMesh::NodeTraits::Less(const AGraphicNode* a, const AGraphicNode* b) {
    return a->GetNumber() < b->GetNumber();
}

// The number belongs to the geometric element, so the comparison goes through the handle.
bool AGraphicMesh::ElementTraits::Less(const AGraphicElement* a, const AGraphicElement* b) {
    return a->GetElement()->GetNumber() < b->GetElement()->GetNumber();
}

AGraphicMesh::AGraphicMesh() : AGraphicMesh(nullptr) {}

// The layer may be null, as it is for a mesh made by the stream factory; BindToLayer sets it
// later. Both tables learn their mesh before the icon tables are created.
AGraphicMesh::AGraphicMesh(ALayer* layer) : nodeOverrides_(layer), elementOverrides_(layer) {
    nodeOverrides_.SetMesh(this);
    elementOverrides_.SetMesh(this);
    (void)registered;
    RegisterIconTables();
}

AGraphicMesh::~AGraphicMesh() { RemoveAll(); }

// Icons are ordinary overrides under IconParameter, stored as real numbers. Creating both tables
// at construction lets icons be set without checking for a table first.
void AGraphicMesh::RegisterIconTables() {
    ADataHandler* real = ADataHandlerManager::FindByCode(valuetype::kReal);
    nodeOverrides_.CreateTable(IconParameter(), real);
    elementOverrides_.CreateTable(IconParameter(), real);
}

void AGraphicMesh::BindToLayer(ALayer* layer) {
    nodeOverrides_.SetLayer(layer);
    elementOverrides_.SetLayer(layer);
}

// The counts are dropped before the notice is passed on, so whoever asks for them during the base
// class's handling gets fresh ones.
void AGraphicMesh::Update(std::int32_t what, AObject* sender, AChangeData data) {
    countBits_ = 0;
    AMesh::Update(what, sender, data);
}

// Returns -1 only for a mesh without nodes. A number that is not found gives index 0, the first
// node, so a caller who needs an exact match must compare the number of the node it gets.
std::int32_t AGraphicMesh::FindNodeIndex(std::int32_t number) const {
    if (nodes_.Count() == 0) return -1;
    const std::int32_t at = nodes_.FindNumber(number, [](const AGraphicNode* node) { return node->GetNumber(); });
    return at < 0 ? 0 : at;
}

// Null only when the mesh has no nodes; an unknown number gives the first node.
AGraphicNode* AGraphicMesh::FindNode(std::int32_t number) const {
    const std::int32_t at = FindNodeIndex(number);
    return at < 0 ? nullptr : nodes_.Get(at);
}

// Same rule as for nodes: -1 for no elements at all, and 0 for a number that is not found.
std::int32_t AGraphicMesh::FindElementIndex(std::int32_t number) const {
    if (elements_.Count() == 0) return -1;
    const std::int32_t at =
        elements_.FindNumber(number, [](const AGraphicElement* handle) { return handle->GetElement()->GetNumber(); });
    return at < 0 ? 0 : at;
}

AGraphicElement* AGraphicMesh::FindElement(std::int32_t number) const {
    const std::int32_t at = FindElementIndex(number);
    return at < 0 ? nullptr : elements_.Get(at);
}

// Adding an element that is already in the mesh does not insert it again, but its nodes are still
// gone through, so corners that are new to the mesh join it.
void AGraphicMesh::AddElement(AGraphicElement* handle) {
    AElement* element = handle->GetElement();
    if (!elements_.Contains(handle)) {
        // A number of -1 means not numbered yet, and the element gets the next one: after 12 comes
        // 13. This must precede the insertion, because the array is ordered by number.
        if (element->GetNumber() == -1) element->SetNumber(LastElementNumber() + 1);
        elements_.Insert(handle);
    }
    for (std::int16_t i = 0; i < element->NodeCount(); ++i) AddNode(handle->GetGraphicNode(i));
}

// Takes the element and the nodes it leaves unused out of the mesh without deleting them, so the
// caller has to dispose of them or keep them for adding again.
void AGraphicMesh::RemoveElement(AGraphicElement* handle) {
    elements_.Remove(handle);
    const AElement* element = handle->GetElement();
    for (std::int16_t i = 0; i < element->NodeCount(); ++i) {
        AGraphicNode* node = handle->GetGraphicNode(i);
        // The element is still attached to its nodes here, so a count of 1 means that this element
        // is the only user. Detaching it before this loop would make the test miss such nodes.
        if (node->ElementCount() == 1) RemoveNode(node);
    }
}

// The mark is cleared even when the node is already in the mesh.
void AGraphicMesh::AddNode(AGraphicNode* node) {
    if (!nodes_.Contains(node)) {
        if (node->GetNumber() == -1) node->SetNumber(LastNodeNumber() + 1);
        nodes_.Insert(node);
    }
    MarkNotOptimized();
}

// Does for a whole list what AddElement does for one, with the same numbering. If the last element
// number is 7 and the list brings numbers -1, 20 and -1, they become 8, 20 and 21.
void AGraphicMesh::AddElements(const std::vector<AGraphicElement*>& handles) {
    // The last numbers are kept as the items come instead of read from the
    // arrays' ends: whatever is added, the last item after sorting has the
    // highest number.
    std::int32_t lastElement = LastElementNumber();
    std::int32_t lastNode = LastNodeNumber();
    // Set for each corner met, including nodes already in the mesh, as AddNode does. The marking
    // is then done once for the list, and an empty list leaves the mark alone.
    bool nodesAdded = false;
    for (AGraphicElement* handle : handles) {
        AElement* element = handle->GetElement();
        if (!elements_.Contains(handle)) {
            if (element->GetNumber() == -1) element->SetNumber(lastElement + 1);
            lastElement = std::max(lastElement, element->GetNumber());
            elements_.Insert(handle);
        }
        for (std::int16_t i = 0; i < element->NodeCount(); ++i) {
            AGraphicNode* node = handle->GetGraphicNode(i);
            nodesAdded = true;
            if (nodes_.Contains(node)) continue;
            if (node->GetNumber() == -1) node->SetNumber(lastNode + 1);
            // Taking the maximum keeps the next number free when an incoming node already has a
            // higher number than those in the mesh.
            lastNode = std::max(lastNode, node->GetNumber());
            nodes_.Insert(node);
        }
    }
    if (nodesAdded) MarkNotOptimized();
}

// The arguments are additional items, not totals, so the present counts are added to them.
void AGraphicMesh::ReserveMore(std::size_t nodes, std::size_t elements) {
    nodes_.Reserve(static_cast<std::size_t>(nodes_.Count()) + nodes);
    elements_.Reserve(static_cast<std::size_t>(elements_.Count()) + elements);
    // The room reserved is filled next, from end to end.
    const std::vector<AGraphicNode*>& nodeItems = nodes_.Items();
    const std::vector<AGraphicElement*>& elementItems = elements_.Items();
    // Only the unused tail from size to capacity is advised. The pointers must be taken after the
    // reserving, which may move the arrays.
    AdviseHugePages(nodeItems.data() + nodeItems.size(), (nodeItems.capacity() - nodeItems.size()) * sizeof(AGraphicNode*));
    AdviseHugePages(elementItems.data() + elementItems.size(),
                    (elementItems.capacity() - elementItems.size()) * sizeof(AGraphicElement*));
}

// Only takes the node out of the array. UnmergeNode depends on that when it removes nodes and adds
// them again.
void AGraphicMesh::RemoveNode(AGraphicNode* node) {
    nodes_.Remove(node);
    MarkNotOptimized();
}

// Elements go before nodes, because an element refers to its nodes and detaches from them as it is
// deleted. TakeAll hands the items over, so the arrays no longer hold them while they are being
// deleted.
void AGraphicMesh::RemoveAll() {
    for (AGraphicElement* handle : elements_.TakeAll()) handle->DeleteElement();
    for (AGraphicNode* node : nodes_.TakeAll()) delete node;
    MarkNotOptimized();
}

// The target takes over from the node before the node leaves the mesh. The node itself is not
// deleted here.
void AGraphicMesh::MergeNode(AGraphicNode* node, AGraphicNode* target) {
    target->AbsorbNode(node);
    RemoveNode(node);
}

// Splits a node: the listed elements change from the old node to the new one, which joins the mesh
// at the same position. Returns 1 if the numbers were exchanged and 0 otherwise.
std::int32_t AGraphicMesh::UnmergeNode(AGraphicNode* from, AGraphicNode* to,
                                       const std::vector<AGraphicElement*>& elements, bool swapNumbers) {
    for (AGraphicElement* handle : elements) handle->GetElement()->ReplaceNode(from, to);
    // Joining the mesh also gives an unnumbered node its number, so the exchange below has two
    // real numbers to work with.
    AddNode(to);
    to->SetPosition(from->Position(), 0);
    if (!swapNumbers) return 0;
    // Both nodes leave the array while their numbers change, because the array is ordered and
    // searched by number. With from at 5 and to at 12, from returns as 12 and to as 5.
    RemoveNode(from);
    RemoveNode(to);
    const std::int32_t number = from->GetNumber();
    from->SetNumber(to->GetNumber());
    to->SetNumber(number);
    AddNode(from);
    AddNode(to);
    return 1;
}

// All corners of both lists are hooked before the first element is told that its nodes moved, so
// no element reacts while a neighbour's node is still waiting. A node shared by several elements
// is hooked once for each of them.
void AGraphicMesh::ElementsMoved(const std::vector<AGraphicElement*>& moved,
                                 const std::vector<AGraphicElement*>& partlyMoved) {
    for (const auto* list : {&moved, &partlyMoved}) {
        for (AGraphicElement* handle : *list) {
            for (std::int16_t i = 0; i < handle->GetElement()->NodeCount(); ++i) handle->GetGraphicNode(i)->Hook();
        }
    }
    for (AGraphicElement* handle : moved) handle->GetElement()->NodesMoved(false);
    for (AGraphicElement* handle : partlyMoved) handle->GetElement()->NodesMoved(true);
}

// The same two steps over the whole mesh, with each element treated as partly moved.
void AGraphicMesh::OrientAllElements() {
    for (AGraphicNode* node : nodes_.Items()) node->Hook();
    for (AGraphicElement* handle : elements_.Items()) handle->GetElement()->NodesMoved(true);
}

// Stops at the first hit. It uses the same test as CollectElementsInside, so it returns 1 exactly
// when that list would not be empty.
std::int32_t AGraphicMesh::AnyElementInside(const APolygon& polygon) const {
    for (const AGraphicElement* handle : elements_.Items()) {
        if (handle->GetElement()->IntersectsPolygon(polygon)) return 1;
    }
    return 0;
}

// The elements come in the order of the array, which is by number.
std::vector<AGraphicElement*> AGraphicMesh::CollectElementsInside(const APolygon& polygon) const {
    std::vector<AGraphicElement*> inside;
    for (AGraphicElement* handle : elements_.Items()) {
        if (handle->GetElement()->IntersectsPolygon(polygon)) inside.push_back(handle);
    }
    return inside;
}

// Counts once and keeps the result while its bit is set. Update and Read clear the bits of both
// counts, so a change of selection has to be announced through Update for a new count to be made.
std::int32_t AGraphicMesh::SelectedNodeCount() {
    if ((countBits_ & kNodeCountValid) == 0) {
        selectedNodes_ = CountSelectedNodes();
        countBits_ |= kNodeCountValid;
    }
    return selectedNodes_;
}

std::int32_t AGraphicMesh::SelectedElementCount() {
    if ((countBits_ & kElementCountValid) == 0) {
        selectedElements_ = CountSelectedElements();
        countBits_ |= kElementCountValid;
    }
    return selectedElements_;
}

std::int32_t AGraphicMesh::CountSelectedNodes() const {
    std::int32_t count = 0;
    // Summing the flags gives a count because a selected item reports 1 and any other 0.
    for (const AGraphicNode* node : nodes_.Items()) count += node->IsSelected();
    return count;
}

std::int32_t AGraphicMesh::CountSelectedElements() const {
    std::int32_t count = 0;
    for (const AGraphicElement* handle : elements_.Items()) count += handle->IsSelected();
    return count;
}

void AGraphicMesh::ClearRefineMarks() {
    for (AGraphicElement* handle : elements_.Items()) {
        handle->ClearUserFlag(AGraphicElement::kHalfMark);
        handle->ClearUserFlag(AGraphicElement::kFullMark);
    }
}

// Only elements with three nodes are improved; quadrilaterals in the list are passed over.
void AGraphicMesh::RecomputeTriangles(const std::vector<AGraphicElement*>& handles) {
    for (AGraphicElement* handle : handles) {
        if (handle->GetElement()->NodeCount() == 3) handle->GetElement()->ImproveBySwap();
    }
}

void AGraphicMesh::InvalidateNodeGeometry() {
    for (AGraphicNode* node : nodes_.Items()) node->InvalidateGeometry();
}

void AGraphicMesh::InvalidateNodeLabels() {
    for (AGraphicNode* node : nodes_.Items()) node->Invalidate(AGraphicNode::kLabelChanged);
}

// The area is invalidated before and after the change, since the old icon has to be erased and the
// new one may cover a different area.
void AGraphicMesh::SetIconOfSelectedNodes(AView* layer, std::int32_t icon) {
    for (AGraphicNode* node : nodes_.Items()) {
        if (node->IsSelected() == 0) continue;
        node->InvalidateBounds(layer);
        SetNodeIcon(node, icon);
        node->InvalidateBounds(layer);
    }
}

void AGraphicMesh::SetIconOfSelectedElements(AView* layer, std::int32_t icon) {
    for (AGraphicElement* handle : elements_.Items()) {
        if (handle->IsSelected() == 0) continue;
        SetElementIcon(handle, icon);
        handle->InvalidateBounds(layer);
    }
}

// Icon 0 means no icon. Its override is removed instead of stored as zero, so NodeHasIcon then
// reports 0. Either way the node's label is marked as changed.
void AGraphicMesh::SetNodeIcon(AGraphicNode* node, std::int32_t icon) {
    if (icon == 0) {
        nodeOverrides_.RemoveValueFor(IconParameter(), node);
    } else {
        nodeOverrides_.SetValueFor(IconParameter(), node, GeneralValue::Real(icon));
    }
    node->Invalidate(AGraphicNode::kLabelChanged);
}

// As for nodes, 0 removes the override. Repainting is left to the caller, as
// SetIconOfSelectedElements does it.
void AGraphicMesh::SetElementIcon(AGraphicElement* handle, std::int32_t icon) {
    if (icon == 0) {
        elementOverrides_.RemoveValueFor(IconParameter(), handle);
    } else {
        elementOverrides_.SetValueFor(IconParameter(), handle, GeneralValue::Real(icon));
    }
}

std::int32_t AGraphicMesh::IconOfValue(const GeneralValue& value) {
    double n = 0.0;
    if (value.Type() == valuetype::kInteger) {
        n = value.IntegerValue();
    } else if (value.Type() == valuetype::kReal) {
        n = value.RealValue();
    } else {
        return 0;
    }
    n = std::trunc(n);
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined. Written as a negation, the test also turns NaN into 0.
    if (!(n >= INT_MIN && n <= INT_MAX)) return 0;
    return static_cast<std::int32_t>(n);
}

// Asks first whether there is an override, so a node without one gets 0 and no value is looked up.
std::int32_t AGraphicMesh::GetNodeIcon(AGraphicNode* node) {
    if (NodeHasIcon(node) == 0) return 0;
    return IconOfValue(nodeOverrides_.GetValue(IconParameter(), 0, ANodeOverrideValues::KeyOf(node), nullptr, 0));
}

std::int32_t AGraphicMesh::GetElementIcon(AGraphicElement* handle) {
    if (ElementHasIcon(handle) == 0) return 0;
    return IconOfValue(
        elementOverrides_.GetValue(IconParameter(), 0, AElemOverrideValues::KeyOf(handle), nullptr, 0));
}

// The table answers the opposite question, so its result is inverted: an existing override gives
// 1.
std::int32_t AGraphicMesh::NodeHasIcon(const AGraphicNode* node) {
    return nodeOverrides_.IsNotOverridden(IconParameter(), 0, ANodeOverrideValues::KeyOf(node)) == 0 ? 1 : 0;
}

std::int32_t AGraphicMesh::ElementHasIcon(const AGraphicElement* handle) {
    return elementOverrides_.IsNotOverridden(IconParameter(), 0, AElemOverrideValues::KeyOf(handle)) == 0 ? 1 : 0;
}

// A table that exists is left alone, so adding the same parameter twice keeps the values entered.
// A kind that is neither of the two does nothing.
void AGraphicMesh::AddOverrideParameter(std::int32_t kind, AExpression* parameter, ADataHandler* valueType) {
    if (kind == kNodeTable && nodeOverrides_.HasTable(parameter) == 0) nodeOverrides_.CreateTable(parameter, valueType);
    if (kind == kElementTable && elementOverrides_.HasTable(parameter) == 0) {
        elementOverrides_.CreateTable(parameter, valueType);
    }
}

void AGraphicMesh::RemoveOverrideParameter(std::int32_t kind, AExpression* parameter) {
    if (kind == kNodeTable) nodeOverrides_.RemoveTable(parameter);
    if (kind == kElementTable) elementOverrides_.RemoveTable(parameter);
}

std::int32_t AGraphicMesh::OverrideParameterExists(std::int32_t kind, AExpression* parameter) {
    if (kind == kNodeTable) return nodeOverrides_.HasTable(parameter);
    if (kind == kElementTable) return elementOverrides_.HasTable(parameter);
    // An unknown kind has no tables.
    return 0;
}

void AGraphicMesh::AddOverrideParametersOf(ParametersInfoBlock& parameters) {
    nodeOverrides_.EnsureTables(parameters);
    elementOverrides_.EnsureTables(parameters);
}

// Evaluates the parameter once for each element and keeps the results. One context serves all of
// them: PlaceOn moves it to the next element and sets the key under which the value is stored. The
// old cache goes first, so values of another parameter cannot remain.
void AGraphicMesh::CacheElementValues(ALayer& layer, AExpression* parameter) {
    ClearElementValueCache();
    AEvaluateContext context(layer.GetEvaluateContext());
    for (AGraphicElement* handle : elements_.Items()) {
        PlaceOn(context, handle);
        elementOverrides_.PrecomputeValue(parameter, 0, context.fKey1, &context);
    }
    // Sorted once after the last value is in, not after each one.
    elementOverrides_.SortCaches();
}

// Evaluation needs both the element's key, for its overrides, and a point, for expressions that
// depend on position. The point is the element's interior point, written after the key is placed
// so that fX and fY hold it at the end.
void AGraphicMesh::PlaceOn(AEvaluateContext& context, AGraphicElement* handle) {
    ARealPoint interior;
    handle->GetElement()->InteriorPoint(interior);
    elementOverrides_.PlaceKey(context, 0, AElemOverrideValues::KeyOf(handle));
    context.fX = interior.x;
    context.fY = interior.y;
}

// Same as for an element, with the node's own position as the point.
void AGraphicMesh::PlaceOn(AEvaluateContext& context, AGraphicNode* node) {
    nodeOverrides_.PlaceKey(context, 0, ANodeOverrideValues::KeyOf(node));
    context.fX = node->Position().x;
    context.fY = node->Position().y;
}

GeneralValue AGraphicMesh::NodeValue(AExpression* parameter, AGraphicNode* node, ADocument* document) {
    return nodeOverrides_.GetValueAt(parameter, node, document);
}

GeneralValue AGraphicMesh::NodeValueAt(AExpression* parameter, std::int32_t index, ADocument* document) {
    return NodeValue(parameter, GetGraphicNode(index), document);
}

GeneralValue AGraphicMesh::ElementValue(AExpression* parameter, AGraphicElement* handle, ADocument* document) {
    return elementOverrides_.GetValueAt(parameter, handle, document);
}

GeneralValue AGraphicMesh::ElementValueAt(AExpression* parameter, std::int32_t index, ADocument* document) {
    return ElementValue(parameter, GetElementHandle(index), document);
}

// Read depends on this exact order. The nodes have no list of their own: each element writes
// references to its corners, so they are reached through the elements.
void AGraphicMesh::Write(AStream& stream) {
    stream.WriteBool(true);
    const std::vector<AGraphicElement*>& handles = elements_.Items();
    stream.WriteInt(static_cast<std::int32_t>(handles.size()));
    for (AGraphicElement* handle : handles) WriteObjectRef(stream, handle);
    WriteObject(stream, nodeOverrides_);
    WriteObject(stream, elementOverrides_);
    // The file holds the opposite of the optimized state, namely whether the nodes have changed;
    // Read inverts it back.
    stream.WriteBool(!IsOptimized());
    WriteFlags(stream);
}

// Brings icons of old files into the present form, a real number from 0 to 10. A stored 7 becomes
// 7.0, while 14 or -1 becomes 0.0.
void AGraphicMesh::ConvertOldIcons(AOverrideValues& table) {
    std::vector<std::pair<AValueKey, GeneralValue>> icons;
    // The new values are collected first and written afterwards, so the table is not changed while
    // the iterator walks through it.
    for (AValueTableIter it = table.ListOverrides(IconParameter()); it.Next();) {
        const std::int32_t n = IconOfValue(table.GetValue(IconParameter(), it.Key().word0, it.Key().word1, nullptr, 0));
        icons.emplace_back(it.Key(), GeneralValue::Real(n >= 0 && n <= kLastIcon ? n : 0));
    }
    // The qualified name calls the base class version of SetValue directly, without dispatching to
    // an override of the derived table.
    for (const auto& [key, value] : icons) table.AOverrideValues::SetValue(IconParameter(), key.word0, key.word1, value);
}

// Disposes of an element that could not be read completely or is refused, along with the nodes
// that only it was using. Corners may still be null at this point.
void AGraphicMesh::DropHalfElement(AGraphicElement* half) {
    std::vector<AGraphicNode*> nodes;
    const AElement* element = half->GetElement();
    for (std::int16_t i = 0; i < element->NodeCount(); ++i) {
        AGraphicNode* node = element->GetNode(i) != nullptr ? half->GetGraphicNode(i) : nullptr;
        // Each node is listed once, because a node listed twice would be deleted twice below.
        if (node != nullptr && std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
    }
    // The nodes had to be collected before this, as the handle cannot be asked afterwards.
    // Deleting the element also lowers the element counts that the next loop tests.
    half->DeleteElement();
    for (AGraphicNode* node : nodes) {
        // A node in the mesh belongs to the mesh, and one with elements left is still in use, so
        // both are spared.
        if (!nodes_.Contains(node) && node->ElementCount() == 0) delete node;
    }
}

// Corners without a node are passed over. For the others, a node that seems to be in the mesh by
// its recorded place but is not the item held there belongs elsewhere.
bool AGraphicMesh::UsesNodeOfAnotherMesh(AGraphicElement* handle) const {
    const AElement* element = handle->GetElement();
    for (std::int16_t i = 0; i < element->NodeCount(); ++i) {
        const AGraphicNode* node = handle->GetGraphicNode(i);
        if (node == nullptr) continue;
        // A node knows its place in its mesh, not which mesh that is.
        if (nodes_.Contains(node) && !nodes_.HoldsItem(node)) return true;
    }
    return false;
}

// Fills the mesh from the stream, with version tests for parts that older files lack. Each part
// that a version contains must be read even if it is discarded later, or the following parts would
// be read from the wrong position.
void AGraphicMesh::Read(AStream& stream) {
    const int version = stream.GetVersion().DataVersion();
    // Files before the presence flag always contain a mesh, hence the default.
    bool present = true;
    if (version >= kPresenceVersion) stream.ReadBool(present);
    if (present) {
        std::int32_t count = 0;
        stream.ReadCount(count);
        // Room for the elements at once, so that their array is not copied
        // as it grows.  Each element takes at least its four-byte reference
        // in the file, which bounds what a damaged count can ask for.  (The
        // nodes, about half as many in a triangle mesh and as many in a
        // quadrilateral one, keep growing: room guessed for them would stay
        // resident where it is not used.)
        const std::int64_t room = std::min<std::int64_t>(count, stream.MostItemsLeft(4));
        // Only room for elements is requested; the zero leaves the node array to grow by itself.
        ReserveMore(0, static_cast<std::size_t>(room));
        for (std::int32_t i = 0; i < count; ++i) {
            AGraphicElement* handle = nullptr;
            // If reading stops inside the element, the callback clears up the half-built element
            // and its loose nodes, which the mesh does not hold yet.
            ReadOwnedObjectRef(stream, handle, [this](AGraphicElement* half) { DropHalfElement(half); });
            if (handle == nullptr) AStream::FailBadFormat();
            // A node of another mesh would be deleted with that mesh while
            // this one still uses it.
            if (UsesNodeOfAnotherMesh(handle)) {
                // The refused element has not joined the mesh, so RemoveAll would not reach it; it
                // has to be dropped before the failure is reported.
                DropHalfElement(handle);
                AStream::FailBadFormat();
            }
            // The mesh owns the nodes of its elements, which the elements
            // only name.  A node is claimed as it joins the mesh: one that
            // is in the mesh already was claimed then (most nodes are shared
            // by several elements).
            const std::int16_t corners = handle->GetElement()->NodeCount();
            // The new nodes are noted before AddElement, because afterwards all corners are in the
            // mesh and the new ones can no longer be told from the shared ones.
            AGraphicNode* joining[kMaxElementNodes] = {};
            for (std::int16_t n = 0; n < corners && n < kMaxElementNodes; ++n) {
                AGraphicNode* node = handle->GetGraphicNode(n);
                if (node != nullptr && !nodes_.Contains(node)) joining[n] = node;
            }
            AddElement(handle);
            for (std::int16_t n = 0; n < corners; ++n) {
                AGraphicNode* node = n < kMaxElementNodes ? joining[n] : handle->GetGraphicNode(n);
                if (node != nullptr) stream.ClaimObject(node);
            }
        }
    }
    // A file without elements has tables only from version 52 on: version 40 goes straight on to
    // the flags, while version 52 has both tables first.
    const bool tables = present || version >= kTablesWithoutElementsVersion;
    if (tables) {
        ReadObject(stream, nodeOverrides_);
        ReadObject(stream, elementOverrides_);
        // Files without icons still get their icon tables.
        ADataHandler* real = ADataHandlerManager::FindByCode(valuetype::kReal);
        if (nodeOverrides_.HasTable(IconParameter()) == 0) nodeOverrides_.CreateTable(IconParameter(), real);
        if (elementOverrides_.HasTable(IconParameter()) == 0) elementOverrides_.CreateTable(IconParameter(), real);
        // Comes after the missing icon tables are created, so the conversion finds a table in
        // either case.
        if (version < kRealIconVersion) {
            ConvertOldIcons(nodeOverrides_);
            ConvertOldIcons(elementOverrides_);
        }
    }
    bool nodesChanged = false;
    // Written only along with the tables. Files before version 25 do not have the flag and count
    // as unchanged, so the mesh is then taken as optimized.
    if (version >= kNodesChangedVersion && tables) stream.ReadBool(nodesChanged);
    // The tables of an absent mesh were read only to advance the stream. Their contents are
    // dropped now, along with anything the mesh held before.
    if (!present) {
        nodeOverrides_.ClearAll();
        elementOverrides_.ClearAll();
        RemoveAll();
    }
    // Adding the elements marked the nodes changed; the file says.
    SetOptimized(!nodesChanged);
    ReadFlags(stream);
    // Counts made before or during reading no longer apply to the elements and nodes now in the
    // mesh.
    countBits_ = 0;
}

/*
 * Keeps a mesh node's links to its elements together with its drawing, selection and stream state.
 * The links are encoded handles in an array whose room follows their count, and the boundary
 * answer and screen point are cached under validity bits. Changes of position or links clear bits
 * through Invalidate, and the getters work the values out again when next asked. Deferred link
 * changes leave that clearing to their caller. A node must be out of its mesh before it is
 * deleted.
 */
#include "meshlayers/AGraphicNode.h"

#include "framework/base/AObjectPool.h"

#include <cassert>

#include "document/layers/ALayer.h"
#include "document/layers/AOverrideValues.h"
#include "framework/base/AStream.h"
#include "geometry/APolygon.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AIconNames.h"
#include "meshlayers/AMeshLayer.h"

namespace {

// Runs at program start, so that a stream holding the tag "gnod" can create nodes before one has
// been made in code.
const int registered = RegisterStreamFactory([]() -> XSaveable* { return new AGraphicNode(); }, AStreamTag("gnod"));

// The first stream version that carries icon names.
constexpr int kIconNameVersion = 4;

}  // namespace

AGraphicNode::AGraphicNode(const ARealPoint& position) : ANode(position), XGraphicObject(true, true, false) {
    (void)registered;
}

AGraphicNode::~AGraphicNode() {
    // The mesh never keeps a deleted node: whoever deletes takes it out.
    assert(!InMesh());
    // An element still attached outlives its node only when a damaged file
    // named it and no mesh took it: it must not reach this node again.
    for (std::int32_t i = 0; i < ElementCount(); ++i) {
        // Reads the handle array, which is why the array is freed further down. More than one
        // corner may name this node, so the whole element is searched.
        AElement* element = GetElement(i);
        for (std::int16_t k = 0; k < element->NodeCount(); ++k) {
            if (element->GetNode(k) == this) element->SetNode(k, nullptr);
        }
    }
    // Listeners are told while the handles and the icon name are still in place.
    Changed(AOverrideValues::kObjectDeleted, AsChangeData(static_cast<AObject*>(this)));
    AElementHandleArrays::Free(handles_, handleCount_);
    // Names are looked up by the node's address. An entry left behind could be found by a later
    // node placed at the same address.
    if (hasIconName_) AIconNames::Nodes().Forget(this);
}

// A node outside a mesh does not advance the generation, since no mesh geometry changes with it.
// Caches that depend on the position are dropped on both paths.
void AGraphicNode::SetPosition(const ARealPoint& position, std::int32_t flag) {
    if (InMesh()) ++Generation();
    Invalidate(kPositionChanged);
    ANode::SetPosition(position, flag);
}

// After the base class has merged the nodes, the neighbours' boundary answers may be out of date
// and are cleared. The other node must still exist afterwards, because its graphic flags replace
// this node's.
void AGraphicNode::AbsorbNode(ANode* other) {
    ANode::AbsorbNode(other);
    ANodePtrBlock neighbours;
    GatherNeighbours(neighbours, true);
    for (ANode* neighbour : neighbours) static_cast<AGraphicNode*>(neighbour)->Invalidate(kBoundaryValid);
    if (auto* graphic = dynamic_cast<AGraphicNode*>(other)) SetGraphicFlags(graphic->GetGraphicFlags());
}

void AGraphicNode::AttachElement(AElement* element) {
    // Adding the handle invalidates this node's caches: once is enough.
    AddElementHandle(element->GetGraphicElement());
}

// The generation is advanced here because RemoveElementHandle does not do it.
void AGraphicNode::DetachElement(AElement* element) {
    if (InMesh()) ++Generation();
    Invalidate(kElementsChanged);
    RemoveElementHandle(element->GetGraphicElement());
}

AElement* AGraphicNode::GetElement(std::int32_t i) const { return GetElementHandle(i)->GetElement(); }

// Looks up the encoded form once and compares that, without decoding the list. Gives -1 both for
// an element that has no encoded form and for one that is not attached.
std::int32_t AGraphicNode::IndexOfHandle(const AGraphicElement* handle) const {
    AElementHandleArrays::Handle sought = 0;
    if (!AElementHandleArrays::Find(handle, sought)) return -1;
    for (std::uint32_t i = 0; i < handleCount_; ++i) {
        if (handles_[i] == sought) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Adds at the end without looking for duplicates; callers check with IndexOfHandle first. The
// array moves only when the new count belongs to another size class.
void AGraphicNode::AppendHandle(AGraphicElement* handle) {
    const std::uint32_t count = handleCount_ + 1;
    const AElementHandleArrays::Handle encoded = AElementHandleArrays::Encode(handle);
    if (AElementHandleArrays::Capacity(count) != AElementHandleArrays::Capacity(handleCount_)) {
        AElementHandleArrays::Handle* grown = AElementHandleArrays::Allocate(count);
        std::copy(handles_, handles_ + handleCount_, grown);
        // The old count goes with the old array, as no separate capacity is stored. The count may
        // therefore change only after this.
        AElementHandleArrays::Free(handles_, handleCount_);
        handles_ = grown;
    }
    handles_[handleCount_] = encoded;
    handleCount_ = count;
}

// Keeps the order of the remaining handles: removing position 1 from A, B, C, D leaves A, C, D.
void AGraphicNode::RemoveHandleAt(std::uint32_t at) {
    assert(at < handleCount_);
    const std::uint32_t count = handleCount_ - 1;
    if (AElementHandleArrays::Capacity(count) == AElementHandleArrays::Capacity(handleCount_)) {
        std::copy(handles_ + at + 1, handles_ + handleCount_, handles_ + at);
    } else {
        // The room follows the count: a list that falls below its size
        // class moves to the smaller one.
        AElementHandleArrays::Handle* shrunk = count == 0 ? nullptr : AElementHandleArrays::Allocate(count);
        // The two copies step over the removed handle. When the last one goes, the array becomes
        // null.
        if (shrunk != nullptr) {
            std::copy(handles_, handles_ + at, shrunk);
            std::copy(handles_ + at + 1, handles_ + handleCount_, shrunk + at);
        }
        AElementHandleArrays::Free(handles_, handleCount_);
        handles_ = shrunk;
    }
    handleCount_ = count;
}

// The answer is kept until the bit is cleared, so a change to the surrounding elements must clear
// it.
bool AGraphicNode::IsOnBoundary() const {
    if ((cacheBits_ & kBoundaryValid) == 0) {
        boundary_ = ANode::IsOnBoundary();
        cacheBits_ |= kBoundaryValid;
    }
    return boundary_;
}

// Adding an attached element again leaves the list as it is, yet still clears the caches and
// advances the link counter.
void AGraphicNode::AddElementHandle(AGraphicElement* handle) {
    Invalidate(kElementsChanged);
    ++Links();
    if (IndexOfHandle(handle) < 0) AppendHandle(handle);
}

// Returns the position the handle had, or -1 if it was not attached; later handles move down by
// one.
std::int32_t AGraphicNode::RemoveElementHandle(AGraphicElement* handle) {
    Invalidate(kElementsChanged);
    ++Links();
    const std::int32_t at = IndexOfHandle(handle);
    if (at >= 0) RemoveHandleAt(static_cast<std::uint32_t>(at));
    return at;
}

// Clears no cache and leaves the link counter alone. The caller must see to both before cached
// answers are used again.
void AGraphicNode::AddElementHandleDeferred(AGraphicElement* handle) {
    if (IndexOfHandle(handle) < 0) AppendHandle(handle);
}

// Advances the generation for a node in a mesh, but leaves cached bits and the link counter to the
// caller.
void AGraphicNode::RemoveElementHandleDeferred(AGraphicElement* handle) {
    if (InMesh()) ++Generation();
    const std::int32_t at = IndexOfHandle(handle);
    if (at >= 0) RemoveHandleAt(static_cast<std::uint32_t>(at));
}

// Returns 1 when selected and unselected elements are both attached, and stops there, so the count
// may be partial. Selected, selected, unselected, selected gives 1 with a count of 2. With 0 the
// count is complete: none or the whole list.
std::int32_t AGraphicNode::CountSelectedElements(std::int32_t& count) const {
    count = 0;
    bool unselected = false;
    for (std::uint32_t i = 0; i < handleCount_; ++i) {
        const AGraphicElement* handle = AElementHandleArrays::Decode(handles_[i]);
        if (handle->IsSelected() != 0) {
            ++count;
        } else {
            unselected = true;
        }
        if (count > 0 && unselected) return 1;
    }
    return 0;
}

// Clears the named bits and leaves the others. The shared notice about screen caches goes out even
// if the bits were already clear.
void AGraphicNode::Invalidate(std::uint16_t bits) {
    if ((bits & (kScreenPointValid | kBoundsValid)) != 0) AGraphicElement::ScreenCachesChanged();
    cacheBits_ = static_cast<std::uint16_t>(cacheBits_ & ~bits);
}

// The layer matters only while the bit is clear; otherwise the stored point is returned whichever
// layer asks. A change of scale or scroll must clear the bit first.
ALocalPoint AGraphicNode::GetScreenPoint(AView* layer) {
    if ((cacheBits_ & kScreenPointValid) == 0) ComputeScreenPoint(layer);
    return screenPoint_;
}

void AGraphicNode::ComputeScreenPoint(AView* layer) {
    if (auto* drawing = dynamic_cast<ALayer*>(layer)) drawing->RealToScreen(Position(), screenPoint_);
    cacheBits_ |= kScreenPointValid;
}

// The static string lets a node without a name return a reference that stays valid, without a
// lookup in the table.
const std::string& AGraphicNode::GetIconName() const {
    static const std::string none;
    return hasIconName_ ? AIconNames::Nodes().Get(this) : none;
}

// The flag records what the table reports, so that getters and the destructor know whether there
// is an entry.
void AGraphicNode::SetIconName(const std::string& name) {
    hasIconName_ = AIconNames::Nodes().Set(this, name);
    Invalidate(kLabelChanged);
}

std::string AGraphicNode::GetLabel(const AMeshLayer& layer) const {
    return AMeshLayer::ObjectLabel(GetIconName(), GetNumber(), layer.ShowNodeIconNames(), layer.ShowNodeNumbers());
}

std::int32_t AGraphicNode::HasLabel(const AMeshLayer& layer) const {
    return AMeshLayer::ObjectHasLabel(GetIconName(), layer.ShowNodeIconNames(), layer.ShowNodeNumbers());
}

// The layer's setting is asked before the mesh. The cast is needed because the mesh is reached
// through a non-const method, though nothing is changed here.
std::int32_t AGraphicNode::HasIcon(const AMeshLayer& layer) const {
    if (layer.ShowNodeIcons() == 0) return 0;
    return const_cast<AMeshLayer&>(layer).GetGraphicMesh().NodeHasIcon(this);
}

// A node stays selected while an attached element is, so elements must be deselected before their
// nodes.
void AGraphicNode::Deselect(AView* layer) {
    if (IsSelected() == 0) return;
    for (std::uint32_t i = 0; i < handleCount_; ++i) {
        const AGraphicElement* handle = AElementHandleArrays::Decode(handles_[i]);
        if (handle->IsSelected() != 0) return;
    }
    XGraphicObject::Deselect(layer);
}

void AGraphicNode::GetBounds(AView* layer, ALocalRect& bounds) {
    // Worked out each time from the cached screen point: a drawing pass
    // keeps the rectangles of the whole mesh while no screen cache changes.
    bounds = ALocalRect{};
    if (auto* mesh = dynamic_cast<AMeshLayer*>(layer)) ComputeScreenBounds(*mesh, bounds);
}

// Uses pixels with the high edges left out, while the polygon test below uses the real position
// and counts a point on the outline as inside.
int AGraphicNode::IsInsideRect(AView* layer, const ALocalRect& rect) {
    const ALocalPoint p = GetScreenPoint(layer);
    return p.x >= rect.x && p.y >= rect.y && p.x < rect.x + rect.width && p.y < rect.y + rect.height ? 1 : 0;
}

int AGraphicNode::IsInsidePolygon(AView*, const APolygon& polygon) {
    return polygon.ClassifyPoint(Position()) != APolygon::kOutside ? 1 : 0;
}

std::string AGraphicNode::NameForMessage() const { return "node " + std::to_string(GetNumber()); }

// The order of the fields is the stream format and must match Read.
void AGraphicNode::Write(AStream& stream) {
    WriteFiniteRealPoint(stream, Position());
    stream.WriteInt(GetNumber());
    stream.WriteBool(IsFixed() != 0);
    stream.WriteString(GetIconName());
    WriteFlags(stream);
}

void AGraphicNode::Read(AStream& stream) {
    ARealPoint position;
    // Positions become pixels when drawn: a node off every number is refused.
    stream.ReadFiniteDouble(position.x).ReadFiniteDouble(position.y);
    SetPosition(position, 0);
    std::int32_t number = -1;
    stream.ReadInt(number);
    SetNumber(number);
    bool fixed = false;
    stream.ReadBool(fixed);
    SetFixed(fixed ? 1 : 0);
    std::string name;
    // Streams before version 4 hold no name here; reading one would consume the flags that follow.
    if (stream.GetVersion().DataVersion() >= kIconNameVersion) stream.ReadString(name);
    SetIconName(name);
    ReadFlags(stream);
}

// Allocation and release go through the same pool, so the two operators must be changed together.
void* AGraphicNode::operator new(std::size_t size) { return PooledNew<AGraphicNode>(size); }

void AGraphicNode::operator delete(void* object, std::size_t size) noexcept { PooledDelete<AGraphicNode>(object, size); }

const AObjectPool* AGraphicNode::SlotPool() const { return SlotPoolOf(*this); }

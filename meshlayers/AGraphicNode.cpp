#include "meshlayers/AGraphicNode.h"

#include "framework/base/AObjectPool.h"

#include <cassert>

#include "document/layers/ALayer.h"
#include "document/layers/AOverrideValues.h"
#include "framework/base/AStream.h"
#include "geometry/APolygon.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AMeshLayer.h"

namespace {

const int registered = RegisterStreamFactory([]() -> XSaveable* { return new AGraphicNode(); }, AStreamTag("gnod"));

// The first stream version that carries icon names.
constexpr int kIconNameVersion = 4;

}  // namespace

AGraphicNode::AGraphicNode(const ARealPoint& position) : ANode(position), XGraphicObject(true, true, false) {
    (void)registered;
    // Most nodes of a triangle mesh hold six elements: one allocation
    // instead of growing step by step.
    handles_.SetCapacity(6);
}

AGraphicNode::~AGraphicNode() {
    // The mesh never keeps a deleted node: whoever deletes takes it out.
    assert(!InMesh());
    // An element still attached outlives its node only when a damaged file
    // named it and no mesh took it: it must not reach this node again.
    for (std::int32_t i = 0; i < ElementCount(); ++i) {
        AElement* element = GetElement(i);
        for (std::int16_t k = 0; k < element->NodeCount(); ++k) {
            if (element->GetNode(k) == this) element->SetNode(k, nullptr);
        }
    }
    Changed(AOverrideValues::kObjectDeleted, AsChangeData(static_cast<AObject*>(this)));
}

void AGraphicNode::SetPosition(const ARealPoint& position, std::int32_t flag) {
    if (InMesh()) ++Generation();
    Invalidate(kPositionChanged);
    ANode::SetPosition(position, flag);
}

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

void AGraphicNode::DetachElement(AElement* element) {
    if (InMesh()) ++Generation();
    Invalidate(kElementsChanged);
    RemoveElementHandle(element->GetGraphicElement());
}

AElement* AGraphicNode::GetElement(std::int32_t i) const { return handles_[i]->GetElement(); }

bool AGraphicNode::IsOnBoundary() const {
    if ((cacheBits_ & kBoundaryValid) == 0) {
        boundary_ = ANode::IsOnBoundary();
        cacheBits_ |= kBoundaryValid;
    }
    return boundary_;
}

void AGraphicNode::AddElementHandle(AGraphicElement* handle) {
    Invalidate(kElementsChanged);
    ++Links();
    if (handles_.IndexOf(handle) < 0) handles_.InsertAt(handle, -1);
}

std::int32_t AGraphicNode::RemoveElementHandle(AGraphicElement* handle) {
    Invalidate(kElementsChanged);
    ++Links();
    const int at = handles_.IndexOf(handle);
    if (at >= 0) handles_.RemoveAt(at);
    return at;
}

std::int32_t AGraphicNode::CountSelectedElements(std::int32_t& count) const {
    count = 0;
    bool unselected = false;
    for (const AGraphicElement* handle : handles_) {
        if (handle->IsSelected() != 0) {
            ++count;
        } else {
            unselected = true;
        }
        if (count > 0 && unselected) return 1;
    }
    return 0;
}

void AGraphicNode::Invalidate(std::uint16_t bits) {
    if ((bits & (kScreenPointValid | kBoundsValid)) != 0) AGraphicElement::ScreenCachesChanged();
    cacheBits_ = static_cast<std::uint16_t>(cacheBits_ & ~bits);
}

ALocalPoint AGraphicNode::GetScreenPoint(AView* layer) {
    if ((cacheBits_ & kScreenPointValid) == 0) ComputeScreenPoint(layer);
    return screenPoint_;
}

void AGraphicNode::ComputeScreenPoint(AView* layer) {
    if (auto* drawing = dynamic_cast<ALayer*>(layer)) drawing->RealToScreen(Position(), screenPoint_);
    cacheBits_ |= kScreenPointValid;
}

void AGraphicNode::SetIconName(const std::string& name) {
    iconName_.Set(name);
    Invalidate(kLabelChanged);
}

std::string AGraphicNode::GetLabel(const AMeshLayer& layer) const {
    return AMeshLayer::ObjectLabel(iconName_.Get(), GetNumber(), layer.ShowNodeIconNames(), layer.ShowNodeNumbers());
}

std::int32_t AGraphicNode::HasLabel(const AMeshLayer& layer) const {
    return AMeshLayer::ObjectHasLabel(iconName_.Get(), layer.ShowNodeIconNames(), layer.ShowNodeNumbers());
}

std::int32_t AGraphicNode::HasIcon(const AMeshLayer& layer) const {
    if (layer.ShowNodeIcons() == 0) return 0;
    return const_cast<AMeshLayer&>(layer).GetGraphicMesh().NodeHasIcon(this);
}

void AGraphicNode::Deselect(AView* layer) {
    if (IsSelected() == 0) return;
    for (const AGraphicElement* handle : handles_) {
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

int AGraphicNode::IsInsideRect(AView* layer, const ALocalRect& rect) {
    const ALocalPoint p = GetScreenPoint(layer);
    return p.x >= rect.x && p.y >= rect.y && p.x < rect.x + rect.width && p.y < rect.y + rect.height ? 1 : 0;
}

int AGraphicNode::IsInsidePolygon(AView*, const APolygon& polygon) {
    return polygon.ClassifyPoint(Position()) != APolygon::kOutside ? 1 : 0;
}

void AGraphicNode::Write(AStream& stream) {
    stream.WriteDouble(Position().x).WriteDouble(Position().y);
    stream.WriteInt(GetNumber());
    stream.WriteBool(IsFixed() != 0);
    stream.WriteString(iconName_.Get());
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
    if (stream.GetVersion().DataVersion() >= kIconNameVersion) stream.ReadString(name);
    SetIconName(name);
    ReadFlags(stream);
}

void* AGraphicNode::operator new(std::size_t size) { return PooledNew<AGraphicNode>(size); }

void AGraphicNode::operator delete(void* object, std::size_t size) noexcept { PooledDelete<AGraphicNode>(object, size); }

const AObjectPool* AGraphicNode::SlotPool() const { return SlotPoolOf(*this); }

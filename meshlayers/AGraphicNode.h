// The node of a drawable mesh: the geometric node with the handles of the
// elements that use it, an icon name, a label, a selection circle and cached
// screen geometry.  Stream body "gnod".
#pragma once

#include "meshlayers/AElementHandleArrays.h"

#include <cassert>
#include <cstdint>
#include <string>

#include "document/layers/XGraphicObject.h"
#include "framework/base/ABlock.h"
#include "framework/base/XSaveable.h"
#include "geometry/ANode.h"

class AFont;
class AGraphicElement;
class AMeshLayer;

using AGraphicElementPtrBlock = ABlock<AGraphicElement*>;

// The bases are in this order so that the small fields fill the graphic
// object's last word.
class AGraphicNode : public ANode, public XGraphicObject {
public:
    // Cache-valid bits.
    static constexpr std::uint16_t kScreenPointValid = 1;
    static constexpr std::uint16_t kBoundaryValid = 2;
    // No rectangle is kept: the bit tells a change of what it is made from.
    static constexpr std::uint16_t kBoundsValid = 4;
    // What callers invalidate: the position or the layer's geometry, an
    // element attached or detached, the label or icon, the boundary flag.
    static constexpr std::uint16_t kPositionChanged = 5;
    static constexpr std::uint16_t kElementsChanged = 6;
    static constexpr std::uint16_t kLabelChanged = 4;

    explicit AGraphicNode(const ARealPoint& position = ARealPoint());
    AGraphicNode(const AGraphicNode&) = delete;
    AGraphicNode& operator=(const AGraphicNode&) = delete;
    // Tells the dependents (the override table) that the node dies.
    ~AGraphicNode() override;
    // Made by the hundred thousand: from a pool of slots.
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;
    const AObjectPool* SlotPool() const override;

    // --- The geometric node ---
    void SetPosition(const ARealPoint& position, std::int32_t flag) override;
    void SetPosition(const ARealPoint& position) { SetPosition(position, 0); }
    void AbsorbNode(ANode* other) override;
    void AttachElement(AElement* element) override;
    void DetachElement(AElement* element) override;
    std::int32_t ElementCount() const override { return static_cast<std::int32_t>(handleCount_); }
    AElement* GetElement(std::int32_t i) const override;
    bool IsOnBoundary() const override;

    // --- Element handles ---
    void AddElementHandle(AGraphicElement* handle);
    // The handle's former index, or -1.
    std::int32_t RemoveElementHandle(AGraphicElement* handle);
    AGraphicElement* GetElementHandle(std::int32_t i) const {
        assert(i >= 0 && static_cast<std::uint32_t>(i) < handleCount_);
        return AElementHandleArrays::Decode(handles_[i]);
    }
    // The same for edits in bulk: the cached items stay as they are, and
    // whoever edits clears them once for every node it changed
    // (Invalidate(kElementsChanged)) before anything reads them.
    void AddElementHandleDeferred(AGraphicElement* handle);
    void RemoveElementHandleDeferred(AGraphicElement* handle);
    // Walks the handles until both a selected and an unselected one are seen;
    // `count` is the number of selected handles seen; 1 when both were seen.
    std::int32_t CountSelectedElements(std::int32_t& count) const;

    // --- Cached screen items ---
    // Clears the given cache bits; screen bits tell that what was copied
    // from screen caches may no longer hold (elements keep none of their
    // own).
    void Invalidate(std::uint16_t bits);
    void InvalidateGeometry() { Invalidate(kPositionChanged); }
    std::uint16_t CacheBits() const { return cacheBits_; }
    ALocalPoint GetScreenPoint(AView* layer);
    void ComputeScreenPoint(AView* layer);
    void ComputeScreenBounds(AMeshLayer& layer, ALocalRect& bounds);

    // --- Icon name and label ---
    void SetIconName(const std::string& name);
    const std::string& GetIconName() const;
    std::string GetLabel(const AMeshLayer& layer) const;
    std::int32_t HasLabel(const AMeshLayer& layer) const;
    std::int32_t HasIcon(const AMeshLayer& layer) const;
    // The label's frame above the node (below the icon when there is one)
    // and the icon's place above the node; all zero without object icons.
    ALocalRect GetLabelRect(AMeshLayer& layer);
    ALocalRect GetIconRect(AMeshLayer& layer);

    // --- Drawing (AGraphicNodeDrawing.cpp) ---
    // Label, icon and, unless plain, the selection circle.
    void Draw(AMeshLayer& layer, int plain);
    void Draw(AView* layer, const ALocalRect& area, int plain) override;
    void DrawLineTo(AMeshLayer& layer, AGraphicNode* other);
    // The fonts of the labels, loaded at start-up.
    static void LoadNodeFonts();
    static const AFont& NumberFont(bool print);

    // --- Graphic object ---
    // Only a node none of whose elements is selected is deselected.
    void Deselect(AView* layer) override;
    void DeselectOnly(AView* layer) { XGraphicObject::Deselect(layer); }
    void GetBounds(AView* layer, ALocalRect& bounds) override;
    int IsInsideRect(AView* layer, const ALocalRect& rect) override;
    int IsInsidePolygon(AView* layer, const APolygon& polygon) override;

    // Rises whenever a node in a mesh moves or leaves an element, so that
    // what is kept of element geometry knows to look again.
    static std::uint64_t GeometryGeneration() { return Generation(); }
    // Rises whenever an element handle comes to or leaves any node: what is
    // kept of elements' neighbours holds while it stays.
    static std::uint64_t LinkGeneration() { return Links(); }

    // The slot in a mesh's array, -1 outside any (kept by the mesh).
    bool InMesh() const { return meshSlot_ >= 0; }
    std::int32_t MeshSlot() const { return meshSlot_; }
    void SetMeshSlot(std::int32_t slot) { meshSlot_ = slot; }

    // "node 12".
    std::string NameForMessage() const override;
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("gnod"); }

private:
    static std::uint64_t& Generation() {
        static std::uint64_t generation = 0;
        return generation;
    }
    static std::uint64_t& Links() {
        static std::uint64_t generation = 0;
        return generation;
    }
    // The handles' index, or -1.
    std::int32_t IndexOfHandle(const AGraphicElement* handle) const;
    void AppendHandle(AGraphicElement* handle);
    void RemoveHandleAt(std::uint32_t at);

    // Ordered so that the small fields share words (a node is 72 bytes).
    mutable std::uint16_t cacheBits_ = 0;
    mutable bool boundary_ = false;
    // Whether the node has an icon name (kept aside: few nodes have one).
    bool hasIconName_ = false;
    ALocalPoint screenPoint_{};
    std::int32_t meshSlot_ = -1;
    // The element handles in 32 bits each: Capacity(handleCount_) slots,
    // of which the first handleCount_ are used.
    std::uint32_t handleCount_ = 0;
    AElementHandleArrays::Handle* handles_ = nullptr;
};

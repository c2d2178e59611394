// The handle of an element of a drawable mesh: the part of a triangle or
// quadrilateral that is a graphic object and is saved.  Every element knows
// its handle (AElement::GetGraphicElement) and every handle its element.
// Stream bodies "gelt" (triangles) and "gQEt" (quadrilaterals).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/layers/XGraphicObject.h"
#include "framework/base/XSaveable.h"

class ADataHandler;
class AColor;
class AElement;
class ANode;
class AFont;
class APattern;
class AGraphicNode;
class AMeshLayer;
class ARefinementRecord;
class AExpression;
class GeneralValue;

// What an element is drawn with: the element resources by name, "V" for the
// value colour of the colouring parameter.
struct AElementLook {
    std::string_view foreground;
    std::string_view background;
    std::string_view pattern;
    bool operator==(const AElementLook&) const = default;
};

// The mesh slot fills the graphic object's last word: a triangle is 56
// bytes, a quadrilateral 64.
class AGraphicElement : public XGraphicObject {
public:
    // User marks of refinement: half and fully marked.
    static constexpr int kHalfMark = 0;
    static constexpr int kFullMark = 1;
    // Colour indices of the colour scale run from 0 to this.
    static constexpr std::int32_t kLastColourIndex = 50;

    AGraphicElement() : XGraphicObject(true, true, false) {}
    // Forgets the icon name.
    ~AGraphicElement() override;

    virtual AElement* GetElement() = 0;
    const AElement* GetElement() const { return const_cast<AGraphicElement*>(this)->GetElement(); }
    // Deletes the element that owns the handle.
    virtual void DeleteElement() = 0;
    AGraphicNode* GetGraphicNode(std::int16_t i) const;
    // The handle of the element across edge i, or null.
    AGraphicElement* GetNeighbourHandle(std::int16_t i);
    // Whether the node is one of the element's corners.
    virtual bool HasCorner(const ANode* node);

    // Selecting an element selects its nodes; deselecting it deselects the
    // nodes that no other selected element holds.
    void Select(AView* layer) override;
    void Deselect(AView* layer) override;
    void SelectOnly(AView* layer) { XGraphicObject::Select(layer); }
    void DeselectOnly(AView* layer) { XGraphicObject::Deselect(layer); }
    int IsInsidePolygon(AView* layer, const APolygon& polygon) override;

    void SetIconName(const std::string& name);
    const std::string& GetIconName() const;
    std::string GetLabel(const AMeshLayer& layer) const;
    std::int32_t HasLabel(const AMeshLayer& layer) const;
    std::int32_t HasIcon(const AMeshLayer& layer) const;

    // The key of the element's drawing bucket: a colour index i gives
    // i + 51 when highlighted, else i; no colour -1 when highlighted, else -2.
    static std::int32_t ColourIndexKey(std::int32_t colourIndex, bool highlighted);
    // The colours and pattern by highlighting, opaque filling, colouring and
    // shown outline.
    static AElementLook LookFor(bool highlighted, bool opaque, bool coloured, bool outlined);
    // The look of batched drawing: the outline is always shown, and a host
    // without two-coloured patterns fills an opaque element with one colour
    // unless asked to keep both.
    static AElementLook BatchLookFor(bool highlighted, bool opaque, bool coloured, bool keepTwoColours,
                                     bool twoColourPatterns);

    // --- Screen geometry ---
    // The rectangle to invalidate: the shape's bounds with room for node
    // icons and circles, the label and the icon.
    void GetBounds(AView* layer, ALocalRect& bounds) override;
    // The smallest rectangle of the nodes' screen points (the nodes keep
    // those; a drawing pass keeps the rectangles of a whole mesh).
    ALocalRect GetShapeBounds(AMeshLayer& layer);
    ALocalPoint GetScreenCentroid(AMeshLayer& layer);
    int ContainsScreenPoint(AMeshLayer& layer, const ALocalPoint& point);
    ALocalRect GetLabelRect(AMeshLayer& layer);
    ALocalRect GetIconRect(AMeshLayer& layer);

    // --- Drawing (AGraphicElementDrawing.cpp) ---
    // The drawing bucket of the element: its colour index keyed by
    // highlighting (see ColourIndexKey).
    std::int32_t GetColourIndex(AMeshLayer& layer, int plain);
    // Sets the port's pen, colours and pattern for batched drawing.
    void SetDrawingAttributes(AMeshLayer& layer, int plain, int keepTwoColours);
    // Phase 0 draws everything, 1 the fill only, 2 the label and icon only.
    void Draw(AMeshLayer& layer, int plain, int phase);
    void Draw(AView* layer, const ALocalRect& area, int plain) override;
    // Whether a label of that extent fits the shape's screen bounds.
    static bool LabelFits(const ALocalSize& label, const ALocalRect& shape);
    // The drawing resources of elements, loaded at start-up.
    static void LoadElementResources();
    static const APattern& NonSelectedPattern();
    static const APattern& SelectedPattern();
    static const APattern& OpaqueNonSelectedPattern();
    static const APattern& OpaqueSelectedPattern();
    static const APattern& OpaqueSelectedColoredPattern();
    static const AColor& FGColor();
    static const AColor& BGColor();
    static const AColor& OpaqueFGColor();
    static const AColor& OpaqueBGColor();
    static const AFont& NumberFont();
    static const AFont& NumberFontPrint();

    // Rises whenever a cached screen item of an element or a node may have
    // been cleared: what is copied from those caches holds while it stays.
    static std::uint64_t ScreenCacheGeneration() { return ScreenGeneration(); }
    static void ScreenCachesChanged() { ++ScreenGeneration(); }
    // Rises whenever a corner of an element is set.
    static std::uint64_t CornerGeneration() { return CornerChanges(); }
    static void CornerChanged() { ++CornerChanges(); }
    // Rises whenever a user mark of an element may have been set.
    static std::uint64_t UserMarkGeneration() { return MarkGeneration(); }
    void SetUserFlag(int n) override {
        ++MarkGeneration();
        XGraphicObject::SetUserFlag(n);
    }

    // Refinement (triangles only; other elements do nothing).
    virtual void MarkForRefinement(ARefinementRecord&) {}
    virtual void SplitForRefinement(ARefinementRecord&) {}

    // The slot in a mesh's array, -1 outside any (kept by the mesh).
    bool InMesh() const { return meshSlot_ >= 0; }
    std::int32_t MeshSlot() const { return meshSlot_; }
    void SetMeshSlot(std::int32_t slot) { meshSlot_ = slot; }

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;

protected:
    // Tells the dependents (the override table) that the element dies and
    // detaches it from its nodes; called by the subclasses' destructors.
    void ElementDying();

private:
    static std::uint64_t& ScreenGeneration() {
        static std::uint64_t generation = 0;
        return generation;
    }
    static std::uint64_t& CornerChanges() {
        static std::uint64_t generation = 0;
        return generation;
    }
    static std::uint64_t& MarkGeneration() {
        static std::uint64_t generation = 0;
        return generation;
    }
    // The value of the layer's colouring parameter here (the mean of the
    // nodes' values for a node parameter, "$NaN" when one of them has none)
    // with the handler that reads it, and whether there is one.
    bool ColouringValue(AMeshLayer& layer, GeneralValue& value, ADataHandler*& handler);
    // The value colour, or null when uncoloured.
    AColor* ValueColour(AMeshLayer& layer);

    std::int32_t meshSlot_ = -1;
};

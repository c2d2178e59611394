/*
 * Makes a triangle or quadrilateral a graphic object that can be selected, saved, coloured and hit
 * on screen. Shape, number and nodes come from the AElement behind GetElement, and icon names from
 * a table looked up by handle. The screen rectangles build on one another: GetShapeBounds encloses
 * the nodes' screen points, GetBounds widens that for icons and label, and ContainsScreenPoint
 * uses the result as a first filter. On destruction ElementDying runs first, from the subclass,
 * and the base destructor then clears the table entries.
 */
#include "meshlayers/AGraphicElement.h"

#include "meshlayers/AElementHandleArrays.h"

#include <algorithm>
#include <cassert>

#include "document/layers/AOverrideValues.h"
#include "framework/base/AStream.h"
#include "geometry/AElement.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AIconNames.h"
#include "meshlayers/AMeshLayer.h"

namespace {

// The first stream version that carries icon names.
constexpr int kIconNameVersion = 4;

}  // namespace

// Both tables are looked up by this pointer, so an entry left behind could be taken for that of a
// later element at the same address.
AGraphicElement::~AGraphicElement() {
    AIconNames::Elements().Forget(this);
    AElementHandleArrays::Forget(this);
}

void AGraphicElement::SetIconName(const std::string& name) { AIconNames::Elements().Set(this, name); }

const std::string& AGraphicElement::GetIconName() const { return AIconNames::Elements().Get(this); }

// The cast is unchecked and relies on the element's nodes being AGraphicNode objects; a null node
// stays null.
AGraphicNode* AGraphicElement::GetGraphicNode(std::int16_t i) const {
    return static_cast<AGraphicNode*>(GetElement()->GetNode(i));
}

AGraphicElement* AGraphicElement::GetNeighbourHandle(std::int16_t i) {
    AElement* neighbour = GetElement()->NeighbourAcrossEdge(i);
    return neighbour != nullptr ? neighbour->GetGraphicElement() : nullptr;
}

bool AGraphicElement::HasCorner(const ANode* node) { return GetElement()->HasNode(node); }

void AGraphicElement::Select(AView* layer) {
    XGraphicObject::Select(layer);
    const AElement* element = GetElement();
    for (std::int16_t i = 0; i < element->NodeCount(); ++i) GetGraphicNode(i)->Select(layer);
}

// Each node gets its own Deselect call; nothing here looks for other selected elements that share
// the node.
void AGraphicElement::Deselect(AView* layer) {
    XGraphicObject::Deselect(layer);
    const AElement* element = GetElement();
    for (std::int16_t i = 0; i < element->NodeCount(); ++i) GetGraphicNode(i)->Deselect(layer);
}

int AGraphicElement::IsInsidePolygon(AView*, const APolygon& polygon) {
    return GetElement()->IsInsidePolygon(polygon) ? 1 : 0;
}

std::string AGraphicElement::GetLabel(const AMeshLayer& layer) const {
    return AMeshLayer::ObjectLabel(GetIconName(), GetElement()->GetNumber(), layer.ShowElementIconNames(), layer.ShowElementNumbers());
}

std::int32_t AGraphicElement::HasLabel(const AMeshLayer& layer) const {
    return AMeshLayer::ObjectHasLabel(GetIconName(), layer.ShowElementIconNames(), layer.ShowElementNumbers());
}

std::int32_t AGraphicElement::HasIcon(const AMeshLayer& layer) const {
    if (layer.ShowElementIcons() == 0) return 0;
    return const_cast<AMeshLayer&>(layer).GetGraphicMesh().ElementHasIcon(this);
}

// The two ranges do not overlap: index 7 gives 7 when plain and 7 + 50 + 1 = 58 when highlighted,
// so highlighted keys run from 51 to 101.
std::int32_t AGraphicElement::ColourIndexKey(std::int32_t colourIndex, bool highlighted) {
    if (colourIndex < 0 || colourIndex > kLastColourIndex) return highlighted ? -1 : -2;
    return highlighted ? colourIndex + kLastColourIndex + 1 : colourIndex;
}

AElementLook AGraphicElement::LookFor(bool highlighted, bool opaque, bool coloured, bool outlined) {
    // Opaque filling always shows the outline.
    outlined = outlined || opaque;
    const std::string_view pattern = highlighted ? "SelectedPattern" : "NonSelectedPattern";
    // With both colours equal the pattern leaves no visible mark.
    if (!outlined) return {"BGColor", "BGColor", pattern};
    if (opaque) {
        // Uncoloured, highlighting swaps the two opaque colours; with a value colour they stay as
        // they are and the pattern alone shows the selection.
        if (highlighted) {
            return coloured ? AElementLook{"OpaqueFGColor", "V", "OpaqueSelectedColoredPattern"}
                            : AElementLook{"OpaqueBGColor", "OpaqueFGColor", "OpaqueSelectedPattern"};
        }
        return {"OpaqueFGColor", coloured ? "V" : "OpaqueBGColor", "OpaqueNonSelectedPattern"};
    }
    return {coloured ? "V" : "FGColor", "BGColor", pattern};
}

// Has to run in the subclass's destructor: by the time the base destructor runs, GetElement is
// pure virtual again. The dependents are told while the element is still attached to its nodes.
void AGraphicElement::ElementDying() {
    // The mesh never keeps a deleted element: whoever deletes takes it out.
    assert(!InMesh());
    AElement* element = GetElement();
    element->Changed(AOverrideValues::kObjectDeleted, AsChangeData(static_cast<AObject*>(element)));
    element->DetachFromNodes();
}

void AGraphicElement::Write(AStream& stream) {
    stream.WriteInt(GetElement()->GetNumber());
    stream.WriteString(GetIconName());
    WriteFlags(stream);
}

// The order matches Write: number, name, flags. A stream older than the icon names has none to
// read, so the name is set to an empty one.
void AGraphicElement::Read(AStream& stream) {
    AElement* element = GetElement();
    std::int32_t number = -1;
    stream.ReadInt(number);
    element->SetNumber(number);
    element->FixOrientation();
    std::string name;
    if (stream.GetVersion().DataVersion() >= kIconNameVersion) stream.ReadString(name);
    SetIconName(name);
    // The flags read may carry user marks.
    ++MarkGeneration();
    ReadFlags(stream);
}

AElementLook AGraphicElement::BatchLookFor(bool highlighted, bool opaque, bool coloured, bool keepTwoColours,
                                           bool twoColourPatterns) {
    AElementLook look = LookFor(highlighted, opaque, coloured, true);
    if (twoColourPatterns || keepTwoColours || !opaque) return look;
    // Equal colours give a solid fill: OpaqueFGColor when highlighted without a value colour,
    // otherwise the plain element's background. A highlighted element with a value colour keeps
    // both, since filled with "V" alone it would look like an unselected one.
    if (highlighted && !coloured) look.background = look.foreground = "OpaqueFGColor";
    if (!highlighted) look.foreground = look.background;
    return look;
}

ALocalRect AGraphicElement::GetShapeBounds(AMeshLayer& layer) {
    const AElement* element = GetElement();
    ALocalPoint first = GetGraphicNode(0)->GetScreenPoint(&layer);
    std::int32_t left = first.x;
    std::int32_t right = first.x;
    std::int32_t top = first.y;
    std::int32_t bottom = first.y;
    for (std::int16_t i = 1; i < element->NodeCount(); ++i) {
        const ALocalPoint p = GetGraphicNode(i)->GetScreenPoint(&layer);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Points at x 10 and 25 give a width of 15; an element squeezed into one column or row still
    // gets an extent of 1, so the rectangle is never empty.
    return ALocalRect{left, top, std::max(right - left, 1), std::max(bottom - top, 1)};
}

void AGraphicElement::GetBounds(AView* view, ALocalRect& bounds) {
    auto* layer = dynamic_cast<AMeshLayer*>(view);
    if (layer == nullptr) return;
    const ALocalRect shape = GetShapeBounds(*layer);
    const ALocalSize icon = layer->IconSize();
    // Half an icon goes to the left and right, a whole one below. A 40 by 30 shape at (100, 100)
    // with 16 by 16 icons gives x 88, y 95, width 64 and height 56.
    bounds = ALocalRect{shape.x - icon.width / 2 - 4, shape.y - 5, shape.width + icon.width + 8,
                        shape.height + icon.height + 10};
    if (HasLabel(*layer) != 0) {
        const ALocalRect label = GetLabelRect(*layer);
        AMeshLayer::UniteBounds(bounds, ALocalRect{label.x, label.y, label.width + 1, label.height + 1});
    }
    if (HasIcon(*layer) != 0) {
        const ALocalRect rect = GetIconRect(*layer);
        AMeshLayer::UniteBounds(bounds, ALocalRect{rect.x - 2, rect.y - 2, rect.width + 4, rect.height + 4});
    }
}

ALocalPoint AGraphicElement::GetScreenCentroid(AMeshLayer& layer) {
    ARealPoint interior;
    GetElement()->InteriorPoint(interior);
    ALocalPoint pixel{};
    layer.RealToScreen(interior, pixel);
    return pixel;
}

// The rectangle is a cheap first test, with its right and bottom edges outside. It also covers
// label and icon, so the exact test in real coordinates decides, and a point on a label beyond the
// shape does not count.
int AGraphicElement::ContainsScreenPoint(AMeshLayer& layer, const ALocalPoint& point) {
    ALocalRect bounds{};
    GetBounds(&layer, bounds);
    if (point.x < bounds.x || point.y < bounds.y || point.x >= bounds.x + bounds.width ||
        point.y >= bounds.y + bounds.height) {
        return 0;
    }
    ARealPoint real;
    layer.ScreenToReal(point, real);
    return GetElement()->ContainsPoint(real) ? 1 : 0;
}

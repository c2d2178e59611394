#include "meshlayers/AGraphicElement.h"

#include <cassert>

#include "document/AOverrideValues.h"
#include "framework/base/AStream.h"
#include "geometry/AElement.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AMeshLayer.h"

namespace {

// The first stream version that carries icon names.
constexpr int kIconNameVersion = 4;

}  // namespace

AGraphicNode* AGraphicElement::GetGraphicNode(std::int16_t i) const {
    return static_cast<AGraphicNode*>(GetElement()->GetNode(i));
}

AGraphicElement* AGraphicElement::GetNeighbourHandle(std::int16_t i) {
    AElement* neighbour = GetElement()->NeighbourAcrossEdge(i);
    return neighbour != nullptr ? neighbour->GetGraphicElement() : nullptr;
}

void AGraphicElement::Select(AView* layer) {
    XGraphicObject::Select(layer);
    const AElement* element = GetElement();
    for (std::int16_t i = 0; i < element->NodeCount(); ++i) GetGraphicNode(i)->Select(layer);
}

void AGraphicElement::Deselect(AView* layer) {
    XGraphicObject::Deselect(layer);
    const AElement* element = GetElement();
    for (std::int16_t i = 0; i < element->NodeCount(); ++i) GetGraphicNode(i)->Deselect(layer);
}

int AGraphicElement::IsInsidePolygon(AView*, const APolygon& polygon) {
    return GetElement()->IsInsidePolygon(polygon) ? 1 : 0;
}

std::string AGraphicElement::GetLabel(const AMeshLayer& layer) const {
    return AMeshLayer::ObjectLabel(iconName_, GetElement()->GetNumber(), layer.ShowElementIconNames(), layer.ShowElementNumbers());
}

std::int32_t AGraphicElement::HasLabel(const AMeshLayer& layer) const {
    return AMeshLayer::ObjectHasLabel(iconName_, layer.ShowElementIconNames(), layer.ShowElementNumbers());
}

std::int32_t AGraphicElement::HasIcon(const AMeshLayer& layer) const {
    if (layer.ShowElementIcons() == 0) return 0;
    return const_cast<AMeshLayer&>(layer).GetGraphicMesh().ElementHasIcon(this);
}

std::int32_t AGraphicElement::ColourIndexKey(std::int32_t colourIndex, bool highlighted) {
    if (colourIndex < 0 || colourIndex > kLastColourIndex) return highlighted ? -1 : -2;
    return highlighted ? colourIndex + kLastColourIndex + 1 : colourIndex;
}

AElementLook AGraphicElement::LookFor(bool highlighted, bool opaque, bool coloured, bool outlined) {
    // Opaque filling always shows the outline.
    outlined = outlined || opaque;
    const std::string_view pattern = highlighted ? "SelectedPattern" : "NonSelectedPattern";
    if (!outlined) return {"BGColor", "BGColor", pattern};
    if (opaque) {
        if (highlighted) {
            return coloured ? AElementLook{"OpaqueFGColor", "V", "OpaqueSelectedColoredPattern"}
                            : AElementLook{"OpaqueBGColor", "OpaqueFGColor", "OpaqueSelectedPattern"};
        }
        return {"OpaqueFGColor", coloured ? "V" : "OpaqueBGColor", "OpaqueNonSelectedPattern"};
    }
    return {coloured ? "V" : "FGColor", "BGColor", pattern};
}

void AGraphicElement::ElementDying() {
    // The mesh never keeps a deleted element: whoever deletes takes it out.
    assert(!InMesh());
    AElement* element = GetElement();
    element->Changed(AOverrideValues::kObjectDeleted, AsChangeData(static_cast<AObject*>(element)));
    element->DetachFromNodes();
}

void AGraphicElement::Write(AStream& stream) {
    stream.WriteInt(GetElement()->GetNumber());
    stream.WriteString(iconName_);
    WriteFlags(stream);
}

void AGraphicElement::Read(AStream& stream) {
    AElement* element = GetElement();
    std::int32_t number = -1;
    stream.ReadInt(number);
    element->SetNumber(number);
    element->FixOrientation();
    std::string name;
    if (stream.GetVersion().DataVersion() >= kIconNameVersion) stream.ReadString(name);
    iconName_ = name;
    ReadFlags(stream);
}

// The mesh layers' nodes and elements as objects an evaluation context is
// put on: the export loops, the search and the kinds' self-test count and
// place them here, in the mesh's order.
#include "meshlayers/AMeshLayer.h"

#include "expression/AEvaluateContext.h"
#include "geometry/AElement.h"
#include "geometry/APolygon.h"
#include "meshlayers/AElemOverrideValues.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/MeshFunctionSupport.h"

// Presents nodes and elements to outside loops as numbered objects: a caller counts a kind, then
// places a context on an index or reads that object's number and facts. An index is a position in
// the mesh's order from 0, not the number the object carries. Every method that takes an index
// checks it against CountContextObjects, which gives 0 for an unknown kind, so such a kind fails
// at the range check. The search hands its hits back as the same indices to be selected.
std::int32_t AMeshLayer::ContextObjectKinds() { return kPlugInElements | kPlugInNodes; }

std::int32_t AMeshLayer::CountContextObjects(std::int32_t objectKind) {
    if (objectKind == kPlugInNodes) return mesh_.NodeCount();
    if (objectKind == kPlugInElements) return mesh_.ElementCount();
    return 0;
}

bool AMeshLayer::PlaceContextOn(AEvaluateContext& context, std::int32_t objectKind, std::int32_t index) {
    if (index < 0 || index >= CountContextObjects(objectKind)) return false;
    if (objectKind == kPlugInNodes) {
        // After the range check the kind can only be nodes or elements, so the other branch needs
        // no test.
        mesh_.PlaceContextOn(context, mesh_.GetGraphicNode(index));
    } else {
        mesh_.PlaceContextOn(context, mesh_.GetElementHandle(index));
    }
    return true;
}

std::int32_t AMeshLayer::ContextObjectNumber(std::int32_t objectKind, std::int32_t index) {
    if (index < 0 || index >= CountContextObjects(objectKind)) return 0;
    return objectKind == kPlugInNodes ? mesh_.GetNode(index)->GetNumber() : mesh_.GetElement(index)->GetNumber();
}

bool AMeshLayer::ContextObjectTable(std::int32_t, std::int32_t&, std::int32_t&) { return false; }

bool AMeshLayer::ContextObjectOutline(const AEvaluateContext& context, std::int32_t objectKind, APolygon& outline) {
    if (objectKind != kPlugInElements) return false;
    // The element is taken from the context, not from an index, so the context must have been
    // placed on one before.
    AGraphicElement* handle = meshfunctions::CurrentElement(*this, context);
    if (handle == nullptr) return false;
    const AElement* element = handle->GetElement();
    for (std::int16_t i = 0; i < element->NodeCount(); ++i) outline.AppendVertex(element->CornerPosition(i));
    // The first corner is repeated to close the outline: a quadrilateral appends five vertices.
    // They are added to whatever the polygon already holds.
    if (element->NodeCount() > 0) outline.AppendVertex(element->CornerPosition(0));
    return true;
}

const APolygon* AMeshLayer::ContextObjectShape(std::int32_t, std::int32_t) { return nullptr; }

AObjectFacts AMeshLayer::ContextObjectFacts(std::int32_t objectKind, std::int32_t index) {
    AObjectFacts facts;
    if (index < 0 || index >= CountContextObjects(objectKind)) return facts;
    facts.tests =
        AObjectFacts::kBoundaryTest | AObjectFacts::kNameTest | AObjectFacts::kIconTest | AObjectFacts::kNumberTest;
    if (objectKind == kPlugInNodes) {
        AGraphicNode* node = mesh_.GetGraphicNode(index);
        facts.onBoundary = node->IsOnBoundary();
        facts.name = node->GetIconName();
        facts.icon = mesh_.GetNodeIcon(node);
        facts.number = node->GetNumber();
    } else {
        AGraphicElement* handle = mesh_.GetElementHandle(index);
        const AElement* element = handle->GetElement();
        facts.onBoundary = element->HasBoundaryNode();
        facts.name = handle->GetIconName();
        facts.icon = mesh_.GetElementIcon(handle);
        facts.number = element->GetNumber();
    }
    return facts;
}

void AMeshLayer::SelectContextObjects(std::int32_t objectKind, const std::vector<std::int32_t>& found,
                                      std::int16_t mode) {
    // No object draws itself: a million rectangles would cost more than the
    // search; the mesh is drawn again once.
    if (mode == 0) mesh_.DeselectAll(nullptr, 0);
    for (const std::int32_t index : found) {
        // An index out of range is skipped and the remaining ones are still handled.
        if (index < 0 || index >= CountContextObjects(objectKind)) continue;
        XGraphicObject* object = objectKind == kPlugInNodes ? static_cast<XGraphicObject*>(mesh_.GetGraphicNode(index))
                                                            : mesh_.GetElementHandle(index);
        if (mode == 2) {
            object->Deselect(nullptr);
        } else {
            object->Select(nullptr);
        }
    }
    mesh_.Update(0, nullptr, 0);
}

// The cursor belongs to ShowNextFound, which searches from it onwards; 0 makes it begin again at
// the first object.
void AMeshLayer::RestartFindNext() { SetSearchCursor(0); }

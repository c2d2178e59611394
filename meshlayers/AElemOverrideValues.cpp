/*
 * Keeps override values per mesh element under a key made from the address of the element's
 * handle. Storing a value also makes the table a dependent of the element, so that the element's
 * deletion removes what was stored for it. Addresses mean nothing in a saved file, so keys are
 * written as object references, in mesh order, and rebuilt from the handles read back.
 */
#include "meshlayers/AElemOverrideValues.h"

#include "expression/AEvaluateContext.h"
#include "framework/base/AStream.h"
#include "geometry/AElement.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/MeshSlotOrder.h"

#include <algorithm>
#include <cstdint>

namespace {

const int registered =
    RegisterStreamFactory([]() -> XSaveable* { return new AElemOverrideValues(); }, AStreamTag("EOvr"));

}  // namespace

std::int64_t AElemOverrideValues::KeyOf(const AGraphicElement* handle) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(handle));
}

AGraphicElement* AElemOverrideValues::HandleOf(std::int64_t key) {
    (void)registered;
    return reinterpret_cast<AGraphicElement*>(static_cast<std::intptr_t>(key));
}

void AElemOverrideValues::SetValue(AExpression* key, std::int32_t key0, std::int64_t key1, const GeneralValue& value) {
    AOverrideValues::SetValue(key, key0, key1, value);
    // A stored value needs the watch: a key left behind after its element died could match a new
    // handle at the same address.
    WatchObject(key0, key1);
}

void AElemOverrideValues::WatchObject(std::int32_t, std::int64_t key1) {
    if (AGraphicElement* handle = HandleOf(key1)) handle->GetElement()->AddDependent(this);
}

void AElemOverrideValues::ObjectDeleted(AObject* object) {
    // The element tells its death; its values are keyed by its handle.
    if (auto* element = static_cast<AElement*>(object)) RemoveObject(0, KeyOf(element->GetGraphicElement()));
}

void AElemOverrideValues::OrderKeysForWriting(std::vector<AValueKey>& keys) {
    // Ordering by mesh slot makes the saved order independent of where the handles lie in memory.
    meshkeys::OrderByMeshSlot(keys, [](const AValueKey& key) { return HandleOf(key.word1)->MeshSlot(); });
}

void AElemOverrideValues::WriteKey(AStream& stream, AValueKey key) { WriteObjectRef(stream, HandleOf(key.word1)); }

int AElemOverrideValues::ReadKey(AStream& stream, AValueKey& key) {
    AGraphicElement* handle = nullptr;
    ReadObjectRef(stream, handle);
    // A null handle would give key 0, which stands for no element, so loading fails here.
    if (handle == nullptr) AStream::FailBadFormat();
    key = {0, KeyOf(handle)};
    return 1;
}

void AElemOverrideValues::SetValueFor(AExpression* parameter, AGraphicElement* handle, const GeneralValue& value) {
    SetValue(parameter, 0, KeyOf(handle), value);
}

GeneralValue AElemOverrideValues::GetValueAt(AExpression* parameter, AGraphicElement* handle, ADocument* document) {
    // The context carries the document, the interior point and the layer for the case that no
    // override exists and the parameter itself is evaluated.
    AEvaluateContext context;
    context.SetDocument(document);
    ARealPoint interior;
    handle->GetElement()->InteriorPoint(interior);
    context.fX = interior.x;
    context.fY = interior.y;
    context.SetLayer(GetLayer());
    return GetValue(parameter, 0, KeyOf(handle), &context, 0);
}

void AElemOverrideValues::RemoveValueFor(AExpression* parameter, AGraphicElement* handle) {
    RemoveValue(parameter, 0, KeyOf(handle));
}

int AElemOverrideValues::IsNotOverriddenFor(AExpression* parameter, AGraphicElement* handle) {
    return IsNotOverridden(parameter, 0, KeyOf(handle));
}

std::uint64_t AElemOverrideValues::KeyListStamp() { return mesh_ != nullptr ? mesh_->ElementListVersion() : 0; }

/*
 * Turns node pointers into the integer keys that the inherited table works with, and back again.
 * The calls that take a node build its key and hand over to the base class; the stream calls swap
 * the key for an object reference, since an address means nothing in another run.
 */
#include "meshlayers/ANodeOverrideValues.h"

#include "expression/AEvaluateContext.h"
#include "framework/base/AStream.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/MeshSlotOrder.h"

#include <algorithm>
#include <cstdint>

namespace {

const int registered =
    RegisterStreamFactory([]() -> XSaveable* { return new ANodeOverrideValues(); }, AStreamTag("NOvr"));

}  // namespace

// Passes through AObject*, and NodeOf undoes the same steps. Changing one side alone would yield a
// wrong pointer wherever the AObject part does not start at the node's own address.
std::int64_t ANodeOverrideValues::KeyOf(const AGraphicNode* node) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(static_cast<const AObject*>(node)));
}

AGraphicNode* ANodeOverrideValues::NodeOf(std::int64_t key) {
    (void)registered;
    return static_cast<AGraphicNode*>(reinterpret_cast<AObject*>(static_cast<std::intptr_t>(key)));
}

void ANodeOverrideValues::SetValue(AExpression* key, std::int32_t key0, std::int64_t key1, const GeneralValue& value) {
    AOverrideValues::SetValue(key, key0, key1, value);
    WatchObject(key0, key1);
}

void ANodeOverrideValues::WriteKey(AStream& stream, AValueKey key) { WriteObjectRef(stream, NodeOf(key.word1)); }

void ANodeOverrideValues::OrderKeysForWriting(std::vector<AValueKey>& keys) {
    meshkeys::OrderByMeshSlot(keys, [](const AValueKey& key) { return NodeOf(key.word1)->MeshSlot(); });
}

int ANodeOverrideValues::ReadKey(AStream& stream, AValueKey& key) {
    AGraphicNode* node = nullptr;
    ReadObjectRef(stream, node);
    // A null node is refused here because its key would later have OrderKeysForWriting call
    // MeshSlot on null.
    if (node == nullptr) AStream::FailBadFormat();
    key = {0, KeyOf(node)};
    return 1;
}

void ANodeOverrideValues::SetValueFor(AExpression* parameter, AGraphicNode* node, const GeneralValue& value) {
    SetValue(parameter, 0, KeyOf(node), value);
}

GeneralValue ANodeOverrideValues::GetValueAt(AExpression* parameter, AGraphicNode* node, ADocument* document) {
    AEvaluateContext context;
    context.SetDocument(document);
    context.fX = node->Position().x;
    context.fY = node->Position().y;
    context.SetLayer(GetLayer());
    return GetValue(parameter, 0, KeyOf(node), &context, 0);
}

void ANodeOverrideValues::RemoveValueFor(AExpression* parameter, AGraphicNode* node) {
    RemoveValue(parameter, 0, KeyOf(node));
}

int ANodeOverrideValues::IsNotOverriddenFor(AExpression* parameter, AGraphicNode* node) {
    return IsNotOverridden(parameter, 0, KeyOf(node));
}

// Without a mesh the stamp stays 0, so it follows changes of the node list only after SetMesh.
std::uint64_t ANodeOverrideValues::KeyListStamp() { return mesh_ != nullptr ? mesh_->NodeListVersion() : 0; }

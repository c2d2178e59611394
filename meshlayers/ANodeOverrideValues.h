// The override values of a mesh's nodes: keys {0, node}, saved as references
// to the nodes.  Stream body "NOvr".
#pragma once

#include "document/layers/AOverrideValues.h"

class ADocument;
class AGraphicMesh;
class AGraphicNode;

class ANodeOverrideValues : public AOverrideValues {
public:
    ANodeOverrideValues() = default;
    explicit ANodeOverrideValues(ALayer* layer) : AOverrideValues(layer) {}

    // The object kind of nodes: their rows are the node parameters.
    static constexpr std::int32_t kNodeKind = 1;

    void SetValue(AExpression* key, std::int32_t key0, std::int64_t key1, const GeneralValue& value) override;
    std::int32_t ObjectKind() override { return kNodeKind; }
    void WriteKey(AStream& stream, AValueKey key) override;
    int ReadKey(AStream& stream, AValueKey& key) override;
    // The nodes' mesh order; nodes outside the mesh last.
    void OrderKeysForWriting(std::vector<AValueKey>& keys) override;

    void SetValueFor(AExpression* parameter, AGraphicNode* node, const GeneralValue& value);
    // The override, else the parameter evaluated at the node's position.
    GeneralValue GetValueAt(AExpression* parameter, AGraphicNode* node, ADocument* document);
    void RemoveValueFor(AExpression* parameter, AGraphicNode* node);
    int IsNotOverriddenFor(AExpression* parameter, AGraphicNode* node);

    static std::int64_t KeyOf(const AGraphicNode* node);
    static AGraphicNode* NodeOf(std::int64_t key);

    // The mesh whose list stamps the keys the set places.
    void SetMesh(const AGraphicMesh* mesh) { mesh_ = mesh; }
    std::uint64_t KeyListStamp() override;

    AStreamTag StreamTag() const override { return AStreamTag("NOvr"); }

private:
    const AGraphicMesh* mesh_ = nullptr;
};

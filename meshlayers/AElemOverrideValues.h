// The override values of a mesh's elements: keys {0, element handle}, saved
// as references to the handles.  The table watches the elements themselves,
// whose death clears the values of their handles.  Stream body "EOvr".
#pragma once

#include "document/layers/AOverrideValues.h"

class ADocument;
class AGraphicMesh;
class AGraphicElement;

class AElemOverrideValues : public AOverrideValues {
public:
    AElemOverrideValues() = default;
    explicit AElemOverrideValues(ALayer* layer) : AOverrideValues(layer) {}

    // The object kind of elements: their rows are the element parameters.
    static constexpr std::int32_t kElementKind = 2;

    void SetValue(AExpression* key, std::int32_t key0, std::int64_t key1, const GeneralValue& value) override;
    std::int32_t ObjectKind() override { return kElementKind; }
    void WatchObject(std::int32_t key0, std::int64_t key1) override;
    void ObjectDeleted(AObject* object) override;
    void WriteKey(AStream& stream, AValueKey key) override;
    int ReadKey(AStream& stream, AValueKey& key) override;
    // The elements' mesh order; elements outside the mesh last.
    void OrderKeysForWriting(std::vector<AValueKey>& keys) override;

    void SetValueFor(AExpression* parameter, AGraphicElement* handle, const GeneralValue& value);
    // The override, else the parameter evaluated at the element's interior
    // point.
    GeneralValue GetValueAt(AExpression* parameter, AGraphicElement* handle, ADocument* document);
    void RemoveValueFor(AExpression* parameter, AGraphicElement* handle);
    int IsNotOverriddenFor(AExpression* parameter, AGraphicElement* handle);

    static std::int64_t KeyOf(const AGraphicElement* handle);
    static AGraphicElement* HandleOf(std::int64_t key);

    // The mesh whose list stamps the keys the set places.
    void SetMesh(const AGraphicMesh* mesh) { mesh_ = mesh; }
    std::uint64_t KeyListStamp() override;

    AStreamTag StreamTag() const override { return AStreamTag("EOvr"); }

private:
    const AGraphicMesh* mesh_ = nullptr;
};

// Override values per contour vertex: key {vertex index, contour}.  A key
// keeps its vertex index when vertices are deleted.  In a file a key is the
// contour by reference, then the vertex index.
#pragma once

#include <cstdint>

#include "document/layers/AOverrideValues.h"

class AContour;
class AContourFamily;
class AEvaluateContext;

class AVrtxOverrideValues : public AOverrideValues {
public:
    AVrtxOverrideValues() = default;
    explicit AVrtxOverrideValues(ALayer* layer) : AOverrideValues(layer) {}

    // The key's contour hears of the table.
    void SetValue(AExpression* key, std::int32_t key0, std::int64_t key1, const GeneralValue& value) override;

    // Removes every vertex's values of the deleted contour.
    void ObjectDeleted(AObject* object) override;
    void WriteKey(AStream& stream, AValueKey key) override;
    int ReadKey(AStream& stream, AValueKey& key) override;
    void OrderKeysForWriting(std::vector<AValueKey>& keys) override;

    // The context's parameter for vertex (context part) of its contour.
    virtual void ValueFor(GeneralValue& out, AEvaluateContext& context);
    // 1 with the override in out when vertex i of the context's contour has
    // one.
    virtual int LookUpFor(AEvaluateContext& context, std::int32_t vertex, GeneralValue& out);
    // With vertex index 0.
    virtual void RemoveValueFor(AExpression* parameter, AContour* contour);
    virtual int IsNotOverriddenFor(AExpression* parameter, AContour* contour);

    AStreamTag StreamTag() const override;

    void SetFamily(const AContourFamily* family) { family_ = family; }

private:
    const AContourFamily* family_ = nullptr;
};

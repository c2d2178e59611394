// Override values per contour: key {0, contour}.  The table also keeps the
// contour icons under the reserved parameter -3.  In a file a key is the
// contour by reference.
#pragma once

#include <cstdint>

#include "document/layers/AOverrideValues.h"

class AContour;
class AContourFamily;
class AEvaluateContext;

class ACntrOverrideValues : public AOverrideValues {
public:
    ACntrOverrideValues() = default;
    explicit ACntrOverrideValues(ALayer* layer) : AOverrideValues(layer) {}

    // The key's contour hears of the table, so that its deletion removes
    // its values.
    void SetValue(AExpression* key, std::int32_t key0, std::int64_t key1, const GeneralValue& value) override;
    void WriteKey(AStream& stream, AValueKey key) override;
    int ReadKey(AStream& stream, AValueKey& key) override;
    // Keys in the order of the family's contours, so that a family written
    // twice gives the same bytes.
    void OrderKeysForWriting(std::vector<AValueKey>& keys) override;

    virtual void SetValueFor(AExpression* parameter, AContour* contour, const GeneralValue& value);
    // The context's parameter for its object: the override, else the
    // parameter evaluated for the contour.
    virtual void ValueFor(GeneralValue& out, AEvaluateContext& context);
    virtual void RemoveValueFor(AExpression* parameter, AContour* contour);
    virtual int IsNotOverriddenFor(AExpression* parameter, AContour* contour);

    AStreamTag StreamTag() const override;

    // The family whose contour order the file keeps (none: address order).
    void SetFamily(const AContourFamily* family) { family_ = family; }
    const AContourFamily* GetFamily() const { return family_; }

private:
    const AContourFamily* family_ = nullptr;
};

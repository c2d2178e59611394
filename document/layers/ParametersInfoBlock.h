// The ordered parameter list of a layer.  It owns its parameters (not their
// default expressions, which the layer information deletes when it deletes
// a parameter).  Saved with the stream tag "ParB".
#pragma once

#include "framework/base/XSaveable.h"

#include <cstdint>
#include <vector>

class AParameterInfo;

class ParametersInfoBlock : public XSaveable {
public:
    ParametersInfoBlock() = default;
    ParametersInfoBlock(const ParametersInfoBlock& other);
    // Deletes its own parameters, then takes a copy of each of the other's.
    ParametersInfoBlock& operator=(const ParametersInfoBlock& other);
    ~ParametersInfoBlock() override;

    std::int32_t Count() const { return static_cast<std::int32_t>(fItems.size()); }
    AParameterInfo* operator[](std::int32_t i) const { return fItems[static_cast<std::size_t>(i)]; }
    AParameterInfo** Cell(std::int32_t i) { return &fItems[static_cast<std::size_t>(i)]; }

    // A negative index counts from the end (-1 appends).  Answers the count.
    std::int32_t InsertAt(AParameterInfo* parameter, std::int32_t index = -1);
    // Removes the cell without deleting the parameter.
    void RemoveAt(std::int32_t index);
    void Clear();
    // Deletes every parameter, then clears.
    void DeleteAll();
    void Swap(std::int32_t a, std::int32_t b);

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

private:
    std::vector<AParameterInfo*> fItems;
};

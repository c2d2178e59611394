/*
 * Keeps a layer's parameters as an ordered list of owned pointers, with deep copying and
 * streaming. Deleting and merely forgetting are separate: DeleteAll and the destructor destroy the
 * parameters, while RemoveAt and Clear only drop the pointers and leave the objects to the caller.
 */
#include "document/layers/ParametersInfoBlock.h"

#include "document/layers/AParameterInfo.h"
#include "expression/AExpression.h"
#include "framework/base/AStream.h"

#include <algorithm>
#include <utility>

namespace {

const int gRegistered =
    RegisterStreamFactory([]() -> XSaveable* { return new ParametersInfoBlock(); }, AStreamTag("ParB"));

}  // namespace

ParametersInfoBlock::ParametersInfoBlock(const ParametersInfoBlock& other) : XSaveable() {
    (void)gRegistered;
    *this = other;
}

ParametersInfoBlock& ParametersInfoBlock::operator=(const ParametersInfoBlock& other) {
    // Without this test, assigning a block to itself would delete the parameters it is about to
    // copy.
    if (this == &other) return *this;
    DeleteAll();
    fItems.reserve(other.fItems.size());
    for (AParameterInfo* parameter : other.fItems) fItems.push_back(new AParameterInfo(*parameter));
    return *this;
}

ParametersInfoBlock::~ParametersInfoBlock() { DeleteAll(); }

std::int32_t ParametersInfoBlock::InsertAt(AParameterInfo* parameter, std::int32_t index) {
    const std::int32_t count = Count();
    // With three parameters, -1 becomes 3 and appends, while -4 becomes 0 and inserts at the
    // front; anything further out is clamped to the nearer end.
    if (index < 0) index += count + 1;
    index = std::clamp(index, 0, count);
    fItems.insert(fItems.begin() + index, parameter);
    return Count();
}

void ParametersInfoBlock::RemoveAt(std::int32_t index) {
    if (index < 0 || index >= Count()) return;
    fItems.erase(fItems.begin() + index);
}

void ParametersInfoBlock::Clear() {
    fItems.clear();
    fItems.shrink_to_fit();
}

void ParametersInfoBlock::DeleteAll() {
    for (AParameterInfo* parameter : fItems) delete parameter;
    Clear();
}

// Both indexes must lie within the list; unlike RemoveAt, nothing is checked here.
void ParametersInfoBlock::Swap(std::int32_t a, std::int32_t b) {
    std::swap(fItems[static_cast<std::size_t>(a)], fItems[static_cast<std::size_t>(b)]);
}

void ParametersInfoBlock::Write(AStream& stream) {
    stream.WriteLong(Count());
    for (AParameterInfo* parameter : fItems) WriteObjectRef(stream, parameter);
}

// Appends to the parameters already present, in the order Write stored them.
void ParametersInfoBlock::Read(AStream& stream) {
    std::int32_t count = 0;
    stream.ReadCount(count);
    for (std::int32_t i = 0; i < count; ++i) {
        AParameterInfo* parameter = nullptr;
        // The cleanup deletes the expression explicitly because deleting a parameter does not
        // delete its default expression.
        ReadOwnedObjectRef(stream, parameter, [](AParameterInfo* half) {
            delete half->GetExpression();
            delete half;
        });
        // A null reference adds nothing; a parameter named twice, here or
        // by another list, was refused as one object of two owners.
        if (parameter != nullptr) fItems.push_back(parameter);
    }
}

AStreamTag ParametersInfoBlock::StreamTag() const { return AStreamTag("ParB"); }

/*
 * Stores override values for contours by packing the contour into the second key word and leaving
 * the first 0. The methods that take a contour build that key and pass it to the general table of
 * the base class, while the stream methods turn it into an object reference and back.
 */
#include "infolayers/ACntrOverrideValues.h"

#include "expression/AEvaluateContext.h"
#include "framework/base/AStream.h"
#include "framework/base/GeneralValue.h"
#include "geometry/AContour.h"
#include "infolayers/ContourOverrideKeys.h"

namespace {

XSaveable* MakeTable() { return new ACntrOverrideValues; }
// The tag must equal the one StreamTag returns, since it links a stored table to this factory.
const int gRegistered = RegisterStreamFactory(&MakeTable, AStreamTag("COvr"));

}  // namespace

void ACntrOverrideValues::SetValue(AExpression* key, std::int32_t key0, std::int64_t key1,
                                   const GeneralValue& value) {
    AOverrideValues::SetValue(key, key0, key1, value);
    // Watching is tied to SetValue, so SetValueFor gets it too by going through this override.
    WatchObject(key0, key1);
}

void ACntrOverrideValues::WriteKey(AStream& stream, AValueKey key) {
    // Only the second word is written; the first is 0 in the keys made here, and ReadKey puts it
    // back.
    AContour* contour = contourkeys::ContourOf(key.word1);
    ::WriteObjectRef(stream, dynamic_cast<XSaveable*>(contour));
}

int ACntrOverrideValues::ReadKey(AStream& stream, AValueKey& key) {
    AContour* contour = nullptr;
    ::ReadObjectRef(stream, contour);
    // A null reference would make a key that belongs to no contour, so the file is refused.
    if (contour == nullptr) AStream::FailBadFormat();
    key = {0, contourkeys::KeyOf(contour)};
    return 1;
}

void ACntrOverrideValues::OrderKeysForWriting(std::vector<AValueKey>& keys) {
    contourkeys::OrderByFamily(family_, keys);
}

void ACntrOverrideValues::SetValueFor(AExpression* parameter, AContour* contour, const GeneralValue& value) {
    SetValue(parameter, 0, contourkeys::KeyOf(contour), value);
}

void ACntrOverrideValues::ValueFor(GeneralValue& out, AEvaluateContext& context) {
    out = GetValue(context.GetParameterExpression(), 0, context.fKey1, &context, 1);
}

void ACntrOverrideValues::RemoveValueFor(AExpression* parameter, AContour* contour) {
    RemoveValue(parameter, 0, contourkeys::KeyOf(contour));
}

int ACntrOverrideValues::IsNotOverriddenFor(AExpression* parameter, AContour* contour) {
    return IsNotOverridden(parameter, 0, contourkeys::KeyOf(contour));
}

AStreamTag ACntrOverrideValues::StreamTag() const { return AStreamTag("COvr"); }

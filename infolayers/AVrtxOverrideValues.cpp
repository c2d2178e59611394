/*
 * Stores override values under a parameter expression, a vertex number and a contour. The last two
 * form the key: word0 is the vertex and word1 the contour turned into a number by contourkeys. In
 * a stream the contour is written as an object reference instead of that number, and reading
 * rebuilds the key from the object found.
 */
#include "infolayers/AVrtxOverrideValues.h"

#include "expression/AEvaluateContext.h"
#include "framework/base/AStream.h"
#include "framework/base/GeneralValue.h"
#include "geometry/AContour.h"
#include "infolayers/ContourOverrideKeys.h"

namespace {

XSaveable* MakeTable() { return new AVrtxOverrideValues; }
// Registers the factory during static initialisation; its tag must equal the one StreamTag
// returns, or the table could not be created again when read.
const int gRegistered = RegisterStreamFactory(&MakeTable, AStreamTag("VOvr"));

}  // namespace

void AVrtxOverrideValues::SetValue(AExpression* key, std::int32_t key0, std::int64_t key1,
                                   const GeneralValue& value) {
    AOverrideValues::SetValue(key, key0, key1, value);
    // Goes with ObjectDeleted, which drops the contour's values under every vertex number once the
    // contour is gone.
    WatchObject(key0, key1);
}

void AVrtxOverrideValues::ObjectDeleted(AObject* object) {
    RemoveObjectAnyIndex(contourkeys::KeyOf(static_cast<AContour*>(object)));
}

void AVrtxOverrideValues::WriteKey(AStream& stream, AValueKey key) {
    ::WriteObjectRef(stream, dynamic_cast<XSaveable*>(contourkeys::ContourOf(key.word1)));
    stream.WriteInt(key.word0);
}

int AVrtxOverrideValues::ReadKey(AStream& stream, AValueKey& key) {
    AContour* contour = nullptr;
    ::ReadObjectRef(stream, contour);
    std::int32_t vertex = 0;
    stream.ReadInt(vertex);
    // A key needs its contour, so a null reference is treated as a damaged stream.
    if (contour == nullptr) AStream::FailBadFormat();
    key = {vertex, contourkeys::KeyOf(contour)};
    return 1;
}

void AVrtxOverrideValues::OrderKeysForWriting(std::vector<AValueKey>& keys) {
    contourkeys::OrderByFamily(family_, keys);
}

void AVrtxOverrideValues::ValueFor(GeneralValue& out, AEvaluateContext& context) {
    out = GetValue(context.GetParameterExpression(), context.fKey0, context.fKey1, &context, 1);
}

// Uses the given vertex in place of the context's fKey0. When nothing is overridden there it
// returns 0 and leaves out untouched, so the caller can fall back to another value.
int AVrtxOverrideValues::LookUpFor(AEvaluateContext& context, std::int32_t vertex, GeneralValue& out) {
    auto* parameter = context.GetParameterExpression();
    if (IsNotOverridden(parameter, vertex, context.fKey1) != 0) return 0;
    out = GetValue(parameter, vertex, context.fKey1, &context, 1);
    return 1;
}

void AVrtxOverrideValues::RemoveValueFor(AExpression* parameter, AContour* contour) {
    // Addresses the contour's entry under vertex number 0, the same key that IsNotOverriddenFor
    // asks about.
    RemoveValue(parameter, 0, contourkeys::KeyOf(contour));
}

int AVrtxOverrideValues::IsNotOverriddenFor(AExpression* parameter, AContour* contour) {
    return IsNotOverridden(parameter, 0, contourkeys::KeyOf(contour));
}

AStreamTag AVrtxOverrideValues::StreamTag() const { return AStreamTag("VOvr"); }

// The shared bodies of the functions that summarise a parameter of an
// information layer over a region: the outline of the current object of the
// node, element, contour and block contexts, which register the functions
// and call these.  Argument 0 of every call is the layer-parameter reference
// Parameter_Name; arguments 1 to 4 of the object functions choose the kinds
// of contours that count (0 points, 1 lines, 2 closed contours, 3 closed
// contours including those that enclose the whole region; taken modulo 4).
#pragma once

#include "expression/ALWFunctionDesc.h"
#include "expression/AParseNode.h"

#include <cstdint>

class AEvaluateContext;
class APolygon;
class AStringMapFunCx;

// The integral of the parameter over the region.
void AggregateEffectiveValue(GeneralValue& result, const APolygon& region, GeneralValueList& arguments,
                             AEvaluateContext& context, AStringMapFunCx& functions);
// The number of the layer's contours on the region; an integer.
void AggregateCountObjects(GeneralValue& result, const APolygon& region, GeneralValueList& arguments,
                           AEvaluateContext& context, AStringMapFunCx& functions);
// The sum, average, length-weighted sum and population standard deviation
// of their values.
void AggregateSumObjects(GeneralValue& result, const APolygon& region, GeneralValueList& arguments,
                         AEvaluateContext& context, AStringMapFunCx& functions);
void AggregateAverageObjects(GeneralValue& result, const APolygon& region, GeneralValueList& arguments,
                             AEvaluateContext& context, AStringMapFunCx& functions);
void AggregateWeightedSumObjects(GeneralValue& result, const APolygon& region, GeneralValueList& arguments,
                                 AEvaluateContext& context, AStringMapFunCx& functions);
void AggregateSDevObjects(GeneralValue& result, const APolygon& region, GeneralValueList& arguments,
                          AEvaluateContext& context, AStringMapFunCx& functions);

// The kinds of contours that the optional arguments choose: 7 without any.
std::int32_t AggregateKindMask(const GeneralValueList& arguments);

// How the contexts register the functions that call these bodies: the
// integral (EffectiveValue, NodeEffectiveValue) takes the reference alone;
// the count answers an integer, the other object functions a real, and
// both take up to four kind selectors after the reference.
enum class AggregateKind { kIntegral, kCount, kObjects };
void RegisterAggregateFunction(AStringMapFunCx& functions, const char* name, FunctionCallback callback,
                               AggregateKind kind);

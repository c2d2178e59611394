// What the node, element and mesh function contexts share: the node or
// element that an evaluation is about, the binding of an evaluation context
// to one node or element, corner numbers taken round an element, and the
// default tolerance of the contour look-ups.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "expression/AParseNode.h"

class AEvaluateContext;
class AGraphicElement;
class AGraphicNode;
class AMeshLayer;
class AOverrideValues;

namespace meshfunctions {

// The node of the layer's mesh that the context's object names, or null.
// A node is evaluated with the mesh's node override table bound to the
// context and placed there as one of the table's objects
// (AOverrideValues::PlaceKey): its address as the object word, stamped with
// the mesh's node list.  A word written otherwise, or placed before a node
// came or went, names none.  An element likewise, with the element table
// and the address of its handle.
AGraphicNode* CurrentNode(AMeshLayer& layer, const AEvaluateContext& context);
// The element handle of the layer's mesh that the context's object names,
// or null.
AGraphicElement* CurrentElement(AMeshLayer& layer, const AEvaluateContext& context);

// Makes the context the node's: the layer's, the node as object (part 0),
// its position as the evaluation position, and the node override table.
void BindToNode(AEvaluateContext& context, AMeshLayer& layer, AGraphicNode* node);
// The same for an element: its handle as object, its interior point as the
// position, and the element override table.
void BindToElement(AEvaluateContext& context, AMeshLayer& layer, AGraphicElement* handle);

// IsOverriden of a node or an element, keyed {0, key} in the table: with a
// parameter reference among the arguments, whether the object has an
// override for that parameter of this layer ("$NaN" for another layer's);
// without one, whether it has one for any parameter of the layer.  The
// integer 1 or 0.
void OverrideTest(GeneralValue& result, AMeshLayer& layer, AOverrideValues& table, std::int64_t key,
                  const GeneralValueList& arguments);

// The 0-based corner of corner number n of an element of `count` corners:
// numbers run from 1 and are taken round the element either way (0 is the
// last corner, count + 1 the first).
std::int16_t CornerIndexRound(std::int32_t n, std::int16_t count);
inline std::int16_t CornerIndex(std::int32_t n, std::int16_t count) {
    return n >= 1 && n <= count ? static_cast<std::int16_t>(n - 1) : CornerIndexRound(n, count);
}

// 0.00001 times the smaller side of the project's drawing area; 0 when the
// layer belongs to no project.
double DefaultTolerance(AMeshLayer& layer);

}  // namespace meshfunctions

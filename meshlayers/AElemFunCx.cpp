/*
 * Answers what an expression asks about the mesh element it is evaluated for. A handler finds the
 * element through the function set's mesh layer and the context, then writes a GeneralValue; most
 * go through WithElement, which settles a missing element and errors in one place. The numeric
 * properties live in small function objects, shared with the compiled bodies, which work on plain
 * doubles and return false when they have no answer. The constructor ties both forms to one name,
 * so a change in a function object reaches both.
 */
#include "meshlayers/AElemFunCx.h"

#include <cmath>

#include "document/functions/ParameterAggregates.h"
#include "document/functions/QuietErrors.h"
#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "geometry/AElement.h"
#include "geometry/APolygon.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/MeshFunctionSupport.h"

using namespace expr;
using meshfunctions::CornerIndex;
using meshfunctions::CurrentElement;

namespace {

// A handler must have exactly this parameter list to be registered, so it is written once.
// arguments is marked because some handlers ignore it.
#define VELMO_ELEMENT_ARGS                                                                              \
    [[maybe_unused]] const double *, [[maybe_unused]] GeneralValueList &arguments, ALWFunctionDesc &, \
        std::intptr_t, AStringMapFunCx &functions, AEvaluateContext &context, GeneralValue &result

// 180 divided by pi, for the radians that std::acos returns: acos(0) is about 1.5708, which
// becomes 90 degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;

// The cast is not checked: it holds because the constructor of AElemFunCx registers these handlers
// on itself. The set must be bound to a layer, which is dereferenced at once.
AMeshLayer& MeshLayerOf(AStringMapFunCx& functions) { return *static_cast<AElemFunCx&>(functions).GetMeshLayer(); }

// The element of the evaluation, or null.
AGraphicElement* ElementOfContext(AStringMapFunCx& functions, const AEvaluateContext& context) {
    return CurrentElement(MeshLayerOf(functions), context);
}

// A property of the element of the evaluation: "$NaN" without one or for
// an error inside.
template <class Body>
void WithElement(AStringMapFunCx& functions, AEvaluateContext& context, GeneralValue& result, Body body) {
    AMeshLayer& layer = MeshLayerOf(functions);
    AGraphicElement* handle = CurrentElement(layer, context);
    if (handle == nullptr) {
        SetNaN(result);
        return;
    }
    // The body reads its corner argument inside RunQuietly too, so an error raised by that reading
    // also ends as NaN.
    RunQuietly(result, [&] { body(layer, *handle, *handle->GetElement()); },
               [](GeneralValue& value) { SetNaN(value); });
}

// The corner that the last argument numbers.
std::int16_t NthCorner(const GeneralValueList& arguments, const AElement& element) {
    // The corner is taken from the back of the list, so other arguments may stand before it; the
    // list must hold at least one value.
    return CornerIndex(IntOf(arguments.back()), element.NodeCount());
}

// Wraps round, so that the last side closes the outline: with 4 corners, corner 1 is followed by 2
// and corner 3 by 0. The element must have at least one node, or the remainder would divide by
// zero.
std::int16_t NextCorner(std::int16_t corner, const AElement& element) {
    return static_cast<std::int16_t>((corner + 1) % element.NodeCount());
}

// The properties of an element that the functions give, for the whole
// calls and the compiled evaluation's bodies alike; the corner ones at the
// corner a call numbers.
struct AreaOf {
    double operator()(const AElement& element) const { return element.Area(); }
};
template <bool kY>
struct CentreOf {
    double operator()(const AElement& element) const {
        ARealPoint centre;
        // The centre is the element's interior point, the same point that
        // AElemOverrideValues::GetValueAt puts into its evaluation context.
        element.InteriorPoint(centre);
        return kY ? centre.y : centre.x;
    }
};
struct SmallestAngleOf {
    double operator()(const AElement& element) const {
        // The arc cosine falls as its argument rises, so the largest cosine belongs to the
        // smallest angle and one acos is enough: cosines 0.5, 0 and 0.866 give acos(0.866), about
        // 30 degrees.
        return std::acos(element.MaxCornerCosine()) * kDegreesPerRadian;
    }
};
struct NumberOf {
    std::int32_t operator()(const AElement& element) const { return element.GetNumber(); }
};
struct CornerNodeNumber {
    std::int32_t operator()(const AElement& element, std::int16_t corner) const {
        return element.GetNode(corner)->GetNumber();
    }
};
template <bool kY>
struct CornerPosition {
    double operator()(const AElement& element, std::int16_t corner) const {
        const ARealPoint p = element.CornerPosition(corner);
        return kY ? p.y : p.x;
    }
};
struct NeighbourNumber {
    std::int32_t operator()(const AElement& element, std::int16_t corner) const {
        const AElement* across = element.NeighbourAcrossEdge(corner);
        // A side with no element across it gives 0, which is an ordinary answer and not a failure:
        // the whole call sets 0 and the compiled body returns true with 0.
        return across != nullptr ? across->GetNumber() : 0;
    }
};
struct SideLength {
    double operator()(const AElement& element, std::int16_t corner) const {
        const ARealPoint a = element.CornerPosition(corner);
        // Side k runs from corner k to the corner after it. With corners (1, 1) and (4, 5) the
        // differences are 3 and 4 and the length is 5.
        const ARealPoint b = element.CornerPosition(NextCorner(corner, element));
        return std::hypot(b.x - a.x, b.y - a.y);
    }
};
template <bool kY>
struct SideCentre {
    double operator()(const AElement& element, std::int16_t corner) const {
        const ARealPoint a = element.CornerPosition(corner);
        const ARealPoint b = element.CornerPosition(NextCorner(corner, element));
        return kY ? (a.y + b.y) / 2.0 : (a.x + b.x) / 2.0;
    }
};
struct CornerAngle {
    double operator()(const AElement& element, std::int16_t corner) const {
        bool reflex = false;
        // acos yields only 0 to 180 degrees and cannot tell a corner from its reflex counterpart,
        // so CornerCosine reports the turn separately. A cosine of 0 means 90 degrees, or 360 - 90
        // = 270 when reflex is set.
        const double angle = std::acos(element.CornerCosine(corner, reflex)) * kDegreesPerRadian;
        return reflex ? 360.0 - angle : angle;
    }
};

// The integral of a parameter over the element; 0 without an element.
void EffectiveValue(VELMO_ELEMENT_ARGS) {
    // WithElement is not used here because the answer without an element is 0, not NaN. An error
    // from the aggregate is likewise not caught at this level.
    AGraphicElement* handle = CurrentElement(MeshLayerOf(functions), context);
    if (handle == nullptr) {
        SetReal(result, 0.0);
        return;
    }
    APolygon outline;
    handle->GetElement()->BuildPolygon(outline);
    AggregateEffectiveValue(result, outline, arguments, context, functions);
}

// The object aggregates over the element's outline; their errors pass to
// the caller.
template <void (*kAggregate)(GeneralValue&, const APolygon&, GeneralValueList&, AEvaluateContext&,
                             AStringMapFunCx&)>
void ObjectsInElement(VELMO_ELEMENT_ARGS) {
    // The aggregate is a template argument, so that each instance is a plain function with the
    // signature that registration takes. The outline is a local polygon, built from the element
    // anew at each call.
    AGraphicElement* handle = CurrentElement(MeshLayerOf(functions), context);
    if (handle == nullptr) {
        SetNaN(result);
        return;
    }
    APolygon outline;
    handle->GetElement()->BuildPolygon(outline);
    kAggregate(result, outline, arguments, context, functions);
}

void ElementArea(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result,
                [&](AMeshLayer&, AGraphicElement&, AElement& element) { SetReal(result, AreaOf()(element)); });
}

void ElementNumber(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result,
                [&](AMeshLayer&, AGraphicElement&, AElement& element) { SetInteger(result, NumberOf()(element)); });
}

void ElementIcon(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result, [&](AMeshLayer& layer, AGraphicElement& handle, AElement&) {
        // The icon is looked up in the graphic mesh by the handle, not by the geometric element.
        SetInteger(result, layer.GetGraphicMesh().GetElementIcon(&handle));
    });
}

void ElementName(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result,
                [&](AMeshLayer&, AGraphicElement& handle, AElement&) { SetString(result, handle.GetIconName()); });
}

void ElemOnBoundary(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result, [&](AMeshLayer&, AGraphicElement&, AElement& element) {
        // One node on the boundary is enough: an element that touches it with a single corner
        // counts, even if none of its sides lies there.
        SetInteger(result, element.HasBoundaryNode() ? 1 : 0);
    });
}

template <bool kY>
void GCenter(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result, [&](AMeshLayer&, AGraphicElement&, AElement& element) {
        SetReal(result, CentreOf<kY>()(element));
    });
}

void NthNodeNum(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result, [&](AMeshLayer&, AGraphicElement&, AElement& element) {
        SetInteger(result, CornerNodeNumber()(element, NthCorner(arguments, element)));
    });
}

template <bool kY>
void NthNode(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result, [&](AMeshLayer&, AGraphicElement&, AElement& element) {
        SetReal(result, CornerPosition<kY>()(element, NthCorner(arguments, element)));
    });
}

void NthNeighbourNum(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result, [&](AMeshLayer&, AGraphicElement&, AElement& element) {
        SetInteger(result, NeighbourNumber()(element, NthCorner(arguments, element)));
    });
}

void NthSideLength(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result, [&](AMeshLayer&, AGraphicElement&, AElement& element) {
        SetReal(result, SideLength()(element, NthCorner(arguments, element)));
    });
}

template <bool kY>
void NthSideCenter(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result, [&](AMeshLayer&, AGraphicElement&, AElement& element) {
        SetReal(result, SideCentre<kY>()(element, NthCorner(arguments, element)));
    });
}

// The interior angle at the corner in degrees, above 180 at a corner that
// turns clockwise.
void NthAngle(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result, [&](AMeshLayer&, AGraphicElement&, AElement& element) {
        SetReal(result, CornerAngle()(element, NthCorner(arguments, element)));
    });
}

// The smallest angle among the corners that do not turn clockwise; 180
// when every corner does.
void MinAngle(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result, [&](AMeshLayer&, AGraphicElement&, AElement& element) {
        SetReal(result, SmallestAngleOf()(element));
    });
}

void IsOverriden(VELMO_ELEMENT_ARGS) {
    WithElement(functions, context, result, [&](AMeshLayer& layer, AGraphicElement& handle, AElement&) {
        // Overrides are keyed by handle, so the test must build its key with the same KeyOf that
        // stored them. The parameter asked about comes in arguments.
        meshfunctions::OverrideTest(result, layer, layer.GetGraphicMesh().GetElementOverrides(),
                                    AElemOverrideValues::KeyOf(&handle), arguments);
    });
}

#undef VELMO_ELEMENT_ARGS

// --- The bodies of the compiled evaluation ---

// A number of the element of the evaluation, as the function gives it: the
// arguments are exact integers (the corner number the last); false without
// an element or for anything but a finite number.
template <class Property>
bool ElementNumberAt(AStringMapFunCx& functions, const double* arguments, std::int32_t count,
                     AEvaluateContext& context, double& result, Property property) {
    std::int32_t n = 0;
    // The last argument must be a whole number even for a property that ignores it: 1.5 gives
    // false, not a truncated 1. Without arguments n stays 0.
    if (count > 0 && !ExactInteger(arguments[count - 1], n)) return false;
    AGraphicElement* handle = ElementOfContext(functions, context);
    if (handle == nullptr) return false;
    const AElement& element = *handle->GetElement();
    const std::int16_t corners = element.NodeCount();
    if (corners <= 0) return false;
    const double value = property(element, n, corners);
    // A NaN, such as acos gives for a cosine outside -1 to 1, or an infinity is reported as no
    // answer. result is written only after this test, so on false the caller's value is untouched.
    if (!std::isfinite(value)) return false;
    result = value;
    return true;
}

// The body of a function of the element and the corner that its last
// argument numbers.
template <class Property>
RealAtFunction AtCorner() {
    return [](AStringMapFunCx& functions, const double* arguments, std::int32_t count, AEvaluateContext& context,
              double& result) {
        // Without the test of count, a call with no arguments would go on with n at 0 and ask for
        // a corner that nobody named.
        return count > 0 && ElementNumberAt(functions, arguments, count, context, result,
                                            [](const AElement& element, std::int32_t n, std::int16_t corners) {
                                                return Property()(element, CornerIndex(n, corners));
                                            });
    };
}

// The body of a function of the element alone, whose arguments change
// nothing.
template <class Property>
RealAtFunction OfElement() {
    return [](AStringMapFunCx& functions, const double* arguments, std::int32_t count, AEvaluateContext& context,
              double& result) {
        return ElementNumberAt(functions, arguments, count, context, result,
                               [](const AElement& element, std::int32_t, std::int16_t) {
                                   return Property()(element);
                               });
    };
}

// The name lists end in a null pointer and the type lists in 0, which marks their end without a
// count. A new list needs its terminator too.
const char* const kNoNames[] = {nullptr};
const char* const kSideName[] = {"Side_Number", nullptr};
const char* const kNodeName[] = {"Node_Number", nullptr};
const std::int32_t kOneInteger[] = {kIntegerType, 0};
const std::int32_t kTwoIntegers[] = {kIntegerType, kIntegerType, 0};
const std::int32_t kOneReference[] = {kLayerParamType, 0};

}  // namespace

AElemFunCx::AElemFunCx(AMeshLayer* layer) : AStringMapFunCx(layer) {
    SetFlagsMask(ALayer::kElementParameters);
    RegisterAggregateFunction(*this, "EffectiveValue", &EffectiveValue, AggregateKind::kIntegral);
    RegisterAggregateFunction(*this, "CountObjectsInElement", &ObjectsInElement<&AggregateCountObjects>,
                              AggregateKind::kCount);
    RegisterAggregateFunction(*this, "SumObjectsInElement", &ObjectsInElement<&AggregateSumObjects>,
                              AggregateKind::kObjects);
    RegisterAggregateFunction(*this, "WSumObjectsInElement", &ObjectsInElement<&AggregateWeightedSumObjects>,
                              AggregateKind::kObjects);
    RegisterAggregateFunction(*this, "AverageObjectsInElement", &ObjectsInElement<&AggregateAverageObjects>,
                              AggregateKind::kObjects);
    RegisterAggregateFunction(*this, "SDevObjectsInElement", &ObjectsInElement<&AggregateSDevObjects>,
                              AggregateKind::kObjects);
    // The strings here are the keys by which the compiled bodies are attached further down, so a
    // renamed function must be renamed in each place.
    RegisterFunction("ElementArea", &ElementArea, kRealType, 0, 1, kNoNames, kOneInteger, nullptr, 0);
    RegisterFunction("ElementNumber", &ElementNumber, kIntegerType, 0, 1, kNoNames, kOneInteger, nullptr, 0);
    RegisterFunction("ElementIcon", &ElementIcon, kIntegerType, 0, 1, kNoNames, kOneInteger, nullptr, 0);
    RegisterFunction("ElementName", &ElementName, kStringType, 0, 1, kNoNames, kOneInteger, nullptr, 0);
    RegisterFunction("ElemOnBoundary", &ElemOnBoundary, kBooleanType, 0, 1, kNoNames, kOneInteger, nullptr, 0);
    RegisterFunction("GCenterX", &GCenter<false>, kRealType, 0, 1, kSideName, kOneInteger, nullptr, 0);
    RegisterFunction("GCenterY", &GCenter<true>, kRealType, 0, 1, kSideName, kOneInteger, nullptr, 0);
    RegisterFunction("NthNodeNum", &NthNodeNum, kIntegerType, 1, 1, kNodeName, kTwoIntegers, nullptr, 0);
    RegisterFunction("NthNodeX", &NthNode<false>, kRealType, 1, 1, kNodeName, kTwoIntegers, nullptr, 0);
    RegisterFunction("NthNodeY", &NthNode<true>, kRealType, 1, 1, kNodeName, kTwoIntegers, nullptr, 0);
    RegisterFunction("NthNeighbourNum", &NthNeighbourNum, kIntegerType, 1, 1, kSideName, kTwoIntegers, nullptr, 0);
    RegisterFunction("NthSideLength", &NthSideLength, kRealType, 1, 1, kSideName, kTwoIntegers, nullptr, 0);
    RegisterFunction("NthSideCenterX", &NthSideCenter<false>, kRealType, 1, 1, kSideName, kTwoIntegers, nullptr, 0);
    RegisterFunction("NthSideCenterY", &NthSideCenter<true>, kRealType, 1, 1, kSideName, kTwoIntegers, nullptr, 0);
    RegisterFunction("NthAngle", &NthAngle, kRealType, 1, 1, kNodeName, kTwoIntegers, nullptr, 0);
    RegisterFunction("MinAngle", &MinAngle, kRealType, 0, 1, kNoNames, kOneInteger, nullptr, 0);
    RegisterFunction("IsOverriden", &IsOverriden, kBooleanType, 0, 1, kNoNames, kOneReference, nullptr, 0);
    // Only functions of the whole element get a real form; those with a corner number are attached
    // through SetIntegerFunctionAt alone. The icon, the name, the two yes-or-no functions and the
    // aggregates get no compiled body here and are answered by their handlers.
    SetRealFunctionAt("ElementArea", OfElement<AreaOf>());
    SetRealFunctionAt("GCenterX", OfElement<CentreOf<false>>());
    SetRealFunctionAt("GCenterY", OfElement<CentreOf<true>>());
    SetRealFunctionAt("MinAngle", OfElement<SmallestAngleOf>());
    SetIntegerFunctionAt("ElementArea", OfElement<AreaOf>());
    SetIntegerFunctionAt("GCenterX", OfElement<CentreOf<false>>());
    SetIntegerFunctionAt("GCenterY", OfElement<CentreOf<true>>());
    SetIntegerFunctionAt("MinAngle", OfElement<SmallestAngleOf>());
    SetIntegerFunctionAt("ElementNumber", OfElement<NumberOf>());
    SetIntegerFunctionAt("NthNodeNum", AtCorner<CornerNodeNumber>());
    SetIntegerFunctionAt("NthNodeX", AtCorner<CornerPosition<false>>());
    SetIntegerFunctionAt("NthNodeY", AtCorner<CornerPosition<true>>());
    SetIntegerFunctionAt("NthNeighbourNum", AtCorner<NeighbourNumber>());
    SetIntegerFunctionAt("NthSideLength", AtCorner<SideLength>());
    SetIntegerFunctionAt("NthSideCenterX", AtCorner<SideCentre<false>>());
    SetIntegerFunctionAt("NthSideCenterY", AtCorner<SideCentre<true>>());
    SetIntegerFunctionAt("NthAngle", AtCorner<CornerAngle>());
}

AElemFunCx::~AElemFunCx() = default;

void AElemFunCx::CategoryName(std::string& out) { out = "Element"; }

// The constructor accepts only an AMeshLayer, which is what makes this downcast from the base
// class's layer valid.
AMeshLayer* AElemFunCx::GetMeshLayer() const { return static_cast<AMeshLayer*>(GetLayer()); }

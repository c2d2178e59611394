// The mesh functions that the default mesh templates call, for the tests
// and benchmarks of the export templates: registered on a mesh layer only
// when the program offers none of its own.
#pragma once

#include "document/layers/AParameterInfo.h"
#include "expression/AStringMapFunCx.h"
#include "expression/ExpressionValues.h"
#include "geometry/AElement.h"
#include "meshlayers/AElemOverrideValues.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/ANodeOverrideValues.h"

#include <string>

namespace exporttest {

// NumElements, NumNodes, NumElemParameters, NumNodeParameters, NodeNumber,
// PositionX, PositionY, ElementNumber and NthNodeNum(i) of a mesh layer, as
// the default mesh templates use them.
class MeshFunctions : public AStringMapFunCx {
public:
    // Ties each name to a static function below. The layer goes to the base and is also kept with
    // its own type for Layer(). The argument tables are static, so the pointers given to
    // RegisterFunction stay valid after the constructor returns.
    explicit MeshFunctions(AMeshLayer* layer) : AStringMapFunCx(layer), fMesh(layer) {
        static const char* const kIndex[] = {"i"};
        static const std::int32_t kInteger[] = {valuetype::kInteger};
        // OfferMeshFunctions passes the same value when it looks for NodeNumber.
        SetFlagsMask(0x7fff);
        RegisterFunction("NumElements", &NumElements, valuetype::kInteger, 0, 0, nullptr, nullptr, nullptr, 0);
        RegisterFunction("NumNodes", &NumNodes, valuetype::kInteger, 0, 0, nullptr, nullptr, nullptr, 0);
        RegisterFunction("NumElemParameters", &NumElemParameters, valuetype::kInteger, 0, 0, nullptr, nullptr,
                         nullptr, 0);
        RegisterFunction("NumNodeParameters", &NumNodeParameters, valuetype::kInteger, 0, 0, nullptr, nullptr,
                         nullptr, 0);
        RegisterFunction("NodeNumber", &NodeNumber, valuetype::kInteger, 0, 0, nullptr, nullptr, nullptr, 0);
        RegisterFunction("PositionX", &PositionX, valuetype::kReal, 0, 0, nullptr, nullptr, nullptr, 0);
        RegisterFunction("PositionY", &PositionY, valuetype::kReal, 0, 0, nullptr, nullptr, nullptr, 0);
        RegisterFunction("ElementNumber", &ElementNumber, valuetype::kInteger, 0, 0, nullptr, nullptr, nullptr, 0);
        // The one function with an argument: the count 1 must agree with the length of kIndex and
        // kInteger, while the others pass 0 and null tables.
        RegisterFunction("NthNodeNum", &NthNodeNum, valuetype::kInteger, 1, 0, kIndex, kInteger, nullptr, 0);
    }

private:
    // The cast is unchecked: it relies on f being the MeshFunctions object that registered the
    // function.
    static AMeshLayer& Layer(AStringMapFunCx& functions) { return *static_cast<MeshFunctions&>(functions).fMesh; }
    static void NumElements(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t, AStringMapFunCx& f,
                            AEvaluateContext&, GeneralValue& result) {
        // The counts come from the layer, so they ignore the object argument and need no current
        // node or element.
        result.SetInteger(Layer(f).GetGraphicMesh().ElementCount());
    }
    static void NumNodes(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t, AStringMapFunCx& f,
                         AEvaluateContext&, GeneralValue& result) {
        result.SetInteger(Layer(f).GetGraphicMesh().NodeCount());
    }
    static void NumElemParameters(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t,
                                  AStringMapFunCx& f, AEvaluateContext&, GeneralValue& result) {
        // Parameters are counted in the layer's info, not in its mesh; the kind passed here is
        // what separates this from NumNodeParameters.
        result.SetInteger(Layer(f).GetLayerInfo().CountParameters(AParameterInfo::kElementKind));
    }
    static void NumNodeParameters(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t,
                                  AStringMapFunCx& f, AEvaluateContext&, GeneralValue& result) {
        result.SetInteger(Layer(f).GetLayerInfo().CountParameters(AParameterInfo::kNodeKind));
    }
    static void NodeNumber(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t object,
                           AStringMapFunCx&, AEvaluateContext&, GeneralValue& result) {
        // The object must stand for a node here, as in both position functions; an element's value
        // would be misread, since nothing checks it.
        result.SetInteger(ANodeOverrideValues::NodeOf(object)->GetNumber());
    }
    static void PositionX(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t object, AStringMapFunCx&,
                          AEvaluateContext&, GeneralValue& result) {
        result.SetReal(ANodeOverrideValues::NodeOf(object)->Position().x);
    }
    static void PositionY(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t object, AStringMapFunCx&,
                          AEvaluateContext&, GeneralValue& result) {
        result.SetReal(ANodeOverrideValues::NodeOf(object)->Position().y);
    }
    static void ElementNumber(const double*, GeneralValueList&, ALWFunctionDesc&, std::intptr_t object,
                              AStringMapFunCx&, AEvaluateContext&, GeneralValue& result) {
        // Here the object must stand for an element instead, reached through its handle.
        result.SetInteger(AElemOverrideValues::HandleOf(object)->GetElement()->GetNumber());
    }
    static void NthNodeNum(const double*, GeneralValueList& arguments, ALWFunctionDesc&, std::intptr_t object,
                           AStringMapFunCx&, AEvaluateContext&, GeneralValue& result) {
        const AElement* element = AElemOverrideValues::HandleOf(object)->GetElement();
        const std::int32_t i = expr::IntOf(arguments[0]);
        // The index counts from 1: an element with three nodes accepts 1, 2 and 3, while 0 and 4
        // give NaN instead of reaching GetNode.
        if (i < 1 || i > element->NodeCount()) {
            expr::SetNaN(result);
            return;
        }
        // GetNode counts from 0, so i = 1 asks for node 0. The result is that node's own number in
        // the mesh, not its place in the element.
        result.SetInteger(element->GetNode(static_cast<std::int16_t>(i - 1))->GetNumber());
    }

    // Borrowed, never deleted here: the layer must live as long as these functions can be called.
    AMeshLayer* fMesh;
};

// The layer answers the mesh functions: the program's own when it has them,
// else the test's.
inline void OfferMeshFunctions(AMeshLayer& layer) {
    // These variables exist because FindFunction wants places for its answers; only whether it
    // returns null is used.
    ParseNodeBlock arguments;
    std::string message;
    void* descriptor = nullptr;
    ADataHandler* handler = nullptr;
    std::int32_t type = 0;
    // NodeNumber alone decides for the whole set: a layer that answers it gets none of the
    // functions above, even if it lacks another of them.
    if (layer.FunctionAware()->FindFunction("NodeNumber", arguments, AFunctionContext::kRoundCall, 0, 0x7fff, &descriptor, &handler, &type,
                                            message) == nullptr)
        layer.FunctionAware()->AddFunctionContext(new MeshFunctions(&layer));
}

}  // namespace exporttest

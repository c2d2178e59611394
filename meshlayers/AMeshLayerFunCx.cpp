/*
 * Binds a set of named expression functions to one mesh layer and evaluates them on that layer's
 * mesh. The constructor registers the bodies; when one is called, it finds its layer through the
 * function table and works inside OnMesh, which turns an error raised there into a result. Nodes
 * and Elements give the templates one interface, so a single body serves both kinds of object. The
 * aggregates go through Aggregate and Gather, which bind a context to an object before its
 * condition and expression are evaluated. Some functions have a second body that yields a plain
 * real and returns false when it cannot answer.
 */
#include "meshlayers/AMeshLayerFunCx.h"

#include <cmath>

#include "document/functions/ObjectFunctionSupport.h"
#include "document/functions/QuietErrors.h"
#include "document/layers/APreferences.h"
#include "document/project/AMeshDocument.h"
#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/MeshFunctionSupport.h"
#include "meshlayers/NumberSearch.h"

using namespace expr;
using objectfunctions::Moments;

namespace {

// The parameter list shared by the bodies handed to RegisterFunction. Many bodies use only some of
// the parameters, hence the maybe_unused marks; a change of the signature has to be made here
// once.
#define VELMO_MESH_ARGS                                                                                 \
    [[maybe_unused]] const double *, [[maybe_unused]] GeneralValueList &arguments, ALWFunctionDesc &, \
        std::intptr_t, AStringMapFunCx &functions, [[maybe_unused]] AEvaluateContext &context, GeneralValue &result

constexpr std::int32_t kLayerAndNodeParameters = ALayer::kLayerParameters | ALayer::kNodeParameters;
constexpr std::int32_t kLayerAndElementParameters = ALayer::kLayerParameters | ALayer::kElementParameters;

AMeshLayer& MeshLayerOf(AStringMapFunCx& functions) {
    // The cast is unchecked: these bodies may be registered only on an AMeshLayerFunCx, as its
    // constructor does, since any other table would make this undefined behaviour.
    return *static_cast<AMeshLayerFunCx&>(functions).GetMeshLayer();
}

// Runs the body on the layer's mesh; `failed` makes the result of an error
// raised inside, the condition's or the expression's among them.
template <class Body, class Failed>
void OnMesh(AStringMapFunCx& functions, GeneralValue& result, Body body, Failed failed) {
    AMeshLayer& layer = MeshLayerOf(functions);
    RunQuietly(result, [&] { body(layer, layer.GetGraphicMesh()); }, failed);
}

// The form for bodies without a failure value of their own: an error gives NaN.
template <class Body>
void OnMesh(AStringMapFunCx& functions, GeneralValue& result, Body body) {
    OnMesh(functions, result, body, [](GeneralValue& value) { SetNaN(value); });
}

// --- Counts and sizes ---

void NumElements(VELMO_MESH_ARGS) {
    OnMesh(functions, result, [&](AMeshLayer&, AGraphicMesh& mesh) { SetInteger(result, mesh.ElementCount()); });
}

void NumNodes(VELMO_MESH_ARGS) {
    OnMesh(functions, result, [&](AMeshLayer&, AGraphicMesh& mesh) { SetInteger(result, mesh.NodeCount()); });
}

void MeshArea(VELMO_MESH_ARGS) {
    OnMesh(functions, result, [&](AMeshLayer&, AGraphicMesh& mesh) { SetReal(result, mesh.Area()); });
}

// MeshArea's plain-real body for the compiled evaluation.
bool MeshAreaReal(AStringMapFunCx& functions, const double*, std::int32_t count, AEvaluateContext&, double& result) {
    const double area = MeshLayerOf(functions).GetGraphicMesh().Area();
    // On false the result is left untouched. An argument that should not be there or an area that
    // is infinite or NaN is refused here, so only a finite number leaves as a plain real.
    if (count != 0 || !std::isfinite(area)) return false;
    result = area;
    return true;
}

// The bodies for integers of the counts: the mesh's or the layer's count
// as its real.
template <class Count>
bool CountAt(AStringMapFunCx& functions, std::int32_t count, double& result, Count counted) {
    if (count != 0) return false;
    // A 32-bit count converts to double without loss.
    result = counted(MeshLayerOf(functions));
    return true;
}

bool NumElementsAt(AStringMapFunCx& functions, const double*, std::int32_t count, AEvaluateContext&, double& result) {
    return CountAt(functions, count, result, [](AMeshLayer& layer) { return layer.GetGraphicMesh().ElementCount(); });
}

bool NumNodesAt(AStringMapFunCx& functions, const double*, std::int32_t count, AEvaluateContext&, double& result) {
    return CountAt(functions, count, result, [](AMeshLayer& layer) { return layer.GetGraphicMesh().NodeCount(); });
}

// The mask is a template argument so that each choice of parameters becomes a plain function whose
// address can be registered; a capturing lambda could not be passed that way.
template <std::int32_t kMask>
bool NumParametersAt(AStringMapFunCx& functions, const double*, std::int32_t count, AEvaluateContext&,
                     double& result) {
    return CountAt(functions, count, result, [](AMeshLayer& layer) { return layer.CountParameters(kMask); });
}

// With the diagonal flag the opposite corners of a quadrilateral count as
// neighbours; without the argument the project says ("INCLUDEDIAGONAL").
void BandWidth(VELMO_MESH_ARGS) {
    OnMesh(functions, result, [&](AMeshLayer& layer, AGraphicMesh& mesh) {
        // Three sources in falling order: the argument, the document's preference, and the default
        // of a new APreferences when the layer's document is not an AMeshDocument. BandWidth(0)
        // thus leaves the diagonals out even where the project includes them.
        bool diagonals = APreferences().includeDiagonal;
        if (!arguments.empty()) {
            diagonals = IntOf(arguments[0]) != 0;
        } else if (auto* document = dynamic_cast<AMeshDocument*>(layer.GetDocument())) {
            diagonals = document->GetPreferences().includeDiagonal;
        }
        SetInteger(result, mesh.Bandwidth(diagonals));
    });
}

template <std::int32_t kMask>
void NumParameters(VELMO_MESH_ARGS) {
    OnMesh(functions, result,
           [&](AMeshLayer& layer, AGraphicMesh&) { SetInteger(result, layer.CountParameters(kMask)); });
}

// --- An expression at one node or element ---

// The nodes and the elements seen alike: their count, the number at an
// index, and an evaluation context bound to the object at an index.
struct Nodes {
    // The templates below rely on exactly these three names, so Nodes and Elements have to keep
    // them and their signatures alike.
    static std::int32_t Count(AGraphicMesh& mesh) { return mesh.NodeCount(); }
    static std::int32_t NumberAt(AGraphicMesh& mesh, std::int32_t i) { return mesh.GetGraphicNode(i)->GetNumber(); }
    static void Bind(AEvaluateContext& context, AMeshLayer& layer, std::int32_t i) {
        meshfunctions::BindToNode(context, layer, layer.GetGraphicMesh().GetGraphicNode(i));
    }
};

struct Elements {
    static std::int32_t Count(AGraphicMesh& mesh) { return mesh.ElementCount(); }
    // The number is read from the element itself, while Bind needs the handle at the same index.
    static std::int32_t NumberAt(AGraphicMesh& mesh, std::int32_t i) { return mesh.GetElement(i)->GetNumber(); }
    static void Bind(AEvaluateContext& context, AMeshLayer& layer, std::int32_t i) {
        meshfunctions::BindToElement(context, layer, layer.GetGraphicMesh().GetElementHandle(i));
    }
};

// The expression of argument 1 at the object of the index, a bare
// parameter reference resolved there; "$N/A" for an index outside.
template <class Objects>
void CalcAtIndex(AMeshLayer& layer, std::int32_t index, GeneralValueList& arguments, AEvaluateContext& caller,
                 GeneralValue& result) {
    // Indices count from 0: in a mesh of five nodes 0 to 4 are valid, and 5 or -1 gives "$N/A".
    // The test must precede Bind, which fetches the object without a check of its own.
    if (index < 0 || index >= Objects::Count(layer.GetGraphicMesh())) {
        SetNotAvailable(result);
        return;
    }
    // The binding is made on a copy, so the caller's context still refers to the caller's own
    // object afterwards.
    AEvaluateContext context(caller);
    Objects::Bind(context, layer, index);
    // Argument 1 is registered as unevaluated and arrives as an expression. It is evaluated only
    // now, after Bind, because its parameter names have to take their values from the chosen
    // object.
    objectfunctions::EvaluateForObject(result, arguments[1], context);
}

template <class Objects>
void CalcAtIndex(VELMO_MESH_ARGS) {
    OnMesh(functions, result, [&](AMeshLayer& layer, AGraphicMesh&) {
        // The argument list selects the helper above, not this function, which has the same name
        // but takes the registered parameter list.
        CalcAtIndex<Objects>(layer, IntOf(arguments[0]), arguments, context, result);
    });
}

template <class Objects>
void CalcAtNumber(VELMO_MESH_ARGS) {
    OnMesh(functions, result, [&](AMeshLayer& layer, AGraphicMesh& mesh) {
        // Turns a number into an index: with nodes numbered 10, 20 and 30, the number 20 leads to
        // index 1. The outcome is not tested here, because CalcAtIndex checks the range and
        // answers for an index outside it.
        const std::int32_t index = numbersearch::FindByNumber(
            Objects::Count(mesh), IntOf(arguments[0]), [&mesh](std::int32_t i) { return Objects::NumberAt(mesh, i); });
        CalcAtIndex<Objects>(layer, index, arguments, context, result);
    });
}

// --- Over the objects that meet a condition ---

// The objects in the mesh's order whose condition (argument 0) holds: their
// count, and the moments of the expression's (argument 1) values that
// convert to a number, a special value counting as 0.
template <class Objects>
Moments Gather(AMeshLayer& layer, GeneralValueList& arguments, AEvaluateContext& caller, bool withValues) {
    // The lambda rebinds the context for the object at hand. Without withValues only the condition
    // matters; the count functions depend on this, as they are registered with one argument and
    // have no arguments[1].
    return objectfunctions::GatherMoments(
        Objects::Count(layer.GetGraphicMesh()), caller,
        [&](std::int32_t i, AEvaluateContext& context) { Objects::Bind(context, layer, i); }, arguments, withValues,
        false);
}

// The aggregates answer "$NaN" for an error inside.
template <class Objects, class Finish>
void Aggregate(AStringMapFunCx& functions, GeneralValueList& arguments, AEvaluateContext& context,
               GeneralValue& result, bool withValues, Finish finish) {
    OnMesh(functions, result, [&](AMeshLayer& layer, AGraphicMesh&) {
        // The finish step also runs inside OnMesh, so an error in forming the result is treated
        // like one in the condition.
        finish(Gather<Objects>(layer, arguments, context, withValues), result);
    });
}

template <class Objects>
void CountObjects(VELMO_MESH_ARGS) {
    // Passing false skips the values: the count is the number of objects that met the condition.
    Aggregate<Objects>(functions, arguments, context, result, false, [](const Moments& m, GeneralValue& out) {
        SetInteger(out, static_cast<std::int32_t>(m.Count()));
    });
}

template <class Objects>
void SumObjects(VELMO_MESH_ARGS) {
    Aggregate<Objects>(functions, arguments, context, result, true,
                       [](const Moments& m, GeneralValue& out) { SetReal(out, m.Sum()); });
}

template <class Objects>
void AverageObjects(VELMO_MESH_ARGS) {
    Aggregate<Objects>(functions, arguments, context, result, true,
                       [](const Moments& m, GeneralValue& out) { SetReal(out, m.Average()); });
}

// The population standard deviation, formed in one stable pass.
template <class Objects>
void SDevObjects(VELMO_MESH_ARGS) {
    // The population form divides by the number of values: 1 and 3 give 1, where the sample form
    // would give about 1.414.
    Aggregate<Objects>(functions, arguments, context, result, true,
                       [](const Moments& m, GeneralValue& out) { SetReal(out, m.PopulationDeviation()); });
}

#undef VELMO_MESH_ARGS

// The name lists end with nullptr and the type lists with 0, so a function without arguments has
// the end mark alone. Names and types go by position, and a new argument needs its entry before
// the mark in both.
const char* const kNoNames[] = {nullptr};
const char* const kNodeNumberNames[] = {"Node_Number", "Node_Expression", nullptr};
const char* const kElemNumberNames[] = {"Elem_Number", "Elem_Expression", nullptr};
const char* const kNodeIndexNames[] = {"Node_Index", "Node_Expression", nullptr};
const char* const kElemIndexNames[] = {"Elem_Index", "Elem_Expression", nullptr};
const char* const kConditionName[] = {"Condition", nullptr};
const char* const kNodeAggregateNames[] = {"Condition", "Node_Expression", nullptr};
const char* const kElemAggregateNames[] = {"Condition", "Elem_Expression", nullptr};
const std::int32_t kNoTypes[] = {0};
const std::int32_t kOneBoolean[] = {kBooleanType, 0};
// The number or index is evaluated to an integer before the call, but the expression is not, since
// it has no object until the body has found one.
const std::int32_t kCalcTypes[] = {kIntegerType, kUnevaluatedArgument, 0};
const std::int32_t kOneUnevaluated[] = {kUnevaluatedArgument, 0};
const std::int32_t kTwoUnevaluated[] = {kUnevaluatedArgument, kUnevaluatedArgument, 0};
// Keeps the four CalcAt functions out of the expression editor's list.
constexpr std::int32_t kHidden = 1;

}  // namespace

AMeshLayerFunCx::AMeshLayerFunCx(AMeshLayer* layer) : AStringMapFunCx(layer) {
    using objectfunctions::ExpressionResultType;
    SetFlagsMask(ALayer::kAllParameters);
    // The two numbers after the result type are the required and the optional arguments: 0 and 0
    // here, 0 and 1 for BandWidth, 2 and 0 for SumNodes. A body may index arguments up to the
    // required count without a test; BandWidth has to ask whether its argument is there.
    RegisterFunction("NumElements", &NumElements, kIntegerType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("NumNodes", &NumNodes, kIntegerType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    RegisterFunction("MeshArea", &MeshArea, kRealType, 0, 0, kNoNames, kNoTypes, nullptr, 0);
    // The plain-real body is attached under the name registered above, so renaming a function
    // means changing both calls, and the two bodies should agree in their values.
    SetRealFunctionAt("MeshArea", &MeshAreaReal);
    SetIntegerFunctionAt("NumElements", &NumElementsAt);
    SetIntegerFunctionAt("NumNodes", &NumNodesAt);
    RegisterFunction("BandWidth", &BandWidth, kIntegerType, 0, 1, kNoNames, kOneBoolean, nullptr, 0);
    RegisterFunction("NumElemParameters", &NumParameters<kLayerAndElementParameters>, kIntegerType, 0, 0, kNoNames,
                     kNoTypes, nullptr, 0);
    RegisterFunction("NumNodeParameters", &NumParameters<kLayerAndNodeParameters>, kIntegerType, 0, 0, kNoNames,
                     kNoTypes, nullptr, 0);
    SetIntegerFunctionAt("NumElemParameters", &NumParametersAt<kLayerAndElementParameters>);
    SetIntegerFunctionAt("NumNodeParameters", &NumParametersAt<kLayerAndNodeParameters>);
    // The result type is 0 because it depends on the expression passed in; ExpressionResultType is
    // given to work it out.
    RegisterFunction("CalcAtNodeNumber", &CalcAtNumber<Nodes>, 0, 2, 0, kNodeNumberNames, kCalcTypes,
                     &ExpressionResultType, kHidden);
    RegisterFunction("CalcAtElemNumber", &CalcAtNumber<Elements>, 0, 2, 0, kElemNumberNames, kCalcTypes,
                     &ExpressionResultType, kHidden);
    // CalcAtIndex is overloaded; the parameter type that RegisterFunction expects picks the body
    // rather than the helper.
    RegisterFunction("CalcAtNodeIndex", &CalcAtIndex<Nodes>, 0, 2, 0, kNodeIndexNames, kCalcTypes,
                     &ExpressionResultType, kHidden);
    RegisterFunction("CalcAtElemIndex", &CalcAtIndex<Elements>, 0, 2, 0, kElemIndexNames, kCalcTypes,
                     &ExpressionResultType, kHidden);
    RegisterFunction("CountNodes", &CountObjects<Nodes>, kIntegerType, 1, 0, kConditionName, kOneUnevaluated,
                     nullptr, 0);
    RegisterFunction("SDevNodes", &SDevObjects<Nodes>, kRealType, 2, 0, kNodeAggregateNames, kTwoUnevaluated,
                     nullptr, 0);
    RegisterFunction("AverageNodes", &AverageObjects<Nodes>, kRealType, 2, 0, kNodeAggregateNames, kTwoUnevaluated,
                     nullptr, 0);
    RegisterFunction("SumNodes", &SumObjects<Nodes>, kRealType, 2, 0, kNodeAggregateNames, kTwoUnevaluated, nullptr,
                     0);
    RegisterFunction("CountElements", &CountObjects<Elements>, kIntegerType, 1, 0, kConditionName, kOneUnevaluated,
                     nullptr, 0);
    RegisterFunction("SDevElements", &SDevObjects<Elements>, kRealType, 2, 0, kElemAggregateNames, kTwoUnevaluated,
                     nullptr, 0);
    RegisterFunction("AverageElements", &AverageObjects<Elements>, kRealType, 2, 0, kElemAggregateNames,
                     kTwoUnevaluated, nullptr, 0);
    RegisterFunction("SumElements", &SumObjects<Elements>, kRealType, 2, 0, kElemAggregateNames, kTwoUnevaluated,
                     nullptr, 0);
}

AMeshLayerFunCx::~AMeshLayerFunCx() = default;

std::int32_t AMeshLayerFunCx::ArgumentFlags(const std::string& name) {
    // The name is compared in upper case, so the lists below must be written in upper case to
    // match. They hold the twelve functions with unevaluated arguments; a new one has to be added
    // to the list of its kind, or it gets 0.
    const std::string upper = UpperCasedName(name);
    for (const char* node : {"COUNTNODES", "SDEVNODES", "AVERAGENODES", "SUMNODES", "CALCATNODENUMBER",
                             "CALCATNODEINDEX"}) {
        if (upper == node) return kLayerAndNodeParameters;
    }
    for (const char* element : {"COUNTELEMENTS", "SDEVELEMENTS", "AVERAGEELEMENTS", "SUMELEMENTS",
                                "CALCATELEMNUMBER", "CALCATELEMINDEX"}) {
        if (upper == element) return kLayerAndElementParameters;
    }
    // Functions such as NumNodes and BandWidth end here: they take no unevaluated argument whose
    // names would need resolving.
    return 0;
}

void AMeshLayerFunCx::CategoryName(std::string& out) { out = "Mesh"; }

// The cast holds because the constructor accepts nothing but an AMeshLayer and hands that to the
// base class.
AMeshLayer* AMeshLayerFunCx::GetMeshLayer() const { return static_cast<AMeshLayer*>(GetLayer()); }

// What the rest of the program reads off a mesh layer: the colour range and
// the extremes of a parameter, the override test, the cells of the values
// windows, the vertices and triangles handed to contouring with the node
// values, the binding of an evaluation context, and plug-in access to the
// nodes and elements.  Every value goes through the mesh's override tables.
#include "meshlayers/AMeshLayer.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <span>

#include "document/layers/AParameterInfo.h"
#include "document/layers/XPlugInObjects.h"
#include "expression/AExpression.h"
#include "expression/AParseNode.h"
#include "expression/AProgram.h"
#include "expression/DirectEvaluation.h"
#include "expression/ExpressionValues.h"
#include "framework/AProgressDialog.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/RunInParts.h"
#include "geometry/AElement.h"
#include "kit/objects/wgt.h"

namespace {

// Long loops show the wait cursor every this many objects.
constexpr std::int32_t kWaitCursorStep = 50;
// The topology hand-over moves the progress bar every this many nodes.
constexpr std::int32_t kProgressStep = 100;
// The share of the progress bar that the topology hand-over fills.
constexpr std::int32_t kTopologyProgress = 10;
// Fewer nodes or elements than this are read on the calling thread alone.
constexpr std::size_t kLeastItemsAPart = 32768;

void ShowWaitCursor(ALayer& layer, std::int32_t i) {
    // Callers pass their loop index, so the cursor is renewed at 0, 50, 100 and so on. Passing 0
    // renews it unconditionally.
    if (i % kWaitCursorStep != 0) return;
    if (kit::Widget* port = layer.GetPort()) WGT_UseWaitCursor(port);
}

// The value as a plain real; false for a special value or one that does not
// convert.
bool RealOf(const GeneralValue& value, double& out) {
    if (value.IsSpecial()) return false;
    if (value.Type() == valuetype::kReal) {
        out = value.RealValue();
    } else {
        ADataHandler* handler = value.Handler();
        GeneralValue real;
        // Types other than real are converted by their own handler. A missing handler, a failed
        // conversion or a special result all count as no value.
        if (handler == nullptr || handler->ToReal(value, real, nullptr, 0) == 0 || real.IsSpecial()) return false;
        // The handler may answer with an integer, which has to be read through its own accessor.
        out = real.Type() == valuetype::kInteger ? real.IntegerValue() : real.RealValue();
    }
    // NaN is refused here because it compares false with everything and would upset the minimum
    // and maximum taken by the callers.
    return !std::isnan(out);
}

// Whether the formula, parsed if it is not yet, is plain arithmetic that
// runs in blocks of positions and reads nothing of the object: evaluating it
// at the positions of many objects gives what it gives at each object.
// A call that may read the object of its context stays node by node.
bool RunsInBlocksOfAnyObject(AExpression& expression) {
    // Asking for the result handler makes the expression parse itself. If there is still no tree
    // afterwards, the formula cannot run in blocks.
    if (expression.Tree() == nullptr) expression.ResultHandler(1);
    AParseNode* tree = expression.Tree();
    if (tree == nullptr) return false;
    const AProgram* program = tree->TryProgram();
    return program != nullptr && program->RunsInBlocks() && program->IsClosed() && program->IgnoresObject();
}

// Every node's value of such a formula, in node order, a block of nodes at
// a time.  `places`, when given, holds every node's position in node order
// in one array (a contouring topology built from the mesh as it is), read
// instead of the nodes scattered in memory.
template <class Values>
void EvaluateNodesInBlocks(AMeshLayer& layer, AEvaluateContext& context, AExpression& expression,
                           const ATopologyHandler* places, Values& values) {
    const std::vector<AGraphicNode*>& nodes = layer.GetGraphicMesh().Nodes();
    // Sized in advance, since each block writes its results directly into its own stretch of the
    // array.
    values.resize(nodes.size());
    // The object word stays the layer's: the formula reads none.
    context.fKey0 = 0;
    constexpr std::size_t kChunk = 1024;
    ARealPoint positions[kChunk];
    // With 2500 nodes the blocks hold 1024, 1024 and 452 positions; the minimum below cuts the
    // last one.
    for (std::size_t first = 0; first < nodes.size(); first += kChunk) {
        ShowWaitCursor(layer, 0);
        const std::size_t count = std::min(kChunk, nodes.size() - first);
        // The topology's places are read where they lie.
        std::span<const ARealPoint> block(positions, count);
        if (places != nullptr) {
            // Relies on the places having one entry per node in the same order. The caller passes
            // them only while TopologyStands holds.
            block = std::span<const ARealPoint>(places->Places().data() + first, count);
        } else {
            for (std::size_t k = 0; k < count; ++k) positions[k] = nodes[first + k]->Position();
        }
        expression.EvaluatePositions(context, block, std::span<double>(values.data() + first, count));
    }
}

// The cell text of a value by its handler with its default number format;
// special values by their names.
std::string CellText(ADataHandler* handler, const GeneralValue& value) {
    // Special values have no number to format, and without a handler there is nothing to format
    // with, so both take the same way out.
    if (value.IsSpecial() || handler == nullptr) return ADataHandler::SpecialValueText(value);
    GeneralValue text;
    handler->Format(value, text, nullptr, nullptr);
    return expr::TextOf(text);
}

std::string IntegerText(std::int32_t n) {
    return CellText(ADataHandlerManager::FindByName("Integer"), GeneralValue::Integer(n));
}

std::string RealText(double x) { return CellText(ADataHandlerManager::FindByName("Real"), GeneralValue::Real(x)); }

// Both object kinds by their handles alone: codes 65 to 67 of the host
// callback.  A handle is used only when a live mesh layer holds it.
class MeshPlugInObjects : public XPlugInObjects {
public:
    // One instance serves one kind. A handle of the other kind fails the kind test in Element or
    // Position and gets 0.
    explicit MeshPlugInObjects(std::int32_t kind) : kind_(kind) {}

    std::int32_t VertexCount(void* object) override {
        AGraphicElement* handle = Element(object);
        return handle != nullptr ? handle->GetElement()->NodeCount() : 0;
    }
    std::int32_t VertexAt(void* object, std::int32_t index, double& x, double& y) override {
        AGraphicElement* handle = Element(object);
        if (handle == nullptr) return 0;
        const AElement* element = handle->GetElement();
        // The index is checked as 32 bits before it is narrowed to 16 below; the other way round a
        // large index could wrap into the valid range.
        if (index < 0 || index >= element->NodeCount()) return 0;
        const ARealPoint p = element->GetNode(static_cast<std::int16_t>(index))->Position();
        x = p.x;
        y = p.y;
        return 1;
    }
    std::int32_t Position(void* object, double& x, double& y) override {
        // The handle comes from outside as a bare pointer, so it is looked up among the live
        // layers before it is cast and read.
        if (kind_ != ALayer::kPlugInNodes || AMeshLayer::FindHolder(kind_, object) == nullptr) return 0;
        const ARealPoint p = static_cast<AGraphicNode*>(object)->Position();
        x = p.x;
        y = p.y;
        return 1;
    }

private:
    AGraphicElement* Element(void* object) const {
        if (kind_ != ALayer::kPlugInElements || AMeshLayer::FindHolder(kind_, object) == nullptr) return nullptr;
        return static_cast<AGraphicElement*>(object);
    }
    std::int32_t kind_;
};

// The initializer runs for its effect: it registers one handler for each kind. Both handlers are
// statics, so the pointers passed to Install stay valid after the lambda returns.
const bool gPlugInAccessInstalled = [] {
    static MeshPlugInObjects elements(ALayer::kPlugInElements);
    static MeshPlugInObjects nodes(ALayer::kPlugInNodes);
    XPlugInObjects::Install(ALayer::kPlugInElements, &elements);
    XPlugInObjects::Install(ALayer::kPlugInNodes, &nodes);
    return true;
}();

}  // namespace

// --- Colouring ---

void AMeshLayer::GetAutoRange(double& minimum, double& maximum) {
    (void)gPlugInAccessInstalled;
    // The range 0 to 100 stands whenever there is nothing to measure: no colouring expression, no
    // result handler, an empty mesh, or no value that converts to a real.
    minimum = 0.0;
    maximum = 100.0;
    // Resets the layer's own context, which the loops below then move from object to object.
    SetEvaluateContext(nullptr, 1, 0);
    AExpression* expression = GetColoringExpression();
    if (expression == nullptr || expression->ResultHandler(0) == nullptr) return;
    AEvaluateContext& context = GetOwnEvaluateContext();
    bool any = false;
    double low = 0.0;
    double high = 0.0;
    auto take = [&](std::size_t i) {
        ShowWaitCursor(*this, static_cast<std::int32_t>(i));
        GeneralValue value;
        context.Evaluate(value, expression, -1, kValueCacheKey);
        double v = 0.0;
        // Values that are special or do not convert are left out of the range instead of ending
        // the search.
        if (!RealOf(value, v)) return;
        // The first value sets both ends. Starting from 0 instead would wrongly pull 0 into a
        // range such as 5 to 9.
        if (!any) {
            low = high = v;
            any = true;
        } else {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    };
    if (ColoursByNodeParameter()) {
        // The elements' means lie within the nodes' range.
        mesh_.NodeOverridesInto(context);
        const std::vector<AGraphicNode*>& nodes = mesh_.Nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            mesh_.PlaceOn(context, nodes[i]);
            take(i);
        }
        // The layer's own context goes back to its elements.
        SetEvaluateContext(nullptr, 1, 0);
    } else {
        const std::vector<AGraphicElement*>& handles = mesh_.Elements();
        for (std::size_t i = 0; i < handles.size(); ++i) {
            mesh_.PlaceOn(context, handles[i]);
            take(i);
        }
    }
    if (!any) return;
    minimum = low;
    maximum = high;
}

// Finds the parameter that owns the colouring expression by comparing pointers; the first match
// decides. The answer is yes only for a pure node parameter: a layer parameter, or an expression
// not in the list, is coloured by elements.
bool AMeshLayer::ColoursByNodeParameter() {
    AExpression* expression = GetColoringExpression();
    if (expression == nullptr) return false;
    ParametersInfoBlock& parameters = GetLayerInfo().GetParameterList();
    for (std::int32_t i = 0; i < parameters.Count(); ++i) {
        if (parameters[i]->GetExpression() != expression) continue;
        const std::int32_t kind = parameters[i]->GetKind();
        return (kind & kNodeParameters) != 0 && (kind & (kLayerParameters | kElementParameters)) == 0;
    }
    return false;
}

// Evaluates the expression at each node of the element and averages. The mean is all or nothing:
// values 2, 4 and 9 give 5, but a single node without a usable value makes the result NaN, as does
// an element without nodes.
GeneralValue AMeshLayer::MeanOfNodeValues(const AElement& element, AExpression* expression) {
    const std::int32_t count = element.NodeCount();
    if (expression == nullptr || count <= 0) return GeneralValue::Special(valuetype::kNaN);
    // Works on a copy, so that the layer's context stays on the object it was placed on while this
    // one visits the nodes.
    AEvaluateContext context(GetEvaluateContext());
    mesh_.NodeOverridesInto(context);
    double sum = 0.0;
    for (std::int16_t i = 0; i < count; ++i) {
        mesh_.PlaceOn(context, static_cast<AGraphicNode*>(element.GetNode(i)));
        GeneralValue value;
        context.Evaluate(value, expression, -1, kValueCacheKey);
        double v = 0.0;
        if (!RealOf(value, v)) return GeneralValue::Special(valuetype::kNaN);
        sum += v;
    }
    return GeneralValue::Real(sum / count);
}

void AMeshLayer::SetAutomaticUpdate(std::int32_t flag) {
    ALayer::SetAutomaticUpdate(flag);
    // The flag is inverted: the element cache context is switched on when automatic updating is
    // off.
    mesh_.SetElementCacheContext(flag == 0 ? 1 : 0);
}

// --- Overrides and extremes ---

bool AMeshLayer::HasOverrideValues(std::int32_t mask, std::int32_t index) {
    AExpression* expression = GetParameterExpression(mask, index);
    if (expression == nullptr) return false;
    // An entry in either table is enough, since a layer parameter may be overridden at nodes as
    // well as at elements.
    return mesh_.GetNodeOverrides().IsTableEmpty(expression) == 0 ||
           mesh_.GetElementOverrides().IsTableEmpty(expression) == 0;
}

void AMeshLayer::ClearOverrideValues(std::int32_t mask, std::int32_t index) {
    AExpression* expression = GetParameterExpression(mask, index);
    if (expression == nullptr) return;
    for (AOverrideValues* table : {static_cast<AOverrideValues*>(&mesh_.GetNodeOverrides()),
                                   static_cast<AOverrideValues*>(&mesh_.GetElementOverrides())}) {
        // Tables exist per expression, so the one to be cleared is looked for first.
        if (table->HasTable(expression) != 0) table->ClearTable(expression);
    }
}

// Runs over all objects the parameter applies to and keeps the largest or smallest real value. The
// result is NA unless at least one value converts to a real.
void AMeshLayer::ParameterExtreme(GeneralValue& out, std::int32_t index, bool largest) {
    out = GeneralValue::Special(valuetype::kNA);
    AExpression* expression = GetParameterExpression(kAllParameters, index);
    // The test is on elements: a mesh of nodes alone gives NA for every parameter, node parameters
    // included.
    if (mesh_.ElementCount() == 0 || expression == nullptr || expression->ResultHandler(0) == nullptr) return;
    const std::int32_t kind = GetLayerInfo().GetParameterKind(index);
    AEvaluateContext context = GetEvaluateContext();
    // Prepares the local copy without locating an element, because the loops place it on each
    // object themselves.
    SetEvaluateContext(&context, 0, 0);
    bool any = false;
    double result = 0.0;
    auto visit = [&](std::int32_t i) {
        ShowWaitCursor(*this, i);
        GeneralValue value;
        context.Evaluate(value, expression, -1, kValueCacheKey);
        double v = 0.0;
        if (!RealOf(value, v)) return;
        // The first value is taken as it is. For the values 4, 7, 2 the result goes 4, 7, 7 when
        // the largest is sought and 4, 4, 2 when the smallest is.
        if (!any || (largest ? v > result : v < result)) result = v;
        any = true;
    };
    // A node parameter skips the elements and an element parameter skips the nodes. A layer
    // parameter has neither bit and is visited at both, so its extreme covers both sets of
    // positions.
    if ((kind & AParameterInfo::kNodeKind) == 0) {
        mesh_.ElementOverridesInto(context);
        const std::vector<AGraphicElement*>& handles = mesh_.Elements();
        for (std::size_t i = 0; i < handles.size(); ++i) {
            mesh_.PlaceOn(context, handles[i]);
            visit(static_cast<std::int32_t>(i));
        }
    }
    if ((kind & AParameterInfo::kElementKind) == 0) {
        mesh_.NodeOverridesInto(context);
        const std::vector<AGraphicNode*>& nodes = mesh_.Nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            mesh_.PlaceOn(context, nodes[i]);
            visit(static_cast<std::int32_t>(i));
        }
    }
    if (any) out = GeneralValue::Real(result);
}

void AMeshLayer::GetParameterMinimum(GeneralValue& out, std::int32_t index) { ParameterExtreme(out, index, false); }

void AMeshLayer::GetParameterMaximum(GeneralValue& out, std::int32_t index) { ParameterExtreme(out, index, true); }

// --- Contouring ---

AMeshLayer::TopologySource AMeshLayer::CurrentTopologySource() const {
    // A snapshot of everything the topology depends on; comparing two of them tells whether it is
    // out of date. The geometry and corner counters belong to the classes, not to this mesh, so a
    // change in another mesh may also outdate this one. That costs a rebuild but gives no wrong
    // result. A new kind of mesh change must move one of these counters.
    return TopologySource{true,
                          mesh_.ElementArrangement(),
                          mesh_.NodeArrangement(),
                          AGraphicNode::GeometryGeneration(),
                          AGraphicElement::CornerGeneration(),
                          topology_.StructureGeneration()};
}

// Fills xs and ys with the node positions in mesh order and makes sure topology_ matches the mesh.
// If it still stands, the positions are copied from it and the triangles are kept; otherwise nodes
// and triangles are built anew and the topology gets a new stamp.
void AMeshLayer::BuildTopology(ARealBlock& xs, ARealBlock& ys, AObject* progress) {
    xs.Clear();
    ys.Clear();
    auto* dialog = dynamic_cast<AProgressDialog*>(progress);
    const std::vector<AGraphicNode*>& nodes = mesh_.Nodes();
    const auto n = static_cast<std::int32_t>(nodes.size());
    // The same mesh gives the same nodes and triangles: only the values go.
    const bool standing = TopologyStands();
    if (standing) {
        topology_.ClearValues();
    } else {
        // Marked as not built before anything is cleared. Should the build be broken off by an
        // exception, TopologyStands then answers no, because a current source always has this flag
        // set.
        topologyBuiltFrom_.built = false;
        topology_.Clear();
    }
    // Room for one more, so that the count is set without growing; every
    // slot is then written in place.
    xs.SetCapacity(n + 1);
    ys.SetCapacity(n + 1);
    xs.SetCount(n);
    ys.SetCount(n);
    double* x = xs.Data();
    double* y = ys.Data();
    // The nodes (or a standing topology's places) and the elements are
    // read in parts on several threads; the calling thread's part (the
    // first) moves the progress bar.
    const auto showProgress = [dialog](std::size_t done, std::size_t of, std::int32_t from, std::int32_t to) {
        if (dialog != nullptr && of > 0 && done % kProgressStep == 0) {
            const double share = static_cast<double>(done) / static_cast<double>(of);
            dialog->SetValue(from + static_cast<double>(to - from) * share, 0);
        }
    };
    if (standing) {
        // A standing topology holds the nodes' places, in one array.
        const ARealPoint* places = topology_.Places().data();
        RunInParts(nodes.size(), kLeastItemsAPart, [&](std::size_t part, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                if (part == 0) showProgress(i, end, 0, kTopologyProgress);
                x[i] = places[i].x;
                y[i] = places[i].y;
            }
        });
        // The stamp is left alone here: an unchanged stamp tells the reader of SamplePointsStamp
        // that the points are the same as before.
        return;
    }
    // The parts cover separate index ranges and write to separate slots, so they need no lock.
    RunInParts(nodes.size(), kLeastItemsAPart, [&](std::size_t part, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (part == 0) showProgress(i, end, 0, kTopologyProgress / 2);
            const ARealPoint& p = nodes[i]->Position();
            x[i] = p.x;
            y[i] = p.y;
        }
    });
    // Has to wait until all parts are done, and must come before the triangles, whose corners
    // refer to these nodes by index.
    topology_.AddNodes(xs, ys);
    // One triangle per element; a quadrilateral makes two.  Each part
    // counts its triangles first, so that each knows where its own go.
    const std::vector<AGraphicElement*>& elements = mesh_.Elements();
    const auto cornersOf = [](const AGraphicElement* handle) {
        // Both passes over the elements take the corner count from here, so they agree on the
        // number of triangles. Nodes after the fourth are not used.
        return std::min<std::int16_t>(handle->GetElement()->NodeCount(), 4);
    };
    // One slot more than there are parts: part p leaves its count in slot p + 1, and slot 0 stays
    // 0 as the start of the first part.
    std::vector<std::size_t> firstOfPart(PartsFor(elements.size(), kLeastItemsAPart) + 1, 0);
    RunInParts(elements.size(), kLeastItemsAPart, [&](std::size_t part, std::size_t begin, std::size_t end) {
        std::size_t count = 0;
        for (std::size_t e = begin; e < end; ++e) count += cornersOf(elements[e]) > 3 ? 2 : 1;
        firstOfPart[part + 1] = count;
    });
    // Turns counts into starting places. Three parts with 3, 5 and 4 triangles hold 0, 3, 5, 4 and
    // become 0, 3, 8, 12: part 1 writes 3 to 7, and the last entry is the total.
    for (std::size_t part = 1; part < firstOfPart.size(); ++part) firstOfPart[part] += firstOfPart[part - 1];
    // All the room is made at once, before the threads start, so that nothing is moved while they
    // write into it.
    const std::span<ATopologyCorners> triangles = topology_.AppendTriangleRoom(firstOfPart.back());
    // A node's store index is its index in the mesh, which the node knows.
    RunInParts(elements.size(), kLeastItemsAPart, [&](std::size_t part, std::size_t begin, std::size_t end) {
        // This pass must be cut into the same parts as the counting pass, which is why it uses the
        // same size and the same least number of items. Otherwise the starting places would not
        // fit.
        std::size_t t = firstOfPart[part];
        for (std::size_t e = begin; e < end; ++e) {
            if (part == 0) showProgress(e, end, kTopologyProgress / 2, kTopologyProgress);
            const AElement* element = elements[e]->GetElement();
            std::int32_t corner[4] = {0, 0, 0, 0};
            const std::int16_t count = cornersOf(elements[e]);
            for (std::int16_t k = 0; k < count; ++k) {
                corner[k] = static_cast<const AGraphicNode*>(element->GetNode(k))->MeshSlot();
            }
            triangles[t++] = ATopologyCorners{{corner[0], corner[1], corner[2]}};
            // The quadrilateral is cut along the diagonal from its first to its third corner, and
            // both halves keep its direction of rotation. Corners 7, 8, 12, 11 give the triangles
            // 7, 8, 12 and 12, 11, 7.
            if (count > 3) triangles[t++] = ATopologyCorners{{corner[2], corner[3], corner[0]}};
        }
        assert(t == firstOfPart[part + 1]);
    });
    // Recorded last because the snapshot includes the topology's own structure counter, which has
    // to be read after the nodes and triangles are in.
    topologyBuiltFrom_ = CurrentTopologySource();
    static std::atomic<std::uint64_t> lastStamp{0};
    // The counter is shared by all mesh layers and is atomic, so two builds do not get the same
    // stamp. The first stamp is 1, which leaves 0 free for SamplePointsStamp to mean that no
    // topology stands.
    topologyStamp_ = ++lastStamp;
}

bool AMeshLayer::TopologyStands() const {
    // The vertex count is compared as well, because the copying in BuildTopology reads one place
    // per node and would otherwise run past the end.
    return topologyBuiltFrom_ == CurrentTopologySource() &&
           static_cast<std::size_t>(topology_.VertexCount()) == mesh_.Nodes().size();
}

std::uint64_t AMeshLayer::SamplePointsStamp() { return TopologyStands() ? topologyStamp_ : 0; }

void AMeshLayer::GetParameterValuesAt(const std::string& name, std::span<const double> xs,
                                      std::span<const double> ys, std::vector<double>& values) {
    // A template cannot be virtual, so each kind of array has its own entry point that leads to
    // the shared template.
    ParameterValuesAt(name, xs, ys, values);
}

void AMeshLayer::GetParameterValueArrayAt(const std::string& name, std::span<const double> xs,
                                          std::span<const double> ys, AValueArray& values) {
    ParameterValuesAt(name, xs, ys, values);
}

template <class Values>
void AMeshLayer::ParameterValuesAt(const std::string& name, std::span<const double> xs, std::span<const double> ys,
                                   Values& values) {
    // For a layer or node parameter, xs and ys are not read: the result is one value per node in
    // mesh order, so the points passed must be those from BuildTopology. Other names are left to
    // LayerParameterValuesAt, which does get the points.
    const AParameterInfo* parameter = nullptr;
    ParametersInfoBlock& parameters = GetLayerInfo().GetParameterList();
    for (std::int32_t i = 0; i < parameters.Count() && parameter == nullptr; ++i) {
        const std::int32_t kind = parameters[i]->GetKind();
        // Element parameters are passed over even when the name matches, since they have no value
        // at a node. The first match wins.
        if ((kind & (kLayerParameters | kNodeParameters)) != 0 && parameters[i]->GetName() == name) {
            parameter = parameters[i];
        }
    }
    if (parameter == nullptr) {
        LayerParameterValuesAt(name, xs, ys, values);
        return;
    }
    values.clear();
    AExpression* expression = parameter->GetExpression();
    const std::vector<AGraphicNode*>& nodes = mesh_.Nodes();
    values.reserve(nodes.size());
    AEvaluateContext context = GetEvaluateContext();
    mesh_.NodeOverridesInto(context);
    // Where no node holds a value of its own and the layer evaluates its
    // formulas directly, each node's value is the formula's at the node:
    // the override lookup and the stored values are passed over, and a
    // formula of plain arithmetic on the position runs a block of nodes at
    // a time.  The values are those of the node-by-node way.
    const bool plain = expression != nullptr && mesh_.GetNodeOverrides().IsTableEmpty(expression) != 0 &&
                       expr::EvaluatesDirectly(context);
    // Checked after the plain test, so the formula is parsed and examined only when the override
    // lookup can be left out anyway.
    if (plain && RunsInBlocksOfAnyObject(*expression)) {
        // A topology built from the mesh as it is holds the same places.
        EvaluateNodesInBlocks(*this, context, *expression, TopologyStands() ? &topology_ : nullptr, values);
        return;
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        ShowWaitCursor(*this, static_cast<std::int32_t>(i));
        // A parameter without an expression gives 0 at every node.
        double v = 0.0;
        if (expression != nullptr) {
            mesh_.PlaceOn(context, nodes[i]);
            GeneralValue value;
            if (plain) {
                // Evaluates the formula itself, without the override tables or the cache key of
                // the other branch.
                expression->Evaluate(context, value);
            } else {
                context.Evaluate(value, expression, -1, kValueCacheKey);
            }
            // A plain real is taken without conversion, which is the quick way. If it is NaN it
            // stays NaN, the same result as the conversion below would lead to.
            if (value.Type() == valuetype::kReal && !value.IsSpecial()) {
                v = value.RealValue();
            } else if (!RealOf(value, v)) {
                // NaN keeps the place of a node without a usable value. Leaving it out would shift
                // all later values to the wrong nodes.
                v = std::nan("");
            }
        }
        values.push_back(v);
    }
}

// --- Evaluation context ---

void AMeshLayer::SetEvaluateContext(AEvaluateContext* context, std::int32_t copy, std::int32_t locate) {
    // A null context means the layer's own one. The base class is always given a real target, so
    // that the mesh's steps below work on the same context.
    AEvaluateContext& target = context != nullptr ? *context : GetOwnEvaluateContext();
    ALayer::SetEvaluateContext(&target, copy, locate);
    mesh_.ElementOverridesInto(target);
    // Without locating, no element is chosen here; the caller places the context on its object
    // itself.
    if (locate == 0) return;
    const std::int32_t at = mesh_.ElementContaining(ARealPoint(target.fX, target.fY));
    if (at >= 0) {
        // The position is looked up in the mesh, and the element found there becomes the key, so
        // that its override values apply.
        mesh_.GetElementOverrides().PlaceKey(target, 0, AElemOverrideValues::KeyOf(mesh_.GetElementHandle(at)));
    } else {
        // Outside all elements the keys are reset, so that no element from an earlier call stays
        // behind in them.
        target.fKey0 = 0;
        target.fKey1 = -1;
    }
}

// --- Values windows ---

AMesh* AMeshLayer::GetAbstractMesh() { return &mesh_; }

// The parameter index counts layer and node parameters together, not the full list. An index out
// of range for either the parameter or the node gives NA.
GeneralValue AMeshLayer::NodeParameterValue(std::int32_t parameter, std::int32_t node) {
    constexpr std::int32_t kNodeAndLayer = kLayerParameters | kNodeParameters;
    if (parameter < 0 || parameter >= CountParameters(kNodeAndLayer) || node < 0 || node >= mesh_.NodeCount()) {
        return GeneralValue::Special(valuetype::kNA);
    }
    return mesh_.NodeValueAt(GetParameterExpression(kNodeAndLayer, parameter), node, GetDocument());
}

// The column counts leave out column 0, which shows row numbers. With two parameters the node
// table has 5 columns, for the number, x, y and the two values, and the element table has 3. Any
// word but the node table's gets the element table.
AValuesTable AMeshLayer::DescribeValuesTable(std::intptr_t windowWord) {
    if (windowWord == kNodeTableWord) {
        return {.rows = mesh_.NodeCount(),
                .columns = CountParameters(kLayerParameters | kNodeParameters) + 3,
                .kindName = "Node",
                .titleSuffix = " Layer (Nodes)"};
    }
    return {.rows = mesh_.ElementCount(),
            .columns = CountParameters(kLayerParameters | kElementParameters) + 1,
            .kindName = "Element",
            .titleSuffix = " Layer (Elements)"};
}

AValuesWindowState& AMeshLayer::ValuesWindowState(std::intptr_t windowWord) {
    return windowWord == kNodeTableWord ? nodeWindow_ : elementWindow_;
}

// Row 0 holds the titles and column 0 the row numbers, so data start at row 1 and column 1. In the
// node table row 3, column 5 shows the second parameter (index 1) of the node at index 2. Cells
// outside the table stay empty.
void AMeshLayer::GetValuesCellText(std::string& out, std::intptr_t windowWord, std::int32_t row,
                                   std::int32_t column) {
    out.clear();
    const bool nodes = windowWord == kNodeTableWord;
    const std::int32_t mask = nodes ? kLayerParameters | kNodeParameters : kLayerParameters | kElementParameters;
    // Equals the length of the matching title array below, so the comparison with it also keeps
    // the title index in range.
    const std::int32_t firstParameterColumn = nodes ? 4 : 2;
    if (row < 0 || column < 0) return;
    if (row == 0) {
        static const char* const kNodeTitles[] = {"", "N", "X", "Y"};
        static const char* const kElementTitles[] = {"", "N"};
        if (column < firstParameterColumn) {
            out = nodes ? kNodeTitles[column] : kElementTitles[column];
        } else if (column - firstParameterColumn < CountParameters(mask)) {
            GetParameterName(out, mask, column - firstParameterColumn);
        }
        return;
    }
    if (column == 0) {
        // This is the row's place in the table; the next column shows the number the object
        // carries, which is read from the object and need not be the same.
        out = IntegerText(row);
        return;
    }
    const std::int32_t i = row - 1;
    // Tested before any object is fetched, as the window may ask for rows beyond the last one.
    if (i >= (nodes ? mesh_.NodeCount() : mesh_.ElementCount())) return;
    if (nodes) {
        AGraphicNode* node = mesh_.GetGraphicNode(i);
        if (column == 1) {
            out = IntegerText(node->GetNumber());
            return;
        }
        if (column == 2 || column == 3) {
            out = RealText(column == 2 ? node->Position().x : node->Position().y);
            return;
        }
    } else if (column == 1) {
        out = IntegerText(mesh_.GetElement(i)->GetNumber());
        return;
    }
    const std::int32_t p = column - firstParameterColumn;
    if (p >= CountParameters(mask)) return;
    AExpression* expression = GetParameterExpression(mask, p);
    if (expression == nullptr) return;
    // Reads through the mesh by index, so the cell shows an override where the object has one. The
    // handler of the parameter then decides how the value is written.
    const GeneralValue value = nodes ? mesh_.NodeValueAt(expression, i, GetDocument())
                                     : mesh_.ElementValueAt(expression, i, GetDocument());
    out = CellText(GetParameterHandler(mask, p), value);
}

// --- Plug-in access ---

std::int32_t AMeshLayer::CountPlugInObjects(APIEHostContext* context, std::int32_t objectKind) {
    if (objectKind == kPlugInElements) return mesh_.ElementCount();
    if (objectKind == kPlugInNodes) return mesh_.NodeCount();
    pieobjects::PutMessage(context, pieobjects::kMeshOnly);
    return 0;
}

// The pointer returned is the mesh's own object, not a copy. Later calls check it again with
// HoldsPlugInObject, since the object may be gone by then.
void* AMeshLayer::GetPlugInObject(APIEHostContext* context, std::int32_t objectKind, std::int32_t index) {
    if (objectKind != kPlugInElements && objectKind != kPlugInNodes) {
        pieobjects::PutMessage(context, pieobjects::kMeshOnly);
        return nullptr;
    }
    const bool elements = objectKind == kPlugInElements;
    if (!pieobjects::CheckIndex(context, index, elements ? mesh_.ElementCount() : mesh_.NodeCount())) return nullptr;
    if (elements) return mesh_.GetElementHandle(index);
    return mesh_.GetGraphicNode(index);
}

// Reads several parameters of one object, each into its own output in the type asked for. A
// parameter that fails does not end the loop: the others are still stored, and the result 0 says
// that at least one is missing.
std::int32_t AMeshLayer::GetObjectParameterValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                                  std::int32_t count, const std::int32_t* types,
                                                  const std::int16_t* parameters, void* const* outs) {
    if (objectKind != kPlugInElements && objectKind != kPlugInNodes) {
        pieobjects::PutMessage(context, pieobjects::kMeshOnly);
        return 0;
    }
    // Must come before the casts further down, which trust the pointer to be of the kind named.
    if (!HoldsPlugInObject(objectKind, object)) {
        pieobjects::PutMessage(context, objectKind == kPlugInElements ? kNotAnElement : kNotANode);
        return 0;
    }
    // Layer parameters have a value at both kinds of object; node and element parameters only at
    // their own.
    const std::int32_t fits = objectKind == kPlugInElements ? kLayerParameters | kElementParameters
                                                            : kLayerParameters | kNodeParameters;
    std::int32_t result = 1;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t p = parameters[i];
        // The index counts the full parameter list, unlike the filtered index of the values
        // windows. For a parameter that does not fit, the output is left untouched.
        if (p < 0 || p >= CountParameters(kAllParameters) ||
            (GetLayerInfo().GetParameterKind(p) & fits) == 0) {
            result = 0;
            continue;
        }
        AExpression* expression = GetParameterExpression(kAllParameters, p);
        if (expression == nullptr) {
            result = 0;
            continue;
        }
        const GeneralValue value =
            objectKind == kPlugInElements
                ? mesh_.ElementValue(expression, static_cast<AGraphicElement*>(object), GetDocument())
                : mesh_.NodeValue(expression, static_cast<AGraphicNode*>(object), GetDocument());
        if (!pieobjects::StoreValueWord(value, types[i], outs[i])) result = 0;
    }
    return result;
}

void AMeshLayer::AddOverrideParameter(std::int32_t kind, AExpression* parameter) {
    // Other table kinds are ignored here and in RemoveOverrideParameter, and HasOverrideParameter
    // answers 0 for them.
    if (kind != AGraphicMesh::kNodeTable && kind != AGraphicMesh::kElementTable) return;
    mesh_.AddOverrideParameter(kind, parameter, nullptr);
}

void AMeshLayer::RemoveOverrideParameter(std::int32_t kind, AExpression* parameter) {
    if (kind != AGraphicMesh::kNodeTable && kind != AGraphicMesh::kElementTable) return;
    mesh_.RemoveOverrideParameter(kind, parameter);
}

std::int32_t AMeshLayer::HasOverrideParameter(std::int32_t kind, AExpression* parameter) {
    if (kind != AGraphicMesh::kNodeTable && kind != AGraphicMesh::kElementTable) return 0;
    return mesh_.OverrideParameterExists(kind, parameter);
}

// FindHolder searches this list, so a layer must be in it for as long as its objects may be used
// through plug-in handles, and must be out of it once destroyed.
std::vector<AMeshLayer*>& AMeshLayer::LiveLayers() {
    static std::vector<AMeshLayer*> layers;
    return layers;
}

bool AMeshLayer::HoldsPlugInObject(std::int32_t objectKind, const void* object) {
    if (object == nullptr) return false;
    if (objectKind == kPlugInElements) return mesh_.HoldsElement(object);
    if (objectKind == kPlugInNodes) return mesh_.HoldsNode(object);
    return false;
}

// Asks each live layer in turn whether it holds the object. Null means that no live layer does,
// and callers then refuse the handle without reading it.
AMeshLayer* AMeshLayer::FindHolder(std::int32_t objectKind, const void* object) {
    for (AMeshLayer* layer : LiveLayers()) {
        if (layer->HoldsPlugInObject(objectKind, object)) return layer;
    }
    return nullptr;
}

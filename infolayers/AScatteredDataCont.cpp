// The scattered data container: storing points, values and triangles,
// duplicate removal and triangulation, the hand-over to the layer's
// topology, reading a mesh layer's nodes, and the stream body.
#include "infolayers/AScatteredDataCont.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XOverlaySource.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "framework/AProgressDialog.h"
#include "framework/Alerts.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "framework/base/XProgress.h"
#include "geometry/AElement.h"
#include "geometry/AMesh.h"
#include "geometry/AXformMatrix.h"
#include "geometry/DelaunayTriangulation.h"
#include "geometry/XTopologyHandler.h"
#include "infolayers/DataFileSupport.h"
#include "kit/objects/wgt.h"

namespace {

// The topology of a layer that serves overlays, or none.
XTopologyHandler* TopologyOf(ALayer* layer) {
    // A null answer is normal here: both callers test for it and then leave the topology step out.
    XOverlaySource* source = OverlaySourceOf(layer);
    return source != nullptr ? source->GetTopologyHandler() : nullptr;
}

constexpr const char* kDuplicatesRemoved = "Some duplicated points in the data were removed.";
// Above this many node values a read from a mesh layer shows its progress.
constexpr std::int64_t kValuesWorthProgress = 1000;
// A run of equal x longer than this is searched for equal y through a set.
constexpr std::int32_t kShortRun = 8;
// The parameters a mesh layer evaluates on its nodes.
constexpr std::int32_t kNodeAndLayer = ALayer::kLayerParameters | ALayer::kNodeParameters;

// Runs during static initialisation and ties the tag to a factory for an empty container; the bool
// is there only to give the call a place to run. The tag has to equal the one StreamTag answers.
const bool gRegistered = [] {
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new AScatteredDataCont()); },
                          AStreamTag("ScDC"));
    return true;
}();

// Whether the smallest angle of the triangle is larger than kSmallestAngle:
// it lies opposite the shortest side.
bool IsWellShaped(const ARealPoint& pj, const ARealPoint& pk, const ARealPoint& pi) {
    // Cosine falls as the angle grows between 0 and pi, so "angle larger than the limit" becomes
    // "cosine smaller than the cosine of the limit" and no arc cosine is needed. The value, about
    // 0.996, is worked out once on the first call.
    static const double limit = std::cos(AScatteredDataCont::kSmallestAngle);
    const double a = pj.SquaredDistance(pk);
    const double b = pk.SquaredDistance(pi);
    const double c = pi.SquaredDistance(pj);
    // s ends as the smallest squared side, p and q as the two sides that meet at the angle
    // opposite it. The start values cover the case where c is smallest; in a tie either of the
    // equal sides serves, as the angles opposite them are equal.
    double s = c;
    double p = a;
    double q = b;
    if (a < b && a < c) {
        s = a;
        p = b;
        q = c;
    } else if (b < c) {
        s = b;
        p = a;
        q = c;
    }
    const double pq = p * q;
    // The law of cosines on squared lengths. Squares of 9, 16 and 25 give s = 9 and (16 + 25 - 9)
    // / (2 * 20) = 0.8, which is below the limit, so the triangle stays. Two coinciding corners
    // make pq zero; cosine 1 then rejects the triangle and avoids a division by zero.
    const double cosine = pq == 0.0 ? 1.0 : (p + q - s) / (2.0 * std::sqrt(pq));
    return cosine < limit;
}

// The block becomes the n items, in exactly as much room.
template <class T>
void Assign(ABlock<T>& block, const T* items, std::int32_t n) {
    // The old items go first, so that only the new ones are in the block when the room is set.
    // InsertAt with position -1 appends.
    block.SetCount(0);
    block.SetCapacity(n);
    for (std::int32_t i = 0; i < n; ++i) block.InsertAt(items[i], -1);
}

// Marks in keep, for the points sorted by x, the last of every group at
// exactly the same position; answers how many are kept.
std::int32_t MarkSurvivors(std::int32_t count, const double* x, const double* y, std::vector<char>& keep) {
    // Points at the same position must have equal x, so after the sort they lie in one run and
    // only runs need searching. With x = 1, 1, 1, 2 and y = 5, 7, 5, 5 the first run drops point 0
    // in favour of point 2, and three points are kept.
    keep.assign(static_cast<std::size_t>(count), 1);
    std::int32_t kept = count;
    std::unordered_set<double> seen;
    for (std::int32_t start = 0; start < count;) {
        std::int32_t end = start + 1;
        while (end < count && x[end] == x[start]) ++end;
        // Comparing pairs costs at most 28 tests for a run of eight and needs no hashing. The
        // inner loop stops at the first later match, so a point is counted out once however many
        // copies follow it.
        if (end - start <= kShortRun) {
            for (std::int32_t k = start; k < end - 1; ++k) {
                for (std::int32_t m = k + 1; m < end; ++m) {
                    if (y[m] == y[k]) {
                        keep[static_cast<std::size_t>(k)] = 0;
                        --kept;
                        break;
                    }
                }
            }
        } else {
            // The set holds y values of a single x only; without the clear, a point with the same
            // y at another x would be taken for a duplicate.
            seen.clear();
            // Walking backwards puts the last point of a group into the set first, so it is the
            // one that stays, as in the short branch.
            for (std::int32_t k = end - 1; k >= start; --k) {
                if (!seen.insert(y[k]).second) {
                    keep[static_cast<std::size_t>(k)] = 0;
                    --kept;
                }
            }
        }
        start = end;
    }
    return kept;
}

}  // namespace

AScatteredDataCont::~AScatteredDataCont() = default;

std::int32_t AScatteredDataCont::HasData() const { return CountParameters() > 0 && pointCount_ > 0 ? 1 : 0; }

void AScatteredDataCont::ClearValues(ALayer* layer) {
    x_.Clear();
    y_.Clear();
    first_.Clear();
    second_.Clear();
    third_.Clear();
    ADataContainer::ClearValues(layer);
}

// Both arrays are tested because they are filled one after the other and may differ in length for
// a moment.
ARealPoint AScatteredDataCont::PointAt(std::int32_t index) const {
    if (index < 0 || index >= x_.Count() || index >= y_.Count()) return ARealPoint();
    return ARealPoint(x_[index], y_[index]);
}

// An index outside the points is ignored. The cached pixel in screen_ keeps the old position until
// CacheScreenPositions runs again.
void AScatteredDataCont::SetPoint(std::int32_t index, double x, double y) {
    if (index < 0 || index >= x_.Count() || index >= y_.Count()) return;
    x_[index] = x;
    y_[index] = y;
}

// The three lists run in parallel: entry t of first_, second_ and third_ together make triangle t,
// so they must be appended to and emptied together.
std::int32_t AScatteredDataCont::TriangleCorner(std::int32_t t, int k) const {
    assert(t >= 0 && t < first_.Count() && k >= 0 && k < 3);
    return k == 0 ? first_[t] : (k == 1 ? second_[t] : third_[t]);
}

ARealRect AScatteredDataCont::Bounds() const {
    // Starts from the empty rectangle, which a container without points answers unchanged.
    ARealRect bounds(0.0, 0.0, -1.0, -1.0);
    const std::int32_t n = std::min(x_.Count(), y_.Count());
    for (std::int32_t i = 0; i < n; ++i) bounds.IncludePoint(ARealPoint(x_[i], y_[i]));
    return bounds;
}

void AScatteredDataCont::CollectCoordinates(ARealBlock& xs, ARealBlock& ys, XProgress* progress) {
    xs.SetCount(0);
    ys.SetCount(0);
    const std::int32_t n = std::min(x_.Count(), y_.Count());
    xs.SetCapacity(n);
    ys.SetCapacity(n);
    for (std::int32_t i = 0; i < n; ++i) {
        // Reports on a scale from 0 to 10 at every hundredth point: with n = 1000, point 500 gives
        // 5. The product is formed in 64 bits so that large counts cannot overflow it, and n is
        // above zero whenever the loop body runs.
        if (progress != nullptr && i % 100 == 0) {
            progress->SetValue(static_cast<double>((10LL * i) / n), 0);
        }
        xs.InsertAt(x_[i], -1);
        ys.InsertAt(y_[i], -1);
    }
}

void AScatteredDataCont::CacheScreenPositions(ALayer* layer) {
    // Emptied before the layer is tested, so that without a layer no stale pixels remain.
    screen_.clear();
    if (layer == nullptr) return;
    const std::int32_t n = std::min(x_.Count(), y_.Count());
    screen_.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        ALocalPoint pixel;
        layer->RealToScreen(ARealPoint(x_[i], y_[i]), pixel);
        screen_.push_back(pixel);
    }
}

std::function<void()> AScatteredDataCont::KeepShape(int) {
    // The closure owns copies of the coordinates but holds the container by plain pointer, so it
    // must not be called after the container is gone. Restoring goes through SetPoint, which
    // ignores positions that no longer exist. Triangles are not kept, as moving points leaves
    // their corner indices alone.
    return [this, xs = x_, ys = y_] {
        const std::int32_t n = std::min(xs.Count(), ys.Count());
        for (std::int32_t i = 0; i < n; ++i) SetPoint(i, xs[i], ys[i]);
    };
}

int AScatteredDataCont::Transform(const AXformMatrix& matrix, int, ARealRect& newBounds) {
    const std::int32_t n = std::min(x_.Count(), y_.Count());
    for (std::int32_t i = 0; i < n; ++i) {
        const AHomogeneousPoint moved = AHomogeneousPoint::AHomogeneousPointXY(x_[i], y_[i]).Transformed(matrix);
        SetPoint(i, moved.x, moved.y);
    }
    // Taken after the loop so that it encloses the moved positions. The selection argument has no
    // effect here.
    newBounds = Bounds();
    return 1;
}

void AScatteredDataCont::SetTriangulatedData(ALayer* layer, std::int32_t count, const double* x, const double* y,
                                             std::int32_t parameterCount, const std::vector<std::string>* names,
                                             const double* const* values, std::int32_t triangleCount,
                                             const std::int32_t* first, const std::int32_t* second,
                                             const std::int32_t* third, const std::int32_t* order) {
    assert(count >= 0 && parameterCount >= 0 && triangleCount >= 0);
    pointCount_ = count;
    // The flag stays down while points, values and triangles are replaced one after the other and
    // do not yet fit together.
    SetReady(0);
    SetParameterCount(parameterCount);
    std::vector<ARealBlock>& arrays = ValueArrays();
    arrays.clear();
    Assign(x_, x, count);
    Assign(y_, y, count);
    SetUpParameters(layer, parameterCount, names);
    arrays.reserve(static_cast<std::size_t>(parameterCount));
    for (std::int32_t j = 0; j < parameterCount; ++j) {
        ARealBlock& array = arrays.emplace_back(count);
        const double* from = values[j];
        // The order counts from 1, hence the - 1: with order = 3, 1, 2 the stored point 0 takes
        // from[2], the value given for the third point. Only the values go through the order; x
        // and y must already be in stored order.
        for (std::int32_t k = 0; k < count; ++k) array.InsertAt(order != nullptr ? from[order[k] - 1] : from[k], -1);
    }
    Assign(first_, first, triangleCount);
    Assign(second_, second, triangleCount);
    Assign(third_, third, triangleCount);
    // Corners are indices from 0 into the points just stored. The callers owe valid ones, as the
    // check works only in builds with assertions on.
    for (std::int32_t t = 0; t < triangleCount; ++t) {
        assert(first[t] >= 0 && first[t] < count && second[t] >= 0 && second[t] < count && third[t] >= 0 &&
               third[t] < count);
    }
    // AttachToLayer computes the flag anew from the arrays, so a store without points or
    // parameters does not keep this 1.
    SetReady(1);
    AttachToLayer(layer);
}

void AScatteredDataCont::SetScatteredData(ALayer* layer, std::int32_t count, double* x, double* y,
                                          std::int32_t parameterCount, const std::vector<std::string>* names,
                                          const double* const* values, XProgress* progress) {
    if (count < 0) count = 0;
    datafiles::Phase(progress, 0.0, 1.0, 5.0, "Checking for Duplicate Points...");
    std::vector<std::int32_t> order(static_cast<std::size_t>(count));
    // The sort moves x and y only; order records, counted from 1, where each point stood before,
    // so that its values can still be found. It has to come before MarkSurvivors, which compares
    // points of equal x only when they are neighbours.
    ReorderNodesByX(count, 2, x, y, nullptr, order.data());
    datafiles::Phase(progress, 0.0, 1.0, 5.0, "Removing Duplicate Points...");
    std::vector<char> keep;
    const std::int32_t kept = MarkSurvivors(count, x, y, keep);
    if (kept < count) {
        // Closes the gaps in place; w never passes k, so nothing is overwritten before it is read.
        // The value arrays keep their full length, and order shrinks with the points: order 2, 1,
        // 3 with the first point dropped becomes 1, 3.
        std::int32_t w = 0;
        for (std::int32_t k = 0; k < count; ++k) {
            if (keep[static_cast<std::size_t>(k)] == 0) continue;
            x[w] = x[k];
            y[w] = y[k];
            order[static_cast<std::size_t>(w)] = order[static_cast<std::size_t>(k)];
            ++w;
        }
        InfoAlert(kDuplicatesRemoved);
        count = kept;
    }
    // Up to the final store neither the container nor the layer has been changed, so a break here
    // or after the triangulation keeps the old data.
    datafiles::CheckBreak(progress);

    datafiles::Phase(progress, 0.0, std::max(count - 1, 1), 35.0, "Triangulating...");
    // A planar triangulation of n points, three or more, has at most 3n - 6 edges; with each edge
    // listed from both ends, 6n entries are enough. The one extra entry keeps the array from being
    // empty when there are no points.
    std::vector<std::int32_t> adjacency(6 * static_cast<std::size_t>(count) + 1);
    std::vector<std::int32_t> ends(static_cast<std::size_t>(count) + 1);
    std::int32_t error = -1;
    if (count > 0) TriangulateDelaunay(count, x, y, adjacency.data(), ends.data(), error, progress);
    datafiles::CheckBreak(progress);

    datafiles::Phase(progress, 0.0, 1.0, 15.0, "Processing Information...");
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> second;
    std::vector<std::int32_t> third;
    // Fewer than three distinct points, or all on one line: no triangles,
    // and the lists are not read.
    if (error == kDelaunayDone) {
        // A triangulation of n points has fewer than 2n triangles, so the lists do not have to
        // grow.
        const std::size_t expected = 2 * static_cast<std::size_t>(count);
        first.reserve(expected);
        second.reserve(expected);
        third.reserve(expected);
        std::int32_t start = 0;
        // The neighbour lists lie end to end, and ends[j] is where the list of point j stops. Two
        // successive neighbours, the last one wrapping round to the first, span a possible
        // triangle with j.
        for (std::int32_t j = 0; j < count; ++j) {
            const std::int32_t end = ends[static_cast<std::size_t>(j)];
            for (std::int32_t d = start; d < end; ++d) {
                const std::int32_t k = adjacency[static_cast<std::size_t>(d)] - 1;
                const std::int32_t i = adjacency[static_cast<std::size_t>(d + 1 < end ? d + 1 : start)] - 1;
                // A triangle turns up at each of its corners and is taken only at the lowest
                // index. For j = 4 with entries 6, 9, 3, that is points 5, 8, 2, only the pair 5,
                // 8 passes. An entry of 0 becomes -1 and fails too.
                if (k <= j || i <= j) continue;
                if (!IsWellShaped(ARealPoint(x[j], y[j]), ARealPoint(x[k], y[k]), ARealPoint(x[i], y[i]))) continue;
                first.push_back(j);
                second.push_back(k);
                third.push_back(i);
            }
            start = end;
        }
    }
    datafiles::Phase(progress, 0.0, 1.0, 15.0, "Storing Information...");
    // The values are still in the order given by the caller, duplicates included; order leads from
    // the sorted, cleaned points back to them.
    SetTriangulatedData(layer, count, x, y, parameterCount, names, values, static_cast<std::int32_t>(first.size()),
                        first.data(), second.data(), third.data(), order.data());
}

void AScatteredDataCont::AttachToLayer(ALayer* layer) {
    if (layer != nullptr) {
        if (XTopologyHandler* topology = TopologyOf(layer)) {
            // The topology is rebuilt from nothing, so attaching twice does not double its nodes.
            // Nodes go in before triangles, as the triangles refer to them by index.
            topology->Clear();
            topology->AddNodes(x_, y_);
            if (!ValueArrays().empty()) topology->SetValues(ValueArrays().front());
            topology->AddTriangles(first_, second_, third_);
        }
    }
    // The counts are taken from the arrays themselves, so a container filled by reading a stream
    // or a mesh layer is brought into line here as well.
    pointCount_ = x_.Count();
    SetParameterCount(CountValueArrays());
    CacheScreenPositions(layer);
    SetReady(x_.Count() == y_.Count() && x_.Count() != 0 && CountValueArrays() > 0 ? 1 : 0);
    // Comes last so that the base finds the counts, the pixels and the ready flag settled.
    ADataContainer::AttachToLayer(layer);
}

namespace {

// The index of each node of a mesh in the mesh's order.  Meshes number their
// nodes densely as a rule, so a table indexed by number finds a node without
// hashing (and stays small enough for the caches whatever the mesh); a node
// whose number the table does not give, or gives to another node, is found
// by its address in a map made on first need.
class MeshNodeIndex {
public:
    explicit MeshNodeIndex(const AMesh& mesh) : mesh_(mesh) {
        const std::int32_t nodes = mesh.NodeCount();
        if (nodes == 0) return;
        std::int32_t low = mesh.GetNode(0)->GetNumber(), high = low;
        for (std::int32_t i = 1; i < nodes; ++i) {
            const std::int32_t number = mesh.GetNode(i)->GetNumber();
            low = std::min(low, number);
            high = std::max(high, number);
        }
        // Formed in 64 bits, as the difference of two 32-bit numbers can overflow. For 100 nodes
        // the table may have up to 416 slots: numbers 1 to 100 fit, while a stray number of
        // 1000000 leaves the table empty and sends the lookups to the address map.
        const std::int64_t range = static_cast<std::int64_t>(high) - low + 1;
        if (range > 4 * static_cast<std::int64_t>(nodes) + 16) return;
        first_ = low;
        byNumber_.assign(static_cast<std::size_t>(range), -1);
        for (std::int32_t i = 0; i < nodes; ++i) {
            std::int32_t& slot = byNumber_[static_cast<std::size_t>(mesh.GetNode(i)->GetNumber() - low)];
            // Indices are never negative, so -1 for a free slot and kShared cannot be mistaken for
            // one. A third node with the same number finds kShared and leaves it there.
            slot = slot == -1 ? i : kShared;
        }
    }
    // -1 for a node of no element of the mesh.
    std::int32_t Find(const ANode* node) {
        // With an empty table the size test below fails for any number, and the search goes on by
        // address.
        const std::int64_t at = static_cast<std::int64_t>(node->GetNumber()) - first_;
        if (at >= 0 && at < static_cast<std::int64_t>(byNumber_.size())) {
            const std::int32_t i = byNumber_[static_cast<std::size_t>(at)];
            // The address is compared because a node of another mesh may carry the same number.
            if (i >= 0 && mesh_.GetNode(i) == node) return i;
        }
        if (byAddress_.empty()) {
            byAddress_.reserve(static_cast<std::size_t>(mesh_.NodeCount()));
            for (std::int32_t i = 0; i < mesh_.NodeCount(); ++i) byAddress_.emplace(mesh_.GetNode(i), i);
        }
        const auto found = byAddress_.find(node);
        return found != byAddress_.end() ? found->second : -1;
    }

private:
    // A number that several nodes carry.
    static constexpr std::int32_t kShared = -2;

    // Held by reference: the mesh must outlive the index and keep its node order while the index
    // is in use.
    const AMesh& mesh_;
    // The node number that slot 0 of the table belongs to.
    std::int32_t first_ = 0;
    std::vector<std::int32_t> byNumber_;
    std::unordered_map<const ANode*, std::int32_t> byAddress_;
};

}  // namespace

void AScatteredDataCont::ReadFromMeshLayer(ALayer* layer, std::int32_t meshLayerIndex,
                                           const std::vector<std::int32_t>& parameterIndices) {
    ALayerManager* manager = layer->GetLayerManager();
    ALayer* source = manager != nullptr ? manager->GetLayer(meshLayerIndex) : nullptr;
    AMesh* mesh = source != nullptr ? source->GetAbstractMesh() : nullptr;
    // Without a manager, a source layer or a mesh nothing happens, and the container keeps what it
    // had.
    if (mesh == nullptr) return;
    const std::int32_t nodes = mesh->NodeCount();
    const std::int32_t elements = mesh->ElementCount();
    const auto parameters = static_cast<std::int32_t>(parameterIndices.size());
    // Widened before multiplying so that the product cannot overflow: 600 nodes with 2 parameters
    // make 1200 values and open the dialog.
    const bool showProgress = static_cast<std::int64_t>(nodes) * parameters > kValuesWorthProgress;
    if (showProgress) {
        OpenProgressDialog("Reading Data...", 0, 0);
        SetProgressRange(0.0, nodes, 20.0);
    }
    kit::CatchFrame(
        [&] {
            // The steps below append, so the arrays must be empty before them.
            ClearValues(layer);
            XTopologyHandler* topology = TopologyOf(layer);
            if (topology != nullptr) topology->Clear();
            x_.SetCapacity(nodes);
            y_.SetCapacity(nodes);
            for (std::int32_t i = 0; i < nodes; ++i) {
                const ARealPoint p = mesh->GetNode(i)->Position();
                x_.InsertAt(p.x, -1);
                y_.InsertAt(p.y, -1);
                if (showProgress) StepProgress(1.0);
            }
            MeshNodeIndex index(*mesh);
            if (showProgress) SetProgressRange(0.0, elements, 30.0);
            // Quadrilaterals give two triangles.
            for (ASortedBlock* corners : {&first_, &second_, &third_}) corners->SetCapacity(2 * elements);
            auto addTriangle = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
                first_.InsertAt(a, -1);
                second_.InsertAt(b, -1);
                third_.InsertAt(c, -1);
            };
            for (std::int32_t e = 0; e < elements; ++e) {
                const AElement* element = mesh->GetElement(e);
                const std::int16_t corners = element->NodeCount();
                std::int32_t at[4] = {-1, -1, -1, -1};
                // Tested before the corners are looked up, since at has room for four. Elements
                // with another number of corners give no triangle, and one corner that is not
                // found drops the whole element.
                bool found = corners == 3 || corners == 4;
                for (std::int16_t k = 0; k < corners && found; ++k) {
                    at[k] = index.Find(element->GetNode(k));
                    found = at[k] >= 0;
                }
                if (found) {
                    addTriangle(at[0], at[1], at[2]);
                    // Splits along the diagonal from corner 0 to corner 2: points 7, 8, 9, 10 give
                    // 7, 8, 9 and 7, 9, 10.
                    if (corners == 4) addTriangle(at[0], at[2], at[3]);
                }
                if (showProgress) StepProgress(1.0);
            }
            // The layer's topology takes the vertices and triangles at once,
            // its arrays sized once.
            if (topology != nullptr) {
                topology->AddNodes(x_, y_);
                topology->AddTriangles(first_, second_, third_);
            }
            if (showProgress) SetProgressRange(0.0, static_cast<double>(nodes) * parameters, 50.0);
            for (std::int32_t parameter : parameterIndices) {
                if (kit::Widget* port = source->GetPort()) WGT_UseWaitCursor(port);
                ADataHandler* handler = source->GetParameterHandler(kNodeAndLayer, parameter);
                if (handler == nullptr) handler = ADataHandlerManager::FindByName("Real");
                // The reference holds only until the next array is appended, so it must not be
                // used beyond this round.
                ARealBlock& array = ValueArrays().emplace_back(nodes);
                for (std::int32_t i = 0; i < nodes; ++i) {
                    GeneralValue real;
                    handler->ToReal(source->NodeParameterValue(parameter, i), real, nullptr, 0);
                    array.InsertAt(real.RealValue(), -1);
                    if (showProgress) StepProgress(1.0);
                }
                // Raised once a column is complete, so the count does not run ahead of the values
                // read.
                SetParameterCount(CountParameters() + 1);
            }
            pointCount_ = nodes;
            CacheScreenPositions(layer);
        },
        [&] {
            // A failure passes through here and skips the close below the frame; the dialog is
            // closed first, and the failure then goes on to the caller.
            if (showProgress) CloseProgressDialog();
            return kit::FrameEnd::Propagate;
        });
    if (showProgress) CloseProgressDialog();
}

void AScatteredDataCont::Write(AStream& stream) {
    assert(pointCount_ <= x_.Count() && pointCount_ <= y_.Count());
    // The order of the fields has to match Read exactly. The parameter values are not written in
    // this body, and one count serves the three corner lists.
    ADataContainer::Write(stream);
    stream.WriteInt(CountParameters());
    stream.WriteInt(pointCount_);
    for (std::int32_t i = 0; i < pointCount_; ++i) stream.WriteDouble(x_[i]).WriteDouble(y_[i]);
    stream.WriteInt(first_.Count());
    for (std::int32_t t = 0; t < first_.Count(); ++t) {
        stream.WriteInt(first_[t]).WriteInt(second_[t]).WriteInt(third_[t]);
    }
}

void AScatteredDataCont::Read(AStream& stream) {
    ADataContainer::Read(stream);
    std::int32_t parameters = 0;
    stream.ReadInt(parameters);
    SetParameterCount(parameters);
    std::int32_t count = 0;
    stream.ReadCount(count);
    // Old points go before the new ones are appended. Pixels and the ready flag are not set while
    // reading; AttachToLayer provides them.
    x_.SetCount(0);
    y_.SetCount(0);
    x_.SetCapacity(count);
    y_.SetCapacity(count);
    for (std::int32_t i = 0; i < count; ++i) {
        double x = 0.0;
        double y = 0.0;
        stream.ReadDouble(x).ReadDouble(y);
        x_.InsertAt(x, -1);
        y_.InsertAt(y, -1);
    }
    pointCount_ = count;
    std::int32_t triangles = 0;
    stream.ReadCount(triangles);
    first_.SetCount(0);
    second_.SetCount(0);
    third_.SetCount(0);
    for (std::int32_t t = 0; t < triangles; ++t) {
        std::int32_t corners[3] = {0, 0, 0};
        stream.ReadInt(corners[0]).ReadInt(corners[1]).ReadInt(corners[2]);
        // Later code uses corners as indices into the points without further tests, so they are
        // checked here: with 3 points only 0, 1 and 2 pass.
        for (std::int32_t corner : corners) {
            if (corner < 0 || corner >= count) AStream::FailBadFormat();
        }
        if (corners[0] == corners[1] || corners[1] == corners[2] || corners[2] == corners[0]) {
            AStream::FailBadFormat();
        }
        first_.InsertAt(corners[0], -1);
        second_.InsertAt(corners[1], -1);
        third_.InsertAt(corners[2], -1);
    }
}

// Must stay the tag registered in gRegistered, or written containers would not find their factory.
AStreamTag AScatteredDataCont::StreamTag() const { return AStreamTag("ScDC"); }

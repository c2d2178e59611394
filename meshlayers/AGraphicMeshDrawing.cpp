// How a drawable mesh draws itself into its layer: the elements in the
// update rectangle are gathered into colour buckets and filled a few long
// paths at a time, shared edges are drawn once, labels and icons and the nodes
// follow.  A slow coloured drawing can be cut short by the user.  Also the
// mesh's bounds and transform.
#include <array>
#include <cassert>
#include <unordered_map>
#include <vector>

#include "document/layers/StockDrawing.h"
#include "document/layers/XLayerDocument.h"
#include "framework/AOIResource.h"
#include "geometry/AElement.h"
#include "geometry/AXformMatrix.h"
#include "kit/core/keys.h"
#include "kit/dialogs/print.h"
#include "kit/draw/draw.h"
#include "kit/draw/pen.h"
#include "kit/events/event.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AIconNames.h"
#include "meshlayers/AMeshLayer.h"

namespace {

// Buckets: one per colour key + 2 (see AGraphicElement::ColourIndexKey).
constexpr std::size_t kBucketCount = 2 * (AGraphicElement::kLastColourIndex + 1) + 2;
// A bucket's path is drawn once its point count passes this.
constexpr std::int32_t kFlushPoints = 1000;
// The elements in the area being drawn carry this user mark during a pass.
constexpr int kInAreaMark = 1;
// The interruption check runs at every element index divisible by this.
constexpr std::size_t kBreakCheckStep = 100;
// The portable toolkit's Ctrl+C: key code and character.
constexpr int kCtrlCKeyCode = 16;
constexpr int kCtrlCChar = 3;

bool Overlap(const ALocalRect& a, const ALocalRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A bucket's elements in one path: each element a closed part of its own,
// so that one call fills many and each is filled within its own outline
// however thin (a path joining them by legs to a common point would light
// pixels along the legs where legs run within a pixel of one another).
struct Bucket {
    std::vector<AGraphicElement*> elements;
    std::vector<ALocalPoint> path;
    std::vector<int> parts;
    std::int32_t count = 0;
};

void FlushPath(AMeshLayer& layer, Bucket& bucket, int plain) {
    bucket.elements.front()->SetDrawingAttributes(layer, plain, 0);
    // The path only fills; the edges are drawn on their own.
    if (kit::Widget* port = layer.GetPort()) DRAW_SetPen(port, PEN_Invisible());
    layer.DrawPolygonPath(bucket.path, bucket.parts);
    bucket.path.clear();
    bucket.parts.clear();
    bucket.count = 0;
}

void FillBucket(AMeshLayer& layer, Bucket& bucket, int plain) {
    for (AGraphicElement* handle : bucket.elements) {
        const std::int16_t n = handle->GetElement()->NodeCount();
        for (std::int16_t i = 0; i < n; ++i) bucket.path.push_back(handle->GetGraphicNode(i)->GetScreenPoint(&layer));
        bucket.parts.push_back(n);
        bucket.count += n;
        if (bucket.count > kFlushPoints) FlushPath(layer, bucket, plain);
    }
    if (bucket.count != 0) FlushPath(layer, bucket, plain);
}

// The kept slot of an element's neighbours not yet looked for, of no
// neighbour, and of one outside the mesh's array (asked each time).
constexpr std::int32_t kUnknownNeighbour = -2;
constexpr std::int32_t kNoNeighbour = -1;
constexpr std::int32_t kOutsideNeighbour = -3;
constexpr std::int16_t kMaxCorners = 4;

// The edges of a bucket go out in batches of this many lines: one colour,
// one pen, so one pass over the surface draws them as line by line would.
constexpr std::size_t kEdgeBatch = 1 << 16;

// `across(handle, others)` sets others[i] to the element across edge i, as
// GetNeighbourHandle answers.
template <class Across>
void DrawBucketEdges(AMeshLayer& layer, const Bucket& bucket, int plain, std::vector<ALocalPoint>& ends,
                     Across across) {
    bucket.elements.front()->SetDrawingAttributes(layer, plain, 1);
    ends.clear();
    std::array<AGraphicElement*, kMaxCorners> others{};
    for (AGraphicElement* handle : bucket.elements) {
        const AElement* element = handle->GetElement();
        const std::int16_t n = element->NodeCount();
        const std::int32_t number = element->GetNumber();
        across(handle, others);
        for (std::int16_t i = 0; i < n; ++i) {
            const AGraphicElement* other = others[static_cast<std::size_t>(i)];
            // The neighbour with the lower number draws the shared edge when
            // it is drawn at all.
            if (other != nullptr && other->GetElement()->GetNumber() < number &&
                other->TestUserFlag(kInAreaMark) != 0) {
                continue;
            }
            ends.push_back(handle->GetGraphicNode(i)->GetScreenPoint(&layer));
            ends.push_back(handle->GetGraphicNode(static_cast<std::int16_t>((i + 1) % n))->GetScreenPoint(&layer));
        }
        if (ends.size() >= 2 * kEdgeBatch) {
            layer.DrawLines(ends);
            ends.clear();
        }
    }
    layer.DrawLines(ends);
}

// The selection circles of a pass over many selected nodes, several to a
// pixel when a large mesh is seen whole.  A circle is drawn in one colour
// (the boundary's or the inside's), so drawing it again where the same
// circle was drawn sets no pixel anew, unless a circle of the other colour
// was drawn over its pixels since.
class DrawnCircles {
public:
    // Whether the circle of this colour at the centre would set no pixel
    // anew; if it would, it counts as drawn from now on.
    bool Covered(ALocalPoint centre, int colour) {
        const std::uint64_t at = Key(centre.x, centre.y);
        const auto last = centres_.find(at);
        if (last != centres_.end() && (last->second & 1) == static_cast<std::uint64_t>(colour)) {
            const std::uint64_t since = last->second >> 1;
            bool over = false;
            for (int dy = -1; dy <= 1 && !over; ++dy) {
                for (int dx = -1; dx <= 1 && !over; ++dx) {
                    const auto near = cells_.find(Key(CellOf(centre.x) + dx, CellOf(centre.y) + dy));
                    over = near != cells_.end() && near->second[static_cast<std::size_t>(1 - colour)] > since;
                }
            }
            if (!over) return true;
        }
        ++count_;
        centres_[at] = count_ << 1 | static_cast<std::uint64_t>(colour);
        cells_[Key(CellOf(centre.x), CellOf(centre.y))][static_cast<std::size_t>(colour)] = count_;
        return false;
    }
    // After something else was drawn over the circles.
    void Forget() {
        centres_.clear();
        cells_.clear();
    }

private:
    // A circle's pixels lie within this many pixels of its centre: two
    // circles meet only when their centres lie in the same or neighbouring
    // cells.
    static constexpr int kReach = 6;
    static constexpr int kCell = 2 * kReach + 4;
    static int CellOf(int v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); }
    static std::uint64_t Key(int x, int y) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 | static_cast<std::uint32_t>(y);
    }
    // The last circle drawn at each centre (its count, times two, plus its
    // colour), and the last circle of each colour drawn with its centre in
    // each cell.
    std::unordered_map<std::uint64_t, std::uint64_t> centres_;
    std::unordered_map<std::uint64_t, std::array<std::uint64_t, 2>> cells_;
    std::uint64_t count_ = 0;
};

bool ShowsNodes(const AMeshLayer& layer) {
    return layer.ShowSelectedNodes() != 0 || layer.ShowNodeNumbers() != 0 || layer.ShowNodeIconNames() != 0 ||
           layer.ShowNodeIcons() != 0;
}

}  // namespace

bool AGraphicMesh::CheckDrawingBreak(ALayer& layer) {
    const kit::Event* event = EVENT_PeekUserEvent();
    if (event == nullptr) return false;
    const bool ctrlC = event->type == kit::kEvKey &&
                       ((event->keyCode == kCtrlCKeyCode && event->ch == kCtrlCChar) ||
                        ((event->mods & kit::kModControl) != 0 && (event->ch == 'c' || event->ch == 'C')));
    if (!ctrlC && event->type != kit::kEvPress) return false;
    EVENT_CxtCurSetKbEvHandled(1);
    if (XLayerDocument* document = layer.GetLayerDocument()) document->SetColorDrawingFlag(0);
    return true;
}

void AGraphicMesh::DrawIfInRect(AView* view, int plain, const ALocalRect& update, int) {
    if (auto* layer = dynamic_cast<AMeshLayer*>(view)) DrawMesh(*layer, plain, update);
}

void AGraphicMesh::Draw(AView* view, const ALocalRect& area, int plain) { DrawIfInRect(view, plain, area, 0); }

void AGraphicMesh::DrawMesh(AMeshLayer& layer, int plain, const ALocalRect& update) {
    layer.SetEvaluateContext(nullptr, 0);
    const std::vector<AGraphicElement*>& handles = elements_.Items();
    if (PRINT_IsPrinting()) {
        for (AGraphicElement* handle : handles) handle->Draw(layer, plain, 1);
        if (ShowsNodes(layer)) {
            for (AGraphicNode* node : nodes_.Items()) node->DrawIfInRect(&layer, plain, update, plain);
        }
        for (AGraphicElement* handle : handles) handle->Draw(layer, plain, 2);
        return;
    }
    if (kit::Widget* port = layer.GetPort()) DRAW_SetPen(port, PEN_LoadById(1));
    // The boxes kept from an earlier pass stand for the elements' cached
    // screen bounds, and an element outside the area needs no clearing when
    // no element can carry the mark: then only the elements in the area are
    // reached.
    const std::uint64_t arrangement = elements_.Arrangement();
    const std::uint64_t screen = AGraphicElement::ScreenCacheGeneration();
    const bool boxesKept = elementBoxes_.current && elementBoxes_.arrangement == arrangement &&
                           elementBoxes_.screen == screen && elementBoxes_.boxes.size() == handles.size();
    const bool marksClear = marksClear_.known && marksClear_.arrangement == arrangement &&
                            marksClear_.marks == AGraphicElement::UserMarkGeneration();
    std::vector<ALocalRect>& boxes = elementBoxes_.boxes;
    if (!boxesKept) {
        elementBoxes_.current = false;
        boxes.resize(handles.size());
    }
    std::array<Bucket, kBucketCount> buckets;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (!boxesKept) boxes[i] = handles[i]->GetShapeBounds(layer);
        if (!Overlap(boxes[i], update)) {
            if (!marksClear) handles[i]->ClearUserFlag(kInAreaMark);
            continue;
        }
        AGraphicElement* handle = handles[i];
        if (i % kBreakCheckStep == 0) CheckDrawingBreak(layer);
        const std::int32_t key = handle->GetColourIndex(layer, plain) + 2;
        assert(key >= 0 && static_cast<std::size_t>(key) < kBucketCount);
        buckets[static_cast<std::size_t>(key)].elements.push_back(handle);
        handle->SetUserFlag(kInAreaMark);
    }
    if (!boxesKept && elements_.Arrangement() == arrangement && AGraphicElement::ScreenCacheGeneration() == screen) {
        elementBoxes_.current = true;
        elementBoxes_.arrangement = arrangement;
        elementBoxes_.screen = screen;
    }
    // Only the elements in the buckets carry the mark now.
    const std::uint64_t marksAfterBucketing = AGraphicElement::UserMarkGeneration();
    for (Bucket& bucket : buckets) {
        if (!bucket.elements.empty()) FillBucket(layer, bucket, plain);
    }
    if (layer.OpaqueElements() == 0 || layer.ShowElementOutlines() != 0) {
        if (kit::Widget* port = layer.GetPort()) DRAW_SetPen(port, PEN_Solid());
        std::vector<ALocalPoint> ends;
        PrepareEdgeNeighbours();
        // The kept slots are read in place; an element not yet looked for
        // (or not in the array) goes through AcrossEdge.
        const std::vector<AGraphicElement*>& items = elements_.Items();
        const auto across = [this, &items](AGraphicElement* handle, std::array<AGraphicElement*, kMaxCorners>& others) {
            const std::int16_t n = handle->GetElement()->NodeCount();
            const std::int32_t slot = handle->MeshSlot();
            if (!elements_.HoldsItem(handle)) {
                for (std::int16_t i = 0; i < n; ++i) others[static_cast<std::size_t>(i)] = AcrossEdge(handle, i);
                return;
            }
            const EdgeNeighbours& kept = edgeNeighbours_;
            if (static_cast<std::size_t>(n) > kept.stride ||
                kept.across[static_cast<std::size_t>(slot) * kept.stride] == kUnknownNeighbour) {
                // Finds and keeps the element's slots (room for four first,
                // at the first quadrilateral).
                AcrossEdge(handle, 0);
            }
            const std::int32_t* slots = kept.across.data() + static_cast<std::size_t>(slot) * kept.stride;
            for (std::int16_t i = 0; i < n; ++i) {
                const std::int32_t at = slots[i];
                others[static_cast<std::size_t>(i)] = at == kOutsideNeighbour ? handle->GetNeighbourHandle(i)
                                                      : at == kNoNeighbour      ? nullptr
                                                                                : items[static_cast<std::size_t>(at)];
            }
        };
        for (const Bucket& bucket : buckets) {
            if (!bucket.elements.empty()) DrawBucketEdges(layer, bucket, plain, ends, across);
        }
    }
    // An element's second phase draws its label (its number, or its icon
    // name) and its icon: when no element has what is shown, it draws
    // nothing.
    const bool marks =
        layer.ShowElementNumbers() != 0 || (layer.ShowElementIconNames() != 0 && AIconNames::Elements().Count() != 0) ||
        (layer.ShowElementIcons() != 0 && elementOverrides_.IsTableEmpty(IconParameter()) == 0);
    if (marks && elements_.Arrangement() == arrangement && AGraphicElement::ScreenCacheGeneration() == screen) {
        // No label or icon fits an element narrower or lower than a few
        // pixels: its second phase draws nothing.  The pass's boxes are the
        // elements' bounds on the screen.
        for (const Bucket& bucket : buckets) {
            for (AGraphicElement* handle : bucket.elements) {
                const auto slot = static_cast<std::size_t>(handle->MeshSlot());
                assert(slot < boxes.size() && handles[slot] == handle);
                if (AGraphicElement::LabelFits(ALocalSize{0, 0}, boxes[slot])) handle->Draw(layer, plain, 2);
            }
        }
    } else if (marks) {
        for (const Bucket& bucket : buckets) {
            for (AGraphicElement* handle : bucket.elements) {
                if (AGraphicElement::LabelFits(ALocalSize{0, 0}, handle->GetShapeBounds(layer))) handle->Draw(layer, plain, 2);
            }
        }
    }
    if (ShowsNodes(layer)) DrawNodes(layer, plain, update);
    if (AGraphicElement::UserMarkGeneration() == marksAfterBucketing && elements_.Arrangement() == arrangement) {
        for (const Bucket& bucket : buckets) {
            for (AGraphicElement* handle : bucket.elements) handle->ClearUserFlag(kInAreaMark);
        }
    } else {
        for (AGraphicElement* handle : elements_.Items()) handle->ClearUserFlag(kInAreaMark);
    }
    marksClear_.known = true;
    marksClear_.arrangement = elements_.Arrangement();
    marksClear_.marks = AGraphicElement::UserMarkGeneration();
}

void AGraphicMesh::PrepareEdgeNeighbours() {
    EdgeNeighbours& kept = edgeNeighbours_;
    const std::uint64_t arrangement = elements_.Arrangement();
    const std::uint64_t corners = AGraphicElement::CornerGeneration();
    const std::uint64_t links = AGraphicNode::LinkGeneration();
    const std::size_t size = static_cast<std::size_t>(elements_.Count()) * kept.stride;
    if (kept.arrangement == arrangement && kept.corners == corners && kept.links == links &&
        kept.across.size() == size) {
        return;
    }
    kept.arrangement = arrangement;
    kept.corners = corners;
    kept.links = links;
    kept.across.assign(size, kUnknownNeighbour);
}

AGraphicElement* AGraphicMesh::AcrossEdge(AGraphicElement* handle, std::int16_t i) {
    EdgeNeighbours& kept = edgeNeighbours_;
    const std::int32_t slot = handle->MeshSlot();
    if (slot < 0 || !elements_.HoldsItem(handle)) return handle->GetNeighbourHandle(i);
    const std::int16_t n = handle->GetElement()->NodeCount();
    assert(n <= kMaxCorners);
    if (static_cast<std::size_t>(n) > kept.stride) {
        // The first quadrilateral: room for four from now on.
        kept.stride = kMaxCorners;
            kept.across.assign(static_cast<std::size_t>(elements_.Count()) * kept.stride, kUnknownNeighbour);
    }
    std::int32_t* slots = kept.across.data() + static_cast<std::size_t>(slot) * kept.stride;
    if (slots[0] == kUnknownNeighbour) {
        for (std::int16_t k = 0; k < n; ++k) {
            AGraphicElement* other = handle->GetNeighbourHandle(k);
            if (other == nullptr) {
                slots[k] = kNoNeighbour;
            } else {
                slots[k] = elements_.HoldsItem(other) ? other->MeshSlot() : kOutsideNeighbour;
            }
        }
    }
    const std::int32_t at = slots[((i % n) + n) % n];
    if (at == kOutsideNeighbour) return handle->GetNeighbourHandle(i);
    return at == kNoNeighbour ? nullptr : elements_.Items()[static_cast<std::size_t>(at)];
}

void AGraphicMesh::DrawNodes(AMeshLayer& layer, int plain, const ALocalRect& update) {
    const std::vector<AGraphicNode*>& nodes = nodes_.Items();
    // A node draws its label, its icon and its selection circle.  Where no
    // number is shown and no node has an icon, only a selected node or one
    // with an icon name (when names are shown) draws anything: the others,
    // nearly all of a large mesh, are passed over.
    if (layer.ShowNodeNumbers() == 0 &&
        (layer.ShowNodeIcons() == 0 || nodeOverrides_.IsTableEmpty(IconParameter()) != 0)) {
        const bool circles = plain == 0 && layer.ShowSelectedNodes() != 0;
        const bool names = layer.ShowNodeIconNames() != 0;
        if (!circles && !names) return;
        // Circles in colours that invert would not come out the same drawn
        // once instead of twice.
        const auto plainColour = [](int id) {
            const kit::Color* colour = AColor::AColorById(id).Get();
            return colour != nullptr && !colour->IsInvert();
        };
        const bool once = circles && plainColour(stock::kColorInk) && plainColour(stock::kColorPaper);
        DrawnCircles drawn;
        for (AGraphicNode* node : nodes) {
            if (names && !node->GetIconName().empty()) {
                // A label covers circles drawn before it.
                drawn.Forget();
                node->DrawIfInRect(&layer, plain, update, plain);
                continue;
            }
            if (!circles || node->IsSelected() == 0) continue;
            if (once) {
                if (node->IsVisible() == 0) continue;
                ALocalRect box;
                node->GetBounds(&layer, box);
                if (!Overlap(box, update)) continue;
                if (drawn.Covered(node->GetScreenPoint(&layer), node->IsOnBoundary() ? 1 : 0)) continue;
            }
            node->DrawIfInRect(&layer, plain, update, plain);
        }
        return;
    }
    const std::uint64_t arrangement = nodes_.Arrangement();
    const std::uint64_t screen = AGraphicElement::ScreenCacheGeneration();
    std::vector<ALocalRect>& boxes = nodeBoxes_.boxes;
    if (nodeBoxes_.current && nodeBoxes_.arrangement == arrangement && nodeBoxes_.screen == screen &&
        boxes.size() == nodes.size()) {
        // A node whose kept box misses the area would not draw.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodeHidden_[i] != 0 || Overlap(boxes[i], update)) nodes[i]->DrawIfInRect(&layer, plain, update, plain);
        }
        return;
    }
    nodeBoxes_.current = false;
    boxes.resize(nodes.size());
    // A hidden node is asked each time: it may be shown later.
    nodeHidden_.assign(nodes.size(), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        AGraphicNode* node = nodes[i];
        if (node->IsVisible() != 0) {
            node->GetBounds(&layer, boxes[i]);
        } else {
            nodeHidden_[i] = 1;
        }
        node->DrawIfInRect(&layer, plain, update, plain);
    }
    if (nodes_.Arrangement() == arrangement && AGraphicElement::ScreenCacheGeneration() == screen) {
        nodeBoxes_.current = true;
        nodeBoxes_.arrangement = arrangement;
        nodeBoxes_.screen = screen;
    }
}

void AGraphicMesh::GetBounds(AView* view, ALocalRect& bounds) {
    if (elements_.Count() == 0) {
        bounds = ALocalRect{0, 0, 1, 1};
        return;
    }
    ALocalRect united{};
    const auto unite = [&united](const ALocalRect& next) {
        if (united.width <= 0 || united.height <= 0) {
            united = next;
        } else if (next.width >= 1 && next.height >= 1) {
            UniteLocalRects(united, next);
        }
    };
    for (AGraphicElement* handle : elements_.Items()) {
        ALocalRect next{};
        handle->GetBounds(view, next);
        unite(next);
    }
    for (AGraphicNode* node : nodes_.Items()) {
        ALocalRect next{};
        node->GetBounds(view, next);
        unite(next);
    }
    bounds = united;
}

ARealRect AGraphicMesh::RealBounds(bool selectedOnly) const {
    ARealRect bounds;
    for (const AGraphicNode* node : nodes_.Items()) {
        if (!selectedOnly || node->IsSelected() != 0) bounds.IncludePoint(node->Position());
    }
    return bounds;
}

std::function<void()> AGraphicMesh::KeepShape(int selectedOnly) {
    std::vector<std::pair<AGraphicNode*, ARealPoint>> kept;
    for (AGraphicNode* node : nodes_.Items()) {
        if (selectedOnly == 0 || node->IsSelected() != 0) kept.emplace_back(node, node->Position());
    }
    return [kept = std::move(kept)] {
        for (const auto& [node, position] : kept) node->SetPosition(position);
    };
}

int AGraphicMesh::Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) {
    ARealRect bounds;
    for (AGraphicNode* node : nodes_.Items()) {
        if (selectedOnly != 0 && node->IsSelected() == 0) continue;
        const ARealPoint p = node->Position();
        const AHomogeneousPoint moved = AHomogeneousPoint::AHomogeneousPointXY(p.x, p.y).Transformed(matrix);
        const ARealPoint to(moved.x, moved.y);
        node->SetPosition(to);
        bounds.IncludePoint(to);
    }
    newBounds = bounds;
    return 1;
}

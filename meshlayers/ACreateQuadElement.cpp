/*
 * Collects up to four corners and tests each new one against the mesh and the angle limits before
 * accepting it. The number of corners accepted so far selects the test; the fourth builds the
 * quadrilateral and leaves it in creation_. DoIt then adds it to the layer, and undo and redo take
 * it out and put it back. A refused start ends tracking at once and leaves DoIt nothing to add.
 */
#include "meshlayers/ACreateQuadElement.h"

#include <cmath>

#include "geometry/ARealSegment.h"
#include "kit/backend/dsply.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/AMeshLayer.h"

namespace {

// The angle at b between a and c, by the law of cosines on squared
// distances; 0 when a side has no length.
double AngleAt(const ARealPoint& a, const ARealPoint& b, const ARealPoint& c) {
    const auto squared = [](const ARealPoint& p, const ARealPoint& q) {
        return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
    };
    const double ab = squared(a, b), cb = squared(c, b), ac = squared(a, c);
    if (ab <= 0.0 || cb <= 0.0) return 0.0;
    // For a = (1,0), b = (0,0), c = (0,1) the squares are 1, 1 and 2, so the cosine is 0 and the
    // angle 90 degrees.
    double cosine = (ab + cb - ac) / (2.0 * std::sqrt(ab * cb));
    // Rounding can push the cosine of nearly collinear points just past 1 or -1, where acos gives
    // no number.
    cosine = std::fmax(-1.0, std::fmin(1.0, cosine));
    return std::acos(cosine);
}

}  // namespace

ACreateQuadElement::ACreateQuadElement(AMeshLayer* layer, ALocalPoint start)
    : AStretchPolygon(layer, start, false, false, true, true), layer_(layer) {
    if (layer_->GetGraphicMesh().IsInteriorPoint(ScreenToReal(start))) {
        DSPLY_Beep();
        refusedAtStart_ = true;
    }
}

int ACreateQuadElement::IsTrackingDone() {
    if (refusedAtStart_ || fPolygon.VertexCount() >= kCorners) return 1;
    return AStretchPolygon::IsTrackingDone();
}

ARealPoint ACreateQuadElement::ScreenToReal(ALocalPoint pixel) { return layer_->SnapToNode(pixel); }

int ACreateQuadElement::CanAddVertex(const ARealPoint& real) {
    AGraphicMesh& mesh = layer_->GetGraphicMesh();
    const int count = fPolygon.VertexCount();
    if (count == 0) return mesh.IsInteriorPoint(real) ? 0 : 1;
    const ARealPoint last = fPolygon.GetVertex(count - 1);
    if (count >= kCorners) return 0;
    // Only the first two sides are tested alone; the last two are covered by the overlap test on
    // the whole quadrilateral.
    if (count <= 2 && mesh.SegmentCrossesElements(ARealSegment(last, real))) return 0;
    if (count == 1) return 1;
    double minAngle = 0.0, maxAngle = 0.0;
    layer_->GetAngleLimits(minAngle, maxAngle);
    if (count == 2) {
        const double angle = AngleAt(fPolygon.GetVertex(0), last, real);
        return angle > minAngle && angle < maxAngle ? 1 : 0;
    }
    AGraphicNode* nodes[kCorners] = {layer_->NodeAtPoint(fPolygon.GetVertex(0)),
                                     layer_->NodeAtPoint(fPolygon.GetVertex(1)),
                                     layer_->NodeAtPoint(fPolygon.GetVertex(2)), layer_->NodeAtPoint(real)};
    bool repeated = false;
    for (int i = 0; i < kCorners; ++i) {
        for (int j = i + 1; j < kCorners; ++j) repeated = repeated || nodes[i] == nodes[j];
    }
    // Two corners on one node make no quadrilateral. No element exists yet to release the nodes,
    // so those neither in the mesh nor used by an element are deleted here.
    if (repeated) {
        for (AGraphicNode* node : nodes) {
            if (!node->InMesh() && node->ElementCount() == 0) delete node;
        }
        return 0;
    }
    auto* quad = new AGraphicQuadElement(nodes[0], nodes[1], nodes[2], nodes[3]);
    APolygon outline;
    quad->BuildPolygon(outline);
    // Corners clicked crosswise, such as (0,0), (1,1), (1,0), (0,1), give sides that cross, which
    // IsSimple rejects.
    if (mesh.OverlapsAnyElement(*quad) || outline.IsSimple() == 0 ||
        quad->IsDistorted(minAngle, minAngle, maxAngle)) {
        AElementCreation::Release(quad);
        return 0;
    }
    creation_.Keep(quad);
    return 1;
}

void ACreateQuadElement::DoIt() {
    if (refusedAtStart_ || creation_.GetElement() == nullptr) {
        SetCanUndo(false);
        SetCausesChange(false);
        return;
    }
    creation_.Add(*layer_);
}

void ACreateQuadElement::UndoIt() { creation_.Remove(*layer_); }

void ACreateQuadElement::RedoIt() { creation_.Add(*layer_); }

void ACreateQuadElement::GetName(std::string& name, bool) const { name = "Element Creation"; }

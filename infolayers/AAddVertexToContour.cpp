/*
 * Adds a vertex to a contour edge as an undoable command. The constructor picks the edge, DoIt
 * saves the old state and builds the new polygon, and Apply installs it for both DoIt and RedoIt.
 * UndoIt relies on what DoIt saved, so DoIt has to run first.
 */
#include "infolayers/AAddVertexToContour.h"

#include <cassert>

#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/ContourEdgePick.h"

AAddVertexToContour::AAddVertexToContour(AContourLayer* layer, ALocalPoint point) : layer_(layer) {
    const AContourEdgePick pick = PickContourEdge(*layer, point);
    if (pick.OnEdge()) {
        contour_ = pick.contour;
        edge_ = pick.edge;
        fraction_ = pick.fraction;
    }
    const bool found = contour_ != nullptr;
    InitCommand(0, layer->GetNextHandler(), found, found, layer->GetNextHandler());
}

void AAddVertexToContour::DoIt() {
    if (contour_ == nullptr) return;
    AGraphicContourFamily* family = layer_->FindContourFamily();
    assert(family != nullptr);
    // Polygon, marks and selection are saved before Apply, which overwrites all three.
    before_ = contour_->GetPolygon();
    marksBefore_ = contour_->GetSelectionMarks();
    wasSelected_ = family->IsPartSelected(PartOfObject(contour_), 0) != 0;
    const ARealPoint a = before_.GetVertex(edge_ - 1);
    const ARealPoint b = before_.GetVertex(edge_);
    // Edge n joins vertices n - 1 and n. With edge 2 from (0,0) to (8,4) and fraction 0.25, the
    // new vertex (2,1) takes index 2.
    const ARealPoint q(a.x + (b.x - a.x) * fraction_, a.y + (b.y - a.y) * fraction_);
    after_ = before_;
    after_.InsertVertex(q, edge_);
    Apply();
}

void AAddVertexToContour::Apply() {
    AGraphicContourFamily* family = layer_->FindContourFamily();
    // Invalidated before and after the change, so that the old and the new outline are both
    // redrawn.
    contour_->InvalidateBounds(layer_);
    contour_->SetPolygon(after_);
    family->SelectPart(layer_, PartOfObject(contour_), 0);
    contour_->ClearVertexSelection();
    contour_->SelectVertex(edge_);
    contour_->InvalidateBounds(layer_);
    family->ContourChanged(nullptr);
}

void AAddVertexToContour::RedoIt() {
    if (contour_ != nullptr) Apply();
}

void AAddVertexToContour::UndoIt() {
    if (contour_ == nullptr) return;
    AGraphicContourFamily* family = layer_->FindContourFamily();
    contour_->InvalidateBounds(layer_);
    contour_->SetPolygon(before_);
    // A contour that was already selected before the command stays selected.
    if (!wasSelected_) family->DeselectPart(layer_, PartOfObject(contour_), 0);
    contour_->SetSelectionMarks(marksBefore_);
    contour_->InvalidateBounds(layer_);
    family->ContourChanged(nullptr);
}

void AAddVertexToContour::GetName(std::string& name, bool) const { name = "Add Vertex"; }

/*
 * Removes one edge of a contour, undoably. The constructor picks the edge, DoIt computes the
 * resulting polygons with Cut and keeps the polygon before and after, and RedoIt and UndoIt swap
 * these. A second contour, needed only when an open line is cut, is created once in DoIt and then
 * passes back and forth between layer and command.
 */
#include "infolayers/ASplitContour.h"

#include <cassert>

#include "expression/AExpression.h"
#include "framework/base/GeneralValue.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/ContourEdgePick.h"

ASplitContour::ASplitContour(AContourLayer* layer, ALocalPoint point) : layer_(layer) {
    // Edge k joins vertices k-1 and k, so valid edges run from 1 to VertexCount()-1, and a pick at
    // a fraction of exactly 0 or 1 is refused. Without a valid pick contour_ stays null, which
    // makes DoIt, RedoIt and UndoIt return at once.
    const AContourEdgePick pick = PickContourEdge(*layer, point);
    // The tool has checked the distance already.
    if (pick.contour != nullptr && pick.edge >= 1 && pick.edge < pick.contour->VertexCount() &&
        pick.fraction > 0.0 && pick.fraction < 1.0) {
        contour_ = pick.contour;
        edge_ = pick.edge;
        fraction_ = pick.fraction;
    }
    const bool found = contour_ != nullptr;
    InitCommand(0, layer->GetNextHandler(), found, found, layer->GetNextHandler());
}

ASplitContour::~ASplitContour() {
    // After DoIt or RedoIt the second contour belongs to the layer, and deleting it here would
    // destroy a contour still in use.
    if (ownsSecond_) delete second_;
}

void ASplitContour::Cut(const APolygon& polygon, int edge, APolygon& first, APolygon& second) {
    const int n = polygon.VertexCount();
    assert(edge >= 1 && edge < n);
    first = APolygon();
    second = APolygon();
    if (polygon.IsClosed() != 0) {
        // The closing vertex repeats vertex 0: the open line runs from
        // vertex edge round to vertex edge-1.
        if (edge == 1) {
            for (int i = 1; i < n; ++i) first.AppendVertex(polygon.GetVertex(i));
        } else if (edge == n - 1) {
            for (int i = 0; i < n - 1; ++i) first.AppendVertex(polygon.GetVertex(i));
        } else {
            // With vertices A B C D A (n = 5) and edge 2, from B to C, this loop appends C D A and
            // the next one B, giving the open line C D A B.
            for (int i = edge; i < n; ++i) first.AppendVertex(polygon.GetVertex(i));
            // Starts at 1 because vertex 0 has already been appended as the closing vertex.
            for (int i = 1; i < edge; ++i) first.AppendVertex(polygon.GetVertex(i));
        }
        return;
    }
    // An open line of 5 vertices cut at edge 2 leaves vertices 0 and 1 in the first part and 2, 3
    // and 4 in the second.
    for (int i = 0; i < edge; ++i) first.AppendVertex(polygon.GetVertex(i));
    for (int i = edge; i < n; ++i) second.AppendVertex(polygon.GetVertex(i));
}

void ASplitContour::AddSecond() {
    AGraphicContourFamily* family = layer_->FindContourFamily();
    layer_->AddContour(second_, true);
    ownsSecond_ = false;
    second_->SetName(contour_->GetName());
    family->SetContourIcon(second_, family->GetContourIcon(contour_));
    const std::int32_t count = layer_->CountParameters(ALayer::kAllParameters);
    for (std::int32_t i = 0; i < count; ++i) {
        AExpression* parameter = layer_->GetParameterExpression(ALayer::kAllParameters, i);
        // Only values the first contour really overrides are copied, so the second gains no
        // override that the first lacks.
        if (family->ContourValueIsNotOverridden(parameter, contour_) != 0) continue;
        GeneralValue value;
        family->ValueForContour(value, layer_, parameter, contour_, 1);
        family->SetContourValue(parameter, second_, value);
    }
    second_->InvalidateBounds(layer_);
}

void ASplitContour::DoIt() {
    if (contour_ == nullptr) return;
    contour_->InvalidateBounds(layer_);
    // The polygon and the selection marks must both be saved before the cut changes them, since
    // UndoIt restores from these copies.
    before_ = contour_->GetPolygon();
    marksBefore_ = contour_->GetSelectionMarks();
    Cut(before_, edge_, after_, secondPolygon_);
    // Cut leaves the second polygon empty for a closed contour, so second_ stays null and the
    // later steps skip it.
    if (secondPolygon_.VertexCount() > 0) {
        second_ = layer_->NewContour(secondPolygon_);
        ownsSecond_ = true;
        AddSecond();
    }
    contour_->SetPolygon(after_);
    contour_->ClearVertexSelection();
    contour_->InvalidateBounds(layer_);
    layer_->RearrangeContours();
}

void ASplitContour::RedoIt() {
    if (contour_ == nullptr) return;
    contour_->InvalidateBounds(layer_);
    contour_->SetPolygon(after_);
    contour_->InvalidateBounds(layer_);
    // The same object goes back to the layer instead of a new one, so a pointer from
    // GetSecondContour stays good across undo and redo.
    if (second_ != nullptr) AddSecond();
    contour_->ClearVertexSelection();
    layer_->RearrangeContours();
}

void ASplitContour::UndoIt() {
    if (contour_ == nullptr) return;
    if (second_ != nullptr) {
        second_->InvalidateBounds(layer_);
        layer_->RemoveContour(second_, true);
        // The layer has let the contour go, so the command must now delete it unless RedoIt hands
        // it back.
        ownsSecond_ = true;
    }
    contour_->InvalidateBounds(layer_);
    contour_->SetPolygon(before_);
    contour_->SetSelectionMarks(marksBefore_);
    contour_->InvalidateBounds(layer_);
    layer_->RearrangeContours();
}

void ASplitContour::GetName(std::string& name, bool) const { name = "Remove Segment"; }

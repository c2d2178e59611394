// Inserts a vertex into the edge of a contour under the pointer: the new
// vertex lies on the edge where it was picked and becomes the contour's only
// selected vertex.  A pick that names no edge gives a command that does
// nothing and cannot be undone.
#pragma once

#include <string>

#include "framework/ACommand.h"
#include "framework/AView.h"
#include "geometry/APolygon.h"

class AContourLayer;
class AGraphicContour;

class AAddVertexToContour : public ACommand {
public:
    AAddVertexToContour(AContourLayer* layer, ALocalPoint point);

    void DoIt() override;
    void RedoIt() override;
    void UndoIt() override;
    void GetName(std::string& name, bool done) const override;

    AGraphicContour* GetContour() const { return contour_; }
    int GetEdge() const { return edge_; }
    double GetFraction() const { return fraction_; }

private:
    // The contour takes the polygon after, alone with the new vertex
    // selected.
    void Apply();

    AContourLayer* layer_ = nullptr;
    AGraphicContour* contour_ = nullptr;
    int edge_ = 0;
    double fraction_ = 0.0;
    APolygon before_;
    APolygon after_;
    std::string marksBefore_;
    bool wasSelected_ = false;
};

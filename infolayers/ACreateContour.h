// Draws a new contour click by click (a point, an open line or a closed
// polygon) and adds it to its layer once the user accepts its values.
// Each clicked vertex snaps onto an existing one where the layer allows
// that, and must keep the contour placeable; a refused vertex only beeps.
#pragma once

#include <string>

#include "document/tools/AStretchPolygon.h"

class AContourLayer;
class AGraphicContour;

class ACreateContour : public AStretchPolygon {
public:
    ACreateContour(AContourLayer* layer, ALocalPoint startPoint, bool closed, bool pointContour);
    // Deletes the contour while the command is not done.
    ~ACreateContour() override;
    ACreateContour(const ACreateContour&) = delete;
    ACreateContour& operator=(const ACreateContour&) = delete;

    // A point contour ends with its start; a refused start ends at once.
    int IsTrackingDone() override;
    // The layer's snapping of new vertices.
    ARealPoint ScreenToReal(ALocalPoint pixel) override;
    // The vertices so far and the new one must pass the layer's placement
    // rule.
    int CanAddVertex(const ARealPoint& real) override;
    // The rubber band back to the first vertex.
    kit::Pen* GetClosingPen() override;

    void DoIt() override;
    void RedoIt() override;
    void UndoIt() override;
    void GetName(std::string& name, bool done) const override;

    bool IsRefused() const { return refused_; }
    bool IsPointContour() const { return pointContour_; }
    AGraphicContour* GetContour() const { return contour_; }

private:
    // The selection cleared, then the contour alone selected.
    void SelectOnlyContour();

    AContourLayer* layer_ = nullptr;
    bool pointContour_ = false;
    bool refused_ = false;
    AGraphicContour* contour_ = nullptr;
    AObject* savedSelection_ = nullptr;
};

// Cuts the edge under the pointer out of a contour: a closed contour opens
// there; an open one splits in two, and the second part takes the name, the
// icon and the override values of the first.  The second contour belongs to
// the layer while the command is done, to the command while it is undone.
#pragma once

#include <memory>
#include <string>

#include "framework/ACommand.h"
#include "framework/AView.h"
#include "geometry/APolygon.h"

class AContourLayer;
class AGraphicContour;

class ASplitContour : public ACommand {
public:
    ASplitContour(AContourLayer* layer, ALocalPoint point);
    ~ASplitContour() override;
    ASplitContour(const ASplitContour&) = delete;
    ASplitContour& operator=(const ASplitContour&) = delete;

    void DoIt() override;
    void RedoIt() override;
    void UndoIt() override;
    void GetName(std::string& name, bool done) const override;

    AGraphicContour* GetContour() const { return contour_; }
    AGraphicContour* GetSecondContour() const { return second_; }

    // The polygons that cutting edge (edge-1, edge) out of the polygon
    // leaves: the first part, and the second (empty for a closed polygon,
    // which opens instead).
    static void Cut(const APolygon& polygon, int edge, APolygon& first, APolygon& second);

private:
    // The second contour joins the layer and takes the first one's name,
    // icon and override values.
    void AddSecond();

    AContourLayer* layer_ = nullptr;
    AGraphicContour* contour_ = nullptr;
    AGraphicContour* second_ = nullptr;
    // While the command is undone it owns the second contour.
    bool ownsSecond_ = false;
    int edge_ = 0;
    double fraction_ = 0.0;
    APolygon before_;
    APolygon after_;
    APolygon secondPolygon_;
    std::string marksBefore_;
};

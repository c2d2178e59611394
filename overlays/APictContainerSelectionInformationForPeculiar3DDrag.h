// The drag that turns a selected 3D chart: pressed inside its plot, the
// mouse turns the view, shown meanwhile as a turning wire cube over the
// chart; the chart takes the new view when the mouse comes up.  Dragging
// outward from the centre turns about an axis in the drawing plane across
// the drag; dragging around the centre (at least 0.3 of the plot size away)
// turns about the viewing direction.  A drag across the whole plot turns by
// about 2 radians.  Undo puts the view back.
#pragma once

#include "geometry/AXformMatrix.h"
#include "picture/APictContainerSelectionInformation.h"

#include <cstdint>
#include <vector>

class A3DOverlay;
class ALayer;

class APictContainerSelectionInformationForPeculiar3DDrag : public APictContainerSelectionInformation {
public:
    // Moves of at most this many pixels (both directions summed) are ignored.
    static constexpr std::int32_t kDeadPixels = 2;
    // Around the centre, closer than this share of the plot, a drag never
    // turns about the viewing direction.
    static constexpr double kInnerCircle = 0.3;
    // The cube's side as a share of the plot's smaller side.
    static constexpr double kCubeShare = 0.6;

    APictContainerSelectionInformationForPeculiar3DDrag(APictContainer* container, ALayer* layer, A3DOverlay* overlay,
                                                         ALocalPoint start);

    // One mouse move: the angles turn by the move from the last point.
    void TrackStep(ALayer* layer, ALocalPoint displacement);
    // Cancelled: the view as it was; otherwise the start view turned by the
    // angles.  The chart is laid out again and redrawn.
    void EndDrag(ALayer* layer, bool cancelled);
    // The view the angles describe.
    AXformMatrix TurnedMatrix() const;
    // The cube's nine visible edges in pixels, two points each.
    std::vector<ALocalPoint> CubeEdges(ALayer* layer) const;

    // The tracker's feedback: it draws the cube at every move and draws it
    // again (which erases it) before the next one.
    void DrawDragged(AView* view, ALocalPoint offset) override;
    ALocalRect GetBounds(AView* view) override;
    int Accepts(AView*, ALocalPoint) override { return 1; }
    // Done and redone: the turned view; undone: the start view.
    void MoveWithRedraw(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset, int undoing) override;

    double GetAlpha() const { return fAlpha; }
    double GetBeta() const { return fBeta; }
    double GetGamma() const { return fGamma; }
    const AXformMatrix& GetStartMatrix() const { return fStartMatrix; }
    std::int32_t GetTurnSign() const { return fTurnSign; }

private:
    void DrawCube(ALayer* layer);

    ALocalPoint fStart;
    ALocalPoint fLast;
    A3DOverlay* fOverlay;
    AXformMatrix fStartMatrix;
    std::int32_t fTurnSign = 1;
    double fAlpha = 0.0;
    double fBeta = 0.0;
    double fGamma = 0.0;
    // The cube on screen: the offset and angles it was drawn for.
    bool fCubeShown = false;
    ALocalPoint fDrawnOffset;
    double fDrawnAngles[3] = {0.0, 0.0, 0.0};
};

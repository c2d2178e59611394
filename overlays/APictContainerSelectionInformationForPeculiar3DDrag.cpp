/*
 * Turns mouse moves into three accumulated angles and shows the resulting view as a wire cube
 * until the drag ends. DrawDragged receives the offset from the press point, lets TrackStep update
 * the angles, and draws the edges from CubeEdges; a repeated offset draws the previous cube again
 * to erase it. The angles apply to the matrix saved at construction, and the overlay keeps its own
 * view until EndDrag sets the turned or the saved one.
 */
#include "overlays/APictContainerSelectionInformationForPeculiar3DDrag.h"

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "overlays/A3DOverlay.h"
#include "picture/APictObject.h"

#include <cmath>
#include <cstdlib>

namespace {

// The defaults serve when there is no layer or its scale manager is of another kind: x grows to
// the right and y upwards.
struct Axes {
    bool xRight = true;
    bool yUp = true;
};

Axes AxesOf(ALayer* layer) {
    Axes axes;
    if (auto* scale = layer != nullptr ? dynamic_cast<AScaleManager*>(layer->GetScaleManager()) : nullptr) {
        axes.xRight = scale->GetHorizontalDirection() == 2;
        axes.yUp = scale->GetVerticalDirection() == 1;
    }
    return axes;
}

// The fields hold half the angle handed to the rotations: an alpha of 0.5 turns by 1.0. Rotations
// do not commute, so the order x, y, z has to stay as it is for a given set of angles to mean the
// same view.
AXformMatrix Turned(const AXformMatrix& start, double alpha, double beta, double gamma) {
    AXformMatrix x;
    AXformMatrix y;
    AXformMatrix z;
    x.SetRotationX(2.0 * alpha);
    y.SetRotationY(2.0 * beta);
    z.SetRotationZ(2.0 * gamma);
    return start.Multiply(x).Multiply(y).Multiply(z);
}

}  // namespace

APictContainerSelectionInformationForPeculiar3DDrag::APictContainerSelectionInformationForPeculiar3DDrag(
    APictContainer* container, ALayer* layer, A3DOverlay* overlay, ALocalPoint start)
    : APictContainerSelectionInformation(container), fStart(start), fLast(start), fOverlay(overlay) {
    if (fOverlay != nullptr) fStartMatrix = fOverlay->GetViewMatrix();
    const Axes axes = AxesOf(layer);
    // The sign is 0 when just one axis is reversed, which mirrors the drawing, and 1 when both or
    // neither are.
    fTurnSign = (axes.xRight != axes.yUp) ? 0 : 1;
}

AXformMatrix APictContainerSelectionInformationForPeculiar3DDrag::TurnedMatrix() const {
    return Turned(fStartMatrix, fAlpha, fBeta, fGamma);
}

void APictContainerSelectionInformationForPeculiar3DDrag::TrackStep(ALayer* layer, ALocalPoint displacement) {
    const ALocalPoint current{fStart.x + displacement.x, fStart.y + displacement.y};
    // Returning before fLast changes lets slow moves add up: steps of one pixel to the right are
    // ignored at 1 and 2, and at 3 the whole distance counts.
    if (std::abs(current.x - fLast.x) + std::abs(current.y - fLast.y) <= kDeadPixels) return;
    if (fOverlay == nullptr || layer == nullptr) return;
    const Axes axes = AxesOf(layer);
    const double dx = axes.xRight ? 1.0 : -1.0;
    const double dy = axes.yUp ? 1.0 : -1.0;
    const ALocalRect s = fOverlay->PlotPixels(layer);
    // The sizes are divisors below, so an empty plot must stop here.
    if (s.width <= 0 || s.height <= 0) return;
    const std::int32_t cx = s.x + s.width / 2;
    const std::int32_t cy = s.y + s.height / 2;
    const double pu = static_cast<double>(fLast.x - cx) / s.width;
    const double pv = static_cast<double>(fLast.y - cy) / s.height;
    const double du = static_cast<double>(current.x - fLast.x) / s.width;
    const double dv = static_cast<double>(current.y - fLast.y) / s.height;
    const double theta = std::atan2(pv, pu);
    // The angle between the move and the line from the centre to the last point splits the move
    // into an outward part and a part around the centre.
    const double phi = std::atan2(dv, du) - theta;
    const double d = std::sqrt(du * du + dv * dv);
    const double radial = d * std::cos(phi);
    // In a 200 by 100 plot centred at (100, 50), a move from (180, 50) to (180, 60) starts 0.4
    // out, so it is all tangential, 0.1. From (150, 50) to (170, 50) starts 0.25 out: radial is
    // 0.1 and tangential 0, and with both axes unreversed beta grows by 0.1.
    const double tangential = std::sqrt(pu * pu + pv * pv) >= kInnerCircle ? d * std::sin(phi) : 0.0;
    const double t = fTurnSign != 0 ? 1.0 : -1.0;
    fAlpha += t * std::sin(theta) * radial * dx;
    fBeta += t * std::cos(theta) * radial * dy;
    fGamma += -t * tangential;
    fLast = current;
}

std::vector<ALocalPoint> APictContainerSelectionInformationForPeculiar3DDrag::CubeEdges(ALayer* layer) const {
    std::vector<ALocalPoint> edges;
    if (fOverlay == nullptr || layer == nullptr) return edges;
    const ARealRect r = fOverlay->GetPlotRect();
    const double side = kCubeShare * std::min(r.width, r.height);
    const ALocalRect s = fOverlay->PlotPixels(layer);
    const ALocalPoint centre{s.x + s.width / 2, s.y + s.height / 2};
    // The projection along z is the identity on x and y.
    const AXformMatrix m = TurnedMatrix();
    AHomogeneousPoint corners[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of the index choose the corner: 1 for x, 2 for y and 4 for z, so corner 5 lies
        // at (side, 0, side).
        corners[i] = AHomogeneousPoint::AHomogeneousPointXYZ((i & 1) != 0 ? side : 0.0, (i & 2) != 0 ? side : 0.0,
                                                             (i & 4) != 0 ? side : 0.0)
                         .Transformed(m);
    }
    const AHomogeneousPoint middle =
        AHomogeneousPoint::AHomogeneousPointXYZ(side / 2.0, side / 2.0, side / 2.0).Transformed(m);
    ALocalPoint middlePixel;
    layer->RealToScreen(ARealPoint(middle.x, middle.y), middlePixel);
    int hidden = 0;
    // The corner with the smallest z after turning counts as the hidden one; on a tie the lower
    // index stays.
    for (int i = 1; i < 8; ++i) {
        if (corners[i].z < corners[hidden].z) hidden = i;
    }
    auto pixel = [&](int i) {
        ALocalPoint p;
        layer->RealToScreen(ARealPoint(corners[i].x, corners[i].y), p);
        // Shifting by the cube's own middle keeps it centred on the plot, since the matrix also
        // moves the cube about.
        return ALocalPoint{p.x - middlePixel.x + centre.x, p.y - middlePixel.y + centre.y};
    };
    for (int i = 0; i < 8; ++i) {
        for (const int bit : {1, 2, 4}) {
            const int j = i | bit;
            // A bit already set gives j == i, so an edge comes only from its lower corner: 2 leads
            // to 3 and 6. Skipping the hidden corner takes three of the twelve edges away.
            if (j == i || i == hidden || j == hidden) continue;
            edges.push_back(pixel(i));
            edges.push_back(pixel(j));
        }
    }
    return edges;
}

void APictContainerSelectionInformationForPeculiar3DDrag::DrawCube(ALayer* layer) {
    const std::vector<ALocalPoint> edges = CubeEdges(layer);
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2) layer->DrawLine(edges[i], edges[i + 1]);
}

void APictContainerSelectionInformationForPeculiar3DDrag::DrawDragged(AView* view, ALocalPoint offset) {
    ALayer* layer = APictObject::LayerOf(view);
    if (layer == nullptr) return;
    if (fCubeShown && offset.x == fDrawnOffset.x && offset.y == fDrawnOffset.y) {
        // The erasing pass: the cube as it was drawn.
        const double now[3] = {fAlpha, fBeta, fGamma};
        // DrawCube reads the angles from the fields, so the drawn ones are put in for this call
        // and the current ones restored afterwards.
        fAlpha = fDrawnAngles[0];
        fBeta = fDrawnAngles[1];
        fGamma = fDrawnAngles[2];
        DrawCube(layer);
        fAlpha = now[0];
        fBeta = now[1];
        fGamma = now[2];
        fCubeShown = false;
        return;
    }
    TrackStep(layer, offset);
    DrawCube(layer);
    fCubeShown = true;
    fDrawnOffset = offset;
    fDrawnAngles[0] = fAlpha;
    fDrawnAngles[1] = fBeta;
    fDrawnAngles[2] = fGamma;
}

ALocalRect APictContainerSelectionInformationForPeculiar3DDrag::GetBounds(AView*) {
    // The pointer, not the chart, must stay in sight.
    return ALocalRect{fStart.x, fStart.y, 0, 0};
}

void APictContainerSelectionInformationForPeculiar3DDrag::MoveWithRedraw(AView* view, ALocalPoint, const ARealPoint&,
                                                                         int undoing) {
    // Both offsets are ignored: the angles gathered during the drag already describe the move, and
    // undoing selects the saved view.
    EndDrag(APictObject::LayerOf(view), undoing != 0);
}

void APictContainerSelectionInformationForPeculiar3DDrag::EndDrag(ALayer* layer, bool cancelled) {
    if (fOverlay == nullptr) return;
    // Either matrix derives from the saved start view, not the overlay's present one, so repeated
    // undo and redo do not add up turns.
    fOverlay->SetViewMatrix(cancelled ? fStartMatrix : TurnedMatrix());
    fOverlay->UpdateLayout(layer, 0);
    if (layer != nullptr) layer->InvalidateAll();
}

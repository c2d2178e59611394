/*
 * Takes a triangle in two gestures: the press and release give the first two points, and the next
 * press gives the third and finishes. TrackStep moves through these stages with fOrdinal and
 * fSecondTaken, and CheckNewPoint raises a failure for points that make no triangle. DrawFeedback
 * follows the same state, with one line at first and two after the second point.
 */
#include "framework/AStretchTriangle.h"

#include <algorithm>

#include "framework/AGraphicContext.h"
#include "framework/ALayerBase.h"
#include "kit/core/err.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/pen.h"
#include "kit/events/event.h"

namespace {

// The margin repainted around refused points.
constexpr int kRepaintMargin = 3;

}  // namespace

void AStretchTriangle::InitForLayer(ALayerBase* layer, ALocalPoint startPoint, bool canUndo, bool causesChange) {
    AStretchLine::InitForLayer(layer, startPoint, canUndo, causesChange);
    RegisterLayer(layer);
    fSecondTaken = 0;
}

void AStretchTriangle::CheckNewPoint(int ordinal) {
    bool accepted = true;
    // A click released at the press point is refused, as the first side would have no length.
    if (ordinal == 2) accepted = fP2 != fP1;
    if (ordinal == 3) {
        // Equal products mean that the three points lie on one line. For (0, 0), (10, 10), (20,
        // 20) both are -200 and the point is refused; with (20, 0) as the third they are 200 and
        // 0. The casts make the products 64 bits wide.
        accepted = static_cast<std::int64_t>(fP3.y - fP2.y) * (fP1.x - fP3.x) !=
                   static_cast<std::int64_t>(fP3.x - fP2.x) * (fP1.y - fP3.y);
    }
    if (!accepted) {
        kit::SetPending(0, -998, 0);
        ERR_FailSilent();
    }
}

void AStretchTriangle::RepaintFixedPoints() {
    if (fLayer == nullptr) return;
    int left = fP1.x, right = fP1.x, top = fP1.y, bottom = fP1.y;
    const auto include = [&](const ALocalPoint& p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    };
    // TrackStep raises fOrdinal before the check, so the refused point is included.
    if (fOrdinal >= 2) include(fP2);
    if (fOrdinal >= 3) include(fP3);
    fLayer->InvalidateRect(ALocalRect{left - kRepaintMargin, top - kRepaintMargin,
                                      right - left + 2 * kRepaintMargin, bottom - top + 2 * kRepaintMargin});
    EVENT_Update();
}

ATracker* AStretchTriangle::TrackStep(std::int32_t phase, ALocalPoint& anchor, ALocalPoint&, ALocalPoint& current,
                                      int) {
    try {
        if (phase == kBegin) {
            fP1 = anchor;
            fOrdinal = 1;
            CheckNewPoint(1);
        } else if (fSecondTaken == 0) {
            if (IsButtonReleased() != 0) {
                fP2 = current;
                fOrdinal = 2;
                CheckNewPoint(2);
                if (BeginFeedbackClip() != 0) {
                    ALocalRect visible;
                    if (fLayer != nullptr) fLayer->GetVisibleRect(visible);
                    DrawFixedFeedback(fLayer, visible);
                    EndFeedbackClip();
                }
                fSecondDrawn = 1;
                fSecondTaken = 1;
            }
        } else if (fOrdinal == 2 && IsButtonReleased() == 0) {
            fP3 = current;
            fOrdinal = 3;
            CheckNewPoint(3);
            fDone = 1;
        }
    } catch (const kit::Failure&) {
        // Set before the repaint, because DrawFixedFeedback leaves the first side out once this is
        // set.
        fFailed = 1;
        RepaintFixedPoints();
        throw;
    }
    return this;
}

void AStretchTriangle::DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                                    const ALocalPoint& current, int remember, int show) {
    // Changed only when showing, so a call that hides the feedback draws the same number of lines
    // as the one that showed it.
    if (show != 0) fShowSecondSide = fSecondTaken;
    if (fShowSecondSide != 0) {
        AStretchLine::DrawFeedback(phase, fP1, previous, current, remember, show);
        // Keeps the status from being shown twice for one pointer position.
        fDrawingExtraSide = 1;
        AStretchLine::DrawFeedback(phase, fP2, previous, current, remember, show);
        fDrawingExtraSide = 0;
    } else {
        AStretchLine::DrawFeedback(phase, anchor, previous, current, remember, show);
    }
}

void AStretchTriangle::DrawFixedFeedback(AView*, const ALocalRect&) {
    if (fSecondTaken == 0 || fFailed != 0 || fLayer == nullptr) return;
    kit::Widget* port = fLayer->GetPort();
    if (port == nullptr) return;
    AGraphicContext saved(fLayer);
    DRAW_SetColors(port, COLOR_Black, COLOR_Transparent);
    fLayer->SetPen(PEN_Solid());
    fLayer->DrawLine(fP1, fP2);
    saved.Restore(fLayer);
}

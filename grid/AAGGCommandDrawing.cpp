// The automatic grid's feedback while it searches: each candidate
// rectangle drawn in the layer, at most one every kCandidateMillis.
#include "grid/AAGGCommand.h"

#include <cstdint>
#include <vector>

#include "framework/AKitResources.h"
#include "grid/AGridLayer.h"
#include "kit/core/time.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/pen.h"
#include "kit/events/event.h"

namespace {

// The feedback drawing's colour.
constexpr int kFeedbackColour = 1;

}  // namespace

void AAGGCommand::DrawCandidate(bool wait) {
    kit::Widget* port = fGridLayer->GetPort();
    if (port != nullptr && DRAW_ClipWgt(port)) {
        const AColor colour = AColor::AColorById(kFeedbackColour);
        DRAW_SetColors(port, colour.Get(), COLOR_Transparent);
        fGridLayer->SetPen(PEN_Solid());
        DRAW_SetPattern(port, nullptr);
        // The rectangle's corners, turned forward about its origin.
        const ARealPoint origin(fRect.x, fRect.y);
        std::vector<ALocalPoint> corners;
        std::vector<ARealPoint> world;
        for (const ARealPoint& corner :
             {origin, ARealPoint(fRect.x + fRect.width, fRect.y),
              ARealPoint(fRect.x + fRect.width, fRect.y + fRect.height), ARealPoint(fRect.x, fRect.y + fRect.height)}) {
            world.push_back(corner.RotatedAbout(origin, -fCandidateAngle));
            ALocalPoint pixel;
            fGridLayer->RealToScreen(world.back(), pixel);
            corners.push_back(pixel);
        }
        fGridLayer->DrawPolygon(corners);
        DRAW_ClipEnd(port);
        // What was drawn goes once the search is over.
        for (const ARealPoint& corner : world) fDrawnArea.IncludePoint(corner);
    }
    if (!wait) return;
    const std::int64_t due = fLastDrawing + kCandidateMillis;
    const std::int64_t now = TIME_GetCurMillisecs();
    if (now < due) EVENT_WaitDelay(static_cast<int>(due - now));
    fLastDrawing = TIME_GetCurMillisecs();
}

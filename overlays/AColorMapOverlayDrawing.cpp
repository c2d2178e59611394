// The colour map's drawing: the kept triangles filled class by class, only
// those whose screen box meets the update rectangle, then the base chart.
#include "overlays/AColorMapOverlay.h"

#include "document/layers/ALayer.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace {

// The most triangles handed to the layer at once: a redraw of a million
// reuses the same few megabytes instead of fresh ones the size of the
// whole class.  The triangles of a class are one colour, so where a batch
// ends changes no pixel.
constexpr std::size_t kBatch = std::size_t{1} << 16;

}  // namespace

void AColorMapOverlay::Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) {
    kit::Widget* port = layer != nullptr ? layer->GetPort() : nullptr;
    if (port != nullptr && HasData() && CountColors() > 0 && !fRunClasses.empty()) {
        const SavedPortState saved(port);
        DRAW_SetPen(port, PEN_LoadById(0));
        // The kit fills a polygon only under a pattern that is not empty.
        DRAW_SetPattern(port, PATT_Plain());
        const std::int32_t right = update.x + update.width;
        const std::int32_t bottom = update.y + update.height;
        // When every screen point lies in the update rectangle, so does
        // every triangle's box.
        const bool allInside = fScreenBox.width > 0 && fScreenBox.x >= update.x && fScreenBox.y >= update.y &&
                               fScreenBox.x + fScreenBox.width <= right && fScreenBox.y + fScreenBox.height <= bottom;
        // The triangles of one class go out together: one colour, one pass
        // over the surface, each drawn as a triangle alone would be.
        std::vector<ALocalPoint> points;
        std::vector<int> counts;
        const auto flush = [&] {
            layer->DrawPolygons(points, counts);
            points.clear();
            counts.clear();
        };
        const LargeVector<ATopologyCorners>& triangles = *fCorners;
        const std::size_t cells = static_cast<std::size_t>(fCellCount);
        points.reserve(4 * std::min(cells, kBatch));
        counts.reserve(std::min(cells, kBatch));
        std::uint64_t present = 0;
        for (const std::uint64_t run : fRunClasses) present |= run;
        // Class by class, and within a class in triangle order.
        for (std::int32_t color = 0; color < kColorCount; ++color) {
            const std::uint64_t bit = std::uint64_t{1} << color;
            if ((present & bit) == 0) continue;
            flush();
            const AColor* c = ColorOfClass(color);
            assert(c != nullptr);
            DRAW_SetColors(port, c->Get(), c->Get());
            for (std::size_t run = 0; run < fRunClasses.size(); ++run) {
                if ((fRunClasses[run] & bit) == 0) continue;
                const std::size_t end = std::min(fClasses.size(), (run + 1) * kClassRun);
                for (std::size_t t = run * kClassRun; t < end; ++t) {
                    if (fClasses[t] != color) continue;
                    const std::int32_t* corner = triangles[t].nodes;
                    const ALocalPoint p[3] = {fPointScreenPoints[static_cast<std::size_t>(corner[0])],
                                              fPointScreenPoints[static_cast<std::size_t>(corner[1])],
                                              fPointScreenPoints[static_cast<std::size_t>(corner[2])]};
                    if (!allInside) {
                        const std::int32_t x0 = std::min({p[0].x, p[1].x, p[2].x});
                        const std::int32_t x1 = std::max({p[0].x, p[1].x, p[2].x}) + 1;
                        const std::int32_t y0 = std::min({p[0].y, p[1].y, p[2].y});
                        const std::int32_t y1 = std::max({p[0].y, p[1].y, p[2].y}) + 1;
                        if (x1 <= update.x || x0 >= right || y1 <= update.y || y0 >= bottom) continue;
                    }
                    // The triangle closed by its first corner, as DrawTriangle gives it.
                    points.insert(points.end(), {p[0], p[1], p[2], p[0]});
                    counts.push_back(4);
                    if (counts.size() == kBatch) flush();
                }
            }
        }
        flush();
    }
    AOverlay::Draw(layer, update, selected, flag);
}

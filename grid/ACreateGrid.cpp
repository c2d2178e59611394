/*
 * Turns a dragged rectangle into a new grid. DoIt converts the band to real coordinates and hands
 * it to CreateOver, which derives the spacing, asks about large grids, checks the line limit and
 * then gives the layer its grid. Each refusal comes before the layer is touched, so the old grid
 * survives it.
 */
#include "grid/ACreateGrid.h"

#include <algorithm>
#include <cmath>

#include "framework/Alerts.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/AutoGridSpacing.h"
#include "grid/GridToolSupport.h"

namespace {

constexpr const char* kTooManyLines =
    "The grid cannot be created: it would have more than 32767 lines along one side.";

}  // namespace

ACreateGrid::ACreateGrid(AGridLayer* layer, ALocalPoint startPoint)
    : AStretchRect(0, layer != nullptr ? layer->GetNextHandler() : nullptr, false, true, layer, startPoint) {}

void ACreateGrid::DoIt() {
    auto* layer = dynamic_cast<AGridLayer*>(GetLayer());
    if (layer == nullptr) return;
    ARealRect rect;
    layer->ScreenRectToReal(SpanRect(GetAnchor(), GetCurrent()), rect);
    CreateOver(*layer, rect);
}

double ACreateGrid::SpacingFor(const ARealRect& rect) {
    const double shorter = std::min(rect.width, rect.height);
    // Written as a negation so that NaN is refused along with zero and negative sides.
    if (!(shorter > 0.0) || !std::isfinite(shorter)) return 0.0;
    // A shorter side of 50 gives log10(25) ≈ 1.4, floor 1 and spacing 10. The shorter side thus
    // holds from 2 up to just under 20 spacings.
    return std::pow(10.0, std::floor(std::log10(shorter * 0.5)));
}

std::int64_t ACreateGrid::EstimatedCells(const ARealRect& rect, double spacing) {
    // Counts beyond any grid stay far enough below the largest integer for
    // the question's rounding.
    constexpr double kCap = 1e18;
    const double cells = std::trunc((rect.width / spacing) * (rect.height / spacing));
    // The negated test also catches NaN and infinity, which must not reach the integer conversion.
    if (!(cells < kCap)) return static_cast<std::int64_t>(kCap);
    return static_cast<std::int64_t>(cells);
}

std::string ACreateGrid::CellCountQuestion(std::int64_t cells) {
    return "You are about to create " + std::to_string(autogrid::RoundedBlockCount(cells)) +
           " cells.\nAre you sure you want to continue?";
}

bool ACreateGrid::CreateOver(AGridLayer& layer, const ARealRect& rect) {
    const double spacing = SpacingFor(rect);
    if (!(spacing > 0.0)) return false;
    const std::int64_t cells = EstimatedCells(rect, spacing);
    if (cells > autogrid::kQuietBlockCount && !WarningAlert(CellCountQuestion(cells))) return false;
    // A thin band of a long drag can ask for more lines than a grid holds.
    if (!AGraphicGrid::FitsLineLimit(rect, spacing, spacing)) {
        WarningOkAlert(kTooManyLines);
        return false;
    }
    const std::int32_t blockCentred = layer.GetEdgeLinesFlag() == 0 ? 1 : 0;
    layer.SetGraphicGrid(new AGraphicGrid(&layer, rect, blockCentred, spacing, spacing));
    gridtools::RefreshLayers(layer);
    // The grid is fetched from the layer again, after SetGraphicGrid and the refresh, before it is
    // selected and redrawn.
    AGraphicGrid* grid = layer.GetGraphicGrid();
    grid->Select(&layer);
    grid->InvalidateBounds(&layer);
    return true;
}

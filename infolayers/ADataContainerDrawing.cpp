// The points of the data containers as markers: the data layer's point
// size, ink on paper, or the colour of each point's value when the layer is
// coloured by a parameter.
#include <algorithm>
#include <vector>

#include "document/layers/StockDrawing.h"
#include "framework/AOIResource.h"
#include "infolayers/ADataLayer.h"
#include "infolayers/AGridedDataCont.h"
#include "infolayers/AScatteredDataCont.h"
#include "kit/draw/draw.h"
#include "kit/draw/pen.h"

namespace {

void SetColors(ALayer& layer, kit::Color* on, kit::Color* off) { DRAW_SetColors(layer.GetPort(), on, off); }

// Draws each point at its screen position, coloured by its value of the
// layer's colouring parameter when the layer is coloured.
void DrawPoints(AView* view, const ADataContainer& container, const std::vector<ALocalPoint>& screen) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (layer == nullptr || layer->GetPort() == nullptr) return;
    auto* dataLayer = dynamic_cast<ADataLayer*>(layer);
    const std::int32_t size = dataLayer != nullptr ? dataLayer->GetPointSize() : ADataLayer::kMediumPoints;
    const AColor ink = AColor::AColorById(stock::kColorInk);
    const AColor paper = AColor::AColorById(stock::kColorPaper);
    SetColors(*layer, ink.Get(), paper.Get());
    layer->SetPen(PEN_Solid());
    const std::int32_t parameter = dataLayer != nullptr ? dataLayer->GetColoringParameterIndex() : -1;
    ADataHandler* handler =
        parameter >= 0 && layer->IsColoredByParameter() != 0 ? layer->GetParameterHandler(ALayer::kAllParameters, parameter)
                                                              : nullptr;
    const bool coloured = handler != nullptr;
    const auto count = std::min<std::size_t>(screen.size(), static_cast<std::size_t>(container.CountPoints()));
    for (std::size_t i = 0; i < count; ++i) {
        if (coloured) {
            const GeneralValue value = GeneralValue::Real(container.GetValue(parameter, static_cast<std::int32_t>(i)));
            if (AColor* colour = layer->ColorForValue(value, handler)) {
                SetColors(*layer, colour->Get(), colour->Get());
            } else {
                SetColors(*layer, ink.Get(), paper.Get());
            }
        }
        layer->DrawMarker(screen[i], size, 1);
    }
}

}  // namespace

void AScatteredDataCont::Draw(AView* view, const ALocalRect&, int) { DrawPoints(view, *this, ScreenPositions()); }

void AGridedDataCont::Draw(AView* view, const ALocalRect&, int) { DrawPoints(view, *this, ScreenPositions()); }

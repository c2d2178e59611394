// Small grids and a stand-in layer for the tests of the grid object.
#pragma once

#include "document/layers/ALayer.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace gridtest {

// A layer kind whose real coordinates are its pixels, one to one, and that
// records what it invalidates.
template <class Layer>
class PixelLayer : public Layer {
public:
    using Layer::Layer;
    void ScreenToReal(const ALocalPoint& pixel, ARealPoint& real) override { real = {double(pixel.x), double(pixel.y)}; }
    void RealToScreen(const ARealPoint& real, ALocalPoint& pixel) override {
        pixel = {static_cast<std::int32_t>(std::lround(real.x)), static_cast<std::int32_t>(std::lround(real.y))};
    }
    void RealPointsToScreen(std::span<const ARealPoint> reals, std::span<ALocalPoint> pixels) override {
        for (std::size_t i = 0; i < reals.size(); ++i) RealToScreen(reals[i], pixels[i]);
    }
    void RealRectToScreen(const ARealRect& real, ALocalRect& pixel) override {
        pixel = {static_cast<std::int32_t>(std::floor(real.x)), static_cast<std::int32_t>(std::floor(real.y)),
                 static_cast<std::int32_t>(std::ceil(real.width)), static_cast<std::int32_t>(std::ceil(real.height))};
    }
    void InvalidateScreenRect(const ALocalRect& rect) override { fInvalidated.push_back(rect); }
    void InvalidateRealRect(const ARealRect& rect) override { fInvalidatedReal.push_back(rect); }

    std::vector<ALocalRect> fInvalidated;
    std::vector<ARealRect> fInvalidatedReal;
};

// A layer that holds one grid and answers whether it is coloured as told.
class GridLayer : public PixelLayer<ALayer> {
public:
    std::int32_t IsColoredByParameter() const override { return fColored; }
    XGraphicGridAccess* GetGraphicGridAccess() override { return fGrid; }

    std::int32_t fColored = 0;
    AGraphicGrid* fGrid = nullptr;
};

// A tracker whose two points the test sets, as the tracking loop leaves
// them (the line tools' commands).
template <class Command>
class At : public Command {
public:
    using Command::Command;
    void Points(ALocalPoint anchor, ALocalPoint current) {
        this->fStartPoint = anchor;
        this->fAnchor = anchor;
        this->fCurrent = current;
    }
};

// A grid at the origin whose lines (relative, the first 0) are given: its
// border lines, then every interior line added in ascending order.
inline std::unique_ptr<AGraphicGrid> MakeGrid(const std::vector<double>& columns, const std::vector<double>& rows,
                                              std::int32_t blockCentred = 0, ARealPoint origin = {},
                                              ALayer* layer = nullptr) {
    auto grid = std::make_unique<AGraphicGrid>(layer, ARealRect(origin.x, origin.y, columns.back(), rows.back()),
                                               blockCentred, 0.0, 0.0);
    for (std::size_t i = 1; i + 1 < columns.size(); ++i) grid->AddColumnLine(nullptr, columns[i], 0);
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) grid->AddRowLine(nullptr, rows[i], 0);
    return grid;
}

// The grid of the stored pictures, given to the layer: uneven lines, two
// inactive blocks, two selected, an icon, labels shown, the grid selected
// and turned by the angle (radians).
inline AGraphicGrid* GiveSampleGrid(AGridLayer& layer, double angle) {
    layer.SetGraphicGrid(MakeGrid({0, 2, 3.5, 5, 7, 9}, {0, 1.5, 3, 5, 6}, 0, {2.5, 2.0}, &layer).release());
    AGraphicGrid* grid = layer.GetGraphicGrid();
    grid->SetAngle(angle);
    grid->DeactivateBlock({2, 2});
    grid->DeactivateBlock({3, 2});
    grid->SelectBlock({4, 3});
    grid->SelectBlock({5, 3});
    grid->SetBlockIcon({1, 4}, 1);
    grid->Select(nullptr);
    layer.SetBlockLabelsFlag(1);
    return grid;
}

}  // namespace gridtest

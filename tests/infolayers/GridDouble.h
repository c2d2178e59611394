// A finite-difference grid that stands where the grid layer's grid will:
// its lines, origin, angle, kind and block values are the test's, and a
// layer of its own hands it out as ALayer::GetGraphicGridAccess does.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "document/layers/ALayer.h"
#include "document/layers/XGraphicGridAccess.h"
#include "framework/base/GeneralValue.h"
#include "geometry/APolygon.h"
#include "geometry/ARealRect.h"

namespace datatest {

class FixedGrid : public XGraphicGridAccess {
public:
    std::int32_t CountRowLines() const override { return static_cast<std::int32_t>(rows.size()); }
    std::int32_t CountColumnLines() const override { return static_cast<std::int32_t>(columns.size()); }
    double GetRowLine(std::int32_t i) const override { return rows[static_cast<std::size_t>(i)]; }
    double GetColumnLine(std::int32_t i) const override { return columns[static_cast<std::size_t>(i)]; }
    ARealRect GetExtent() const override {
        const double w = columns.empty() ? 0.0 : columns.back();
        const double h = rows.empty() ? 0.0 : rows.back();
        return ARealRect(origin.x, origin.y, w, h);
    }
    double GetAngle() const override { return angle; }
    std::int32_t IsNotBlockCentred() const override { return edges ? 1 : 0; }
    void BuildOutline(APolygon&) const override {}
    std::int32_t IsBlockActive(ABlockKey) override { return 1; }
    // Block (column, row), both from 1: column × 10 + row unless the test
    // gives its own values.
    void GetBlockValue(GeneralValue& out, AExpression*, ABlockKey key, std::int32_t) override {
        out = GeneralValue::Real(value ? value(key.Column(), key.Row()) : key.Column() * 10.0 + key.Row());
    }

    std::vector<double> rows{0.0, 10.0, 30.0};
    std::vector<double> columns{0.0, 5.0, 15.0};
    ARealPoint origin{100.0, 200.0};
    double angle = 0.0;
    // The lines are the blocks' edges.
    bool edges = true;
    std::function<double(std::int32_t column, std::int32_t row)> value;
};

// A layer that holds a FixedGrid (or none).
class FixedGridLayer : public ALayer {
public:
    using ALayer::ALayer;
    XGraphicGridAccess* GetGraphicGridAccess() override { return hasGrid ? &grid : nullptr; }
    FixedGrid grid;
    bool hasGrid = true;
};

}  // namespace datatest

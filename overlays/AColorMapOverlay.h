// The colour map: every triangle of the source layer's triangulation
// filled with the colour class of one parameter's value, the mean of its
// three corners.  Triangles with a corner value that the exclusion
// conditions refuse are left out.  Kind "Color Map", chart "Color Map
// Chart", saved under "CMOv".
#pragma once

#include "framework/base/LargeArrayAllocator.h"
#include "overlays/AOverlay.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AColorMapOverlay : public AOverlay {
public:
    static constexpr const char* kKindName = "Color Map";
    static constexpr const char* kChartName = "Color Map Chart";

    AColorMapOverlay();

    // The range of the shown values that the last Compute found.
    virtual void GetDataRange(double& minimum, double& maximum) const;
    virtual void SetValueName(const std::string& name) { fValueName = name; }
    const std::string& GetValueName() const { return fValueName; }

    std::string GetKindName() const override { return kKindName; }
    bool InfoDialog(ALayer* layer) override;
    // Triangles and classes from the source layer (with the flag, the
    // colour range from the values first), then the extent and layout.
    void Compute(ALayer* layer, std::int32_t recomputeRange, AObject* progress) override;
    void UpdateLayout(ALayer* layer, std::int32_t boundsChanged) override;
    bool HasData() override;
    using AOverlay::Draw;
    void Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) override;
    void SetUpValueFields(ADialogBox& dialog, std::int32_t sourceChanged) override;
    void WriteChartBody(std::ostream& out) override;
    APictChartParser* NewChartParser() override;

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("CMOv"); }

    // The kept triangles: class and the three corners' source indexes.
    std::int32_t CountCells() const { return static_cast<std::int32_t>(fCells.size()); }
    std::int32_t CellColor(std::int32_t i) const { return fCells[static_cast<std::size_t>(i)].color; }
    std::int32_t CellCorner(std::int32_t i, int k) const { return fCells[static_cast<std::size_t>(i)].corners[k]; }
    // The screen point of each source point, from the last layout (none
    // while no triangle is kept); a cell's corners index it.
    const LargeVector<ALocalPoint>& GetPointScreenPoints() const { return fPointScreenPoints; }

private:
    // A kept triangle: its corners' source indexes and its class.
    struct Cell {
        std::int32_t corners[3];
        std::int32_t color;
    };

    void ClearCells();

    // The arrays of a million cells are placed for huge pages: filling
    // them fresh then costs a few page faults instead of thousands.  A
    // Compute over the same mesh refills them in place.

    std::string fValueName;
    LargeVector<Cell> fCells;
    LargeVector<ALocalPoint> fPointScreenPoints;
    // The smallest rectangle holding every screen point (empty while
    // there is none).
    ALocalRect fScreenBox;
    // The kept triangles grouped by class, so that the drawing sets each
    // colour once (none while no triangle is kept or laid out).
    std::unique_ptr<LargeUninitializedArray<std::int32_t>> fDrawOrder;
    double fDataMinimum = 0.0;
    double fDataMaximum = 100.0;
};

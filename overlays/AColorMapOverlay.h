// The colour map: every triangle of the source layer's triangulation
// filled with the colour class of one parameter's value, the mean of its
// three corners.  Triangles with a corner value that the exclusion
// conditions refuse are left out.  Kind "Color Map", chart "Color Map
// Chart", saved under "CMOv".
#pragma once

#include "overlays/AOverlay.h"

#include <cstdint>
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
    std::int32_t CountCells() const { return static_cast<std::int32_t>(fCellColor.size()); }
    std::int32_t CellColor(std::int32_t i) const { return fCellColor[static_cast<std::size_t>(i)]; }
    std::int32_t CellCorner(std::int32_t i, int k) const;
    // Three screen points per kept triangle, from the last layout.
    const std::vector<ALocalPoint>& GetCellScreenPoints() const { return fCellScreenPoints; }

private:
    void ClearCells();

    std::string fValueName;
    std::vector<std::int32_t> fCellColor;
    std::vector<ALocalPoint> fCellScreenPoints;
    // The kept triangles grouped by class, so that the drawing sets each
    // colour once.
    std::vector<std::int32_t> fDrawOrder;
    std::vector<std::int32_t> fCorner1;
    std::vector<std::int32_t> fCorner2;
    std::vector<std::int32_t> fCorner3;
    double fDataMinimum = 0.0;
    double fDataMaximum = 100.0;
};

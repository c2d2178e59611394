// Path lines of a velocity field over the extent of a source layer: two
// parameters of the source give the x and y components; lines start at
// seeds spaced evenly along the four edges of the source points' bounding
// box and are traced by explicit steps p + factor * v(p) inside that box.
// Kind "Path Lines Diagram", chart "Path Lines Chart", saved under "FlOv";
// no legend.
#pragma once

#include "geometry/ARealPoint.h"
#include "overlays/AOverlay.h"

#include <cstdint>
#include <string>
#include <vector>

class AFlowLinesOverlay : public AOverlay {
public:
    static constexpr const char* kKindName = "Path Lines Diagram";
    static constexpr const char* kChartName = "Path Lines Chart";
    static constexpr const char* kDialogName = "dFlowLineInfoDBox";
    static constexpr std::int32_t kDefaultMaximumIterations = 30;
    static constexpr std::int32_t kDefaultThickness = 2;
    // The most seeds one computation traces.
    static constexpr std::int32_t kMaximumSeeds = 10000;
    // The automatic seed spacing: this share of the box's longer side.
    static constexpr double kSeedSpacingShare = 0.05;

    AFlowLinesOverlay();

    // --- The kind's own operations ---
    virtual void AutoCalcScaleClicked(ADialogBox& dialog);
    virtual void AutoCalcDensityClicked(ADialogBox& dialog);
    // Traces n lines from (x0 + k dx, y0 + k dy) inside the box and appends
    // them to the lines.
    virtual void TraceLines(ALayer* source, std::int32_t n, double xmin, double xmax, double ymin, double ymax,
                            double x0, double y0, double dx, double dy);
    virtual void GetValueLimits(double& minimum, double& maximum) const;
    virtual std::int32_t ReturnZero() { return 0; }
    virtual void SetXValue(const std::string& name) { fXValue = name; }
    virtual void SetYValue(const std::string& name) { fYValue = name; }
    virtual void SetForeTracking(bool on) { fForeTracking = on ? 1 : 0; }
    virtual void SetBackTracking(bool on) { fBackTracking = on ? 1 : 0; }
    // Clamped to 1..3.
    virtual void SetThickness(std::int32_t thickness);
    // The typical point spacing over the root-mean-square speed of the
    // components (1 without speed); answers the number of components.
    virtual std::int32_t CalcScale(double& factor);

    // --- AOverlay ---
    void SetLayer(ALayer* layer) override;
    std::string GetKindName() const override { return kKindName; }
    bool InfoDialog(ALayer* layer) override;
    void Compute(ALayer* layer, std::int32_t recomputeRange, AObject* progress) override;
    bool HasData() override;
    using AOverlay::Draw;
    void Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) override;
    bool HasLegend() override { return false; }
    void SetUpValueFields(ADialogBox& dialog, std::int32_t sourceChanged) override;
    std::string LegendValueText(std::int32_t) override { return {}; }
    void RenameSourceLayer(const std::string& oldName, const std::string& newName) override;
    void WriteChartBody(std::ostream& out) override;
    APictChartParser* NewChartParser() override;

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("FlOv"); }

    // --- Settings and results ---
    const std::string& GetXValue() const { return fXValue; }
    const std::string& GetYValue() const { return fYValue; }
    std::int32_t GetForeTracking() const { return fForeTracking; }
    std::int32_t GetBackTracking() const { return fBackTracking; }
    std::int32_t GetMaximumIterations() const { return fMaximumIterations; }
    void SetMaximumIterations(std::int32_t n) { fMaximumIterations = n; }
    std::int32_t GetThickness() const { return fThickness; }
    double GetFactor() const { return fFactor; }
    void SetFactor(double factor) { fFactor = factor; }
    double GetSeedSpacing() const { return fSeedSpacing; }
    // A spacing that is not a number greater than 0 switches the automatic
    // spacing on.
    void SetSeedSpacing(double spacing);
    std::int32_t GetAutoFactor() const { return fAutoFactor; }
    std::int32_t GetAutoSpacing() const { return fAutoSpacing; }
    void SetAutoFactor(bool on) { fAutoFactor = on ? 1 : 0; }
    void SetAutoSpacing(bool on) { fAutoSpacing = on ? 1 : 0; }
    const std::vector<std::vector<ARealPoint>>& GetLines() const { return fLines; }
    const std::vector<double>& GetXComponents() const { return fXComponents; }
    const std::vector<double>& GetYComponents() const { return fYComponents; }

private:
    // The smallest and largest coordinates of the source points (all 0
    // without any).
    void SourceRange(double& xmin, double& xmax, double& ymin, double& ymax) const;
    // The components of the named parameters at the source points.
    void EvaluateComponents(ALayer* source, const std::string& xName, const std::string& yName);

    std::string fXValue;
    std::string fYValue;
    std::int32_t fForeTracking = 1;
    std::int32_t fBackTracking = 0;
    std::int32_t fMaximumIterations = kDefaultMaximumIterations;
    std::int32_t fThickness = kDefaultThickness;
    double fFactor = 1.0;
    double fSeedSpacing = 0.0;
    std::int32_t fAutoFactor = 1;
    std::int32_t fAutoSpacing = 1;
    std::vector<double> fXComponents;
    std::vector<double> fYComponents;
    std::vector<std::vector<ARealPoint>> fLines;
};

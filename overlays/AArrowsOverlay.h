// The arrow field: at every point of the source layer an arrow whose
// components are the values of two parameters, scaled by a factor found
// from the data (the mean arrow as long as the mean point spacing) or
// entered, coloured by its length or by a third parameter.  Kind "Arrows
// Diagram", chart "Arrows Chart", saved under "ArOv".
#pragma once

#include "overlays/AOverlay.h"

#include <cstdint>
#include <string>
#include <vector>

class AArrowsOverlay : public AOverlay {
public:
    static constexpr const char* kKindName = "Arrows Diagram";
    static constexpr const char* kChartName = "Arrows Chart";
    // The heads' half angle, in radians (18 degrees).
    static constexpr double kHeadAngle = 0.3141592653589793;
    // A typed factor that would carry the arrows' tips beyond the
    // coordinates a project keeps.
    static constexpr const char* kFactorTooLargeText =
        "With the factor typed the arrows reach beyond the coordinates a project keeps. The arrows keep their "
        "factor.";

    AArrowsOverlay();

    virtual void SetXValueName(const std::string& name) { fXValueName = name; }
    virtual void SetYValueName(const std::string& name) { fYValueName = name; }
    virtual void SetColorValueName(const std::string& name) { fColorValueName = name; }
    // Below 1 gives 1, above 3 gives 3.
    virtual void SetThickness(std::int32_t thickness);
    virtual void SetKeepProportions(bool on) { fKeepProportions = on ? 1 : 0; }
    // On, the colour value name is emptied.
    virtual void SetColorByLength(bool on);
    void SetFactor(double factor) { fFactor = factor; }
    void SetAutoFactor(bool on) { fAutoFactor = on ? 1 : 0; }
    // The factor that makes the mean arrow as long as the mean point
    // spacing, from the components given or (null) the overlay's own.
    virtual void ComputeAutoFactor(double& factor, const std::vector<double>* vx, const std::vector<double>* vy);
    // The range of the colouring: the colour values or the lengths;
    // nothing is set when the arrows are not coloured.
    virtual void ComputeColorRange(ALayer* source, double& minimum, double& maximum);
    virtual void AutoCalcToggled(ADialogBox& dialog);

    const std::string& GetXValueName() const { return fXValueName; }
    const std::string& GetYValueName() const { return fYValueName; }
    const std::string& GetColorValueName() const { return fColorValueName; }
    std::int32_t GetThickness() const { return fThickness; }
    std::int32_t GetKeepProportions() const { return fKeepProportions; }
    std::int32_t GetColorByLength() const { return fColorByLength; }
    std::int32_t GetAutoFactor() const { return fAutoFactor; }
    double GetFactor() const { return fFactor; }
    bool IsColored() const { return fColorByLength != 0 || !fColorValueName.empty(); }
    const std::vector<double>& GetXComponents() const { return fVX; }
    const std::vector<double>& GetYComponents() const { return fVY; }
    const std::vector<double>& GetColorValues() const { return fColorValues; }
    // One entry per drawn arrow, from the last layout.
    const std::vector<ALocalPoint>& GetScreenBases() const { return fBases; }
    const std::vector<ALocalPoint>& GetScreenTips() const { return fTips; }
    const std::vector<ALocalPoint>& GetHeads1() const { return fHeads1; }
    const std::vector<ALocalPoint>& GetHeads2() const { return fHeads2; }
    const std::vector<std::int32_t>& GetArrowClasses() const { return fClasses; }

    // --- AOverlay ---
    void SetLayer(ALayer* layer) override;
    std::string GetKindName() const override { return kKindName; }
    bool InfoDialog(ALayer* layer) override;
    void Compute(ALayer* layer, std::int32_t flag, AObject* progress) override;
    void UpdateLayout(ALayer* layer, std::int32_t boundsChanged) override;
    bool HasData() override;
    using AOverlay::Draw;
    void Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) override;
    void SetUpValueFields(ADialogBox& dialog, std::int32_t sourceChanged) override;
    void RenameSourceLayer(const std::string& oldName, const std::string& newName) override;
    void RecomputeFromSource() override;
    void WriteChartBody(std::ostream& out) override;
    APictChartParser* NewChartParser() override;

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("ArOv"); }

private:
    // The values of the parameter at the source points (empty without a
    // name).
    std::vector<double> Evaluate(ALayer* source, const std::string& name);

    std::string fXValueName;
    std::string fYValueName;
    std::string fColorValueName;
    std::int32_t fKeepProportions = 1;
    std::vector<double> fVX;
    std::vector<double> fVY;
    std::vector<double> fColorValues;
    std::int32_t fColorByLength = 0;
    std::int32_t fThickness = 2;
    double fFactor = 0.0;
    std::int32_t fAutoFactor = 1;
    std::vector<ALocalPoint> fBases;
    std::vector<ALocalPoint> fTips;
    std::vector<ALocalPoint> fHeads1;
    std::vector<ALocalPoint> fHeads2;
    std::vector<std::int32_t> fClasses;
};

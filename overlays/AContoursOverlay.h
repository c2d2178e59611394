// The contour map: the iso-lines of one parameter of the source layer at
// the levels minimum, minimum + delta, ... up to the maximum, traced over the
// source layer's triangulation by the linear or the Algorithm 626
// contouring and drawn coloured by level.  Kind "Contours Map", chart
// "Contours Chart", saved under "CtOv".
//
// The contouring reads the source topology through ContourSourceTopology,
// which Compute sets around each contouring run and clears after it.
#pragma once

#include "geometry/ARealPoint.h"
#include "overlays/AOverlay.h"

#include <cstdint>
#include <string>
#include <vector>

class XProgress;
class XTopologyHandler;
class XValueFilter;

// The two contourings that the overlay runs; tests put counting stand-ins
// in their place.
struct ContourDrivers {
    std::int32_t (*linear)(double min, double max, double step, APtrBlock& result, const XValueFilter& filter,
                           XProgress* progress);
    std::int32_t (*algorithm626)(double min, double max, double step, APtrBlock& result,
                                 std::int32_t useLayerTriangulation, const XValueFilter& filter,
                                 XProgress* progress);
};
// Installs the contourings; answers those it replaces.
ContourDrivers SetContourDrivers(const ContourDrivers& drivers);

class AContoursOverlay : public AOverlay {
public:
    static constexpr const char* kKindName = "Contours Map";
    static constexpr const char* kChartName = "Contours Chart";
    static constexpr const char* kLayerTriangulation = "Algorithm 626 (use layer triangulation)";
    static constexpr const char* kOwnTriangulation = "Algorithm 626 (algorithm's triangulation)";
    static constexpr const char* kLinear = "Linear";
    // More levels than this are not traced: the rest are cut off with a
    // message.
    static constexpr std::int32_t kMostLevels = 10000;

    using Polyline = ARealPointBlock;
    using Level = std::vector<Polyline>;
    using ScreenLevel = std::vector<std::vector<ALocalPoint>>;

    AContoursOverlay();

    // --- Settings ---
    virtual void SetValueParameter(const std::string& name) { fValueParameter = name; }
    virtual void SetAlgorithm(const std::string& text) { fAlgorithm = text; }
    // At or below 0 gives 1, above 3 gives 3.
    virtual void SetThickness(std::int32_t thickness);
    virtual void SetShowColor(bool on) { fShowColor = on ? 1 : 0; }
    virtual void SetMinimum(double value) { fMinimum = value; }
    virtual void SetMaximum(double value) { fMaximum = value; }
    // A delta that is not a positive number is refused as the dialog
    // refuses it: a tenth of the range takes its place (1 for no range).
    virtual void SetDelta(double value);
    virtual void SetAutoCalc(bool on) { fAutoCalc = on ? 1 : 0; }
    virtual void SetSmooth(bool on) { fSmooth = on ? 1 : 0; }
    virtual void SetShowValues(bool on) { fShowValues = on ? 1 : 0; }
    // The levels' lowest value and upper end.
    virtual void GetValueLimits(double& minimum, double& maximum) const;

    const std::string& GetValueParameter() const { return fValueParameter; }
    const std::string& GetAlgorithm() const { return fAlgorithm; }
    std::int32_t GetThickness() const { return fThickness; }
    std::int32_t GetShowColor() const { return fShowColor; }
    std::int32_t GetAutoCalc() const { return fAutoCalc; }
    std::int32_t GetSmooth() const { return fSmooth; }
    std::int32_t GetShowValues() const { return fShowValues; }
    double GetMinimum() const { return fMinimum; }
    double GetMaximum() const { return fMaximum; }
    double GetDelta() const { return fDelta; }
    double GetLegendTop() const { return fLegendTop; }
    std::int32_t GetLegendThinned() const { return fLegendThinned; }

    // --- Results ---
    const std::vector<double>& GetValues() const { return fValues; }
    const std::vector<Level>& GetLevels() const { return fLevels; }
    const std::vector<ScreenLevel>& GetPictureLevels() const { return fPictureLevels; }
    // Per level and polyline the segments that carry a value label.
    const std::vector<std::vector<std::vector<std::int32_t>>>& GetLabels() const { return fLabels; }
    // Why the last computation traced no lines, or that it cut levels off;
    // empty when it went through.
    const std::string& GetComputeNote() const { return fComputeNote; }
    // The level list as the copy button puts it on the clipboard.
    std::string LevelsText() const;

    // --- The dialog's buttons ---
    virtual void AutoCalcClicked(ADialogBox& dialog);
    virtual void CopyContours(ADialogBox& dialog);

    // --- AOverlay ---
    std::string GetKindName() const override { return kKindName; }
    bool InfoDialog(ALayer* layer) override;
    void Compute(ALayer* layer, std::int32_t setRange, AObject* progress) override;
    void UpdateLayout(ALayer* layer, std::int32_t boundsChanged) override;
    bool HasData() override;
    using AOverlay::Draw;
    void Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) override;
    void SetUpValueFields(ADialogBox& dialog, std::int32_t sourceChanged) override;
    std::int32_t LegendEntryCount(std::int32_t fitting) override;
    std::string LegendValueText(std::int32_t i) override;
    void RenameSourceLayer(const std::string& oldName, const std::string& newName) override;
    void WriteChartBody(std::ostream& out) override;
    APictChartParser* NewChartParser() override;

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("CtOv"); }

private:
    // The delta, or its stand-in when it is not a positive number.
    double UsableDelta() const;
    // The automatic levels' delta of a range.
    static double DeltaOfRange(double minimum, double maximum);
    // Runs the contouring of the algorithm into the level list; false with
    // the note set when it traced nothing.
    bool Contour(XTopologyHandler* topology, AObject* progress);
    // The value of level i.
    double LevelValue(std::size_t i) const { return fMinimum + static_cast<double>(i) * fDelta; }
    void DrawLabels(ALayer* layer, std::size_t level);
    // Shows the note in the host window's status line.
    void ShowNote();

    std::string fValueParameter;
    double fMinimum = 0.0;
    double fMaximum = 100.0;
    double fDelta = 10.0;
    std::int32_t fAutoCalc = 1;
    double fLegendTop = 0.0;
    std::int32_t fLegendThinned = 0;
    std::int32_t fShowColor = 1;
    std::int32_t fSmooth = 0;
    std::int32_t fShowValues = 0;
    std::int32_t fThickness = 2;
    std::vector<double> fValues;
    std::vector<Level> fLevels;
    std::vector<ScreenLevel> fPictureLevels;
    std::vector<std::vector<std::vector<std::int32_t>>> fLabels;
    std::string fAlgorithm = kLayerTriangulation;
    std::string fComputeNote;
};

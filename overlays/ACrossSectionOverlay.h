// The cross section: one or more parameters of a source layer sampled
// where a path drawn on the "Maps" layer crosses the edges of the source's
// triangles.  The chart's x axis is the distance along the path, its y axis
// the values, one curve per parameter.  In the stratified mode the bands
// between curves 0 and 2, 2 and 4, ... are filled with the colours of the
// curves between them.  Kind "Cross Section", chart "CrossSection Chart",
// saved under "CSOv".
#pragma once

#include "geometry/APolygon.h"
#include "overlays/AOverlay.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ACrossSectionOverlay : public AOverlay {
public:
    static constexpr const char* kKindName = "Cross Section";
    static constexpr const char* kChartName = "CrossSection Chart";
    // The dialog and its children.
    static constexpr const char* kDialogName = "dCrossSectionInfoDBox";
    static constexpr const char* kParametersList = "Parameters";
    static constexpr const char* kCoordinatesList = "Coorinates";

    // With pathFromSelection, SetLayer takes the path from the layer's
    // selected objects.
    explicit ACrossSectionOverlay(std::int32_t pathFromSelection);

    // --- The kind's own operations ---
    virtual void SelectAllParameters(ADialogBox& dialog);
    virtual void DeselectAllParameters(ADialogBox& dialog);
    // The dialog's "Copy": the bands between the curves as closed polygons
    // on the clipboard.
    virtual void CopySection(ADialogBox& dialog);
    virtual void GetValueLimits(double& minimum, double& maximum) const;
    // The path from a picture description (a leading "*") or a plain
    // polygon list; an unreadable description beeps and leaves no path.
    virtual void ReadSectionPath(std::istream& in);
    virtual void AddParameter(const std::string& name) { fParameterNames.push_back(name); }
    virtual void SetSectionPath(const APolygon& polygon);
    // Without colour the curves have no legend: switching colour off
    // switches the legend off too (switching it on does not show it).
    virtual void SetUseColor(bool on);
    virtual void SetUseFill(bool on) { fUseFill = on ? 1 : 0; }
    virtual void SetShowVerticalLines(bool on) { fShowVerticalLines = on ? 1 : 0; }

    // --- AOverlay ---
    // Also: colour on, fill and vertical lines off, and (with the flag) the
    // path from the layer's selected objects.
    void SetLayer(ALayer* layer) override;
    std::string GetKindName() const override { return kKindName; }
    bool InfoDialog(ALayer* layer) override;
    void Compute(ALayer* layer, std::int32_t recomputeRange, AObject* progress) override;
    void UpdateLayout(ALayer* layer, std::int32_t boundsChanged) override;
    bool HasData() override;
    using AOverlay::Draw;
    void Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) override;
    bool CanOverlay() override { return false; }
    bool CanKeepRatio() override { return false; }
    void SetUpValueFields(ADialogBox& dialog, std::int32_t sourceChanged) override;
    std::int32_t LegendEntryCount(std::int32_t fitting) override;
    std::string LegendValueText(std::int32_t i) override;
    void RenameSourceLayer(const std::string& oldName, const std::string& newName) override;
    void WriteChartBody(std::ostream& out) override;
    APictChartParser* NewChartParser() override;
    // The path's screen area grown by 3 pixels.
    void RedrawSelection(ALayer* layer) override;

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("CSOv"); }

    // --- Reading of the fields ---
    std::int32_t GetPathFromSelection() const { return fPathFromSelection; }
    const std::vector<std::string>& GetParameterNames() const { return fParameterNames; }
    const APolygon& GetSectionPath() const { return fSectionPath; }
    std::int32_t GetUseColor() const { return fUseColor; }
    std::int32_t GetUseFill() const { return fUseFill; }
    std::int32_t GetShowVerticalLines() const { return fShowVerticalLines; }
    const std::vector<double>& GetDistances() const { return fDistances; }
    std::int32_t CountCurves() const { return static_cast<std::int32_t>(fCurves.size()); }
    const std::vector<double>& GetCurve(std::int32_t i) const { return fCurves[static_cast<std::size_t>(i)]; }
    const std::vector<std::vector<ALocalPoint>>& GetPictureCurves() const { return fPictureCurves; }
    const std::vector<std::vector<bool>>& GetPictureShown() const { return fPictureShown; }
    const ALocalRect& GetScreenPlotRect() const { return fPlotRect; }
    // The clipboard text of CopySection for the curves as they stand.
    std::string SectionText() const;
    // The index of the curve that the vertical lines end on.
    std::size_t LowestCurve() const;

private:
    void InvalidatePath(ALayer* layer);
    std::vector<ALocalPoint> PathOnScreen(ALayer* layer);
    // The dialog's selected rows of "Parameters" become the names.
    void TakeSelectedParameters(ADialogBox& dialog);

    std::int32_t fPathFromSelection = 1;
    std::vector<std::string> fParameterNames;
    APolygon fSectionPath;
    std::int32_t fUseColor = 1;
    std::int32_t fUseFill = 0;
    std::int32_t fShowVerticalLines = 0;
    ALocalRect fPlotRect{};
    std::vector<double> fDistances;
    std::vector<std::vector<double>> fCurves;
    std::vector<std::vector<ALocalPoint>> fPictureCurves;
    // Beside each picture curve: whether its sample is a finite value (the
    // others are not drawn).
    std::vector<std::vector<bool>> fPictureShown;
};

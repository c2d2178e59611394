// The base of the post-processing overlays: a chart of a source layer's
// values inside a rectangle of a "Maps" layer.  It keeps the source points,
// the mapping from data to picture coordinates, the plot rectangle inside
// the chart, the value range with its 51 colour classes, the two exclusion
// conditions and the chart's display settings, finds its source layer by
// name, and is saved under "Ovrl" before each kind's own fields.
//
// A post-processing frame (APictPostProc) owns the overlay and reaches it
// through XFramedOverlay.  The kinds register themselves with the kind
// registry (AOverlayKindRegistry.h) and answer for themselves through their
// virtuals.
#pragma once

#include "document/layers/XGraphicObject.h"
#include "framework/AOIResource.h"
#include "framework/base/ABlock.h"
#include "framework/base/AValueArray.h"
#include "framework/base/AObject.h"
#include "framework/base/XSaveable.h"
#include "geometry/ARealPoint.h"
#include "geometry/ARealRect.h"
#include "overlays/AOverlayValidRangInfo.h"
#include "picture/XFramedOverlay.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kit {
class Pattern;
class Pen;
class Widget;
}  // namespace kit

class ACBoxView;
class ADataHandler;
class ADialogBox;
class ALayer;
class XTopologyHandler;
class APictChartParser;
class GeneralValue;
struct AOverlayKindRecord;

class AOverlay : public AObject, public XGraphicObject, public XFramedOverlay {
public:
    // The module of the overlays' dialogs.
    static constexpr const char* kDialogModule = "OverlayMod";
    // Placement bits.
    static constexpr std::int32_t kAnchorLeft = 1;
    static constexpr std::int32_t kAnchorTop = 2;
    static constexpr std::int32_t kSizeByScale = 4;
    static constexpr std::int32_t kProportional = 8;
    static constexpr std::int32_t kDefaultPlacement = kAnchorLeft | kAnchorTop;
    // Limit flags, in the order of the limits.
    static constexpr std::int16_t kMinXLimit = 0x1;
    static constexpr std::int16_t kMaxXLimit = 0x2;
    static constexpr std::int16_t kMinYLimit = 0x4;
    static constexpr std::int16_t kMaxYLimit = 0x8;
    static constexpr std::int16_t kMinValueLimit = 0x10;
    static constexpr std::int16_t kMaxValueLimit = 0x20;
    static constexpr int kLimitCount = 6;
    // The colour classes: entry 0 blue (the minimum) to entry 50 red.
    static constexpr std::int32_t kColorCount = 51;
    static constexpr std::int32_t kZeroStepColor = 5;
    static constexpr std::int32_t kDefaultLegendEntries = 11;
    // Kind masks of the parameters that make a layer a source: layer, node
    // or block parameters.
    static constexpr std::int32_t kSourceParameterKinds = 0xD0;
    // The head title a new overlay shows.
    static constexpr const char* kDefaultHeadTitle = "Title";

    AOverlay();
    AOverlay(const AOverlay&) = delete;
    AOverlay& operator=(const AOverlay&) = delete;
    ~AOverlay() override;

    // --- Binding and kind ---
    // Host layer := layer; head title "Title", shown.
    virtual void SetLayer(ALayer* layer);
    // The kind's name ("Color Map", ...); empty here.
    virtual std::string GetKindName() const;
    // The registry's record of GetKindName, or null.
    virtual const AOverlayKindRecord* GetKindRecord() const;
    bool InfoDialog(ALayer* layer) override;
    virtual void EmptyHook(std::intptr_t value);
    std::int32_t HitHandle(ALayer* layer, ALocalPoint pixel) override;
    bool HasOwnDrag() override;
    ACursorId GetCursor(ALayer* layer, ASelectionPart part, int partKind) override;

    // --- Data ---
    // Refills the source points from the source layer (when one is found).
    void Compute(ALayer* layer, std::int32_t flag, AObject* progress) override;
    // The mapping, the drawing area grown to hold a moved chart, and (with
    // the drawing) the tick marks.
    void UpdateLayout(ALayer* layer, std::int32_t boundsChanged) override;
    // The smallest and largest value that the conditions accept; false
    // when none is accepted (both then 0).
    virtual bool ComputeValueRange(const std::vector<double>& values, double& minimum, double& maximum);
    // Stores the range and builds the 51 colours.
    virtual void SetValueRange(double minimum, double maximum);
    // 0 to 50; special values 0, a range without width 5.
    virtual std::int32_t ColorIndexOfValue(const GeneralValue& value, ADataHandler* handler);
    // The index of a real number, as ColorIndexOfValue gives it for a real
    // value (inline: a colour map asks it of every cell).
    std::int32_t ColorIndexOfReal(double value) const { return ColorIndexIn(value, fMinimum, fColorStep); }
    // The same for a range starting at minimum with that colour step, for
    // loops that keep the two in registers.
    static std::int32_t ColorIndexIn(double value, double minimum, double step) {
        if (step == 0.0) return kZeroStepColor;
        const double position = (value - minimum) / step + 0.5;
        // Clamped before the truncation: a value far out (or not a number)
        // takes the nearest end of the table.
        if (!(position > 0.0)) return 0;
        if (position >= kColorCount - 1) return kColorCount - 1;
        return static_cast<std::int32_t>(position);
    }
    // The colour of that index; null while no range is set.
    virtual const AColor* ColorOfValue(const GeneralValue& value, ADataHandler* handler);
    virtual bool HasData();

    // --- Drawing ---
    // Draw when the plot rectangle on screen overlaps the update rectangle.
    void DrawIfVisible(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) override;
    using XGraphicObject::Draw;
    // The kind draws its data, then calls this: the legend, the head title,
    // the plot frame, the tick marks and their labels (AOverlayDrawing.cpp).
    virtual void Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag);
    virtual bool HasAxes() { return true; }
    virtual bool HasLegend() { return true; }
    virtual bool CanOverlay() { return true; }
    virtual bool CanKeepRatio() { return true; }

    // --- Geometry ---
    // Extent := rectangle, then UpdateMapping.
    virtual void SetExtent(const ARealRect& extent);
    virtual ARealRect GetExtent() { return fExtent; }
    ARealRect GetBoundRect() override { return fBoundRect; }
    void SetBoundRect(const ARealRect& rect, std::int32_t clear) override;
    virtual ARealRect CopyExtent() { return GetExtent(); }
    // The bound rectangle less the legend, title and axes margins, kept in
    // the extent's proportions.
    virtual ARealRect GetPlotRect();
    ADragSelectInfo* NewDragInformation(ALayer* layer, ALocalPoint pixel, XSelectionHandler* container) override;
    // Offset and bound rectangle move; the chart no longer lies over its
    // source data.
    void MoveBy(const ARealPoint& delta) override;
    virtual ARealPoint GetOffset() { return {fOffsetX, fOffsetY}; }
    virtual ARealPoint GetScale() { return {fScaleX, fScaleY}; }
    virtual ARealPoint DataToPicture(double x, double y);
    virtual ALocalPoint GetScreenOrigin();

    // --- Legend ---
    // 11, whatever fits.
    virtual std::int32_t LegendEntryCount(std::int32_t fitting);
    // The value of legend entry i, "%10g" for very wide or narrow ranges,
    // else "%10.3f".
    virtual std::string LegendValueText(std::int32_t i);

    // --- Settings ---
    virtual std::int32_t GetOverlaySourceData() { return fOverlaySourceData; }
    // A source name equal to the old one (a-z upper-cased) becomes the new.
    void RenameSourceLayer(const std::string& oldName, const std::string& newName) override;
    std::int32_t GetDrawBoundingBox() override { return fDrawBoundingBox; }
    // Name := text; the cached layer is forgotten.
    virtual void SetSourceLayerName(const std::string& name);
    virtual void StoreBoundRect(const ARealRect& rect) { fBoundRect = rect; }
    virtual void SetOverlaySourceData(std::int32_t flag) { fOverlaySourceData = flag; }
    virtual void SetShowLegend(std::int32_t flag) { fShowLegend = flag; }
    virtual void SetDrawAxes(std::int32_t flag) { fDrawAxes = flag; }
    virtual void SetDrawBoundingBox(std::int32_t flag) { fDrawBoundingBox = flag; }
    virtual void SetShowHeadTitle(std::int32_t flag) { fShowHeadTitle = flag; }
    virtual void SetShowAxesTitles(std::int32_t flag) { fShowAxesTitles = flag; }
    virtual void SetHeadTitle(const std::string& text) { fHeadTitle = text; }
    virtual void SetXTitle(const std::string& text) { fXTitle = text; }
    virtual void SetYTitle(const std::string& text) { fYTitle = text; }
    virtual void SetRevertX(std::int32_t flag) { fRevertX = flag; }
    virtual void SetRevertY(std::int32_t flag) { fRevertY = flag; }
    virtual void SetKeepRatio(std::int32_t flag) { fKeepRatio = flag; }
    virtual void SetExcludeType1(std::int32_t type) { fConditions.SetType1(type); }
    virtual void SetExcludeType2(std::int32_t type) { fConditions.SetType2(type); }
    virtual void SetExcludeValue1(double value) { fConditions.SetValue1(value); }
    virtual void SetExcludeValue2(double value) { fConditions.SetValue2(value); }
    // Compute (host layer, 1, no progress).
    virtual void RecomputeFromSource();
    // The chart name and ":"; the keys that every chart writes (a kind
    // writes its own after them).
    void WriteChartName(std::ostream& out) override;
    void WriteChartBody(std::ostream& out) override;
    // A new reader of the kind's chart block body (the caller owns it).
    virtual APictChartParser* NewChartParser();
    virtual void SetMinXLimit(double value) { SetLimit(0, value); }
    virtual void SetMaxXLimit(double value) { SetLimit(1, value); }
    virtual void SetMinYLimit(double value) { SetLimit(2, value); }
    virtual void SetMaxYLimit(double value) { SetLimit(3, value); }
    virtual void SetMinValueLimit(double value) { SetLimit(4, value); }
    virtual void SetMaxValueLimit(double value) { SetLimit(5, value); }
    virtual ALayer* GetLayer() { return fHostLayer; }
    // The cached source layer, or the first qualifying layer of the host's
    // manager whose name is the source name (the first qualifying one when
    // none is).
    virtual ALayer* FindSourceLayer();
    // What an overlay asks of a source layer, through the layer's
    // overlay-source role: its sample points with their topology, the
    // topology, and the values of a parameter at the points.  A layer
    // without the role has no points, no topology and leaves the values
    // untouched.
    static void BuildSourceTopology(ALayer* source, ARealBlock& xs, ARealBlock& ys, AObject* progress);
    static XTopologyHandler* SourceTopology(ALayer* source);
    // The source's SamplePointsStamp (0 for a layer that is none).
    static std::uint64_t SourcePointsStamp(ALayer* source);
    static void SourceValuesAt(ALayer* source, const std::string& name, std::span<const double> xs,
                               std::span<const double> ys, std::vector<double>& values);
    // The same into an array for many points, made there by a kind that
    // makes its values in bulk.
    static void SourceValueArrayAt(ALayer* source, const std::string& name, std::span<const double> xs,
                                   std::span<const double> ys, AValueArray& values);
    // Scale and offset from the plot and the extent; over the source data
    // the identity, the bound rectangle growing to hold the margins.
    void UpdateMapping() override;
    void FrameHook(ALayer* layer) override;

    // --- The settings dialog's common part (AOverlayDialog.cpp) ---
    // Fills the controls that every chart dialog shares from the overlay,
    // on scratch copies of the rectangle, placement and overlay flag.
    virtual void ChartDialogSetUp(ADialogBox& dialog);
    // Reads them back into the overlay and notifies the document.
    virtual void ChartDialogApply(ADialogBox& dialog);
    // "SourceLayer*CBox" chose the item (-1: none, at set-up).
    virtual void SourceLayerChosen(ADialogBox& dialog, std::int32_t index);
    // The kind's own fields for the (re)chosen source layer.
    virtual void SetUpValueFields(ADialogBox& dialog, std::int32_t sourceChanged);
    // The source layer's layer, node and block parameters into the combo
    // box, the first chosen; "No Data", disabled, without any.
    virtual void FillParameterCBox(ADialogBox& dialog, const std::string& name);
    // The source layer's layer, node and block parameters as the rows of the
    // list of that name; those named in `selected` selected, or without
    // names the first.
    virtual void FillParameterList(ADialogBox& dialog, const std::string& name,
                                   const std::vector<std::string>* selected);
    virtual void UpdateRevertButtons(ADialogBox& dialog);
    // The separate size and position dialog "dScaleNOffsetDBox".
    virtual void ScaleAndOffsetDialog(ADialogBox& chartDialog);
    // The size page's "Validate" button: ends the dialog when the page
    // describes a chart inside the drawing, else says why not.
    virtual void ScaleAndOffsetValidate(ADialogBox& dialog);
    // The scratch copies that the dialog works on.
    const ARealRect& GetDialogRect() const { return fDialogRect; }
    std::int32_t GetDialogPlacement() const { return fDialogPlacement; }
    std::int32_t GetDialogOverlaySourceData() const { return fDialogOverlaySourceData; }
    double GetDataWidth() const { return fDataWidth; }
    double GetDataHeight() const { return fDataHeight; }

    // --- XFramedOverlay's own ---
    XSaveable* Saveable() override { return this; }
    void RedrawSelection(ALayer* layer) override;
    // The bound rectangle and whether the chart lies over its source data.
    std::function<void()> KeepFrame() override;

    // --- Helpers of the kinds ---
    ALocalPoint DataToScreen(ALayer* layer, const ARealPoint& data);
    // Each (xs[i], ys[i]) as DataToScreen gives it, into screen[0, n).
    void DataPointsToScreen(ALayer* layer, const double* xs, const double* ys, std::size_t n, ALocalPoint* screen);
    // The colour of legend entry i (null while no range is set).
    const AColor* LegendColor(std::int32_t i) const;
    // The colour of class i (0 to 50); null while no range is set.
    const AColor* ColorOfClass(std::int32_t i) const;
    // Whether the layer may be a source: a topology, a layer, node or block
    // parameter, and something in it.
    static bool QualifiesAsSource(ALayer* layer);
    // The hue of colour class i on the kit's 16-bit scale.
    static std::uint16_t ColorHue(std::int32_t i);

    // --- Project file ---
    // "the overlay "Heads"" (by its head title), or "an overlay".
    std::string NameForMessage() const override;
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("Ovrl"); }

    // --- Reading of the fields ---
    const ARealBlock& GetSourceX() const { return fSourceX; }
    const ARealBlock& GetSourceY() const { return fSourceY; }
    // Changing the lists forgets what their points were the stamp of.
    ARealBlock& SourceX() {
        fSourceStamp = 0;
        return fSourceX;
    }
    ARealBlock& SourceY() {
        fSourceStamp = 0;
        return fSourceY;
    }
    // The source layer's SamplePointsStamp of the points the lists hold, as
    // it was when they were taken; 0 when not known.
    std::uint64_t GetSourceStamp() const { return fSourceStamp; }
    void SetSourceStamp(std::uint64_t stamp) { fSourceStamp = stamp; }
    const std::string& GetSourceLayerName() const { return fSourceLayerName; }
    AOverlayValidRangInfo& Conditions() { return fConditions; }
    const AOverlayValidRangInfo& GetConditions() const { return fConditions; }
    std::int32_t GetPlacement() const { return fPlacement; }
    void SetPlacement(std::int32_t placement) { fPlacement = placement; }
    std::int32_t GetShowLegend() const { return fShowLegend; }
    std::int32_t GetDrawAxes() const { return fDrawAxes; }
    std::int32_t GetShowHeadTitle() const { return fShowHeadTitle; }
    std::int32_t GetShowAxesTitles() const { return fShowAxesTitles; }
    const std::string& GetHeadTitle() const { return fHeadTitle; }
    const std::string& GetXTitle() const { return fXTitle; }
    const std::string& GetYTitle() const { return fYTitle; }
    std::int32_t GetRevertX() const { return fRevertX; }
    std::int32_t GetRevertY() const { return fRevertY; }
    std::int32_t GetKeepRatio() const { return fKeepRatio; }
    double GetMinimumValue() const { return fMinimum; }
    double GetMaximumValue() const { return fMaximum; }
    double GetColorStep() const { return fColorStep; }
    std::int32_t CountColors() const { return static_cast<std::int32_t>(fColors.size()); }
    std::int16_t GetLimitFlags() const { return fLimitFlags; }
    double GetLimit(int i) const { return fLimits[static_cast<std::size_t>(i)]; }
    std::int32_t GetLegendEntryCount() const { return fLegendEntryCount; }
    void SetLegendEntryCount(std::int32_t n) { fLegendEntryCount = n; }
    const std::vector<std::vector<ALocalPoint>>& GetAxisTicks() const { return fAxisTicks; }

protected:
    // A port's colours, pen and pattern, kept while a chart draws with its
    // own and put back when it goes.
    class SavedPortState {
    public:
        explicit SavedPortState(kit::Widget* port);
        ~SavedPortState();
        SavedPortState(const SavedPortState&) = delete;
        SavedPortState& operator=(const SavedPortState&) = delete;

    private:
        kit::Widget* port_;
        kit::Color* on_;
        kit::Color* off_;
        kit::Pen* pen_;
        kit::Pattern* pattern_;
    };

    // Upper-cases the letters a-z only (names compared as the renames do).
    static std::string UpperAZ(std::string text);
    // The host layer's axis directions (x right and y up without one).
    bool XRight();
    bool YUp();

private:
    // The size page (in both dialogs).
    void BindSizePage(ADialogBox& dialog);
    void FillSizePage(ADialogBox& dialog, double scaleX, double scaleY);
    // The rectangle, placement and overlay flag that the page describes.
    void ReadSizePage(ADialogBox& dialog, ARealRect& rect, std::int32_t& placement, std::int32_t& overlay);
    void ComputeDataSize();
    // The data size, then the scales of the dialog rectangle over it (left
    // as they are while the rectangle has no width).
    void CurrentScales(double& scaleX, double& scaleY);
    struct AxisLayout;
    // The axes' steps, densities and screen positions on the host layer;
    // false when the chart has no axes to draw.
    bool ComputeAxisLayout(AxisLayout& layout);
    void BuildAxisTicks();
    void DrawLegend(ALayer* layer);
    void DrawHeadTitle(ALayer* layer);
    void DrawAxes(ALayer* layer);
    // A label in vector text: its height in picture units.
    void DrawLabel(ALayer* layer, const std::string& text, const ARealPoint& start, double height,
                   std::int32_t alignment);
    void SetLimit(int i, double value);
    void DeleteColors();

    ARealBlock fSourceX;
    ARealBlock fSourceY;
    std::uint64_t fSourceStamp = 0;
    ALayer* fHostLayer = nullptr;
    ALayer* fSourceLayer = nullptr;
    std::string fSourceLayerName;
    ARealRect fExtent{0.0, 0.0, 0.0, 0.0};
    ARealRect fBoundRect{0.0, 0.0, 0.0, 0.0};
    ARealRect fDialogRect{0.0, 0.0, 0.0, 0.0};
    std::int32_t fOverlaySourceData = 0;
    std::int32_t fDialogOverlaySourceData = 0;
    std::int32_t fPlacement = kDefaultPlacement;
    std::int32_t fDialogPlacement = kDefaultPlacement;
    double fDataWidth = 0.0;
    double fDataHeight = 0.0;
    double fOffsetX = 0.0;
    double fOffsetY = 0.0;
    double fScaleX = 1.0;
    double fScaleY = 1.0;
    AOverlayValidRangInfo fConditions;
    std::int32_t fShowLegend = 1;
    std::int32_t fDrawAxes = 1;
    std::int32_t fDrawBoundingBox = 1;
    std::int32_t fShowHeadTitle = 0;
    std::int32_t fShowAxesTitles = 0;
    std::string fHeadTitle;
    std::string fXTitle;
    std::string fYTitle;
    std::int32_t fRevertX = 0;
    std::int32_t fRevertY = 0;
    std::int32_t fKeepRatio = 1;
    double fMinimum = 0.0;
    double fMaximum = 0.0;
    double fColorStep = 0.0;
    std::vector<AColor> fColors;
    std::int32_t fLegendEntryCount = kDefaultLegendEntries;
    // One two-point screen segment per tick mark.
    std::vector<std::vector<ALocalPoint>> fAxisTicks;
    std::int16_t fLimitFlags = 0;
    double fLimits[kLimitCount] = {};
};

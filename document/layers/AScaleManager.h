// How the real plane of a project maps to the screen: which real length a
// screen length stands for, which way the axes run, the drawing area, the
// zoom, the print area and the pick tolerance.  Conversions go both ways,
// the drawing is kept within 16-bit screen coordinates, and every change is
// announced to the dependents.  Saved with the stream tag "SMgr".
//
// Screen coordinates are points of 1/72 inch at zoom 1.
#pragma once

#include "framework/AScaleManagerBase.h"
#include "framework/base/AStream.h"
#include "framework/base/XSaveable.h"
#include "geometry/ARealPoint.h"
#include "geometry/ARealRect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

class AScroller;
class AScaleManagerStateInfo;

// The farthest screen coordinate a real one becomes: far beyond any screen
// (the drawing fits 32767 points at any zoom), and far enough within the
// 32-bit range that the sums and differences of two such coordinates, their
// doubles and a drawing's margins stay integers.
inline constexpr std::int32_t kFarthestScreenCoordinate = 1 << 28;

// A screen coordinate from a real one: coordinates far beyond any screen are
// held at kFarthestScreenCoordinate; a value that is no number is 0.
// Inline: whole meshes are converted a point at a time.
inline std::int32_t HeldScreenCoordinate(double value) {
    constexpr double kFarthestPixel = kFarthestScreenCoordinate;
    if (std::isnan(value)) return 0;
    return static_cast<std::int32_t>(std::clamp(value, -kFarthestPixel, kFarthestPixel));
}

// The four numbers by which a scale manager places real points on the
// screen; places found under one mapping stand while the mapping is equal
// bit for bit.
struct AScreenMapping {
    double scaleX = 0.0;
    double scaleY = 0.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    bool SameAs(const AScreenMapping& other) const;
};

class AScaleManager : public AScaleManagerBase, public XSaveable {
public:
    // Change codes.
    static constexpr std::int32_t kZoomChanged = 5800;
    static constexpr std::int32_t kScaleChanged = 5810;
    static constexpr std::int32_t kDrawingAreaChanged = 5820;
    static constexpr std::int32_t kPrintAreaChanged = 5830;
    static constexpr std::int32_t kPrintAreaChanging = 5840;

    // Screen units.
    static constexpr std::int32_t kCentimetre = 0;
    static constexpr std::int32_t kMillimetre = 1;
    static constexpr std::int32_t kInch = 2;

    // Points kept between opposite edges of the print area.
    static constexpr std::int16_t kMinPrintAreaSpan = 10;

    // 1 cm for 1 "cm", x to the right, y upwards, drawing area 30 x 20.5.
    AScaleManager();

    virtual void SetDirections(std::int32_t horizontal, std::int32_t vertical);
    std::int32_t GetHorizontalDirection() const { return fHorizontal; }
    std::int32_t GetVerticalDirection() const { return fVertical; }
    // Limited to GetMaxZoom.  With a view, the anchor (or, without one, the
    // real point at the view's centre) is scrolled to the view's centre.
    virtual void SetZoom(double zoom, AScroller* view, const ARealPoint* anchor, std::int32_t flag);
    double GetZoom() const { return fZoom; }
    // The printable part of the default page (the page less its margins)
    // times the zoom, truncated.
    virtual void GetPageSizeAtZoom(std::int32_t& width, std::int32_t& height) const;
    // The largest zoom at which the drawing area fits 32766 points.
    double GetMaxZoom() const;
    double GetXYRatio() override { return fHStretch / fVStretch; }
    double GetHorizontalStretch() const { return fHStretch; }
    double GetVerticalStretch() const { return fVStretch; }

    ARealRect ScreenRectToReal(const AIntRect& rect) const;
    ARealPoint ScreenToReal(const AIntPoint& point) const;
    AIntRect RealRectToScreen(const ARealRect& rect) const;
    AScreenMapping ScreenMapping() const { return {fScaleX, fScaleY, fOffsetX, fOffsetY}; }
    AIntPoint RealToScreen(const ARealPoint& point) const {
        return {HeldScreenCoordinate(point.x / fScaleX - fOffsetX + 0.5),
                HeldScreenCoordinate(point.y / fScaleY - fOffsetY + 0.5)};
    }
    ARealPoint ScreenToRealDistance(const AIntPoint& vector) const;
    AIntPoint RealToScreenDistance(const ARealPoint& vector) const;
    // Along y for the codes 1 and -1, else along x.
    double PointsPerRealUnit(std::int32_t direction) const;

    // 0, changing nothing, when the extent would not fit 32767 points.
    virtual int SetExtent(double width, double height);
    ARealPoint GetExtent() const { return fExtent; }
    ARealPoint GetOrigin() const { return fOrigin; }
    // The print area follows the edges it shared with the old area and is
    // kept within the new one.  0 when the extent is refused.
    virtual int SetDrawingArea(const ARealRect& area);
    virtual int DrawingAreaFromPrintArea();
    // Changes the scale so that the rectangle shows at most as large as the
    // drawing area did, and makes it the drawing area.
    virtual int ScaleToRect(ARealRect rect);
    ARealRect GetDrawingArea() const { return {fOrigin.x, fOrigin.y, fExtent.x, fExtent.y}; }
    AIntPoint GetDrawingScreenSize() const;
    std::int16_t GetPickTolerancePoints() const { return fPickPoints; }
    ARealPoint GetPickTolerance() const { return fPickTolerance; }
    ARealPoint GetSquaredPickTolerance() const { return fSquaredPickTolerance; }
    ARealRect GetPrintArea() const override { return fPrintArea; }
    void SetPrintArea(const ARealRect& area, AScroller* view) override;
    std::int32_t GetRealUnit() const { return fRealUnit; }
    std::int32_t GetScreenUnit() const { return fScreenUnit; }
    double GetScreenUnitsCount() const { return fScreenCount; }
    double GetRealUnitsCount() const { return fRealCount; }
    // The N of a map's "1 : N".
    double GetScaleRatio() const;

    // The edges of a rectangle as drawn, and moving one while the opposite
    // edge stays.
    double GetTop(const ARealRect& r) const;
    double GetLeft(const ARealRect& r) const;
    double GetBottom(const ARealRect& r) const;
    double GetRight(const ARealRect& r) const;
    void SetTop(ARealRect& r, double value) const;
    void SetBottom(ARealRect& r, double value) const;
    void SetLeft(ARealRect& r, double value) const;
    void SetRight(ARealRect& r, double value) const;

    // Whether the drawing can compute with the scale that the counts make
    // at the present zoom: the points per real unit, the real units per
    // point along both axes and the map's scale ratio are all ordinary
    // numbers (neither 0, nor below the normal range, nor infinite).
    bool CanHoldScale(std::int32_t screenUnit, std::int32_t realUnit, double screenCount, double realCount,
                      double hStretch) const;
    // 0 when the drawing would no longer fit the screen coordinates, or its
    // numbers would no longer be finite; the settings from before the call
    // are then back.
    virtual int SetUnitsAndScale(std::int32_t horizontal, std::int32_t vertical, std::int32_t screenUnit,
                                 std::int32_t realUnit, double screenCount, double realCount, double hStretch,
                                 bool keepSize);
    void RecomputeAndNotify();
    void RecomputeUnitFactor();
    void Recompute();

    void SaveState(AScaleManagerStateInfo& state, int snapshot) const;
    void RestoreState(AScaleManagerStateInfo& state, int snapshot);

    // "Km", "meter", "cm", "mm", "mile", "feet", "\""; "" for other codes.
    static std::string UnitName(std::int32_t realUnit);

    // What the rulers, the mouse machinery and the zoom commands ask: the
    // zoom, the conversions between content pixels (the screen points above)
    // and real units, and the name of the real unit.
    double GetScale() override { return fZoom; }
    double GetMaxScale() override { return GetMaxZoom(); }
    void ZoomTo(double scale, AScroller* scroller, const ARealPoint* centre) override;
    void PixelToReal(const ALocalPoint& pixel, ARealPoint& real) override;
    // Final, so that the conversion of many below gives what it gives.
    void RealToPixel(const ARealPoint& real, ALocalPoint& pixel) final;
    // Each point as RealToPixel gives it, pixels as long as reals, without
    // a call a point.
    void RealPointsToPixels(std::span<const ARealPoint> reals, std::span<ALocalPoint> pixels) const;
    void PixelDeltaToReal(const ALocalPoint& delta, ARealPoint& real) override;
    void PixelRectToReal(const ALocalRect& pixel, ARealRect& real) override;
    void RealRectToPixel(const ARealRect& real, ALocalRect& pixel) override;
    double PixelsPerUnit(int axis) override { return PointsPerRealUnit(axis); }
    std::string UnitName() override { return UnitName(fRealUnit); }
    // The print area's edges move within the drawing area; a press within
    // the pick tolerance grabs one, and they stay 10 points apart.
    ARealRect GetPrintAreaBounds() override { return GetDrawingArea(); }
    ARealPoint GetPrintAreaTolerance() override { return fPickTolerance; }
    std::int16_t GetMinPrintAreaSpan() override { return kMinPrintAreaSpan; }
    double PrintAreaLeft(const ARealRect& r) override { return GetLeft(r); }
    double PrintAreaRight(const ARealRect& r) override { return GetRight(r); }
    double PrintAreaTop(const ARealRect& r) override { return GetTop(r); }
    double PrintAreaBottom(const ARealRect& r) override { return GetBottom(r); }
    void MovePrintAreaLeft(ARealRect& r, double value) override { SetLeft(r, value); }
    void MovePrintAreaRight(ARealRect& r, double value) override { SetRight(r, value); }
    void MovePrintAreaTop(ARealRect& r, double value) override { SetTop(r, value); }
    void MovePrintAreaBottom(ARealRect& r, double value) override { SetBottom(r, value); }
    std::unique_ptr<AScaleManagerStateInfoBase> NewStateInfo(AScroller* scroller) override;
    // The print-area dialog of a project document (a double click on a ruler).
    ACommand* NewPrintAreaDialogCommand(ACommandHandler* document) override;

    // "the drawing's scale".
    std::string NameForMessage() const override;
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

private:
    struct Settings {
        std::int32_t screenUnit, realUnit;
        double screenCount, realCount;
        std::int32_t horizontal, vertical;
        ARealPoint origin, extent;
        double zoom, pointsPerUnit, hStretch, vStretch;
        ARealRect printArea;
    };
    Settings GetSettings() const;
    void PutSettings(const Settings& settings);
    friend class AScaleManagerStateInfo;

    std::int32_t fScreenUnit = kCentimetre;
    std::int32_t fRealUnit = 2;
    double fScreenCount = 1.0;
    double fRealCount = 1.0;
    std::int32_t fHorizontal = 2;
    std::int32_t fVertical = 1;
    ARealPoint fOrigin{0.0, 0.0};
    ARealPoint fExtent{30.0, 20.5};
    double fZoom = 1.0;
    double fPointsPerUnit;
    double fHStretch = 1.0;
    double fVStretch = 1.0;
    double fOffsetX = 0.0;
    double fOffsetY = 0.0;
    double fScaleX = 1.0;
    double fScaleY = 1.0;
    std::int16_t fPickPoints = 6;
    ARealPoint fPickTolerance;
    ARealPoint fSquaredPickTolerance;
    ARealRect fPrintArea;
};

// Two snapshots of a scale manager's settings and the point at the centre
// of the view, for undoable zoom and scale commands.
class AScaleManagerStateInfo : public AScaleManagerStateInfoBase {
public:
    // Takes snapshot 0.
    AScaleManagerStateInfo(AScaleManager* manager, AScroller* view);
    // Undo: snapshot 1 of the present settings, then back to snapshot 0.
    void Restore() override;
    // Redo: snapshot 1.
    void Reapply() override;

private:
    friend class AScaleManager;
    AScaleManager* fManager;
    AScroller* fView;
    AScaleManager::Settings fSnapshots[2]{};
    ALocalPoint fScroll[2];
};

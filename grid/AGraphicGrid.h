// The finite-difference grid that a grid layer owns: a rectangle in world
// coordinates, turned counter-clockwise about its first corner (the origin)
// by the grid angle, and divided by ascending column and row lines into
// blocks.  Line positions are relative to the origin; line indices count from
// 0, block columns and rows from 1.  Every block's selection mark, inactive
// mark, icon and parameter overrides live in one embedded value store.
//
// When the grid is block-centred its lines carry the blocks' centres and the
// first and last block of an axis are half blocks; otherwise the lines are
// the blocks' edges.  The grid frame is the world turned back by the angle
// about the origin; inside it the grid is axis-parallel.
//
// Stream body "ggrd", with the value store embedded as "gOvr".
#pragma once

#include "document/layers/XGraphicGridAccess.h"
#include "document/layers/XGraphicObject.h"
#include "document/layers/XSelectionHandler.h"
#include "framework/base/AObject.h"
#include "framework/base/XSaveable.h"
#include "geometry/ARealRect.h"
#include "grid/ACellOverrideValues.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AEvaluateContext;
class AGridLayer;
class AInfoDialog;
class ALayer;
class ALinePosDialog;
class APolygon;
class AXformMatrix;
class ParametersInfoBlock;

class AGraphicGrid : public AObject,
                     public XGraphicObject,
                     public XSelectionHandler,
                     public XGraphicGridAccess {
public:
    // The stream keeps line counts in 16 bits.
    static constexpr std::int32_t kMaxLines = 32767;
    static constexpr double kTwoPi = 6.283185307179586;
    // How far what the grid draws reaches past its frame on the screen: the
    // handles at the frame's corners, turned with the grid (half a diagonal
    // of their six pixels), a pixel for rounding their corners and the
    // frame, and their outline's pixel.
    static constexpr std::int32_t kDrawnReach = 7;
    // Axis arguments of MoveLine.
    static constexpr std::int32_t kRowAxis = 0;
    static constexpr std::int32_t kColumnAxis = 1;
    // Hit codes of HitTest.
    static constexpr std::int32_t kHitNothing = 0;
    static constexpr std::int32_t kHitLever = 4098;
    static constexpr std::int32_t kHitFrameBand = 4099;
    static constexpr std::int32_t kHitHandle = 4104;
    static constexpr std::int32_t kHitMarkedLever = 8193;
    static constexpr std::int32_t kHitInside = 8194;
    static constexpr std::int32_t kHitAboveNode = 8195;
    static constexpr std::int32_t kHitRowLine = 8196;
    static constexpr std::int32_t kHitColumnLine = 8197;
    static constexpr std::int32_t kHitOtherLine = 8198;
    // A handle's code: kHitHandle + 256·a + 512·b.
    static bool IsHandleCode(std::int32_t code) {
        return code == kHitHandle || code == kHitHandle + 256 || code == kHitHandle + 512 || code == kHitHandle + 768;
    }
    static bool IsLineCode(std::int32_t code) { return code == kHitRowLine || code == kHitColumnLine; }
    // The reserved tables of the value store.
    static AExpression* SelectionTable() { return AOverrideValues::ReservedKey(-1); }
    static AExpression* InactiveTable() { return AOverrideValues::ReservedKey(-2); }
    static AExpression* IconTable() { return AOverrideValues::ReservedKey(-3); }

    // An empty grid, as the stream factory makes it: no lines, angle 0, not
    // block-centred, its value store bound to no layer (with the tables of
    // the marks and icons).
    AGraphicGrid();
    // A grid over the world extent with angle 0: with both spacings nonzero,
    // n = trunc(length / spacing) + 1 equal blocks per axis (each narrower
    // than the spacing), else one block.  Callers check FitsLineLimit first:
    // an axis that would pass it gets its border lines only.
    AGraphicGrid(ALayer* layer, const ARealRect& extent, std::int32_t blockCentred, double dx, double dy);
    AGraphicGrid(const AGraphicGrid&) = delete;
    AGraphicGrid& operator=(const AGraphicGrid&) = delete;
    ~AGraphicGrid() override;

    // The lines that the constructor gives an axis of the length with the
    // spacing (2 without spacing); 0 when the spacing gives no count.
    static std::int64_t LinesFor(double length, double spacing);
    // Whether a grid of the extent and spacings keeps to kMaxLines per axis.
    static bool FitsLineLimit(const ARealRect& extent, double dx, double dy);
    // An angle that SetAngle takes: a finite number.
    static bool IsUsableAngle(double angle);

    // The value store follows the layer.
    void BindToLayer(ALayer* layer);
    // The grid answers no notification.
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;

    std::int32_t AlwaysTrue() const { return 1; }
    double GetArea() const { return fExtent.width * fExtent.height; }
    // The summed areas of the active blocks.
    double GetActiveArea();

    // --- Lines ---
    std::int32_t IsNotBlockCentred() const override { return fBlockCentred == 0 ? 1 : 0; }
    std::int32_t IsBlockCentred() const { return fBlockCentred; }
    std::int32_t CountRowLines() const override { return static_cast<std::int32_t>(fRowLines.size()); }
    std::int32_t CountColumnLines() const override { return static_cast<std::int32_t>(fColumnLines.size()); }
    double GetRowLine(std::int32_t index) const override { return fRowLines.at(static_cast<std::size_t>(index)); }
    double GetColumnLine(std::int32_t index) const override {
        return fColumnLines.at(static_cast<std::size_t>(index));
    }
    const std::vector<double>& RowLines() const { return fRowLines; }
    const std::vector<double>& ColumnLines() const { return fColumnLines; }
    // Store a position without sorting or redrawing; the callers keep the
    // order.
    void SetRowLine(std::int32_t index, double position);
    void SetColumnLine(std::int32_t index, double position);
    // Remove line `index`: block row (column) `index` leaves every table and
    // the later ones move back, so the merged block keeps the values of the
    // block after the line.  Nothing is redrawn.
    void RemoveRowLine(std::int32_t index);
    void RemoveColumnLine(std::int32_t index);
    // Insert a line at a position relative to the origin, after any line at
    // the same position, and answer its index; the split block's values go
    // to both halves.  A position at or beyond the last line, or an axis
    // already holding kMaxLines lines, inserts nothing and answers the line
    // count.  With redraw the band of the two new blocks is invalidated.
    std::int32_t AddRowLine(ALayer* layer, double position, int redraw);
    std::int32_t AddColumnLine(ALayer* layer, double position, int redraw);
    // The same at a grid-frame screen coordinate.
    std::int32_t AddRowLineAtScreen(ALayer* layer, std::int32_t y);
    std::int32_t AddColumnLineAtScreen(ALayer* layer, std::int32_t x);
    // Store the position of line `index` of the axis and redraw the two
    // blocks beside it.
    void MoveLine(ALayer* layer, std::int32_t axis, std::int32_t index, double position);

    // --- Extent and placement ---
    ARealRect GetExtent() const override { return fExtent; }
    ARealRect GetOrigin() const { return fExtent; }
    double GetAngle() const override { return fAngle; }
    // Stores the angle within [0, 2π] (2π itself stays); an angle that is no
    // finite number is refused and answers false.
    bool SetAngle(double angle);
    void BuildOutline(APolygon& polygon) const override;
    // The unrotated extent on screen, one pixel wider and taller.
    void GetScreenFrame(ALayer* layer, ALocalRect& frame);
    // The grid takes the new grid-frame extent: interior lines beyond a
    // shrinking edge go, a growing edge gets lines at the spacing next to it,
    // and the values follow their blocks.
    void StretchTo(ALayer* layer, const ARealRect& extent);
    void MoveBy(ALayer* layer, const ARealPoint& offset);
    // The extent and lines, as a drag or stretch finds them and its undo
    // puts them back bit for bit (AGraphicGridShape.cpp).
    struct AShape {
        ARealRect extent;
        std::vector<double> columns;
        std::vector<double> rows;
    };
    AShape GetShape() const;
    // Takes the shape and redraws the old and the new bounds; the blocks'
    // values are not touched.
    void SetShape(ALayer* layer, const AShape& shape);
    using XSelectionHandler::MoveBy;

    // --- Blocks ---
    std::int32_t NumColumns() const;
    std::int32_t NumRows() const;
    // The centre of column (row) index i from 0, relative to the origin.
    double ColumnCentre(std::int32_t index) const;
    double RowCentre(std::int32_t index) const;
    // The block of a grid-frame point; points beyond the lines give the
    // first or last block of the axis.
    ABlockKey BlockAtPoint(const ARealPoint& point) const;
    ABlockKey BlockAtScreenPoint(ALayer* layer, const ALocalPoint& point);
    void GetBlockCorners(ABlockKey key, double& x0, double& y0, double& x1, double& y1) const;
    ARealRect GetBlockRect(ABlockKey key) const;
    void GetBlockScreenRect(ALayer* layer, ABlockKey key, ALocalRect& rect);
    // In the world.
    ARealPoint GetBlockCentre(ABlockKey key) const;
    void BuildBlockPolygon(ABlockKey key, APolygon& polygon) const;
    // The block polygon's screen bounds, grown by 2 pixels, are drawn again.
    void InvalidateBlock(ALayer* layer, ABlockKey key);

    // --- Marks and icons ---
    void SelectBlock(ABlockKey key);
    void DeselectBlock(ABlockKey key);
    std::intptr_t HasSelection() override;
    std::int32_t IsBlockSelected(ABlockKey key);
    void SelectAllBlocks();
    void ClearSelection();
    void DeactivateBlock(ABlockKey key);
    void ActivateBlock(ABlockKey key);
    void ToggleBlockActive(ABlockKey key);
    std::int32_t IsBlockActive(ABlockKey key) override;
    // 0 for an inactive block; 1 for an active block of the outer ring or
    // with an inactive neighbour.
    std::int32_t BlockOnBoundary(ABlockKey key);
    void ActivateAllBlocks();
    void SetIconOfSelected(ALayer* layer, std::int32_t icon);
    // Icon 0 removes the block's icon.
    void SetBlockIcon(ABlockKey key, std::int32_t icon);
    std::int32_t GetBlockIcon(ABlockKey key);

    // --- Values ---
    void GetBlockValue(GeneralValue& out, AExpression* parameter, ABlockKey key, std::int32_t quiet) override;
    void SetEvaluationLayer(ALayer* layer) { BindToLayer(layer); }
    void FlushEvaluatedValues() { fValues->ClearCaches(); }
    // Every block's value of the parameter, evaluated in the layer's context
    // at the block's centre, goes into the store's cache.
    void EvaluateAllBlocks(ALayer* layer, AExpression* parameter);
    void AddValueTable(AExpression* parameter) { fValues->CreateTable(parameter, nullptr); }
    int RemoveValueTable(AExpression* parameter) { return fValues->RemoveTable(parameter); }
    int HasValueTable(AExpression* parameter) { return fValues->HasTable(parameter); }
    void AddParameters(ParametersInfoBlock& parameters) { fValues->EnsureTables(parameters); }
    void ClearValues() { fValues->ClearAll(); }
    // Undo copies: the other store takes this grid's tables, or gives its
    // own back.
    void SaveValues(AOverrideValues& other) { other.CopyFrom(*fValues); }
    void RestoreValues(AOverrideValues& other) { fValues->CopyFrom(other); }
    ACellOverrideValues& GetValues() { return *fValues; }
    // The context consults this grid's store.
    void LinkValues(AEvaluateContext& context);

    // --- Frames ---
    ARealPoint GridToWorld(const ARealPoint& point) const;
    ARealPoint WorldToGrid(const ARealPoint& point) const;
    ALocalPoint ScreenToGridScreen(ALayer* layer, const ALocalPoint& point) const;
    ALocalPoint GridScreenToScreen(ALayer* layer, const ALocalPoint& point) const;
    ARealRect GridRectToWorldBounds(const ARealRect& rect) const;
    ARealRect WorldRectToGridBounds(const ARealRect& rect) const;

    // --- Screen: hits, ranges and drawing ---
    // The code of what lies under a raw screen point (see the constants).
    std::int32_t HitTest(ALayer* layer, ALocalPoint point);
    using XSelectionHandler::HitTest;
    // Whether a grid-frame screen point lies on the lever: the triangle in
    // the frame's top-left screen corner as wide as the lever icon.
    bool HitsLever(ALayer* layer, ALocalPoint point);
    // The width of the lever icon, set when the drawing resources load.
    static std::int32_t& LeverWidth();
    // Half a screen pixel in real units, taken into the grid frame.
    void HalfPixelTolerance(ALayer* layer, double& tx, double& ty) const;
    // The last interior line of the axis nearer than half a pixel to the raw
    // screen point: its index (0 when none), the point's grid-frame screen
    // coordinate across the axis and the line's relative position.
    void FindLineNear(ALayer* layer, ALocalPoint point, std::int32_t axis, std::int32_t& index,
                      std::int32_t& screen, double& position);
    // The blocks wholly inside a screen rectangle: first and last row and
    // column, each 0 when there is none.
    void BlockRangeInScreenRect(ALayer* layer, const ALocalRect& rect, std::int32_t& firstRow,
                                std::int32_t& lastRow, std::int32_t& firstColumn, std::int32_t& lastColumn);
    // The block of the identifier word that the selection tool exchanges.
    static ABlockKey BlockOfWord(std::intptr_t word) {
        return ABlockKey(ABlockIdentifier::FromWord(static_cast<std::int32_t>(word)));
    }
    static bool IsBlockWord(std::intptr_t word) { return word >= 65536; }
    // Draws the grid in the layer over the update rectangle (in the drawing
    // file).
    void Draw(AGridLayer* layer, const ALocalRect& area, std::int32_t notActive);
    using XGraphicObject::Draw;
    // Lock and unlock with the lever's cursor feedback.
    void MarkWithFeedback(ALayer* layer, int feedback);
    void UnmarkWithFeedback(ALayer* layer, int feedback);
    void Mark(AView* view) override;
    void Unmark(AView* view) override;
    // Toggles, activates or deactivates the selected blocks by the
    // modifiers held (Shift toggles, Alt activates); not undoable.
    void ActivateSelection(ALayer* layer);
    // Selects or deselects a block and draws it again.
    void SetBlockSelected(AView* view, ABlockKey key, bool selected);
    // Every block wholly inside the screen rectangle, columns outer.
    void ForEachBlockInRect(AView* view, const ALocalRect& rect, const std::function<void(ABlockKey)>& visit);
    // Opens the position dialog of an interior line, filled in with the
    // limits and the line's absolute position, runs `use` with it and closes
    // it (an error in `use` closes it too and passes on); false, with
    // nothing opened, for no such line.
    bool WithLinePosDialog(std::int32_t axis, std::int32_t index, const std::function<void(ALinePosDialog&)>& use);
    // The position dialog of a line; posts the undoable command on OK.
    void EditLinePosition(ALayer* layer, std::int32_t axis, std::int32_t index);

    // --- Block information (AGraphicGridBlockInfo.cpp) ---
    static constexpr const char* kBlockInfoDialog = "dBlockInfoDBox1";
    // Whether the key names a block of the grid.
    bool HasBlock(ABlockKey key) const;
    // The dialog "dBlockInfoDBox1" for the block, stepping through the
    // selected blocks; without a block of the grid (the default key) for
    // the first selected block, and without either nothing opens.  1 after
    // OK.
    std::int32_t ShowBlockInfo(AGridLayer* layer, ABlockKey block = {});
    // The same on a dialog the caller made; the dialog is closed on every
    // way out.
    std::int32_t RunBlockInfo(AGridLayer* layer, AInfoDialog* dialog, ABlockKey block);
    // What the dialog shows of a block beside its values: the title in the
    // layer's numbering, its place and size, its state and its icon.
    void FillBlockInfo(AInfoDialog& dialog, ABlockKey block, AGridLayer* layer);
    // The chosen icon item given to the block, redrawn before and after.
    void ApplyBlockInfo(AInfoDialog& dialog, ABlockKey block, AGridLayer* layer);

    // --- Selection protocol (the blocks) ---
    void HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner, ASelectionPart& part,
                 int& partKind) override;
    void DeselectAll(AView* view, int partKind) override;
    void SelectAll(AView* view) override;
    int IsPartSelected(ASelectionPart part, int partKind) override;
    void SelectPart(AView* view, ASelectionPart part, int partKind) override;
    void DeselectPart(AView* view, ASelectionPart part, int partKind) override;
    void SelectInRect(AView* view, const ALocalRect& rect, AObject* snapshot) override;
    void ToggleInRect(AView* view, const ALocalRect& rect, AObject* snapshot) override;
    void SelectInPolygon(AView* view, const std::vector<ALocalPoint>& screenPath, const APolygon& polygon,
                         const ALocalRect& screenBounds, const ARealRect& realBounds, int toggle,
                         AObject* snapshot) override;
    ACursorId GetCursor(AView* view, ASelectionPart part, int partKind) override;
    // The cursor of a hit code at the grid's angle.
    ACursorId CursorForHit(std::int32_t code) const;
    int CountObjects() override { return NumColumns() * NumRows(); }
    int CountSelected() override;
    AObject* TakeSnapshot(AObject* previous) override;
    void RestoreSnapshot(AView* view, AObject* snapshot) override;
    ADragSelectInfo* NewDragInfo(AView* view, ASelectionPart part, int partKind, ALocalPoint start) override;
    ALocalRect GetDragBounds(AView* view, ADragSelectInfo* info) override;
    using XGraphicObject::DrawDragFeedback;
    void DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int show) override;
    int AcceptMove(AView* view, ADragSelectInfo* info, ALocalPoint offset) override;
    void MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                int undoing) override;
    void DoubleClickPart(AView* view, ASelectionPart part, int partKind, ALocalPoint point) override;

    // --- Drawable object ---
    // The world bounds of the extent on screen, grown by 4 pixels.
    void GetBounds(AView* view, ALocalRect& bounds) override;
    ARealRect GetRealBounds(AView* view) override;
    // Scales the lines to the transformed edges and turns the angle by the
    // turn of the grid's x edge.
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    std::function<void()> KeepShape(int selectedOnly) override;
    // The extent stays a rectangle with the mapped side lengths, which may
    // reach beyond the image of the old one: the transform is tried.
    ARealRect TransformedReach(const AXformMatrix& matrix, int selectedOnly) override;

    // "the grid".
    std::string NameForMessage() const override;
    void Write(AStream& stream) override;
    // Reads into locals and takes them over only when the whole body was
    // read: a refused stream leaves the grid as it was.
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("ggrd"); }

private:
    // One axis: its lines and how the store re-keys its blocks.
    struct Axis;
    Axis ColumnAxis();
    Axis RowAxis();
    std::int32_t AddLine(const Axis& axis, ALayer* layer, double position, int redraw);
    void RemoveLine(const Axis& axis, std::int32_t index);
    void StretchAxis(const Axis& axis, double low, double high, bool copyOnGrowth);
    void InvalidateGridRect(ALayer* layer, const ARealRect& gridRect);
    // The point turned by the angle about the origin, and the bounds of a
    // rectangle's turned corners.
    ARealPoint TurnedAboutOrigin(const ARealPoint& point, double angle) const;
    ARealRect TurnedBounds(const ARealRect& rect, double angle) const;
    ALocalPoint TurnedOnScreen(ALayer* layer, const ALocalPoint& point, double angle) const;
    void AddReservedTables();
    // The passes of Draw, in the order they draw (AGraphicGridDrawing.cpp):
    // each over the blocks of the update rectangle that the pass holds.
    struct DrawPass;
    // Answers whether the colours showed the selection.
    bool DrawBlockColours(const DrawPass& pass);
    void DrawInactiveBlocks(const DrawPass& pass);
    void DrawBlockLines(const DrawPass& pass);
    void DrawBlockLabels(const DrawPass& pass);
    void DrawFrame(const DrawPass& pass);
    void DrawSelection(const DrawPass& pass);
    void DrawBlockIcons(const DrawPass& pass);
    void DrawBullets(const DrawPass& pass);
    void DrawHandles(const DrawPass& pass);

    ARealRect fExtent{0.0, 0.0, -1.0, -1.0};
    std::int32_t fBlockCentred = 0;
    std::vector<double> fColumnLines;
    std::vector<double> fRowLines;
    double fAngle = 0.0;
    std::unique_ptr<ACellOverrideValues> fValues;
};

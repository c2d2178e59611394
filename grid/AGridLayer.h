// The grid layer ("Grid"): a layer that holds at most one finite-difference
// grid with the layer's parameters, the options that decide how its blocks
// are numbered and drawn, and the state of its block values window.  It
// answers the selection tool for its grid: the lever, the lines that drag,
// and the blocks through the grid's own selection.  Saved under "grdl";
// its drawing lives in its own file.
#pragma once

#include "document/layers/ALayer.h"
#include "document/layers/XGraphicGridAccess.h"
#include "document/layers/XGridLayerFlags.h"
#include "document/layers/XLayerColoring.h"
#include "document/layers/XLayerPlugInObjects.h"
#include "document/layers/XObjectContext.h"
#include "document/layers/XOverlaySource.h"
#include "document/layers/XValuesTable.h"
#include "document/project/AValuesWindowState.h"
#include "framework/base/AStream.h"
#include "geometry/ATopologyHandler.h"
#include "grid/AGridLayerExportInfo.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ADialogBox;
class AGraphicGrid;
class AGridLayerExportInfo;
struct AMenuCommandInfo;

class AGridLayer : public ALayer,
                   public XGridLayerFlags,
                   public XOverlaySource,
                   public XObjectContext,
                   public XLayerPlugInObjects,
                   public XLayerColoring,
                   public XValuesTable {
public:
    // Stream versions that changed the body.
    static constexpr int kFirstVersionWithBullets = 3;
    static constexpr int kFirstVersionWithEdgeLines = 8;
    static constexpr int kFirstVersionWithGridLines = 44;
    static constexpr int kFirstVersionWithDirections = 45;
    static constexpr int kFirstVersionWithWindowState = 63;
    static constexpr int kFirstVersionWithGridFlag = 77;
    // Change flags of SetGraphicGrid, CutSelection and PasteContent.
    static constexpr std::int32_t kContentAdded = 4;
    static constexpr std::int32_t kContentRemoved = 8;
    static constexpr std::int32_t kContentReplaced = 12;
    // The hit code of the grid being moved, for its cursor.
    static constexpr std::int32_t kHitMovingGrid = 4100;
    // Parameters of the blocks, and those with the layer's own.
    static constexpr std::int32_t kBlockParameters = 0x80;
    static constexpr std::int32_t kBlockAndLayerParameters = kBlockParameters | kLayerParameters;

    AGridLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin, const std::string& typeName,
               ALayerManager* manager);
    // An empty layer that Read fills and Attach binds.
    AGridLayer();
    ~AGridLayer() override;

    // --- Stream ---
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

    // --- The grid ---
    AGraphicGrid* GetGraphicGrid() const { return fGrid.get(); }
    // Takes the grid (or none); the old one is deleted.
    void SetGraphicGrid(AGraphicGrid* grid);
    XGraphicGridAccess* GetGraphicGridAccess() override;
    // The grid's value store keeps a table for every parameter of the
    // layer; the tables of the parameters that went are dropped.
    void SyncBlockTables(const ParametersInfoBlock* removed);
    // For object kind 2 (blocks): the store's table of the parameter.
    void RemoveBlockParameter(std::int32_t objectKind, AExpression* parameter);
    void AddBlockParameter(std::int32_t objectKind, AExpression* parameter);
    std::int32_t HasBlockParameter(std::int32_t objectKind, AExpression* parameter);
    // Converts a block's (column, row) between the internal and the user's
    // numbering, in place; its own inverse.
    void ApplyNumberingDirection(std::int16_t& column, std::int16_t& row) const;

    // --- Display and numbering options ---
    std::int32_t GetColourFlag() const { return fColourFlag; }
    std::int32_t GetReservedFlag() const { return fReservedFlag; }
    std::int32_t GetBlockLabelsFlag() const { return fBlockLabels; }
    std::int32_t GetIconsFlag() const { return fIcons; }
    std::int32_t GetBulletsFlag() const { return fBullets; }
    std::int32_t GetGridLinesFlag() const { return fGridLines; }
    std::int32_t GetEdgeLinesFlag() const { return fEdgeLines; }
    void SetColourFlag(std::int32_t flag) { fColourFlag = flag; }
    void SetBlockLabelsFlag(std::int32_t flag) { fBlockLabels = flag; }
    void SetIconsFlag(std::int32_t flag) { fIcons = flag; }
    void SetBulletsFlag(std::int32_t flag) { fBullets = flag; }
    void SetGridLinesFlag(std::int32_t flag) { fGridLines = flag; }
    void SetEdgeLinesFlag(std::int32_t flag) { fEdgeLines = flag; }
    void SetReverseX(std::int32_t flag) { fReverseX = flag; }
    void SetReverseY(std::int32_t flag) { fReverseY = flag; }
    // The layer text's "Grid Block Centered" means the finite-difference
    // sense, values at the block centres: the lines lie on the block edges.
    std::int32_t IsReverseX() const override { return fReverseX; }
    std::int32_t IsReverseY() const override { return fReverseY; }
    std::int32_t IsBlockCentered() const override { return fEdgeLines; }
    void SetGridFlags(std::int32_t reverseX, std::int32_t reverseY, std::int32_t blockCentered) override;

    // --- The layer framework ---
    void Attach(ACommandHandler* document, AView* parentView) override;
    // The tables of parameters that the new information no longer has go.
    void AssignLayerInfo(const ALayerInfo& info, std::int32_t flag) override;
    // --- Menus (AGridLayerMenus.cpp) ---
    void UpdateMenuState() override;
    void SetUpMenus() override;
    void DoMenuCommand(std::int32_t number) override;
    // The icon every selected block carries (0: none); -1 when no block is
    // selected, -2 when they differ.
    std::int32_t SharedIconOfSelection();
    // Find Next: the first selected block from the search position on,
    // columns outer; its centre is marked and the position moves past it
    // (1).  Without one the display beeps and the position stays (0).
    std::int32_t FindNextSelectedBlock();
    // Where Find Next goes on: a column and a row (from 1) of the grid.
    void SetSearchPosition(std::int32_t column, std::int32_t row) {
        fSearchColumn = column;
        fSearchRow = row;
    }
    std::int32_t GetSearchColumn() const { return fSearchColumn; }
    std::int32_t GetSearchRow() const { return fSearchRow; }
    // The counts and area of the grid in "dGridInfoDBox"; 0 without a grid.
    static constexpr const char* kGridInfoDialog = "dGridInfoDBox";
    std::int32_t ShowGridInfo();
    // Its twelve fields, for a layer with a grid.
    void FillGridInfo(ADialogBox& dialog);
    // "D" and "d" toggle the selected blocks' active state.
    int HandleKey(int keyCode, int character) override;
    ARealRect GetBounds() override;
    void GetObjectBounds(ARealRect& bounds, std::int32_t selectedOnly) override;
    // The grid's unrotated extent and its angle; 0 without a grid.
    double GetRotatedFrame(ARealRect& frame) override;
    // The origin on screen and the angle; 0 without a grid.
    double GetRotationAngle(ALocalPoint& centre) override;
    ARealRect TransformedObjectReach(const AXformMatrix& matrix, std::int32_t selectedOnly) override;
    std::int32_t TransformObjects(AObject*& undoRecord, const AXformMatrix& matrix, std::int32_t selectedOnly,
                                  ARealRect& changedArea) override;
    bool HasOverrideValues(std::int32_t mask, std::int32_t index) override;
    using ALayer::SetEvaluateContext;
    // With locate, the block under the context's position becomes its
    // object.
    void SetEvaluateContext(AEvaluateContext* context, std::int32_t copy, std::int32_t locate) override;
    // The base text, then the block under the point in the user's
    // numbering.
    std::string GetInfoText(const ALocalPoint& point, AExpression* expression) override;
    // "GRIDREVERSEXDIRECTION" and "GRIDREVERSEYDIRECTION", then the base
    // keys.
    std::int32_t SetLayerProperty(const std::string& key, const GeneralValue& value) override;
    std::int32_t GetLayerProperty(const std::string& key, GeneralValue& value) override;
    std::int32_t GetPlugInCellCorners(std::int32_t cellCode, double* xs, double* ys) override;

    // --- Values over every block (AGridLayerEvaluation.cpp) ---
    // Columns outer, rows inner, at the block centres; special values are
    // skipped and on ties the later block wins.  Without a grid or a
    // parsing expression "$N/A"; without any valid value the real 0.
    void GetParameterMinimum(GeneralValue& out, std::int32_t index) override;
    void GetParameterMaximum(GeneralValue& out, std::int32_t index) override;
    // --- Colouring: block by block, by a block or a layer parameter ---
    std::int32_t ColorableParameterKinds() override { return kBlockAndLayerParameters; }
    // The colouring expression's range; 0 to 100 when there is none.
    void GetAutoRange(double& minimum, double& maximum) override;
    // --- Overlay source: the block centres and the block values ---
    // The block centres, rows outer, as vertices (r - 1) * columns + c - 1
    // of the embedded topology, with two triangles per four neighbours.
    void BuildTopology(ARealBlock& xs, ARealBlock& ys, AObject* progress) override;
    XTopologyHandler* GetTopologyHandler() override;
    // The named block or layer parameter at the topology's nodes, in the
    // order BuildTopology gave them (each block's own value, special values
    // as 0); another name is sampled as a layer parameter.
    void GetParameterValuesAt(const std::string& name, std::span<const double> xs, std::span<const double> ys,
                              std::vector<double>& values) override;
    // The same into the array, made there without a copy.
    void GetParameterValueArrayAt(const std::string& name, std::span<const double> xs, std::span<const double> ys,
                                  AValueArray& values) override;

    // --- Blocks as the objects of an evaluation context, in the user's
    // numbering row by row (AGridLayerObjects.cpp) ---
    std::int32_t ContextObjectKinds() override;
    std::int32_t CountContextObjects(std::int32_t objectKind) override;
    bool PlaceContextOn(AEvaluateContext& context, std::int32_t objectKind, std::int32_t index) override;
    std::int32_t ContextObjectNumber(std::int32_t objectKind, std::int32_t index) override;
    bool ContextObjectTable(std::int32_t objectKind, std::int32_t& columns, std::int32_t& rows) override;
    bool ContextObjectOutline(const AEvaluateContext& context, std::int32_t objectKind, APolygon& outline) override;
    const APolygon* ContextObjectShape(std::int32_t objectKind, std::int32_t index) override;
    AObjectFacts ContextObjectFacts(std::int32_t objectKind, std::int32_t index) override;
    void SelectContextObjects(std::int32_t objectKind, const std::vector<std::int32_t>& found,
                              std::int16_t mode) override;
    void RestartFindNext() override;

    // --- Blocks for plug-ins and the values table (AGridLayerPlugIn.cpp) ---
    std::int32_t CountPlugInObjects(APIEHostContext* context, std::int32_t objectKind) override;
    void* GetPlugInObject(APIEHostContext* context, std::int32_t objectKind, std::int32_t index) override;
    std::int32_t GetObjectParameterValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                          std::int32_t count, const std::int32_t* types,
                                          const std::int16_t* parameters, void* const* outs) override;
    // The block values window: one row per block, its row and column and
    // one column per block and layer parameter; no table without a grid.
    AValuesTable DescribeValuesTable(std::intptr_t windowWord) override;
    AValuesWindowState& ValuesWindowState(std::intptr_t) override { return fWindow; }
    // Row 0: "", "Row", "Column", the block and layer parameters; row n the
    // block n - 1 in index order.
    void GetValuesCellText(std::string& out, std::intptr_t windowWord, std::int32_t row,
                           std::int32_t column) override;

    // --- Selection: the lever, the frame and the lines here, the blocks in
    // the grid (AGridLayerSelection.cpp) ---
    // Gives the grid up: the layer has none afterwards, the caller owns it.
    // Clear and its undo use this pair; the Edit menu never cuts, copies or
    // pastes a grid (a grid reaches another layer as its export text).
    std::unique_ptr<AGraphicGrid> CutSelection();
    // Takes the grid out of the holder, which is left empty; a grid the
    // layer held before is deleted.
    void PasteContent(std::unique_ptr<AGraphicGrid>& holder);
    // A Clear while the frame is unlocked takes the selected grid whole;
    // its undo gives it back.
    ADragSelectInfo* MakeClearRecord(AView* view, ADragSelectInfo* record) override;
    void UndoClear(AView* view, ADragSelectInfo*& record) override;
    void ConstrainDrag(ADragSelectInfo* info, std::int32_t phase, const ALocalPoint& anchor,
                       const ALocalPoint& previous, ALocalPoint& current, int changed) override;
    void HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner, ASelectionPart& part,
                 int& partKind) override;
    ACursorId GetCursor(AView* view, ASelectionPart part, int partKind) override;
    // The grid's block selection while the grid is locked, else the layer.
    XSelectionHandler* GetEffectiveHandler() override;
    void DeselectAll(AView* view, int partKind) override;
    void SelectAll(AView* view) override;
    int IsPartSelected(ASelectionPart part, int partKind) override;
    // Selecting by the lever also locks the grid.
    void SelectPart(AView* view, ASelectionPart part, int partKind) override;
    void SelectInRect(AView* view, const ALocalRect& rect, AObject* snapshot) override;
    void ToggleInRect(AView* view, const ALocalRect& rect, AObject* snapshot) override;
    void SelectInPolygon(AView* view, const std::vector<ALocalPoint>& screenPath, const APolygon& polygon,
                         const ALocalRect& screenBounds, const ARealRect& realBounds, int toggle,
                         AObject* snapshot) override;
    int CountObjects() override;
    int CountSelected() override;
    AObject* TakeSnapshot(AObject* previous) override;
    void RestoreSnapshot(AView* view, AObject* snapshot) override;
    ADragSelectInfo* NewDragInfo(AView* view, ASelectionPart part, int partKind, ALocalPoint start) override;
    ALocalRect GetDragBounds(AView* view, ADragSelectInfo* info) override;
    void DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int show) override;
    int AcceptMove(AView* view, ADragSelectInfo* info, ALocalPoint offset) override;
    void MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                int undoing) override;
    // The lever locks and unlocks the grid.
    void ClickPart(AView* view, ASelectionPart part, int partKind, ALocalPoint point) override;
    void DoubleClickPart(AView* view, ASelectionPart part, int partKind, ALocalPoint point) override;

    // --- Export text and import (AGridLayerText.cpp) ---
    // The export dialog; the options go to the next WriteExport.
    std::int32_t ExportOptions(std::int32_t& kind) override;
    // The dialog "dExportDBox" of "Mesh": on OK `info` receives a new
    // record that the caller owns and the project's export settings are
    // updated; on Cancel it receives none and nothing changes.
    std::int32_t ShowExportDialog(AGridLayerExportInfo*& info);
    // The options of the next WriteExport (taken over); without them it
    // takes the project's export settings.
    void SetPendingExport(AGridLayerExportInfo* info);
    AGridLayerExportInfo NewExportInfo();
    // The grid export text of the grid; a break in its progress dialog
    // raises the silent cancel, the text then being incomplete.
    void WriteExport(std::ostream& out, std::int32_t kind, std::int32_t selectedOnly,
                     std::int32_t clipboard) override;
    // Reads a grid text (header and widths) into a new grid of the layer;
    // the extent becomes its bounds.  A text that cannot be read raises
    // severity 3, code 2, message 4002 and changes nothing.
    AObject* Import(std::istream& in, std::int32_t kind, ARealRect& extent, std::int32_t paste,
                    std::int64_t byteCount, std::int32_t reserved, const std::string* path) override;
    // Undo takes the imported grid out of the layer and keeps it in the
    // record; redo gives it back.
    void UndoImport(AObject* state) override;
    void RedoImport(AObject* state) override;

    // --- The grid tools (AGridLayerTools.cpp) ---
    // The delete-line tool's cursor at a screen point: "Active" on an
    // interior line of an unlocked grid, "Inactive" elsewhere on it,
    // "Dimmed" outside its bounds, on a locked grid or without one.
    const char* DeleteLineCursorName(const ALocalPoint& point);
    void UpdateDeleteLineCursor(const ALocalPoint& point);
    // The magic wand generates a grid over a domain contour unless the
    // grid's frame is locked.
    std::int32_t CanGenerateOverDomainContour() override;
    std::int32_t GenerateOverDomainContour(AContour* contour) override;
    // Enables the palette's tools as the grid now allows them (the line
    // tools and the wand only on an unlocked grid).
    void UpdateToolButtons();

    // --- Drawing (AGridLayerDrawing.cpp) ---
    void DrawContents(const ALocalRect& area) override;

private:
    void AddGridFunctionContexts();
    void ParameterExtreme(GeneralValue& out, std::int32_t index, bool largest);
    // GetParameterValuesAt's work, into either kind of array.
    template <class Values>
    void ParameterValuesAt(const std::string& name, std::span<const double> xs, std::span<const double> ys,
                           Values& values);
    template <class Visit>
    void ForEachBlockValue(AEvaluateContext& context, AExpression* expression, Visit visit);
    // The expression on every block, rows outer, at the next of the points
    // (0 past their end or without an expression).
    template <class Visit>
    void ForEachTopologyNodeValue(AExpression* expression, std::int32_t points, const double* xs, const double* ys,
                                  Visit visit);
    bool IsBlockOfGrid(ABlockKey block) const;
    // The block of the object index (with a grid).
    ABlockKey BlockOfUserIndex(std::int32_t index) const;
    void InitSearchRequest();

    std::unique_ptr<AGraphicGrid> fGrid;
    std::int32_t fColourFlag = 0;
    std::int32_t fReservedFlag = 0;
    std::int32_t fBlockLabels = 0;
    std::int32_t fIcons = 1;
    std::int32_t fBullets = 0;
    std::int32_t fGridLines = 1;
    std::int32_t fEdgeLines = 1;
    std::int32_t fReverseX = 0;
    std::int32_t fReverseY = 0;
    std::int32_t fSearchColumn = 1;
    std::int32_t fSearchRow = 1;
    AValuesWindowState fWindow;
    std::unique_ptr<AGridLayerExportInfo> fPendingExport;
    ATopologyHandler fTopology;
};

// The command table of "Grid", ended by a null row.
AMenuCommandInfo* const* GridMenuCommandTable();

// The data layer ("Data"): measured or computed points with one value per
// data parameter, scattered or on a grid, in one data container.  Each data
// parameter is a "Real" layer parameter, and the layer's value for it
// anywhere is the container's interpolation.  The layer imports data files
// through its import dialog, exports scattered data text, draws its points
// as markers of size 1, 3 or 5 (coloured when the layer is), shows its
// value under the pointer and hands its points to plug-ins as objects of
// kind 32.  Saved under "DtLa"; its drawing and menus live in their own
// files.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/layers/ALayer.h"
#include "document/layers/XLayerColoring.h"
#include "document/layers/XLayerPlugInObjects.h"
#include "document/layers/XOverlaySource.h"
#include "document/layers/XStoredData.h"
#include "document/layers/XValuesTable.h"
#include "document/project/AValuesWindowState.h"
#include "framework/base/AStream.h"

class ADataContainer;
class ADataImportInfo;
class ADataImportRecord;
class AParameterInfo;
class ADialogBox;
class AOIWidget;
class ATopologyHandler;

class ADataLayer : public ALayer,
                   public XOverlaySource,
                   public XLayerPlugInObjects,
                   public XLayerColoring,
                   public XValuesTable,
                   public XStoredData {
public:
    // Stream versions that changed the body.
    static constexpr int kFirstVersionWithSource = 39;
    static constexpr int kFirstVersionWithoutTopology = 57;
    static constexpr int kFirstVersionWithWindowState = 63;
    // The data source of a layer without data.
    static constexpr const char* kNoData = "< No Data >";
    // The data source after a plug-in set the data.
    static constexpr const char* kPlugInSource = "PIE";
    // The layer as a data layer, whose data a mesh can be read from; null
    // for a layer of another kind (or none).
    static ADataLayer* Of(ALayer* layer);
    // Change flags of SetDataSource.
    static constexpr std::int32_t kDataRemoved = 4;
    static constexpr std::int32_t kDataReplaced = 12;
    // The marker sizes the menu offers.
    static constexpr std::int32_t kSmallPoints = 1;
    static constexpr std::int32_t kMediumPoints = 3;
    static constexpr std::int32_t kLargePoints = 5;
    // What the import dialog chooses.
    static constexpr const char* kImportDialog = "dImportDataDBox";
    static constexpr const char* kInfoDialog = "dDataInfoDBox";
    static constexpr const char* kDialogModule = "DialogMod";

    ADataLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin, const std::string& typeName,
               ALayerManager* manager);
    // An empty layer that Read fills and Attach binds.
    ADataLayer();
    ~ADataLayer() override;

    // --- Stream ---
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

    // --- The data ---
    ADataContainer* GetContainer() const { return fContainer.get(); }
    // Takes the container (or none) with its topology: the old container
    // goes, the topology is cleared, the new one is attached.
    void SetContainer(std::unique_ptr<ADataContainer> container);
    XTopologyHandler* GetTopologyHandler() override;
    const std::string& GetDataSource() const override { return fDataSource; }
    // Stores the text and reports the change (4 for "< No Data >", else 12).
    void SetDataSource(const std::string& text);
    std::int32_t GetPointSize() const { return fPointSize; }
    void SetPointSize(std::int32_t size) { fPointSize = size; }
    std::int32_t CountDataParameters() const override;
    // The index (over all kinds) of the parameter the layer is coloured by:
    // 0 without a colouring parameter, -1 for a name no parameter has.
    std::int32_t GetColoringParameterIndex() const;

    // --- Plug-in data sets: each replaces the container whole and sets the
    // data source "PIE" ---
    void SetScatteredData(std::int32_t count, const double* x, const double* y, std::int32_t parameterCount,
                          const double* const* values, const std::vector<std::string>* names);
    void SetTriangulatedData(std::int32_t count, const double* x, const double* y, std::int32_t triangleCount,
                             const std::int32_t* first, const std::int32_t* second, const std::int32_t* third,
                             std::int32_t parameterCount, const double* const* values,
                             const std::vector<std::string>* names);
    void SetGriddedData(const ARealPoint& origin, double angle, std::int32_t columns, std::int32_t rows,
                        const double* columnOffsets, const double* rowOffsets, std::int32_t parameterCount,
                        const std::vector<std::string>* names, const double* const* values);
    void SetPlugInScatteredData(const VLMArg* words) override;
    void FillPlugInScatteredData(const VLMArg* words) override;
    void SetPlugInGriddedData(const VLMArg* words) override;
    std::int32_t CountPlugInObjects(APIEHostContext* context, std::int32_t objectKind) override;
    void* GetPlugInObject(APIEHostContext* context, std::int32_t objectKind, std::int32_t index) override;
    // Handles 1 to the point count only; 0 with nothing written otherwise.
    std::int32_t GetObjectParameterValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                          std::int32_t count, const std::int32_t* types,
                                          const std::int16_t* parameters, void* const* outs) override;
    std::int32_t GetPlugInDataPoint(std::int32_t number, double& x, double& y) override;

    // --- Values ---
    // The container's interpolation of the expression as a real; the real 0
    // without a container.
    void EvaluateExpression(GeneralValue& out, AEvaluateContext& context, AExpression* expression) override;
    // The same for the context's expression, or the first parameter's; an
    // empty value without a container.
    void EvaluateAt(GeneralValue& out, AEvaluateContext& context) override;
    // The base text, then the name, ": ", the value and the units.
    std::string GetInfoText(const ALocalPoint& point, AExpression* expression) override;
    // --- Values window: one row per point; its x, y and one column per
    // data parameter ---
    AValuesTable DescribeValuesTable(std::intptr_t windowWord) override;
    AValuesWindowState& ValuesWindowState(std::intptr_t) override { return fWindow; }
    // Row 0: "", "X", "Y", the names; row r: r, the point's x, y, values.
    void GetValuesCellText(std::string& out, std::intptr_t windowWord, std::int32_t row,
                           std::int32_t column) override;
    bool HasOverrideValues(std::int32_t mask, std::int32_t index) override;
    void ClearAllOverrideValues() override;
    void GetParameterMinimum(GeneralValue& out, std::int32_t index) override;
    void GetParameterMaximum(GeneralValue& out, std::int32_t index) override;
    // The stored values' range of the layer parameter of the name; 0 and 0
    // without one or without data.
    void GetParameterRange(const std::string& name, double& minimum, double& maximum);
    // The layer parameters colour the points.
    std::int32_t ColorableParameterKinds() override { return kLayerParameters; }
    void GetAutoRange(double& minimum, double& maximum) override;

    // --- Overlay source: the data points and their stored values ---
    // The points in point order; the topology was made with the data.
    void BuildTopology(ARealBlock& xs, ARealBlock& ys, AObject* progress) override;
    // For a layer parameter of the name: the values the container stores,
    // one per point in point order (the order of BuildTopology; the
    // positions given are not read), none without a container.  Any other
    // name leaves the list untouched.
    void GetParameterValuesAt(const std::string& name, std::span<const double> xs,
                              std::span<const double> ys, std::vector<double>& values) override;
    // The same into the array, made there without a copy.
    void GetParameterValueArrayAt(const std::string& name, std::span<const double> xs,
                                  std::span<const double> ys, AValueArray& values) override;

    // --- Layer framework ---
    void InheritManagers() override;
    std::int32_t IsEmpty() override;
    ARealRect GetBounds() override;
    void GetObjectBounds(ARealRect& bounds, std::int32_t selectedOnly) override;
    ARealRect TransformedObjectReach(const AXformMatrix& matrix, std::int32_t selectedOnly) override;
    std::int32_t TransformObjects(AObject*& undoRecord, const AXformMatrix& matrix, std::int32_t selectedOnly,
                                  ARealRect& changedArea) override;
    // The container answers picks and selections; it selects nothing.
    XSelectionHandler* GetEffectiveHandler() override;
    void HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner, ASelectionPart& part,
                 int& partKind) override;
    void DeselectAll(AView* view, int partKind) override;
    void SelectAll(AView* view) override;
    int CountObjects() override;

    // --- Import and export ---
    // The import dialog; on OK the record waits for the next Import.
    std::int32_t ImportOptions(std::int32_t& kind) override;
    // "dImportDataDBox": on OK `record` receives a new record that the
    // caller owns; the answer is the dialog's.
    std::int32_t ImportDialog(std::unique_ptr<ADataImportInfo>& record);
    // Runs the opened import dialog; tests play it.
    virtual std::int32_t RunImportDialog(ADialogBox& dialog);
    // The kind buttons and layer boxes of the import dialog.
    void ScatteredChosen(ADialogBox& dialog);
    void GridChosen(ADialogBox& dialog);
    void MeshChosen(ADialogBox& dialog);
    void MeshLayerChosen(ADialogBox& dialog);
    void GridLayerChosen(ADialogBox& dialog);
    // The record of the next Import (taken over).
    void SetPendingImport(std::unique_ptr<ADataImportInfo> record);
    // Reads the file into a new container and takes it only when the reader
    // stored data; an empty count, a failure or a break leave the layer as
    // it was.  The answer is an ADataImportRecord with what the import
    // replaced, or null.
    AObject* Import(std::istream& in, std::int32_t kind, ARealRect& extent, std::int32_t paste,
                    std::int64_t byteCount, std::int32_t reserved, const std::string* path) override;
    // Undo and Redo of an import swap the container, the data source and
    // the parameters with those the record holds.
    void UndoImport(AObject* record) override;
    void RedoImport(AObject* record) override;
    void WriteExport(std::ostream& out, std::int32_t kind, std::int32_t selectedOnly,
                     std::int32_t clipboard) override;
    // A DXF drawing would come as the sectioned object text, like a "Maps"
    // layer's; the data layer's menu does not offer the DXF import, and its
    // Import reads data files only.
    std::int32_t AcceptsSectionText() override { return 1; }

    // --- Menus (ADataLayerMenus.cpp) ---
    void UpdateMenuState() override;
    void SetUpMenus() override;
    void DoMenuCommand(std::int32_t number) override;
    // "dDataInfoDBox": the point count and the drawing's scale.
    void ShowInfo();

    // --- Drawing (ADataLayerDrawing.cpp) ---
    void DrawContents(const ALocalRect& area) override;

private:
    // GetParameterValuesAt's work, into either kind of array.
    template <class Values>
    void StoredValuesOf(const std::string& name, Values& values);
    void InitDataLayer();
    void SwapImport(ADataImportRecord& record);
    // The layer's parameter objects, taken out of its list (which is left
    // empty) or put into the empty list.
    std::vector<AParameterInfo*> TakeParameters();
    void PutParameters(std::vector<AParameterInfo*> parameters);
    static std::vector<AParameterInfo*> CopiesOf(const std::vector<AParameterInfo*>& parameters);
    static void DeleteParameterObject(AParameterInfo* parameter);
    // Takes a container that is attached to the layer already.
    void ReplaceContainer(std::unique_ptr<ADataContainer> container);
    void ParameterExtreme(GeneralValue& out, std::int32_t index, bool largest);
    // The screen positions, the interpolator and the drawing after the
    // points moved (a transform, or its undo).
    void AfterMove();

    std::unique_ptr<ADataContainer> fContainer;
    std::unique_ptr<ATopologyHandler> fTopology;
    AValuesWindowState fWindow;
    std::string fDataSource = kNoData;
    std::int32_t fPointSize = kMediumPoints;
    std::unique_ptr<ADataImportInfo> fPendingImport;
    // The screen mapping the container's screen positions were made with.
    bool fScreenCached = false;
    ALocalPoint fCachedOrigin{};
    ALocalPoint fCachedUnit{};
};

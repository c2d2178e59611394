// The information layer: a layer of contours (points, open lines, closed
// polygons) that carry parameter values.  It owns one contour family, made
// when first needed, keeps its display settings and the state of its values
// window, decides whether its contours may cross, snaps new vertices onto
// existing ones and answers the layer framework's questions about values.
// Saved under "cntl".  Its drawing lives in its own file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/layers/ALayer.h"
#include "document/layers/XLayerColoring.h"
#include "document/layers/XLayerPlugInObjects.h"
#include "document/layers/XObjectContext.h"
#include "document/layers/XValuesTable.h"
#include "framework/base/AStream.h"
#include "infolayers/AGraphicContourFamily.h"
#include "document/project/AValuesWindowState.h"

class AProgram;
class AImportContourInfo;
struct AMenuCommandInfo;
struct AOwnedCommand;
struct AValuesWindowCommand;

class AContourLayer : public ALayer,
                      public XObjectContext,
                      public XLayerPlugInObjects,
                      public XLayerColoring,
                      public XValuesTable {
public:
    // Stream versions that changed the body.
    static constexpr int kFirstVersionWithIntersectionFlag = 44;
    static constexpr int kFirstVersionWithWindowState = 63;
    // The change flag of a layer whose intersection rule changed.
    static constexpr std::int32_t kIntersectionChanged = 0x80;

    AContourLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin, const std::string& typeName,
                  ALayerManager* manager);
    // The layer as an information or domain layer, whose contours the
    // generators and the node functions work on; null for a layer of
    // another kind (or none).
    static AContourLayer* Of(XLayerInfoOwner* layer);
    // An empty layer that Read fills and Attach binds.
    AContourLayer();
    ~AContourLayer() override;

    // --- Stream ---
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

    // --- The family ---
    // The family, made first when there is none.
    AGraphicContourFamily* GetContourFamily() override;
    // The family, or null before it is needed.
    AGraphicContourFamily* FindContourFamily() const { return family_.get(); }
    // A new family bound to this layer with the current intersection rule
    // (the domain layer makes its own kind).
    virtual AGraphicContourFamily* CreateContourFamily();
    // The family, made first when there is none, with a table for every
    // parameter.
    virtual AGraphicContourFamily& EnsureContourFamily();
    virtual AGraphicContour* NewContour(const APolygon& polygon);
    virtual void AddContour(AContour* contour, bool notify);
    virtual void RearrangeContours();
    // Takes the contour out (the caller owns it again).
    virtual void RemoveContour(AContour* contour, bool notify);
    virtual int CanPlaceContour(const APolygon& polygon, int closed, int point);
    // CanPlaceContour against the given contours only: those whose bounds
    // meet the polygon's (the others lie apart from it).
    virtual int CanPlaceContourAmong(const APolygon& polygon, int closed, int point,
                                     std::span<AContour* const> candidates);
    // The kind of the contour that governs the point (AContourFamily's
    // FoundKind), kNothing without a family.
    virtual int ContourKindAt(const ARealPoint& point);
    // Gives the family's tables the layer's parameters; the tables of the
    // removed ones go.
    virtual void SyncOverrideTables(const ParametersInfoBlock* removed);
    // Table code 2 names the contour and vertex tables; others do nothing.
    virtual void RemoveOverrideParameter(std::int32_t tableCode, AExpression* parameter);
    virtual void AddOverrideParameter(std::int32_t tableCode, AExpression* parameter);
    virtual void ForwardToObject(AObject*, std::intptr_t) {}

    // --- Settings ---
    virtual int ChecksNewVertices() { return 1; }
    virtual std::int32_t GetAllowIntersection() const { return allowIntersection_; }
    // 1 when the layer now has the value.  Clearing the flag over crossing
    // contours is refused (with an alert unless quiet).
    virtual std::int32_t SetAllowIntersection(std::int32_t value, std::int32_t quiet);
    std::int32_t IsAllowIntersectionChangeable() const { return allowIntersectionChangeable_; }
    void SetAllowIntersectionChangeable(std::int32_t flag) { allowIntersectionChangeable_ = flag; }
    virtual std::int32_t FillsClosedContours() const { return fillClosedContours_; }
    virtual std::int32_t ShowsContourNames() const { return showContourNames_; }
    virtual std::int32_t ShowsContourValues() const { return showContourValues_; }
    virtual std::int32_t ShowsContourIcons() const { return showContourIcons_; }
    // Only a layer coloured by a parameter that fills its closed contours.
    virtual std::int32_t CanDrawBlackOutline() const;
    virtual std::int32_t DrawsBlackOutline() const { return blackOutline_; }
    std::int32_t GetSpareDisplayOption() const { return spareDisplayOption_; }
    void SetFillClosedContours(std::int32_t flag) { fillClosedContours_ = flag; }
    void SetShowContourNames(std::int32_t flag) { showContourNames_ = flag; }
    void SetShowContourValues(std::int32_t flag) { showContourValues_ = flag; }
    void SetShowContourIcons(std::int32_t flag) { showContourIcons_ = flag; }
    void SetBlackOutline(std::int32_t flag) { blackOutline_ = flag; }
    void SetSpareDisplayOption(std::int32_t flag) { spareDisplayOption_ = flag; }

    // --- Snapping of new vertices ---
    // The hook of a running tracker: with intersection allowed the pointer
    // snaps onto the first vertex near it.
    void MouseMoved(ALocalPoint& position, std::intptr_t value1, std::intptr_t value2, std::intptr_t value3,
                    std::intptr_t value4) override;
    // 1 with the pixel and real point of the first vertex near the point;
    // only with intersection allowed unless forced.
    virtual int SnapToVertex(const ALocalPoint& point, ALocalPoint& snapped, ARealPoint& real, int force);
    // The real point of the pixel, or a vertex near it: of any contour with
    // intersection allowed, else an end of the given open contour.
    virtual void SnapPoint(ARealPoint& out, const ALocalPoint& point, const AContour* contour);

    // --- The layer framework ---
    void Attach(ACommandHandler* document, AView* parentView) override;
    void UpdateByFlags(std::int32_t flags) override;
    void UpdateMenuState() override;
    // Value caching follows the project's automatic update: on while it is
    // off.
    void SetAutomaticUpdate(std::int32_t flag) override;
    void ClearCaches() override;
    // The tables of parameters that the new information no longer has go.
    void AssignLayerInfo(const ALayerInfo& info, std::int32_t flag) override;
    // With locate, the contour at the context's position becomes its object.
    using ALayer::SetEvaluateContext;
    void SetEvaluateContext(AEvaluateContext* context, std::int32_t copy, std::int32_t locate) override;
    // The family's values; the empty value without a family.
    void EvaluateExpression(GeneralValue& out, AEvaluateContext& context, AExpression* expression) override;
    bool ConstantRealOf(const AEvaluateContext& context, AExpression* expression, double& value) override;
    void EvaluateAt(GeneralValue& out, AEvaluateContext& context) override;
    void EvaluateAtPositions(std::span<const ARealPoint> positions, std::span<GeneralValue> out,
                             AEvaluateContext& context, AExpression* expression, int threads = 0) override;
    void GetObjectBounds(ARealRect& bounds, std::int32_t selectedOnly) override;
    ARealRect GetBounds() override;
    std::int32_t TransformObjects(AObject*& undoRecord, const AXformMatrix& matrix, std::int32_t selectedOnly,
                                  ARealRect& changedArea) override;
    bool HasOverrideValues(std::int32_t mask, std::int32_t index) override;
    void ClearOverrideValues(std::int32_t mask, std::int32_t index) override;
    // Over the contours' values, special values skipped; "$N/A" when none.
    void GetParameterMinimum(GeneralValue& out, std::int32_t index) override;
    void GetParameterMaximum(GeneralValue& out, std::int32_t index) override;
    // The layer parameters colour the contours.
    std::int32_t ColorableParameterKinds() override { return kLayerParameters; }
    // The range of the colouring parameter over the contours; 0 to 100 when
    // there is none.
    void GetAutoRange(double& minimum, double& maximum) override;
    // The position text, then the layer's value at the point.
    std::string GetInfoText(const ALocalPoint& point, AExpression* expression) override;
    // --- Values window: one row per contour, one column per layer
    // parameter ---
    AValuesTable DescribeValuesTable(std::intptr_t windowWord) override;
    AValuesWindowState& ValuesWindowState(std::intptr_t) override { return valuesWindow_; }
    void GetValuesCellText(std::string& out, std::intptr_t windowWord, std::int32_t row,
                           std::int32_t column) override;
    // "ALLOW INTERSECTION", then the base keys.
    std::int32_t SetLayerProperty(const std::string& key, const GeneralValue& value) override;
    std::int32_t GetLayerProperty(const std::string& key, GeneralValue& value) override;

    // The layer's selection acts on the contours.
    void HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner, ASelectionPart& part,
                 int& partKind) override;
    XSelectionHandler* GetEffectiveHandler() override;

    // --- The layer menu (AContourLayerMenus.cpp) ---
    void SetUpMenus() override;
    void DoMenuCommand(std::int32_t number) override;
    // Counts over the family's contours, as the statistics dialog shows
    // them.
    struct Statistics {
        std::int32_t contours = 0;
        std::int32_t selectedContours = 0;
        // Closed contours counted without their closing vertex.
        std::int32_t vertices = 0;
        std::int32_t selectedVertices = 0;
        std::int32_t closed = 0;
        std::int32_t points = 0;
        std::int32_t open = 0;
        // Of the closed contours that lie in no other.
        double area = 0.0;
        double length = 0.0;
    };
    virtual Statistics CountStatistics();
    // "dContoursInfoDBox": the statistics with the units, the scale and the
    // zoom; the dialog's answer.
    virtual std::int32_t ContoursInfoDialog();
    // Find Next: shows the next selected contour from the resume index on,
    // or beeps when there is none.
    virtual void ShowNextSelectedContour();
    std::int32_t GetSearchResumeIndex() const { return searchResumeIndex_; }
    void SetSearchResumeIndex(std::int32_t index) { searchResumeIndex_ = index; }

    // --- Contour text (AContourLayerText.cpp) ---
    // The contour text of every contour, or of the selected ones (a contour
    // with some vertices selected: a block for each run of them); an export
    // uses the project's EXPORTDELIMITER and line feeds, the clipboard
    // COPYDELIMITER and carriage return with line feed.
    void WriteExport(std::ostream& out, std::int32_t kind, std::int32_t selectedOnly,
                     std::int32_t clipboard) override;
    // One block: the contour's name, icon and values, the polygon's
    // vertices.
    virtual void WriteContourText(std::ostream& out, AGraphicContour& contour, const APolygon& polygon,
                                  const std::string& delimiter, const char* lineEnd, bool withName, bool withIcon,
                                  bool withValues);
    // ImportContours, with a progress dialog when reading a file.
    AObject* Import(std::istream& in, std::int32_t kind, ARealRect& extent, std::int32_t paste,
                    std::int64_t byteCount, std::int32_t reserved, const std::string* path) override;
    // Reads contour text into the layer and answers the record of what it
    // made; every vertex read widens the extent.  Unreadable text, or text
    // that gives no contour, raises code 3001 (message 3001, 3002 when
    // pasting) with the layer as it was; dropped blocks are reported and the
    // rest stays.  A negative progress shows a progress dialog.
    virtual AImportContourInfo* ImportContours(std::istream& in, ARealRect& extent, std::int32_t paste,
                                               std::int32_t progress);
    // Picture description text (the stream stands on its "*") read into
    // the layer as ImportContours reads contour text.
    virtual AImportContourInfo* ImportPDL(std::istream& in, ARealRect& extent, std::int32_t paste);
    void UndoImport(AObject* record) override;
    void RedoImport(AObject* record) override;

    // --- Contours as the objects of an evaluation context, in the
    // family's order (AContourLayerObjects.cpp) ---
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

    // --- Plug-in access (AContourLayerPlugIn.cpp) ---
    // Contours are plug-in object kind 1; every other kind answers 0 or
    // none with the information layer's text in the context's buffer.
    std::int32_t CountPlugInObjects(APIEHostContext* context, std::int32_t objectKind) override;
    void* GetPlugInObject(APIEHostContext* context, std::int32_t objectKind, std::int32_t index) override;
    // A handle that is no contour of this layer, or a parameter index
    // outside the layer parameters, answers 0; the valid entries are done.
    std::int32_t SetObjectParameterValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                          std::int32_t count, const std::int32_t* types,
                                          const std::int16_t* parameters, const void* const* values) override;
    std::int32_t GetObjectParameterValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                          std::int32_t count, const std::int32_t* types,
                                          const std::int16_t* parameters, void* const* outs) override;
    // Whether the contour holds an override value of each parameter (an
    // imported hole, a contour never given values, holds none).
    std::int32_t GetObjectOwnValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                    std::int32_t count, const std::int16_t* parameters, std::int32_t* owns) override;
    // A contour made for a plug-in: shown and selected (put back first on
    // redo), taken out (not deleted), deleted for good.
    void InsertPlugInObject(std::int32_t objectKind, void* object, std::int32_t redo) override;
    void RemovePlugInObject(std::int32_t objectKind, void* object, std::int32_t flag) override;
    void DeletePlugInObject(std::int32_t objectKind, void* object) override;
    // After a plug-in's command put its contours in or took them out: the
    // nesting is brought up to date and the layer drawn again.
    void PlugInObjectsChanged(std::int32_t inserted, std::int32_t first) override;
    // CreateContourFromPoints over the plug-in's pairs of doubles.
    void* NewPlugInContour(APIEHostContext* context, std::int32_t count, const double* xy,
                           ARealRect& bounds) override;
    // A contour of the points in order, hidden in the layer until shown;
    // null (and the layer unchanged) when the points cross themselves or
    // the layer refuses them.  The extent grows by every point.  The
    // nesting of an information layer's contours waits for
    // PlugInObjectsChanged.
    virtual AGraphicContour* CreateContourFromPoints(std::int32_t count, const ARealPoint* points,
                                                     ARealRect& extent);
    // Whether the handle is a contour of this layer's family.
    bool HoldsContour(const void* object) const;
    // The layer holding the contour, among all contour layers alive.
    static AContourLayer* FindHolder(const void* object);

    // --- Drawing (AContourLayerDrawing.cpp) ---
    // The contours in the area, plain while the layer is not active.
    void DrawContents(const ALocalRect& area) override;
    // The contours in the scroll overview.
    void DrawOverview() override;

protected:
    // The layer's function contexts, once.
    virtual void AddContourFunctionContexts();

private:
    void InitSearchRequest();
    // The expression's program where it is a constant that no contour and
    // no override value governs in the context; null otherwise.
    const AProgram* LayerWideConstant(const AEvaluateContext& context, AExpression* expression);
    static std::vector<AContourLayer*>& LiveLayers();
    // Whether a plug-in's value call may go on: object kind 1 and a contour
    // of this layer; otherwise the reason goes into the message buffer.
    bool ValueCallOnContour(APIEHostContext* context, std::int32_t objectKind, const void* object);
    // The layer parameter of a plug-in's index, null outside them.
    AExpression* PlugInParameter(std::int32_t index);
    // A plug-in's call on the values of one contour: `each`(entry, the
    // parameter's expression, the contour) for every entry of a valid
    // parameter index, which answers whether it was done; 1 when every entry
    // was, 0 (nothing done) when the object is no contour of the layer.
    template <class Each>
    std::int32_t EachPlugInValue(APIEHostContext* context, std::int32_t objectKind, void* object, std::int32_t count,
                                 const std::int16_t* parameters, Each each);
    // The value of the parameter (all kinds) over the contours: the smallest
    // or the largest.
    void ParameterExtreme(GeneralValue& out, std::int32_t index, bool largest);
    // The first vertex of any contour near the real point, by the pick
    // tolerances; false when none is.
    bool NearVertex(const ARealPoint& p, ARealPoint& vertex);

    std::unique_ptr<AGraphicContourFamily> family_;
    std::int32_t fillClosedContours_ = 0;
    std::int32_t showContourNames_ = 1;
    std::int32_t showContourIcons_ = 1;
    std::int32_t spareDisplayOption_ = 0;
    std::int32_t showContourValues_ = 1;
    std::int32_t allowIntersection_ = 0;
    std::int32_t blackOutline_ = 1;
    AValuesWindowState valuesWindow_;
    std::int32_t allowIntersectionChangeable_ = 1;
    // Where Find Next goes on in the family.
    std::int32_t searchResumeIndex_ = 0;
    // Contours came or went since the tool buttons were set up.
    std::int32_t toolButtonsStale_ = 0;
};

// The command table of "Information", ended by a null row.
AMenuCommandInfo* const* ContourMenuCommandTable();
// The commands the information and domain layers own.
std::vector<AOwnedCommand> ContourOwnedCommands();
// Their values window: the contours' table.
std::vector<AValuesWindowCommand> ContourValuesWindows();

// The base class of every layer of a project, and the invisible root layer
// "Root" itself.  A layer is a view of the project's drawing area whose
// subviews are its sub-layers, so the layers form a tree under the root.
// It embeds its layer information (name, units, type, parameters) and an
// evaluation context, borrows the managers and the main window's two
// information fields from its parent (the root from the document), keeps its
// colour-scale settings and is saved in the project file under "layr".
//
// The layer kinds override the operations whose base behaviour answers that
// nothing is there.
#pragma once

#include "document/layers/ALayerInfo.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/XSelectionHandler.h"
#include "expression/AEvaluateContext.h"
#include "expression/XFunctionAware.h"
#include "framework/ALayerBase.h"
#include "framework/base/GeneralValue.h"
#include "framework/base/XSaveable.h"
#include "geometry/ARealRect.h"
#include "pluginapi/PlugInInterface.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

class AColor;
class AContour;
class AFont;
class AIcon;
struct AColorRange;
class AColorRangeBlock;
class ACursorTool;
class ADataHandler;
class ADocument;
class AExpression;
class AOverrideValues;
class ParametersInfoBlock;
class AFunctionContext;
class AOIToolbar;
class AOIWidget;
class ALayerManager;
class AMesh;
class AParameterInfo;
class ATextArea;
class ATimeManager;
class AToolManager;
class AXformMatrix;
class XLayerContourFamily;
class XGraphicGridAccess;
class XLayerDocument;
class XTopologyHandler;
struct AIntRect;
namespace kit {
struct TextExtent;
}

class ALayer : public ALayerBase,
               public XSaveable,
               public XSelectionHandler,
               public XFunctionAware,
               public XLayerInfoOwner {
public:
    // Change codes.
    static constexpr std::int32_t kLayerChanged = 1000;
    static constexpr std::int32_t kActivated = 5200;
    static constexpr std::int32_t kDeactivated = 5201;
    static constexpr std::int32_t kLayersChanged = 5202;
    // The project's preferences changed: the preferences dialog tells every
    // layer, and a kind whose drawing follows them draws again.
    static constexpr std::int32_t kPreferencesChanged = 5850;

    // Flags of Changed and UpdateByFlags.
    static constexpr std::int32_t kSuspendUpdates = 0x20;
    static constexpr std::int32_t kResumeUpdates = 0x40;
    // Flags that make the layers window show the layer again and the layer
    // recompute.
    static constexpr std::int32_t kRecomputeFlags = 0x8C;
    // Recompute only: the drawing is not invalidated.
    static constexpr std::int32_t kRecomputeOnly = 0x80;

    // Kind masks of the parameters.
    static constexpr std::int32_t kLayerParameters = 0x10;
    static constexpr std::int32_t kElementParameters = 0x20;
    static constexpr std::int32_t kNodeParameters = 0x40;
    static constexpr std::int32_t kAllParameters = 0x7fff;

    // A new layer of the type; it joins the superview when one is given.
    ALayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin, const std::string& typeName,
           ALayerManager* manager);
    // An empty layer that Read fills and Attach binds.
    ALayer();
    ALayer(const ALayer&) = delete;
    ALayer& operator=(const ALayer&) = delete;
    // The sub-layers go with the view tree.
    ~ALayer() override;

    // --- Stream ---
    // "the layer "Density"".
    std::string NameForMessage() const override;
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    // A layer in a tree goes with its tree; one alone goes with the
    // expressions of its parameters, as a deleted layer does.
    void DeleteUnclaimed() override;
    AStreamTag StreamTag() const override;

    // --- Tree ---
    virtual ALayer* GetRootLayer();
    ALayer* FindRootLayer() { return GetRootLayer(); }
    // A look each while every subview is a layer (all but the layers
    // whose picture objects place widgets in them, such as a chart).
    std::int32_t CountSubLayers() const;
    // The index is taken as 16 bits; null outside the list.
    ALayer* GetSubLayer(std::int32_t index) const;
    // They count the subviews that are no layers.
    void AddSubView(AView* view) override;
    void RemoveSubView(AView* view) override;
    // Null for the root.
    ALayer* GetParentLayer() const;
    void AddSubLayer(ALayer* layer);
    void RemoveSubLayer(ALayer* layer);
    void MoveSubLayer(ALayer* layer, std::int32_t index);
    std::int32_t IsRoot() const { return fIsRoot; }
    void SetRoot(std::int32_t flag) { fIsRoot = flag; }

    // --- Managers, windows, tools ---
    ALayerManager* GetLayerManager() const { return fLayerManager; }
    // Both make the layer a dependent of a manager that is not null.
    virtual void SetTimeManager(ATimeManager* manager);
    virtual ATimeManager* GetTimeManager() const { return fTimeManager; }
    virtual void SetScaleManager(AScaleManager* manager);
    AScaleManager* GetScaleManager() override;
    virtual void SetToolManager(AToolManager* manager) { fToolManager = manager; }
    AToolManager* GetToolManager() override { return fToolManager; }
    virtual void SetInfoFields(ATextArea* first, ATextArea* second);
    ATextArea* GetFirstInfoField() const { return fFirstInfoField; }
    ATextArea* GetSecondInfoField() const { return fSecondInfoField; }
    void SetCurrentTool(ACursorTool* tool) { fCurrentTool = tool; }
    ACursorTool* GetCurrentTool() const { return fCurrentTool; }
    AFunctionContext* GetFunctionContext() const { return fFunctionContext; }
    void SetFunctionContext(AFunctionContext* context) { fFunctionContext = context; }
    // The tool manager's tool of the kind, or null.
    ACursorTool* GetTool(int kindMask) override;

    // The project document: the next handler, as a document and as what a
    // layer asks of its project (null when it is not one).
    ADocument* GetDocument() const;
    XLayerDocument* GetLayerDocument() const;

    // --- Notifications ---
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;
    // AObject::Changed (1000, the layer), for dependents other than layers.
    void NotifyChanged();
    // Batches the updates of every layer: 0x20 suspends them, 0x40 resumes
    // them; unless they are suspended, UpdateByFlags (flags) runs.
    virtual void Changed(std::int32_t flags);
    // With a data word: the dependency notification of every object.
    void Changed(std::int32_t what, AChangeData data) override { AObject::Changed(what, data); }
    // Unless the flags are exactly 0x80 the drawing is invalidated; flags of
    // 0x8C show the layer again in the layers window and recompute it; the
    // sub-layers follow.
    virtual void UpdateByFlags(std::int32_t flags);
    // Whether Changed holds every update back.
    static bool UpdatesSuspended();
    // Marks the layer current, rebuilds the legend and notifies 5200.
    virtual void Activate();
    // Clears the mark and notifies 5201.
    void Deactivate();
    // The evaluation context takes the model time; a layer with a timed
    // parameter is drawn again.
    virtual void TimeChanged();
    // Recompute.
    virtual void LayersChanged();
    virtual void Recompute() {}
    virtual void ZoomChanged() {}
    // ZoomChanged.
    virtual void ScaleChanged();
    // Passes the project's automatic-update flag to every sub-layer.
    virtual void SetAutomaticUpdate(std::int32_t flag);
    // The same on every sub-layer.
    virtual void ClearCaches();

    // --- Binding ---
    // The document becomes the next handler of the layer and of its whole
    // tree; the root sets up its function contexts.
    virtual void Attach(ACommandHandler* document, AView* parentView);
    virtual void AttachSubLayers(ACommandHandler* document);
    // Takes the information fields and the managers from the parent, and
    // links function lookup to the parent's; then the sub-layers.
    virtual void InheritManagers();
    // The root's function contexts: global variables, mathematical, string,
    // plug-in and root-layer functions, in that order.
    void SetUpRootFunctionContexts();
    // The layer information belongs to the layer, and its expressions look
    // functions up through the layer.
    virtual void BindParameterList();

    // --- Values windows (project/ALayerValuesWindows.cpp) ---
    // The windows its kind's record names, through the kind's values-table
    // role (XValuesTable.h).  Each open one takes the rows and columns of
    // its table and draws its cells anew; with cellsChanged (the parameters
    // changed) it asks for every title again too.  UpdateByFlags and
    // AssignLayerInfo call this; the project has its values windows follow
    // each change it hears as well (AMeshDocument::Changed).
    void FollowValuesWindows(bool cellsChanged);

    // --- Evaluation ---
    // Null stands for the layer's own context; the context is made quiet and
    // bound to the layer, and with the copy flag copied into the own one.
    // With locate, a layer of objects makes the object at the context's
    // position its object; the base has none.
    virtual void SetEvaluateContext(AEvaluateContext* context, std::int32_t copy, std::int32_t locate);
    void SetEvaluateContext(AEvaluateContext* context, std::int32_t copy) { SetEvaluateContext(context, copy, 0); }
    AEvaluateContext& GetEvaluateContext() { return fContext; }
    // The value of one of the layer's parameter expressions in the context.
    // The data layer answers from its data; the base evaluates the
    // expression through the context.
    virtual void EvaluateExpression(GeneralValue& out, AEvaluateContext& context, AExpression* expression);
    // True and the value where EvaluateExpression would give a plain real
    // known without evaluating anything (a layer-wide constant); it raises
    // nothing and notes no error.  A kind that answers EvaluateExpression
    // for itself answers this too; the base knows no such value.
    virtual bool ConstantRealOf(const AEvaluateContext& context, AExpression* expression, double& value);
    // The value of the first layer parameter in the context ("$N/A" when the
    // layer has none).
    virtual void EvaluateAt(GeneralValue& out, AEvaluateContext& context);
    // EvaluateExpression at many positions (a mesh's nodes, a grid's
    // blocks, an overlay's pixels): out[i] is the value at positions[i], the
    // context giving all else and staying as it is.  Kinds that can find
    // their values faster together answer for themselves; threads 0 uses
    // every core, 1 only the caller's.
    virtual void EvaluateAtPositions(std::span<const ARealPoint> positions, std::span<GeneralValue> out,
                                     AEvaluateContext& context, AExpression* expression, int threads = 0);
    // The layer's contour family with the values its contours carry; the
    // information and domain layers have one, the base none.
    virtual XLayerContourFamily* GetContourFamily() { return nullptr; }
    // The finite-difference grid that the layer holds; the grid layer has
    // one, the base none.
    virtual XGraphicGridAccess* GetGraphicGridAccess() { return nullptr; }
    // The finite-element mesh that the layer holds; the mesh layers have
    // one, the base none.
    virtual AMesh* GetAbstractMesh() { return nullptr; }
    // The value of a node or layer parameter (index among kind mask 80) at
    // node index of that mesh: the node's override, else the evaluated
    // value.  "$N/A" in the base.
    virtual GeneralValue NodeParameterValue(std::int32_t parameter, std::int32_t node);
    AEvaluateContext& GetOwnEvaluateContext() { return fContext; }

    // --- Generation over a domain contour (the magic wand) ---
    // Whether the layer can now generate its objects over a contour of its
    // domain layer; the base generates nothing.
    virtual std::int32_t CanGenerateOverDomainContour() { return 0; }
    // Posts the command that generates them over the contour; 1 when one
    // was posted.
    virtual std::int32_t GenerateOverDomainContour(AContour* contour) {
        (void)contour;
        return 0;
    }

    // --- Layer information ---
    const ALayerInfo& GetLayerInfoConst() const { return fInfo; }
    ALayerInfo& GetLayerInfo() { return fInfo; }
    // Assigns the information; a saved search request without a layer class
    // gets the class of the layer's type.
    virtual void AssignLayerInfo(const ALayerInfo& info, std::int32_t flag);
    virtual void GetName(std::string& out) const { out = fInfo.GetName(); }
    const std::string& GetName() const { return fInfo.GetName(); }
    virtual void SetName(const std::string& name) { fInfo.SetName(name); }
    virtual void GetUnits(std::string& out) const { out = fInfo.GetUnits(); }
    virtual void SetUnits(const std::string& units) { fInfo.SetUnits(units); }
    virtual std::int32_t IsVisible() const { return fInfo.IsVisible(); }
    virtual void SetVisible(std::int32_t flag) { fInfo.SetVisible(flag); }
    virtual std::int32_t IsCurrent() const { return fInfo.GetCurrentMark(); }
    virtual void SetCurrent(std::int32_t flag) { fInfo.SetCurrentMark(flag); }
    virtual std::int32_t GetLockFlags() const { return fInfo.GetLockFlags(); }
    virtual void SetLockFlags(std::int32_t bits) { fInfo.SetLockFlags(bits); }
    // The layer's part of renaming a name inside expression texts; nothing
    // in the base.
    virtual void BeginRename() {}
    void PrepareRename(const std::string&, const std::string&, APtrBlock&) {}
    virtual void ApplyRename(const std::string&, const std::string&) {}

    // --- Parameters (kind mask, then index or name) ---
    // Deletes the default expressions of the layer's parameters, which a
    // layer made a moment ago alone knows, before a layer text or a list
    // entry gives it its information; the layer manager does the same when
    // it deletes a layer.
    void DeleteParameterExpressions();
    virtual std::int32_t CountParameters(std::int32_t mask) const;
    virtual void AddParameter(std::int32_t kind, const std::string& name, const std::string& units,
                              ADataHandler* handler, AExpression* expression);
    void SetParameterExpressionByName(std::int32_t mask, const std::string& name, AExpression* expression);
    virtual AParameterInfo* FindParameter(std::int32_t mask, const std::string& name) const;
    void GetParameterName(std::string& out, std::int32_t mask, std::int32_t index) const;
    void GetParameterUnitsByName(std::string& out, std::int32_t mask, const std::string& name) const;
    void GetParameterUnits(std::string& out, std::int32_t mask, std::int32_t index) const;
    ADataHandler* GetParameterHandlerByName(std::int32_t mask, const std::string& name) const;
    ADataHandler* GetParameterHandler(std::int32_t mask, std::int32_t index) const;
    AExpression* GetParameterExpressionByName(std::int32_t mask, const std::string& name) const;
    virtual AExpression* GetParameterExpression(std::int32_t mask, std::int32_t index) const;
    // Whether the parameter at the index holds override values; none in the
    // base.
    bool HasOverrideValues(std::int32_t mask, std::int32_t index) override;
    virtual void ClearOverrideValues(std::int32_t, std::int32_t) {}
    std::int32_t AnyParameterHasOverrideValues();
    virtual void ClearAllOverrideValues();
    // The smallest and largest value of the parameter (index over all kinds)
    // over the layer's objects; "$N/A" in the base.
    virtual void GetParameterMinimum(GeneralValue& out, std::int32_t index);
    virtual void GetParameterMaximum(GeneralValue& out, std::int32_t index);

    // --- Capabilities and contents ---
    std::int32_t CanExport() const { return fCanExport; }
    std::int32_t CanExportByTemplate() const { return fCanExportByTemplate; }
    std::int32_t CanCopy() const { return fCanCopy; }
    std::int32_t CanImport() const { return fCanImport; }
    std::int32_t CanImportDXF() const { return fCanImportDXF; }
    void SetCapabilities(std::int32_t exportText, std::int32_t exportByTemplate, std::int32_t copy,
                         std::int32_t import, std::int32_t importDXF);
    virtual std::int32_t ContentEditable() { return 1; }
    // 0 unless the layer is current, else ContentEditable.
    std::int32_t IsEnabledForEdit();
    // The root, and the current layer.
    int IsActive() override;
    virtual ARealRect GetBounds() { return ARealRect(0.0, 0.0, 0.0, 0.0); }
    // Whether the selection handler counts no objects.
    virtual std::int32_t IsEmpty() { return CountObjects() == 0 ? 1 : 0; }
    std::int32_t ReturnsTrue() { return 1; }
    std::int32_t ReturnsFalse() { return 0; }

    // --- What the kinds supply; the base answers that nothing is there ---
    virtual void DrawContents(const ALocalRect&) {}
    // The bounds of the objects (only the selected ones when asked).
    virtual void GetObjectBounds(ARealRect&, std::int32_t) {}
    // Moves the objects by the matrix; answers 1 when it went through.
    virtual std::int32_t TransformObjects(AObject*& undoRecord, const AXformMatrix& matrix,
                                          std::int32_t selectedOnly, ARealRect& changedArea);
    // TransformObjects with a changed area of its own.
    void RetransformObjects(AObject* undoRecord, const AXformMatrix& matrix, std::int32_t selectedOnly);
    // The box of every point the objects would hold after TransformObjects
    // with the same matrix, found without moving anything
    // (XGraphicObject::TransformedReach).  The base maps the corners of the
    // objects' bounds: right for kinds made of points alone.
    virtual ARealRect TransformedObjectReach(const AXformMatrix& matrix, std::int32_t selectedOnly);
    // The rotated frame of the layer's drawing and its angle: 0.0 here.
    virtual double GetRotatedFrame(ARealRect&) { return 0.0; }
    virtual void ApplyPaletteColor(std::int32_t) {}
    virtual std::int32_t ExportOptions(std::int32_t&) { return 1; }
    std::int32_t RunExportOptions();
    void PrepareExport() {}
    virtual std::int32_t ImportOptions(std::int32_t&) { return 1; }
    std::int32_t RunImportOptions();
    virtual std::int32_t AcceptsSectionText() { return 0; }
    // Writes the objects (the selected ones when asked) as a layer export
    // text; nothing here.
    virtual void WriteExport(std::ostream& out, std::int32_t kind, std::int32_t selectedOnly,
                             std::int32_t clipboard);
    // Reads a layer export text into the layer, widening the extent by what
    // it read; answers the record that undo and redo take back, or null.
    virtual AObject* Import(std::istream& in, std::int32_t kind, ARealRect& extent, std::int32_t paste,
                            std::int64_t byteCount, std::int32_t reserved, const std::string* path);
    virtual void UndoImport(AObject*) {}
    virtual void RedoImport(AObject*) {}

    // --- Plug-in access (ALayerPlugInAccess.cpp) ---
    // Object kinds as plug-ins name them.
    static constexpr std::int32_t kPlugInContours = 1;
    static constexpr std::int32_t kPlugInCells = 2;
    static constexpr std::int32_t kPlugInElements = 4;
    static constexpr std::int32_t kPlugInNodes = 8;
    static constexpr std::int32_t kPlugInPictureObjects = 16;
    static constexpr std::int32_t kPlugInDataPoints = 32;
    // Layer properties by keyword ("NAME", "COORDYUP", "COORDXRIGHT",
    // "COORDUNITS", "COORDSCALE", "COORDXYRATIO"); keys are compared upper-
    // cased.  Get answers 1 and writes the value when the key is known, else
    // 0 with the value untouched; the base sets nothing.
    virtual std::int32_t SetLayerProperty(const std::string& key, const GeneralValue& value);
    virtual std::int32_t GetLayerProperty(const std::string& key, GeneralValue& value);
    // Parameter properties; the index counts the parameters of all kinds.
    // Set takes "NAME", "UNITS", "EXPR", "LOCK", "+LOCK", "-LOCK" with a
    // string value; Get also answers "TYPE", "PARAMTYPE" and "TYPESTR".
    std::int32_t SetParameterProperty(std::int32_t index, const std::string& key, const GeneralValue& value);
    std::int32_t GetParameterProperty(std::int32_t index, const std::string& key, GeneralValue& value);
    // The values of the layer parameter of the name at the points, its
    // expression evaluated at each; the values are left untouched when the
    // layer has no layer parameter of that name.  Overlay sources answer
    // their layer parameters so, into a list or into an AValueArray (the
    // two kinds made in ALayerPlugInAccess.cpp).
    template <class Values>
    void LayerParameterValuesAt(const std::string& name, std::span<const double> xs,
                                std::span<const double> ys, Values& values);
    // Tell the project's document-type plug-in (record version 3 on) that
    // objects of the layer changed.
    void NotifyDocumentPIE(void* object, std::int32_t event);
    void NotifyDocumentPIEEvent(const std::vector<void*>& objects, std::int32_t event);

    // --- Colouring (ALayerColoring.cpp) ---
    // The number of colours of the scale, blue at the minimum to red at the
    // maximum, and the number of legend labels.
    static constexpr std::int32_t kColorCount = 51;
    static constexpr std::int32_t kLegendLabels = 11;
    // The lock bit of a parameter that is never offered for colouring.
    static constexpr std::int32_t kDontEvalColor = 0x800;
    // How many colourable parameters the pop-up menu lists before "More
    // parameters...".
    static constexpr std::int32_t kParameterMenuItems = 20;
    std::int32_t IsColoringAvailable() const { return fColoringAvailable; }
    void SetColoringAvailable(std::int32_t flag) { fColoringAvailable = flag; }
    // The colouring parameter's text that names the layer's first parameter.
    static constexpr const char* kFirstParameter = "1";
    // The tag in which the layer keeps its confirmed colour table.
    static constexpr const char* kColorTableTag = "Colour Table";
    // The colouring parameter of a layer being made: as SetColoringParameter,
    // without telling a document of a change.
    void InitColoringParameter(const std::string& name) {
        fColoringParameter = name;
        fColoredByParameter = name.empty() ? 0 : 1;
    }
    // Gives the override table a table for every listed parameter, of the
    // parameter's value type (a table of that type keeps its values), and
    // drops the tables of the removed parameters that it has.
    void SyncOverrideTable(const ParametersInfoBlock& parameters, AOverrideValues& table,
                                   const ParametersInfoBlock* removed);
    // A colouring parameter is chosen and the document shows colours.
    virtual std::int32_t IsColoredByParameter() const;
    std::int32_t HasColoringParameter() const { return fColoredByParameter; }
    // Whether the document's colour panel is open and its colour-drawing
    // flag set.
    std::int32_t ColorsShown() const;
    const std::string& GetColoringParameterName() const { return fColoringParameter; }
    // Chooses the parameter ("" for none); the project counts as changed.
    virtual void SetColoringParameter(const std::string& name);
    double GetColorMinimum() const { return fColorMinimum; }
    double GetColorMaximum() const { return fColorMaximum; }
    virtual double GetColorStep() const { return fColorStep; }
    std::int32_t GetTransparentOutside() const { return fTransparentOutside; }
    void SetTransparentOutside(std::int32_t flag) { fTransparentOutside = flag; }
    // Stores the range, then UpdateLegend.
    virtual void SetColorRange(double minimum, double maximum);
    virtual void SetColorRange(double minimum, double maximum, std::int32_t transparentOutside);
    // Rebuilds the colours and the step; the current layer also writes the
    // legend labels of its document and the colours beside them.
    void UpdateLegend();
    // The automatic range of the colouring parameter, as the colouring role
    // of the layer's kind finds it; the arguments stay as they are without
    // the role.
    void GetAutoRange(double& minimum, double& maximum);
    // 0 to 50, or -1 for no colour (special values, or outside the range
    // while transparent outside is set).
    std::int32_t ColorIndexForValue(const GeneralValue& value, ADataHandler* handler);
    // The colour of that index, or null.
    AColor* ColorForValue(const GeneralValue& value, ADataHandler* handler);
    AColor* GetColor(std::int32_t index) const;
    std::int32_t CountColors() const { return static_cast<std::int32_t>(fColors.size()); }
    // Whether the parameter may colour the layer: one of the kinds that the
    // colouring role of the layer's kind names, a layer parameter without
    // the role.
    std::int32_t IsColorableParameter(const std::string& name);
    // The names of the colourable parameters, in order.
    virtual void ListColorableParameters(std::vector<std::string>& names);
    // The labels of the colouring pop-up menu: the first 20 colourable
    // parameters and "More parameters..." when there are more.
    void FillParameterMenu(std::vector<std::string>& labels);
    // Applies the choice of a label of the colouring pop-up menu ("None",
    // "More parameters..." with the name picked from the whole list, or a
    // parameter's name); an empty label is no choice.
    void ApplyColoringChoice(const std::string& label, const std::string& picked);
    // The default expression of the colouring parameter, or null; a name
    // that is no longer colourable is dropped.
    AExpression* GetColoringExpression();
    void GetColoringUnits(std::string& out);
    // "dMinMaxDBox": the range and what values outside it get.
    void ColorRangeDialog();
    // "dColorsRangeDBox": one row per colour step.
    void ColorTableDialog();
    // The rows that "dColorsRangeDBox" shows: the confirmed table, or one
    // row for each colour of the scale holding the values that take it.
    // While values outside the range take the nearest end's colour, the
    // first row is open below and the last above; a range without width
    // has a row for the values below it, one for it and one above it.
    virtual void BuildColorRanges(AColorRangeBlock& rows);
    // Takes the rows of a confirmed colour table: from then on a value takes
    // the colour of the first row that holds it, until the range is set
    // again.  The layer keeps the table in its tag kColorTableTag, so that
    // it is saved and copied with the layer; the project counts as changed.
    // Rows equal to the present ones change nothing; answers whether
    // anything changed.
    bool ApplyColorRanges(const AColorRangeBlock& rows);
    // Opens the palette window "ColorsPalette" for the widget and answers
    // the cell chosen (0 and below: transparent).
    std::int32_t ShowColorPalette(AOIWidget* widget, std::intptr_t unused, std::int32_t selected);
    // Draws one cell of that palette.
    void DrawPaletteCell(kit::Widget* palette, std::int32_t n, const kit::Rect& rect);
    // The pop-up menu of colouring parameters at a screen point.
    void ChooseColoringParameter(kit::Point place);
    // The text of a legend label for a value.
    static std::string LegendText(double value);
    // One cell of the legend and the label beside it.
    struct LegendEntry {
        std::string text;
        // A cell without a colour is left empty.
        bool hasColor = false;
        std::uint16_t red = 0, green = 0, blue = 0;
    };
    // What the legend shows, entry n in cell n of "Colors*Palet" beside
    // label n ("ColorLabel<n>*TArea"; the window lays them out so, label 0
    // at the top).  While the layer is coloured in at most eleven steps (a
    // colour table of so many rows, or a range without width), each step in
    // the order of its values from the top, the highest first: its colour
    // (the paper's for a step without one) and its bounds; the cells left
    // over stay empty.  Otherwise eleven values from the maximum (entry 0)
    // to the minimum (entry 10), each beside the colour the drawing gives
    // it; the labels only while the layer is coloured by a parameter (until
    // then the cells show the scale's colours).
    std::array<LegendEntry, kLegendLabels> LegendEntries();
    // The label of a step: "0.0040", "< 0.0040", ">= 5.0000", "1.0000 to
    // 10.000" as the row holds its values.
    static std::string LegendStepText(const AColorRange& row);
    // The hue of the colour-scale entry (0 to 50).
    static std::uint16_t ScaleHue(std::int32_t index);
    // The red, green and blue levels of cell n of the "ColorsPalette"
    // window; false for the transparent cells (n <= 0).
    static bool PaletteColor(std::int32_t n, std::uint16_t& red, std::uint16_t& green, std::uint16_t& blue);
    // The colours of the legend's eleven cells while the scale's own
    // colours are shown: red for the maximum (cell 0) to blue.
    static void LegendScaleColor(std::int32_t cell, std::uint16_t& red, std::uint16_t& green, std::uint16_t& blue);

    // --- Menus (ALayerMenus.cpp) ---
    // Recomputes the six flags that follow the selection (Paste also
    // needs text on the clipboard); kinds may replace it.
    virtual void UpdateMenuState();
    void SetUpMenus() override;
    void DoMenuCommand(std::int32_t number) override;
    // Hides the commands every registered kind owns and shows those of this
    // layer's kind (part of SetUpMenus).
    void ShowOwnedCommands();
    // --- Layers window ---
    // Sets up the layers window's tool bar for this layer: every button
    // shows, enabled when the layer can carry out its command now.
    void SetUpLayersToolbar(AOIToolbar& toolbar);
    // --- end of layers window ---
    // Keys 4 and 5 of the current layer are the Clear command.
    int HandleKey(int keyCode, int character) override;
    std::int32_t IsExportEnabled() const { return fExportEnabled; }
    std::int32_t IsSelectAllEnabled() const { return fSelectAllEnabled; }
    std::int32_t IsCutEnabled() const { return fCutEnabled; }
    std::int32_t IsCopyEnabled() const { return fCopyEnabled; }
    std::int32_t IsPasteEnabled() const { return fPasteEnabled; }
    std::int32_t IsClearEnabled() const { return fClearEnabled; }
    void SetCommand121Enabled(std::int32_t flag) { fCommand121Enabled = flag; }
    // A kind whose objects are never cut, copied or pasted turns the three
    // commands off after UpdateMenuState.
    void DisableEditCommands() { fCutEnabled = fCopyEnabled = fPasteEnabled = 0; }
    // Asks the export plug-in of the command for a template and posts its
    // export; nothing when it stores none.
    virtual void RunPlugInExport(std::int32_t command);

    // --- Drawing (ALayerDrawing.cpp) ---
    // Pairs: the first calls the second, which the kinds replace.
    void DrawArc(const ALocalPoint& centre, std::int32_t width, std::int32_t height, double start, double end) {
        DoDrawArc(centre, width, height, start, end);
    }
    // One polygon point every 4 degrees from start to end (a full circle
    // when they are equal); a background colour that is not transparent
    // fills the wedge to the centre.
    virtual void DoDrawArc(const ALocalPoint& centre, std::int32_t width, std::int32_t height, double start,
                           double end);
    void DrawEllipse(const ALocalPoint& centre, std::int32_t width, std::int32_t height) {
        DoDrawEllipse(centre, width, height);
    }
    virtual void DoDrawEllipse(const ALocalPoint& centre, std::int32_t width, std::int32_t height);
    // Size 1 is one pixel; otherwise a square (filled) or a circle of that
    // size centred on the point.
    virtual void DrawMarker(const ALocalPoint& point, std::int32_t size, std::int32_t filled);
    // The points as one polygon, or with the smooth flag as quadratic curves
    // through the midpoints of the legs.
    void DrawSmoothPolyline(const std::vector<ALocalPoint>& points, std::int32_t smooth);
    virtual void DrawTriangle(const ALocalPoint& a, const ALocalPoint& b, const ALocalPoint& c);
    // The icon aligned at the point (AIcon's alignment codes) in the on
    // colour over a transparent background; highlighted, a filled rectangle
    // 2 pixels larger on each side lies under it.  The colours are restored.
    virtual void DrawIcon(const AIcon& icon, const ALocalPoint& point, std::int32_t alignment,
                          std::int32_t highlight);
    // The icon centred in the rectangle; the highlight is the rectangle
    // grown by 2 pixels.
    void DrawIconCentred(const AIcon& icon, const ALocalRect& rect, std::int32_t highlight);
    // The resource file's image of that number; nothing without one.
    void DrawResourceImage(std::int32_t imageNumber, const ALocalRect& rect);
    // Points of the scrolled area drawn on its overview: one point is a
    // 2 x 2 square, more a polygon.
    void DrawOverlayPolygon(const std::vector<ALocalPoint>& points);
    // The overview's port of the scrolled area, or none.
    kit::Widget* GetOverviewPort();
    void DrawText(const std::string& text, const ALocalRect& rect, std::int32_t alignment);
    // The extent of the text, in the font when one is given (the port's
    // font is put back after).
    void MeasureText(kit::TextExtent& extent, const std::string& text, const AFont* font);
    // One line from each point of the first list to its partner.
    void DrawSegments(const std::vector<ALocalPoint>& from, const std::vector<ALocalPoint>& to);
    // The root fills the strips beyond the drawing area and draws the page
    // breaks; a visible layer draws its objects.
    void Draw(const ALocalRect& area) override;
    // Sub-layers cover their parent: each is as large as the drawing.
    void GetContentSize(ALocalSize& size) override { size = GetSize(); }
    // The drawing area on the screen at the present zoom: what the scroller
    // lets the user reach.
    void GetVisibleRect(ALocalRect& rect) override;
    // The root sets the document's colour-drawing flag before and after the
    // redraw and outlines the print area when the drawing option is on.
    int Redraw() override;
    int ShowStatusAtPoint(kit::Point position, int flag) override;
    // Empties the first information field and the status text.
    int UpdateCursorAndStatus() override;
    // The unit name and the real coordinates of the point, at least 20
    // characters; a second line goes to the status bar.
    virtual std::string GetInfoText(const ALocalPoint& point, AExpression* expression);
    // Marks a position with shrinking circles; a call made while a marking
    // runs joins it.
    void ShowPosition(const ARealPoint& point, std::int32_t flag);
    // The points that the running marking still has to show.
    static std::vector<ARealPoint>& PendingPositions();
    // Checks an imported extent against the drawing area and offers to
    // extend it; 0 when the user cancelled or the drawing cannot grow.
    virtual std::int32_t FitImportExtent(const ARealRect& extent, std::int32_t documentWasEmpty,
                                         const std::string& pastVerb, const std::string& action,
                                         const std::string& objects);

    // --- Drawing requests and conversions through the scale manager ---
    virtual void ScreenToReal(const ALocalPoint& pixel, ARealPoint& real);
    virtual void RealToScreen(const ARealPoint& real, ALocalPoint& pixel);
    // Each point as RealToScreen gives it, in one call; a layer that
    // overrides RealToScreen overrides this too.
    virtual void RealPointsToScreen(std::span<const ARealPoint> reals, std::span<ALocalPoint> pixels);
    // The mapping by which RealPointsToScreen places points, so that places
    // found before can be known to stand; false where the layer cannot
    // tell (no scale manager of its own).  A layer whose conversion follows
    // anything else overrides this too.
    virtual bool GetScreenMapping(AScreenMapping& mapping);
    virtual void RealRectToScreen(const ARealRect& real, ALocalRect& pixel);
    void ScreenRectToReal(const ALocalRect& pixel, ARealRect& real);
    void PixelToReal(const ALocalPoint& pixel, ARealPoint& real) override { ScreenToReal(pixel, real); }
    void RealToPixel(const ARealPoint& real, ALocalPoint& pixel) override { RealToScreen(real, pixel); }
    void RealRectToPixel(const ARealRect& real, ALocalRect& pixel) override { RealRectToScreen(real, pixel); }
    void ToScreenRect(ALocalPoint& out, const ALocalPoint& pixel, const ALocalPoint& centre, double angle) override;
    // 0.0, the centre untouched; rotated grids answer their angle.
    virtual double GetRotationAngle(ALocalPoint& centre);
    double GetRotation(ALocalPoint& centre) override { return GetRotationAngle(centre); }
    // Follows the pointer from the press: 1 once it moved far enough for a
    // drag.
    int TrackMouseMoved(ALocalPoint start) { return ALayerBase::WaitForDrag(start); }
    int WaitForDrag(ALocalPoint press) override { return TrackMouseMoved(press); }
    // The current layer takes the mouse.
    int TakesMouseInput() override { return IsCurrent(); }
    // The layer itself when it shows itself, else its parent's.
    ALayerBase* GetDisplayLayer() override;
    virtual void InvalidateScreenRect(const ALocalRect& rect);
    virtual void InvalidateAll();
    // The real rectangle on screen, one pixel larger on each side.
    virtual void InvalidateRealRect(const ARealRect& rect);
    void InvalidateRealArea(double x, double y, double width, double height);
    // The scrolled area again, only while the layer's window is displayed.
    virtual void InvalidateIfShown();
    // Whether the layer's drawing shows its selection: 0 hides it (while a
    // generator rebuilds the layer's objects), 1 shows it.  A change redraws
    // the layer where its window is shown.
    virtual void SetSelectionShown(std::int32_t shown);
    std::int32_t IsSelectionShown() const { return fSelectionShown; }
    // Pending redraws now.
    void UpdateDisplay();
    // A button release in the current layer goes to the release tool.
    int MouseUp(kit::Point position) override;
    // The tool tracking in the layer gets the idle turn.
    void DoIdle() override;

    // --- The project document's view of the layer's owner ---
    XSaveable* Saveable() override { return this; }
    XFunctionAware* FunctionAware() override { return this; }
    void RenameLayer(const std::string& newName) override;
    void InvalidateReferences(const std::string& name, AExpression* expression, int qualified) override;

private:
    void InitFields();
    void DeleteColors();
    // The colour table of the layer's tag kColorTableTag (none without it,
    // or when its text is not a table); answers whether the table changed.
    bool TakeColorTableTag();
    // The values windows saved open, opened again once the document runs
    // its commands (Attach).
    void ReopenValuesWindows();
    // Code 11 from a values window of the layer: its frame and settings are
    // kept for the next opening and for the project file.
    void ValuesWindowClosing(AObject* sender, AChangeData packedFrame);
    // The root's strips beyond the drawing area and its page breaks.
    void DrawRootMargins(const ALocalRect& area);
    // Dotted lines at the page edges when the page breaks are shown.
    void DrawPageBreaks(const ALocalRect& area);
    // Repaints the outline of the print area (root only, drawing option on).
    void RepaintPrintOutline();

    std::int32_t fCanExport = 0;
    std::int32_t fCanExportByTemplate = 0;
    std::int32_t fCanCopy = 0;
    std::int32_t fCanImport = 0;
    std::int32_t fCanImportDXF = 0;
    ALayerInfo fInfo;
    std::int32_t fColoringAvailable = 0;
    std::int32_t fColoredByParameter = 0;
    std::string fColoringParameter;
    AEvaluateContext fContext;
    double fColorMinimum = 0.0;
    double fColorMaximum = 100.0;
    std::int32_t fTransparentOutside = 0;
    double fColorStep = 2.0;
    std::int32_t fCommand121Enabled = 0;
    std::int32_t fExportEnabled = 0;
    std::int32_t fSelectAllEnabled = 0;
    std::int32_t fCutEnabled = 0;
    std::int32_t fCopyEnabled = 0;
    std::int32_t fPasteEnabled = 0;
    std::int32_t fClearEnabled = 0;
    std::vector<AColor*> fColors;
    // The confirmed colour table, or none while the colours are the scale's;
    // read from the layer's tag kColorTableTag whenever its information is
    // read or assigned.
    std::shared_ptr<AColorRangeBlock> fColorTable;
    std::int32_t fIsRoot = 0;
    // Subviews that are no layers (a picture object's chart widget).
    std::int32_t fOtherSubViews = 0;
    std::int32_t fSelectionShown = 1;
    ALayerManager* fLayerManager = nullptr;
    ATimeManager* fTimeManager = nullptr;
    AScaleManager* fScaleManager = nullptr;
    ATextArea* fFirstInfoField = nullptr;
    ATextArea* fSecondInfoField = nullptr;
    ACursorTool* fCurrentTool = nullptr;
    AToolManager* fToolManager = nullptr;
    AFunctionContext* fFunctionContext = nullptr;
    // The borrowed context that the root put first in its function list.
    AFunctionContext* fBorrowedContext = nullptr;
};

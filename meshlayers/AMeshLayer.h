// The triangle mesh layer "Mesh" ("Tri Mesh", saved under "mshl"): the
// embedded drawable mesh bound to the layer, the nine display settings, the
// values-window state, its drawing, selection, status text and menu.  The
// quadrilateral layer derives from it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/layers/ALayer.h"
#include "document/layers/XLayerColoring.h"
#include "document/layers/XLayerPlugInObjects.h"
#include "document/layers/XObjectContext.h"
#include "document/layers/XOverlaySource.h"
#include "document/layers/XValuesTable.h"
#include "document/project/AValuesWindowState.h"
#include "framework/base/AStream.h"
#include "geometry/ATopologyHandler.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AMeshLayerExportInfo.h"

class ACommand;
class ACommandHandler;
class AContour;
class AFont;
class AIcon;
struct AMenuCommandInfo;
struct AOwnedCommand;
struct AValuesWindowCommand;

class AMeshLayer : public ALayer,
                   public XOverlaySource,
                   public XObjectContext,
                   public XLayerPlugInObjects,
                   public XLayerColoring,
                   public XValuesTable {
public:
    // Display settings, in their stream order.
    enum Setting : std::int32_t {
        kOpaqueElements,
        kShowElementNumbers,
        kShowElementIconNames,
        kShowElementIcons,
        kShowElementOutlines,
        kShowSelectedNodes,
        kShowNodeNumbers,
        kShowNodeIconNames,
        kShowNodeIcons,
        kSettingCount
    };

    // Stream versions that changed the body.
    static constexpr int kFirstVersionWithOutlines = 44;
    static constexpr int kFirstVersionWithWindowState = 63;
    // The change code that marks the document changed.
    static constexpr std::int32_t kDocumentChanged = 15;

    // An empty layer that Read fills and Attach binds.
    AMeshLayer();
    AMeshLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin, const std::string& typeName,
               ALayerManager* manager);
    AMeshLayer(const AMeshLayer&) = delete;
    AMeshLayer& operator=(const AMeshLayer&) = delete;
    ~AMeshLayer() override;

    // --- Stream ---
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

    // --- The layer framework ---
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;
    void Attach(ACommandHandler* document, AView* parentView) override;
    void ClearCaches() override;
    // The mesh's override tables follow the new parameters.
    void AssignLayerInfo(const ALayerInfo& info, std::int32_t flag) override;
    // The nodes' screen points are computed again.
    void ZoomChanged() override;
    // Nodes alone do not count.
    std::int32_t IsEmpty() override;
    void GetObjectBounds(ARealRect& bounds, std::int32_t selectedOnly) override;
    // The mesh's nodes (only the selected ones) by the matrix.
    std::int32_t TransformObjects(AObject*& undoRecord, const AXformMatrix& matrix, std::int32_t selectedOnly,
                                  ARealRect& changedArea) override;
    ARealRect GetBounds() override;
    // "Node: ..." or "Element: ... Nodes: ... Neighbors: ..." after the
    // position text.
    std::string GetInfoText(const ALocalPoint& point, AExpression* expression) override;
    // The layer's selection acts on the mesh.
    void HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner, ASelectionPart& part,
                 int& partKind) override;
    XSelectionHandler* GetEffectiveHandler() override;
    // Adds the element with its nodes; the layer's objects changed.
    virtual void AddElement(AGraphicElement* handle);
    // The node near the real point, or a new one there (not in the mesh).
    AGraphicNode* NodeAtPoint(const ARealPoint& position);
    // The node under the pixel, or a new one at its real position.
    AGraphicNode* NodeAtScreenPoint(const ALocalPoint& point);
    // The position of the node under the pixel, else the pixel's real
    // position.
    ARealPoint SnapToNode(const ALocalPoint& point);
    // The project's smallest and largest element angles, in radians (the
    // defaults without a project).
    void GetAngleLimits(double& minAngle, double& maxAngle);

    // --- Values, topology and plug-in access (AMeshLayerValues.cpp) ---
    // The evaluations of the layer's values bypass the value cache.
    static constexpr std::int64_t kValueCacheKey = -1;
    // The range of the colouring parameter over the elements, or over the
    // nodes for a node parameter (special values skipped); 0 to 100 without
    // a colouring parameter or a value.
    void GetAutoRange(double& minimum, double& maximum) override;
    // Layer and element parameters colour each element by its own value; a
    // node parameter colours it by the mean of its nodes' values.
    std::int32_t ColorableParameterKinds() override {
        return kLayerParameters | kElementParameters | kNodeParameters;
    }
    // Whether the colouring parameter is one of the nodes alone.
    bool ColoursByNodeParameter();
    // The mean of the expression's values on the element's nodes (override
    // values first), a real; "$NaN" when a node has no number.
    GeneralValue MeanOfNodeValues(const AElement& element, AExpression* expression);
    // The element value cache follows the project's automatic update: on
    // while it is off.
    void SetAutomaticUpdate(std::int32_t flag) override;
    // Whether the node or the element table holds a value of the parameter.
    bool HasOverrideValues(std::int32_t mask, std::int32_t index) override;
    void ClearOverrideValues(std::int32_t mask, std::int32_t index) override;
    // Over the elements (unless a node parameter) and the nodes (unless an
    // element parameter), special values skipped; "$N/A" without elements
    // or without a value.
    void GetParameterMinimum(GeneralValue& out, std::int32_t index) override;
    void GetParameterMaximum(GeneralValue& out, std::int32_t index) override;
    // The node positions, in node order, into the arrays and the layer's
    // topology store, with two triangles (0, 1, 2) and (2, 3, 0) for a
    // quadrilateral; the progress (an AProgressDialog, or null) moves every
    // 100 nodes.
    void BuildTopology(ARealBlock& xs, ARealBlock& ys, AObject* progress) override;
    XTopologyHandler* GetTopologyHandler() override { return &topology_; }
    std::uint64_t SamplePointsStamp() override;
    // The values of the layer or node parameter of the name on every node,
    // in BuildTopology's vertex order; another name is sampled as a layer
    // parameter.
    void GetParameterValuesAt(const std::string& name, std::span<const double> xs, std::span<const double> ys,
                              std::vector<double>& values) override;
    // The same into the array, made there without a copy.
    void GetParameterValueArrayAt(const std::string& name, std::span<const double> xs, std::span<const double> ys,
                                  AValueArray& values) override;
    // Binds the element overrides; with locate the first element holding
    // the position becomes the object (none: no object).
    using ALayer::SetEvaluateContext;
    void SetEvaluateContext(AEvaluateContext* context, std::int32_t copy, std::int32_t locate) override;
    // The values windows: the node table (window word 1: a node's number,
    // x and y and one column per layer and node parameter) or the element
    // table (0: an element's number and one column per layer and element
    // parameter).
    static constexpr std::intptr_t kElementTableWord = 0;
    static constexpr std::intptr_t kNodeTableWord = 1;
    AValuesTable DescribeValuesTable(std::intptr_t windowWord) override;
    AValuesWindowState& ValuesWindowState(std::intptr_t windowWord) override;
    void GetValuesCellText(std::string& out, std::intptr_t windowWord, std::int32_t row,
                           std::int32_t column) override;
    // Elements (kind 4) as their handles, nodes (8) as themselves.
    std::int32_t CountPlugInObjects(APIEHostContext* context, std::int32_t objectKind) override;
    void* GetPlugInObject(APIEHostContext* context, std::int32_t objectKind, std::int32_t index) override;
    std::int32_t GetObjectParameterValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                          std::int32_t count, const std::int32_t* types,
                                          const std::int16_t* parameters, void* const* outs) override;
    // --- Nodes and elements as the objects of an evaluation context, in
    // the mesh's order (AMeshLayerObjects.cpp) ---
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

    // Kind 1 the node table, 2 the element table; other kinds answer 0.
    void AddOverrideParameter(std::int32_t kind, AExpression* parameter);
    void RemoveOverrideParameter(std::int32_t kind, AExpression* parameter);
    std::int32_t HasOverrideParameter(std::int32_t kind, AExpression* parameter);
    // Whether the object is a node (kind 8) or an element handle (kind 4)
    // of this layer's mesh, found without reading through the pointer.
    bool HoldsPlugInObject(std::int32_t objectKind, const void* object);
    // The live mesh layer that holds the object, or null.
    static AMeshLayer* FindHolder(std::int32_t objectKind, const void* object);
    // What a plug-in is told of a handle that is no object of the layer.
    static constexpr const char* kNotAnElement = "The object is not an element of this mesh layer.";
    static constexpr const char* kNotANode = "The object is not a node of this mesh layer.";

    // --- Mesh text (AMeshLayerImport.cpp, AMeshLayerExport.cpp) ---
    // Adds the nodes and elements of a mesh text; errors leave the mesh as
    // it was.  The answer is the record that Undo and Redo take back and
    // forth (an AMeshImportRecord), or null when nothing was added.
    AObject* Import(std::istream& in, std::int32_t kind, ARealRect& extent, std::int32_t paste,
                    std::int64_t byteCount, std::int32_t reserved, const std::string* path) override;
    void UndoImport(AObject* record) override;
    void RedoImport(AObject* record) override;
    // The same without a record; answers the elements added.
    std::vector<AGraphicElement*> ImportMesh(std::istream& in, ARealRect& extent, bool showProgress);
    // The export dialog "dExportDBox": 1 with the settings (also stored in
    // the project) for the next WriteExport, 0 when the user cancels.
    std::int32_t ExportOptions(std::int32_t& kind) override;
    std::int32_t ExportDialog(std::unique_ptr<AMeshLayerExportInfo>& info);
    // The fixed-layout text with the settings of the last confirmed dialog,
    // else the project's.
    void WriteExport(std::ostream& out, std::int32_t kind, std::int32_t selectedOnly,
                     std::int32_t clipboard) override;
    // The text with these settings (null: the project's), which it deletes.
    void WriteMeshExport(std::ostream& out, std::unique_ptr<AMeshLayerExportInfo> info);

    // --- Menus (AMeshLayerMenus.cpp) ---
    void SetUpMenus() override;
    // Never cut, copy or paste; import only into an empty mesh, export only
    // from one that holds a node or an element.
    void UpdateMenuState() override;
    void DoMenuCommand(std::int32_t number) override;
    // Whether a linked domain layer holds a contour (enables generation).
    std::int32_t DomainHasContours();
    // Toggles a display setting with its redraws; the document changed.
    void ToggleSetting(Setting setting);
    // Whether some data layer with a layer parameter holds a topology of
    // more than 2 vertices to read a mesh from.
    std::int32_t IsReadMeshSourceAvailable();
    // The icon that every selected node (element) has, or -1 when none is
    // selected or they differ.
    std::int32_t CommonNodeIcon();
    std::int32_t CommonElementIcon();
    // Find Next (121): shows the next selected element or node of the last
    // search's kind from the search cursor on; beeps when there is none.
    void ShowNextFound();
    std::int32_t GetSearchCursor() const { return searchCursor_; }
    void SetSearchCursor(std::int32_t index) { searchCursor_ = index; }

    // --- Mesh information (AMeshLayerInformation.cpp) ---
    struct MeshStatistics {
        std::int32_t nodes = 0;
        std::int32_t nodesOnBoundary = 0;
        std::int32_t nodesSelected = 0;
        std::int32_t bandwidth = 0;
        std::int32_t elements = 0;
        std::int32_t elementsOnBoundary = 0;
        std::int32_t elementsSelected = 0;
        double totalArea = 0.0;
    };
    MeshStatistics CountMeshStatistics();
    // The modal "dMeshInfoDBox" with the statistics, units, scale and zoom.
    std::int32_t MeshInfoDialog();

    // Makers of the commands that other libraries supply (the values
    // windows, search, selection of bad elements, detach, refinement,
    // reading a mesh from a data layer): a menu item whose command has no
    // maker stays disabled.
    using AMeshCommandMaker = ACommand* (*)(AMeshLayer& layer, std::int32_t commandNumber);
    static void SetCommandMaker(std::int32_t commandNumber, AMeshCommandMaker maker);
    static AMeshCommandMaker GetCommandMaker(std::int32_t commandNumber);
    // Posts the maker's command; false without a maker.
    bool PostMadeCommand(std::int32_t commandNumber);

    // --- Drawing ---
    // The mesh in the area, plain while the layer is not active.
    void DrawContents(const ALocalRect& area) override;

    // The maker of the mesh generation command; the generator library
    // installs it at start-up.  Arguments: command number, the handler that
    // is the command's context (the document), the layer, the domain contour
    // or null for every domain, and 1 for triangles or 0 for quadrilaterals.
    using AMGCommandMaker = ACommand* (*)(std::int32_t commandNumber, ACommandHandler* context, AMeshLayer* layer,
                                          AContour* domainContour, std::int32_t generateTriangles);
    static void SetAMGCommandMaker(AMGCommandMaker maker);
    static AMGCommandMaker GetAMGCommandMaker();
    // Makes the generation command for the domain contour (null: all
    // domains) and posts it; nothing without an installed maker.
    void CreateAMGCommand(std::int32_t commandNumber, AContour* domainContour);
    // The magic wand generates a mesh over the contour it picked.
    std::int32_t CanGenerateOverDomainContour() override { return GetAMGCommandMaker() != nullptr ? 1 : 0; }
    std::int32_t GenerateOverDomainContour(AContour* contour) override;
    // 1 when the layer's generated elements are triangles, 0 for
    // quadrilaterals.
    virtual std::int32_t GeneratesTriangles() const { return 1; }

    AGraphicMesh& GetGraphicMesh() { return mesh_; }
    const AGraphicMesh& GetGraphicMesh() const { return mesh_; }
    AMesh* GetAbstractMesh() override;
    // The node's override, else the parameter's value evaluated at it.
    GeneralValue NodeParameterValue(std::int32_t parameter, std::int32_t node) override;

    std::int32_t GetSetting(Setting setting) const { return settings_[setting]; }
    void SetSetting(Setting setting, std::int32_t value) { settings_[setting] = value != 0 ? 1 : 0; }
    std::int32_t OpaqueElements() const { return settings_[kOpaqueElements]; }
    std::int32_t ShowElementNumbers() const { return settings_[kShowElementNumbers]; }
    std::int32_t ShowElementIconNames() const { return settings_[kShowElementIconNames]; }
    std::int32_t ShowElementIcons() const { return settings_[kShowElementIcons]; }
    std::int32_t ShowElementOutlines() const { return settings_[kShowElementOutlines]; }
    std::int32_t ShowSelectedNodes() const { return settings_[kShowSelectedNodes]; }
    std::int32_t ShowNodeNumbers() const { return settings_[kShowNodeNumbers]; }
    std::int32_t ShowNodeIconNames() const { return settings_[kShowNodeIconNames]; }
    std::int32_t ShowNodeIcons() const { return settings_[kShowNodeIcons]; }

    // The label of a node or element: its icon name when names are shown
    // and it has one, and its number after a line break when numbers are
    // shown; whether it has one.
    static std::string ObjectLabel(const std::string& iconName, std::int32_t number, std::int32_t showNames,
                                   std::int32_t showNumbers);
    static std::int32_t ObjectHasLabel(const std::string& iconName, std::int32_t showNames, std::int32_t showNumbers);

    // The size of the node icons: 32 by 32, or 16 by 16 when the document
    // uses small icons, while node icons are shown; else nothing.
    ALocalSize IconSize() const;

    // --- Drawing helpers of nodes and elements (AMeshLayerDrawing.cpp) ---
    // The extent of a text of one or more lines in the font: the widest
    // line and the height of all lines.
    static ALocalSize MeasureText(const AFont& font, const std::string& text);
    // a united with b; an empty rectangle keeps the other, and a union whose
    // extent would not fit 32 bits is not made.
    static void UniteBounds(ALocalRect& a, const ALocalRect& b);
    // Whether the drawing goes to the printer.
    static bool IsPrinting();
    // The document's object icon of that number, or null.
    AIcon* GetObjectIcon(std::int32_t number) const;
    // The size of the first object icon, which every node and element icon
    // is taken to have; nothing without object icons.
    ALocalSize ObjectIconSize() const;
    // Stock colours of the kit as the port's foreground and background.
    void UseStockColors(int foreground, int background);
    void SetSmallIcons(bool small) { smallIcons_ = small; }

    std::int32_t GetDisplayWordReserved() const { return displayWordReserved_; }

protected:
    // The layer's function contexts, once: the mesh, element and node
    // functions, then the layer functions and the layer's parameters.
    void AddMeshFunctionContexts();

private:
    void InitLayer();
    // The smallest or the largest value of the parameter (all kinds).
    void ParameterExtreme(GeneralValue& out, std::int32_t index, bool largest);
    // GetParameterValuesAt's work, into either kind of array.
    template <class Values>
    void ParameterValuesAt(const std::string& name, std::span<const double> xs, std::span<const double> ys,
                           Values& values);
    // Every mesh layer that exists, for FindHolder.
    static std::vector<AMeshLayer*>& LiveLayers();

    std::int32_t settings_[kSettingCount] = {1, 0, 1, 1, 1, 1, 0, 1, 1};
    std::int32_t displayWordReserved_ = 0;
    bool smallIcons_ = false;
    AGraphicMesh mesh_;
    ATopologyHandler topology_;
    // What the topology was built from: while the mesh and the topology
    // stand as they were, a new build only clears the values.
    struct TopologySource {
        bool built = false;
        std::uint64_t elements = 0;
        std::uint64_t nodes = 0;
        std::uint64_t geometry = 0;
        std::uint64_t corners = 0;
        std::uint64_t structure = 0;
        bool operator==(const TopologySource&) const = default;
    };
    TopologySource CurrentTopologySource() const;
    // Whether the topology was built from the mesh as it is (the same nodes
    // and triangles).
    bool TopologyStands() const;
    TopologySource topologyBuiltFrom_;
    // The number of the last full build, unique among all layers; it stands
    // for the points while the topology stands.
    std::uint64_t topologyStamp_ = 0;
    // The settings that the export dialog handed over, until the export.
    std::unique_ptr<AMeshLayerExportInfo> pendingExport_;
    AValuesWindowState elementWindow_;
    AValuesWindowState nodeWindow_;
    // Where Find Next resumes.
    std::int32_t searchCursor_ = 0;
};

// The command table of "Mesh" and "QuadMesh", ended by a null row.
AMenuCommandInfo* const* MeshMenuCommandTable();
// The commands the mesh layers own (a quadrilateral mesh one more).
std::vector<AOwnedCommand> MeshOwnedCommands();
// Their values windows: the elements' table, then the nodes'.
std::vector<AValuesWindowCommand> MeshValuesWindows();

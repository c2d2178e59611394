// The picture layer ("Maps"): drawings, texts, placed images and the frames
// of post-processing overlays over the project's map.  It embeds one
// picture container that holds its objects and is its selection handler;
// the layer draws them (handles only on the active layer), answers its menu
// commands (bring forward, object information, place image), serves the
// plug-in host's picture objects and saves the container with itself under
// "picl".
#pragma once

#include "document/layers/ALayer.h"
#include "document/layers/XLayerPlugInObjects.h"
#include "picture/APictContainer.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class APictPolygon;
class AXformMatrix;

class APictLayer : public ALayer, public XLayerPlugInObjects {
public:
    APictLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin, const std::string& typeName,
               ALayerManager* manager);
    // An empty layer that Read fills and Attach binds.
    APictLayer();
    ~APictLayer() override;

    APictContainer& GetContainer() { return fContainer; }

    // --- The picture layer's own operations ---
    // Writes the image of the first image object as a PNG file the user
    // names; nothing without one.
    virtual void SavePictureImage();
    virtual bool HasObjectOfKind(std::int32_t form, std::int32_t selectedOnly) {
        return fContainer.HasObjectOfKind(form, selectedOnly);
    }
    // A polygon of the points in order (null for no points, or for a point
    // farther out than a project keeps); the extent is reset and holds
    // every point.
    virtual APictPolygon* MakePolygonObject(std::int32_t count, const ARealPoint* points, ARealRect& extent);
    // Clears the selection and puts the objects on top in order, each
    // selected and invalidated; the layer owns them afterwards.
    std::vector<APictObject*> AddAsSelection(std::vector<std::unique_ptr<APictObject>>& objects);
    // Takes out and frees the objects that the project file could not keep:
    // a polygon without vertices, and an object that reaches farther out
    // than a project keeps coordinates (noted for the import's message);
    // answers how many went.
    std::int32_t LeaveOutInvalid(std::vector<std::unique_ptr<APictObject>>& objects);
    // AddObject and RemoveObject of the container, which tell the layer.
    virtual void AddToContainer(APictObject* object) { fContainer.AddObject(this, object); }
    virtual void RemoveFromContainer(APictObject* object) { fContainer.RemoveObject(this, object); }
    // The first image object, or null.
    APictObject* FirstImage();

    // --- Stream ---
    // The layer, then the container's body in place.
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("picl"); }

    // --- The layer framework ---
    void Attach(ACommandHandler* document, AView* parentView) override;
    void DrawContents(const ALocalRect& area) override;
    // True exactly when the layer holds an object.
    std::int32_t ContentEditable() override { return fContainer.Count() > 0 ? 1 : 0; }
    void ZoomChanged() override;
    void ScaleChanged() override;
    void ForwardRefresh();
    void GetObjectBounds(ARealRect& bounds, std::int32_t selectedOnly) override;
    ARealRect TransformedObjectReach(const AXformMatrix& matrix, std::int32_t selectedOnly) override;
    std::int32_t TransformObjects(AObject*& undoRecord, const AXformMatrix& matrix, std::int32_t selectedOnly,
                                  ARealRect& changedArea) override;
    void ApplyRename(const std::string& oldName, const std::string& newName) override;
    std::int32_t AcceptsSectionText() override { return 1; }

    // --- Import (APictLayerImport.cpp) ---
    // The import's failure: severity 3, code 3001, message 3001 (import)
    // or 3002 (paste).
    static constexpr std::int32_t kImportErrorCode = 3001;
    static constexpr std::int32_t kImportMessage = 3001;
    static constexpr std::int32_t kPasteMessage = 3002;
    // Polygons without vertices were left out (the paste's message follows
    // the import's): a warning beside the objects read, the import's
    // failure when nothing else was read.
    static constexpr std::int32_t kLeftOutMessage = 3013;
    // Objects reaching farther out than a project keeps coordinates were
    // left out ("@1" names the first few; the paste's message follows):
    // a warning beside the objects read, the import's failure when nothing
    // else was read.
    static constexpr std::int32_t kFarOutMessage = 3015;
    // With the sections flag (`sectioned`) the "%%BEGIN" object text of the
    // DXF import, with `byteCount` its negated section count; otherwise a
    // picture description when the text starts with "*", else the plain
    // polygon list (a progress dialog when a file of byteCount bytes is
    // read).  The objects read enter the layer only when the whole text has
    // been read, as its new selection; the answer is an APictImportRecord.
    // A refused text raises its error and leaves the layer as it was.
    // Polygons without vertices, which a project file cannot keep, are left
    // out with a word (kLeftOutMessage).
    AObject* Import(std::istream& in, std::int32_t kind, ARealRect& extent, std::int32_t paste,
                    std::int64_t byteCount, std::int32_t sectioned, const std::string* path) override;
    void UndoImport(AObject* record) override;
    void RedoImport(AObject* record) override;
    // The sectioned object text; a progress count p other than 0 shows a
    // progress dialog over -p sections.
    // Each of the three readers counts the polygons without vertices that it
    // left out in `leftOut`.
    AObject* ImportSections(std::istream& in, ARealRect& extent, std::int64_t progressCount, std::int32_t& leftOut);
    // The plain polygon list.
    AObject* ImportPlainList(std::istream& in, ARealRect& extent, std::int32_t paste, bool progress,
                             std::int32_t& leftOut);
    // A picture description (without its "*").
    AObject* ImportDescription(std::istream& in, ARealRect& extent, std::int32_t& leftOut);
    // The objects as a picture description when any needs one, else as the
    // plain polygon list.
    void WriteExport(std::ostream& out, std::int32_t kind, std::int32_t selectedOnly,
                     std::int32_t clipboard) override;
    // Posts the colour change of the selected objects (palette entry from 1).
    void ApplyPaletteColor(std::int32_t paletteNumber) override;

    // --- Menus ---
    void UpdateMenuState() override;
    void SetUpMenus() override;
    void DoMenuCommand(std::int32_t number) override;

    // --- Plug-ins: object kind 16, the picture objects ---
    std::int32_t CountPlugInObjects(APIEHostContext* context, std::int32_t objectKind) override;
    void* GetPlugInObject(APIEHostContext* context, std::int32_t objectKind, std::int32_t index) override;
    // The values, each as text in double quotes and a blank, become the
    // object's extra-info text.
    std::int32_t SetObjectParameterValues(APIEHostContext* context, std::int32_t objectKind, void* object,
                                          std::int32_t count, const std::int32_t* types,
                                          const std::int16_t* parameters, const void* const* values) override;
    void InsertPlugInObject(std::int32_t objectKind, void* object, std::int32_t redo) override;
    void RemovePlugInObject(std::int32_t objectKind, void* object, std::int32_t keep) override;
    void DeletePlugInObject(std::int32_t objectKind, void* object) override;
    void* NewPlugInPolygon(APIEHostContext* context, std::int32_t count, const double* xy,
                           ARealRect& bounds) override;

    // The picture object of a plug-in handle, when a live picture object
    // has that address; else null.
    static APictObject* PictureObjectOf(void* handle);

private:
    void InitLayer();
    // The extent of the objects, grown into the import's extent.
    void IncludeObjects(ARealRect& extent, const std::vector<std::unique_ptr<APictObject>>& objects);

    APictContainer fContainer;
    // The objects of the running import that reached too far out: how many,
    // and the words of the first few.
    static constexpr std::size_t kNamedFarOut = 3;
    struct FarOutNotes {
        std::int32_t count = 0;
        std::int32_t offered = 0;
        std::vector<std::string> named;
        std::string Text() const;
    } fFarOut;
};

// The host's picture codes on an object handle.
std::int32_t PictObjectKindCode(APictObject* object);
std::int32_t PictPolygonVertexCount(APictObject* object);
// For a polygon and an index inside it: the vertex into x and y, and 1.
// Otherwise x and y stay as they are and the answer is 0.
std::int32_t PictPolygonVertexAt(APictObject* object, std::int32_t index, double& x, double& y);

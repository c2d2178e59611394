// What a layer asks of the project document that it belongs to, its next
// handler.  The project document implements it; a layer whose next handler
// does not (a layer being read, or one in a test) gets the answers of a
// project without windows: automatic update on, no global variables.
#pragma once

#include <cstdint>
#include <string>

class AColorRangeBlock;
class AFile;
class AFunctionContext;
class ALayer;
struct ARealRect;

class XLayerDocument {
public:
    virtual ~XLayerDocument() = default;

    // The project's automatic-update flag: 1 while parameter values are
    // evaluated directly, 0 while they come from stored values.
    virtual int GetAutomaticUpdate() = 0;
    // The global-variables context, which the root layer asks first.
    virtual AFunctionContext* GetGlobalVariablesContext() = 0;
    // The name of the document-type plug-in that created the project ("" for
    // none).
    virtual std::string GetDocumentTypePIEName() = 0;
    // Shows a change of the layer in the layers window when it is open.
    virtual void ForwardToLayersWindow(ALayer* layer) = 0;
    // Whether the colour panel of the main window is open (the user's
    // colour lever); a project without windows shows no colours.
    virtual int ColorPanelIsOpen() { return 0; }
    // The colour-drawing flag: set for a new project and by every redraw of
    // the root, cleared by a kind's drawing loop that the user interrupts.
    virtual int ColorDrawingFlag() { return 1; }
    virtual void SetColorDrawingFlag(int) {}
    // A new file object of the kind that the menu command reads or writes:
    // layer export texts for importing and exporting a layer, DXF drawings
    // for importing one.
    virtual AFile* MakeFileForCommand(std::int32_t command);
    // Whether the project holds no objects yet.
    virtual int IsProjectEmpty() { return 0; }
    // Grows the drawing area to hold the area.
    virtual void IncludeInDrawing(const ARealRect&, int) {}
    // Tells the document-type plug-in that created the project of changed
    // objects of the layer; a project without such a plug-in hears nothing.
    virtual void NotifyPlugInObjects(ALayer*, std::int32_t /*count*/, void* const* /*objects*/,
                                     std::int32_t /*event*/) {}
    // The colour table dialog of the layer: the rows shown and edited; true
    // when the person confirmed (the rows then hold the edits).  A project
    // without windows answers false.
    virtual bool EditColorTable(AColorRangeBlock&, ALayer&) { return false; }
};

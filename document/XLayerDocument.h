// What a layer asks of the project document that it belongs to, its next
// handler.  The project document implements it; a layer whose next handler
// does not (a layer being read, or one in a test) gets the answers of a
// project without windows: automatic update on, no global variables.
#pragma once

#include <string>

class AFunctionContext;
class ALayer;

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
};

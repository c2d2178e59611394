// What the picture drawing tools need of the post-processing overlays,
// which live above the picture layer: the overlays library installs these
// functions at start-up.  Without them no overlay kind is available and the
// post-processing tool creates nothing.
#pragma once

#include <string>

class ALayer;
class APictLayer;
class APictObject;
struct ARealRect;

struct APictOverlayServices {
    // Whether an overlay of the kind may be placed on the layer.
    bool (*kindAvailable)(const std::string& kindName, APictLayer* layer) = nullptr;
    // A new overlay of the kind over the rectangle, its information dialog
    // run for the layer: on OK the frame that owns it, else null (the
    // overlay discarded).
    APictObject* (*newFrame)(APictLayer& layer, const std::string& kindName, const ARealRect& rect) = nullptr;
    // What the user must do before a kind that is not available can be
    // placed; empty when nothing is known.
    std::string (*kindNeeds)(const std::string& kindName) = nullptr;
};

void SetPictOverlayServices(const APictOverlayServices& services);
const APictOverlayServices& PictOverlayServices();

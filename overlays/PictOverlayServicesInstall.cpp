// The picture drawing tools' access to the overlay kinds: the availability
// of a kind on a layer and a new framed overlay of a kind, installed during
// static initialisation.
#include "document/layers/ALayer.h"
#include "geometry/ARealRect.h"
#include "overlays/AOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictLayer.h"
#include "picture/APictOverlayServices.h"
#include "picture/APictPostProc.h"

namespace {

// The overlay over the rectangle; its dialog decides whether it is kept.
APictObject* NewFrame(APictLayer& layer, const std::string& kindName, const ARealRect& rect) {
    AOverlay* overlay = NewOverlayOfKind(kindName, &layer);
    if (overlay == nullptr) return nullptr;
    overlay->SetBoundRect(rect, 0);
    if (!overlay->InfoDialog(&layer)) {
        delete overlay;
        return nullptr;
    }
    return NewPictPostProcForOverlay(&layer, overlay);
}

const bool gInstalled = [] {
    SetPictOverlayServices({&AOverlayKindAvailable, &NewFrame, &AOverlayKindNeeds});
    return true;
}();

}  // namespace

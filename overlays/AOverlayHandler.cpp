/*
 * Streams an overlay holder as a single object reference and passes layout updates on to the
 * overlay, doing nothing when there is none.
 */
#include "overlays/AOverlayHandler.h"

#include "framework/base/AStream.h"
#include "overlays/AOverlay.h"

namespace {
XSaveable* MakeOverlayHandler() { return new AOverlayHandler; }
// Initialised for its side effect; the value itself carries nothing.
const int registered = RegisterStreamFactory(&MakeOverlayHandler, AStreamTag("OvHd"));
}  // namespace

void AOverlayHandler::ForwardLayoutUpdate(ALayer* layer, std::int32_t boundsChanged) {
    if (fOverlay != nullptr) fOverlay->UpdateLayout(layer, boundsChanged);
}

void AOverlayHandler::Write(AStream& stream) { WriteObjectRef(stream, fOverlay); }

void AOverlayHandler::Read(AStream& stream) {
    (void)registered;
    ReadObjectRef(stream, fOverlay);
}

/*
 * Holds one set of overlay functions for the whole program; installing copies over it, so
 * references handed out earlier see the new functions.
 */
#include "picture/APictOverlayServices.h"

namespace {

APictOverlayServices& Installed() {
    static APictOverlayServices services;
    return services;
}

}  // namespace

void SetPictOverlayServices(const APictOverlayServices& services) { Installed() = services; }

const APictOverlayServices& PictOverlayServices() { return Installed(); }

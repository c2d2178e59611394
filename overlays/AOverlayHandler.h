// A saveable holder of one overlay reference ("OvHd").  Nothing of the
// program makes one but its stream factory: it is there so that project
// streams holding "OvHd" records read.  It never owns the overlay.
#pragma once

#include "framework/base/AObject.h"
#include "framework/base/XSaveable.h"

#include <cstdint>

class ALayer;
class AOverlay;

class AOverlayHandler : public AObject, public XSaveable {
public:
    AOverlayHandler() = default;
    explicit AOverlayHandler(AOverlay* overlay) : fOverlay(overlay) {}

    AOverlay* GetOverlay() const { return fOverlay; }
    // The overlay's UpdateLayout with both arguments, when there is one.
    virtual void ForwardLayoutUpdate(ALayer* layer, std::int32_t boundsChanged);

    // The overlay by reference.
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("OvHd"); }

private:
    AOverlay* fOverlay = nullptr;
};

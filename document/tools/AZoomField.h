// The zoom field of a project window: it shows the drawing scale as a
// percentage and zooms to a percentage typed into it.  Return or Enter
// confirms the text; Tab gives the keyboard back to the drawing; a press
// with Control zooms to 100 %.  Text that is not a positive whole number is
// refused with a beep and an alert, and the present zoom shows again.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ATextField.h"

class ALayerBase;
class AScaleManagerBase;

class AZoomField : public ATextField {
public:
    static constexpr const char* kInvalidText = "Please enter a valid number for zoom factor";

    // The next handler is the project document; the field follows its
    // scale manager.
    explicit AZoomField(ACommandHandler* document);

    std::intptr_t Notify(int code) override;
    void NotifyEdit(int code) override;
    // The scale manager changed: the field shows the zoom again.
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;

    // trunc(0.5 + scale x 100).
    void ShowZoom();

    // scanf "%ld %c" that reads exactly the number.
    static bool ParsePercent(const std::string& text, std::int32_t& percent);

private:
    AScaleManagerBase* ScaleManager();
    void RefreshCurrentLayer();

    ACommandHandler* fDocument;
    ALayerBase* fRootLayer = nullptr;
};
